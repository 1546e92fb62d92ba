#include "game/analytics/telemetry.h"

#include <utility>

#include "engine/platform/app.h"
#include "engine/platform/browser_bridge.h"
#include "engine/platform/config_file.h"
#include "engine/platform/engine_services.h"
#include "engine/platform/environment.h"
#include "engine/platform/user_files.h"

namespace {

std::string state_name{Telemetry::STATE_NAME};
UserFiles* state_files = nullptr;

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string env_of(const std::map<std::string, std::string>& env, const char* name) {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
}

}  // namespace

bool Telemetry::shared() {
    ConfigFile cfg;
    if (!cfg.load(files_(), state_name)) return true;
    return cfg.get_bool(PRIVACY, SHARE_KEY, true);
}

void Telemetry::set_shared(bool on) {
    ConfigFile cfg;
    cfg.load(files_(), state_name);  // a missing file is fine: only our key is written then
    cfg.set_bool(PRIVACY, SHARE_KEY, on);
    cfg.save(files_(), state_name);
    // TODO(issue 41): act on the choice: a last `telemetry_off` event and the sink off when
    // turned off while sending; a fresh sink choice and session when turned back on.
}

std::string Telemetry::off_reason(const std::map<std::string, std::string>& env,
                                  const std::vector<std::string>& args, bool debug_build, bool headless,
                                  bool webdriver) {
    for (const std::string& a : args)
        if (a == "--script" || a == "-s" || ends_with(a, ".script")) return std::string(REASON_SCRIPT);
    const std::string off = env_of(env, "QZT_TELEMETRY_OFF");
    if (!off.empty() && off != "0") return std::string(REASON_ENV);
    if (webdriver) return std::string(REASON_WEBDRIVER);
    const bool debug_lift = env_of(env, "TELEMETRY_DEBUG") == "1";
    if (debug_build && !debug_lift) return std::string(REASON_DEBUG);
    if (headless && !debug_lift) return std::string(REASON_HEADLESS);
    return "";
}

std::string Telemetry::process_off_reason() {
    std::map<std::string, std::string> env;
    for (const char* name : {"QZT_TELEMETRY_OFF", "TELEMETRY_DEBUG"})
        if (auto v = Environment::get_env(name)) env[name] = *v;
    const App* app = engine_services().app;
    const bool headless = !app || !app->has_display();
    const bool webdriver = BrowserBridge::is_available() && BrowserBridge::is_webdriver();
    return off_reason(env, Environment::get_user_args(), Environment::is_debug_build(), headless, webdriver);
}

void Telemetry::set_state_path(std::string name) { state_name = std::move(name); }

const std::string& Telemetry::state_path() { return state_name; }

void Telemetry::set_files(UserFiles* files) { state_files = files; }

UserFiles& Telemetry::files_() { return state_files ? *state_files : UserFiles::get(); }
