// hud_gauges.cpp: the HUD's drawn elements: the HudDrawn control and the pause button, and
// the drawing of the rage bar, buff chips, burn leaves, XP bar, purse and the edge rims.
#include "game/ui/hud.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/platform/features.h"
#include "engine/ui/canvas.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/style_box.h"
#include "engine/ui/ui_root.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/ui/find_art.h"
#include "game/ui/hero_face.h"
#include "game/ui/skill_button.h"
#include "game/ui/speech_bubble.h"
#include "game/ui/star_row.h"
#include "game/ui/stick_icon.h"
#include "game/ui/ui_kit.h"
#include "game/ui/village_minimap.h"
#include "game/voice/voice_director.h"

namespace {

constexpr float PI = 3.14159265f;

// Alpha is blended along with the colour. t is not clamped here, so callers keep it within 0 to 1.
glm::vec4 mixed(glm::vec4 a, glm::vec4 b, float t) { return a + (b - a) * t; }

glm::vec4 with_alpha(glm::vec4 c, float a) { return {c.r, c.g, c.b, a}; }

void blank_styles(Control& c) {
    for (const char* name : {"normal", "hover", "pressed", "disabled", "focus"}) c.add_theme_stylebox_override(name, nullptr);
}

// Text in a box with the game's outline; nothing without a font.
void text_in(Canvas& canvas, const Control& owner, const CanvasRect& rect, const std::string& text, float px,
             HAlign align, glm::vec4 color, float outline) {
    Font* font = owner.get_theme_font();
    if (!font) return;
    canvas.draw_string_in_rect(font, rect, text, px, align, color, outline, UiKit::INK);
}

// The shared backing of the purse, made once.
const std::shared_ptr<StyleBoxFlat>& purse_style() {
    // The lambda runs on the first call only. Later calls hand back the same box, so a change made
    // through the pointer would show in every later paint of the purse.
    static const std::shared_ptr<StyleBoxFlat> style = [] {
        auto s = std::make_shared<StyleBoxFlat>();
        s->bg_color = {0.05f, 0.04f, 0.08f, 0.34f};
        s->set_corner_radius_all(26.0f);
        return s;
    }();
    return style;
}

}  // namespace

// ---- Small elements ---------------------------------------------------------------------

HudDrawn::HudDrawn(std::string name) : Control(std::move(name)) { set_mouse_filter(MouseFilter::Ignore); }

void HudDrawn::on_draw(Canvas& canvas) {
    // Counts each draw call, even when no paint callback is set.
    ++draws_;
    // The callback gets the element's own size, so painters work from {0, 0} at its top left
    // corner.
    if (paint) paint(canvas, get_size());
}

HudPauseButton::HudPauseButton() {
    set_name("Pause");
    set_text("");
    blank_styles(*this);
    set_tooltip_text("Пауза (Esc)");
    set_default_cursor_shape(CursorShape::PointingHand);
}

// Everything scales from the shorter side: at 100 by 100 the ink disc has radius 46, the paper
// disc 40, and the bars are about 11 wide and 41 high.
void HudPauseButton::on_draw(Canvas& canvas) {
    const glm::vec2 size = get_size();
    const glm::vec2 c = size * 0.5f;
    const float r = 0.46f * std::min(size.x, size.y);
    canvas.draw_circle(c, r, UiKit::INK);
    const glm::vec4 paper = is_hovered() ? mixed(UiKit::PAPER, UiKit::WHITE, 0.5f) : UiKit::PAPER;
    canvas.draw_circle(c, r - 6.0f, paper);
    const glm::vec2 bar(0.24f * r, 0.9f * r);
    // The bar centres lie 0.48 r apart and each bar is 0.24 r wide, which leaves a gap of one
    // bar's width between them.
    for (float side : {-1.0f, 1.0f})
        canvas.draw_rect({{c.x + side * 0.24f * r - bar.x * 0.5f, c.y - bar.y * 0.5f}, bar}, UiKit::INK);
}

