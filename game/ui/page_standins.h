// page_standins.h: small stand-ins the title and pause pages use until their real parts land:
// a bare settings page with a back button (TODO: issue 25's SettingsPage replaces
// SettingsStandin), and the one-time setting application and statistics switch (TODO: issue
// 25's GameSettings::apply_all and Telemetry::shared replace apply_all_standin and
// share_standin). Each keeps the real part's names for what the pages call. Main thread only.
#pragma once
#include <string>

#include "engine/core/dict.h"
#include "engine/core/signal.h"
#include "engine/ui/control.h"

class RunState;
class TapButton;
class VoiceDirector;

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
