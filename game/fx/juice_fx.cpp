/*
 * Turns requests for hitstop, slow motion, shake and jerk into two outputs: the tree's time scale
 * and the current camera's view offset. The requests only store state; on_process() ends a hitstop
 * when the clock passes its end, then lets update_view() decay the shake and jerk and move the
 * camera. Each change of stopping_ or slow_ that must show goes through apply_scale(), where a
 * hitstop wins over slow motion. applied_ and carrier_ belong together: the offset now in place
 * and the camera that holds it.
 */
#include "game/fx/juice_fx.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "game/meta/run_state.h"

namespace {

constexpr double two_pi = 6.283185307179586;

// A stored setting as a truth value; nullopt for no value.
std::optional<bool> truth_of(const Dict& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0.0;
    // A string counts as true when it is not empty, whatever it spells.
    if (value.is_string()) return !value.get<std::string>().empty();
    if (value.is_null()) return std::nullopt;
    return !value.empty();
}

float viewport_height() {
    if (App* app = engine_services().app) return static_cast<float>(app->get_window_size().y);
    if (RenderServer* rs = RenderServer::get_active()) return static_cast<float>(rs->get_window_size().y);
    return 0.0f;
}

}  // namespace

JuiceFx::JuiceFx() : Node("Juice") {}

JuiceFx::~JuiceFx() = default;

void JuiceFx::hitstop(double sec) {
    // Written as a negated comparison so that NaN is refused too. The cap of 1e9 s below keeps the
    // microsecond count, 1e15, well inside uint64_t.
    if (!(sec > 0.0)) return;
    const uint64_t end = clocks::ticks_usec() + static_cast<uint64_t>(std::min(sec, 1.0e9) * 1000000.0);
    if (stopping_) {
        stop_end_usec_ = std::max(stop_end_usec_, end);  // lengthened, never shortened
        return;
    }
    stopping_ = true;
    stop_end_usec_ = end;
    apply_scale();
}

void JuiceFx::shake(double px) {
    if (!shake_enabled_) return;
    amplitude_ = std::min(std::max(amplitude_, px), max_shake_px);
}

void JuiceFx::jerk(const glm::vec2& px) {
    if (!shake_enabled_) return;
    glm::vec2 v = px;
    const float len = glm::length(v);
    const float cap = static_cast<float>(max_shake_px);
    // Shortened without changing direction: with a cap of 48, (60, 80) of length 100 becomes
    // (28.8, 38.4).
    if (len > cap) v *= cap / len;
    if (glm::length(v) >= glm::length(jerk_)) jerk_ = v;
}

void JuiceFx::set_slow(double scale) {
    slow_ = std::clamp(scale, 0.05, 1.0);
    // During a hitstop the new value is just stored; on_process() applies it when the hitstop
    // ends.
    if (!stopping_) apply_scale();
}

void JuiceFx::set_shake_enabled(bool on) {
    shake_enabled_ = on;
    if (!on) {
        amplitude_ = 0.0;
        jerk_ = glm::vec2(0.0f);
    }
}

void JuiceFx::on_enter_tree() {
    set_process_mode(ProcessMode::Always);
    set_process(true);
    last_usec_ = clocks::ticks_usec();
    apply_scale();
    // The deferred call holds a handle, not `this`, because the node may be gone by the time it
    // runs; follow_run() also checks that it is still in the tree.
    Handle<JuiceFx> self(this);
    defer_call([self] {
        if (JuiceFx* juice = self.get()) juice->follow_run();
    });
}

void JuiceFx::on_exit_tree() {
    // Both states are reset before apply_scale(), which then writes 1.
    stopping_ = false;
    if (slow_ != 1.0) slow_ = 1.0;
    apply_scale();
    take_offset_off();
}