// ---- Drawing -----------------------------------------------------------------------------

void Hud::paint_rage_(Canvas& c, glm::vec2 size) const {
    const RunState* r = run_.get();
    if (!r) return;
    const float w = std::min(RAGE_W, size.x);
    const CanvasRect frame{{(size.x - w) * 0.5f, 4.0f}, {w, RAGE_H}};
    c.draw_rect(frame, UiKit::INK);
    // Moving in by 5 and shrinking by 10 leaves an ink rim of 5 on each side.
    const CanvasRect inner{frame.position + 5.0f, frame.size - 10.0f};
    c.draw_rect(inner, {0.25f, 0.14f, 0.12f, 1.0f});
    const float t = static_cast<float>(running_time_);
    glm::vec4 fill = RAGE_RED;
    // Active rage is tested first, so its faster, yellower pulse wins even when the meter is also
    // at 0.75 or more. The sine is mapped to 0 to 1 to suit mixed().
    if (r->rage_active)
        fill = mixed(RAGE_RED, {1.0f, 0.9f, 0.3f, 1.0f}, 0.5f + 0.5f * std::sin(14.0f * t));
    else if (r->rage >= 0.75)
        fill = mixed(RAGE_RED, {1.0f, 0.7f, 0.2f, 1.0f}, 0.5f + 0.5f * std::sin(6.0f * t));
    // Clamped so that a meter above 1 cannot spill over the rim; 0.6 fills 60% of the inner width.
    const float share = std::clamp(static_cast<float>(r->rage), 0.0f, 1.0f);
    if (share > 0.0f) c.draw_rect({inner.position, {inner.size.x * share, inner.size.y}}, fill);
    const int parts = RunState::RAGE_CLEAN_CUTS;
    // Marks only the inner divisions, so four parts would give three lines, at 1/4, 1/2 and 3/4.
    // They come after the fill, which would otherwise hide them.
    for (int i = 1; i < parts; ++i) {
        const float x = inner.position.x + inner.size.x * static_cast<float>(i) / static_cast<float>(parts);
        c.draw_line({x, inner.position.y}, {x, inner.position.y + inner.size.y}, {0.0f, 0.0f, 0.0f, 0.35f}, 2.0f);
    }
    text_in(c, *this, frame, rage_text(), 40.0f, HAlign::Center, UiKit::WHITE, 9.0f);
}

void Hud::paint_chips_(Canvas& c, glm::vec2 size) const {
    const RunState* r = run_.get();
    if (!r) return;
    // The active kinds are gathered before drawing because the row is centred by their count.
    std::vector<std::string> kinds;
    for (const char* k : {"tar", "soda"})
        if (r->has_buff(k)) kinds.push_back(k);
    const float radius = CHIP_SIDE * 0.5f;
    const float pitch = CHIP_SIDE + 40.0f;
    for (size_t i = 0; i < kinds.size(); ++i) {
        const std::string& k = kinds[i];
        // One chip sits on the centre line; two sit half a pitch to either side of it. With no
        // kinds the size_t subtraction would wrap, but the loop body never runs then.
        const float x = size.x * 0.5f + (static_cast<float>(i) - 0.5f * static_cast<float>(kinds.size() - 1)) * pitch;
        const glm::vec2 centre(x, radius + 1.0f);
        c.draw_circle(centre, radius, UiKit::INK);
        c.draw_circle(centre, radius - 5.0f, k == "soda" ? glm::vec4(0.35f, 0.72f, 0.95f, 1.0f)
                                                         : glm::vec4(0.92f, 0.86f, 0.7f, 1.0f));
        FindArt::draw(c, k, centre, 0.8f * radius);
        const float ratio = std::clamp(static_cast<float>(r->buff_ratio(k)), 0.0f, 1.0f);
        // The ring starts at the top and shrinks with the time left: a ratio of 0.25 spans a
        // quarter turn with a segment argument of 12. The floor of 3 keeps a short arc from
        // dropping to none.
        if (ratio > 0.0f)
            c.draw_arc(centre, radius - 3.0f, -0.5f * PI, -0.5f * PI + 2.0f * PI * ratio,
                       std::max(3, static_cast<int>(48.0f * ratio)), UiKit::WHITE, 7.0f, true);
        // Rounds up, so 2.2 shows 3 and the last second reads 1 rather than 0. The tiny
        // subtraction keeps a value just above a whole number through float error from showing one
        // too many.
        const std::string left = str_printf("%d с", static_cast<int>(std::ceil(r->buff_left(k) - 1e-9)));
        // The seconds fill the rest of the element under the chip, so the news below never covers them.
        const float top = centre.y + radius;
        text_in(c, *this, {{centre.x - 80.0f, top}, {160.0f, std::max(0.0f, size.y - top)}}, left, 40.0f,
                HAlign::Center, UiKit::WHITE, 9.0f);
    }
}

