// button.h: BaseButton, the clickable control: pressed (a click: press and release inside),
// button_down and button_up, toggled in toggle mode; disabled and hover states. A click
// comes from the left mouse button, or from a real touch; touches the platform makes from
// the mouse are left to the input hook (so one mouse click is one click). Subclasses that
// want raw touches override on_gui_input and call the base.
// Button adds a text (wrapping at its width when asked; unwrapped until it has a width)
// painted over a style per state, theme type "Button": styles normal, hover, pressed,
// disabled, focus; colours font_color, font_hover_color, font_pressed_color,
// font_focus_color, font_disabled_color, font_outline_color; constant outline_size; font,
// font_size. Main thread only.
#pragma once
#include <string>

#include "engine/ui/control.h"
#include "engine/ui/text_wrap.h"

class BaseButton : public Control {
public:
    enum class DrawMode { Normal, Pressed, Hover, Disabled, HoverPressed };

    BaseButton();
    const char* get_class_name() const override { return "BaseButton"; }
    const char* get_theme_type() const override { return "Button"; }

    void set_disabled(bool disabled);
    bool is_disabled() const { return disabled_; }
    void set_toggle_mode(bool on) { toggle_mode_ = on; }
    bool is_toggle_mode() const { return toggle_mode_; }
    // The toggled state (toggle mode); emits toggled when it changes.
    void set_pressed(bool pressed);
    bool is_pressed() const { return toggled_on_; }
    // A press is held down now (the pointer went down on it and has not lifted).
    bool is_pressing() const { return press_attempt_; }
    DrawMode get_draw_mode() const;

    Signal<> pressed;
    Signal<> button_down;
    Signal<> button_up;
    Signal<bool> toggled;

protected:
    void on_gui_input(const InputEvent& event) override;
    void on_mouse_enter() override { queue_redraw(); }
    void on_mouse_exit() override { queue_redraw(); }
    void on_visibility_changed() override;
    // The click notice, before `pressed` is emitted.
    virtual void on_pressed() {}

private:
    void press_started();
    void press_ended(bool inside);

    bool disabled_ = false;
    bool toggle_mode_ = false;
    bool toggled_on_ = false;
    bool press_attempt_ = false;
    bool pressing_inside_ = false;
};

class Button : public BaseButton {
public:
    Button() = default;
    explicit Button(std::string text) : text_(std::move(text)) {}
    const char* get_class_name() const override { return "Button"; }

    void set_text(std::string text);
    const std::string& get_text() const { return text_; }
    void set_text_alignment(HAlign a) { align_ = a; queue_redraw(); }
    void set_autowrap(bool on) { autowrap_ = on; update_minimum_size(); }
    glm::vec2 get_minimum_size() const override;

protected:
    void on_draw(Canvas& canvas) override;

private:
    const StyleBox* state_style() const;
    WrappedText wrapped_text() const;

    std::string text_;
    HAlign align_ = HAlign::Center;
    bool autowrap_ = false;
};
