// hud.cpp: the HUD's building, layout and wide-screen fit, play modes, exit arming, the
// run-state links, every gauge's drawing and the per-frame step. The news half is hud_news.cpp.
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

glm::vec4 mixed(glm::vec4 a, glm::vec4 b, float t) { return a + (b - a) * t; }
glm::vec4 with_alpha(glm::vec4 c, float a) { return {c.r, c.g, c.b, a}; }

void blank_styles(Control& c) {
    for (const char* name : {"normal", "hover", "pressed", "disabled", "focus"}) c.add_theme_stylebox_override(name, nullptr);
}

void place(Control* c, glm::vec2 pos, glm::vec2 size) {
    if (!c) return;
    c->set_position(pos);
    c->set_size(size);
}

void set_alpha(Control* c, float a) {
    glm::vec4 m = c->get_modulate();
    m.a = a;
    c->set_modulate(m);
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
    ++draws_;
    if (paint) paint(canvas, get_size());
}

HudPauseButton::HudPauseButton() {
    set_name("Pause");
    set_text("");
    blank_styles(*this);
    set_tooltip_text("Пауза (Esc)");
    set_default_cursor_shape(CursorShape::PointingHand);
}

void HudPauseButton::on_draw(Canvas& canvas) {
    const glm::vec2 size = get_size();
    const glm::vec2 c = size * 0.5f;
    const float r = 0.46f * std::min(size.x, size.y);
    canvas.draw_circle(c, r, UiKit::INK);
    const glm::vec4 paper = is_hovered() ? mixed(UiKit::PAPER, UiKit::WHITE, 0.5f) : UiKit::PAPER;
    canvas.draw_circle(c, r - 6.0f, paper);
    const glm::vec2 bar(0.24f * r, 0.9f * r);
    for (float side : {-1.0f, 1.0f})
        canvas.draw_rect({{c.x + side * 0.24f * r - bar.x * 0.5f, c.y - bar.y * 0.5f}, bar}, UiKit::INK);
}

// ---- Life --------------------------------------------------------------------------------

Hud::Hud() : Control("Hud") { set_mouse_filter(MouseFilter::Ignore); }

// Our connections die with us (each has this HUD as its owner).
Hud::~Hud() = default;

RunState* Hud::get_run() const { return run_.get(); }
VoiceDirector* Hud::get_voice() const { return voice_.get(); }
DayDirector* Hud::get_director() const { return director_.get(); }
Control* Hud::get_centre() const { return centre_; }

void Hud::on_enter_tree() {
    set_mouse_filter(MouseFilter::Ignore);
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    build_();
    set_process(true);
    if (UiRoot* ui = get_ui_root()) {
        view_source_ = Handle<Node>(ui);
        view_conn_ = ui->view_resized.connect(this, [this](glm::vec2) { fit_to_view(); });
    }
    Handle<Hud> self(this);
    defer_call([self] {
        if (Hud* h = self.get()) h->fit_to_view();
    });
    RunState* r = run_set_ ? run_.get() : UiKit::find_run(this);
    VoiceDirector* v = voice_set_ ? voice_.get() : UiKit::find_voice(this);
    bind_run(r);
    bind_voice(v);
}

void Hud::on_exit_tree() {
    if (Node* n = view_source_.get())
        if (auto* ui = dynamic_cast<UiRoot*>(n)) ui->view_resized.disconnect(view_conn_);
    view_conn_ = 0;
    view_source_ = {};
}

void Hud::on_resized() { layout_(); }

// ---- Building ----------------------------------------------------------------------------

