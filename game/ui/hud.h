// hud.h: Hud, the overlay of a running story day, zen walk or daily run: one full-screen 2D
// layer over the 3D view with the hero's face, burn leaves, XP bar and minimap on one side,
// the stick plate, purse and skill buttons on the other, the pause button, the centre strip
// (score, multiplier, streak, rage bar, buff chips; the zen counter instead in zen walks),
// the exit button and mode tag, the screen-edge rims, the news banners, the speech bubble
// and the big stamps. It owns no game state: it shows the run state, turns taps into its six
// signals and keeps display timers of its own.
// Contract: made once from the scene "scenes/ui/hud" (a Hud whose only child is the speech
// bubble, see make_speech_bubble); it builds every other element in code when it enters the
// tree, finds the app-wide `Run` and `Voice` there unless they were bound before, and works
// without either (gauges then draw nothing, only the burn flash rim can show). The main
// screen hands it the day director (set_minimap_source) and writes minimap_hidden every step.
// Sizes are HUD units: view units divided by the wide-screen fit's scale (1 on narrow views);
// times are the scaled frame time (slowed by hitstop and the rage slow motion). The HUD
// updates while hidden, so its timers run on behind other pages. Showing it decodes every face
// picture (HeroFace::hold_every_picture), hiding it lets them go. Main thread only.
// The class is split by concern: hud.cpp (life and building, modes and exit arming, the
// run-state links and the readouts they set, queries, the per-frame step), hud_layout.cpp
// (the safe top, the wide-screen fit, the layout for either hand, the centre backing, the fit
// of the centre's texts and of the multiplier's pop, the stamp line, the news band),
// hud_gauges.cpp (HudDrawn, the pause button, and the drawing of the rage bar, chips, burn
// leaves, XP bar, purse and rims) and hud_news.cpp (banners, holds, stamps, face reactions,
// the director and voice links, the flavour of hero lines, the glance side and the
// see-through centre).
// The village minimap is its own class (village_minimap.h).
#pragma once
#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/handle.h"
#include "engine/core/signal.h"
#include "engine/ui/control.h"
#include "game/ui/tap_button.h"

class DayDirector;
class GridContainer;
class HBoxContainer;
class HeroFace;
class Label;
class PanelContainer;
class RunState;
class SkillButton;
class SpeechBubble;
class StarRow;
class StickIcon;
class Tween;
class VBoxContainer;
class VillageMinimap;
class VoiceDirector;
struct StretchReport;

// A Control that draws through a function; the HUD's gauges are these.
class HudDrawn : public Control {
public:
    explicit HudDrawn(std::string name);
    const char* get_class_name() const override { return "HudDrawn"; }
    std::function<void(Canvas&, glm::vec2)> paint;  // canvas, own size
    int get_draw_count() const { return draws_; }

protected:
    void on_draw(Canvas& canvas) override;

private:
    int draws_ = 0;
};

// The round pause button: an ink ring, a paper disc lightened under the pointer, two bars.
class HudPauseButton : public TapButton {
public:
    HudPauseButton();
    const char* get_class_name() const override { return "HudPauseButton"; }

protected:
    void on_draw(Canvas& canvas) override;
    void on_mouse_enter() override { queue_redraw(); }
    void on_mouse_exit() override { queue_redraw(); }
};

// One news banner. Decided by the HUD's event handlers (and show_banner / show_stretch).
struct NewsBanner {
    struct Cell {
        std::string value;
        std::string word;
        std::optional<glm::vec4> color;  // white when none
    };
    std::string title;
    std::string text;  // the full wording, kept in the log
    glm::vec4 color{1.0f};
    int stars = -1;    // -1: no star row
    std::optional<std::string> show_text;  // shown instead of text when set, even empty
    std::vector<Cell> cells;               // a banner with cells is a stretch strip

    bool is_strip() const { return !cells.empty(); }
};

