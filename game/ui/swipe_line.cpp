/*
 * Collects a swipe's points while it is live, then counts an opacity factor down to zero. begin
 * sets the factor to 1, release hands it to on_process, and clear zeroes it at once. Per-frame
 * updates run only between release and the end of the fade. Points are stored relative to the
 * control, so on_draw passes them on unchanged.
 */
#include "game/ui/swipe_line.h"

#include <algorithm>

#include "engine/ui/ui_root.h"

SwipeLine::SwipeLine() : Control("SwipeLine") {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Ignore);
}

glm::vec2 SwipeLine::to_local_(glm::vec2 screen_pos) const {
    const UiRoot* ui = get_ui_root();
    // With no UI root to convert by, window pixels count as view units.
    const glm::vec2 view = ui ? ui->window_to_view(screen_pos) : screen_pos;
    return view - get_global_position();
}

void SwipeLine::begin(glm::vec2 screen_pos) {
    points_.clear();
    points_.push_back(to_local_(screen_pos));
    live_ = true;
    fade_ = 1.0;
    set_process(false);
    queue_redraw();
}

void SwipeLine::add(glm::vec2 screen_pos) {
    if (!live_) return;
    points_.push_back(to_local_(screen_pos));
    queue_redraw();
}

void SwipeLine::release() {
    if (!live_) return;
    live_ = false;
    // Only the fade needs a per-frame update.
    set_process(fade_ > 0.0);
}

void SwipeLine::clear() {
    points_.clear();
    live_ = false;
    fade_ = 0.0;
    set_process(false);
    queue_redraw();
}

void SwipeLine::on_process(double delta) {
    if (live_ || fade_ <= 0.0) {
        set_process(false);
        return;
    }
    // With FADE_SEC at 0.2, a 0.05 s frame takes off 0.25, so four such frames end the fade.
    fade_ -= delta / FADE_SEC;
    // Frame times rarely add up to FADE_SEC exactly: a crumb left over is gone too.
    if (fade_ < 1e-6) fade_ = 0.0;
    queue_redraw();
    if (fade_ <= 0.0) set_process(false);
}

void SwipeLine::on_draw(Canvas& canvas) {
    // One point makes no line, so a swipe that never moved shows nothing, not even the dot.
    if (points_.size() < 2 || fade_ <= 0.0) return;
    const float fade = static_cast<float>(fade_);
    glm::vec4 soft = color;
    soft.a = color.a * 0.3f * fade;
    glm::vec4 core = color;
    core.a = color.a * fade;
    canvas.draw_polyline(points_, soft, WIDTH * 2.2f, true);
    canvas.draw_polyline(points_, core, WIDTH * 0.6f, true);
    canvas.draw_circle(points_.back(), WIDTH * 0.9f, core, true);
}
