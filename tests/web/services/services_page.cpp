// A page that exercises the platform services in a real browser: the IndexedDB-backed user
// folder across a reload, the page query, feature tags, fetch, cancel, sendBeacon, page events
// a missing resource and broken files (JSON, GLB, Ogg: a warning and a fallback each, never
// an abort, though the web build has no exceptions). It prints one "CHECK name value" line per answer for
// run_services_page.js, which serves it on 127.0.0.1 and compares.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_stream.h"
#include "engine/core/dict.h"
#include "engine/platform/browser_bridge.h"
#include "engine/platform/features.h"
#include "engine/platform/http_client.h"
#include "engine/platform/services.h"
#include "engine/platform/user_files.h"
#include "engine/render/glb_model.h"
#include "engine/resources/resources.h"

namespace {

int stage = 0;
int answers_due = 0;

void check(const char* name, const std::string& value) { std::printf("CHECK %s %s\n", name, value.c_str()); }

void put_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A GLB container around `json`, as a broken exporter or a damaged download leaves it.
std::string glb_around(const std::string& json) {
    std::string chunk = json;
    while (chunk.size() % 4) chunk += ' ';
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    return "glTF" + u32(2) + u32(static_cast<uint32_t>(20 + chunk.size())) + u32(static_cast<uint32_t>(chunk.size())) +
           "JSON" + chunk;
}

// Each broken file through its loader: what came back ("none", "silent", "empty") per file.
void check_broken_files() {
    ::mkdir("/tmp/broken", 0755);
    put_file("/tmp/broken/days.json", "{\"days\": [1, 2,");
    const std::optional<std::string> text = Resources("/tmp/broken").read_text("days.json");
    check("broken_json", text && !dict::parse(*text, "ServicesPage", "days.json") ? "none" : "parsed");

    std::string models;
    for (const std::string& glb : {glb_around("{\"asset\": {\"version\": \"2.0\"}, \"meshes\": [{"),
                                   glb_around("{\"asset\": 7, \"meshes\": \"x\", \"nodes\": [{\"mesh\": 99}]}"),
                                   std::string("glTF\x02\0\0\0\xff\xff\xff\x7f", 12)}) {
        put_file("/tmp/broken/model.glb", glb);
        const ModelData model = load_glb_file("/tmp/broken/model.glb");
        models += model.meshes.empty() && model.nodes.empty() ? "empty " : "loaded ";
    }
    check("broken_glb", models);

    std::string sounds;
    const std::vector<uint8_t> real = Resources::get().read_bytes("audio/sfx/amb_meadow_1.ogg").value_or(std::vector<uint8_t>{});
    for (const std::string& ogg : {std::string("OggS\0\x02garbage, not a stream"),
                                   std::string(real.begin(), real.begin() + static_cast<long>(std::min<size_t>(real.size(), 300)))}) {
        put_file("/tmp/broken/sound.ogg", ogg);
        const auto stream = AudioStream::load_file("/tmp/broken/sound.ogg");
        sounds += stream && stream->get_length() == 0.0 ? "silent " : "sounding ";
    }
    check("broken_ogg", sounds);
}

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
        check_broken_files();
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
