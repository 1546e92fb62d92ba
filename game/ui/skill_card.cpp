/*
 * Paints a skill card whose texts, colours, rim and least height all follow from the state, the
 * skill and the width. show_state is the centre: it decides whether taps are taken and whether the
 * pulse clock runs, then refits the height and queues a redraw. needed_height and on_draw lay out
 * the same column separately, so a change to spacing or font size in one must be made in the
 * other. `skill` is a plain field: after changing it, the height is refitted at the next
 * show_state or resize.
 */
#include "game/ui/skill_card.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/ui/canvas.h"
#include "engine/ui/control.h"
#include "engine/ui/text_wrap.h"
#include "game/ui/skill_art.h"
#include "game/ui/ui_kit.h"

namespace {

glm::vec4 mixed(glm::vec4 a, glm::vec4 b, float t) { return a + (b - a) * t; }
glm::vec4 with_alpha(glm::vec4 c, float a) { return {c.r, c.g, c.b, c.a * a}; }

// Measuring and drawing both wrap through here, so they break the lines alike.
WrappedText wrapped(const Font* font, const std::string& text, float px, float width, int max_lines) {
    TextWrapOptions o;
    o.size = px;
    o.max_width = width;
    o.max_lines = max_lines;
    return wrap_text(font, text, o);
}

constexpr float BOTTOM_PAD = 16.0f;

// Centred lines wrapped to `width`, their tops from `top`; returns the height used.
float centred_text(Canvas& cv, Font* font, const std::string& text, float px, float left, float width, float top,
                   int max_lines, glm::vec4 color) {
    // Without a font or text no height is used up, and whatever follows moves up.
    if (!font || text.empty()) return 0.0f;
    const WrappedText w = wrapped(font, text, px, width, max_lines);
    const float line_h = font->get_height(px);
    float y = top;
    for (const TextLine& line : w.lines) {
        // The y given is the baseline, hence the ascent added to the line's top. Each line is
        // centred by its own width: 200 wide in a column of 272 starts 36 in.
        cv.draw_string(font, {left + (width - line.width) * 0.5f, y + font->get_ascent(px)}, line.text, px, color);
        y += line_h;
    }
    // The wrapper's own height, the same figure needed_height adds up.
    return w.height;
}

}  // namespace

SkillCard::SkillCard() {
    set_name("SkillCard");
    set_text("");
    for (const char* name : {"normal", "hover", "pressed", "disabled", "focus"}) add_theme_stylebox_override(name, nullptr);
    set_custom_minimum_size({0.0f, HEIGHT});
    set_h_size_flags(size_flags::expand_fill);
    set_clip_contents(true);
    show_state(State::LOCKED);
}

// The delegated constructor has already run show_state with the default skill when the id is
// stored.
SkillCard::SkillCard(std::string skill_id) : SkillCard() { skill = std::move(skill_id); }

void SkillCard::show_state(State new_state) {
    state_ = new_state;
    set_disabled(state_ == State::LOCKED || state_ == State::OWNED);
    set_process(state_ == State::OFFERED || state_ == State::ARMED);
    // The lower text differs between states, so the height may too.
    refit();
    queue_redraw();
}

// Adds up the column on_draw paints: 16 + 88 + 6 = 110 down to the title, then title, a gap of 4,
// blurb and bottom pad. A title of 96 and a blurb of 160 give 110 + 96 + 4 + 160 + 16 = 386.
// Before there is a font or a width to wrap to, the answer is HEIGHT.
float SkillCard::needed_height() const {
    const Font* font = get_theme_font();
    const float width = std::max(0.0f, get_size().x - 28.0f);
    if (!font || width <= 0.0f) return HEIGHT;
    float h = 16.0f + 2.0f * DISC_R + 6.0f;
    if (!title_text().empty()) h += wrapped(font, title_text(), NAME_PX, width, 2).height;
    if (!lower_text().empty()) h += 4.0f + wrapped(font, lower_text(), ABOUT_PX, width, ABOUT_LINES).height;
    return std::max(HEIGHT, std::ceil(h + BOTTOM_PAD));
}

void SkillCard::on_resized() {
    TapButton::on_resized();
    refit();
}

