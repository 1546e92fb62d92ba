/*
 * Keeps a single scroll offset and shows it by laying the content out that far above the box's top
 * edge, with clipping hiding the rest. Wheel steps and finger drags both end in the same setter,
 * which clamps, lays out and redraws. A press is merely watched at first and stays available to
 * the controls below; the box takes the gesture over once it has clearly become a vertical drag.
 * The limits come from the content's minimum height, so they follow the content as it changes.
 */
#include "game/ui/scroll_box.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/input/input_event.h"
#include "engine/ui/ui_root.h"
#include "game/ui/setting_bar.h"
#include "game/ui/ui_kit.h"

ScrollBox::ScrollBox(float min_height) : min_height_(min_height) {
    set_name("ScrollBox");
    set_clip_contents(true);
    set_mouse_filter(MouseFilter::Pass);
}

// Hidden children are skipped and further visible ones are not laid out, so several items need a
// common container.
Control* ScrollBox::content_() const {
    for (Control* c : visible_children()) return c;
    return nullptr;
}

float ScrollBox::content_height_() const {
    const Control* c = content_();
    return c ? std::max(c->get_combined_minimum_size().y, get_size().y) : get_size().y;
}

float ScrollBox::max_scroll() const { return std::max(0.0f, content_height_() - get_size().y); }

void ScrollBox::set_scroll(float y) {
    // NaN or infinity becomes 0, because std::clamp can't bring a NaN back into range.
    const float clamped = std::clamp(std::isfinite(y) ? y : 0.0f, 0.0f, max_scroll());
    if (clamped == scroll_) return;
    scroll_ = clamped;
    sort_children();
    queue_redraw();
}

glm::vec2 ScrollBox::get_minimum_size() const {
    const Control* c = content_();
    const float w = c ? c->get_combined_minimum_size().x : 0.0f;
    // The gutter is reserved here even when nothing overflows. The height leaves the content out;
    // asking for its full height would let the box grow with it instead of scrolling.
    return {w + GUTTER, min_height_};
}

void ScrollBox::sort_children() {
    Control* c = content_();
    if (!c) return;
    const glm::vec2 size = get_size();
    // The gutter only while the content overflows (narrower content is never shorter, so
    // this settles).
    const bool overflows = c->get_combined_minimum_size().y > size.y + 0.5f;
    const float w = std::max(0.0f, size.x - (overflows ? GUTTER : 0.0f));
    // Clamped again because the content may have shrunk or the box grown since the offset was set.
    scroll_ = std::clamp(scroll_, 0.0f, std::max(0.0f, c->get_combined_minimum_size().y - size.y));
    set_child_rect(c, {0.0f, -scroll_}, {w, std::max(c->get_combined_minimum_size().y, size.y)});
    queue_redraw();
}

void ScrollBox::on_draw(Canvas& canvas) {
    const float most = max_scroll();
    if (most <= 0.5f) return;
    const glm::vec2 size = get_size();
    const float x = size.x - GUTTER * 0.5f - 4.0f;
    glm::vec4 track = UiKit::INK;
    track.a = 0.15f;
    canvas.draw_rect({{x, 0.0f}, {8.0f, size.y}}, track);
    // The thumb takes the visible share of the track, but at least 60 units. A box 400 high over
    // content of 1600 gives a thumb of 100, and at scroll 600 of 1200 it sits at (400 - 100) * 600
    // / 1200 = 150.
    const float thumb = std::max(60.0f, size.y * size.y / content_height_());
    const float y = (size.y - thumb) * scroll_ / most;
    canvas.draw_rect({{x, y}, {8.0f, thumb}}, UiKit::MUTED);
}

bool ScrollBox::over_me_(glm::vec2 window_point, glm::vec2* view_point) const {
    const UiRoot* ui = get_ui_root();
    if (!ui || !is_visible_in_tree()) return false;
    const glm::vec2 p = ui->window_to_view(window_point);
    // Written whether or not the point is inside, but left alone when there is no UI root or the
    // box is hidden.
    if (view_point) *view_point = p;
    return get_global_rect().has_point(p);
}

void ScrollBox::on_input(const InputEvent& e) {
    if (e.type == InputEventType::MouseButton && e.pressed &&
        (e.button == MouseButton::WheelUp || e.button == MouseButton::WheelDown)) {
        // With nothing to scroll the wheel event stays unhandled and free for others.
        if (max_scroll() <= 0.0f || !over_me_(e.position, nullptr)) return;
        set_scroll(scroll_ + (e.button == MouseButton::WheelUp ? -WHEEL_STEP : WHEEL_STEP));
        set_input_handled();
        return;
    }
    if (e.type == InputEventType::ScreenTouch && e.pressed) {
        glm::vec2 at{0.0f};
        // One finger at a time: a second touch is ignored while the first is watched.
        if (finger_ >= 0 || !over_me_(e.position, &at)) return;
        // A slider keeps its own drags.
        if (UiRoot* ui = get_ui_root())
            for (Control* c : ui->controls_at(at))
                if (dynamic_cast<SettingBar*>(c)) return;
        finger_ = e.index;
        scrolling_ = false;
        press_ = at;
        // Drags are measured from this starting offset and not added up event by event, so
        // clamping at an end builds up no error.
        press_scroll_ = scroll_;
        return;
    }
    if (e.index != finger_ || !e.is_touch()) return;
    const UiRoot* ui = get_ui_root();
    if (!ui) return;
    const glm::vec2 p = ui->window_to_view(e.position);
    if (e.type == InputEventType::ScreenDrag) {
        const glm::vec2 moved = p - press_;
        // Travel of (10, -40) starts scrolling; (30, 28) doesn't, being more sideways than
        // vertical. Once started, the direction is no longer tested.
        if (!scrolling_ && max_scroll() > 0.0f && std::fabs(moved.y) > DRAG_START &&
            std::fabs(moved.y) > std::fabs(moved.x))
            scrolling_ = true;
        if (scrolling_) {
            // The vertical scale of the box on screen. Dividing by it keeps the content under the
            // finger: at scale 0.5, 40 view units of travel scroll 80 local ones. The floor
            // prevents division by zero.
            const float k = std::max(glm::length(get_global_transform().y), 1e-3f);
            set_scroll(press_scroll_ - moved.y / k);
            set_input_handled();
        }
        return;
    }
    // The finger lifted.
    if (scrolling_) set_input_handled();
    finger_ = -1;
    scrolling_ = false;
}
