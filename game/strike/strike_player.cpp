/*
 * Finger movement becomes timed cuts here: the aim handlers fill recorded_, commit() moves it into
 * queue_, and advance() has play_front() release the front strike's steps as time passes.
 * Recording and playback overlap, so touch_ numbers the touch being recorded while open_touch_
 * holds the one whose strikes have begun to play. hold_timer_ runs beside the recording and is
 * negative when no hold is timed. Listeners run in the middle of playback and may empty the queue,
 * so play_front() looks its strike up again before going on.
 */
#include "game/strike/strike_player.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "game/strike/swipe_tracker.h"

// A 1 m swing takes 0.05 + 0.035 = 0.085 s; from about 1.14 m on, the 0.09 s cap holds.
double StrikePlayer::duration_for(double length_m) {
    return std::clamp(MIN_TIME + TIME_PER_METRE * length_m, MIN_TIME, MAX_TIME);
}

void StrikePlayer::bind_tracker(SwipeTracker& tracker) {
    tracker.swipe_started.connect(this, &StrikePlayer::aim_started);
    tracker.swipe_step.connect(this, &StrikePlayer::aim_step);
    tracker.swipe_ended.connect(this, &StrikePlayer::aim_ended);
}

double StrikePlayer::screen_height() const {
    if (!is_inside_tree()) return 1920.0;
    // At least 1, because aim_step() divides by this height.
    if (App* app = engine_services().app) return std::max(1, app->get_window_size().y);
    return 1920.0;
}

double StrikePlayer::hold_ratio() const {
    if (charged_) return 1.0;
    if (hold_timer_ >= 0.0) return std::clamp(hold_timer_ / HOLD_SEC, 0.0, 1.0);
    return 0.0;
}

void StrikePlayer::end_hold() { hold_timer_ = -1.0; }

// The state is read before it is reset, so the signal goes out only if a hold was running and a
// second call stays silent.
void StrikePlayer::cancel_hold() {
    const bool running = hold_timer_ >= 0.0 || charged_;
    end_hold();
    charged_ = false;
    if (running) spin_charge_cancelled.emit();
}

// Called both when a finger lifts and when a strike ends; whichever comes last finds nothing
// recording or queued and emits. A touch that has not started a strike fails the first test.
void StrikePlayer::check_touch_done(uint64_t touch) {
    if (touch == 0 || touch != open_touch_) return;
    if (recording_ && touch_ == touch) return;
    for (const QueuedStrike& s : queue_)
        if (s.touch == touch) return;
    open_touch_ = 0;
    touch_ended.emit(touch);
}

void StrikePlayer::aim_started(glm::vec2 point) {
    // Counting starts at 1, which leaves 0 free to mean no touch.
    touch_ += 1;
    recording_ = true;
    recorded_.clear();
    recording_age_ = 0.0;
    charged_ = false;
    hold_timer_ = 0.0;
    hold_pos_ = point;
    if (spin_enabled && spin_ready) spin_charging.emit(point);
}

void StrikePlayer::aim_step(glm::vec2 p1, glm::vec2 p2, double speed) {
    // Once charged, movement feeds the spin gesture and records no cut.
    if (charged_) {
        spin_length_ += static_cast<double>(glm::length(p1 - p2)) / screen_height();
        spin_end_ = p2;
        return;
    }
    // The tracker reports a step only after its minimum distance, so a smaller tremble leaves the
    // hold running.
    if (hold_timer_ >= 0.0) {
        end_hold();
        spin_charge_cancelled.emit();
    }
    Slicer* slicer = get_slicer();
    Camera3D* camera = slicer ? slicer->get_camera() : nullptr;
    if (!recording_ || !camera) return;
    // World points and eye are fixed now, so camera movement before playback does not shift the
    // cut.
    const glm::vec3 eye = camera->get_global_position();
    const float reach = static_cast<float>(slicer->get_reach());
    SwingStep step;
    step.a = eye + slicer->ray_dir(p1) * reach;
    step.b = eye + slicer->ray_dir(p2) * reach;
    step.p1 = p1;
    step.p2 = p2;
    step.speed = speed;
    step.eye = eye;
    recorded_.push_back(step);
}

void StrikePlayer::aim_ended() {
    recording_ = false;
    // A touch charges only before its first step, so it has no strike to commit or to close.
    if (charged_) {
        charged_ = false;
        end_hold();
        recorded_.clear();
        // Length is measured along the path, direction from start to end: 0.08 right and 0.04 back
        // gives 0.12, which passes, and reports 1.0.
        if (spin_length_ >= SPIN_MIN_SH) {
            spin_swiped.emit(spin_end_.x >= spin_start_.x ? 1.0 : -1.0);
        } else {
            spin_charge_cancelled.emit();
            if (queue_.empty()) aim_cancelled.emit();
        }
        return;
    }
    if (hold_timer_ >= 0.0) {
        end_hold();
        spin_charge_cancelled.emit();
    }
    // commit() also returns false when advance() already took the last steps; with strikes still
    // waiting, that is no cancelled aim.
    if (!commit() && queue_.empty()) aim_cancelled.emit();
    check_touch_done(touch_);
}

bool StrikePlayer::commit() {
    if (recorded_.empty()) return false;
    QueuedStrike strike;
    double length = 0.0;
    for (const SwingStep& s : recorded_) length += static_cast<double>(glm::length(s.a - s.b));
    strike.steps = std::move(recorded_);
    strike.dur = duration_for(length);
    strike.id = next_id_++;
    strike.touch = touch_;
    // A moved-from vector has no promised content, so it is emptied explicitly.
    recorded_.clear();
    recording_age_ = 0.0;
    // A third strike makes the front one finish at once, even during a bounce lock, so a fast
    // player's cuts are hurried rather than dropped.
    queue_.push_back(std::move(strike));
    while (queue_.size() > MAX_QUEUE) play_front(PLAY_ALL_SEC);
    if (instant) {
        while (!queue_.empty()) play_front(PLAY_ALL_SEC);
        lock_ = 0.0;
    }
    return true;
}

