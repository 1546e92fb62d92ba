// A page that exercises the platform services in a real browser: the IndexedDB-backed user
// folder across a reload, the page query, feature tags, fetch, cancel, sendBeacon, page events
// and a missing resource. It prints one "CHECK name value" line per answer for
// run_services_page.js, which serves it on 127.0.0.1 and compares.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "engine/platform/browser_bridge.h"
#include "engine/platform/features.h"
#include "engine/platform/http_client.h"
#include "engine/platform/services.h"
#include "engine/platform/user_files.h"
#include "engine/resources/resources.h"

namespace {

int stage = 0;
int answers_due = 0;

void check(const char* name, const std::string& value) { std::printf("CHECK %s %s\n", name, value.c_str()); }

void frame() {
    platform_services_poll();
    if (stage == 0) {
        if (!platform_services_ready()) return;
        UserFiles& files = UserFiles::get();
        const std::string count = files.read("visits.txt").value_or("0");
        const std::string next = std::to_string(std::atoi(count.c_str()) + 1);
        check("write", files.write("visits.txt", next) ? "ok" : "failed");
        check("visits", next);
        check("query", BrowserBridge::get_query_text());
        check("scale", BrowserBridge::get_query_param("scale").value_or("<none>"));
        check("hitch", BrowserBridge::query_contains("hitch") ? "1" : "0");
        std::string tags;
        for (const std::string& tag : Features::get_tags()) tags += (tags.empty() ? "" : ",") + tag;
        check("tags", tags);
        check("webdriver", BrowserBridge::is_webdriver() ? "1" : "0");
        check("resource", Resources::get().exists("fonts/game.ttf") ? "1" : "0");
        check("missing", Resources::get().read_text("data/not_there.json") ? "found" : "none");
        BrowserBridge::add_page_listener([](PageEvent e) {
            check("page_event", e == PageEvent::PageHide ? "pagehide" : BrowserBridge::is_page_hidden() ? "hidden" : "visible");
        });
        const std::string origin = "http://" + BrowserBridge::get_query_param("host").value_or("127.0.0.1");
        check("beacon", BrowserBridge::send_beacon(origin + "/beacon", "{\"beacon\":1}") ? "1" : "0");
        HttpClient& http = HttpClient::get();
        const int cancelled = http.post_json(origin + "/slow", "{}", [](const HttpResponse&) { check("cancelled", "called"); });
        http.cancel(cancelled);
        http.post_json(origin + "/echo", "{\"post\":2}", [](const HttpResponse& r) {
            check("post", std::to_string(static_cast<int>(r.result)) + " " + std::to_string(r.status) + " " + r.body);
            --answers_due;
        });
        answers_due = 1;
        stage = 1;
    } else if (stage == 1 && answers_due == 0 && !UserFiles::is_sync_pending()) {
        check("done", "1");
        stage = 2;
    }
}

}  // namespace

int main() {
    platform_services_start({});
    emscripten_set_main_loop(frame, 0, false);
}
