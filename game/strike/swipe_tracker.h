// swipe_tracker.h: turns one finger's press, drags and release into a swipe: a start, steps
// of at least STEP_MIN_SH screen heights each carrying the finger's smoothed speed, and an end.
// A plain node (no 3D placement) that the day director owns; touch handling starts off and the
// director switches it on while the player may swipe. Positions are window pixels; speed is
// screen heights per second (the same motion gives the same speed at any resolution).
// Touches reach it through the interface root's unhandled_input (what no control stopped),
// so a press on a HUD button never starts a swipe; it listens while in the tree.
// Main thread only; touch events arrive before the frame's updates.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/handle.h"
#include "engine/core/node.h"
#include "engine/core/signal.h"

struct InputEvent;

class SwipeTracker : public Node {
public:
    static constexpr double STEP_MIN_SH = 0.015;
    static constexpr double SMOOTH_WINDOW = 0.05;  // s

    SwipeTracker() : Node("SwipeTracker") {}
    const char* get_class_name() const override { return "SwipeTracker"; }

    // Touch handling. Switching it off does not end a swipe (callers finish() first); a swipe
    // still active when handling comes back on is dropped silently, so the next press starts
    // afresh instead of dragging from a stale point.
    void set_touch_enabled(bool enabled);
    bool is_touch_enabled() const { return touch_enabled_; }

    void begin(glm::vec2 screen_pos);
    void finish();
    // One drag sample from p1 to p2 after dt seconds on a screen screen_h pixels high.
    void feed(glm::vec2 p1, glm::vec2 p2, double dt, double screen_h);
    bool is_active() const { return active_; }

    double speed = 0.0;  // screen heights per second; 0 between swipes

    Signal<glm::vec2> swipe_started;
    Signal<glm::vec2, glm::vec2, double> swipe_step;  // p1, p2, speed
    Signal<> swipe_ended;

    // One touch event in window pixels, as the interface root passes it on.
    void on_input(const InputEvent& event);

protected:
    void on_enter_tree() override;
    void on_exit_tree() override;

private:
    void clear_state();
    double visible_height() const;

    Handle<Node> ui_;  // the interface root we listen to
    ConnectionId ui_conn_ = 0;
    bool touch_enabled_ = false;
    bool active_ = false;
    int finger_ = -1;
    glm::vec2 last_pos_{0.0f};
    uint64_t last_usec_ = 0;
    glm::vec2 step_start_{0.0f};
    bool step_start_set_ = false;
    std::vector<double> sample_dt_;    // seconds since the previous sample, never negative
    std::vector<double> sample_dist_;  // screen heights travelled
};
