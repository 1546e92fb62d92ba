#include "game/world/street_preview.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene_registry.h"
#include "engine/core/scene_tree.h"
#include "game/world/day_sky.h"
#include "game/world/day_world.h"
#include "game/world/street.h"
#include "game/world/walk_rig.h"
#include "game/world/world_scenes.h"

namespace {
constexpr const char* DAY_WORLD = "scenes/world/day_world";
constexpr const char* WALK_RIG = "scenes/world/walk_rig";
}  // namespace

StreetPreview::StreetPreview(double progress) : progress_(progress) {
    set_name("StreetPreview");
    set_process(true);
}

void StreetPreview::on_enter_tree() {
    if (world_) return;
    // The same prefabs as the day, so these frames show what the day run builds.
    SceneRegistry& scenes = get_tree()->get_scenes();
    if (!scenes.has(DAY_WORLD)) register_world_scenes(scenes);
    std::unique_ptr<Node> world = scenes.instantiate(DAY_WORLD);
    std::unique_ptr<Node> walker = scenes.instantiate(WALK_RIG);
    if (!dynamic_cast<DayWorld*>(world.get()) || !dynamic_cast<WalkRig*>(walker.get())) return;
    world_ = add_child(std::unique_ptr<DayWorld>(static_cast<DayWorld*>(world.release())));
    world_->set_progress(progress_);
    auto rig = std::unique_ptr<WalkRig>(static_cast<WalkRig*>(walker.release()));
    // Stepped from here before the world's follow, as the day director does.
    rig->set_process(false);
    rig->speed = walk_speed;
    rig->lane_x = Street::path_x(0.0f);
    rig->set_position({static_cast<float>(rig->lane_x), 0.0f, 0.0f});
    walker_ = world_->add_child(std::move(rig));
    if (!theme.empty() && get_street()) get_street()->set_theme(theme, true);
}

Street* StreetPreview::get_street() const { return world_ ? world_->get_street() : nullptr; }

DaySky* StreetPreview::get_sky() const { return world_ ? world_->get_sky() : nullptr; }

void StreetPreview::on_process(double delta) {
    if (!walker_) return;
    walker_->lane_x = Street::path_x(walker_->get_position().z);
    walker_->advance(delta);
}

double StreetPreview::progress_from_args(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--progress") continue;
        const char* text = i + 1 < args.size() ? args[i + 1].c_str() : "";
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (end == text || *end != '\0' || !std::isfinite(value)) {
            log_warning(str_printf("StreetPreview: --progress wants a number, not '%s'; using 0", text));
            return 0.0;
        }
        return value;
    }
    return 0.0;
}

std::unique_ptr<StreetPreview> StreetPreview::from_args(const std::vector<std::string>& args) {
    auto preview = std::make_unique<StreetPreview>(progress_from_args(args));
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--theme") continue;
        if (i + 1 < args.size()) preview->theme = args[i + 1];
        else log_warning("StreetPreview: --theme wants a theme name; showing dacha");
    }
    return preview;
}
