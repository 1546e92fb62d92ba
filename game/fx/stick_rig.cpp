// The stick rig's motion: poses, the swing curve and its phases, the reactions, the fitting to
// the view, left-handed mirroring and the stick record. The look is stick_rig_look.cpp.
#include "game/fx/stick_rig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "game/meta/run_state.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double SUB_STEP = 0.006;  // s: the longest swing sub-step
constexpr int MAX_SUB_STEPS = 6;
constexpr double MAX_DT = 0.05;     // s: a longer frame is cut to this

double rad(double deg) { return deg * PI / 180.0; }
double smooth01(double x) { return x * x * (3.0 - 2.0 * x); }
double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
double smoothstep(double a, double b, double x) { return smooth01(clamp01((x - a) / (b - a))); }

// Vectors shorter than about 1e-6 have no usable direction and give the fallback, which is
// returned as it is and so should be a unit vector.
glm::vec3 unit_or(const glm::vec3& v, const glm::vec3& fallback) {
    const float len2 = glm::dot(v, v);
    return len2 > 1e-12f ? v / std::sqrt(len2) : fallback;
}

// v turned about the unit axis k by `angle` (right-handed).
glm::vec3 rotate_about(const glm::vec3& v, const glm::vec3& k, double angle) {
    // Rodrigues' rotation formula; it holds only for a unit k.
    const float c = static_cast<float>(std::cos(angle));
    const float s = static_cast<float>(std::sin(angle));
    return v * c + glm::cross(k, v) * s + k * glm::dot(k, v) * (1.0f - c);
}

// Spherical interpolation of unit directions, with the nudges that keep it defined.
glm::vec3 turn(glm::vec3 a, const glm::vec3& b, double w) {
    float d = glm::dot(a, b);
    // Within about 0.8 degrees of b the result is b itself, whatever w is. This also lets the
    // repeated easing in the Ready phase arrive instead of creeping on.
    if (d > 0.9999f) return b;
    // Opposite directions have no single arc between them; the nudge picks one.
    if (d < -0.999f) {
        a = glm::normalize(a + glm::vec3(0.05f, 0.05f, 0.0f));
        d = glm::dot(a, b);
    }
    const double t = clamp01(w);
    const double theta = std::acos(std::clamp(static_cast<double>(d), -1.0, 1.0));
    const double s = std::sin(theta);
    if (s < 1e-6) return b;
    // The weights keep the turning speed even in w: for directions 90 degrees apart and w = 0.5
    // both are 0.707.
    const glm::vec3 r = a * static_cast<float>(std::sin((1.0 - t) * theta) / s) +
                        b * static_cast<float>(std::sin(t * theta) / s);
    return unit_or(r, b);
}

// The shortest-arc rotation taking unit `from` onto unit `to`.
Basis shortest_arc(const glm::vec3& from, const glm::vec3& to) {
    const glm::vec3 axis = glm::cross(from, to);
    const float d = std::clamp(glm::dot(from, to), -1.0f, 1.0f);
    const float len = glm::length(axis);
    if (len < 1e-6f) {
        if (d > 0.0f) return Basis();
        // Opposite: half a turn about any axis across `from`.
        const glm::vec3 ref = std::abs(from.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        return Basis(glm::normalize(glm::cross(from, ref)), static_cast<float>(PI));
    }
    // len is the sine and d the cosine of the angle, so atan2 stays accurate near 0 and near half
    // a turn, where acos would not.
    return Basis(axis / len, std::atan2(len, d));
}

}  // namespace

const glm::vec3 StickRig::WIDE_DIR_ADD{0.07f, 0.0f, 0.04f};
const glm::vec3 StickRig::ARM_DIR{0.28f, -0.75f, 0.6f};
const glm::vec3 StickRig::WRIST_OUT{0.3f, -0.06f, 0.95f};

StickRig::StickRig() : Node3D(NODE_NAME) {
    set_process(true);
    chunk_random_.randomize();
}

// ---- Poses --------------------------------------------------------------------------------

