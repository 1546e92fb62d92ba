#include "game/main/app_objects.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene_registry.h"
#include "engine/core/scene_tree.h"
#include "engine/render/render_server.h"
#include "game/analytics/telemetry_node.h"
#include "game/audio/sfx_bank.h"
#include "game/fx/fx_bank.h"
#include "game/fx/stick_rig.h"
#include "game/fx/juice_fx.h"
#include "game/main/main_screen.h"
#include "game/meta/prewarm.h"
#include "game/meta/run_state.h"
#include "game/scenes.h"
#include "game/strike/plant_kit.h"
#include "game/voice/voice_director.h"
#include "game/world/day_sky.h"
#include "game/world/grass_field.h"

namespace {

template <class T>
void add_once(SceneTree& tree, const char* name) {
    if (!tree.get_root()->has_node(name)) tree.add_app_object(std::make_unique<T>());
}

// Every program the title, the warm-up and a day draw goes to the driver first of all, so a
// browser compiles them in the background while the rest starts up; each is asked about only
// when first drawn. The grass is the one drawn instanced.
void prepare_shaders() {
    RenderServer* rs = RenderServer::get_active();
    if (!rs || !rs->is_ready()) return;
    const char* const plain[] = {"shaders/street", "shaders/ground", DaySky::SKY_SHADER, "shaders/npc",
                                 PlantKit::SHADER_PATH, PlantKit::CUT_SHADER_PATH, StickRig::STICK_SHADER,
                                 StickRig::SKIN_SHADER, StickRig::FLANNEL_SHADER, "shaders/label_sdf"};
    for (const char* path : plain) rs->prepare_shader(path, false);
    rs->prepare_shader(GrassField::SHADER, true);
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
    prepare_shaders();
    make_app_objects(tree);
    SceneRegistry& scenes = tree.get_scenes();
    if (!scenes.has(MainScreen::SCENE)) register_game_scenes(scenes);
    if (std::unique_ptr<Node> scene = scenes.instantiate(MainScreen::SCENE)) return scene;
    log_error("MainScreen: the main scene could not be made");
    return std::make_unique<Node>("Main");
}
