/*
 * Ties scene paths to the functions that build them, so pages can be created by name through the
 * registry.
 */
#include "game/ui/ui_scenes.h"

#include <memory>

#include "engine/core/scene_registry.h"
#include "game/ui/day_over_panel.h"
#include "game/ui/evening_scene.h"
#include "game/ui/hud.h"
#include "game/ui/speech_bubble.h"
#include "game/ui/title_screen.h"
#include "game/voice/voice_director.h"  // speech_bubble.h reads the voice inline

namespace {

// The bubble is attached before the Hud is handed out, so each registered HUD comes with its own.
std::unique_ptr<Node> make_hud() {
    auto hud = std::make_unique<Hud>();
    hud->add_child(make_speech_bubble());
    return hud;
}

}  // namespace

void register_ui_scenes(SceneRegistry& scenes) {
    scenes.register_scene("scenes/ui/hud", make_hud);
    scenes.register_scene("scenes/ui/title", [] { return std::make_unique<TitleScreen>(); });
    scenes.register_scene("scenes/ui/day_over", [] { return std::make_unique<DayOverPanel>(); });
    scenes.register_scene("scenes/ui/evening", [] { return std::make_unique<EveningScene>(); });
}
