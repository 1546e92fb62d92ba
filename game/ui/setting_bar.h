// setting_bar.h: SettingBar, the touch slider of the settings page's volume and grass rows:
// a track with its filled part and a knob, from `low` to 1.
// Contract: a touch press inside starts a drag and sets the value at the finger, each drag
// movement sets it again, the release sets it once more and emits value_changed; every one
// of these touch events is consumed. `shown` comes with every set value (also while
// dragging), `value_changed` only when a drag ends or on a nudge, so a drag stores once.
// Only touch events move it: on a computer the mouse reaches it as emulated touches.
// Sizes in view units. Main thread only.
#pragma once
#include "engine/core/signal.h"
#include "engine/ui/control.h"

class SettingBar : public Control {
public:
    static constexpr float TRACK_H = 34.0f;
    static constexpr float KNOB_R = 40.0f;
    static constexpr double SNAP = 0.05;

    SettingBar();
    const char* get_class_name() const override { return "SettingBar"; }

    Signal<double> shown;          // every set value
    Signal<double> value_changed;  // a drag ended, or a nudge

    double low = 0.0;
    // Clamped to low..1; redraws and emits `shown`.
    void set_value(double v);
    double get_value() const { return value_; }
    bool is_dragging() const { return dragging_; }

    // (value + step) snapped to a multiple of SNAP and clamped; then value_changed.
    void nudge(double step);
    // The value at a horizontal position in the bar (local units).
    double value_at(float x) const;
    // The knob's centre for the present value.
    float knob_x() const;

protected:
    void on_gui_input(const InputEvent& event) override;
    void on_draw(Canvas& canvas) override;

private:
    float track_len_() const;

    double value_ = 1.0;
    bool dragging_ = false;
};
