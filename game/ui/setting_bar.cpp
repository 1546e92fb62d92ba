/*
 * Maps a finger's horizontal position to a value between a lower limit and 1, and maps the value
 * back to place the knob. Touches and nudges both go through the one setter, which clamps, redraws
 * and announces the value. The second signal, meant for storing, follows it, so a listener reads
 * the final value.
 */
#include "game/ui/setting_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/style_box.h"
#include "game/ui/ui_kit.h"

SettingBar::SettingBar() : Control("SettingBar") {
    set_custom_minimum_size({240.0f, 104.0f});
    set_default_cursor_shape(CursorShape::PointingHand);
    set_mouse_filter(MouseFilter::Stop);
}

void SettingBar::set_value(double v) {
    // A NaN or infinite value becomes 1. The inner min keeps the bounds in order for std::clamp
    // should low exceed 1.
    value_ = std::clamp(std::isfinite(v) ? v : 1.0, std::min(low, 1.0), 1.0);
    queue_redraw();
    shown.emit(value_);
}

void SettingBar::nudge(double step) {
    // From 0.52 a step of 0.05 gives 0.57, which rounds to 0.55. Dragged values are not snapped.
    const double snapped = std::round((value_ + step) / SNAP) * SNAP;
    set_value(snapped);
    value_changed.emit(value_);
}

// The knob's centre stays one radius away from both ends, so 240 units leave 160 of travel. The
// floor of 1 prevents division by zero in value_at().
float SettingBar::track_len_() const { return std::max(1.0f, get_size().x - 2.0f * KNOB_R); }

double SettingBar::value_at(float x) const {
    // With low 0.2 and a width of 240, x = 120 gives t = 0.5 and the value 0.6; knob_x() turns 0.6
    // back into 120.
    const double t = std::clamp(static_cast<double>((x - KNOB_R) / track_len_()), 0.0, 1.0);
    return low + (1.0 - low) * t;
}

float SettingBar::knob_x() const {
    const double span = 1.0 - low;
    // When low reaches 1 there is no span to divide by, and the knob rests at the right end.
    const double t = span > 1e-9 ? (value_ - low) / span : 1.0;
    return KNOB_R + static_cast<float>(t) * track_len_();
}

void SettingBar::on_gui_input(const InputEvent& e) {
    if (e.type == InputEventType::ScreenTouch) {
        if (e.pressed) {
            // A press outside returns before accept_event(), so it isn't consumed. Later drags may
            // leave the bar, as value_at() clamps them.
            if (!CanvasRect{{0.0f, 0.0f}, get_size()}.has_point(e.position)) return;
            dragging_ = true;
            set_value(value_at(e.position.x));
        } else if (dragging_) {
            dragging_ = false;
            set_value(value_at(e.position.x));
            value_changed.emit(value_);
        }
        accept_event();
    } else if (e.type == InputEventType::ScreenDrag) {
        if (dragging_) set_value(value_at(e.position.x));
        accept_event();
    }
}

void SettingBar::on_draw(Canvas& c) {
    const glm::vec2 size = get_size();
    const float mid = size.y * 0.5f;
    const float left = KNOB_R - TRACK_H * 0.5f;
    const float right = KNOB_R + track_len_() + TRACK_H * 0.5f;
    const float knob = knob_x();
    auto track = UiKit::box(UiKit::PAPER_DARK, TRACK_H * 0.5f, 5.0f, 0.0f);
    c.draw_style_box(track.get(), {{left, mid - TRACK_H * 0.5f}, {right - left, TRACK_H}});
    auto fill = UiKit::box(UiKit::ACCENT, TRACK_H * 0.5f, 5.0f, 0.0f);
    // At the lowest value the knob is only 17 units from the track's left edge, so the fill is
    // widened to 34, enough for both rounded ends.
    const float filled = std::max(knob - left, TRACK_H);
    c.draw_style_box(fill.get(), {{left, mid - TRACK_H * 0.5f}, {filled, TRACK_H}});
    c.draw_circle({knob, mid}, KNOB_R, UiKit::INK);
    c.draw_circle({knob, mid}, KNOB_R - 7.0f, dragging_ ? UiKit::PAPER_DARK : UiKit::WHITE);
}
