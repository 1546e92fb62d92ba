// telemetry.h: Telemetry, the client of the game's anonymous play statistics. It decides once
// at boot whether statistics are on (and why not), keeps the player's choice, an install id
// and a session counter in `telemetry.cfg` in the user folder, checks event names, cleans
// parameters, queues events with the default parameters and hands them in batches of at most
// 25 to the transport: the page's beacon in the browser, elsewhere the poster the telemetry
// node installs (TelemetryNode, telemetry_node.h). It also folds a session's foreground time
// across app pauses and starts a new session after a long absence.
// Contract: class-level only, never instanced; main thread only. Every call is safe before
// boot, while off and while on; what cannot be done is skipped quietly. Accepting an event
// does no file or network work; the state file is written at a session start and on a change
// of the player's choice, atomically through UserFiles (which syncs out on the web). Every
// write loads the file first and changes only its own keys. Times: monotonic milliseconds
// (clocks::ticks_msec), unix seconds and microseconds for the wire.
// Where batches go: only https://<host>/mp/collect of data/telemetry_config.json, a packaged
// file; an empty value there means off. Nothing at run time (environment, arguments, user
// folder) can change the target; only a test's use_test_config may name a collector, and only
// on 127.0.0.1. The collect URL carries the secret and is never logged.
// Verbose lines ("[telemetry] ...", TELEMETRY_DEBUG=1) go to the log; nothing else is said.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/dict.h"

class UserFiles;

class Telemetry {
public:
    Telemetry() = delete;

    enum class Sink { Off, Send, Capture };
    // A function of (URL, body) that posts one batch; returns at once.
    using Poster = std::function<void(const std::string& url, const std::string& body)>;

    static constexpr std::string_view CONFIG_PATH = "data/telemetry_config.json";
    static constexpr std::string_view PATH = "/mp/collect";
    static constexpr size_t MAX_NAME = 40;
    static constexpr size_t MAX_PARAMS = 25;
    static constexpr size_t MAX_STRING = 100;
    static constexpr size_t MAX_BATCH = 25;
    static constexpr size_t MAX_QUEUE = 200;
    static constexpr double FLUSH_SEC = 10.0;
    static constexpr double SESSION_GAP_SEC = 1800.0;
    static constexpr int64_t MAX_ENGAGEMENT_MSEC = 600000;
    static constexpr int MAX_FLUSH_BATCHES = 8;

    static constexpr std::string_view STATE_NAME = "telemetry.cfg";
    static constexpr std::string_view PRIVACY = "privacy";
    static constexpr std::string_view SHARE_KEY = "share_play_data";
    static constexpr std::string_view TELEMETRY = "telemetry";
    static constexpr std::string_view INSTALL_KEY = "install_id";
    static constexpr std::string_view SESSIONS_KEY = "sessions";

    // The reasons off_reason gives, first match wins.
    static constexpr std::string_view REASON_SCRIPT = "script run";
    static constexpr std::string_view REASON_ENV = "QZT_TELEMETRY_OFF";
    static constexpr std::string_view REASON_WEBDRIVER = "a browser driven by a test";
    static constexpr std::string_view REASON_DEBUG = "debug build (TELEMETRY_DEBUG=1 to send)";
    static constexpr std::string_view REASON_HEADLESS = "headless run (TELEMETRY_DEBUG=1 to send)";
    // The other ways to be off.
    static constexpr std::string_view REASON_NOT_BOOTED = "not booted";
    static constexpr std::string_view REASON_OPTED_OUT = "player opted out";
    static constexpr std::string_view REASON_NO_CONFIG = "no config (data/telemetry_config.json)";

    // One event as the capture mode keeps it.
    struct Captured {
        std::string name;
        OrderedDict params;
    };
    // One batch as the capture replay records it instead of sending.
    struct Post {
        std::string url;
        std::string body;
    };

