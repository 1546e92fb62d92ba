// tween.h: Tween, timed changes of values: property tweens (through a setter, the start read
// through a getter), method tweens, intervals and callbacks, in steps run one after another;
// tweeners in one step run side by side.
// Contract: the SceneTree owns every tween (SceneTree::create_tween, Node::create_tween) and
// steps it once a frame after the nodes' on_process, with the scaled delta. A tween starts on
// the first frame it is stepped; a finished or killed tween is freed at the end of that frame,
// so keep it as Handle<Tween> past the frame that made it. A tween whose target Object (or
// bound node) died stops quietly: no finished signal, no warning. Times are seconds.
// Eases follow Robert Penner's equations (as in Godot): ease_value(trans, ease, t) maps
// t in [0, 1] to the eased fraction; Back and Elastic overshoot, Expo is offset by 0.001.
// Main thread only. Left out: tweening by property name (no reflection here), custom curves.
#pragma once
#include "engine/core/object.h"
#include "engine/core/signal.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

enum class Trans { Linear, Sine, Quad, Cubic, Quart, Quint, Expo, Circ, Back, Elastic, Bounce };
enum class Ease { In, Out, InOut, OutIn };

// The eased fraction at t (clamped to [0, 1]); 0 at t = 0 and 1 at t = 1 for every pair.
double ease_value(Trans trans, Ease ease, double t);

class Node;
class SceneTree;
class Tween;

namespace tween_detail {
template <class T>
struct identity {
    using type = T;
};
template <class T>
using non_deduced = typename identity<T>::type;

// a + (b - a) * w for reals and glm vectors (whose scalar type must match w's).
template <class T>
T lerp(const T& a, const T& b, double w) {
    if constexpr (std::is_arithmetic_v<T>)
        return static_cast<T>(a + (b - a) * w);
    else
        return a + (b - a) * static_cast<typename T::value_type>(w);
}
}  // namespace tween_detail

// One timed piece of a step. Delay counts before it starts.
class Tweener {
public:
    virtual ~Tweener() = default;

protected:
    friend class Tween;
    // Resets for a (re)start of its step.
    virtual void start() { elapsed_ = 0.0; }
    // Advances by `delta`; true while still running. When it ends, `delta` is set to the time
    // left over past its end. Sets lost_target_ when its target died.
    virtual bool step(double& delta) = 0;

    bool target_alive() const { return !has_target_ || Object::from_instance_id(target_) != nullptr; }
    void set_target(Object* target) {
        has_target_ = target != nullptr;
        target_ = target ? target->get_instance_id() : null_object_id;
    }

    double delay_ = 0.0;
    double elapsed_ = 0.0;
    ObjectId target_ = null_object_id;
    bool has_target_ = false;
    bool lost_target_ = false;
    Trans trans_ = Trans::Linear;
    Ease ease_ = Ease::InOut;
};

// Interpolation shared by property and method tweeners: returns true while running and calls
// apply(w) with the eased weight.
class InterpolatingTweener : public Tweener {
protected:
    template <class Apply>
    bool run(double& delta, double duration, bool& started, Apply&& on_begin_and_apply);
};

template <class T>
class PropertyTweener : public InterpolatingTweener {
public:
    PropertyTweener* set_trans(Trans trans) { trans_ = trans; return this; }
    PropertyTweener* set_ease(Ease ease) { ease_ = ease; return this; }
    PropertyTweener* set_delay(double seconds) { delay_ = seconds > 0.0 ? seconds : 0.0; return this; }
    // Starts from `value` instead of the getter's value.
    PropertyTweener* from(T value) { from_ = value; has_from_ = true; return this; }
    // Starts from the getter's value as read now.
    PropertyTweener* from_current() { if (get_) { from_ = get_(); has_from_ = true; } return this; }
    // The final value counts as an offset from the start value.
    PropertyTweener* as_relative() { relative_ = true; return this; }

private:
    friend class Tween;
    void start() override { Tweener::start(); begun_ = false; }
    bool step(double& delta) override {
        if (!target_alive()) { lost_target_ = true; return false; }
        return run(delta, duration_, begun_, [this](bool begin, double w) {
            if (begin) {
                initial_ = has_from_ ? from_ : (get_ ? get_() : final_);
                current_final_ = relative_ ? initial_ + final_ : final_;
            }
            if (set_) set_(tween_detail::lerp(initial_, current_final_, w));
        });
    }

    std::function<T()> get_;
    std::function<void(T)> set_;
    T final_{}, from_{}, initial_{}, current_final_{};
    double duration_ = 0.0;
    bool has_from_ = false, relative_ = false, begun_ = false;
};

template <class T>
class MethodTweener : public InterpolatingTweener {
public:
    MethodTweener* set_trans(Trans trans) { trans_ = trans; return this; }
    MethodTweener* set_ease(Ease ease) { ease_ = ease; return this; }
    MethodTweener* set_delay(double seconds) { delay_ = seconds > 0.0 ? seconds : 0.0; return this; }

private:
    friend class Tween;
    void start() override { Tweener::start(); begun_ = false; }
    bool step(double& delta) override {
        if (!target_alive()) { lost_target_ = true; return false; }
        return run(delta, duration_, begun_, [this](bool, double w) {
            if (fn_) fn_(tween_detail::lerp(from_, to_, w));
        });
    }

    std::function<void(T)> fn_;
    T from_{}, to_{};
    double duration_ = 0.0;
    bool begun_ = false;
};

class IntervalTweener : public Tweener {
public:
    IntervalTweener* set_delay(double seconds) { delay_ = seconds > 0.0 ? seconds : 0.0; return this; }

private:
    friend class Tween;
    bool step(double& delta) override;
    double duration_ = 0.0;
};

