// telemetry.h: Telemetry, the client of the game's anonymous play statistics. This first
// part holds the player's choice and the switches that keep statistics off: the state file
// `telemetry.cfg` in the user folder (`[privacy] share_play_data`, with the `[telemetry]`
// keys of the session counter beside it) and the pure off_reason.
// Contract: class-level only, never instanced; main thread only. shared() reads the file on
// every call; set_shared() loads it, changes only its own key and writes it back atomically
// through UserFiles (which syncs out on the web), so the other writer's keys stay and an
// opt-out is never lost. A missing or unreadable file reads as sharing on; write failures
// are ignored (UserFiles warns once).
// Left out for now: boot, the sink, sessions, events, batches and posting (issue 41 adds
// them here, keeping these calls as they are).
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

class UserFiles;

class Telemetry {
public:
    Telemetry() = delete;

    static constexpr std::string_view STATE_NAME = "telemetry.cfg";
    static constexpr std::string_view PRIVACY = "privacy";
    static constexpr std::string_view SHARE_KEY = "share_play_data";
    static constexpr std::string_view TELEMETRY = "telemetry";

    // The reasons off_reason gives, first match wins.
    static constexpr std::string_view REASON_SCRIPT = "script run";
    static constexpr std::string_view REASON_ENV = "QZT_TELEMETRY_OFF";
    static constexpr std::string_view REASON_WEBDRIVER = "a browser driven by a test";
    static constexpr std::string_view REASON_DEBUG = "debug build (TELEMETRY_DEBUG=1 to send)";
    static constexpr std::string_view REASON_HEADLESS = "headless run (TELEMETRY_DEBUG=1 to send)";

    // The player's choice: true when the file or the key is missing or unreadable.
    static bool shared();
    // Stores the player's choice, in every state (a switch that keeps statistics off now
    // does not stop the choice holding for later runs).
    static void set_shared(bool on);

    // Why a switch keeps statistics off, or "" when none does: `--script` or `-s` among the
    // arguments, or one naming a script file (ending in ".script"); QZT_TELEMETRY_OFF set to
    // anything but "" and "0"; a browser driven by automation; a debug build or a run
    // without a display, unless TELEMETRY_DEBUG is "1".
    static std::string off_reason(const std::map<std::string, std::string>& env,
                                  const std::vector<std::string>& args, bool debug_build, bool headless = false,
                                  bool webdriver = false);
    // off_reason for this process: its environment, user arguments, build, display and page.
    static std::string process_off_reason();

    // The state file's name in the user folder (STATE_NAME unless changed).
    static void set_state_path(std::string name);
    static const std::string& state_path();
    // The folder the state file lives in; nullptr: the process-wide user folder.
    static void set_files(UserFiles* files);

private:
    static UserFiles& files_();
};