glm::vec3 StickRig::get_ready_hand() const { return ready_pose_().hand; }
glm::vec3 StickRig::get_ready_direction() const { return ready_pose_().dir; }
glm::vec3 StickRig::get_mirrored_direction() const { return mirrored_pose_().dir; }

StickRig::Pose StickRig::ready_pose_() const {
    return {glm::vec3(ready_hand.x + static_cast<float>(view_shift_), ready_hand.y * static_cast<float>(view_scale_),
                      ready_hand.z),
            unit_or(ready_dir + view_dir_add_, glm::vec3(0, 1, 0))};
}

StickRig::Pose StickRig::rest_pose_() const {
    // A stowed stick follows the sideways view shift but not the height scale, and it does not
    // breathe.
    if (stowed)
        return {stow_hand + glm::vec3(static_cast<float>(view_shift_), 0.0f, 0.0f), unit_or(stow_dir, glm::vec3(0, 1, 0))};
    Pose p = ready_pose_();
    p.hand.y += static_cast<float>(0.004 * std::sin(1.5 * idle_time_));  // breathing
    return p;
}

StickRig::Pose StickRig::low_pose_() const {
    return {glm::vec3(low_hand.x, low_hand.y * static_cast<float>(view_scale_), low_hand.z),
            unit_or(low_dir, glm::vec3(0, 1, 0))};
}

StickRig::Pose StickRig::mirrored_pose_() const {
    Pose p = ready_pose_();
    p.hand.x = -p.hand.x;
    const glm::vec3 r = ready_dir + view_dir_add_;
    // Mirrored across x = 0, then leaned a further 0.12 towards negative x before normalising.
    p.dir = unit_or(glm::vec3(-r.x - 0.12f, r.y, r.z), glm::vec3(0, 1, 0));
    return p;
}

double StickRig::length_rule_() const {
    // A snapped stick counts with the stub_reach share of its reach. The clamp keeps the length
    // between 0.4 and 2.2 whatever the record says.
    const double r = snapped_ ? reach * stub_reach : reach;
    return std::clamp(r - HAND_DEPTH, 0.4, 2.2);
}

// ---- Start ---------------------------------------------------------------------------------

void StickRig::on_enter_tree() {
    // Built on the first entry only, so a rig taken out and put back keeps its pose. Until then
    // set_stick() just stores its values and leaves the shape to the apply_shape_() call here.
    if (!started_) {
        build_look_();
        const Pose ready = ready_pose_();
        hand_ = ready.hand;
        dir_ = ready.dir;
        started_ = true;
        apply_shape_();
        pose_();
    }
    // Without the run state the rig stays as it is (right-handed unless told).
    RunState* run = get_tree()->get_app_object<RunState>("Run");
    if (!run) return;
    set_lefty(run->setting_on("lefty"));
    if (!run->setting_changed.is_connected(this, &StickRig::on_setting_changed_))
        run->setting_changed.connect(this, &StickRig::on_setting_changed_);
}

void StickRig::on_setting_changed_(std::string key, Dict value) {
    if (key != "lefty") return;
    // Values that are neither boolean nor number count as right-handed.
    set_lefty(value.is_boolean() ? value.get<bool>() : (value.is_number() && value.get<double>() != 0.0));
}

Camera3D* StickRig::get_camera() const {
    if (!is_inside_tree()) return nullptr;
    // A camera that is the rig's direct parent wins over the tree's current one.
    if (auto* cam = dynamic_cast<Camera3D*>(get_parent())) return cam;
    return Camera3D::get_current(get_tree());
}

// ---- Commands ------------------------------------------------------------------------------

