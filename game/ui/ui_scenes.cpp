#include "game/ui/ui_scenes.h"

#include <memory>

#include "engine/core/scene_registry.h"
#include "game/ui/day_over_panel.h"
#include "game/ui/title_screen.h"

void register_ui_scenes(SceneRegistry& scenes) {
    scenes.register_scene("scenes/ui/title", [] { return std::make_unique<TitleScreen>(); });
    scenes.register_scene("scenes/ui/day_over", [] { return std::make_unique<DayOverPanel>(); });
}
