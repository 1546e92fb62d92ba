/*
 * Moves one process-wide record through a small state machine: In at rest, Waiting once an index
 * has been read, Loading during the fetch, then In again or Failed. start_up() has to run before
 * fetch(), because it alone sets Waiting and fetch() does nothing in another state. The fetch's
 * callbacks write into the same record that the getters and the dump section read. Without
 * BURY_WEB the state stays In.
 */
#include "engine/platform/late_packages.h"

#include "engine/core/dict.h"
#include "engine/core/log.h"
#include "engine/platform/engine_services.h"
#include "engine/platform/safe_path.h"
#include "engine/resources/resources.h"
#include "engine/testing/state_dump.h"

#ifdef BURY_WEB
#include <emscripten.h>

#include "engine/platform/internal/web_glue.h"
#endif

namespace {

struct PackageState {
    LatePackages::State state = LatePackages::State::In;
    bool started = false;
    int64_t bytes = 0;
    int64_t received = 0;
    int files = 0;
    double fetch_at = 0.0;
    double seconds = -1.0;  // from fetch() to in; -1 until then
    int dump_section = 0;
};

// The callbacks below capture nothing and come here instead; start_up() resets the record by
// assignment, so its address stays the same.
PackageState& package() {
    static PackageState p;
    return p;
}

#ifdef BURY_WEB
double now_seconds() { return emscripten_get_now() / 1000.0; }
#endif

}  // namespace

std::optional<LatePackages::Index> LatePackages::parse_index(std::string_view text) {
    const std::optional<Dict> json = dict::try_parse(text);
    const Dict* files = json && json->is_object() ? dict::find(*json, "files") : nullptr;
    const std::string data = json && json->is_object() ? dict::get_string(*json, "data", "") : "";
    // A non-null files proves that json holds an object, which is what makes the *json below
    // valid.
    if (!files || !files->is_array() || data.empty()) {
        log_warning("LatePackages: the package index is not an index; every file of it stays missing");
        return std::nullopt;
    }
    Index index;
    index.data = data;
    index.bytes = dict::get_int(*json, "bytes", 0);
    for (const Dict& f : *files) {
        // Only the name in the first element is read here. A malformed entry is skipped alone, and
        // the rest of the list still counts.
        if (!f.is_array() || f.empty() || !f[0].is_string()) continue;
        std::string path = f[0].get<std::string>();
        if (is_safe_relative_path(path)) index.files.push_back(std::move(path));
    }
    return index;
}

void LatePackages::start_up() {
    PackageState& p = package();
    p = PackageState{};
#ifdef BURY_WEB
    Resources& res = Resources::get();
    if (!res.exists(INDEX_PATH)) return;
    const std::optional<std::string> text = res.read_text(INDEX_PATH);
    std::optional<Index> index = text ? parse_index(*text) : std::nullopt;
    // Each early return leaves the state at In, so a later fetch() does nothing.
    if (!index) return;
    p.state = State::Waiting;
    p.bytes = index->bytes;
    res.set_pending(std::move(index->files));
    if (StateDump* dump = engine_services().dump) {
        // Runs when a dump is taken and looks the record up then, so it shows the values of that
        // moment.
        p.dump_section = dump->add_section("packages", [](Dict& out) {
            const PackageState& q = package();
            out["state"] = state_name(q.state);
            out["bytes"] = q.bytes;
            out["received"] = q.received;
            out["files"] = q.files;
            out["seconds"] = q.seconds;
        });
    }
#endif
}

void LatePackages::fetch() {
    PackageState& p = package();
    if (p.started || p.state != State::Waiting) return;
    p.started = true;
#ifdef BURY_WEB
    p.state = State::Loading;
    p.fetch_at = now_seconds();
    Resources& res = Resources::get();
    web_glue::package_fetch(
        res.file_path(INDEX_PATH), res.get_root(),
        [](double received, double) { package().received = static_cast<int64_t>(received); },
        [](int status, int files) {
            PackageState& q = package();
            q.files = files;
            // Written on failure too: 0 or more means that the fetch ended, not that it succeeded.
            q.seconds = now_seconds() - q.fetch_at;
            q.state = status == 0 ? State::In : State::Failed;
            if (status != 0)
                log_warning(str_printf("LatePackages: the package did not come (%s); its sounds and pictures stay missing",
                                       status == 1 ? "no index" : status == 2 ? "no answer" : "short"));
            // Both outcomes settle the pending names, and only after the state is final, so code
            // reached from here reads In or Failed, not Loading.
            Resources::get().settle_pending();
        });
#endif
}

LatePackages::State LatePackages::get_state() { return package().state; }

const char* LatePackages::state_name(State s) {
    switch (s) {
        case State::In: return "in";
        case State::Waiting: return "waiting";
        case State::Loading: return "loading";
        case State::Failed: return "failed";
    }
    return "in";
}

int64_t LatePackages::get_received() { return package().received; }
int64_t LatePackages::get_bytes() { return package().bytes; }
