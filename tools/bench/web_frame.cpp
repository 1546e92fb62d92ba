// web_frame: the browser build's code, run windowless under node (no GL), for choosing the web
// build's optimisation flags by their frame time. The scene is bench_game's GameFramePeak/0:
// village day 5 with the walker held still and 60 weeds, hazards and finds ahead (the game, the
// engine, physics, mixing into the silent sink, interface layout).
//   node web_frame.js [FRAMES]   prints web_frame/start_ms (the App, its objects and the main
//                                screen made, and its first 5 frames: the CPU side of the
//                                browser's start), then mean_ms, median_ms, p90_ms
//   node web_frame.js days       story days 1 and 2 from the title through their evenings with
//                                seeded swipes (as bench_game's MemoryDays): the wasm heap's top
//                                (sbrk, static data and stack below it: the memory the page needs)
//                                at the title, 60 s into day 1, at its most over the days and over
//                                the evenings: web_frame/heap_title, heap_day60, heap_peak,
//                                heap_evening (bytes). Without GL nothing is uploaded; the
//                                browser's figures (web_heap.mjs) hold what drawing adds.
// One JSON line per figure ({"bench", "value", "unit"}).
#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/testing/harness.h"
#include "game/main/app_objects.h"
#include "game/main/main_screen.h"
#include "game/meta/prewarm.h"
#include "game/run/day_director.h"
#include "game/run/stretch_plan.h"
#include "game/ui/evening_scene.h"
#include "game/ui/village_map_page.h"
#include "tools/bench/bench_scenes.h"

namespace {

using bench_scenes::crowd;
using bench_scenes::walk_day;

// The browser build reads its resources at /res: here the build's resource tree, from disk.
EM_JS(void, mount_resources, (const char* dir), {
    FS.mkdir('/res');
    FS.mount(NODEFS, { root: UTF8ToString(dir) }, '/res');
});

double heap_top() { return static_cast<double>(reinterpret_cast<uintptr_t>(sbrk(0))); }

void print(const char* name, double value, const char* unit) {
    std::printf("{\"bench\": \"web_frame/%s\", \"value\": %.4f, \"unit\": \"%s\"}\n", name, value, unit);
}

int walk_days(Harness& h, MainScreen& main) {
    h.step(5);
    print("heap_title", heap_top(), "bytes");
    std::mt19937 rng(1985);
    double peak = heap_top(), evening = 0.0;
    int frames = 0;
    for (int day = 1; day <= 2; ++day) {
        const bool ok = walk_day(h, main, day, rng, [&](bool in_evening) {
            const double top = heap_top();
            peak = std::max(peak, top);
            if (in_evening) evening = std::max(evening, top);
            if (++frames == 60 * 30) print("heap_day60", top, "bytes");  // 1/30 s frames
        });
        if (!ok) {
            std::fprintf(stderr, "web_frame: day %d did not end on the title\n", day);
            return 1;
        }
    }
    print("heap_peak", peak, "bytes");
    print("heap_evening", evening, "bytes");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool days = argc > 1 && std::string(argv[1]) == "days";
    const int frames = argc > 1 && !days ? std::max(10, std::atoi(argv[1])) : 600;
    mount_resources(BURY_BENCH_RES_DIR);
    LogCapture quiet;
    HarnessOptions o;
    if (days) o.delta = 1.0 / 30.0;
    o.size = {1280, 720};
    o.audio_null = true;
    o.scene = [] {
        SceneTree& tree = engine_services().app->get_tree();
        tree.add_app_object(std::make_unique<Prewarm>());
        return make_main_screen(tree);
    };
    const double t0 = emscripten_get_now();
    Harness h(o);
    auto* main_screen = h.find_as<MainScreen>("/root/Main");
    if (!h.ok() || !main_screen || !main_screen->director) {
        std::fprintf(stderr, "web_frame: the game did not start\n");
        return 1;
    }
    if (days) return walk_days(h, *main_screen);
    h.step(5);
    print("start_ms", emscripten_get_now() - t0, "ms");
    crowd(*main_screen, h);
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double t0 = emscripten_get_now();
        h.step(1);
        ms.push_back(emscripten_get_now() - t0);
    }
    double sum = 0.0;
    for (double v : ms) sum += v;
    std::sort(ms.begin(), ms.end());
    print("mean_ms", sum / static_cast<double>(ms.size()), "ms");
    print("median_ms", ms[ms.size() / 2], "ms");
    print("p90_ms", ms[ms.size() * 9 / 10], "ms");
    if (!(main_screen->director->is_playing() && main_screen->state == MainScreen::State::Day)) {
        std::fprintf(stderr, "web_frame: the day was not under way\n");
        return 1;
    }
    return 0;
}
