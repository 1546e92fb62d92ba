/*
 * Walks a body forward each frame and rebuilds the first-person camera's pose from the body's
 * state. Entering the tree comes first: it finds or makes the camera, the hands under it and the
 * trails, then fits the view. After that, advance eases the state and ends in pose_camera, which
 * computes the whole pose afresh, so no offset piles up between frames. lean, look_toward and
 * stumble only set targets or a timer, which show from the next advance on.
 */
#include "game/world/walk_rig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_registry.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "game/fx/fx_scenes.h"
#include "game/fx/blade_trail.h"
#include "game/fx/stick_rig.h"
#include "game/fx/swing_trail.h"

namespace {
constexpr double PI = 3.14159265358979323846;
double deg(double rad) { return rad * 180.0 / PI; }
double rad(double deg) { return deg * PI / 180.0; }
double clamp_lean(double x) { return std::clamp(x, -WalkRig::LEAN_LIMIT, WalkRig::LEAN_LIMIT); }
}  // namespace

void WalkRig::on_enter_tree() {
    camera_ = dynamic_cast<Camera3D*>(find_child(CAMERA_NAME, false));
    if (!camera_) {
        auto cam = std::make_unique<Camera3D>();
        cam->set_name(CAMERA_NAME);
        camera_ = add_child(std::move(cam));
    }
    camera_->set_fov(static_cast<float>(FOV));
    camera_->set_near(static_cast<float>(walker_view::NEAR));
    camera_->set_far(static_cast<float>(walker_view::FAR));
    camera_->make_current();
    // The camera must exist by now, since the hands hang under it; the trails follow because they
    // connect to the rig found there.
    adopt_hands_();
    adopt_trails_();

    // Taking the lean from the current x avoids a sideways jump on the first advance: x 0.5 with
    // lane_x 0 starts as lean 0.5. Beyond LEAN_LIMIT it is clamped.
    lean_ = lean_target_ = clamp_lean(get_position().x - lane_x);
    if (App* app = engine_services().app) {
        if (!app->window_resized.is_connected(this, &WalkRig::on_view_resized))
            app->window_resized.connect(this, &WalkRig::on_view_resized);
    }
    fit_view();
    pose_camera();
}

void WalkRig::advance(double delta) {
    // Written as a negation so that a NaN delta is rejected too.
    if (!(delta > 0.0)) return;
    const double dist = std::max(speed, 0.0) * delta;
    distance_ += dist;
    // One step is half a sine cycle: 0.3 m at step_length 0.6 adds PI / 2. The 0.1 floor keeps the
    // division finite.
    phase_ += dist / std::max(step_length, 0.1) * PI;
    // Exponential easing does not depend on the frame rate: at rate 5, one 0.1 s frame closes 39%
    // of the gap, and so do two of 0.05 s.
    lean_ += (lean_target_ - lean_) * (1.0 - std::exp(-lean_rate * delta));

    // Always along the parent's -z, whatever our own rotation.
    glm::vec3 p = get_position();
    // x is overwritten here, so a sideways move made from outside must go through lane_x or lean
    // to last.
    p.x = static_cast<float>(lane_x + lean_);
    p.z -= static_cast<float>(dist);
    set_position(p);

    if (stumble_timer_ >= 0.0) {
        stumble_timer_ += delta;
        if (stumble_timer_ >= STUMBLE_TIME) stumble_timer_ = -1.0;
    }
    look_weight_ += (look_target_ - look_weight_) * (1.0 - std::exp(-LOOK_RATE * delta));
    pose_camera();
}

void WalkRig::look_toward(const glm::vec3& world_point, double weight) {
    // Weight 0 keeps the old point so the camera eases back from where it looked.
    if (weight > 0.0) look_point_ = world_point;
    look_target_ = std::clamp(std::isfinite(weight) ? weight : 0.0, 0.0, 1.0);
}

void WalkRig::lean(double x) { lean_target_ = clamp_lean(std::isfinite(x) ? x : 0.0); }

// Unlike lean, this takes effect at once: value and target are both zeroed, leaving nothing to
// ease.
void WalkRig::reset_lean() {
    lean_ = lean_target_ = 0.0;
    glm::vec3 p = get_position();
    p.x = static_cast<float>(lane_x);
    set_position(p);
}

// The side flips on each call, so successive stumbles roll opposite ways; a call during a stumble
// restarts it.
void WalkRig::stumble() {
    stumble_timer_ = 0.0;
    stumble_side_ = -stumble_side_;
}

void WalkRig::fit_view() {
    if (!is_inside_tree()) return;
    // The app knows the window before the first frame is drawn; the render server only after.
    glm::ivec2 size(0);
    if (App* app = engine_services().app) size = app->get_window_size();
    else if (RenderServer* rs = RenderServer::get_active()) size = rs->get_window_size();
    fit_view(size.x, size.y);
}

