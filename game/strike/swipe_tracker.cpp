/*
 * Touch events from the UI root are reduced to one finger's swipe. on_input() chooses the finger
 * and measures time between its events, while feed() smooths the speed and joins small drags until
 * they span a full step. A swipe runs from begin() through any number of feeds to finish(), with
 * active_ marking that span.
 */
#include "game/strike/swipe_tracker.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input_event.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/ui/ui_root.h"

void SwipeTracker::on_enter_tree() {
    UiRoot* ui = get_tree()->get_app_object<UiRoot>(UiRoot::app_name);
    if (!ui) return;
    ui_ = Handle<Node>(ui);
    ui_conn_ = ui->unhandled_input.connect(this, [this](const InputEvent& e) { on_input(e); });
}

void SwipeTracker::on_exit_tree() {
    // The handle is empty if the UI root was freed first; the cast then gives null and there is
    // nothing to disconnect.
    if (auto* ui = dynamic_cast<UiRoot*>(ui_.get())) ui->unhandled_input.disconnect(ui_conn_);
    ui_ = {};
    ui_conn_ = 0;
}

void SwipeTracker::set_touch_enabled(bool enabled) {
    if (enabled && !touch_enabled_ && active_) {
        // The finger may have lifted while we were deaf: forget the swipe without an end, which
        // would otherwise queue a strike after the day stopped.
        active_ = false;
        finger_ = -1;
        clear_state();
    }
    touch_enabled_ = enabled;
}

void SwipeTracker::clear_state() {
    speed = 0.0;
    step_start_set_ = false;
    sample_dt_.clear();
    sample_dist_.clear();
}

void SwipeTracker::begin(glm::vec2 screen_pos) {
    clear_state();
    active_ = true;
    step_start_ = screen_pos;
    step_start_set_ = true;
    swipe_started.emit(screen_pos);
}

void SwipeTracker::finish() {
    if (!active_) return;
    // Cleared before the signal, so a repeated call ends nothing twice.
    active_ = false;
    clear_state();
    swipe_ended.emit();
}

void SwipeTracker::feed(glm::vec2 p1, glm::vec2 p2, double dt, double screen_h) {
    if (screen_h <= 0.0) return;
    // Lets feed() work without begin(): the first segment's start becomes the step's start.
    if (!step_start_set_) {
        step_start_ = p1;
        step_start_set_ = true;
    }
    sample_dt_.push_back(std::max(dt, 0.0));
    sample_dist_.push_back(static_cast<double>(glm::length(p1 - p2)) / screen_h);

    // The newest sample always counts; older ones while the window's time still fits.
    double time = 0.0, dist = 0.0;
    size_t keep = 0;
    // Walks back from the newest sample; the small slack keeps rounding from dropping one that
    // just fits the window.
    for (size_t i = sample_dt_.size(); i-- > 0;) {
        if (keep > 0 && time + sample_dt_[i] > SMOOTH_WINDOW + 0.0001) break;
        time += sample_dt_[i];
        dist += sample_dist_[i];
        ++keep;
    }
    const size_t drop = sample_dt_.size() - keep;
    sample_dt_.erase(sample_dt_.begin(), sample_dt_.begin() + static_cast<long>(drop));
    sample_dist_.erase(sample_dist_.begin(), sample_dist_.begin() + static_cast<long>(drop));
    // Total distance over total time, so long samples weigh more: 0.02 in 0.01 s and 0.01 in 0.02
    // s give 1.0, not the mean 1.25. With no measurable time the previous speed stays.
    if (time > 1e-6) speed = dist / time;

    // Measured straight from the step's start, so slow drags add up until they reach the minimum.
    // The start moves to p2 before the signal, which makes successive steps join end to end.
    if (static_cast<double>(glm::length(step_start_ - p2)) / screen_h >= STEP_MIN_SH) {
        const glm::vec2 from = step_start_;
        step_start_ = p2;
        swipe_step.emit(from, p2, speed);
    }
}

double SwipeTracker::visible_height() const {
    if (App* app = engine_services().app) return std::max(1, app->get_window_size().y);
    return 1080.0;
}

void SwipeTracker::on_input(const InputEvent& event) {
    if (!touch_enabled_) return;
    // The event's own time where the platform gives one: events a slow frame hands over
    // together keep the finger's spacing instead of all reading as now.
    const uint64_t now = event.time_usec ? event.time_usec : clocks::ticks_usec();
    if (event.type == InputEventType::ScreenTouch) {
        // While one finger is active, another's press is ignored, and only the first finger's
        // release ends the swipe.
        if (event.pressed && !active_) {
            finger_ = event.index;
            last_pos_ = event.position;
            last_usec_ = now;
            begin(event.position);
        } else if (!event.pressed && active_ && event.index == finger_) {
            finger_ = -1;
            finish();
        }
    } else if (event.type == InputEventType::ScreenDrag && active_ && event.index == finger_) {
        // The times are unsigned, so an event stamped earlier than the last one gives 0 instead of
        // wrapping to a huge value.
        const double dt = static_cast<double>(now - std::min(now, last_usec_)) / 1e6;
        feed(last_pos_, event.position, dt, visible_height());
        last_pos_ = event.position;
        last_usec_ = now;
    }
}
