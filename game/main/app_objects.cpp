#include "game/main/app_objects.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene_registry.h"
#include "engine/core/scene_tree.h"
#include "game/analytics/telemetry_node.h"
#include "game/audio/sfx_bank.h"
#include "game/fx/fx_bank.h"
#include "game/fx/juice_fx.h"
#include "game/main/main_screen.h"
#include "game/meta/prewarm.h"
#include "game/meta/run_state.h"
#include "game/scenes.h"
#include "game/voice/voice_director.h"

namespace {

template <class T>
void add_once(SceneTree& tree, const char* name) {
    if (!tree.get_root()->has_node(name)) tree.add_app_object(std::make_unique<T>());
}

}  // namespace

void make_app_objects(SceneTree& tree) {
    add_once<RunState>(tree, "Run");
    add_once<VoiceDirector>(tree, "Voice");
    add_once<FxBank>(tree, "Fx");
    add_once<JuiceFx>(tree, "Juice");
    add_once<SfxBank>(tree, "Sfx");
    add_once<Prewarm>(tree, "Prewarm");
    // After `Run`: its play watcher looks `Run` up once, when it starts.
    add_once<TelemetryNode>(tree, "Telemetry");
}

std::unique_ptr<Node> make_main_screen(SceneTree& tree) {
    make_app_objects(tree);
    SceneRegistry& scenes = tree.get_scenes();
    if (!scenes.has(MainScreen::SCENE)) register_game_scenes(scenes);
    if (std::unique_ptr<Node> scene = scenes.instantiate(MainScreen::SCENE)) return scene;
    log_error("MainScreen: the main scene could not be made");
    return std::make_unique<Node>("Main");
}