void Hud::paint_burns_(Canvas& c, glm::vec2 size) const {
    const RunState* r = run_.get();
    if (!r) return;
    // At least one slot, since the step below divides by n.
    const int n = std::max(1, r->max_burns);
    c.draw_rect({{7.0f, 0.0f}, {size.x - 14.0f, size.y - 3.5f}}, {0.07f, 0.07f, 0.1f, 0.62f});
    const float step = (size.x - 26.0f) / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        const glm::vec2 ctr(13.0f + step * (static_cast<float>(i) + 0.5f), 0.48f * size.y);
        // Bounded by both slot width and height. A leaf is 1.6 rr wide, at most 0.576 of a step,
        // so neighbours never touch.
        const float rr = std::min(0.36f * step, 0.34f * size.y);
        const std::array<glm::vec2, 6> leaf{ctr + glm::vec2(0.0f, -1.25f * rr), ctr + glm::vec2(0.8f * rr, -0.2f * rr),
                                            ctr + glm::vec2(0.5f * rr, 0.8f * rr),  ctr + glm::vec2(0.0f, 1.1f * rr),
                                            ctr + glm::vec2(-0.5f * rr, 0.8f * rr), ctr + glm::vec2(-0.8f * rr, -0.2f * rr)};
        // Burnt leaves fill from the left; a burn count above the maximum simply turns them all
        // red.
        const bool burnt = i < r->burns;
        c.draw_polygon_outlined(leaf, burnt ? UiKit::RED : glm::vec4(0.45f, 0.8f, 0.35f, 0.9f),
                                burnt ? glm::vec4(1.0f, 1.0f, 1.0f, 0.85f) : UiKit::INK, 3.0f);
    }
}

void Hud::paint_xp_(Canvas& c, glm::vec2 size) const {
    if (!run_.get()) return;
    c.draw_rect({{0.0f, 0.0f}, size}, UiKit::INK);
    const CanvasRect inner{{5.0f, 5.0f}, size - 10.0f};
    c.draw_rect(inner, {0.24f, 0.22f, 0.3f, 1.0f});
    const float fill = std::clamp(static_cast<float>(shown_xp_), 0.0f, 1.0f);
    // The flash whitens the gold by at most 0.6: it holds that cap while xp_flash_ is 0.2 or more,
    // then fades, with 0.1 giving 0.3.
    const glm::vec4 gold = mixed(LEVEL_GOLD, UiKit::WHITE, std::clamp(3.0f * static_cast<float>(xp_flash_), 0.0f, 0.6f));
    if (fill > 0.0f) c.draw_rect({inner.position, {inner.size.x * fill, inner.size.y}}, gold);
    text_in(c, *this, {{0.0f, 0.0f}, size}, level_text(), 38.0f, HAlign::Center, UiKit::WHITE, 9.0f);
}

