// strike_player.h: between the swipe tracker and the slicer. Records each tracked step as a
// segment in the world at the stick's reach, commits the recorded steps as a strike on release
// (and every MAX_AIM_SEC of a long swipe), keeps at most MAX_QUEUE strikes waiting, and plays
// each over a fraction of a second after a lead-in, releasing its steps to the slicer. Each
// strike carries the number of its touch, so a listener can judge a whole slow swipe (several
// strikes) at touch_ended, which follows the swipe_ended of the touch's last strike. A bounce
// ends the strike and locks the player for BOUNCE_LOCK_SEC. It also recognises the spin
// gesture (hold still, then swipe) and reports it by signal.
// The day director owns it, hands it the slicer (held by handle) and calls advance() once per
// director step, so every cut of a frame happens inside that call. Listeners of the slicer's
// hits may clear() the player mid-strike: playing re-checks the strike by id after every step.
// Units: seconds, metres, window pixels, screen heights. Main thread only.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/handle.h"
#include "engine/core/node.h"
#include "game/strike/slicer.h"

class SwipeTracker;

struct SwingStep {
    glm::vec3 a{0.0f};    // eye + the eye ray through p1 × reach
    glm::vec3 b{0.0f};    // eye + the eye ray through p2 × reach
    glm::vec2 p1{0.0f};
    glm::vec2 p2{0.0f};
    double speed = 0.0;   // screen heights per second
    glm::vec3 eye{0.0f};  // the camera's position when recorded
};

struct QueuedStrike {
    std::vector<SwingStep> steps;
    double dur = 0.0;  // s, from the steps' length
    double t = 0.0;    // s played, lead-in included
    size_t next = 0;   // the next step to release
    bool started = false;
    uint64_t id = 0;   // to find the strike again after listeners ran
    uint64_t touch = 0;  // the touch (finger down to up) it was recorded in
};

class StrikePlayer : public Node {
public:
    static constexpr double MIN_TIME = 0.05;
    static constexpr double MAX_TIME = 0.09;
    static constexpr double LEAD_TIME = 0.1;
    static constexpr double TIME_PER_METRE = 0.035;
    static constexpr double MAX_AIM_SEC = 0.3;
    static constexpr size_t MAX_QUEUE = 2;
    static constexpr double HOLD_SEC = 0.35;
    static constexpr double SPIN_MIN_SH = 0.1;
    static constexpr double BOUNCE_LOCK_SEC = 0.15;
    // "Play to the end at once": longer than any strike, and finite (inf - inf is NaN).
    static constexpr double PLAY_ALL_SEC = 1.0e6;

    StrikePlayer() : Node("StrikePlayer") {}
    const char* get_class_name() const override { return "StrikePlayer"; }

    // The duration of a strike whose steps add up to `length_m` metres.
    static double duration_for(double length_m);

    void set_slicer(Slicer* slicer) { slicer_ = Handle<Slicer>(slicer); }
    Slicer* get_slicer() const { return slicer_.get(); }
    void bind_tracker(SwipeTracker& tracker);

    void advance(double delta);
    void clear();
    void cancel_hold();

    bool is_busy() const { return !queue_.empty(); }
    double lock_left() const { return lock_ > 0.0 ? lock_ : 0.0; }
    bool is_charged() const { return charged_; }
    double hold_ratio() const;
    size_t queued_count() const { return queue_.size(); }
    // The touch of the strike playing now (or of the last one played); 0 before any.
    uint64_t playing_touch() const { return playing_touch_; }
    bool is_recording() const { return recording_; }

    // The aim handlers (the tracker's signals land here).
    void aim_started(glm::vec2 point);
    void aim_step(glm::vec2 p1, glm::vec2 p2, double speed);
    void aim_ended();

    bool instant = false;
    bool spin_enabled = false;
    bool spin_ready = false;

    Signal<std::vector<glm::vec3>, double, double> swing_started;  // points, lead, pass time
    Signal<glm::vec2> swipe_started;
    Signal<glm::vec3, double> blade_moved;
    Signal<glm::vec2, glm::vec2, double> swipe_step;
    Signal<> strike_bounced;
    Signal<> swipe_ended;
    Signal<> aim_cancelled;
    Signal<glm::vec2> spin_charging;
    Signal<glm::vec2> spin_charged;
    Signal<glm::vec2> spin_refused;
    Signal<double> spin_swiped;
    Signal<> spin_charge_cancelled;
    // The last strike of a touch that played a strike has ended and the finger is up.
    Signal<uint64_t> touch_ended;

private:
    bool commit();
    // Plays the front strike by delta; false when it left the queue (done, bounced, cleared).
    bool play_front(double delta);
    void end_hold();
    // After a strike of `touch` ended or its finger lifted: touch_ended once nothing of it is left.
    void check_touch_done(uint64_t touch);
    double screen_height() const;

    Handle<Slicer> slicer_;
    bool recording_ = false;
    std::vector<SwingStep> recorded_;
    double recording_age_ = 0.0;
    std::deque<QueuedStrike> queue_;
    uint64_t next_id_ = 1;
    double hold_timer_ = -1.0;
    glm::vec2 hold_pos_{0.0f};
    bool charged_ = false;
    glm::vec2 spin_start_{0.0f};
    glm::vec2 spin_end_{0.0f};
    double spin_length_ = 0.0;
    double lock_ = 0.0;
    uint64_t touch_ = 0;          // counts touches
    uint64_t playing_touch_ = 0;  // the touch of the strike that started last
    uint64_t open_touch_ = 0;     // a touch that started a strike and has not yet ended (0: none)
};
