#include "game/main/app_objects.h"

#include <memory>

#include "engine/core/scene_tree.h"
#include "game/analytics/telemetry_node.h"
#include "game/audio/sfx_bank.h"
#include "game/fx/fx_bank.h"
#include "game/fx/juice_fx.h"
#include "game/voice/voice_director.h"

namespace {

template <class T>
void add_once(SceneTree& tree, const char* name) {
    if (!tree.get_root()->has_node(name)) tree.add_app_object(std::make_unique<T>());
}

}  // namespace

void make_app_objects(SceneTree& tree) {
    // TODO: `Run` first, once the main screen (its profile loading) makes it here.
    add_once<VoiceDirector>(tree, "Voice");
    add_once<FxBank>(tree, "Fx");
    add_once<JuiceFx>(tree, "Juice");
    add_once<SfxBank>(tree, "Sfx");
    // TODO: `Prewarm` last, with the warm-up.
    // After `Run`: its play watcher looks `Run` up once, when it starts.
    add_once<TelemetryNode>(tree, "Telemetry");
}