void Hud::paint_coins_(Canvas& c, glm::vec2 size) const {
    if (!run_.get()) return;
    Font* font = get_theme_font();
    const std::string text = coins_text();
    const float px = 46.0f;
    const float h = size.y;
    const float r = 0.36f * h;
    // The text is measured first because the block's width sets where the coin starts. Without a
    // font the width is 0 and the coin is still drawn.
    const float text_w = font ? font->measure(text, px) : 0.0f;
    const float block = 2.0f * r + 12.0f + text_w;
    // Left-handed, the block starts 4 from the left edge; otherwise it ends 4 from the right edge,
    // so a longer number pushes the coin to the left.
    const float x0 = lefty_ ? 4.0f : size.x - 4.0f - block;
    c.draw_style_box(purse_style().get(), {{x0 - 10.0f, 2.0f}, {block + 20.0f, h - 4.0f}});
    // Drives both the coin's swell and the text's gold tint: at 0.3 left, f is 0.5 and the coin is
    // drawn at 1.15 times its size. The text is placed by the unswollen radius, so it does not
    // shift.
    const float f = std::clamp(static_cast<float>(coin_flash_ / 0.6), 0.0f, 1.0f);
    FindArt::draw_coin(c, {x0 + r, h * 0.5f}, r * (1.0f + 0.3f * f));
    text_in(c, *this, {{x0 + 2.0f * r + 12.0f, 0.0f}, {text_w + 4.0f, h}}, text, px, HAlign::Left,
            mixed(UiKit::WHITE, LEVEL_GOLD, f), 11.0f);
}

void Hud::paint_edges_(Canvas& c, glm::vec2 size) const {
    // Builds a soft edge from six nested frames whose alpha falls with the square of the depth,
    // from full strength outside to 1/36 of it inside.
    auto rim = [&](glm::vec4 color, float strength, float band) {
        for (int i = 0; i < 6; ++i) {
            const float u = static_cast<float>(i) / 6.0f;
            const float inset = band * u;
            // One unit thicker than the spacing, so neighbouring frames overlap instead of leaving
            // a gap: a band of 150 steps by 25 with frames 26 thick.
            const float thick = band / 6.0f + 1.0f;
            const glm::vec4 col = with_alpha(color, strength * (1.0f - u) * (1.0f - u));
            const glm::vec2 lo(inset), span = size - 2.0f * inset;
            // On a small view the deeper frames would have no area left, so the loop stops there.
            if (span.x <= 0.0f || span.y <= 0.0f) break;
            c.draw_rect({lo, {span.x, thick}}, col);
            c.draw_rect({{lo.x, lo.y + span.y - thick}, {span.x, thick}}, col);
            // The side strips start below the top strip and end above the bottom one; otherwise
            // the translucent colour would be laid twice in the corners.
            c.draw_rect({{lo.x, lo.y + thick}, {thick, span.y - 2.0f * thick}}, col);
            c.draw_rect({{lo.x + span.x - thick, lo.y + thick}, {thick, span.y - 2.0f * thick}}, col);
        }
    };
    // Drawn ahead of the run and mode check below, so the burn flash also shows in zen mode.
    // Squaring q makes it drop fast: halfway through, a quarter of the strength is left.
    if (burn_flash_ > 0.0) {
        const float q = static_cast<float>(burn_flash_ / BURN_EDGE_SEC);
        rim(BURN_RED, 0.55f * q * q, 150.0f);
    }
    const RunState* r = run_.get();
    if (!r || mode_ == RunState::MODE_ZEN) return;
    const float t = static_cast<float>(running_time_);
    if (r->has_buff("soda")) {
        // Stays at full strength until the last quarter of the buff, then fades out evenly; a
        // ratio of 0.125 gives half.
        const float fade = std::clamp(4.0f * static_cast<float>(r->buff_ratio("soda")), 0.0f, 1.0f);
        rim(SODA_BLUE, 0.28f * (0.75f + 0.25f * std::sin(7.0f * t)) * fade, 70.0f);
    }
    // Pulses between 0.128 and 0.32. It is drawn after the soda rim, so with both active the red
    // lies over the blue and reaches further in.
    if (r->rage_active) rim(RAGE_RED, 0.32f * (0.7f + 0.3f * std::sin(11.0f * t)), 110.0f);
}
