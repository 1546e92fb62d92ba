// ui_scenes.h: the prefabricated scenes of the interface: the title screen
// (scenes/ui/title) and the day-over page (scenes/ui/day_over). Each is the page's bare root;
// the page builds its children in code when it enters the tree. Each factory builds a fresh
// page the caller owns.
#pragma once

class SceneRegistry;

void register_ui_scenes(SceneRegistry& scenes);
