// title_screen.h: TitleScreen, the main menu over the live street: the title (or its softened
// variant), the subtitle, the grinning face, the age note, and the ways into the game (Resume,
// Play, the shed, zen, the daily run, settings), with the quit question that the main
// screen's back chain asks. The layout scene "scenes/ui/title" is this page's bare root; the
// children are built in code when it first enters the tree.
// Contract: owns no game state. It reads `run` (set by a creator, else the app-wide `Run`;
// may be missing) and tells the main screen what was chosen by signal; the main screen shows
// and hides it and decides. Keeps running while the game is paused. The class name
// "TitleScreen" is part of the interface (the statistics find the page by it). Times are
// scaled frame seconds. Main thread only.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/dict.h"
#include "engine/core/signal.h"
#include "engine/ui/control.h"

class Label;
class RunState;
class TapButton;
class VoiceDirector;
class HeroFace;
class SettingsPage;

class TitleScreen : public Control {
public:
    static const Dict& TITLE();  // {"text": "Бурьянобой", "bleep": "Бурьяногон"}
    static constexpr const char* LOCKED_HINT = "Пройди первый день.";
    static constexpr float MODE_H = 196.0f;
    static constexpr float MODE_PAD = 14.0f;  // a mode tile's lines keep this clear of its rim
    static constexpr double MODE_REFRESH_SEC = 0.5;

    TitleScreen();
    const char* get_class_name() const override { return "TitleScreen"; }

    RunState* run = nullptr;
    VoiceDirector* voice = nullptr;

    // The story day Play starts (0: none offered); refreshes a built page.
    void set_day(int day);
    void open_settings();
    // Shows the quit question (never in the browser build).
    void ask_quit();
    void close_quit();
    bool is_asking_quit() const;

    // The stored settings (their defaults without a run state) and the statistics switch.
    bool bleep() const;
    bool sound() const;
    bool lean() const;
    bool debug() const;
    int quality() const;
    bool share() const;

    Signal<> start_pressed;
    Signal<> resume_pressed;
    Signal<> zen_pressed;
    Signal<> daily_pressed;
    Signal<> shed_pressed;
    Signal<> quit_confirmed;
    Signal<std::string, Dict> setting_changed;  // every key but `share`, the value as stored
    Signal<bool> bleep_changed;
    Signal<bool> sound_changed;
    Signal<int> quality_changed;
    Signal<bool> lean_changed;
    Signal<bool> debug_changed;
    Signal<bool> share_changed;

    // --- read-only, for tests and the driver ---
    SettingsPage* get_settings() const { return settings_; }  // the main screen reads `visible`, calls back()
    TapButton* get_resume_button() const { return resume_; }
    TapButton* get_play_button() const { return play_; }
    TapButton* get_shed_button() const { return shed_; }
    TapButton* get_zen_button() const { return zen_; }
    TapButton* get_daily_button() const { return daily_; }
    TapButton* get_settings_button() const { return settings_button_; }
    TapButton* get_quit_stay_button() const { return quit_stay_; }
    TapButton* get_quit_yes_button() const { return quit_yes_; }
    Control* get_quit_layer() const { return quit_; }
    HeroFace* get_face() const { return face_; }
    std::string get_title_text() const;
    std::string get_zen_subtitle() const;
    std::string get_daily_subtitle() const;

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;

private:
    Dict setting_(std::string_view key) const;
    void build_();
    void build_content_();
    void build_quit_();
    std::unique_ptr<TapButton> make_mode_button_(const char* head, glm::vec4 color, Label** sub, Control** box);
    void refresh_();
    void refresh_modes_();
    void set_mode_texts_();
    void on_setting_changed_(const std::string& key, const Dict& value);

    bool built_ = false;
    int day_ = 0;
    double mode_left_ = MODE_REFRESH_SEC;

    Label* title_ = nullptr;
    HeroFace* face_ = nullptr;
    TapButton* resume_ = nullptr;
    TapButton* play_ = nullptr;
    TapButton* shed_ = nullptr;
    TapButton* zen_ = nullptr;
    TapButton* daily_ = nullptr;
    TapButton* settings_button_ = nullptr;
    Control* zen_box_ = nullptr;
    Control* daily_box_ = nullptr;
    Label* zen_sub_ = nullptr;
    Label* daily_sub_ = nullptr;
    SettingsPage* settings_ = nullptr;
    Control* quit_ = nullptr;
    TapButton* quit_stay_ = nullptr;
    TapButton* quit_yes_ = nullptr;
};