void JuiceFx::follow_run() {
    if (!is_inside_tree()) return;
    RunState* run = get_tree()->get_app_object<RunState>("Run");
    if (!run) return;
    if (const std::optional<bool> on = truth_of(run->setting("shake"))) set_shake_enabled(*on);
    if (!run->setting_changed.is_connected(this, &JuiceFx::on_setting_changed))
        run->setting_changed.connect(this, &JuiceFx::on_setting_changed);
    // The two rage signals are connected together, so testing one covers both, and entering the
    // tree again adds no second connection.
    if (!run->rage_started.is_connected(this, &JuiceFx::on_rage_started)) {
        run->rage_started.connect(this, &JuiceFx::on_rage_started);
        run->rage_ended.connect(this, &JuiceFx::on_rage_ended);
    }
}

void JuiceFx::on_setting_changed(std::string key, Dict value) {
    if (key != "shake") return;
    if (const std::optional<bool> on = truth_of(value)) set_shake_enabled(*on);
}

void JuiceFx::on_rage_started() {
    if (follow_rage) set_slow(RAGE_SCALE);
}

void JuiceFx::on_rage_ended() { set_slow(1.0); }

void JuiceFx::apply_scale() {
    if (SceneTree* tree = get_tree()) tree->set_time_scale(stopping_ ? stop_scale : slow_);
}

void JuiceFx::on_process(double /*delta*/) {
    const uint64_t now = clocks::ticks_usec();
    // The inner min stops the unsigned subtraction from wrapping should the clock read earlier
    // than last time; dt is then 0.
    const double dt = std::min(static_cast<double>(now - std::min(now, last_usec_)) / 1000000.0, MAX_FRAME_SEC);
    last_usec_ = now;
    if (stopping_ && now >= stop_end_usec_) {
        stopping_ = false;
        apply_scale();
    }
    // applied_ is tested as well, so that after the shake and jerk have died one more update takes
    // the last offset off the camera.
    if (amplitude_ > 0.0 || jerk_ != glm::vec2(0.0f) || applied_ != glm::vec2(0.0f)) update_view(dt);
}

void JuiceFx::update_view(double dt) {
    amplitude_ *= std::exp(-shake_decay * dt);
    if (amplitude_ < QUIET_PX) amplitude_ = 0.0;
    // Taken before the decay, so a new jerk shows at full length in its first frame.
    const glm::vec2 jerk_now = jerk_;
    jerk_ *= static_cast<float>(std::exp(-jerk_decay * dt));
    if (glm::length(jerk_) < QUIET_PX) jerk_ = glm::vec2(0.0f);

    Camera3D* camera = Camera3D::get_current(get_tree());
    if (camera != carrier_.get()) {
        take_offset_off();
        carrier_ = Handle<Camera3D>(camera);
    }
    if (!camera) return;

    const double mpp = metres_per_pixel(*camera);
    glm::vec2 offset(0.0f);
    if (amplitude_ > 0.0) {
        const double angle = global_random().randf_range(0.0, two_pi);
        offset = glm::vec2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))) *
                 static_cast<float>(amplitude_ * mpp);
    }
    if (jerk_now != glm::vec2(0.0f)) offset += jerk_now * static_cast<float>(mpp);
    const glm::vec2 change = offset - applied_;
    camera->set_view_offset(camera->get_view_offset() + glm::vec3(change, 0.0f));
    applied_ = offset;
}

void JuiceFx::take_offset_off() {
    if (Camera3D* old = carrier_.get())
        if (applied_ != glm::vec2(0.0f)) old->set_view_offset(old->get_view_offset() - glm::vec3(applied_, 0.0f));
    applied_ = glm::vec2(0.0f);
    carrier_.reset();
}

double JuiceFx::metres_per_pixel(const Camera3D& camera) const {
    const double fov = camera.get_fov() * 3.14159265358979 / 180.0;
    // The height in metres seen at shake_ref_distance, divided by the viewport's pixels. At 1.5 m,
    // a 60 degree view and 1000 pixels, one pixel is about 0.0017 m. The floor of 1 covers a
    // viewport height of 0, when neither app nor render server is there.
    return 2.0 * shake_ref_distance * std::tan(fov / 2.0) / std::max(static_cast<double>(viewport_height()), 1.0);
}