void Hud::build_() {
    if (built_) return;
    bubble_ = dynamic_cast<SpeechBubble*>(find_child("SpeechBubble", false));

    edges_ = make_child<HudDrawn>("Edges");
    edges_->paint = [this](Canvas& c, glm::vec2 s) { paint_edges_(c, s); };
    edges_->hide();

    top_ = make_child<Control>("Top");
    top_->set_mouse_filter(MouseFilter::Ignore);
    top_->set_anchors_and_offsets_preset(LayoutPreset::FullRect);

    face_ = top_->make_child<HeroFace>();
    face_->set_name("Face");
    face_->set_custom_minimum_size({FACE_SIDE, FACE_SIDE});
    face_->glance_side = [this] { return glance_side(); };

    burns_ = top_->make_child<HudDrawn>("Burns");
    burns_->paint = [this](Canvas& c, glm::vec2 s) { paint_burns_(c, s); };
    xp_bar_ = top_->make_child<HudDrawn>("XpBar");
    xp_bar_->paint = [this](Canvas& c, glm::vec2 s) { paint_xp_(c, s); };

    minimap_ = top_->make_child<VillageMinimap>();
    minimap_->set_source(director_.get());
    minimap_->tapped.connect(this, [this] { map_pressed.emit(); });

    stick_ = top_->make_child<StickIcon>();
    stick_->set_name("Stick");
    stick_tap_ = top_->make_child<TapButton>();
    stick_tap_->set_name("StickTap");
    stick_tap_->set_text("");
    blank_styles(*stick_tap_);
    stick_tap_->set_default_cursor_shape(CursorShape::PointingHand);
    stick_tap_->hide();
    stick_tap_->tapped.connect(this, [this] { stick_pressed.emit(); });

    coins_ = top_->make_child<HudDrawn>("Coins");
    coins_->paint = [this](Canvas& c, glm::vec2 s) { paint_coins_(c, s); };

    pause_ = top_->make_child<HudPauseButton>();
    pause_->tapped.connect(this, [this] { pause_pressed.emit(); });

    auto* back = top_->make_child<Panel>();
    back->set_name("CentreBack");
    back->set_mouse_filter(MouseFilter::Ignore);
    auto back_style = std::make_shared<StyleBoxFlat>();
    back_style->bg_color = {0.05f, 0.04f, 0.08f, 0.4f};
    back_style->set_corner_radius_all(30.0f);
    back->add_theme_stylebox_override("panel", back_style);
    centre_back_ = back;

    centre_ = top_->make_child<VBoxContainer>();
    centre_->set_name("Centre");
    centre_->set_mouse_filter(MouseFilter::Ignore);
    centre_->add_theme_constant_override("separation", 4.0f);
    centre_->resized.connect(this, [this] { refit_centre_back_(); });
    score_row_ = centre_->make_child<HBoxContainer>();
    score_row_->set_name("ScoreRow");
    score_row_->set_mouse_filter(MouseFilter::Ignore);
    score_row_->set_alignment(BoxAlignment::Center);
    score_row_->add_theme_constant_override("separation", 18.0f);
    score_ = score_row_->add_child(UiKit::outlined("0", SCORE_PX));
    score_->set_name("Score");
    score_->set_vertical_alignment(VAlign::Center);
    mult_ = score_row_->add_child(UiKit::outlined("", MULT_PX, MULT_GOLD));
    mult_->set_name("Mult");
    mult_->set_custom_minimum_size({0.0f, SCORE_ROW_H});
    mult_->set_vertical_alignment(VAlign::Center);
    streak_ = centre_->add_child(UiKit::outlined("", STREAK_PX, STREAK_CREAM));
    streak_->set_name("Streak");
    streak_->set_horizontal_alignment(HAlign::Center);
    streak_->set_custom_minimum_size({0.0f, 52.0f});
    rage_ = centre_->make_child<HudDrawn>("Rage");
    rage_->set_custom_minimum_size({0.0f, RAGE_H + 8.0f});
    rage_->paint = [this](Canvas& c, glm::vec2 s) { paint_rage_(c, s); };
    chips_ = centre_->make_child<HudDrawn>("Chips");
    chips_->set_custom_minimum_size({0.0f, CHIPS_H});
    chips_->paint = [this](Canvas& c, glm::vec2 s) { paint_chips_(c, s); };

    zen_ = top_->add_child(UiKit::outlined("", 46.0f, ZEN_CREAM));
    zen_->set_name("ZenCounter");
    zen_->set_horizontal_alignment(HAlign::Center);
    zen_->hide();

    banner_ = top_->make_child<PanelContainer>();
    banner_->set_name("Banner");
    banner_->set_mouse_filter(MouseFilter::Ignore);
    banner_->add_theme_stylebox_override("panel", UiKit::box(NEWS_BG, 26.0f, 5.0f, 20.0f));
    banner_box_ = banner_->make_child<VBoxContainer>();
    banner_box_->set_mouse_filter(MouseFilter::Ignore);
    banner_box_->add_theme_constant_override("separation", 6.0f);
    banner_title_ = banner_box_->add_child(UiKit::outlined("", 52.0f));
    banner_title_->set_name("Title");
    banner_title_->set_autowrap(true);
    banner_title_->set_horizontal_alignment(HAlign::Center);
    banner_stars_ = banner_box_->make_child<StarRow>();
    banner_stars_->set_name("StarRow");
    banner_stars_->set_custom_minimum_size({0.0f, 64.0f});
    banner_cells_ = banner_box_->make_child<GridContainer>();
    banner_cells_->set_name("Cells");
    banner_cells_->set_mouse_filter(MouseFilter::Ignore);
    banner_cells_->set_columns(3);
    banner_cells_->add_theme_constant_override("h_separation", 10.0f);
    banner_cells_->add_theme_constant_override("v_separation", 8.0f);
    banner_body_ = banner_box_->add_child(UiKit::outlined("", 42.0f));
    banner_body_->set_name("Text");
    banner_body_->set_autowrap(true);
    banner_body_->set_max_lines_visible(3);
    banner_body_->set_horizontal_alignment(HAlign::Center);
    banner_->hide();

    for (const char* id : {"spin", "tape"}) {
        auto* b = top_->make_child<SkillButton>();
        b->skill = id;
        b->set_name(std::string("Skill_") + id);
        b->set_default_cursor_shape(CursorShape::PointingHand);
        b->hide();
        (std::string(id) == "spin" ? spin_ : tape_) = b;
    }
    spin_->tapped.connect(this, [this] { spin_pressed.emit(); });
    tape_->tapped.connect(this, [this] { tape_pressed.emit(); });

    if (bubble_) {
        move_child(bubble_, top_->get_index() + 1);
        bubble_->set_anchors_preset(LayoutPreset::TopLeft);
        bubble_->hero_face = face_;
        bubble_->flavour = [this](const std::string& speaker, const std::string& text) {
            return flavour(speaker, text);
        };
    }

    exit_ = add_child(UiKit::button("Выйти", UiKit::PAPER, 44.0f, EXIT_H));
    exit_->set_name("Exit");
    set_alpha(exit_, 0.9f);
    exit_->hide();
    exit_->tapped.connect(this, [this] { on_exit_tapped_(); });

    mode_tag_ = add_child(UiKit::outlined("", 40.0f));
    mode_tag_->set_name("ModeTag");
    mode_tag_->set_vertical_alignment(VAlign::Center);
    mode_tag_->hide();

    stamp_ = add_child(UiKit::outlined("", 72.0f, RAGE_RED));
    stamp_->set_name("Stamp");
    stamp_->add_theme_constant_override("outline_size", STAMP_OUTLINE);
    stamp_->set_horizontal_alignment(HAlign::Center);
    stamp_->set_vertical_alignment(VAlign::Center);
    stamp_->hide();

    built_ = true;
    refresh_exit_();
}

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
    const float y = std::max(0.0f, std::min(top, floor - bubble_h - 8.0f));
    bubble_->set_position({lefty_ ? right - width : left, y});
    bubble_->set_size({width, bubble_h});
}

