/*
 * Funnels two sources, raw touches and the base button's click notice, into fire_, which applies
 * the disabled check and the debounce once for both. Touches also record their time, and
 * on_pressed drops clicks that come too soon after it.
 */
#include "game/ui/tap_button.h"

#include "engine/core/clock.h"
#include "engine/core/handle.h"
#include "game/audio/sfx_bank.h"

namespace {

int64_t now_ms() { return static_cast<int64_t>(clocks::ticks_msec()); }

}  // namespace

TapButton::TapButton() {
    set_focus_mode(FocusMode::None);
}

TapButton::TapButton(std::string text) : Button(std::move(text)) {
    set_focus_mode(FocusMode::None);
}

void TapButton::on_gui_input(const InputEvent& e) {
    if (e.type == InputEventType::ScreenTouch) {
        // Stamped first, so the click the platform raises for this touch falls in its shadow.
        last_touch_ms_ = now_ms();
        if (e.pressed) {
            touch_down_ = true;
        } else if (touch_down_) {
            touch_down_ = false;
            const bool inside = CanvasRect{{0.0f, 0.0f}, get_size()}.has_point(e.position);
            if (!is_disabled() && is_visible_in_tree() && inside) {
                // A listener of `tapped` may destroy this button; the handle shows whether the
                // base call below still has an object.
                Handle<TapButton> self(this);
                fire_();
                if (!self) return;
            }
        }
    }
    Button::on_gui_input(e);
}

void TapButton::on_pressed() {
    if (now_ms() - last_touch_ms_ < TOUCH_SHADOW_MS) return;
    fire_();
}

void TapButton::on_visibility_changed() {
    Button::on_visibility_changed();
    // A finger held across a hide or show no longer taps when it lifts.
    touch_down_ = false;
}

void TapButton::fire_() {
    if (is_disabled()) return;
    const int64_t now = now_ms();
    // Dropped taps don't restart the wait: of taps at 0, 200 and 260 ms, the first and third
    // count.
    if (now - last_tap_ms_ < DEBOUNCE_MS) return;
    last_tap_ms_ = now;
    SfxBank::fire("ui_tap");
    tapped.emit();
}
