// juice_fx.h: JuiceFx, the screen juice of the whole game, the app-wide object `Juice`: the
// hitstop (a near-freeze of game time), the rage slow motion and the camera shake and jerk.
// Contract: main thread only. Made once at start-up (game/main/app_objects.h). It is the only
// writer of the tree's time scale: while it is in the tree the scale is `stop_scale` during a
// hitstop and the slow-motion scale otherwise; when it leaves, the scale is 1 again. It times
// itself on the monotonic clock (clocks::ticks_usec, simulated in headless runs), so its own
// scale never slows it, and it keeps updating while the game is paused: a hitstop always ends.
// Shake and jerk are in screen pixels, shown as the current camera's view offset; only the
// change of its own offset is written, so offsets others give the camera stay untouched.
// It follows the run state `Run` when present (the "shake" setting, rage start and end),
// looked up at the end of the frame it enters the tree in; without it shake stays on.
// Units: seconds of real time, pixels, metres for the applied offset.
#pragma once
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/dict.h"
#include "engine/core/handle.h"
#include "engine/core/node.h"

class Camera3D;

class JuiceFx : public Node {
public:
    static constexpr double RAGE_SCALE = 0.6;
    static constexpr double QUIET_PX = 0.25;  // a shake or jerk below this is over
    static constexpr double MAX_FRAME_SEC = 0.1;  // a stall decays as this much

    // Tuning.
    double stop_scale = 0.05;
    double shake_decay = 9.0;         // per second: amplitude × exp(−rate × dt)
    double max_shake_px = 48.0;       // the largest amplitude and jerk length
    double shake_ref_distance = 1.5;  // metres at which a pixel of shake is measured
    double jerk_decay = 18.0;         // per second
    bool follow_rage = true;          // whether rage's start slows the game

    JuiceFx();
    ~JuiceFx() override;
    const char* get_class_name() const override { return "JuiceFx"; }

    // Game time nearly frozen (time scale stop_scale) for `sec` real seconds; a running
    // hitstop is only lengthened. sec <= 0: ignored.
    void hitstop(double sec);
    // A random tremor of `px` pixels (the stronger of the running one and this, at most
    // max_shake_px). Ignored while shake is off.
    void shake(double px);
    // A one-way kick of the view by the pixel vector `px` (x right, y up), at most
    // max_shake_px long; replaces a running jerk that is not longer. Ignored while shake is off.
    void jerk(const glm::vec2& px);
    // The slow-motion scale, clamped to 0.05..1; it is the time scale whenever no hitstop runs.
    void set_slow(double scale);
    double get_slow() const { return slow_; }
    // Off zeroes the shake and jerk at once; the offset leaves the camera at the next frame.
    void set_shake_enabled(bool on);
    bool is_shake_enabled() const { return shake_enabled_; }

    // Diagnostics.
    glm::vec2 get_jerk() const { return jerk_; }
    double get_shake() const { return amplitude_; }
    bool is_hitstop_active() const { return stopping_; }
    // The offset (metres, camera x and y) this object has put on its camera now.
    glm::vec2 get_applied_offset() const { return applied_; }

protected:
    void on_enter_tree() override;
    void on_exit_tree() override;
    void on_process(double delta) override;

private:
    void follow_run();
    void on_setting_changed(std::string key, Dict value);
    void on_rage_started();
    void on_rage_ended();
    void apply_scale();
    void update_view(double dt);
    void take_offset_off();
    double metres_per_pixel(const Camera3D& camera) const;

    bool shake_enabled_ = true;
    bool stopping_ = false;
    uint64_t stop_end_usec_ = 0;
    double slow_ = 1.0;
    double amplitude_ = 0.0;
    glm::vec2 jerk_{0.0f};
    Handle<Camera3D> carrier_;
    glm::vec2 applied_{0.0f};
    uint64_t last_usec_ = 0;
};
