/*
 * Draws a looping finger stroke and keeps its words beside it. Both ways of starting set the
 * target and then go through show_, which restarts the clock and turns processing on; on_process
 * then advances the clock, re-places the words and asks for a redraw. The stroke's ends are not
 * stored: swipe_ends works them out on each call from the view size, camera and target, and the
 * finger, the words and the drawing all build on it.
 */
#include "game/run/swipe_hint.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/scene_tree.h"
#include "engine/scene/camera_3d.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "game/ui/ui_kit.h"
#include "game/world/walk_rig.h"

namespace {

constexpr double DEG = 3.14159265358979323846 / 180.0;
constexpr float WORDS_GAP = 40.0f;
constexpr float EDGE = 20.0f;
constexpr float WORDS_MAX_W = 760.0f;
constexpr float LINE_WIDTH = 18.0f;
const glm::vec4 LINE_COLOR{1.0f, 1.0f, 1.0f, 0.55f};
const glm::vec4 SHADE_COLOR{0.07f, 0.07f, 0.1f, 0.5f};
const glm::vec4 FINGER_COLOR{1.0f, 0.86f, 0.7f, 0.9f};

}  // namespace

SwipeHint::SwipeHint() : Control("SwipeHint") {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Ignore);
    auto words = std::make_unique<Label>();
    words->set_name("Words");
    words->set_autowrap(true);
    words->set_horizontal_alignment(HAlign::Center);
    words->set_mouse_filter(MouseFilter::Ignore);
    words->add_theme_font_size_override("font_size", 40.0f);
    words->add_theme_constant_override("outline_size", 8.0f);
    words->add_theme_color_override("font_color", glm::vec4(1.0f));
    words->add_theme_color_override("font_outline_color", glm::vec4(0.0f, 0.0f, 0.0f, 0.85f));
    // The node tree takes ownership of the label; words_ is only a pointer for later access.
    words_ = add_child(std::move(words));
    hide();
    set_process(false);
}

void SwipeHint::start() {
    target_.reset();
    had_target_ = false;
    show_(TUFT_WORDS);
}

void SwipeHint::point_at(Node3D* thing) {
    target_ = Handle<Node3D>(thing);
    // Remembers that a thing was given, so on_process can tell a target that has since gone from a
    // grass stroke, which has none.
    had_target_ = thing != nullptr;
    show_(STICK_WORDS);
}

void SwipeHint::show_(const char* words) {
    time_ = 0.0;
    words_->set_text(words);
    words_->show();
    showing_ = true;
    show();
    set_process(true);
    // Must follow set_text, as the placing measures the height of the current words.
    place_words_();
    queue_redraw();
}

void SwipeHint::stop() {
    showing_ = false;
    target_.reset();
    had_target_ = false;
    hide();
    set_process(false);
}

// Offsets from the middle are scaled by the view's height on both axes, then by the ratio of the
// half-angle tangents, which corrects for a field of view other than the phone's. With zoom 1 on a
// 1920 x 1080 view, FROM (0.3, 0.69) lands at 960 - 121.5 = 838.5 and 540 + 205.2 = 745.2. Without
// a current camera zoom stays 1.
glm::vec2 SwipeHint::place(glm::vec2 phone_point) const {
    const glm::vec2 size = get_size();
    const double w = size.x, h = size.y;
    double zoom = 1.0;
    if (Camera3D::get_current(get_tree()) && h > 0.0) {
        const double f = std::clamp(WalkRig::fov_for(w / h), 10.0, 150.0);
        zoom = std::tan(PHONE_FOV * 0.5 * DEG) / std::tan(f * 0.5 * DEG);
    }
    const double ox = (phone_point.x - 0.5) * PHONE_ASPECT * h * zoom;
    const double oy = (phone_point.y - 0.5) * h * zoom;
    return glm::vec2(static_cast<float>(w * 0.5 + ox), static_cast<float>(h * 0.5 + oy));
}

std::array<glm::vec2, 2> SwipeHint::swipe_ends() const {
    Node3D* target = target_.get();
    if (!target) {
        const glm::vec2 size = get_size();
        const glm::vec2 lift(0.0f, size.x < size.y ? TALL_LIFT : 0.0f);
        return {place(FROM - lift), place(TO - lift)};
    }
    // The middle of the view serves when there is no camera or the thing is behind it, where a
    // projected point would mean nothing.
    glm::vec2 at = get_size() * 0.5f;
    const Camera3D* camera = Camera3D::get_current(get_tree());
    const glm::vec3 over = target->get_global_position() + glm::vec3(0.0f, 0.35f, 0.0f);
    if (camera && !camera->is_position_behind(over)) {
        const glm::vec2 window = camera->unproject_position(over);
        const UiRoot* ui = get_ui_root();
        // The projection is in window pixels, so it is converted to view units and then made
        // relative to this control, the space on_draw works in.
        at = (ui ? ui->window_to_view(window) : window) - get_global_position();
    }
    // y grows downwards, so the stroke starts 170 below the point and ends 170 above it, leaning
    // 100 to the right.
    return {at + glm::vec2(-UP_SLANT, UP_HALF), at + glm::vec2(UP_SLANT, -UP_HALF)};
}

