// A page that boots the statistics client as the game would in a browser, with a test config
// whose collector is the runner's server on 127.0.0.1 (the ?port= of the page), offers one
// event and flushes it through the page's beacon. It prints "CHECK name value" lines for
// run_telemetry_page.js.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/browser_bridge.h"
#include "engine/platform/services.h"
#include "game/analytics/telemetry.h"

namespace {

bool done = false;

void check(const char* name, const std::string& value) { std::printf("CHECK %s %s\n", name, value.c_str()); }

void frame() {
    platform_services_poll();
    if (done || !platform_services_ready()) return;
    done = true;
    const int port = std::atoi(BrowserBridge::get_query_param("port").value_or("0").c_str());
    Telemetry::TestConfig test;
    test.config = OrderedDict{{"measurement_id", "G-WEBTEST"}, {"api_secret", "web-secret"}, {"host", ""}};
    test.collector_port = port;
    test.env = {{"TELEMETRY_DEBUG", "1"}};  // the page has no App: it counts as headless
    Telemetry::use_test_config(test);
    Telemetry::boot();
    check("platform", Telemetry::platform());
    check("off", Telemetry::why_off().empty() ? "-" : Telemetry::why_off());
    Telemetry::event("web_check", OrderedDict{{"n", 1}});
    Telemetry::flush();
    check("done", "1");
}

}  // namespace

int main() {
    platform_services_start({});
    emscripten_set_main_loop(frame, 0, false);
}