void StrikePlayer::advance(double delta) {
    if (hold_timer_ >= 0.0 && !charged_ && delta > 0.0) {
        hold_timer_ += delta;
        if (hold_timer_ >= HOLD_SEC) {
            if (spin_enabled && spin_ready) {
                charged_ = true;
                spin_start_ = spin_end_ = hold_pos_;
                spin_length_ = 0.0;
                spin_charged.emit(hold_pos_);
            } else {
                end_hold();
                spin_charge_cancelled.emit();
                if (spin_enabled) spin_refused.emit(hold_pos_);
            }
        }
    }
    // Age counts only once a step exists. Each commit resets it, so a long swipe becomes several
    // strikes sharing one touch number.
    if (recording_ && !recorded_.empty()) {
        recording_age_ += delta;
        if (recording_age_ >= MAX_AIM_SEC) commit();
    }
    if (queue_.empty() || delta <= 0.0) return;
    double left = delta;
    // Time beyond the lock is passed on: a lock of 0.05 s and a delta of 0.08 s leave 0.03 s to
    // play.
    if (lock_ > 0.0) {
        lock_ -= delta;
        if (lock_ > 0.0) return;
        left = -lock_;
        lock_ = 0.0;
        if (left <= 0.0) return;
    }
    play_front(left);
}

bool StrikePlayer::play_front(double delta) {
    if (queue_.empty()) return false;
    const uint64_t id = queue_.front().id;
    // Listeners may clear the player: find the strike by id after every call out.
    const auto front_is_ours = [&] { return !queue_.empty() && queue_.front().id == id; };
    Slicer* slicer = get_slicer();

    if (!queue_.front().started) {
        QueuedStrike& s = queue_.front();
        s.started = true;
        playing_touch_ = s.touch;
        if (open_touch_ != 0 && open_touch_ != s.touch) {
            // An older touch whose end was never seen (cleared mid-way): close it first.
            const uint64_t older = open_touch_;
            open_touch_ = 0;
            touch_ended.emit(older);
            if (!front_is_ours()) return false;
        }
        open_touch_ = s.touch;
        // Points, first and dur are copied out because a listener that clears the queue would
        // leave s dangling. The steps are never empty, as commit() refuses an empty recording.
        std::vector<glm::vec3> points;
        points.push_back(s.steps.front().a);
        for (const SwingStep& step : s.steps) points.push_back(step.b);
        const glm::vec2 first = s.steps.front().p1;
        const double dur = s.dur;
        if (slicer) slicer->begin_swipe();
        swipe_started.emit(first);
        if (!front_is_ours()) return false;
        swing_started.emit(points, LEAD_TIME, dur);
        if (!front_is_ours()) return false;
    }
    QueuedStrike& s = queue_.front();
    s.t += delta;
    if (s.t < LEAD_TIME) return true;
    const size_t n = s.steps.size();
    const double k = std::clamp((s.t - LEAD_TIME) / s.dur, 0.0, 1.0);
    // With 4 steps and dur 0.06, t = 0.13 gives k = 0.5, so 2 steps are due. The lower bound of 1
    // releases the first step as soon as the lead-in ends.
    const size_t due = k >= 1.0 ? n : std::clamp(static_cast<size_t>(std::ceil(k * static_cast<double>(n))), size_t{1}, n);

    while (front_is_ours() && queue_.front().next < due) {
        QueuedStrike& cur = queue_.front();
        const SwingStep step = cur.steps[cur.next];  // a copy: the queue may change under the hits
        // Advanced before any call out, so a listener that re-enters playback cannot release this
        // step twice.
        ++cur.next;
        blade_moved.emit(step.b, step.speed);
        if (!front_is_ours()) return false;
        // Fetched again because the listeners just called may have freed the slicer.
        slicer = get_slicer();
        if (slicer) slicer->slice_world(step.a, step.b, step.speed, step.eye);
        if (!front_is_ours()) return false;
        swipe_step.emit(step.p1, step.p2, step.speed);
        if (!front_is_ours()) return false;
        slicer = get_slicer();
        if (slicer && slicer->has_bounced()) {
            const uint64_t touch = queue_.front().touch;
            // The unreleased steps go with the strike. It leaves the queue before the signals, so
            // listeners see the player without it.
            queue_.pop_front();
            lock_ = BOUNCE_LOCK_SEC;
            strike_bounced.emit();
            swipe_ended.emit();
            check_touch_done(touch);
            return false;
        }
    }
    if (front_is_ours() && queue_.front().next >= n) {
        const uint64_t touch = queue_.front().touch;
        queue_.pop_front();
        swipe_ended.emit();
        check_touch_done(touch);
        return false;
    }
    return front_is_ours();
}

void StrikePlayer::clear() {
    // Noted before the queue is emptied, so swipe_ended goes out only for a strike that had
    // announced its start. With recording and queue already empty, the last call can close the
    // open touch.
    const bool playing = !queue_.empty() && queue_.front().started;
    recording_ = false;
    recorded_.clear();
    recording_age_ = 0.0;
    queue_.clear();
    lock_ = 0.0;
    cancel_hold();
    if (playing) swipe_ended.emit();
    check_touch_done(open_touch_);
}
