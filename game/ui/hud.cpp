// hud.cpp: the HUD's life and building, play modes and exit arming, the run-state links and
// the readouts they set, the queries and the per-frame step. Layout is hud_layout.cpp, the
// gauges' drawing hud_gauges.cpp, the news half hud_news.cpp.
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

// The override is set to null for five state names one by one; a state left out of the list would
// keep the look the theme gives it.
void blank_styles(Control& c) {
    for (const char* name : {"normal", "hover", "pressed", "disabled", "focus"}) c.add_theme_stylebox_override(name, nullptr);
}

// Reads the modulate back and changes its alpha alone, so a tint already on the control survives.
void set_alpha(Control* c, float a) {
    glm::vec4 m = c->get_modulate();
    m.a = a;
    c->set_modulate(m);
}

}  // namespace

// ---- Life --------------------------------------------------------------------------------

Hud::Hud() : Control("Hud") { set_mouse_filter(MouseFilter::Ignore); }

// Our connections die with us (each has this HUD as its owner).
Hud::~Hud() = default;

RunState* Hud::get_run() const { return run_.get(); }
VoiceDirector* Hud::get_voice() const { return voice_.get(); }
DayDirector* Hud::get_director() const { return director_.get(); }
// Defined here and not in the header because turning a VBoxContainer pointer into a Control
// pointer needs the full class, which the header only forward-declares.
Control* Hud::get_centre() const { return centre_; }

