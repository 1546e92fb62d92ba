/*
 * Turns pointer input into button signals, and paints a text button to match the resulting state.
 * on_gui_input feeds press_started and press_ended, which keep press_attempt_ (a press is held)
 * and pressing_inside_ (the pointer is still over the button); get_draw_mode derives the look from
 * these, the toggle state and hover. Button picks its style box and font colour from that mode,
 * and uses the same wrapped_text() for measuring and drawing.
 */
#include "engine/ui/button.h"

#include <algorithm>

#include "engine/core/handle.h"

BaseButton::BaseButton() {
    set_focus_mode(FocusMode::All);
    set_mouse_filter(MouseFilter::Stop);
}

void BaseButton::set_disabled(bool disabled) {
    if (disabled == disabled_) return;
    disabled_ = disabled;
    // Dropping the press makes the coming release do nothing: no button_up and no click, even if
    // the button is enabled again before the pointer lifts.
    if (disabled) press_attempt_ = pressing_inside_ = false;
    queue_redraw();
}

void BaseButton::set_pressed(bool pressed_on) {
    // Setting the current state again emits nothing, so a toggled handler that calls back with the
    // same value does not loop.
    if (!toggle_mode_ || pressed_on == toggled_on_) return;
    toggled_on_ = pressed_on;
    queue_redraw();
    toggled.emit(toggled_on_);
}

BaseButton::DrawMode BaseButton::get_draw_mode() const {
    if (disabled_) return DrawMode::Disabled;
    // A held press dragged off the button stops looking pressed, while a toggled-on button looks
    // pressed wherever the pointer is.
    const bool down = (press_attempt_ && pressing_inside_) || toggled_on_;
    if (down) return is_hovered() ? DrawMode::HoverPressed : DrawMode::Pressed;
    return is_hovered() ? DrawMode::Hover : DrawMode::Normal;
}

void BaseButton::on_visibility_changed() {
    // A button hidden mid-press forgets the press: the release cannot click it.
    press_attempt_ = pressing_inside_ = false;
}

void BaseButton::press_started() {
    if (disabled_) return;
    press_attempt_ = pressing_inside_ = true;
    queue_redraw();
    button_down.emit();
}

// Ends a press and decides whether it was a click. A release outside still emits button_up but
// goes no further. For a toggle button that is off, a click gives button_up, toggled(true),
// on_pressed() and pressed, in that order.
void BaseButton::press_ended(bool inside) {
    if (!press_attempt_) return;
    press_attempt_ = false;
    pressing_inside_ = false;
    queue_redraw();
    // Any handler may delete this button, so the handle is tested after each call out before a
    // member is touched again. The flags are cleared earlier so that handlers already see the
    // press as over.
    Handle<BaseButton> self(this);
    button_up.emit();
    // Tested after button_up because its handler may have disabled or hidden the button.
    if (!self || !inside || disabled_ || !is_visible_in_tree()) return;
    if (toggle_mode_) {
        toggled_on_ = !toggled_on_;
        toggled.emit(toggled_on_);
        if (!self) return;
    }
    on_pressed();
    if (self) pressed.emit();
}

void BaseButton::on_gui_input(const InputEvent& e) {
    const bool inside = has_point(e.position);
    switch (e.type) {
        case InputEventType::MouseButton:
            if (e.button != MouseButton::Left) return;
            if (e.pressed)
                press_started();
            else
                press_ended(inside);
            break;
        case InputEventType::ScreenTouch:
            // Touches made from the mouse: the mouse button itself already clicks.
            if (e.emulated) return;
            if (e.pressed)
                press_started();
            else
                press_ended(inside);
            break;
        case InputEventType::MouseMotion:
        case InputEventType::ScreenDrag:
            // Redraws only when the pointer crosses the edge, not on every move. Moving back
            // inside before the release makes it a click again.
            if (press_attempt_ && (e.type == InputEventType::MouseMotion || !e.emulated) && inside != pressing_inside_) {
                pressing_inside_ = inside;
                queue_redraw();
            }
            break;
        case InputEventType::Key:
            break;
    }
}

