// page_standins.h: small stand-ins the title, day-over and pause pages use until their real
// parts land: a framed face square (TODO: issue 24's HeroFace replaces FaceStandin), a bare
// settings page with a back button (TODO: issue 25's SettingsPage replaces SettingsStandin),
// and the one-time setting application and statistics switch (TODO: issue 25's
// GameSettings::apply_all and Telemetry::shared replace apply_all_standin and
// share_standin). Each keeps the real part's names for what the pages call. Main thread only.
#pragma once
#include <string>

#include "engine/core/dict.h"
#include "engine/core/signal.h"
#include "engine/ui/control.h"

class RunState;
class TapButton;
class VoiceDirector;

// TODO(issue 24): HeroFace. A sky square in an ink frame; green dabs while `zelenka` is on.
class FaceStandin : public Control {
public:
    FaceStandin();
    std::string base = "idle";
    bool glances = true;
    bool zelenka = false;
    void set_base(const std::string& expr) { base = expr; queue_redraw(); }
    void set_burns(int n) { burns_ = n; queue_redraw(); }
    int get_burns() const { return burns_; }

protected:
    void on_draw(Canvas& canvas) override;

private:
    int burns_ = 0;
};

// TODO(issue 25): SettingsPage. A full-screen page with its head and a back button.
class SettingsStandin : public Control {
public:
    SettingsStandin();
    RunState* run = nullptr;
    VoiceDirector* voice = nullptr;
    Signal<std::string, Dict> changed;
    Signal<bool> share_changed;
    void open(int at_tab = 0);
    void close() { hide(); }
    void back() { close(); }

protected:
    void on_enter_tree() override;

private:
    bool built_ = false;
};

// TODO(issue 25): GameSettings::apply_all(run, voice).
void apply_all_standin(RunState* run, VoiceDirector* voice);
// TODO(issue 25): Telemetry::shared().
bool share_standin();
