// tap_button.h: TapButton, the one tappable control of every page: a push button that turns
// a finger's tap or a mouse click into exactly one `tapped`, drops taps that follow one
// another within DEBOUNCE_MS, and sounds "ui_tap" (before `tapped`) for every tap it takes.
// Touch path: a touch that begins on the button and lifts inside its rectangle taps; every
// touch event stamps a shadow in which the platform's click notice (a mouse click, or the
// click raised for a touch) is ignored for TOUCH_SHADOW_MS, so a finger, a mouse and a mouse
// with emulated touches each give one tap. A disabled or hidden button takes nothing.
// Times come from the monotonic millisecond clock, untouched by hitstop and slow motion.
// Pages listen only to `tapped` and call reset_debounce when they show or refill a button.
// Subclasses (skill and stick buttons, cards, the minimap) may add drawing and updates; the
// tap rules are final. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/signal.h"
#include "engine/ui/button.h"

class TapButton : public Button {
public:
    static constexpr int64_t DEBOUNCE_MS = 250;
    static constexpr int64_t TOUCH_SHADOW_MS = 700;

    TapButton();
    explicit TapButton(std::string text);
    const char* get_class_name() const override { return "TapButton"; }

    // One accepted tap, after the tap sound has started.
    Signal<> tapped;

    // The next tap is accepted at once, however soon it comes.
    void reset_debounce() { last_tap_ms_ = NEVER_MS; }

protected:
    // The touch path; every other event goes on to the platform button.
    void on_gui_input(const InputEvent& event) final;
    // The click path (the platform's click notice).
    void on_pressed() final;
    void on_visibility_changed() override;

private:
    static constexpr int64_t NEVER_MS = -100000;
    void fire_();

    int64_t last_tap_ms_ = NEVER_MS;
    int64_t last_touch_ms_ = NEVER_MS;
    bool touch_down_ = false;
};
