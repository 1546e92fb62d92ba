#include "engine/core/tween.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene_tree.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

// Robert Penner's easing equations with b = 0, c = 1, d = 1.
namespace linear {
double in(double t) { return t; }
}  // namespace linear

namespace sine {
double in(double t) { return 1.0 - std::cos(t * pi / 2.0); }
double out(double t) { return std::sin(t * pi / 2.0); }
double in_out(double t) { return -0.5 * (std::cos(pi * t) - 1.0); }
}  // namespace sine

namespace quad {
double in(double t) { return t * t; }
double out(double t) { return -t * (t - 2.0); }
double in_out(double t) {
    t *= 2.0;
    if (t < 1.0) return 0.5 * t * t;
    return -0.5 * ((t - 1.0) * (t - 3.0) - 1.0);
}
}  // namespace quad

namespace cubic {
double in(double t) { return t * t * t; }
double out(double t) {
    t -= 1.0;
    return t * t * t + 1.0;
}
double in_out(double t) {
    t *= 2.0;
    if (t < 1.0) return 0.5 * t * t * t;
    t -= 2.0;
    return 0.5 * (t * t * t + 2.0);
}
}  // namespace cubic

namespace quart {
double in(double t) { return t * t * t * t; }
double out(double t) {
    t -= 1.0;
    return -(t * t * t * t - 1.0);
}
double in_out(double t) {
    t *= 2.0;
    if (t < 1.0) return 0.5 * t * t * t * t;
    t -= 2.0;
    return -0.5 * (t * t * t * t - 2.0);
}
}  // namespace quart

namespace quint {
double in(double t) { return t * t * t * t * t; }
double out(double t) {
    t -= 1.0;
    return t * t * t * t * t + 1.0;
}
double in_out(double t) {
    t *= 2.0;
    if (t < 1.0) return 0.5 * t * t * t * t * t;
    t -= 2.0;
    return 0.5 * (t * t * t * t * t + 2.0);
}
}  // namespace quint

namespace expo {
double in(double t) { return t == 0.0 ? 0.0 : std::pow(2.0, 10.0 * (t - 1.0)) - 0.001; }
double out(double t) { return t == 1.0 ? 1.0 : 1.001 * (1.0 - std::pow(2.0, -10.0 * t)); }
double in_out(double t) {
    if (t == 0.0) return 0.0;
    if (t == 1.0) return 1.0;
    t *= 2.0;
    if (t < 1.0) return 0.5 * std::pow(2.0, 10.0 * (t - 1.0)) - 0.0005;
    return 0.5 * 1.0005 * (2.0 - std::pow(2.0, -10.0 * (t - 1.0)));
}
}  // namespace expo

namespace circ {
double in(double t) { return -(std::sqrt(1.0 - t * t) - 1.0); }
double out(double t) {
    t -= 1.0;
    return std::sqrt(1.0 - t * t);
}
double in_out(double t) {
    t *= 2.0;
    if (t < 1.0) return -0.5 * (std::sqrt(1.0 - t * t) - 1.0);
    t -= 2.0;
    return 0.5 * (std::sqrt(1.0 - t * t) + 1.0);
}
}  // namespace circ

namespace back {
constexpr double s = 1.70158;
double in(double t) { return t * t * ((s + 1.0) * t - s); }
double out(double t) {
    t -= 1.0;
    return t * t * ((s + 1.0) * t + s) + 1.0;
}
double in_out(double t) {
    const double s2 = s * 1.525;
    t *= 2.0;
    if (t < 1.0) return 0.5 * (t * t * ((s2 + 1.0) * t - s2));
    t -= 2.0;
    return 0.5 * (t * t * ((s2 + 1.0) * t + s2) + 2.0);
}
}  // namespace back

namespace elastic {
double in(double t) {
    if (t == 0.0) return 0.0;
    if (t == 1.0) return 1.0;
    const double p = 0.3, s = p / 4.0;
    t -= 1.0;
    return -(std::pow(2.0, 10.0 * t) * std::sin((t - s) * (2.0 * pi) / p));
}
double out(double t) {
    if (t == 0.0) return 0.0;
    if (t == 1.0) return 1.0;
    const double p = 0.3, s = p / 4.0;
    return std::pow(2.0, -10.0 * t) * std::sin((t - s) * (2.0 * pi) / p) + 1.0;
}
double in_out(double t) {
    if (t == 0.0) return 0.0;
    t *= 2.0;
    if (t == 2.0) return 1.0;
    const double p = 0.3 * 1.5, s = p / 4.0;
    t -= 1.0;
    if (t < 0.0) return -0.5 * (std::pow(2.0, 10.0 * t) * std::sin((t - s) * (2.0 * pi) / p));
    return std::pow(2.0, -10.0 * t) * std::sin((t - s) * (2.0 * pi) / p) * 0.5 + 1.0;
}
}  // namespace elastic

