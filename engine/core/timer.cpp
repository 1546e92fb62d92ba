#include "engine/core/timer.h"

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"

#include <cmath>

void Timer::set_wait_time(double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(seconds)) {
        log_warning(str_printf("Timer: wait time of '%s' must be positive; keeping %g", get_name().c_str(), wait_time_));
        return;
    }
    wait_time_ = seconds;
}

void Timer::start(double seconds) {
    if (seconds > 0.0) set_wait_time(seconds);
    time_left_ = wait_time_;
    stopped_ = false;
    set_process(true);
}

void Timer::stop() {
    stopped_ = true;
    set_process(false);
}

void Timer::on_ready() {
    if (autostart_) start();
}

void Timer::on_process(double delta) {
    if (stopped_ || paused_) return;
    if (ignore_time_scale_ && get_tree() != nullptr) delta = get_tree()->get_real_delta();
    time_left_ -= delta;
    if (time_left_ > 0.0) return;
    if (one_shot_) {
        stop();
    } else {
        // Keep the overshoot so a repeating timer does not drift; a frame longer than the
        // wait time still fires once.
        time_left_ += wait_time_;
        if (time_left_ <= 0.0) time_left_ = wait_time_;
    }
    timeout.emit();
}