void WalkRig::fit_view(int width, int height) {
    if (!is_inside_tree() || width <= 0 || height <= 0) return;
    const double aspect = static_cast<double>(width) / height;
    // Kept apart from the camera's own fov, which pose_camera widens by the punch.
    fitted_fov_ = fov_for(aspect);
    if (Hands* hands = get_hands()) hands->set_view(aspect, fitted_fov_);
    pose_camera();
}

void WalkRig::adopt_hands_() {
    Node* node = camera_->find_child(HANDS_NAME, false);
    if (!node) {
        std::unique_ptr<Node> made;
        SceneRegistry& scenes = get_tree()->get_scenes();
        if (scenes.has(StickRig::PREFAB)) made = scenes.instantiate(StickRig::PREFAB);
        else made = make_stick_rig();  // a tree without the game's scenes (tests, tools)
        if (!made) return;
        made->set_name(HANDS_NAME);
        node = camera_->add_child(std::move(made));
    }
    hands_ = dynamic_cast<Hands*>(node);
    hands_node_ = hands_ ? Handle<Node3D>(dynamic_cast<Node3D*>(node)) : Handle<Node3D>();
    if (!hands_node_) hands_ = nullptr;
}

void WalkRig::adopt_trails_() {
    if (!swing_trail_) {
        auto* found = dynamic_cast<SwingTrail*>(find_child(SwingTrail::NODE_NAME, false));
        swing_trail_ = found ? found : add_child(std::make_unique<SwingTrail>());
    }
    // Ours alone, made once: a scene's own "BladeTrail" is not taken.
    if (!blade_trail_) blade_trail_ = add_child(std::make_unique<BladeTrail>());
    BladeTrail* blade = blade_trail_.get();
    StickRig* rig = get_stick_rig();
    // Entering the tree again with the same rig must not connect twice, or each blade sample would
    // be added twice.
    if (!rig || rig == joined_rig_.get()) return;
    joined_rig_ = rig;
    rig->blade_moved.connect(blade, [blade](glm::vec3 inner, glm::vec3 outer) { blade->add(inner, outer); });
    rig->swing_ended.connect(blade, [blade] { blade->end(); });
}

SwingTrail* WalkRig::get_trail() const { return swing_trail_.get(); }

BladeTrail* WalkRig::get_blade_trail() const { return blade_trail_.get(); }

WalkRig::Hands* WalkRig::get_hands() const { return hands_node_ ? hands_ : nullptr; }

StickRig* WalkRig::get_stick_rig() const { return dynamic_cast<StickRig*>(hands_node_.get()); }

void WalkRig::pose_camera() {
    if (!camera_) return;
    // Bob strength: 0 at rest, 1 at bob_full_speed, capped at 1.6 (2.24 m/s by default).
    const double k = std::clamp(speed / std::max(bob_full_speed, 0.1), 0.0, 1.6);
    const double s = std::sin(phase_);
    // The absolute value dips the eye once per step, while the signed sway below alternates sides.
    double y = EYE_HEIGHT - std::abs(s) * bob_height * k;
    double x = s * bob_sway * k;
    double z = 0.0;
    double pitch = PITCH_DEG;
    double roll = -40.0 * x + turn_roll;
    double yaw = 0.0;

    if (stumble_timer_ >= 0.0) {
        const double t = stumble_timer_ / STUMBLE_TIME;
        // Zero at both ends, so the stumble starts and stops without a pop; halfway it is 0.8,
        // dropping the eye 0.064 m.
        const double bump = std::sin(PI * t) * (1.0 - 0.4 * t);
        y -= 0.08 * bump;
        pitch -= 9.0 * bump;
        roll += 4.0 * bump * stumble_side_;
    }

    glm::vec2 sway(0.0f);
    double punch = 0.0;
    if (const Hands* hands = get_hands()) {
        sway = hands->get_sway();
        punch = hands->get_punch();
    }
    yaw = -sway.x * swing_yaw;
    roll += sway.x * swing_roll;
    pitch += sway.y * swing_pitch - punch * punch_pitch;
    camera_->set_fov(static_cast<float>(fitted_fov_ + punch * punch_fov));
    x += 0.015 * sway.x;
    z = -punch * punch_push;

    yaw += head_yaw * (1.0 - look_weight_);
    roll += head_roll * (1.0 - look_weight_);

    // Easing out only approaches zero, so a negligible weight is cut off here.
    if (look_weight_ > 0.002 && is_inside_tree()) {
        const glm::vec3 v = to_local(look_point_) - glm::vec3(x, y, z);
        // Forward is -z and positive yaw turns left: a point at (-1, 0, -1) from the eye gives 45
        // degrees.
        yaw += deg(std::atan2(-v.x, -v.z)) * look_weight_;
        const double look_pitch = deg(std::atan2(v.y, std::hypot(v.x, v.z)));
        // Blends rather than adds: at weight 1 the look pitch replaces the fixed pitch, stumble
        // and punch alike.
        pitch += (look_pitch - pitch) * look_weight_;
    }

    camera_->set_position(glm::vec3(x, y, z));
    // YXZ: yaw about the vertical, then pitch about the turned side axis, then roll.
    camera_->set_rotation(glm::vec3(rad(pitch), rad(yaw), rad(roll)));
}
