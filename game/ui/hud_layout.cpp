// hud_layout.cpp: the HUD's layout: the safe top, the wide-screen fit, the columns, strip and
// buttons for either hand, the centre backing, the fit of the centre's texts and the
// multiplier's pop to the strip, the stamp line and the news band.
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
#include "game/world/walk_rig.h"

namespace {

void place(Control* c, glm::vec2 pos, glm::vec2 size) {
    if (!c) return;
    c->set_position(pos);
    c->set_size(size);
}

}  // namespace

// ---- Layout ------------------------------------------------------------------------------

float Hud::safe_top() const {
    App* app = engine_services().app;
    if (!app || !app->has_display() || !is_inside_tree()) return 0.0f;
    const UiRoot* ui = get_ui_root();
    const glm::vec2 view = ui ? ui->get_view_size() : get_parent_area().size;
    // On a phone held sideways the wide-screen fit takes the insets instead.
    if (UiKit::is_handheld() && UiKit::wide_share(view) > 0.0f) return 0.0f;
    if (!UiKit::is_handheld() && !Features::has("web_android") && !Features::has("web_ios")) return 0.0f;
    const glm::ivec2 win = app->get_window_size();
    const WindowRect safe = app->get_safe_area();
    if (win.y <= 0 || safe.size.y <= 0 || safe.position.y <= 0) return 0.0f;
    const float top = static_cast<float>(safe.position.y) * view.y / static_cast<float>(win.y);
    return std::clamp(top, 0.0f, SAFE_TOP_MAX);
}

void Hud::fit_to_view() {
    if (!is_inside_tree()) return;
    const glm::vec2 view = get_parent_area().size;
    if (view.x <= 0.0f || view.y <= 0.0f) return;
    const float s = UiKit::wide_share(view);
    float k = 1.0f;
    glm::vec2 near(0.0f), far(0.0f);
    if (s > 0.0f) {
        k = 1.0f + (WIDE_SCALE - 1.0f) * s;
        near = far = view * WIDE_MARGIN * s;
        if (UiKit::is_handheld()) {
            k = std::max(k, 1.0f + (view.y / UiKit::HAND_HUD_H - 1.0f) * s);
            const std::array<float, 4> in = UiKit::safe_insets(this);
            near = glm::max(near, glm::vec2(in[0], in[1]));
            far = glm::max(far, glm::vec2(in[2], in[3]));
        }
    }
    set_anchors_preset(LayoutPreset::TopLeft, true);
    set_scale({k, k});
    set_position(near);
    set_size((view - near - far) / k);
    // The rims reach the true screen edges, outside the margins.
    if (edges_) place(edges_, -near / k, view / k);
    layout_();
}

void Hud::layout_() {
    if (!built_) return;
    const glm::vec2 size = get_size();
    if (size.x <= 0.0f) return;
    const float W = size.x, H = size.y;
    const float T = safe_top() + EDGE_TOP;
    const float side = SkillButton::SIDE;

    const float face_x = lefty_ ? W - EDGE_X - FACE_SIDE : EDGE_X;
    place(face_, {face_x, T}, {FACE_SIDE, FACE_SIDE});
    place(burns_, {face_x, T + FACE_SIDE - BURNS_H}, {FACE_SIDE, BURNS_H});
    const float xp_y = T + FACE_SIDE + GAP;
    place(xp_bar_, {face_x, xp_y}, {FACE_SIDE, LEVEL_H});
    place(minimap_, {face_x, xp_y + LEVEL_H + GAP + 4.0f}, {MAP_W, MAP_H});

    const float stick_x = lefty_ ? EDGE_X : W - EDGE_X - STICK_W;
    place(stick_, {stick_x, T}, {STICK_W, STICK_H});
    place(stick_tap_, {stick_x, T}, {STICK_W, STICK_H});
    place(coins_, {lefty_ ? stick_x : stick_x + STICK_W - COINS_W, T + STICK_H + 6.0f}, {COINS_W, COINS_H});
    coins_->queue_redraw();

    const float skill_x = lefty_ ? EDGE_X : W - EDGE_X - side;
    int row = 0;
    for (SkillButton* b : {spin_, tape_}) {
        place(b, {skill_x, T + STICK_H + COINS_H + 18.0f + (side + GAP) * static_cast<float>(row)}, {side, side});
        if (b->is_visible()) ++row;
    }

    // The inner band between the two columns; mirrored with them, since the face's column is
    // wider than the stick's and the strip would otherwise run under the face when left-handed.
    const float L = lefty_ ? EDGE_X + STICK_W + GAP : EDGE_X + FACE_SIDE + GAP;
    const float R = lefty_ ? W - EDGE_X - FACE_SIDE - GAP : W - EDGE_X - STICK_W - GAP;
    place(pause_, {lefty_ ? L : R - PAUSE_SIDE, T}, {PAUSE_SIDE, PAUSE_SIDE});
    const float strip_l = lefty_ ? L + PAUSE_SIDE + 6.0f : L;
    const float strip_r = lefty_ ? R : R - (PAUSE_SIDE + 6.0f);
    place(centre_, {strip_l, T - 6.0f}, {std::max(0.0f, strip_r - strip_l), STRIP_H});
    fit_centre_texts_();
    centre_->layout();
    refit_centre_back_();
    // The counter keeps clear of the pause button, as the strip does.
    place(zen_, {strip_l, T + 10.0f}, {std::max(0.0f, strip_r - strip_l), 140.0f});

    refresh_exit_();
    mode_tag_->set_horizontal_alignment(lefty_ ? HAlign::Right : HAlign::Left);
    place(mode_tag_, {EDGE_X + 8.0f, H - EXIT_BOTTOM - EXIT_H - 60.0f}, {std::max(0.0f, W - 2.0f * EDGE_X - 16.0f), 52.0f});
    place(stamp_, {0.0f, stamp_line()}, {W, 130.0f});
    stamp_->set_pivot_offset(stamp_->get_size() * 0.5f);
    place_news_band_();
}