void StickRig::swing(const std::vector<glm::vec3>& world_points, double lead, double pass_time) {
    // A path needs two ends; a shorter one leaves the present motion running.
    if (world_points.size() < 2) return;
    path_ = world_points;
    // The floors matter: swing_step_() divides by lead_ and pass_.
    lead_ = std::max(std::isfinite(lead) ? lead : 0.1, 0.001);
    pass_ = std::max(std::isfinite(pass_time) ? pass_time : 0.07, 0.001);
    time_ = 0.0;
    // Starting from the pose of this moment lets a swing interrupt any phase without a jump.
    from_ = {hand_, dir_};

    glm::vec3 first, last;
    end_points_(first, last);
    const glm::vec2 d(last.x - first.x, last.y - first.y);
    const float len2 = glm::dot(d, d);
    along_ = len2 > 1e-6f ? d / std::sqrt(len2) : glm::vec2(-1.0f, 0.0f);

    finish_ready_ = false;
    // along_ is the unit stroke direction in the rig's own x and y. (-1, 0) ends in the mirrored
    // pose, (0, -1) in the low one, and (1, 0) or (0, 1) back in the ready pose. That last case
    // sets finish_ready_, which lets Settle skip Hold and Return.
    if (along_.x <= -0.35f) finish_ = mirrored_pose_();  // across the body
    else if (along_.x < 0.35f && along_.y < 0.0f) finish_ = low_pose_();
    else {
        finish_ = ready_pose_();
        finish_ready_ = true;
    }
    phase = Phase::Swing;
}

void StickRig::set_stick(const StickStats& stats) {
    if (std::isfinite(stats.flex)) flex = std::clamp(stats.flex, 0.1, 1.2);
    if (std::isfinite(stats.reach)) reach = std::max(stats.reach, 0.5);
    // The record's colour is already a colour; a non-finite one keeps the old.
    const glm::vec3 c = stats.color;
    if (std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b)) {
        color_ = glm::vec4(c, color_.a);
        color_given_ = true;
    }
    stub_ = stats.is_stub;
    taped_ = stats.taped;
    // A new record makes the stick whole again.
    snapped_ = false;
    if (started_) apply_shape_();
}

void StickRig::kick(double strength) {
    const double s = std::clamp(std::isfinite(strength) ? strength : 0.0, 0.0, 3.0);
    // The push is against the tip's last clear movement: strength 1 adds 0.12 that way. It adds to
    // a kick still fading, while wobble and punch take the stronger of old and new.
    kick_ -= last_move_ * static_cast<float>(0.12 * s);
    wobble_amp_ = std::min(std::max(wobble_amp_, 0.12 * s), max_bend);
    // A quarter turn starts the sine at its peak, so the bend shows at once instead of building
    // up.
    wobble_phase_ = PI / 2.0;
    wobble_dir_ = -last_move_;
    punch_ = std::max(punch_, std::min(0.6 * s, 1.0));
}

void StickRig::impact(double strength) {
    // Like kick() but weaker: strength ends at 1, the wobble is smaller and the stick's direction
    // is not pushed.
    const double s = std::clamp(std::isfinite(strength) ? strength : 0.0, 0.0, 1.0);
    punch_ = std::max(punch_, s);
    wobble_amp_ = std::min(std::max(wobble_amp_, 0.05 * s), max_bend);
    wobble_phase_ = PI / 2.0;
    wobble_dir_ = -last_move_;
}

// The sway is worked out in the rig's local space, which the left-handed scale mirrors, so x is
// flipped for the caller.
glm::vec2 StickRig::get_sway() const { return lefty ? glm::vec2(-sway_.x, sway_.y) : sway_; }

void StickRig::set_view(double aspect, double fov_degrees) {
    if (!std::isfinite(aspect) || !std::isfinite(fov_degrees)) return;
    // 0 for views up to VIEW_TALL, 1 from VIEW_WIDE, smooth between. Every adjustment below is
    // weighted by it, so tall views keep the plain ready pose.
    const double wide = smoothstep(VIEW_TALL, VIEW_WIDE, aspect);
    const double h = std::tan(rad(std::clamp(fov_degrees, 10.0, 150.0)) / 2.0);
    view_scale_ = 1.0 + (h / std::tan(rad(VIEW_FOV / 2.0)) - 1.0) * wide;
    const double depth = -ready_hand.z;
    // h * aspect * depth is half the view's width at the hand's depth: a 60 degree view, aspect
    // 1.6 and depth 0.5 give about 0.46. The hand goes to the WIDE_HAND_SIDE share of that, up to
    // a maximum, and the max with 0 below means it is never pulled inwards.
    const double wanted_x = std::min(WIDE_HAND_SIDE * h * std::max(aspect, 0.1) * depth, WIDE_HAND_MAX_X);
    view_shift_ = std::max(0.0, wanted_x - ready_hand.x) * wide;
    view_dir_add_ = WIDE_DIR_ADD * static_cast<float>(wide);
}