namespace bounce {
double out(double t) {
    if (t < 1.0 / 2.75) return 7.5625 * t * t;
    if (t < 2.0 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}
double in(double t) { return 1.0 - out(1.0 - t); }
double in_out(double t) { return t < 0.5 ? in(t * 2.0) * 0.5 : out(t * 2.0 - 1.0) * 0.5 + 0.5; }
}  // namespace bounce

using EaseFn = double (*)(double);

struct EaseSet {
    EaseFn in, out, in_out;
};

EaseSet ease_set(Trans trans) {
    switch (trans) {
        case Trans::Linear: return {linear::in, linear::in, linear::in};
        case Trans::Sine: return {sine::in, sine::out, sine::in_out};
        case Trans::Quad: return {quad::in, quad::out, quad::in_out};
        case Trans::Cubic: return {cubic::in, cubic::out, cubic::in_out};
        case Trans::Quart: return {quart::in, quart::out, quart::in_out};
        case Trans::Quint: return {quint::in, quint::out, quint::in_out};
        case Trans::Expo: return {expo::in, expo::out, expo::in_out};
        case Trans::Circ: return {circ::in, circ::out, circ::in_out};
        case Trans::Back: return {back::in, back::out, back::in_out};
        case Trans::Elastic: return {elastic::in, elastic::out, elastic::in_out};
        case Trans::Bounce: return {bounce::in, bounce::out, bounce::in_out};
    }
    return {linear::in, linear::in, linear::in};
}

}  // namespace

double ease_value(Trans trans, Ease ease, double t) {
    if (!(t > 0.0)) return 0.0;  // also NaN
    if (t >= 1.0) return 1.0;
    const EaseSet set = ease_set(trans);
    switch (ease) {
        case Ease::In: return set.in(t);
        case Ease::Out: return set.out(t);
        case Ease::InOut: return set.in_out(t);
        case Ease::OutIn: return t < 0.5 ? 0.5 * set.out(t * 2.0) : 0.5 + 0.5 * set.in(t * 2.0 - 1.0);
    }
    return t;
}

bool IntervalTweener::step(double& delta) {
    elapsed_ += delta;
    const double end = delay_ + duration_;
    if (elapsed_ < end) {
        delta = 0.0;
        return true;
    }
    delta = elapsed_ - end;
    return false;
}

bool CallbackTweener::step(double& delta) {
    if (!target_alive()) {
        lost_target_ = true;
        return false;
    }
    elapsed_ += delta;
    if (elapsed_ < delay_) {
        delta = 0.0;
        return true;
    }
    delta = elapsed_ - delay_;
    if (fn_) fn_();
    return false;
}

Tween::Tween(SceneTree* tree, Node* bound) : tree_(tree) {
    if (bound != nullptr) {
        has_bound_ = true;
        bound_ = bound->get_instance_id();
        ++bound->bound_tweens_;
    }
}

Tween::~Tween() {
    if (has_bound_)
        if (Node* bound = static_cast<Node*>(Object::from_instance_id(bound_))) --bound->bound_tweens_;
}

double Tween::checked_duration(double seconds) {
    if (std::isfinite(seconds) && seconds >= 0.0) return seconds;
    log_warning("Tween: a negative or non-finite duration counts as 0");
    return 0.0;
}

IntervalTweener* Tween::tween_interval(double seconds) {
    auto t = std::make_unique<IntervalTweener>();
    t->duration_ = checked_duration(seconds);
    return append(std::move(t));
}

CallbackTweener* Tween::tween_callback(std::function<void()> fn, Object* target) {
    auto t = std::make_unique<CallbackTweener>();
    t->set_target(target);
    t->fn_ = std::move(fn);
    return append(std::move(t));
}

void Tween::append_tweener(std::unique_ptr<Tweener> tweener) {
    if (dead_) return;  // appending to a finished tween does nothing (the tweener is dropped)
    const bool join = !steps_.empty() && !chain_next_ && (parallel_ || join_next_);
    join_next_ = false;
    chain_next_ = false;
    if (!join) steps_.emplace_back();
    steps_.back().push_back(std::move(tweener));
    // A step that already runs gets its new tweener started too.
    if (started_ && current_step_ + 1 == steps_.size() && join) steps_.back().back()->start();
}

void Tween::kill() {
    dead_ = true;
    running_ = false;
}

void Tween::start_step() {
    if (current_step_ < steps_.size())
        for (auto& t : steps_[current_step_]) t->start();
}

bool Tween::step(double delta) {
    if (dead_) return false;
    if (!running_) return true;
    if (!started_) {
        if (steps_.empty()) {
            log_warning("Tween: started with nothing to do; killed");
            kill();
            return false;
        }
        started_ = true;
        current_step_ = 0;
        loops_done_ = 0;
        loop_time_ = 0.0;
        start_step();
    }
    double left = delta * speed_scale_;
    total_time_ += left;
    loop_time_ += left;
    while (left > 0.0 && running_ && !dead_) {
        bool active = false;
        double leftover = left;
        for (auto& t : steps_[current_step_]) {
            double d = left;
            const bool still = t->step(d);
            if (t->lost_target_) {
                kill();
                return false;
            }
            active = active || still;
            leftover = active ? 0.0 : std::min(leftover, d);
        }
        left = leftover;
        if (active) break;
        step_finished.emit(static_cast<int>(current_step_));
        if (dead_) return false;
        ++current_step_;
        if (current_step_ == steps_.size()) {
            ++loops_done_;
            if (loops_ != 0 && loops_done_ >= loops_) {
                dead_ = true;
                running_ = false;
                finished.emit();
                return false;
            }
            if (loops_ == 0 && loop_time_ - left <= 0.0) {
                log_warning("Tween: an endless loop that takes no time; killed");
                kill();
                return false;
            }
            loop_time_ = left;
            loop_finished.emit(loops_done_);
            if (dead_) return false;
            current_step_ = 0;
        }
        start_step();
    }
    return !dead_;
}
