// timer.h: Timer, a node that counts down and emits `timeout`, once or repeating.
// It is a counter advanced by the frame's delta (scaled by the tree's time scale unless
// ignore_time_scale), never a system timer, and it follows the node's process mode and the
// pause. Starts on ready when autostart is set. Seconds. Main thread only.
// For a fire-and-forget delay use SceneTree::create_timer instead.
#pragma once
#include "engine/core/node.h"
#include "engine/core/signal.h"

class Timer : public Node {
public:
    Timer() = default;
    explicit Timer(std::string name) : Node(std::move(name)) {}
    const char* get_class_name() const override { return "Timer"; }

    // Must be positive (a warning and no change otherwise).
    void set_wait_time(double seconds);
    double get_wait_time() const { return wait_time_; }
    void set_one_shot(bool one_shot) { one_shot_ = one_shot; }
    bool is_one_shot() const { return one_shot_; }
    void set_autostart(bool autostart) { autostart_ = autostart; }
    bool has_autostart() const { return autostart_; }
    void set_ignore_time_scale(bool ignore) { ignore_time_scale_ = ignore; }

    // (Re)starts from `seconds` (when positive, it becomes the wait time) or the wait time.
    void start(double seconds = -1.0);
    void stop();
    bool is_stopped() const { return stopped_; }
    // A paused timer keeps its time left.
    void set_paused(bool paused) { paused_ = paused; }
    bool is_paused() const { return paused_; }
    double get_time_left() const { return stopped_ ? 0.0 : time_left_; }

    Signal<> timeout;

protected:
    void on_ready() override;
    void on_process(double delta) override;

private:
    double wait_time_ = 1.0;
    double time_left_ = 0.0;
    bool one_shot_ = false;
    bool autostart_ = false;
    bool ignore_time_scale_ = false;
    bool stopped_ = true;
    bool paused_ = false;
};