void StickRig::set_lefty(bool on) {
    lefty = on;
    // Mirroring the whole node leaves the poses and the swing maths right-handed; to_local() and
    // to_global() carry the mirroring.
    set_scale(on ? glm::vec3(-1.0f, 1.0f, 1.0f) : glm::vec3(1.0f));
}

// ---- The swing -----------------------------------------------------------------------------

void StickRig::end_points_(glm::vec3& first, glm::vec3& last) const {
    const Camera3D* cam = get_camera();
    const auto place = [&](const glm::vec3& p) {
        glm::vec3 q = p;
        // Slides the point along its line of sight to `reach` from the camera, so it keeps its
        // place on the screen. swing_step_() asks again at every step, so a camera moving during
        // the swing is followed.
        if (cam) {
            const glm::vec3 c = cam->get_global_position();
            const glm::vec3 v = p - c;
            if (glm::dot(v, v) > 1e-12f) q = c + glm::normalize(v) * static_cast<float>(reach);
        }
        return to_local(q);
    };
    first = place(path_.front());
    last = place(path_.back());
}

void StickRig::swing_step_() {
    glm::vec3 first, last;
    end_points_(first, last);
    const glm::vec3 s = unit_or(glm::vec3(last.x - first.x, last.y - first.y, 0.0f), glm::vec3(-1, 0, 0));
    const glm::vec3 d0 = unit_or(first - swing_pivot, glm::vec3(0, 0, -1));
    const glm::vec3 d1 = unit_or(last - swing_pivot, glm::vec3(0, 0, -1));
    glm::vec3 axis = glm::cross(d0, d1);
    // When both ends lie in one line with the pivot the cross product vanishes, so the swing plane
    // is taken through the up axis; if d0 is itself vertical, the x axis serves.
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(d0, glm::vec3(0, 1, 0));
    axis = unit_or(axis, glm::vec3(1, 0, 0));
    const double span = std::acos(std::clamp(static_cast<double>(glm::dot(d0, d1)), -1.0, 1.0));
    const double pre = rad(backswing_deg);
    const double post = rad(follow_angle_deg);
    const double total = lead_ + pass_ + follow_time;

    const double t = time_;
    double theta;
    if (t < lead_) {
        // From -pre at rest to 0 at the first point, arriving at the pass's angular speed.
        const double w = t / lead_;
        // A cubic Hermite curve in which m sets the end slope. With a span of 60 degrees, lead 0.1
        // s and pass 0.07 s, m is about 86 degrees, so the blade arrives at 857 degrees per
        // second, the very speed of the linear pass. Without this the blade would jerk at the
        // first point.
        const double m = span * lead_ / pass_;
        theta = -pre * (2 * w * w * w - 3 * w * w + 1) + m * (w * w * w - w * w);
    } else if (t < lead_ + pass_) {
        theta = span * (t - lead_) / pass_;
    } else {
        const double u = clamp01((t - lead_ - pass_) / std::max(follow_time, 1e-6));
        // Eases out: three quarters of the follow angle is done at half time, and the speed falls
        // to 0 at the end.
        theta = span + post * u * (2.0 - u);
    }
    const glm::vec3 swing_dir = unit_or(rotate_about(d0, axis, theta), d0);
    const double progress = clamp01(t / total);
    // Over the whole swing the hands slide along the stroke from -hand_travel to +hand_travel
    // around the pivot.
    const glm::vec3 hands_point = swing_pivot + s * static_cast<float>(hand_travel * (2.0 * progress - 1.0));
    // The blend out of the starting pose is complete at 60% of the lead, 0.06 s of 0.1 s, so the
    // pass follows the pure curve.
    const double join = smooth01(clamp01(t / (0.6 * lead_)));
    hand_ = glm::mix(from_.hand, hands_point, static_cast<float>(join));
    dir_ = turn(from_.dir, swing_dir, join);

    // The deepest part of the wind-up is not reported: with a backswing of 40 degrees, reports
    // need theta above -30. Receivers get two world points, 62% along the blade and its tip.
    if (theta > -0.75 * pre) {
        const float blade = static_cast<float>(length_ - grip_length);
        blade_moved.emit(to_global(hand_ + dir_ * blade * 0.62f), to_global(hand_ + dir_ * blade));
    }
    if (t >= total) {
        from_ = {hand_, dir_};
        time_ = 0.0;
        // The phase changes before the signal goes out, so a handler that calls swing() starts a
        // new swing that nothing here overwrites; the loop in advance() then carries on with it.
        phase = Phase::Settle;
        swing_ended.emit();
    }
}

