/*
 * Makes a repeating loop of swings and cuts over a street preview. The street is held until this
 * node enters the tree, then becomes its child. Each swing stores five points in points_ and sets
 * cut_at_; a later frame reads both to mow the grass.
 */
#include "game/world/grass_preview.h"

#include "engine/scene/camera_3d.h"
#include "game/fx/stick_rig.h"
#include "game/world/day_world.h"
#include "game/world/street_preview.h"
#include "game/world/walk_rig.h"

std::unique_ptr<GrassPreview> GrassPreview::from_args(const std::vector<std::string>& args) {
    return std::make_unique<GrassPreview>(StreetPreview::from_args(args));
}

GrassPreview::GrassPreview(std::unique_ptr<StreetPreview> street) : pending_(std::move(street)) {
    set_name("GrassPreview");
    set_process(true);
}

void GrassPreview::on_enter_tree() {
    if (pending_) street_ = add_child(std::move(pending_));
}

void GrassPreview::on_process(double delta) {
    time_ += delta;
    if (time_ >= next_swing_) {
        // Stepping from the planned time, not from time_, keeps late frames from slowing the
        // rhythm.
        next_swing_ += SWING_EVERY;
        swing_();
    }
    if (cut_at_ >= 0.0 && time_ >= cut_at_) {
        // Cleared before the world check, so a cut without a world is dropped, not retried.
        cut_at_ = -1.0;
        DayWorld* world = street_ ? street_->get_world() : nullptr;
        if (!world) return;
        for (size_t i = 1; i < points_.size(); ++i) world->cut_grass(points_[i - 1], points_[i], AIR_CUT);
    }
}

void GrassPreview::swing_() {
    WalkRig* walker = street_ ? street_->get_walker() : nullptr;
    StickRig* rig = walker ? walker->get_stick_rig() : nullptr;
    Camera3D* cam = walker ? walker->get_camera() : nullptr;
    if (!rig || !cam) return;
    // Eye rays across the lower view, first to last, put on the stick's reach.
    glm::vec3 from(0.95f, -0.1f, -1.0f), to(-0.95f, -0.2f, -1.0f);
    if (swings_ % 2 == 1) std::swap(from, to);
    points_.clear();
    for (int i = 0; i < 5; ++i) {
        const glm::vec3 ray = glm::mix(from, to, static_cast<float>(i) / 4.0f);
        // Normalising first puts each point at the same distance, the rig's reach, from the
        // camera.
        points_.push_back(cam->to_global(glm::normalize(ray) * static_cast<float>(rig->reach)));
    }
    rig->swing(points_, LEAD, 0.07);
    cut_at_ = time_ + LEAD;
    ++swings_;
}