class Hud : public Control {
public:
    // ---- Layout (HUD units) ------------------------------------------------------------
    static constexpr float EDGE_X = 44.0f;
    static constexpr float EDGE_TOP = 64.0f;
    static constexpr float GAP = 14.0f;
    static constexpr float FACE_SIDE = 220.0f;
    static constexpr float LEVEL_H = 52.0f;
    static constexpr float STICK_W = 200.0f;
    static constexpr float STICK_H = 200.0f;
    static constexpr float COINS_W = 240.0f;
    static constexpr float COINS_H = 60.0f;
    static constexpr float BURNS_H = 44.0f;
    static constexpr float PAUSE_SIDE = 104.0f;
    static constexpr float MAP_W = FACE_SIDE;
    static constexpr float MAP_H = 270.0f;
    static constexpr float STRIP_H = 352.0f;
    static constexpr float CHIP_SIDE = 84.0f;
    static constexpr float RAGE_W = 400.0f;
    static constexpr float RAGE_H = 50.0f;
    static constexpr float BUBBLE_MAX_W = 1000.0f;
    static constexpr float EXIT_W = 260.0f;
    static constexpr float EXIT_ARMED_W = EXIT_W + 520.0f;
    static constexpr float EXIT_H = 112.0f;
    static constexpr float EXIT_BOTTOM = 70.0f;
    static constexpr float BUTTON_MARGIN_PX = 8.0f;  // over_button's grown rectangles
    static constexpr double EXIT_CONFIRM_SEC = 3.0;
    static constexpr double BURN_EDGE_SEC = 1.0;
    static constexpr float WIDE_SCALE = 1.5f;
    static constexpr glm::vec2 WIDE_MARGIN{0.022f, 0.03f};  // shares of the view's width, height
    static constexpr float SAFE_TOP_MAX = 160.0f;
    // The centre stack fills STRIP_H exactly: the score row, 4, the streak (52), 4, the rage
    // bar (RAGE_H + 8), 4 and the chips with their seconds under them.
    static constexpr float SCORE_PX = 86.0f;
    static constexpr float SCORE_ROW_H = 100.0f;
    static constexpr float CHIPS_H = CHIP_SIDE + 46.0f;
    static constexpr float STAMP_OUTLINE = 22.0f;
    static constexpr float MULT_PX = 84.0f;
    static constexpr float STREAK_PX = 42.0f;
    static constexpr float STREAK_MIN_PX = 30.0f;  // below it the streak takes its short form
    static constexpr float CENTRE_PAD = 8.0f;      // the centre's texts inside their backing

    // ---- Colours ----------------------------------------------------------------------
    static constexpr glm::vec4 LEVEL_GOLD{1.0f, 0.8f, 0.15f, 1.0f};
    static constexpr glm::vec4 STICK_GREEN{0.6f, 1.0f, 0.45f, 1.0f};
    static constexpr glm::vec4 SODA_BLUE{0.45f, 0.8f, 1.0f, 1.0f};
    static constexpr glm::vec4 RAGE_RED{1.0f, 0.36f, 0.08f, 1.0f};
    static constexpr glm::vec4 BURN_RED{0.9f, 0.08f, 0.04f, 1.0f};
    static constexpr glm::vec4 NEWS_BG{0.08f, 0.07f, 0.1f, 0.9f};
    static constexpr glm::vec4 MULT_GOLD{1.0f, 0.82f, 0.2f, 1.0f};
    static constexpr glm::vec4 STREAK_CREAM{1.0f, 0.95f, 0.8f, 1.0f};
    static constexpr glm::vec4 ZEN_CREAM{1.0f, 0.96f, 0.82f, 1.0f};

