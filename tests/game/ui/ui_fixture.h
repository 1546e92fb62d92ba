// ui_fixture.h: the game's widget and page tests use the engine's interface fixture.
#pragma once
#include "tests/engine/ui/ui_fixture.h"