// ---- Modes -------------------------------------------------------------------------------

void Hud::set_mode(std::string_view mode, bool counted) {
    set_see_through_(false);
    if (mode == RunState::MODE_ZEN || mode == RunState::MODE_DAILY)
        mode_ = std::string(mode);
    else
        mode_ = std::string(RunState::MODE_DAY);
    counted_ = counted;
    exit_armed_ = 0.0;
    if (!built_) return;
    const bool zen = mode_ == RunState::MODE_ZEN;
    const bool daily = mode_ == RunState::MODE_DAILY;
    const bool day = !zen && !daily;
    centre_->set_visible(!zen);
    stick_->set_visible(!zen);
    burns_->set_visible(!zen);
    zen_->set_visible(zen);
    exit_->set_visible(zen || daily);
    mode_tag_->set_visible(daily);
    mode_tag_->set_text(counted_ ? "Участок дня. Попытка в зачёт." : "Участок дня. Не в зачёт, для тренировки.");
    xp_bar_->set_visible(day);
    coins_->set_visible(day);
    if (!day) minimap_->hide();
    minimap_shown_ = minimap_->is_visible();
    refit_centre_back_();
    clear_news_();
    refresh_exit_();
    refresh_zen_();
    refresh_stick_tap_();
    layout_();
}