    // ---- News ---------------------------------------------------------------------------
    static constexpr double BANNER_SEC = 2.8;
    static constexpr double STRETCH_SEC = 4.2;
    static constexpr int BANNER_QUEUE = 4;
    static constexpr int BANNER_LOG = 32;
    static constexpr std::array<int, 3> MILESTONES{10, 25, 50};
    static const std::vector<std::string>& GRIN_EVENTS();
    static const std::vector<std::string>& LAUGH_EVENTS();
    static const std::vector<std::string>& WOW_EVENTS();
    static const std::vector<std::string>& PAIN_EVENTS();
    static const std::vector<std::string>& SAD_EVENTS();
    static const std::vector<std::string>& RAGE_EVENTS();
    // Every event the face reacts to, for the lines file's check.
    static std::vector<std::string> reaction_events();

    Hud();
    ~Hud() override;
    const char* get_class_name() const override { return "Hud"; }

    // ---- Signals (button taps) --------------------------------------------------------
    Signal<> spin_pressed;
    Signal<> tape_pressed;
    Signal<> stick_pressed;
    Signal<> exit_pressed;  // in a counted daily run only on a second tap while armed
    Signal<> map_pressed;
    Signal<> pause_pressed;

    // Written by the main screen every step: the encounter panel is visible.
    bool minimap_hidden = false;

    // ---- Binding ------------------------------------------------------------------------
    // Drops the previous run state's links, connects the new one's and refreshes every
    // readout. With none (or before the HUD is built) it only hides the skill buttons.
    void bind_run(RunState* r);
    // The voice's line_started to the face reaction, then the speech bubble to the same voice.
    void bind_voice(VoiceDirector* v);
    // Stores the director, makes it the minimap's source and connects its news signals and
    // its strike player's strike_bounced, once per director.
    void bind_director(DayDirector* day);
    void set_minimap_source(DayDirector* day) { bind_director(day); }

    // ---- Modes and controls -------------------------------------------------------------
    // "day", "zen" or "daily"; resets the exit arming, the see-through centre and the news.
    void set_mode(std::string_view mode, bool counted = false);
    // The screen point (window pixels) lies on a visible button's rectangle grown by 8 px.
    bool over_button(glm::vec2 screen_pos) const;
    void refuse_spin();

    // ---- News ---------------------------------------------------------------------------
    // Adds or removes one hold reason (encounter, fork, map, pause, panel); a set, not a count.
    void hold_news(const std::string& reason, bool on);
    void show_banner(const std::string& title, const std::string& text, glm::vec4 color = glm::vec4(1.0f),
                     int stars = -1);
    void show_stretch(const StretchReport& report);
    void stamp(const std::string& text, glm::vec4 color = RAGE_RED, double big = 1.0);
    // The burn rim for BURN_EDGE_SEC; the director calls it when a weed stings the hero.
    void flash_burn();
    void set_face(const std::string& expr, double sec = 1.0);
    // The face's answer to a street event's end (garden, geese, watchman); the director's
    // street events (DayDirector::get_events) are linked here once they exist.
    void street_event_finished(const std::string& id, const std::string& result);