// --- Button ---

void Button::set_text(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    update_minimum_size();
}

const StyleBox* Button::state_style() const {
    switch (get_draw_mode()) {
        case DrawMode::Disabled: return get_theme_stylebox("disabled");
        case DrawMode::Pressed:
        case DrawMode::HoverPressed: return get_theme_stylebox("pressed");
        case DrawMode::Hover: return get_theme_stylebox("hover");
        case DrawMode::Normal: break;
    }
    return get_theme_stylebox("normal");
}

WrappedText Button::wrapped_text() const {
    TextWrapOptions o;
    o.size = get_theme_font_size();
    // Before it has a width a wrapping button measures unwrapped, as a Label does: wrapped at
    // no width it would ask for a letter per line, and whatever is sized from that minimum
    // before the first layout pass (a page fitted on entering the tree) keeps the height.
    if (autowrap_ && get_size().x > 0.0f) {
        const StyleBox* s = get_theme_stylebox("normal");
        const float pad = s ? s->get_minimum_size().x : 0.0f;
        // At a width of 200 with 24 of padding the text wraps at 176. The floor of 1 keeps the
        // limit positive when the padding is wider than the button.
        o.max_width = std::max(get_size().x - pad, 1.0f);
    }
    return wrap_text(get_theme_font(), text_, o);
}

glm::vec2 Button::get_minimum_size() const {
    const WrappedText l = wrapped_text();
    // A wrapping button asks for no text width, so a layout can make it narrower; its height then
    // follows from the width it has. Padding comes from the "normal" style in each state, so
    // hovering or pressing does not change the minimum.
    glm::vec2 m(autowrap_ ? 0.0f : l.width, l.height);
    if (const StyleBox* s = get_theme_stylebox("normal")) m += s->get_minimum_size();
    return m;
}

void Button::on_draw(Canvas& canvas) {
    const CanvasRect all{{0, 0}, get_size()};
    const StyleBox* style = state_style();
    canvas.draw_style_box(style, all);
    if (has_focus()) canvas.draw_style_box(get_theme_stylebox("focus"), all);
    Font* font = get_theme_font();
    // The boxes are painted by now, so a button without text or font still shows its background
    // and focus frame.
    if (!font || text_.empty()) return;
    const char* color_name = "font_color";
    switch (get_draw_mode()) {
        case DrawMode::Disabled: color_name = "font_disabled_color"; break;
        case DrawMode::Pressed:
        case DrawMode::HoverPressed: color_name = "font_pressed_color"; break;
        case DrawMode::Hover: color_name = "font_hover_color"; break;
        case DrawMode::Normal: break;
    }
    const glm::vec4 color = get_theme_color(color_name);
    const glm::vec4 outline_color = get_theme_color("font_outline_color");
    const float outline = get_theme_constant("outline_size");
    const float size = get_theme_font_size();
    const WrappedText l = wrapped_text();
    const float l_pad = style ? style->get_margin(Side::Left) : 0.0f, r_pad = style ? style->get_margin(Side::Right) : 0.0f;
    const float t_pad = style ? style->get_margin(Side::Top) : 0.0f, b_pad = style ? style->get_margin(Side::Bottom) : 0.0f;
    const float inner_w = get_size().x - l_pad - r_pad;
    // Centres the block of lines between the paddings: height 40, paddings of 4 and text 20 high
    // give y = 4 + (32 − 20) / 2 = 10. This is the top of the first line; the ascent added below
    // turns it into a baseline.
    float y = t_pad + (get_size().y - t_pad - b_pad - l.height) * 0.5f;
    for (const TextLine& line : l.lines) {
        float x = l_pad;
        if (align_ == HAlign::Center) x += (inner_w - line.width) * 0.5f;
        if (align_ == HAlign::Right) x += inner_w - line.width;
        canvas.draw_string(font, {x, y + font->get_ascent(size)}, line.text, size, color, outline, outline_color);
        y += font->get_height(size);
    }
}
