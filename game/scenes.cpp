// scenes.cpp: the game's scene paths ("scenes/ui/hud") and the factories that build them.
#include "game/scenes.h"

#include "game/fx/fx_scenes.h"
#include "game/main/main_screen.h"
#include "game/ui/ui_scenes.h"
#include "game/world/world_scenes.h"

void register_game_scenes(SceneRegistry& scenes) {
    register_world_scenes(scenes);
    register_fx_scenes(scenes);
    register_ui_scenes(scenes);
    MainScreen::register_scene(scenes);
}