    // ---- Queries (for inspection) -------------------------------------------------------
    const std::string& mode() const { return mode_; }
    bool is_counted() const { return counted_; }
    bool is_lefty() const { return lefty_; }
    bool is_built() const { return built_; }
    RunState* get_run() const;
    VoiceDirector* get_voice() const;
    DayDirector* get_director() const;
    HeroFace* get_face() const { return face_; }
    StickIcon* get_stick_plate() const { return stick_; }
    TapButton* get_stick_tap() const { return stick_tap_; }
    SkillButton* get_spin_button() const { return spin_; }
    SkillButton* get_tape_button() const { return tape_; }
    TapButton* get_exit_button() const { return exit_; }
    TapButton* get_pause_button() const { return pause_; }
    VillageMinimap* get_minimap() const { return minimap_; }
    HudDrawn* get_xp_bar() const { return xp_bar_; }
    HudDrawn* get_purse() const { return coins_; }
    HudDrawn* get_rage_bar() const { return rage_; }
    HudDrawn* get_chips() const { return chips_; }
    HudDrawn* get_burn_leaves() const { return burns_; }
    HudDrawn* get_edges() const { return edges_; }
    PanelContainer* get_banner() const { return banner_; }
    SpeechBubble* get_bubble() const { return bubble_; }
    Control* get_centre() const;
    Control* get_centre_back() const { return centre_back_; }
    Label* get_stamp_label() const { return stamp_; }
    std::string score_text() const;
    std::string mult_text() const;
    std::string streak_text() const;
    std::string zen_text() const;
    std::string mode_tag_text() const;
    std::string exit_text() const;
    std::string stamp_text() const;  // empty while the stamp is hidden
    std::string level_text() const;  // "Уровень %d"
    std::string coins_text() const;  // "%d коп."
    std::string rage_text() const;   // "Раж! %d с" while rage is on, else "Раж"
    int shown_level() const { return shown_level_; }
    double shown_xp() const { return shown_xp_; }
    double exit_armed_left() const { return exit_armed_; }
    double get_running_time() const { return running_time_; }
    // The news band's top and sides as last placed (HUD units).
    float news_top() const { return band_top_; }
    float news_left() const { return band_left_; }
    float news_right() const { return band_right_; }
    float stamp_line() const;
    // HUD y under the lowest signpost board the walker sees standing at a fork.
    float fork_boards_bottom() const;

    bool is_news_held() const { return !holds_.empty(); }
    bool is_held(const std::string& reason) const { return holds_.count(reason) > 0; }
    // Title, a line break and text while a banner shows; empty otherwise.
    std::string banner_text() const;
    const std::deque<NewsBanner>& banner_log() const { return log_; }
    const std::deque<NewsBanner>& banner_queue() const { return queue_; }
    double banner_time() const { return banner_time_; }
    double is_flashing() const { return burn_flash_; }  // seconds of burn flash left
    float bottom_edge() const;
    // The flavour given to the speech bubble: (speaker, text) -> text shown.
    std::string flavour(const std::string& speaker, const std::string& text) const;
    // -1, 0 or +1: the side of the nearest standing weed on screen.
    float glance_side() const;
    float see_through_target() const { return see_target_; }

    // The safe top in view units and the wide-screen fit (exposed for the checks).
    float safe_top() const;
    void fit_to_view();

protected:
    void on_enter_tree() override;
    void on_exit_tree() override;
    void on_process(double delta) override;
    void on_resized() override;
    void on_visibility_changed() override;

private:
    // -- building, modes, run links (hud.cpp), layout (hud_layout.cpp), gauges (hud_gauges.cpp)
    void build_();
    void layout_();
    void place_news_band_();
    void refresh_all_();
    void refresh_skills_();
    void refresh_stick_tap_();
    void refresh_zen_();
    void refresh_exit_();
    void refit_centre_back_();
    void fit_centre_texts_();
    float centre_text_room_() const;
    void set_score_(bool pop);
    void set_mult_(int mult, bool pop);
    void set_streak_(int combo);
    void pop_mult_();
    float mult_pop_scale_() const;
    void on_exit_tapped_();
    void step_xp_(double delta);
    void step_rims_();
    void paint_rage_(Canvas& c, glm::vec2 size) const;
    void paint_chips_(Canvas& c, glm::vec2 size) const;
    void paint_burns_(Canvas& c, glm::vec2 size) const;
    void paint_xp_(Canvas& c, glm::vec2 size) const;
    void paint_coins_(Canvas& c, glm::vec2 size) const;
    void paint_edges_(Canvas& c, glm::vec2 size) const;
    bool rims_wanted_() const;
    void on_setting_(const std::string& key, bool value);

