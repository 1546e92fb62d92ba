#include "game/main/app_objects.h"

#include <memory>

#include "engine/core/scene_tree.h"
#include "game/fx/fx_bank.h"
#include "game/fx/juice_fx.h"

void make_app_objects(SceneTree& tree) {
    // The overview's order: Run, Voice, Fx, Juice, Sfx, Prewarm (each joins with its class).
    tree.add_app_object(std::make_unique<FxBank>());
    tree.add_app_object(std::make_unique<JuiceFx>());
}