// ---- Per frame -----------------------------------------------------------------------------

void StickRig::advance(double delta) {
    const double dt = std::min(delta, MAX_DT);
    // Also refuses NaN, and keeps the division by dt further down defined.
    if (!(dt > 0.0)) return;
    idle_time_ += dt;
    const glm::vec3 tip_before = hand_ + dir_ * static_cast<float>(length_);

    glm::vec2 goal(0.0f);
    switch (phase) {
        case Phase::Swing: {
            // Short steps make the blade report a fine path even at low frame rates. A 16 ms frame
            // takes 3 steps of 5.3 ms; a 50 ms frame would want 9 but gets 6 of about 8.3 ms.
            const int n = std::clamp(static_cast<int>(std::ceil(dt / SUB_STEP)), 1, MAX_SUB_STEPS);
            for (int i = 0; i < n && phase == Phase::Swing; ++i) {
                time_ += dt / n;
                swing_step_();
            }
            if (phase == Phase::Swing) {
                // A slight lean against the stroke during the lead, strongest at its middle, then
                // a growing lean along it that reaches 1 at the end of the follow-through.
                const double twist = time_ < lead_ ? -0.3 * std::sin(PI * time_ / lead_)
                                                   : smooth01(clamp01((time_ - lead_) / (pass_ + follow_time)));
                goal = along_ * static_cast<float>(twist);
            }
            break;
        }
        case Phase::Settle: {
            time_ += dt;
            const double w = smooth01(clamp01(time_ / settle_time));
            hand_ = glm::mix(from_.hand, finish_.hand, static_cast<float>(w));
            dir_ = turn(from_.dir, finish_.dir, w);
            // Falls from 1 to 0.55, the value Hold keeps and Return fades to 0, so the sway's goal
            // joins up across these phases.
            goal = along_ * static_cast<float>(1.0 + (0.55 - 1.0) * w);
            if (time_ >= settle_time) {
                time_ = 0.0;
                phase = finish_ready_ ? Phase::Ready : Phase::Hold;
            }
            break;
        }
        case Phase::Hold:
            time_ += dt;
            goal = along_ * 0.55f;
            if (time_ >= hold_time) {
                time_ = 0.0;
                from_ = {hand_, dir_};
                phase = Phase::Return;
            }
            break;
        case Phase::Return: {
            time_ += dt;
            const double w = smooth01(clamp01(time_ / return_time));
            // Looked up each frame because the target moves: breathing goes on, and the stick may
            // be stowed or the view changed on the way.
            const Pose rest = rest_pose_();
            hand_ = glm::mix(from_.hand, rest.hand, static_cast<float>(w));
            dir_ = turn(from_.dir, rest.dir, w);
            goal = along_ * static_cast<float>(0.55 * (1.0 - w));
            if (time_ >= return_time) {
                time_ = 0.0;
                phase = Phase::Ready;
            }
            break;
        }
        case Phase::Ready: {
            // An exponential approach that does not depend on the frame rate: at 60 frames per
            // second each frame covers about 14% of what is left.
            const double k = 1.0 - std::exp(-9.0 * dt);
            const Pose rest = rest_pose_();
            hand_ = glm::mix(hand_, rest.hand, static_cast<float>(k));
            dir_ = turn(dir_, rest.dir, k);
            break;
        }
    }

    tip_velocity_ = (hand_ + dir_ * static_cast<float>(length_) - tip_before) / static_cast<float>(dt);
    // Below a speed of 0.5 the direction is mostly noise, so the last clear one is kept for kick()
    // and impact().
    if (glm::dot(tip_velocity_, tip_velocity_) > 0.25f) last_move_ = glm::normalize(tip_velocity_);
    sway_ = glm::mix(sway_, goal, static_cast<float>(1.0 - std::exp(-20.0 * dt)));

    punch_ *= std::exp(-11.0 * dt);
    if (punch_ < 0.002) punch_ = 0.0;
    kick_ *= static_cast<float>(std::exp(-14.0 * dt));
    wobble_phase_ += 2.0 * PI * wobble_hz * dt;
    wobble_amp_ *= std::exp(-wobble_decay * dt);
    if (wobble_amp_ < 0.0005) wobble_amp_ = 0.0;

    // Ghosted 25 ms into a swing, clear 0.2 s after the rig is back at rest.
    const double goal_ghost = phase == Phase::Ready ? 0.0 : 1.0;
    if (goal_ghost > ghost_) ghost_ = std::min(goal_ghost, ghost_ + 40.0 * dt);
    else ghost_ = std::max(goal_ghost, ghost_ - 5.0 * dt);
    apply_ghost_();

    pose_();
    fly_chunk_(dt);
}