    // -- news, stamps and reactions (hud_news.cpp)
    void queue_banner_(NewsBanner b);
    void put_up_(const NewsBanner& b);
    void step_banner_(double delta);
    void yield_banner_();
    void clear_news_();
    void set_base_face_();
    void remember_stick_();
    void on_combo_news_(int combo, int mult, bool rose);
    void on_burns_news_(int burns);
    void on_stick_news_();
    void on_level_up_(int level);
    void on_stick_found_(const std::string& id, const std::string& how);
    void on_find_taken_(const std::string& kind);
    void on_plaster_used_(int left);
    void on_belly_ache_();
    void on_stretch_scored_(int index, int stars, int coins);
    void on_line_started_(const std::string& id, const std::string& text, double duration);
    void on_encounter_done_(const std::string& id, const std::string& outcome);
    void link_events_();
    void set_see_through_(bool on);
    void place_stamp_();

    bool built_ = false;
    Handle<RunState> run_;
    Handle<VoiceDirector> voice_;
    Handle<DayDirector> director_;
    Handle<DayDirector> linked_director_;
    Handle<Node> linked_events_;  // the street events whose `finished` we hear (linked once)
    bool run_set_ = false, voice_set_ = false;  // bound before entering the tree
    std::vector<std::function<void()>> run_unlinks_;
    std::vector<std::function<void()>> director_unlinks_;
    ConnectionId voice_conn_ = 0;
    ConnectionId view_conn_ = 0;
    Handle<Node> view_source_;

    // State of the gauges.
    std::string mode_{"day"};
    bool counted_ = false;
    double exit_armed_ = 0.0;
    double running_time_ = 0.0;
    bool lefty_ = false;
    double shown_xp_ = 0.0;
    int shown_level_ = 1;
    double xp_flash_ = 0.0;
    double coin_flash_ = 0.0;
    int last_mult_ = 1;
    std::string streak_long_, streak_short_;  // the streak's two forms; the fit picks one
    double burn_flash_ = 0.0;
    bool rims_were_visible_ = false;
    bool minimap_shown_ = false;
    Handle<Tween> mult_tween_;

    // State of the news.
    std::set<std::string> holds_;
    std::deque<NewsBanner> queue_;
    std::deque<NewsBanner> log_;
    double banner_time_ = 0.0;
    double banner_duration_ = 0.0;
    bool banner_is_strip_ = false;
    NewsBanner banner_entry_;
    int banner_serial_ = 0;
    Handle<Tween> yield_tween_;
    Handle<Tween> stamp_tween_;
    Handle<Tween> see_tween_;
    float see_target_ = 1.0f;
    int last_burns_ = 0;
    std::string stick_id_;
    int stick_hp_ = 0;
    bool stick_stub_ = false;
    int sticks_found_ = 0;
    float band_top_ = 0.0f, band_left_ = 0.0f, band_right_ = 0.0f;

    // Elements (children; null before build).
    HudDrawn* edges_ = nullptr;
    Control* top_ = nullptr;
    HeroFace* face_ = nullptr;
    HudDrawn* burns_ = nullptr;
    HudDrawn* xp_bar_ = nullptr;
    VillageMinimap* minimap_ = nullptr;
    StickIcon* stick_ = nullptr;
    TapButton* stick_tap_ = nullptr;
    HudDrawn* coins_ = nullptr;
    HudPauseButton* pause_ = nullptr;
    Control* centre_back_ = nullptr;
    VBoxContainer* centre_ = nullptr;
    HBoxContainer* score_row_ = nullptr;
    Label* score_ = nullptr;
    Label* mult_ = nullptr;
    Label* streak_ = nullptr;
    HudDrawn* rage_ = nullptr;
    HudDrawn* chips_ = nullptr;
    Label* zen_ = nullptr;
    PanelContainer* banner_ = nullptr;
    VBoxContainer* banner_box_ = nullptr;
    Label* banner_title_ = nullptr;
    StarRow* banner_stars_ = nullptr;
    GridContainer* banner_cells_ = nullptr;
    Label* banner_body_ = nullptr;
    SkillButton* spin_ = nullptr;
    SkillButton* tape_ = nullptr;
    SpeechBubble* bubble_ = nullptr;
    TapButton* exit_ = nullptr;
    Label* mode_tag_ = nullptr;
    Label* stamp_ = nullptr;
};