void Hud::refresh_exit_() {
    if (!exit_) return;
    const bool armed = exit_armed_ > 0.0;
    exit_->set_text(mode_ == RunState::MODE_ZEN ? "Домой" : armed ? "Точно уйти? Попытка засчитается." : "Выйти");
    const glm::vec2 size = get_size();
    float w = armed ? EXIT_ARMED_W : EXIT_W;
    // The armed question wants one line: the button widens to it as far as the view allows,
    // and a wrapped text grows the button upward, never off the bottom.
    if (const Font* font = exit_->get_theme_font(); font && armed) {
        const StyleBox* style = exit_->get_theme_stylebox("normal");
        const float pad = style ? style->get_margin(Side::Left) + style->get_margin(Side::Right) : 0.0f;
        w = std::max(w, std::ceil(font->measure(exit_->get_text(), exit_->get_theme_font_size()) + pad + 8.0f));
    }
    w = std::min(w, std::max(EXIT_W, size.x - 2.0f * (EDGE_X + 8.0f)));
    const float x = lefty_ ? size.x - EDGE_X - 8.0f - w : EDGE_X + 8.0f;
    exit_->set_size({w, EXIT_H});
    const float h = std::max(EXIT_H, exit_->get_combined_minimum_size().y);
    exit_->set_size({w, h});
    exit_->set_position({x, size.y - EXIT_BOTTOM - h});
}

void Hud::on_exit_tapped_() {
    if (mode_ == RunState::MODE_DAILY && counted_ && exit_armed_ <= 0.0) {
        exit_armed_ = EXIT_CONFIRM_SEC;
        refresh_exit_();
        return;
    }
    exit_armed_ = 0.0;
    refresh_exit_();
    exit_pressed.emit();
}

bool Hud::over_button(glm::vec2 screen_pos) const {
    if (!built_) return false;
    const UiRoot* ui = get_ui_root();
    const float scale = ui ? ui->get_view_scale() : 1.0f;
    for (const Control* b : std::initializer_list<const Control*>{spin_, tape_, exit_, stick_tap_, minimap_, pause_}) {
        if (!b || !b->is_visible_in_tree()) continue;
        const CanvasRect r = b->get_global_rect();
        const glm::vec2 lo = r.position * scale - BUTTON_MARGIN_PX;
        const glm::vec2 hi = (r.position + r.size) * scale + BUTTON_MARGIN_PX;
        if (screen_pos.x >= lo.x && screen_pos.x <= hi.x && screen_pos.y >= lo.y && screen_pos.y <= hi.y) return true;
    }
    return false;
}

void Hud::refuse_spin() {
    if (spin_ && spin_->is_visible()) spin_->nudge();
}

// ---- The run state -----------------------------------------------------------------------