void Hud::refit_centre_back_() {
    if (!centre_ || !centre_back_) return;
    const CanvasRect strip = centre_->get_rect();
    const float w = std::min(strip.size.x, RAGE_W + 70.0f);
    const float top = strip.position.y - 4.0f;
    // Down to 12 below the rage bar, but never over the chips under it.
    const float bottom = strip.position.y + std::min(rage_->get_position().y + rage_->get_size().y + 12.0f,
                                                     chips_->get_position().y);
    place(centre_back_, {strip.position.x + (strip.size.x - w) * 0.5f, top}, {w, std::max(0.0f, bottom - top)});
    centre_back_->set_visible(centre_->is_visible());
}

float Hud::stamp_line() const {
    const float H = get_size().y;
    float y = std::max(0.6f * H, safe_top() + EDGE_TOP + STRIP_H + 480.0f) - 65.0f;
    if (bubble_ && bubble_->is_visible()) {
        float row_h = 0.0f;
        if (auto* row = dynamic_cast<Control*>(bubble_->find_child("Row", false))) row_h = row->get_combined_minimum_size().y;
        y = std::max(y, std::min(bubble_->get_position().y + row_h + 8.0f, 0.84f * H - 130.0f));
    }
    // On a wide view the HUD is short enough that the line above falls off the screen.
    return std::min(y, 0.84f * H - 130.0f);
}

void Hud::place_news_band_() {
    if (!built_ || !bubble_) return;
    const float W = get_size().x;
    if (W <= 0.0f) return;
    float top = safe_top() + EDGE_TOP + STRIP_H + 8.0f;
    const float side = SkillButton::SIDE;
    const bool skills = spin_->is_visible() || tape_->is_visible();
    const bool map = minimap_->is_visible();
    float left, right;
    if (!lefty_) {
        left = map ? EDGE_X + FACE_SIDE + GAP : EDGE_X;
        right = skills ? W - (EDGE_X + side + GAP) : W - EDGE_X;
    } else {
        left = skills ? EDGE_X + side + GAP : EDGE_X;
        right = map ? W - (EDGE_X + FACE_SIDE + GAP) : W - EDGE_X;
    }
    band_top_ = top;
    band_left_ = left;
    band_right_ = right;
    const float room = std::max(300.0f, right - left);
    const float width = std::min(room, BUBBLE_MAX_W);
    if (banner_->is_visible()) {
        banner_title_->set_custom_minimum_size({width - 40.0f, 0.0f});
        banner_body_->set_custom_minimum_size({width - 40.0f, 0.0f});
        banner_->set_size({width, banner_->get_size().y});
        banner_->layout();
        banner_->set_size({width, 0.0f});
        banner_->layout();
        const float h = banner_->get_size().y;
        const float x = std::clamp(W * 0.5f - width * 0.5f, left, std::max(left, right - width));
        banner_->set_position({x, top});
        banner_->set_pivot_offset(banner_->get_size() * 0.5f);
        top += h + 10.0f;
    }
    // A wide desktop view has little room under the strip: a bubble under a banner would run
    // off the bottom, or under the exit button and mode tag, so it is held above them (over
    // the banner's lower part).
    const float bubble_h = 160.0f;
    float floor = get_size().y;
    for (const Control* c : {static_cast<const Control*>(mode_tag_), static_cast<const Control*>(exit_)})
        if (c->is_visible()) floor = std::min(floor, c->get_position().y);
    float y = std::max(0.0f, std::min(top, floor - bubble_h - 8.0f));
    // While a fork waits, the band would lie over the signpost boards (a long line under the
    // minimap reaches them even on a portrait view): the bubble waits under them.
    if (is_held("fork")) y = std::max(y, std::min(fork_boards_bottom() + 8.0f, floor - bubble_h - 8.0f));
    bubble_->set_position({lefty_ ? right - width : left, y});
    bubble_->set_size({width, bubble_h});
}

