/*
 * Decides whether statistics may be sent, then cleans, stamps and queues events and posts them in
 * batches. The state is shared by the whole process and starts with the sink off, so boot or
 * start_capture must run before an event is kept. From there event() feeds either the queue, which
 * flush() empties through the browser's beacon or the installed poster, or a capture list that
 * replay_capture can later turn into posts. Sessions are numbered in a small state file that also
 * holds the player's choice, and pauses split a session's running time into spans.
 */
#include "game/analytics/telemetry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <random>
#include <utility>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "engine/platform/app.h"
#include "engine/platform/browser_bridge.h"
#include "engine/platform/config_file.h"
#include "engine/platform/engine_services.h"
#include "engine/platform/environment.h"
#include "engine/platform/user_files.h"
#include "engine/resources/resources.h"

namespace {

// Names that Google Analytics keeps for its own events; validate_name refuses them by exact,
// case-sensitive match.
constexpr std::array<std::string_view, 32> RESERVED_EVENTS{
    "ad_activeview", "ad_click", "ad_exposure", "ad_query", "ad_reward", "adunit_exposure", "app_background",
    "app_clear_data", "app_exception", "app_remove", "app_store_refund", "app_store_subscription_cancel",
    "app_store_subscription_convert", "app_store_subscription_renew", "app_update", "app_upgrade",
    "dynamic_link_app_open", "dynamic_link_app_update", "dynamic_link_first_open", "error", "first_open",
    "first_visit", "in_app_purchase", "notification_dismiss", "notification_foreground", "notification_open",
    "notification_receive", "os_update", "screen_view", "session_start", "session_start_with_rollout",
    "user_engagement"};
constexpr std::array<std::string_view, 4> RESERVED_PREFIXES{"firebase_", "google_", "ga_", "_"};
// Parameter keys that clean_params drops because they could identify a player. The match is on the
// whole key: "name" goes, "stick_id" stays.
constexpr std::array<std::string_view, 23> PII_KEYS{
    "name", "email", "phone", "user", "username", "player_name", "address", "nickname", "text", "typed", "ad_id",
    "adid", "gaid", "idfa", "android_id", "imei", "ip", "lat", "lon", "location", "device", "device_id", "model"};
// The keys event() writes itself. clean_params refuses them from callers and keeps room for them,
// so this list and the assignments in event() have to change together.
constexpr std::array<std::string_view, 5> DEFAULT_KEYS{"session_id", "engagement_time_msec", "build", "platform",
                                                       "lang"};
// A capture uses this fixed id instead of a random one, so its bodies do not differ by id from run
// to run.
constexpr std::string_view CAPTURE_INSTALL_ID = "ca97e000ca97e000ca97e000ca97e000";

// The time is stored with the event because the batch may leave much later than the event
// happened.
struct Queued {
    std::string name;
    OrderedDict params;
    int64_t timestamp_micros = 0;
};

// The class-level state; `State{}` is the state before boot.
struct State {
    Telemetry::Sink sink = Telemetry::Sink::Off;
    bool booted = false;
    bool capture = false;
    bool replaying = false;
    std::string why{Telemetry::REASON_NOT_BOOTED};
    OrderedDict config = OrderedDict::object();
    std::string install_id;
    std::string session_id;
    int session_number = 0;
    bool has_session = false;
    // Start of the current unpaused span; folded_ms below holds the spans that pauses have already
    // ended.
    int64_t running_since = 0;
    int64_t folded_ms = 0;
    // -1 while running, otherwise the clock at the pause.
    int64_t paused_at = -1;
    // Play time up to this moment has already been reported as engagement by an earlier event.
    int64_t engaged_from = 0;
    std::string build = "dev";
    std::string platform;
    bool verbose = false;
    std::deque<Queued> queue;
    std::vector<Telemetry::Captured> captured;
    std::vector<Telemetry::Post> posts;
    Telemetry::Poster poster;
    std::optional<bool> unsaved_choice;  // a choice whose write failed holds for the run
};

// Built on first use, so callers do not depend on the order in which static objects are
// initialised.
State& st() {
    static State s;
    return s;
}

// Kept outside State, like the state file's name and folder below, so reset_for_testing leaves all
// three in place.
std::optional<Telemetry::TestConfig>& test_config() {
    static std::optional<Telemetry::TestConfig> t;
    return t;
}

std::string state_name{Telemetry::STATE_NAME};
UserFiles* state_files = nullptr;

// Null stands for the normal user folder.
UserFiles& state_folder() { return state_files ? *state_files : UserFiles::get(); }

bool ends_with(std::string_view s, std::string_view tail) {
    // The size test comes first because the subtraction would wrap round for a text shorter than
    // the tail.
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool starts_with(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

template <size_t N>
bool is_one_of(std::string_view s, const std::array<std::string_view, N>& list) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// An unset variable and an empty one look the same to the callers.
std::string env_of(const std::map<std::string, std::string>& env, const char* name) {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
}

int64_t now_ms() { return static_cast<int64_t>(clocks::ticks_msec()); }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// A host name as packaged: letters, digits, dots and hyphens, beginning with a letter or digit.
bool is_plain_host(std::string_view host) {
    // The empty test protects host[0]. A colon, slash or @ is refused below, so a config host
    // cannot bring a scheme, port or path into the URL that collect_url builds.
    if (host.empty() || !(is_ascii_letter(host[0]) || is_ascii_digit(host[0]))) return false;
    for (char c : host)
        if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '.' && c != '-') return false;
    return true;
}

// The text of a config value with the surrounding white space removed ("" for non-text).
std::string trimmed_text(const OrderedDict& raw, const char* key) {
    const OrderedDict* v = dict::find(raw, key);
    if (!v || !v->is_string()) return "";
    const std::string s = v->get<std::string>();
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    // Cannot fail, since the search above found a character that is not white space. For "  ab " a
    // is 2 and b is 3, so two characters are kept.
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// The usable configuration of a raw object, or {} (which means off). A test collector needs no host.
OrderedDict clean_config(const OrderedDict& raw, bool need_host) {
    // All or nothing: one bad field returns the empty object, which choose_sink takes as no
    // configuration.
    OrderedDict out = OrderedDict::object();
    if (!raw.is_object()) return out;
    for (const char* key : {"measurement_id", "api_secret"}) {
        const std::string v = trimmed_text(raw, key);
        // A template value that was never filled in counts as missing, so such a build stays off.
        if (v.empty() || v.find("PLACEHOLDER") != std::string::npos) return OrderedDict::object();
        out[key] = v;
    }
    if (!starts_with(out["measurement_id"].get<std::string>(), "G-")) return OrderedDict::object();
    const std::string host = trimmed_text(raw, "host");
    if (need_host && !is_plain_host(host)) return OrderedDict::object();
    out["host"] = host;
    return out;
}

// A missing file, unreadable text, bad JSON and JSON that is not an object all end as nullopt, and
// callers then use their default.
std::optional<OrderedDict> read_config_file(std::string_view path) {
    Resources& res = Resources::get();
    if (!res.exists(path)) return std::nullopt;
    const std::optional<std::string> text = res.read_text(path);
    if (!text) return std::nullopt;
    std::optional<OrderedDict> parsed = dict::try_parse_ordered(*text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return parsed;
}

// The configuration the sink is chosen by: the test's, else the packaged file's.
OrderedDict active_config() {
    // A collector port above 0 lifts the need for a host.
    if (const auto& t = test_config()) return clean_config(t->config, t->collector_port <= 0);
    return Telemetry::load_config();
}

// Works on bytes, not characters: a space becomes %20 and a two-byte UTF-8 letter becomes two
// escapes.
std::string uri_encode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // Without the cast a byte above 127 could be negative where char is signed, and c >> 4
        // would index outside hex.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (is_ascii_letter(ch) || is_ascii_digit(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string text_of(const OrderedDict& config, const char* key) {
    const OrderedDict* v = dict::find(config, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

// 32 lower-case hex digits from a freshly seeded generator (never the game's fixed one, which
// headless runs seed so that they replay).
std::string new_install_id() {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    std::mt19937 gen(seed);
    std::string id;
    // Four 32-bit numbers of eight digits each; the zero padding keeps the length at 32 when a
    // number is small.
    for (int i = 0; i < 4; ++i) id += str_printf("%08x", static_cast<unsigned>(gen()));
    return id;
}

void vlog(const std::string& line) {
    if (st().verbose) log_print("[telemetry] " + line);
}

// Chooses the sink (at boot and when the player opts back in): the player's choice, capture
// mode, then the configuration.
void choose_sink() {
    State& s = st();
    // Asked first, so the player's refusal also holds in capture mode. The reason stored here is
    // the one from which set_shared can switch telemetry back on.
    if (!Telemetry::shared()) {
        s.sink = Telemetry::Sink::Off;
        s.why = Telemetry::REASON_OPTED_OUT;
        return;
    }
    if (s.capture) {
        s.sink = Telemetry::Sink::Capture;
        s.why.clear();
        return;
    }
    s.config = active_config();
    if (s.config.empty()) {
        s.sink = Telemetry::Sink::Off;
        s.why = Telemetry::REASON_NO_CONFIG;
        return;
    }
    s.sink = Telemetry::Sink::Send;
    s.why.clear();
}

void save_session_state() {
    State& s = st();
    ConfigFile cfg;
    // Loads before writing because the player's choice lives in the same file and would be lost
    // otherwise. The result is not checked: without a file the save creates one.
    cfg.load(state_folder(), Telemetry::state_path());
    cfg.set_string(Telemetry::TELEMETRY, Telemetry::INSTALL_KEY, s.install_id);
    cfg.set_int(Telemetry::TELEMETRY, Telemetry::SESSIONS_KEY, s.session_number);
    if (!cfg.save(state_folder(), Telemetry::state_path()))
        log_warning("Telemetry: cannot write " + Telemetry::state_path() + "; the session number is not kept");
}

void start_session() {
    State& s = st();
    ++s.session_number;
    // The id is the start time in whole unix seconds, written as text.
    s.session_id = std::to_string(static_cast<int64_t>(std::floor(clocks::unix_time())));
    s.has_session = true;
    // Both clocks restart together, so neither the session length nor the first event's engagement
    // includes time before this session.
    s.running_since = s.engaged_from = now_ms();
    s.folded_ms = 0;
    s.paused_at = -1;
    // Saved at the start rather than at the end, so a run that is killed still uses up its number.
    // A capture leaves the file alone.
    if (!s.capture) save_session_state();
    vlog(str_printf("session %d, build %s", s.session_number, s.build.c_str()));
}

// Reduces a value to a number or a short text: true becomes 1, and an array or object becomes
// compact JSON text cut to the same limit as strings.
OrderedDict wire_value(const OrderedDict& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return v;
    if (v.is_number_float()) {
        const double x = v.get<double>();
        // Two decimals are kept, so 3.14159 is sent as 3.14. NaN and infinity become 0, as JSON
        // has no number for them.
        return std::isfinite(x) ? std::round(x * 100.0) / 100.0 : 0.0;
    }
    if (v.is_string()) return utf8::left(v.get<std::string>(), Telemetry::MAX_STRING);
    return utf8::left(dict::dump_compact(v), Telemetry::MAX_STRING);
}

}  // namespace

// ---- boot and the sink -----------------------------------------------------------------

void Telemetry::boot(const std::map<std::string, std::string>& env_in, const std::vector<std::string>& args_in) {
    State& s = st();
    // Only the first call counts, also when it ended with the sink off.
    if (s.booted) return;
    s.booted = true;
    std::map<std::string, std::string> env = env_in;
    // An empty map means "look the variables up", not "none are set"; a test's environment goes
    // before the real one.
    if (env.empty()) {
        if (test_config()) {
            env = test_config()->env;
        } else {
            for (const char* name : {"QZT_TELEMETRY_OFF", "TELEMETRY_DEBUG"})
                if (auto v = Environment::get_env(name)) env[name] = *v;
        }
    }
    const std::vector<std::string>& args = args_in.empty() ? Environment::get_user_args() : args_in;
    s.verbose = env_of(env, "TELEMETRY_DEBUG") == "1";
    s.platform = platform();
    s.build = read_build();
    const App* app = engine_services().app;
    const bool headless = !app || !app->has_display();
    const bool webdriver = BrowserBridge::is_available() && BrowserBridge::is_webdriver();
    const std::string reason = off_reason(env, args, Environment::is_debug_build(), headless, webdriver);
    if (!reason.empty()) {
        // Final for the process: no state is read, no id made, no session started.
        s.sink = Sink::Off;
        // Since this reason is not REASON_OPTED_OUT, set_shared(true) cannot switch telemetry on
        // later in this process.
        s.why = reason;
        return;
    }
    // The id is first written when a session starts, so a run that stays off leaves none.
    ConfigFile cfg;
    cfg.load(files_(), state_name);
    s.install_id = cfg.get_string(TELEMETRY, INSTALL_KEY);
    if (s.install_id.empty()) s.install_id = new_install_id();
    // A damaged or negative count is brought into range, and the upper bound leaves start_session
    // room to add 1 without overflowing an int.
    s.session_number = static_cast<int>(std::clamp<int64_t>(cfg.get_int(TELEMETRY, SESSIONS_KEY, 0), 0, 1 << 30));
    choose_sink();
    // An opted-out run keeps the id and number in memory, so opting in later can start a session
    // without reading them again.
    if (s.sink != Sink::Off) start_session();
}

// ---- events, batches, flushes ----------------------------------------------------------

void Telemetry::event(std::string_view name, const OrderedDict& props) {
    State& s = st();
    // A bad name is dropped without a word, so a new event name should be checked against
    // validate_name.
    if (s.sink == Sink::Off || !validate_name(name).empty()) return;
    OrderedDict params = clean_params(props);
    int64_t engagement = 1;
    if (s.paused_at < 0) {
        const int64_t now = now_ms();
        // Each event reports the time since the previous one: events at 1000 and 4000 ms make the
        // second send 3000. The lower bound gives two events in one millisecond a value of 1.
        // During a pause the mark stays put and 1 is sent.
        engagement = std::clamp<int64_t>(now - s.engaged_from, 1, MAX_ENGAGEMENT_MSEC);
        s.engaged_from = now;
    }
    // Set after the cleaning, so the caller's props cannot replace these values.
    params["session_id"] = s.session_id;
    params["engagement_time_msec"] = engagement;
    params["build"] = s.build;
    params["platform"] = s.platform;
    params["lang"] = "ru";
    if (s.sink == Sink::Capture) {
        // Returns before the debug mark and the queue, so captured parameters are the same with or
        // without verbose mode.
        s.captured.push_back({std::string(name), std::move(params)});
        return;
    }
    if (s.verbose) {
        params["debug_mode"] = 1;
        vlog(str_printf("event %s %s", std::string(name).c_str(), dict::dump_compact(params).c_str()));
    }
    // Stamped with wall-clock microseconds, unlike the monotonic clock used for durations. When
    // the queue is over its limit the oldest events go first.
    s.queue.push_back({std::string(name), std::move(params),
                       static_cast<int64_t>(std::llround(clocks::unix_time() * 1e6))});
    while (s.queue.size() > MAX_QUEUE) s.queue.pop_front();
}

std::string Telemetry::take_batch() {
    State& s = st();
    if (s.queue.empty()) return "";
    OrderedDict events = OrderedDict::array();
    for (size_t i = 0; i < MAX_BATCH && !s.queue.empty(); ++i) {
        // A reference into the queue: the fields are taken out, the parameters by move, before
        // pop_front destroys the element.
        Queued& q = s.queue.front();
        events.push_back(OrderedDict{{"name", q.name}, {"params", std::move(q.params)},
                                     {"timestamp_micros", q.timestamp_micros}});
        s.queue.pop_front();
    }
    const OrderedDict body{{"client_id", s.install_id}, {"non_personalized_ads", true}, {"events", std::move(events)}};
    return dict::dump_compact(body);
}

std::string Telemetry::collect_url() {
    const State& s = st();
    std::string base;
    // A valid test port sends everything to the local machine over plain http; otherwise the
    // configured host is used over https.
    if (test_config() && test_config()->collector_port > 0 && test_config()->collector_port < 65536)
        base = "http://127.0.0.1:" + std::to_string(test_config()->collector_port);
    else
        base = "https://" + text_of(s.config, "host");
    return base + std::string(PATH) + "?measurement_id=" + uri_encode(text_of(s.config, "measurement_id")) +
           "&api_secret=" + uri_encode(text_of(s.config, "api_secret"));
}

void Telemetry::flush() {
    State& s = st();
    // Replaying is let through because the sink is Capture at that time, not Send.
    if (s.queue.empty() || (s.sink != Sink::Send && !s.replaying)) return;
    // One call sends at most MAX_FLUSH_BATCHES times MAX_BATCH events, and what is left after that
    // is dropped by the clear below.
    for (int i = 0; i < MAX_FLUSH_BATCHES && !s.queue.empty(); ++i) {
        const std::string body = take_batch();
        const std::string url = collect_url();
        // Tested first, so a replay only records its posts and never reaches the network. With
        // neither a browser nor a poster the batch is simply gone.
        if (s.replaying) s.posts.push_back({url, body});
        else if (BrowserBridge::is_available()) BrowserBridge::send_beacon(url, body);
        else if (s.poster) s.poster(url, body);
    }
    // Whatever became of the batches: nothing is retried.
    s.queue.clear();
}

// ---- the player's choice ---------------------------------------------------------------

bool Telemetry::shared() {
    // A choice that could not be written wins over the older one still in the file. No file, or a
    // file without the key, means sharing is on.
    if (st().unsaved_choice) return *st().unsaved_choice;
    ConfigFile cfg;
    if (!cfg.load(files_(), state_name)) return true;
    return cfg.get_bool(PRIVACY, SHARE_KEY, true);
}

void Telemetry::set_shared(bool on) {
    State& s = st();
    ConfigFile cfg;
    cfg.load(files_(), state_name);  // a missing file is fine: only our key is written then
    cfg.set_bool(PRIVACY, SHARE_KEY, on);
    if (cfg.save(files_(), state_name)) {
        // The file is now the truth again, so an earlier unsaved choice must not go on hiding it.
        s.unsaved_choice.reset();
    } else {
        // The choice still holds for this run.
        log_warning(str_printf("Telemetry: cannot store the statistics choice in %s; it holds for this run only",
                               state_name.c_str()));
        s.unsaved_choice = on;
    }
    // The order matters: the farewell event and the flush need the sink still on, so it is
    // switched off only after them.
    if (!on && s.sink != Sink::Off) {
        event("telemetry_off", OrderedDict{{"seconds", static_cast<int64_t>(session_seconds())}});
        flush();
        s.why = REASON_OPTED_OUT;
        s.sink = Sink::Off;
        s.queue.clear();
    } else if (on && s.sink == Sink::Off && s.booted && s.why == REASON_OPTED_OUT) {
        choose_sink();
        if (s.sink != Sink::Off) start_session();
    }
}

// ---- pauses and sessions ---------------------------------------------------------------

void Telemetry::app_paused() {
    State& s = st();
    // A second pause in a row does nothing; otherwise the same span would be added to folded_ms
    // twice.
    if (s.sink == Sink::Off || s.paused_at >= 0) return;
    const int64_t now = now_ms();
    s.folded_ms += now - s.running_since;
    s.paused_at = now;
    // Sent now because an app in the background may be stopped without another chance to send.
    flush();
}

bool Telemetry::app_resumed() {
    State& s = st();
    if (s.sink == Sink::Off || s.paused_at < 0) return false;
    const int64_t now = now_ms();
    const int64_t away = now - s.paused_at;
    s.paused_at = -1;
    // Both marks move to now, so the time away counts neither as session time nor as engagement.
    s.running_since = s.engaged_from = now;
    // Too long an absence ends the old session: start_session clears the folded time and takes a
    // new number, and true tells the caller to announce it.
    if (static_cast<double>(away) >= SESSION_GAP_SEC * 1000.0) {
        start_session();
        return true;
    }
    return false;
}

void Telemetry::set_poster(Poster poster) { st().poster = std::move(poster); }

// ---- queries ---------------------------------------------------------------------------

bool Telemetry::is_on() { return st().sink != Sink::Off; }
bool Telemetry::sending() { return st().sink == Sink::Send; }
Telemetry::Sink Telemetry::sink() { return st().sink; }
std::string Telemetry::why_off() { return st().why; }
bool Telemetry::verbose() { return st().verbose; }
int Telemetry::session_number() { return st().session_number; }
size_t Telemetry::queued() { return st().queue.size(); }
const std::string& Telemetry::install_id() { return st().install_id; }

// Adds the finished spans and the running one: 5000 ms folded, running since 20000 and now 22500
// gives 7.5. While paused just the folded part counts, so the value stands still.
double Telemetry::session_seconds() {
    const State& s = st();
    if (!s.has_session) return 0.0;
    int64_t ms = s.folded_ms;
    if (s.paused_at < 0) ms += now_ms() - s.running_since;
    return static_cast<double>(ms) / 1000.0;
}

std::string Telemetry::platform() {
    // Asked before the system name, so a browser build reports "web" whatever system it runs on.
    if (BrowserBridge::is_available()) return "web";
    return utf8::to_lower(Environment::get_os_name());
}

// ---- pure operations -------------------------------------------------------------------

std::string Telemetry::off_reason(const std::map<std::string, std::string>& env,
                                  const std::vector<std::string>& args, bool debug_build, bool headless,
                                  bool webdriver) {
    // The first test that holds gives the reason, so the order decides what why_off shows when
    // several apply.
    for (const std::string& a : args)
        if (a == "--script" || a == "-s" || ends_with(a, ".script")) return std::string(REASON_SCRIPT);
    const std::string off = env_of(env, "QZT_TELEMETRY_OFF");
    // Only an unset, empty or "0" value leaves telemetry on; even "false" switches it off.
    if (!off.empty() && off != "0") return std::string(REASON_ENV);
    if (webdriver) return std::string(REASON_WEBDRIVER);
    // The debug variable lifts just the two tests below; a script run, the off switch and a driven
    // browser stay off with it.
    const bool debug_lift = env_of(env, "TELEMETRY_DEBUG") == "1";
    if (debug_build && !debug_lift) return std::string(REASON_DEBUG);
    if (headless && !debug_lift) return std::string(REASON_HEADLESS);
    return "";
}

// Answers from the real environment without reading or changing the shared state, so it works
// before boot and ignores a test configuration.
std::string Telemetry::process_off_reason() {
    std::map<std::string, std::string> env;
    for (const char* name : {"QZT_TELEMETRY_OFF", "TELEMETRY_DEBUG"})
        if (auto v = Environment::get_env(name)) env[name] = *v;
    const App* app = engine_services().app;
    const bool headless = !app || !app->has_display();
    const bool webdriver = BrowserBridge::is_available() && BrowserBridge::is_webdriver();
    return off_reason(env, Environment::get_user_args(), Environment::is_debug_build(), headless, webdriver);
}

// Returns "" for a usable name, else the reason. clean_params holds parameter keys to the same
// rules, so a key called "error" is refused as well.
std::string Telemetry::validate_name(std::string_view name) {
    if (name.empty() || name.size() > MAX_NAME) return "length";
    if (!is_ascii_letter(name[0])) return "characters";
    for (char c : name)
        if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '_') return "characters";
    if (is_one_of(name, RESERVED_EVENTS)) return "reserved name";
    for (std::string_view prefix : RESERVED_PREFIXES)
        if (starts_with(name, prefix)) return "reserved prefix";
    return "";
}

OrderedDict Telemetry::clean_params(const OrderedDict& props) {
    OrderedDict out = OrderedDict::object();
    if (!props.is_object()) return out;
    const size_t room = MAX_PARAMS - DEFAULT_KEYS.size();
    // Room is measured on what was kept, so refused keys use none of it. Once it is full the later
    // properties are left out, which makes the caller's order matter.
    for (auto it = props.begin(); it != props.end() && out.size() < room; ++it) {
        const std::string& key = it.key();
        if (!validate_name(key).empty() || is_one_of(key, PII_KEYS) || is_one_of(key, DEFAULT_KEYS)) continue;
        // Skipped here because wire_value would send it as the text "null".
        if (it.value().is_null()) continue;
        out[key] = wire_value(it.value());
    }
    return out;
}

OrderedDict Telemetry::load_config(std::string_view path) {
    const std::optional<OrderedDict> raw = read_config_file(path);
    return raw ? clean_config(*raw, true) : OrderedDict::object();
}

OrderedDict Telemetry::config_from_text(std::string_view text) {
    const std::optional<OrderedDict> raw = dict::try_parse_ordered(text);
    return raw && raw->is_object() ? clean_config(*raw, true) : OrderedDict::object();
}

std::string Telemetry::read_build(std::string_view path) {
    const std::optional<OrderedDict> raw = read_config_file(path);
    const int64_t build = raw ? dict::get_int(*raw, "build", 0) : 0;
    // A missing, zero or negative number is reported as "dev".
    return build > 0 ? std::to_string(build) : "dev";
}

// ---- capture mode ----------------------------------------------------------------------

void Telemetry::start_capture() {
    // Clears an earlier boot or capture first. Setting booted afterwards makes a later boot()
    // return at once, so it cannot replace the capture sink.
    reset_for_testing();
    State& s = st();
    s.booted = true;
    s.capture = true;
    s.install_id = CAPTURE_INSTALL_ID;
    s.platform = platform();
    s.build = read_build();
    choose_sink();
    if (s.sink != Sink::Off) start_session();
}

std::vector<Telemetry::Captured> Telemetry::captured() { return st().captured; }

std::vector<Telemetry::Post> Telemetry::replay_capture(const OrderedDict& config) {
    State& s = st();
    s.config = config.is_object() ? config : OrderedDict::object();
    s.posts.clear();
    // Captured events carry no time of their own, so the whole replay is stamped with this one
    // moment.
    const int64_t now = static_cast<int64_t>(std::llround(clocks::unix_time() * 1e6));
    for (const Captured& c : s.captured) s.queue.push_back({c.name, c.params, now});
    while (s.queue.size() > MAX_QUEUE) s.queue.pop_front();
    // Opens flush() for the capture sink and turns its batches into s.posts; cleared right after,
    // so later flushes do nothing again while capturing.
    s.replaying = true;
    flush();
    s.replaying = false;
    return s.posts;
}

// ---- tests and the state file ----------------------------------------------------------

void Telemetry::use_test_config(std::optional<TestConfig> test) { test_config() = std::move(test); }

// Also drops the poster, the queue and an unsaved choice, so a test that needs a poster sets it
// after this.
void Telemetry::reset_for_testing() { st() = State{}; }

void Telemetry::set_state_path(std::string name) { state_name = std::move(name); }

const std::string& Telemetry::state_path() { return state_name; }

// Keeps only the pointer: the folder must outlive its use here, or be replaced by null first.
void Telemetry::set_files(UserFiles* files) { state_files = files; }

UserFiles& Telemetry::files_() { return state_folder(); }