void StickRig::pose_() {
    // There is no pivot until the look has been built.
    if (!pivot_) return;
    const glm::vec3 grip_point = hand_ + glm::vec3(0.0f, -0.012f, 0.03f) * static_cast<float>(punch_);
    const glm::vec3 stick_dir = unit_or(dir_ + kick_, dir_);
    // The grip's y runs along the stick; a stick pointing straight back gets a nudge up.
    glm::vec3 target = stick_dir;
    if (glm::dot(stick_dir, glm::vec3(0, 0, -1)) < -0.995f) target = glm::normalize(stick_dir + glm::vec3(0, 0.1f, 0));
    const Basis base(glm::vec3(1, 0, 0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
    // base lays the grip's y along -z, so turning -z onto the target takes the stick's axis there
    // too.
    const Basis grip = shortest_arc(glm::vec3(0, 0, -1), target) * base;
    pivot_->set_transform(Transform3D(grip, grip_point));
    place_arms_(grip, grip_point, stick_dir);

    // The stick trails behind its tip's movement, with the wobble on top. The sum is then taken
    // into the grip's frame, where y runs along the stick and is dropped, since a bend can only go
    // sideways.
    glm::vec3 b = -tip_velocity_ * static_cast<float>(bend_per_speed) +
                  wobble_dir_ * static_cast<float>(wobble_amp_ * std::sin(wobble_phase_));
    b = grip.xform_inv(b);
    glm::vec2 bend(b.x, b.z);
    const float len = glm::length(bend);
    if (len > max_bend) bend *= static_cast<float>(max_bend) / len;
    look_.bend = bend;
    set_stick_param_("bend", bend);
}

glm::vec3 StickRig::get_tip_position() const {
    // Measured from the grip, so the held part is taken off the length. With a pivot the result
    // includes the kick and punch of the last pose_(); before that it is the bare pose.
    const glm::vec3 local(0.0f, static_cast<float>(length_ - grip_length), 0.0f);
    return pivot_ ? pivot_->to_global(local) : to_global(hand_ + dir_ * local.y);
}