void Hud::bind_run(RunState* r) {
    if (run_.get())
        for (auto& unlink : run_unlinks_) unlink();
    run_unlinks_.clear();
    run_ = Handle<RunState>(r);
    run_set_ = true;
    if (!r || !built_) {
        if (built_) {
            spin_->hide();
            tape_->hide();
        }
        return;
    }
    auto link = [this](auto& signal, auto fn) {
        const ConnectionId id = signal.connect(this, fn);
        run_unlinks_.push_back([&signal, id] { signal.disconnect(id); });
    };
    link(r->score_changed, [this] {
        set_score_(false);
        refresh_zen_();
    });
    link(r->combo_changed, [this](int combo, int mult) {
        refresh_zen_();
        if (mode_ == RunState::MODE_ZEN) {
            last_mult_ = mult;
            return;
        }
        const bool rose = mult > last_mult_;
        set_mult_(mult, rose);
        set_streak_(combo);
        rage_->queue_redraw();
        on_combo_news_(combo, mult, rose);
        last_mult_ = mult;
    });
    link(r->burns_changed, [this](int burns) {
        on_burns_news_(burns);
        if (RunState* rr = run_.get()) face_->set_burns(rr->burns);
        set_base_face_();
        burns_->queue_redraw();
        last_burns_ = burns;
    });
    link(r->stick_changed, [this] {
        on_stick_news_();
        if (RunState* rr = run_.get()) stick_->show_run(*rr);
        refresh_skills_();
        refresh_stick_tap_();
        remember_stick_();
    });
    link(r->buff_changed, [this] {
        set_base_face_();
        chips_->queue_redraw();
    });
    link(r->rage_started, [this] {
        set_base_face_();
        if (RunState* rr = run_.get()) stick_->show_run(*rr);
        rage_->queue_redraw();
        if (mode_ != RunState::MODE_ZEN) {
            stamp("Грядобой!", RAGE_RED, 2.0);
            UiKit::pop(rage_, 1.3f, 0.35f);
        }
    });
    link(r->rage_ended, [this] {
        set_base_face_();
        if (RunState* rr = run_.get()) stick_->show_run(*rr);
        rage_->queue_redraw();
    });
    link(r->skills_changed, [this] { refresh_skills_(); });
    link(r->xp_changed, [this] {
        xp_flash_ = 0.25;
        xp_bar_->queue_redraw();
    });
    link(r->level_up, [this](int level) { on_level_up_(level); });
    link(r->coins_changed, [this] {
        coin_flash_ = 0.6;
        coins_->queue_redraw();
    });
    link(r->stick_found, [this](std::string id, std::string how) { on_stick_found_(id, how); });
    link(r->find_taken, [this](std::string kind) { on_find_taken_(kind); });
    link(r->stretch_scored, [this](int index, int stars, int coins) { on_stretch_scored_(index, stars, coins); });
    link(r->belly_ache, [this] { on_belly_ache_(); });
    link(r->setting_changed, [this](std::string key, Dict value) {
        if (key == "lefty") on_setting_(key, value.is_boolean() && value.get<bool>());
    });
    link(r->plaster_used, [this](int left) { on_plaster_used_(left); });

    last_mult_ = r->combo_mult();
    last_burns_ = r->burns;
    shown_level_ = r->level;
    shown_xp_ = r->level_progress();
    lefty_ = r->setting_on("lefty");
    if (bubble_) bubble_->set_mirrored(lefty_);
    remember_stick_();
    refresh_all_();
    layout_();
}

void Hud::on_setting_(const std::string&, bool value) {
    lefty_ = value;
    if (bubble_) bubble_->set_mirrored(lefty_);
    layout_();
}

void Hud::refresh_all_() {
    RunState* r = run_.get();
    if (!r) return;
    set_score_(false);
    set_mult_(r->combo_mult(), false);
    set_streak_(r->combo);
    face_->set_burns(r->burns);
    stick_->show_run(*r);
    set_base_face_();
    for (HudDrawn* d : {burns_, rage_, chips_, xp_bar_, coins_}) d->queue_redraw();
    refresh_skills_();
    refresh_stick_tap_();
}

void Hud::refresh_skills_() {
    if (!built_) return;
    RunState* r = run_.get();
    if (!r) {
        spin_->hide();
        tape_->hide();
        layout_();
        return;
    }
    const bool tape_was = tape_->is_visible();
    spin_->set_visible(r->skill_active("spin") && r->day_running);
    tape_->set_visible(r->can_tape());
    if (tape_->is_visible() && !tape_was) tape_->pop();
    spin_->show_state(r->has_stick() ? static_cast<float>(r->spin_ratio()) : 0.0f, r->spin_left);
    tape_->show_state(1.0f);
    layout_();
}

void Hud::refresh_stick_tap_() {
    if (!built_) return;
    const RunState* r = run_.get();
    stick_tap_->set_visible(r && mode_ == RunState::MODE_DAY && !r->spare_sticks.empty() && r->day_running);
}

void Hud::refresh_zen_() {
    if (!built_ || mode_ != RunState::MODE_ZEN) return;
    const RunState* r = run_.get();
    if (!r) return;
    zen_->set_text(str_printf("Срезано: %d\nЛучшая серия: %d", r->cuts, r->best_combo));
}

void Hud::set_score_(bool) {
    if (const RunState* r = run_.get()) score_->set_text(std::to_string(r->score));
    fit_centre_texts_();
}

void Hud::set_mult_(int mult, bool pop) {
    mult_->set_text(mult > 1 ? str_printf("x%d", mult) : std::string());
    fit_centre_texts_();
    if (pop) pop_mult_();
}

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