// The order matters: build_ comes before the binds, because bind_run connects nothing until the
// elements exist. A run bound before the HUD entered the tree was only stored, so binding it again
// here is what links it. On a later entry build_ returns at once and bind_run first drops the
// links left from before.
void Hud::on_enter_tree() {
    set_mouse_filter(MouseFilter::Ignore);
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    build_();
    set_process(true);
    if (UiRoot* ui = get_ui_root()) {
        // The root is remembered with the connection id so that on_exit_tree disconnects from the
        // same root that was connected here.
        view_source_ = Handle<Node>(ui);
        view_conn_ = ui->view_resized.connect(this, [this](glm::vec2) { fit_to_view(); });
    }
    // The deferred call holds a handle instead of a raw this, since the HUD may be gone by the
    // time the call runs.
    Handle<Hud> self(this);
    defer_call([self] {
        if (Hud* h = self.get()) h->fit_to_view();
    });
    // run_set_ tells "bound to nothing on purpose" from "not bound yet". After bind_run(nullptr)
    // the search is skipped and the HUD stays without a run; only a HUD that was not bound looks
    // one up.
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

// The face's pictures are decoded as the HUD opens (a decode mid-day would stall a frame) and
// let go when it closes.
void Hud::on_visibility_changed() {
    // The face does not exist until build_ has run, and visibility can change before that.
    if (!face_) return;
    if (is_visible())
        face_->hold_every_picture();
    else
        face_->release_pictures();
}

// ---- Building ----------------------------------------------------------------------------

void Hud::build_() {
    // Entering the tree a second time must not make a second set of children or connect the taps
    // twice.
    if (built_) return;
    bubble_ = dynamic_cast<SpeechBubble*>(find_child("SpeechBubble", false));

    edges_ = make_child<HudDrawn>("Edges");
    // This and the other paint functions capture the raw this. They live inside children of the
    // HUD, so an element must not be handed to another parent that could outlive it.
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
    // A director bound before the build had no minimap to reach, so it is passed on here; with
    // none bound this is null.
    minimap_->set_source(director_.get());
    minimap_->tapped.connect(this, [this] { map_pressed.emit(); });

    stick_ = top_->make_child<StickIcon>();
    stick_->set_name("Stick");
    // The stick plate only shows the stick. Taps on it are taken by this separate button without
    // text or styles, so it can be switched off by refresh_stick_tap_ while the plate stays
    // visible.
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

    // The backing is a sibling of the centre column and not its child, since the VBoxContainer
    // would otherwise stack it as one more row. It therefore has to be refitted by hand whenever
    // the column's size changes, which the resized link below does.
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
    // The heights set below add up with this gap: 100 for the score row, 52 for the streak, 58 for
    // the rage bar and 130 for the chips make 340, and three gaps of 4 bring it to 352, which is
    // STRIP_H. Changing one of them means changing the others or STRIP_H.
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
    // The multiplier is blank at x1, so the fixed minimum height keeps the rows under it from
    // moving when the text comes and goes.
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

    // The id is both the button's skill and what picks the member it is stored in. Whatever is not
    // "spin" goes to tape_, so a third id here would overwrite the tape button's pointer.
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

    // The bubble comes from the scene and may be absent, so each use of it in this file tests for
    // null.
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

    // Set only once every element exists: the methods that test built_ use the element pointers
    // without further checks.
    built_ = true;
    refresh_exit_();
}

// ---- Modes -------------------------------------------------------------------------------

void Hud::set_mode(std::string_view mode, bool counted) {
    set_see_through_(false);
    // An unknown mode name falls back to the story day, so mode_ holds one of three known values
    // and the code below needs no error case.
    if (mode == RunState::MODE_ZEN || mode == RunState::MODE_DAILY)
        mode_ = std::string(mode);
    else
        mode_ = std::string(RunState::MODE_DAY);
    counted_ = counted;
    exit_armed_ = 0.0;
    // Before the build only the mode, the counted flag and the disarmed exit are stored. The
    // visibility below is applied by a call made once the elements exist.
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
    // In a day the map is not shown here, because on_process decides that from the route and
    // minimap_hidden; the other modes hide it at once.
    if (!day) minimap_->hide();
    // Takes over the map's real state, since on_process acts only on a difference. Going from a
    // day to zen stores false, so back in a day with a route the next frame sees true against
    // false and shows the map again.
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
    // The width starts at 260, or 780 when armed, and the cap further down leaves 52 units free on
    // both sides. In a view 800 wide the armed button gets at most 800 - 104 = 696. In a view too
    // narrow for that, or not sized yet, the cap stays at 260 and cannot go negative.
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
    // The width is applied first because the minimum height of a wrapped text depends on it; only
    // then can the height be asked for and set.
    exit_->set_size({w, EXIT_H});
    const float h = std::max(EXIT_H, exit_->get_combined_minimum_size().y);
    exit_->set_size({w, h});
    // The position is counted from the bottom edge, which stays 70 units above the view's end
    // whatever the height. In a view 1000 high, a height of 112 gives y = 818, and a taller button
    // gets a smaller y.
    exit_->set_position({x, size.y - EXIT_BOTTOM - h});
}

// Only a counted daily run asks for confirmation: the first tap arms the button for
// EXIT_CONFIRM_SEC and emits nothing, and a second tap in that time leaves. on_process runs the
// time down and restores the plain text. In the other cases one tap is enough.
void Hud::on_exit_tapped_() {
    if (mode_ == RunState::MODE_DAILY && counted_ && exit_armed_ <= 0.0) {
        exit_armed_ = EXIT_CONFIRM_SEC;
        refresh_exit_();
        return;
    }
    // Disarmed before the signal goes out, so a listener that changes the mode or takes the HUD
    // away finds no question left open.
    exit_armed_ = 0.0;
    refresh_exit_();
    exit_pressed.emit();
}

bool Hud::over_button(glm::vec2 screen_pos) const {
    if (!built_) return false;
    const UiRoot* ui = get_ui_root();
    const float scale = ui ? ui->get_view_scale() : 1.0f;
    // The element type is spelled out because the pointers are of different classes, and a bare
    // braced list could not deduce a common one.
    for (const Control* b : std::initializer_list<const Control*>{spin_, tape_, exit_, stick_tap_, minimap_, pause_}) {
        if (!b || !b->is_visible_in_tree()) continue;
        const CanvasRect r = b->get_global_rect();
        // The margin is added after scaling, so it stays 8 window pixels at any view scale. With a
        // scale of 2, a button from x = 100 to 150 catches 192 to 308, both ends included.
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
    // The unlink functions hold references to signals inside the old run state, so they may run
    // only while it is alive. If it is already gone, its signals went with it and the list is just
    // cleared.
    if (run_.get())
        for (auto& unlink : run_unlinks_) unlink();
    run_unlinks_.clear();
    run_ = Handle<RunState>(r);
    run_set_ = true;
    // Nothing is linked before the build, so the handlers below can use the elements without
    // testing them for null. on_enter_tree binds again once they exist.
    if (!r || !built_) {
        if (built_) {
            spin_->hide();
            tape_->hide();
        }
        return;
    }
    auto link = [this](auto& signal, auto fn) {
        const ConnectionId id = signal.connect(this, fn);
        // Captures the signal itself by reference, not the short-lived parameter, and so stays
        // valid as long as the run state does.
        run_unlinks_.push_back([&signal, id] { signal.disconnect(id); });
    };
    link(r->score_changed, [this] {
        set_score_(false);
        refresh_zen_();
    });
    link(r->combo_changed, [this](int combo, int mult) {
        refresh_zen_();
        // Zen has no multiplier on show, but the value is still remembered so that a later change
        // is compared with the real last one.
        if (mode_ == RunState::MODE_ZEN) {
            last_mult_ = mult;
            return;
        }
        // The label pops on a rise only: from 2 to 3 it does, from 3 back to 1 it does not.
        // last_mult_ must therefore be updated at the end, after the comparison and the news.
        const bool rose = mult > last_mult_;
        set_mult_(mult, rose);
        set_streak_(combo);
        rage_->queue_redraw();
        on_combo_news_(combo, mult, rose);
        last_mult_ = mult;
    });
    link(r->burns_changed, [this](int burns) {
        // Called while last_burns_ still holds the former count; moving the update at the end
        // above this line would hide the old value from it.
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
        // The centre column with the rage bar is hidden in zen, so there the start of rage brings
        // no stamp and no pop.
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
        // Other settings are ignored here, and a value that is not a boolean counts as off.
        if (key == "lefty") on_setting_(key, value.is_boolean() && value.get<bool>());
    });
    link(r->plaster_used, [this](int left) { on_plaster_used_(left); });

    // The remembered values start from the run's present state, so binding is not taken for a
    // change. A run bound at level 5 shows level 5 at once and does not fill the bar up from level
    // 1.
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
    // The old visibility is read before it is changed, because this method runs on many signals
    // and the tape button should pop only when it has just appeared.
    const bool tape_was = tape_->is_visible();
    spin_->set_visible(r->skill_active("spin") && r->day_running);
    tape_->set_visible(r->can_tape());
    if (tape_->is_visible() && !tape_was) tape_->pop();
    // Without a stick the ratio is forced to zero, so the button does not look ready.
    spin_->show_state(r->has_stick() ? static_cast<float>(r->spin_ratio()) : 0.0f, r->spin_left);
    tape_->show_state(1.0f);
    layout_();
}

void Hud::refresh_stick_tap_() {
    if (!built_) return;
    const RunState* r = run_.get();
    // The plate can be tapped only in a running story day with at least one spare stick to change
    // to.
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
    // The fit must follow every change of text in the centre, as the score, multiplier and streak
    // setters all do, because it works from the current strings.
    fit_centre_texts_();
}

void Hud::set_mult_(int mult, bool pop) {
    // A multiplier of 1 is shown as an empty text, not as "x1".
    mult_->set_text(mult > 1 ? str_printf("x%d", mult) : std::string());
    fit_centre_texts_();
    if (pop) pop_mult_();
}
void Hud::pop_mult_() {
    // A pop still under way is stopped first; two tweens writing the same scale and rotation would
    // fight each other.
    if (Tween* old = mult_tween_.get()) old->kill();
    mult_tween_ = {};
    if (!mult_->is_inside_tree()) return;
    Label* m = mult_;
    centre_->layout();  // the label has just got its text: place it before sizing the pop
    // The pivot goes to the label's middle so that it grows and turns in place and not around its
    // corner. It depends on the size, so it is set anew for each pop.
    m->set_pivot_offset(m->get_size() * 0.5f);
    const float big = mult_pop_scale_();
    m->set_scale({big, big});
    m->set_rotation(-0.25f);
    Tween* t = m->create_tween();
    if (!t) return;
    mult_tween_ = Handle<Tween>(t);
    // Scale and rotation run together over the same 0.4 seconds; without this the rotation would
    // wait for the scale to end.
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

// Below 3 the streak stays blank. From there two forms are prepared: the short one with the count,
// and the long one that adds the next multiplier and the hits still missing. If the next step is
// 10 and the combo 7, the long form says 3 more.
void Hud::set_streak_(int combo) {
    streak_long_.clear();
    streak_short_.clear();
    if (combo >= 3) {
        streak_short_ = str_printf("серия %d", combo);
        streak_long_ = streak_short_;
        for (int step : RunState::COMBO_STEPS) {
            // The first step above the combo is taken as the next one, so COMBO_STEPS must be in
            // ascending order. A combo equal to a step already looks to the one after it, and past
            // the last step the long form stays the same as the short.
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
// Like the other text queries, this gives an empty string before the build instead of failing on a
// null label.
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
    // Reports the level the bar has reached on screen, which trails the run's own level until
    // step_xp_ has filled the bar.
    return str_printf("Уровень %d", r ? shown_level_ : 1);
}
std::string Hud::coins_text() const {
    const RunState* r = run_.get();
    return str_printf("%d коп.", r ? r->coins : 0);
}

std::string Hud::rage_text() const {
    const RunState* r = run_.get();
    if (!r || !r->rage_active) return "Раж";
    // Rounds up so that the last part of a second still reads 1. The tiny subtraction absorbs
    // floating-point noise: 3.0000000005 gives 3 and not 4, while 2.4 still gives 3.
    return str_printf("Раж! %d с", static_cast<int>(std::ceil(r->rage_real_left() - 1e-9)));
}

// ---- The frame ---------------------------------------------------------------------------

void Hud::on_process(double delta) {
    running_time_ += delta;
    if (!built_) return;
    // minimap_hidden is a plain flag written from outside, so it is compared with the hold set
    // each frame and hold_news is called only when the two differ.
    if (minimap_hidden != is_held("panel")) hold_news("panel", minimap_hidden);
    const bool map = mode_ == RunState::MODE_DAY && !minimap_hidden && minimap_->has_route();
    // Visibility and the news band are touched only on a change, not every frame.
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
    // Runs down before the test for a run, since the burn rim works without one.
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
    // The purse is also redrawn on the frame where the flash reaches zero, so the last picture is
    // drawn without it.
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
            // Jumps straight to the run's level: a gain from 2 to 5 fills the bar once, not three
            // times.
            shown_level_ = r->level;
            shown_xp_ = 0.0;
        }
    } else if (shown_level_ > r->level) {
        // A level lower than the shown one is not animated; both values snap to the run's.
        shown_level_ = r->level;
        shown_xp_ = target;
    } else {
        const double step = 1.5 * delta;
        // The change is limited to one step either way, so it cannot overshoot: with a step of
        // 0.15 and 0.05 left to go, it lands on the target.
        shown_xp_ += std::clamp(target - shown_xp_, -step, step);
    }
    if (xp_flash_ > 0.0 || std::fabs(shown_xp_ - target) > 0.0005 || shown_level_ != r->level) xp_bar_->queue_redraw();
}

bool Hud::rims_wanted_() const {
    // The burn flash is tested first because it counts in zen and without a run, where the soda
    // and rage rims do not.
    if (burn_flash_ > 0.0) return true;
    const RunState* r = run_.get();
    if (!r || mode_ == RunState::MODE_ZEN) return false;
    return r->has_buff("soda") || r->rage_active;
}

void Hud::step_rims_() {
    const bool wanted = rims_wanted_();
    edges_->set_visible(wanted);
    // One more redraw is queued on the frame where the rims go off, which is why the former state
    // is kept in rims_were_visible_.
    if (wanted || rims_were_visible_) edges_->queue_redraw();
    rims_were_visible_ = wanted;
}