glm::vec2 SwipeHint::finger_point() const {
    const std::array<glm::vec2, 2> ends = swipe_ends();
    // The finger arrives after 0.55 of the 1.3 s cycle, about 0.72 s, and then rests at the end
    // while the stroke fades. The smoothstep below makes it start and stop gently.
    const double u = std::clamp(time_ / (0.55 * PERIOD), 0.0, 1.0);
    const double eased = u * u * (3.0 - 2.0 * u);
    return ends[0] + (ends[1] - ends[0]) * static_cast<float>(eased);
}

double SwipeHint::get_fade() const {
    // Full opacity lasts until 0.78 s and reaches zero at 1.17 s; the remaining 0.13 s is a blank
    // pause before the next stroke.
    return 1.0 - std::clamp((time_ - 0.6 * PERIOD) / (0.3 * PERIOD), 0.0, 1.0);
}

// The words are sized as the pages' body text is (scaled up on a wide view, where 40 view
// units are about 14 window pixels at 720p) and stand above the stroke's upper end: under
// its lower end they would lie on the hero's hands, which fill the screen's lower corner.
// Only where the top has no room do they go under the lower end.
void SwipeHint::place_words_() {
    const std::array<glm::vec2, 2> ends = swipe_ends();
    const bool first_low = ends[0].y >= ends[1].y;
    const glm::vec2 low = first_low ? ends[0] : ends[1], high = first_low ? ends[1] : ends[0];
    const glm::vec2 size = get_size();
    const float k = UiKit::wide_scale(size);
    const float px = std::round(UiKit::BODY_PX * k);
    // The overrides are touched only when the size changes, since this runs every frame. It has to
    // come before the height is measured below.
    if (words_->get_theme_font_size() != px) {
        words_->add_theme_font_size_override("font_size", px);
        words_->add_theme_constant_override("outline_size", static_cast<float>(UiKit::outline_for(px)));
    }
    const float w = std::min(size.x - 2.0f * EDGE, WORDS_MAX_W * k);
    const float h = words_->get_text_height_at(w);
    float y = high.y - WORDS_GAP * k - h;
    const glm::vec2 at = y >= EDGE ? high : low;
    // Below the lower end the words are also kept off the bottom edge, even if that brings them
    // nearer the stroke.
    if (y < EDGE) y = std::min(low.y + WORDS_GAP * k, size.y - EDGE - h);
    // The inner max keeps the upper bound from falling below EDGE, which std::clamp requires. When
    // the view's width limits w, both bounds are 20 and the words fill the row.
    const float x = std::clamp(at.x - w * 0.5f, EDGE, std::max(EDGE, size.x - EDGE - w));
    words_->set_position(glm::vec2(x, y));
    words_->set_size(glm::vec2(w, h));
}

void SwipeHint::on_process(double delta) {
    if (!showing_) {
        set_process(false);
        return;
    }
    // The remainder carries over into the next cycle, so the rhythm does not drift with the frame
    // rate.
    time_ = std::fmod(time_ + delta, PERIOD);
    if (had_target_ && !target_.get()) {
        stop();
        return;
    }
    place_words_();
    queue_redraw();
}

void SwipeHint::on_draw(Canvas& canvas) {
    if (!showing_) return;
    const float fade = static_cast<float>(get_fade());
    if (fade <= 0.0f) return;
    const glm::vec2 from = swipe_ends()[0];
    const glm::vec2 finger = finger_point();
    // Only alpha is scaled, so line, shade and finger fade together without changing hue.
    auto faded = [fade](glm::vec4 c) { return glm::vec4(c.r, c.g, c.b, c.a * fade); };
    canvas.draw_line(from, finger, faded(LINE_COLOR), LINE_WIDTH, true);
    // Drawn before the smaller finger circle, so that a 6-unit dark rim shows around it.
    canvas.draw_circle(finger, 46.0f, faded(SHADE_COLOR));
    canvas.draw_circle(finger, 40.0f, faded(FINGER_COLOR));
}