    // Decides on/off once per process; later calls do nothing. An empty `env` reads
    // QZT_TELEMETRY_OFF and TELEMETRY_DEBUG from the process (or a test config's env), an
    // empty `args` the process's user arguments.
    static void boot(const std::map<std::string, std::string>& env = {}, const std::vector<std::string>& args = {});
    // Offers one event: dropped while off or when the name is not valid; else cleaned,
    // given the default parameters and queued (or captured).
    static void event(std::string_view name, const OrderedDict& props = OrderedDict::object());
    // Hands the queue to the transport in at most 8 batches, then empties it.
    static void flush();

    // The player's choice: true when the file or the key is missing or unreadable (or, after
    // a choice that could not be written, that choice for the rest of the run).
    static bool shared();
    // Stores the player's choice, in every state (a switch that keeps statistics off now
    // does not stop the choice holding for later runs), and acts on it: turned off while on,
    // a last `telemetry_off` event is flushed and everything after is dropped; turned on
    // after an opt-out in this run, the sink is chosen again and a new session starts.
    static void set_shared(bool on);

    // The app or page went away or came back; app_resumed is true when it began a new session.
    static void app_paused();
    static bool app_resumed();
    // The transport outside the browser (nullptr: none; batches are then lost).
    static void set_poster(Poster poster);

    static bool is_on();
    static bool sending();
    static Sink sink();
    static std::string why_off();  // "" while on
    static bool verbose();
    static int session_number();
    static double session_seconds();  // foreground seconds of the current session
    static std::string platform();
    static size_t queued();
    static const std::string& install_id();

    // Why a switch keeps statistics off, or "" when none does: `--script` or `-s` among the
    // arguments, or one naming a script file (ending in ".script"); QZT_TELEMETRY_OFF set to
    // anything but "" and "0"; a browser driven by automation; a debug build or a run
    // without a display, unless TELEMETRY_DEBUG is "1".
    static std::string off_reason(const std::map<std::string, std::string>& env,
                                  const std::vector<std::string>& args, bool debug_build, bool headless = false,
                                  bool webdriver = false);
    // off_reason for this process: its environment, user arguments, build, display and page.
    static std::string process_off_reason();
    // "" when valid, else "length", "characters", "reserved name" or "reserved prefix".
    static std::string validate_name(std::string_view name);
    // At most 20 parameters in the caller's order, private, default and invalid keys
    // dropped, values made wire-safe (bools 0/1, reals to 0.01, texts cut to 100 code points).
    static OrderedDict clean_params(const OrderedDict& props);
    // {measurement_id, api_secret, host} or an empty object when any is empty, holds
    // "PLACEHOLDER", the id lacks the "G-" prefix or the host is not a plain host name.
    static OrderedDict load_config(std::string_view path = CONFIG_PATH);
    // The same from the file's text (the in-memory entry its fuzz target drives).
    static OrderedDict config_from_text(std::string_view text);
    // The build number's decimal text, or "dev".
    static std::string read_build(std::string_view path = CONFIG_PATH);
    // Up to 25 events from the front of the queue as one compact JSON body ("" when empty).
    static std::string take_batch();
    // https://<host>/mp/collect?measurement_id=..&api_secret=.. of the configuration.
    static std::string collect_url();

    // Capture mode: back to the state before boot, then booted with a fixed install id of its
    // own, never stored; accepted events go to captured(), never to the queue.
    static void start_capture();
    static std::vector<Captured> captured();
    // Queues the captured events under `config` and returns the posts a flush would make.
    static std::vector<Post> replay_capture(const OrderedDict& config);

    // Tests: a configuration used instead of the packaged file, its batches going to
    // http://127.0.0.1:<collector_port>/mp/collect (port 0: the config's https host), and the
    // environment boot() reads when given none. nullopt: back to the packaged file.
    struct TestConfig {
        OrderedDict config = OrderedDict::object();
        int collector_port = 0;
        std::map<std::string, std::string> env;
    };
    static void use_test_config(std::optional<TestConfig> test);
    // Tests: the state before boot (the test config and the folder stay).
    static void reset_for_testing();

    // The state file's name in the user folder (STATE_NAME unless changed).
    static void set_state_path(std::string name);
    static const std::string& state_path();
    // The folder the state file lives in; nullptr: the process-wide user folder.
    static void set_files(UserFiles* files);

private:
    static UserFiles& files_();
};
