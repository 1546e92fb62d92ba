#include "game/world/grass_field.h"

#include <algorithm>
#include <cmath>

namespace {
bool near_equal(float a, float b) { return std::abs(a - b) <= 1e-5f * std::max(1.0f, std::abs(a)); }
}  // namespace

void GrassField::set_density(float density) {
    density_ = std::isfinite(density) ? std::clamp(density, 0.0f, 60.0f) : 0.0f;
    if (is_inside_tree()) rebuild_tufts();
}

float GrassField::get_blade_width() const {
    return (blade_area.x > 0.0f && blade_area.y > 0.0f) ? blade_area.x : patch_size.x;
}

void GrassField::set_blade_width(float width) {
    if (!std::isfinite(width)) return;
    const float want = std::clamp(width, 1.0f, std::max(1.0f, patch_size.x));
    if (near_equal(want, get_blade_width())) return;
    const float depth = (blade_area.x > 0.0f && blade_area.y > 0.0f) ? blade_area.y : patch_size.y;
    blade_area = glm::vec2(want, depth);
    if (is_inside_tree()) rebuild_tufts();
}

void GrassField::set_share(float share, float seconds) {
    share_goal_ = std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 1.0f;
    if (seconds > 0.0f && std::isfinite(seconds)) {
        share_rate_ = std::abs(share_goal_ - share_) / seconds;
    } else {
        share_rate_ = 0.0f;
        share_ = share_goal_;
    }
}

void GrassField::set_yield(const glm::vec4& rect) { yield_ = rect; }

void GrassField::set_cross_path(float z) { cross_z_ = std::isfinite(z) ? z : NO_CROSS; }

void GrassField::set_map_frame(const Transform3D& to_map) { to_map_ = to_map; }

void GrassField::set_pose(const Transform3D& pose) { pose_ = pose; }

void GrassField::cut_segment(const glm::vec3&, const glm::vec3&, float) {}

void GrassField::follow_walker(const glm::vec3& walker) {
    const glm::vec3 p = pose_.xform_inv(walker);
    float x = center_.x;
    if (follow_x || !center_set_) x = p.x - focus_point.x;
    set_center(pose_.xform(glm::vec3(x, 0.0f, p.z - focus_point.y)));
}

void GrassField::set_center(const glm::vec3& world) {
    const glm::vec3 p = pose_.xform_inv(world);
    center_ = glm::vec3(p.x, 0.0f, p.z);
    center_set_ = true;
}

void GrassField::on_enter_tree() {
    add_to_group("day_tint");
    rebuild_tufts();
    if (!center_set_) set_center(get_global_position());
}

void GrassField::on_process(double delta) {
    if (share_ == share_goal_) return;
    const float step = share_rate_ * static_cast<float>(delta);
    if (share_rate_ <= 0.0f || std::abs(share_goal_ - share_) <= step) share_ = share_goal_;
    else share_ += share_goal_ > share_ ? step : -step;
}