class CallbackTweener : public Tweener {
public:
    CallbackTweener* set_delay(double seconds) { delay_ = seconds > 0.0 ? seconds : 0.0; return this; }

private:
    friend class Tween;
    bool step(double& delta) override;
    std::function<void()> fn_;
};

class Tween : public Object {
public:
    // Bound: pauses when its node can't process (unbound tweens: like Pausable). Stop: stops
    // while the tree is paused. Process: runs through the pause.
    enum class PauseMode { Bound, Stop, Process };

    ~Tween() override;
    const char* get_class_name() const override { return "Tween"; }

    // get: T() read when the tweener starts (after its delay); set: void(T). T comes from
    // the final value (or name it: tween_property<float>(...)).
    template <class T, class Get, class Set>
    PropertyTweener<T>* tween_property(Object* target, Get&& get, Set&& set, T final_value, double seconds) {
        auto t = std::make_unique<PropertyTweener<T>>();
        t->set_target(target);
        t->get_ = std::function<T()>(std::forward<Get>(get));
        t->set_ = std::function<void(T)>(std::forward<Set>(set));
        t->final_ = final_value;
        t->duration_ = checked_duration(seconds);
        return append(std::move(t));
    }
    template <class T>
    MethodTweener<T>* tween_method(Object* target, tween_detail::non_deduced<std::function<void(T)>> fn, T from,
                                   tween_detail::non_deduced<T> to, double seconds) {
        auto t = std::make_unique<MethodTweener<T>>();
        t->set_target(target);
        t->fn_ = std::move(fn);
        t->from_ = from;
        t->to_ = to;
        t->duration_ = checked_duration(seconds);
        return append(std::move(t));
    }
    IntervalTweener* tween_interval(double seconds);
    // `target`, when given, must be alive at the call (the tween stops quietly otherwise).
    CallbackTweener* tween_callback(std::function<void()> fn, Object* target = nullptr);

    // All following tweeners run alongside the current step (until chain()).
    Tween* set_parallel(bool parallel = true) { parallel_ = parallel; return this; }
    // The next tweener joins the current step.
    Tween* parallel() { join_next_ = true; return this; }
    // The next tweener starts a new step (even in parallel mode).
    Tween* chain() { chain_next_ = true; return this; }
    // Loops: 1 = once (default), 0 = forever.
    Tween* set_loops(int loops = 0) { loops_ = loops < 0 ? 0 : loops; return this; }
    // Defaults for the tweeners appended after this call.
    Tween* set_trans(Trans trans) { default_trans_ = trans; return this; }
    Tween* set_ease(Ease ease) { default_ease_ = ease; return this; }
    Tween* set_pause_mode(PauseMode mode) { pause_mode_ = mode; return this; }
    Tween* set_ignore_time_scale(bool ignore = true) { ignore_time_scale_ = ignore; return this; }
    Tween* set_speed_scale(double scale) { speed_scale_ = scale > 0.0 ? scale : 0.0; return this; }

    // Stops for good; no finished signal.
    void kill();
    void pause() { running_ = false; }
    void play() { if (!dead_) running_ = true; }
    bool is_running() const { return running_ && !dead_; }
    // False once finished or killed (it is freed at the end of that frame).
    bool is_valid() const { return !dead_; }
    int get_loops_left() const { return loops_ == 0 ? -1 : loops_ - loops_done_; }
    double get_total_elapsed_time() const { return total_time_; }

    // Advances by `delta` seconds (already scaled); false once finished or killed. The tree
    // calls it each frame; tests may call it directly.
    bool step(double delta);

    Signal<> finished;
    Signal<int> step_finished;  // index of the step
    Signal<int> loop_finished;  // loops done so far (not emitted after the last loop)

private:
    friend class SceneTree;
    explicit Tween(SceneTree* tree, Node* bound);

    static double checked_duration(double seconds);
    template <class U>
    U* append(std::unique_ptr<U> tweener) {
        U* raw = tweener.get();
        raw->trans_ = default_trans_;
        raw->ease_ = default_ease_;
        append_tweener(std::unique_ptr<Tweener>(std::move(tweener)));
        return raw;
    }
    void append_tweener(std::unique_ptr<Tweener> tweener);
    void start_step();
    bool bound_alive() const;

    SceneTree* tree_ = nullptr;
    ObjectId bound_ = null_object_id;
    bool has_bound_ = false;
    std::vector<std::vector<std::unique_ptr<Tweener>>> steps_;
    size_t current_step_ = 0;
    int loops_ = 1;
    int loops_done_ = 0;
    double total_time_ = 0.0;
    double loop_time_ = 0.0;
    double speed_scale_ = 1.0;
    Trans default_trans_ = Trans::Linear;
    Ease default_ease_ = Ease::InOut;
    PauseMode pause_mode_ = PauseMode::Bound;
    bool parallel_ = false;
    bool join_next_ = false;
    bool chain_next_ = false;
    bool started_ = false;
    bool running_ = true;
    bool dead_ = false;
    bool ignore_time_scale_ = false;
};

template <class Apply>
bool InterpolatingTweener::run(double& delta, double duration, bool& begun, Apply&& apply) {
    elapsed_ += delta;
    if (elapsed_ < delay_) {
        delta = 0.0;
        return true;
    }
    const double t = elapsed_ - delay_;
    const bool begin = !begun;
    begun = true;
    apply(begin, t >= duration ? 1.0 : ease_value(trans_, ease_, t / duration));
    if (t < duration) {
        delta = 0.0;
        return true;
    }
    delta = t - duration;
    return false;
}
