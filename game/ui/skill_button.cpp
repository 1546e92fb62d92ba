/*
 * Paints a round recharge button and decides when it has to be painted again. show_state stores
 * the share and the seconds, then compares them with what on_draw last recorded; nudge and pop
 * start countdowns that on_process runs down and on_draw turns into a shake and a swell. Readiness
 * is derived from `ratio` each time, so there is no second flag to keep in step.
 */
#include "game/ui/skill_button.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/canvas.h"
#include "game/ui/skill_art.h"
#include "game/ui/ui_kit.h"

namespace {

constexpr float PI = 3.14159265f;

glm::vec4 mixed(glm::vec4 a, glm::vec4 b, float t) { return a + (b - a) * t; }

void blank_styles(Control& c) {
    for (const char* name : {"normal", "hover", "pressed", "disabled", "focus"}) c.add_theme_stylebox_override(name, nullptr);
}

}  // namespace

SkillButton::SkillButton() {
    set_name("SkillButton");
    set_text("");
    blank_styles(*this);
    set_custom_minimum_size({SIDE, SIDE});
    set_process(true);
}

// The tiny subtraction absorbs rounding left in the seconds: 3.0000000001 shows as 3, where a bare
// ceil would give 4.
int SkillButton::whole_seconds() const { return static_cast<int>(std::ceil(seconds_left - 1e-9)); }

void SkillButton::show_state(float new_ratio, double left) {
    // Must be read before `ratio` is overwritten: the pop belongs to the step from below 1 to 1,
    // not to each call at 1.
    const bool was_ready = is_ready();
    ratio = std::clamp(new_ratio, 0.0f, 1.0f);
    seconds_left = std::max(0.0, left);
    if (is_ready() && !was_ready) pop();
    // Measured against the last drawn share, not the last one passed in, so steps of 0.001 still
    // add up to a redraw after about four calls.
    if (std::fabs(ratio - shown_share_) >= SHARE_STEP || whole_seconds() != shown_seconds_) queue_redraw();
}

void SkillButton::nudge() {
    nudge_ = NUDGE_SEC;
    queue_redraw();
}

void SkillButton::pop() {
    pop_ = POP_SEC;
    queue_redraw();
}

std::string SkillButton::digit_text() const {
    if (is_ready()) return {};
    const int s = whole_seconds();
    return s > 0 ? std::to_string(s) : std::string();
}

void SkillButton::on_process(double delta) {
    clock_ += delta;
    // The frame in which a countdown reaches 0 still queues a redraw, so the last picture shows
    // the button at rest.
    if (nudge_ > 0.0 || pop_ > 0.0) {
        nudge_ = std::max(0.0, nudge_ - delta);
        pop_ = std::max(0.0, pop_ - delta);
        queue_redraw();
    } else if (is_ready() && is_visible_in_tree()) {
        queue_redraw();
    }
}

void SkillButton::on_draw(Canvas& cv) {
    ++draws_;
    // Recorded before the early return below, or a button without size would ask for a redraw on
    // each show_state.
    shown_share_ = ratio;
    shown_seconds_ = whole_seconds();
    const glm::vec2 size = get_size();
    float r = 0.5f * std::min(size.x, size.y);
    if (r <= 0.0f) return;
    const float n = static_cast<float>(nudge_);
    // The swing starts at up to 8 units and shrinks in step with the time left, reaching 0 as the
    // nudge ends.
    const glm::vec2 c = size * 0.5f +
                        glm::vec2(std::sin(n * 60.0f) * 8.0f * (n / static_cast<float>(NUDGE_SEC)), 0.0f);
    // As pop_ falls from POP_SEC to 0 the sine's argument goes from π to 0, so the radius swells
    // to 1.18 times its size halfway and returns.
    r *= 1.0f + 0.18f * std::sin(static_cast<float>(pop_ / POP_SEC) * PI);

    const bool ready = is_ready();
    if (ready) {
        const float pulse = 0.5f + 0.5f * std::sin(4.0f * static_cast<float>(clock_));
        cv.draw_circle(c, r, mixed(SkillArt::GOLD, {1, 1, 1, 1}, 0.5f * pulse));
        cv.draw_circle(c, r - 7.0f, UiKit::INK);
    } else {
        cv.draw_circle(c, r, UiKit::INK);
    }
    const glm::vec4 plate = SkillArt::plate(skill);
    cv.draw_circle(c, r - 11.0f, ready ? plate : mixed(plate, {0.45f, 0.45f, 0.5f, 1.0f}, 0.55f));
    SkillArt::draw(cv, skill, c, 0.82f * (r - 11.0f), ready ? 1.0f : 0.55f);
    if (ready) return;

    // The part still to recharge: from ratio × 360° clockwise of the top, on round to the top.
    const float top = -0.5f * PI;
    const float from = top + ratio * 2.0f * PI, to = top + 2.0f * PI;
    if (to - from > 1e-4f) {
        // Segments follow the arc's length: at ratio 0.25 the pie spans 270° in 37 steps, and the
        // white ring spans 90° in 13.
        const int steps = std::max(2, static_cast<int>(48.0f * (1.0f - ratio)) + 1);
        std::vector<glm::vec2> pie{c};
        for (int i = 0; i <= steps; ++i) {
            const float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
            pie.push_back(c + glm::vec2(std::cos(a), std::sin(a)) * (r - 11.0f));
        }
        cv.draw_polygon(pie, {0.05f, 0.05f, 0.1f, 0.55f});
    }
    if (ratio > 0.0f) {
        const int steps = std::max(2, static_cast<int>(48.0f * ratio) + 1);
        // Radius r - 6 at width 8 covers r - 10 to r - 2, just outside the plate's edge at r - 11.
        cv.draw_arc(c, r - 6.0f, top, from, steps, {1, 1, 1, 1}, 8.0f, true);
    }
    const std::string digit = digit_text();
    if (!digit.empty()) {
        if (Font* font = get_theme_font()) {
            const float px = std::round(0.9f * r);
            cv.draw_string_in_rect(font, {c - glm::vec2(r), glm::vec2(2.0f * r)}, digit, px, HAlign::Center,
                                   {1, 1, 1, 1}, 10.0f, UiKit::INK);
        }
    }
}
