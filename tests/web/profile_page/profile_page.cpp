// A page that loads the player's profile from the IndexedDB-backed user folder, changes and
// saves it on the first visit, and reports what it found, plus the frame diagnostics'
// page switches. It prints "CHECK name value" lines for run_profile_page.js.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/platform/services.h"
#include "engine/platform/user_files.h"
#include "game/meta/hitch.h"
#include "game/meta/run_state.h"

namespace {

int stage = 0;
// A run state that read its profile before the folder's sync in ended, as a start-up in the
// wrong order would: it must never save over what the folder really holds.
std::unique_ptr<RunState> early;

void check(const char* name, const std::string& value) { std::printf("CHECK %s %s\n", name, value.c_str()); }

void frame() {
    platform_services_poll();
    if (stage == 0) {
        if (!platform_services_ready()) return;
        early->coins = 999;
        check("early_saved", early->save() ? "ok" : "refused");
        early.reset();
        RunState run;
        run.sticks_script = nullptr;
        const bool loaded = run.load_profile();
        check("loaded", loaded ? "1" : "0");
        check("coins", std::to_string(run.coins));
        check("grass", run.setting("grass").dump());
        check("daily", std::to_string(run.daily_result("2025-07-05").score));
        check("resume", std::to_string(run.resume_day_index()));
        if (!loaded) {
            run.coins = 33;
            run.daily["2025-07-05"] = DailyRecord{120, 40, 12, 1, 15, true, true};
            run.day_resume = Dict{{"day", 2}, {"stretch", 1}, {"director", {{"seed", 7}}}, {"run", Dict::object()}};
            run.set_setting("grass", 0.6);  // saves
            check("saved", run.save() ? "ok" : "failed");
        }
        check("hitch", Hitch::on() ? "1" : "0");
        const auto scale = Hitch::page_scale();
        check("scale", scale ? std::to_string(*scale) : "none");
        check("light", Hitch::page_light() ? "1" : "0");
        check("nocap", Hitch::page_nocap() ? "1" : "0");
        stage = 1;
    } else if (stage == 1 && !UserFiles::is_sync_pending()) {
        check("done", "1");
        stage = 2;
    }
}

}  // namespace

int main() {
    platform_services_start({});
    early = std::make_unique<RunState>();
    early->sticks_script = nullptr;
    check("early_loaded", early->load_profile() ? "1" : "0");
    emscripten_set_main_loop(frame, 0, false);
}
