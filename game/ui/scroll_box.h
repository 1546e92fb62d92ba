// scroll_box.h: ScrollBox, a clipping box that shows one content child at full width and
// scrolls it up and down when it is taller than the box: the mouse wheel over the box, or a
// finger dragged up or down that started inside it (not on a slider). A thin bar in the
// right gutter shows where the view is.
// Contract: the first visible child is the content; it gets the box's width (less the gutter
// while it overflows) and at least the box's height. A scrolling finger's later drags and its release are
// handled here, before the controls see them, so a row under the finger is not tapped when
// it lifts. The box asks for `min_height` and takes what its container gives. View units.
// Main thread only.
#pragma once
#include <glm/vec2.hpp>

#include "engine/input/input_receiver.h"
#include "engine/ui/containers.h"

class ScrollBox : public Container, public InputReceiver {
public:
    static constexpr float WHEEL_STEP = 90.0f;
    static constexpr float DRAG_START = 24.0f;  // travel before a finger scrolls
    static constexpr float GUTTER = 22.0f;

    explicit ScrollBox(float min_height = 160.0f);
    const char* get_class_name() const override { return "ScrollBox"; }

    float get_scroll() const { return scroll_; }
    // Clamped to 0..max_scroll().
    void set_scroll(float y);
    float max_scroll() const;
    glm::vec2 get_minimum_size() const override;

protected:
    void sort_children() override;
    void on_draw(Canvas& canvas) override;
    void on_input(const InputEvent& event) override;

private:
    Control* content_() const;
    float content_height_() const;
    bool over_me_(glm::vec2 window_point, glm::vec2* view_point) const;

    float min_height_;
    float scroll_ = 0.0f;
    int finger_ = -1;  // the finger being watched, -1 for none
    bool scrolling_ = false;
    glm::vec2 press_{0.0f};
    float press_scroll_ = 0.0f;
};