float Hud::fork_boards_bottom() const {
    const glm::vec2 view = get_parent_area().size;
    if (!is_inside_tree() || view.y <= 0.0f) return 0.0f;
    // The lowest board: four lines of a long sign under its top, seen from the stop; the
    // signpost shrinks round its foot on a portrait view and stands lower on a wide one.
    constexpr double TALLEST_BOARD = 0.45;
    constexpr double DEG = 3.14159265358979323846 / 180.0;
    const bool portrait = view.x < view.y;
    const double k = portrait ? DayDirector::SIGN_PORTRAIT_SCALE : 1.0;
    const double ahead = DayDirector::FORK_STOP + DayDirector::SIGN_BACK * k;
    const double drop = DayDirector::sign_top(portrait) - TALLEST_BOARD * k - WalkRig::EYE_HEIGHT;
    const double above = std::atan2(drop, ahead) - WalkRig::PITCH_DEG * DEG;  // over the view's centre
    const double half = std::tan(0.5 * WalkRig::fov_for(view.x / view.y) * DEG);
    const float view_y = static_cast<float>(0.5 * view.y * (1.0 - std::tan(above) / half));
    return (view_y - get_position().y) / std::max(1e-3f, get_scale().y);
}

// ---- The centre's fit ------------------------------------------------------------------

float Hud::centre_text_room_() const {
    // The texts lie on the backing, which is never wider than the rage bar's frame.
    return std::max(0.0f, std::min(centre_->get_size().x, RAGE_W + 70.0f) - 2.0f * CENTRE_PAD);
}

// The strip is narrow on a phone held upright (434 units at 1080 wide): a score of six
// digits with its multiplier, or the streak's long form, would widen the stack past the
// pause button. They shrink to the room instead, the streak down to STREAK_MIN_PX and then
// to its short form.
void Hud::fit_centre_texts_() {
    if (!built_) return;
    const Font* font = score_->get_theme_font();
    const float room = centre_text_room_();
    if (!font || room <= 0.0f) return;
    auto width_of = [font](const std::string& t, float px) {
        return t.empty() ? 0.0f : font->measure(t, px) + static_cast<float>(UiKit::outline_for(px));
    };
    auto width_at = [&](const Label* l, float px) { return width_of(l->get_text(), px); };
    const float mult_w = width_at(mult_, MULT_PX);
    const float row_w = width_at(score_, SCORE_PX) + (mult_w > 0.0f ? 18.0f + mult_w : 0.0f);
    const float k = row_w > room ? room / row_w : 1.0f;
    for (auto [label, px] : {std::pair{score_, SCORE_PX}, std::pair{mult_, MULT_PX}}) {
        label->add_theme_font_size_override("font_size", std::floor(px * k));
        label->add_theme_constant_override("outline_size", static_cast<float>(UiKit::outline_for(px * k)));
    }
    // The largest size from STREAK_PX down to STREAK_MIN_PX at which the long form fits, else
    // the short form, shrunk only if even that is too wide.
    auto fits = [&](const std::string& t, float at) { return width_of(t, at) <= room; };
    std::string text = streak_long_;
    float px = STREAK_PX;
    while (!text.empty() && !fits(text, px) && px > STREAK_MIN_PX) px -= 1.0f;
    if (!text.empty() && !fits(text, px)) {
        text = streak_short_;
        px = STREAK_PX;
        while (!fits(text, px) && px > 1.0f) px -= 1.0f;
    }
    streak_->set_text(text);
    streak_->add_theme_font_size_override("font_size", px);
    streak_->add_theme_constant_override("outline_size", static_cast<float>(UiKit::outline_for(px)));
}

// The pop grows the label round its centre: on a narrow strip the full 2.4 would reach over
// the pause button, so it grows only as far as the strip's nearer edge.
float Hud::mult_pop_scale_() const {
    const Font* font = mult_->get_theme_font();
    if (!font || mult_->get_text().empty()) return 1.0f;
    const float px = mult_->get_theme_font_size();
    const float w = font->measure(mult_->get_text(), px), h = font->get_height(px);
    const float turned = w * std::cos(0.25f) + h * std::sin(0.25f);
    const float cx = score_row_->get_position().x + mult_->get_position().x + mult_->get_size().x * 0.5f;
    const float half_room = std::min(cx, centre_->get_size().x - cx);
    return std::clamp(2.0f * half_room / std::max(1.0f, turned), 1.0f, 2.4f);
}