void Hud::pop_mult_() {
    if (Tween* old = mult_tween_.get()) old->kill();
    mult_tween_ = {};
    if (!mult_->is_inside_tree()) return;
    Label* m = mult_;
    centre_->layout();  // the label has just got its text: place it before sizing the pop
    m->set_pivot_offset(m->get_size() * 0.5f);
    const float big = mult_pop_scale_();
    m->set_scale({big, big});
    m->set_rotation(-0.25f);
    Tween* t = m->create_tween();
    if (!t) return;
    mult_tween_ = Handle<Tween>(t);
    t->set_parallel(true);
    t->tween_property(
         m, [m] { return m->get_scale(); }, [m](glm::vec2 s) { m->set_scale(s); }, glm::vec2(1.0f), 0.4)
        ->set_trans(Trans::Back)
        ->set_ease(Ease::Out);
    t->tween_property(
         m, [m] { return m->get_rotation(); }, [m](float a) { m->set_rotation(a); }, 0.0f, 0.4)
        ->set_trans(Trans::Back)
        ->set_ease(Ease::Out);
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

void Hud::set_streak_(int combo) {
    streak_long_.clear();
    streak_short_.clear();
    if (combo >= 3) {
        streak_short_ = str_printf("серия %d", combo);
        streak_long_ = streak_short_;
        for (int step : RunState::COMBO_STEPS) {
            if (step > combo) {
                streak_long_ = str_printf("серия %d · до ×%d ещё %d", combo, RunState::mult_for(step), step - combo);
                break;
            }
        }
    }
    streak_->set_text(streak_long_);
    fit_centre_texts_();
}

// ---- Queries -----------------------------------------------------------------------------

std::string Hud::score_text() const { return score_ ? score_->get_text() : std::string(); }
std::string Hud::mult_text() const { return mult_ ? mult_->get_text() : std::string(); }
std::string Hud::streak_text() const { return streak_ ? streak_->get_text() : std::string(); }
std::string Hud::zen_text() const { return zen_ ? zen_->get_text() : std::string(); }
std::string Hud::mode_tag_text() const { return mode_tag_ ? mode_tag_->get_text() : std::string(); }
std::string Hud::exit_text() const { return exit_ ? exit_->get_text() : std::string(); }
std::string Hud::stamp_text() const {
    return stamp_ && stamp_->is_visible() ? stamp_->get_text() : std::string();
}
std::string Hud::level_text() const {
    const RunState* r = run_.get();
    return str_printf("Уровень %d", r ? shown_level_ : 1);
}
std::string Hud::coins_text() const {
    const RunState* r = run_.get();
    return str_printf("%d коп.", r ? r->coins : 0);
}

std::string Hud::rage_text() const {
    const RunState* r = run_.get();
    if (!r || !r->rage_active) return "Раж";
    return str_printf("Раж! %d с", static_cast<int>(std::ceil(r->rage_real_left() - 1e-9)));
}

// ---- The frame ---------------------------------------------------------------------------

void Hud::on_process(double delta) {
    running_time_ += delta;
    if (!built_) return;
    if (minimap_hidden != is_held("panel")) hold_news("panel", minimap_hidden);
    const bool map = mode_ == RunState::MODE_DAY && !minimap_hidden && minimap_->has_route();
    if (map != minimap_shown_) {
        minimap_shown_ = map;
        minimap_->set_visible(map);
        place_news_band_();
    }
    if (exit_armed_ > 0.0) {
        exit_armed_ = std::max(0.0, exit_armed_ - delta);
        if (exit_armed_ <= 0.0) refresh_exit_();
    }
    step_banner_(delta);
    burn_flash_ = std::max(0.0, burn_flash_ - delta);

    RunState* r = run_.get();
    if (!r) {
        edges_->set_visible(burn_flash_ > 0.0);
        if (burn_flash_ > 0.0) edges_->queue_redraw();
        return;
    }
    if (r->has_buff("tar") || r->has_buff("soda")) chips_->queue_redraw();
    if (r->rage_active || r->rage >= 0.75) rage_->queue_redraw();
    if (spin_->is_visible() && r->spin_left > 0.0) spin_->show_state(static_cast<float>(r->spin_ratio()), r->spin_left);
    step_xp_(delta);
    if (coin_flash_ > 0.0) {
        coin_flash_ = std::max(0.0, coin_flash_ - delta);
        coins_->queue_redraw();
    }
    step_rims_();
}

void Hud::step_xp_(double delta) {
    const RunState* r = run_.get();
    if (!r) return;
    xp_flash_ = std::max(0.0, xp_flash_ - delta);
    const double target = r->level_progress();
    if (shown_level_ < r->level) {
        shown_xp_ += 2.5 * delta;
        if (shown_xp_ >= 1.0) {
            shown_level_ = r->level;
            shown_xp_ = 0.0;
        }
    } else if (shown_level_ > r->level) {
        shown_level_ = r->level;
        shown_xp_ = target;
    } else {
        const double step = 1.5 * delta;
        shown_xp_ += std::clamp(target - shown_xp_, -step, step);
    }
    if (xp_flash_ > 0.0 || std::fabs(shown_xp_ - target) > 0.0005 || shown_level_ != r->level) xp_bar_->queue_redraw();
}

bool Hud::rims_wanted_() const {
    if (burn_flash_ > 0.0) return true;
    const RunState* r = run_.get();
    if (!r || mode_ == RunState::MODE_ZEN) return false;
    return r->has_buff("soda") || r->rage_active;
}

void Hud::step_rims_() {
    const bool wanted = rims_wanted_();
    edges_->set_visible(wanted);
    if (wanted || rims_were_visible_) edges_->queue_redraw();
    rims_were_visible_ = wanted;
}

// ---- Drawing -----------------------------------------------------------------------------

void Hud::paint_rage_(Canvas& c, glm::vec2 size) const {
    const RunState* r = run_.get();
    if (!r) return;
    const float w = std::min(RAGE_W, size.x);
    const CanvasRect frame{{(size.x - w) * 0.5f, 4.0f}, {w, RAGE_H}};
    c.draw_rect(frame, UiKit::INK);
    const CanvasRect inner{frame.position + 5.0f, frame.size - 10.0f};
    c.draw_rect(inner, {0.25f, 0.14f, 0.12f, 1.0f});
    const float t = static_cast<float>(running_time_);
    glm::vec4 fill = RAGE_RED;
    if (r->rage_active)
        fill = mixed(RAGE_RED, {1.0f, 0.9f, 0.3f, 1.0f}, 0.5f + 0.5f * std::sin(14.0f * t));
    else if (r->rage >= 0.75)
        fill = mixed(RAGE_RED, {1.0f, 0.7f, 0.2f, 1.0f}, 0.5f + 0.5f * std::sin(6.0f * t));
    const float share = std::clamp(static_cast<float>(r->rage), 0.0f, 1.0f);
    if (share > 0.0f) c.draw_rect({inner.position, {inner.size.x * share, inner.size.y}}, fill);
    const int parts = RunState::RAGE_CLEAN_CUTS;
    for (int i = 1; i < parts; ++i) {
        const float x = inner.position.x + inner.size.x * static_cast<float>(i) / static_cast<float>(parts);
        c.draw_line({x, inner.position.y}, {x, inner.position.y + inner.size.y}, {0.0f, 0.0f, 0.0f, 0.35f}, 2.0f);
    }
    text_in(c, *this, frame, rage_text(), 40.0f, HAlign::Center, UiKit::WHITE, 9.0f);
}

void Hud::paint_chips_(Canvas& c, glm::vec2 size) const {
    const RunState* r = run_.get();
    if (!r) return;
    std::vector<std::string> kinds;
    for (const char* k : {"tar", "soda"})
        if (r->has_buff(k)) kinds.push_back(k);
    const float radius = CHIP_SIDE * 0.5f;
    const float pitch = CHIP_SIDE + 40.0f;
    for (size_t i = 0; i < kinds.size(); ++i) {
        const std::string& k = kinds[i];
        const float x = size.x * 0.5f + (static_cast<float>(i) - 0.5f * static_cast<float>(kinds.size() - 1)) * pitch;
        const glm::vec2 centre(x, radius + 1.0f);
        c.draw_circle(centre, radius, UiKit::INK);
        c.draw_circle(centre, radius - 5.0f, k == "soda" ? glm::vec4(0.35f, 0.72f, 0.95f, 1.0f)
                                                         : glm::vec4(0.92f, 0.86f, 0.7f, 1.0f));
        FindArt::draw(c, k, centre, 0.8f * radius);
        const float ratio = std::clamp(static_cast<float>(r->buff_ratio(k)), 0.0f, 1.0f);
        if (ratio > 0.0f)
            c.draw_arc(centre, radius - 3.0f, -0.5f * PI, -0.5f * PI + 2.0f * PI * ratio,
                       std::max(3, static_cast<int>(48.0f * ratio)), UiKit::WHITE, 7.0f, true);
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
    const int n = std::max(1, r->max_burns);
    c.draw_rect({{7.0f, 0.0f}, {size.x - 14.0f, size.y - 3.5f}}, {0.07f, 0.07f, 0.1f, 0.62f});
    const float step = (size.x - 26.0f) / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        const glm::vec2 ctr(13.0f + step * (static_cast<float>(i) + 0.5f), 0.48f * size.y);
        const float rr = std::min(0.36f * step, 0.34f * size.y);
        const std::array<glm::vec2, 6> leaf{ctr + glm::vec2(0.0f, -1.25f * rr), ctr + glm::vec2(0.8f * rr, -0.2f * rr),
                                            ctr + glm::vec2(0.5f * rr, 0.8f * rr),  ctr + glm::vec2(0.0f, 1.1f * rr),
                                            ctr + glm::vec2(-0.5f * rr, 0.8f * rr), ctr + glm::vec2(-0.8f * rr, -0.2f * rr)};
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
    const float text_w = font ? font->measure(text, px) : 0.0f;
    const float block = 2.0f * r + 12.0f + text_w;
    const float x0 = lefty_ ? 4.0f : size.x - 4.0f - block;
    c.draw_style_box(purse_style().get(), {{x0 - 10.0f, 2.0f}, {block + 20.0f, h - 4.0f}});
    const float f = std::clamp(static_cast<float>(coin_flash_ / 0.6), 0.0f, 1.0f);
    FindArt::draw_coin(c, {x0 + r, h * 0.5f}, r * (1.0f + 0.3f * f));
    text_in(c, *this, {{x0 + 2.0f * r + 12.0f, 0.0f}, {text_w + 4.0f, h}}, text, px, HAlign::Left,
            mixed(UiKit::WHITE, LEVEL_GOLD, f), 11.0f);
}

void Hud::paint_edges_(Canvas& c, glm::vec2 size) const {
    auto rim = [&](glm::vec4 color, float strength, float band) {
        for (int i = 0; i < 6; ++i) {
            const float u = static_cast<float>(i) / 6.0f;
            const float inset = band * u;
            const float thick = band / 6.0f + 1.0f;
            const glm::vec4 col = with_alpha(color, strength * (1.0f - u) * (1.0f - u));
            const glm::vec2 lo(inset), span = size - 2.0f * inset;
            if (span.x <= 0.0f || span.y <= 0.0f) break;
            c.draw_rect({lo, {span.x, thick}}, col);
            c.draw_rect({{lo.x, lo.y + span.y - thick}, {span.x, thick}}, col);
            c.draw_rect({{lo.x, lo.y + thick}, {thick, span.y - 2.0f * thick}}, col);
            c.draw_rect({{lo.x + span.x - thick, lo.y + thick}, {thick, span.y - 2.0f * thick}}, col);
        }
    };
    if (burn_flash_ > 0.0) {
        const float q = static_cast<float>(burn_flash_ / BURN_EDGE_SEC);
        rim(BURN_RED, 0.55f * q * q, 150.0f);
    }
    const RunState* r = run_.get();
    if (!r || mode_ == RunState::MODE_ZEN) return;
    const float t = static_cast<float>(running_time_);
    if (r->has_buff("soda")) {
        const float fade = std::clamp(4.0f * static_cast<float>(r->buff_ratio("soda")), 0.0f, 1.0f);
        rim(SODA_BLUE, 0.28f * (0.75f + 0.25f * std::sin(7.0f * t)) * fade, 70.0f);
    }
    if (r->rage_active) rim(RAGE_RED, 0.32f * (0.7f + 0.3f * std::sin(11.0f * t)), 110.0f);
}
