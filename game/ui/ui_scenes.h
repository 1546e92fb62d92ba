// ui_scenes.h: the prefabricated scenes of the interface: the HUD (scenes/ui/hud, a Hud with
// its SpeechBubble subtree), the title screen (scenes/ui/title), the day-over page
// (scenes/ui/day_over) and the evening (scenes/ui/evening). Each page is a bare root that
// builds the rest in code (when it enters the tree, or when made). Each factory builds a
// fresh page the caller owns.
#pragma once

class SceneRegistry;

void register_ui_scenes(SceneRegistry& scenes);
