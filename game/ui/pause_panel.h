// pause_panel.h: PausePanel, the page that stops play in the middle of a story day, a zen walk
// or a daily run: play on, the settings, or home, where going home first asks with a text
// that tells what leaving costs in the mode being played. Made in code by the main screen,
// named "PausePanel", the topmost page.
// Contract: owns no game state. The main screen sets `run` and `voice` before it enters the
// tree (else the app-wide `Run` and `Voice`; either may be missing), calls open(play_mode)
// and back() from its back chain, and hears `resumed` and `home_pressed`, each emitted after
// the page hid itself (at most once per opening). The page shows its menu or its warning,
// never both; its own settings page lies over the menu while open. Keeps running while the
// game is paused. Main thread only.
#pragma once
#include <string>

#include "engine/core/signal.h"
#include "engine/ui/control.h"

class Label;
class RunState;
class SettingsPage;
class TapButton;
class VBoxContainer;
class VoiceDirector;

class PausePanel : public Control {
public:
    PausePanel();
    const char* get_class_name() const override { return "PausePanel"; }

    RunState* run = nullptr;
    VoiceDirector* voice = nullptr;

    // Shows the menu for the play mode ("day", "zen" or "daily").
    void open(const std::string& play_mode);
    // When shown: hides the page and its settings, then `resumed`.
    void resume();
    // When shown: the settings step back, or the warning returns to the menu, or resume().
    void back();
    bool is_open() const { return is_visible(); }
    bool is_asking() const;
    // What going home costs in the current mode.
    std::string loss_text() const;

    Signal<> resumed;
    Signal<> home_pressed;

    // --- read-only, for tests and the driver ---
    SettingsPage* get_settings() const { return settings_; }
    TapButton* get_play_on_button() const { return play_on_; }
    TapButton* get_settings_button() const { return settings_button_; }
    TapButton* get_home_button() const { return home_; }
    TapButton* get_stay_button() const { return stay_; }
    TapButton* get_go_home_button() const { return go_home_; }
    std::string get_head_text() const;
    std::string get_warning_text() const;
    const std::string& get_mode() const { return mode_; }

protected:
    void on_enter_tree() override;

private:
    void build_();
    void show_warning_(bool on);

    bool built_ = false;
    std::string mode_ = "day";
    Label* head_ = nullptr;
    VBoxContainer* menu_ = nullptr;
    VBoxContainer* warning_ = nullptr;
    Label* warning_text_ = nullptr;
    TapButton* play_on_ = nullptr;
    TapButton* settings_button_ = nullptr;
    TapButton* home_ = nullptr;
    TapButton* stay_ = nullptr;
    TapButton* go_home_ = nullptr;
    SettingsPage* settings_ = nullptr;
};
