// main_screen.h: MainScreen, the root of the main scene "scenes/main", the scene the game
// starts in. At start-up it loads the profile, applies the settings, fits the browser
// picture, creates the one DayDirector and every page of the interface, adds the title
// camera, connects the signals between them and shows the title. Then it moves the game
// between the screen states (title, day, walk home, evening, day over, daily), steps the
// director once a frame, fades the screen, answers the back key and the app's lifecycle
// notices, keeps a slow browser playable and drifts the title camera.
// Contract: one per program, main thread only. It owns the director and the pages for its
// whole life; pages are shown and hidden, never rebuilt. The app-wide `Run` and `Voice` are
// looked up when it enters the tree and may be missing (then nothing is loaded or saved).
// Every handler checks the state it expects and does nothing in any other. Times are the
// tree's scaled frame seconds.
// The class is split: main_screen.cpp (start-up, wiring, settings, the dump sections and the
// browser picture), main_screen_states.cpp (screen states, the step, the back chain, the
// title view and the slow-browser watch).
#pragma once
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/handle.h"
#include "engine/core/node.h"
#include "engine/input/input_receiver.h"
#include "engine/math/transform_3d.h"
#include "game/meta/run_state.h"

class Camera3D;
class CanvasLayer;
class ColorRect;
class Control;
class DailyPanel;
class DayDirector;
class DayOverPanel;
class EncounterPanel;
class EveningScene;
class Hud;
class Label;
class PausePanel;
class SceneRegistry;
class ShedPanel;
class SwipeHint;
class TitleScreen;
class VillageMapPage;
class VoiceDirector;

class MainScreen : public Node, public InputReceiver {
public:
    enum class State { Title, Day, ToEvening, Evening, DayOver, Daily };
    static const char* state_name(State s);  // "TITLE", "DAY", "TO_EVENING", ...

    static constexpr const char* SCENE = "scenes/main";
    static constexpr double HOME_SEC = 2.6;
    static constexpr double HOME_FADE_SEC = 0.9;
    static constexpr double FADE_IN_SEC = 0.45;
    static constexpr double ZEN_VOICE_DB = -6.0;
    static constexpr double TITLE_LIGHT = 0.62;
    static constexpr double SLOW_FPS = 48.0;
    static constexpr double SLOW_SEC = 3.0;
    static constexpr double DEBUG_EVERY_SEC = 0.25;
    static constexpr float TITLE_FOV = 62.0f;

    MainScreen();
    ~MainScreen() override;
    const char* get_class_name() const override { return "MainScreen"; }

    // ---- Fields ---------------------------------------------------------------------
    // When true the main screen neither steps itself nor pauses on focus loss (tests step).
    bool manual_clock = false;
    bool day_preview = true;  // the route preview when a village day starts
    State state = State::Title;
    Handle<RunState> run;
    Handle<VoiceDirector> voice;
    DayDirector* director = nullptr;
    TitleScreen* title = nullptr;
    DayOverPanel* day_over = nullptr;
    DailyPanel* daily_panel = nullptr;
    PausePanel* pause = nullptr;
    SwipeHint* hint = nullptr;
    Label* debug_label = nullptr;
    Hud* hud = nullptr;  // from "scenes/ui/hud"; a day plays without it when the scene is missing
    EncounterPanel* encounter = nullptr;  // from "scenes/ui/encounter", or made in code
    EveningScene* evening = nullptr;  // from "scenes/ui/evening", or made here when it is missing
    ShedPanel* shed = nullptr;
    VillageMapPage* map_page = nullptr;  // the day map, the route preview and the profile map
    // The last record handed to a page.
    DaySummary summary;
    DailyResult daily_summary;
    ZenTally zen_summary;

    // ---- Queries ----------------------------------------------------------------------
    int next_day() const;
    int draw_calls() const;
    double get_fade_alpha() const { return fade_alpha_; }
    double get_home_time() const { return home_; }
    Camera3D* get_title_camera() const { return title_camera_; }
    bool is_paused() const;
    bool is_ready() const { return ready_; }
    // Every button that shows and takes a tap now, topmost page first: {text, class, name, rect} with
    // the rectangle [x, y, w, h] in window pixels (the dump's "buttons").
    Dict visible_buttons() const;

    // ---- Operations -------------------------------------------------------------------
    void start_day(int index, bool preview = true);
    void resume_day();
    void start_zen();
    void start_daily();
    void open_daily();
    void open_shed();
    void open_day_map();
    void open_pause();
    void open_settings();
    void close_pause();
    void go_back();
    void step(double delta);
    // The slow-browser watch for one frame at the given frame rate (the per-frame update
    // passes the App's). Acts only in the browser build (the `web` feature tag).
    void watch_speed(double delta, double fps);
    bool is_light_forced() const { return light_done_; }

    // The main scene's registration ("scenes/main").
    static void register_scene(SceneRegistry& scenes);

protected:
    void on_enter_tree() override;
    void on_ready() override;
    void on_exit_tree() override;
    void on_process(double delta) override;
    void on_input(const InputEvent& event) override;

private:
    // -- start-up (main_screen.cpp)
    void build_ui_();
    void connect_signals_();
    void apply_start_settings_();
    void on_setting_(const std::string& key, const Dict& value);
    void fit_web_resolution_();
    void add_dump_sections_();
    void refresh_debug_(double delta);
    void place_debug_();  // the counters' size and corner for the view now
    std::unique_ptr<ColorRect> black_rect_(const char* name) const;

    // -- states (main_screen_states.cpp)
    void to_street_(const std::string& scene);
    void show_title_();
    void show_daily_(const DailyResult& result);
    void open_evening_();
    void on_title_start_();
    void on_title_zen_();
    void on_shed_start_();
    void on_shed_closed_();
    void on_day_finished_();
    void on_day_lost_(const std::string& reason);
    void on_stretch_started_(int index);
    void on_hud_exit_();
    void leave_run_();
    void on_map_closed_();
    void on_pause_resumed_();
    void on_pause_home_();
    void on_evening_finished_();
    void on_retry_();
    void on_daily_back_();
    void on_quit_();
    void on_focus_lost_();
    void title_view_(bool on);
    void drift_title_(double delta);
    void place_title_camera_();
    void fade_in_();
    void set_touch_(bool on);
    // The HUD's calls, each skipped without a HUD.
    void hud_show_(bool on);
    void hud_mode_(const std::string& mode, bool counted = false);
    void hud_hold_(const std::string& reason, bool on);

    CanvasLayer* ui_ = nullptr;
    ColorRect* fade_rect_ = nullptr;
    ColorRect* blink_rect_ = nullptr;
    Camera3D* title_camera_ = nullptr;
    Transform3D title_base_;
    bool title_on_ = false;
    double drift_time_ = 0.0;
    double fade_alpha_ = 0.0;
    double fade_left_ = 0.0;
    double home_ = 0.0;
    double debug_left_ = 0.0;
    double slow_ = 0.0;
    bool light_done_ = false;
    bool ready_ = false;
    int dump_screen_ = 0;
    int dump_buttons_ = 0;
    int dump_render_ = 0;
};