void SkillCard::refit() {
    const float h = needed_height();
    // A new least height can bring on another resize, which calls refit again. The height depends
    // on the width, not on itself, so the second pass finds no difference and the chain ends.
    if (std::fabs(h - get_custom_minimum_size().y) > 0.5f) set_custom_minimum_size({get_custom_minimum_size().x, h});
}

const std::string& SkillCard::title_text() const { return SkillArt::title(skill); }

const std::string& SkillCard::lower_text() const {
    // Both sides are lasting std::string objects, so the reference stays valid; a literal on one
    // side would make this return a dangling temporary.
    return state_ == State::ARMED ? ARMED_TEXT : SkillArt::about(skill);
}

glm::vec4 SkillCard::fill_color() const {
    switch (state_) {
        case State::LOCKED: return mixed(UiKit::PAPER, UiKit::NIGHT, 0.45f);
        case State::ARMED: return ARMED_FILL;
        default: return UiKit::PAPER;
    }
}

glm::vec4 SkillCard::rim_color() const {
    switch (state_) {
        case State::OFFERED:
            // The sine is mapped to 0..1, so the rim goes from gold to accent and back about every
            // 1.6 seconds.
            return mixed(SkillArt::GOLD, UiKit::ACCENT, 0.5f + 0.5f * std::sin(4.0f * static_cast<float>(clock_)));
        case State::ARMED: return SkillArt::GOLD;
        case State::OWNED: return UiKit::GREEN;
        default: return UiKit::INK;
    }
}

float SkillCard::rim_width() const {
    switch (state_) {
        case State::LOCKED: return 6.0f;
        case State::ARMED: return 12.0f;
        default: return 8.0f;
    }
}

float SkillCard::icon_opacity() const { return state_ == State::LOCKED ? 0.5f : 1.0f; }

void SkillCard::on_process(double delta) {
    clock_ += delta;
    queue_redraw();
}

void SkillCard::on_draw(Canvas& cv) {
    const glm::vec2 size = get_size();
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    StyleBoxFlat box;
    box.bg_color = fill_color();
    box.border_color = rim_color();
    box.set_border_width_all(rim_width());
    box.set_corner_radius_all(26.0f);
    cv.draw_style_box(&box, {{0.0f, 0.0f}, size});

    const float a = icon_opacity();
    const glm::vec2 disc(size.x * 0.5f, 16.0f + DISC_R);
    cv.draw_circle(disc, DISC_R, with_alpha(UiKit::INK, a));
    // The plate fades by mixing towards the card's fill, not by opacity: at 0.5 it is halfway
    // there yet opaque, so the ink disc beneath doesn't darken it.
    cv.draw_circle(disc, PLATE_R, mixed(SkillArt::plate(skill), fill_color(), 1.0f - a));
    SkillArt::draw(cv, skill, disc, 0.84f * PLATE_R, a);
    if (state_ == State::OWNED) {
        // (0.78, -0.62) is almost a unit vector, so the badge is centred on the disc's edge at the
        // upper right.
        const glm::vec2 badge = disc + glm::vec2(0.78f * DISC_R, -0.62f * DISC_R);
        cv.draw_circle(badge, 22.0f, UiKit::INK);
        cv.draw_circle(badge, 17.0f, UiKit::GREEN);
        const glm::vec2 tick[3] = {badge + glm::vec2(-8, 0), badge + glm::vec2(-2, 7), badge + glm::vec2(9, -7)};
        cv.draw_polyline(tick, {1, 1, 1, 1}, 5.0f, true);
    }

    Font* font = get_theme_font();
    const float text_a = state_ == State::LOCKED ? 0.6f : 1.0f;
    const float left = 14.0f, width = std::max(0.0f, size.x - 28.0f);
    float y = disc.y + DISC_R + 6.0f;
    y += centred_text(cv, font, title_text(), NAME_PX, left, width, y, 2, with_alpha(UiKit::INK, text_a));
    y += 4.0f;
    const glm::vec4 lower = state_ == State::ARMED ? UiKit::ACCENT : UiKit::MUTED;
    centred_text(cv, font, lower_text(), ABOUT_PX, left, width, y, ABOUT_LINES, with_alpha(lower, text_a));
}
