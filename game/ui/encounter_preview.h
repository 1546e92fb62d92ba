// encounter_preview.h: a frame of one encounter's dialogue for looking at it with the driver:
// the neighbour standing at the right of the road before the walker's eye, and the encounter
// panel opened on it with its talk run through to the answers (the purse holds 5 coins), e.g.
//   buryanoboy --headless --size 1080x1920 --frames 40 --grab 30:/tmp/kiosk.png -- --encounter-preview kiosk
// Not part of the game.
#pragma once
#include <memory>
#include <string>

#include "engine/core/node.h"

std::unique_ptr<Node> make_encounter_preview(const std::string& id);
