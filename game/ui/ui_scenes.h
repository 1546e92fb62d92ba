// ui_scenes.h: the prefabricated scenes of the interface: the HUD (scenes/ui/hud, a Hud with
// its SpeechBubble subtree; the HUD builds the rest in code when it enters the tree). Each
// factory builds a fresh page the caller owns.
#pragma once

class SceneRegistry;

void register_ui_scenes(SceneRegistry& scenes);
