// bench_director: one day director step at peak density: a village day (day 5, with its route,
// turns and junctions) under way in the day
// world (its full street, grass and sky), 60 standing weeds in front of the walker with
// hazards and finds among them, the strike player and the slicer in place. The walker is
// held still (walk_speed 0) so every step sees the same crowd. Figures: the mean and the
// 99th percentile of one step in microseconds and the mean as a share of a 60 Hz frame;
// "frame" adds the rest of the tree's frame (the weeds' own updates, the slicer's reach
// glow, the world following the walker). The app-wide objects are in (the effects bank's
// pools, the juice, the sound bank and the voice, with no mixer).
// Instructions per step: tools/bench/director_callgrind.py runs BM_DirectorStepBatch under
// callgrind, collecting inside run_director_steps only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "game/main/app_objects.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/world/street.h"
#include "game/world/world_scenes.h"

namespace {

constexpr double DT = 1.0 / 60.0;
constexpr double FRAME_US = 1.0e6 / 60.0;

struct PeakDay {
    SceneTree tree;
    DayDirector* dir = nullptr;

    PeakDay() {
        LogCapture quiet;
        register_world_scenes(tree.get_scenes());  // the real day world: street, grass, sky
        make_app_objects(tree);
        dir = tree.get_root()->add_child(std::make_unique<DayDirector>());
        dir->manual_clock = true;
        if (!dir->world->find_child("Street", false)) dir->world->add_child(std::make_unique<Street>());
        dir->seed_override = 1985;
        dir->config_override = OrderedDict{{"walk_speed", 0.0}, {"no_burns", true}};
        dir->start_day(5);  // the busiest village day before the boss
        frame();            // the plan's first 24 m stand; the rest of the crowd is topped up
        const char* kinds[] = {"nettle", "grass_tuft", "dandelion", "burdock", "thistle", "nettle"};
        for (int i = 0; dir->live_weeds() < 60 && i < 400; ++i) {
            StretchItem item;
            item.type = "weed";
            item.kind = kinds[i % 6];
            item.d = 0.8 + 0.35 * i;
            item.x = -1.4 + 0.35 * (i % 9);
            item.cluster = i / 4;
            dir->spawn_item(item);
        }
        const char* others[][2] = {{"hazard", "stone"}, {"hazard", "rebar"}, {"pickup", "apple"},
                                   {"pickup", "stick:hazel_switch"}, {"cue", "look"}};
        for (int i = 0; i < 10; ++i) {
            StretchItem item;
            item.type = others[i % 5][0];
            item.kind = others[i % 5][1];
            item.d = 2.0 + 1.7 * i;
            item.x = (i % 2 ? 1.0 : -1.0) * 0.9;
            dir->spawn_item(item);
        }
        for (int i = 0; i < 30; ++i) frame();  // grown in, glows settled
    }
    void frame() {
        dir->step(DT);
        tree.process_frame(DT);
    }
};

void report(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    double sum = 0.0;
    for (double v : us) sum += v;
    const double mean = sum / static_cast<double>(us.size());
    const double p99 = us[std::min(us.size() - 1, static_cast<size_t>(static_cast<double>(us.size()) * 0.99))];
    state.counters["mean_us"] = mean;
    state.counters["p99_us"] = p99;
    state.counters["frame_share_pct"] = mean / FRAME_US * 100.0;
}

void BM_DirectorStep(benchmark::State& state) {
    PeakDay day;
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        day.dir->step(DT);
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        state.PauseTiming();
        day.tree.process_frame(DT);  // the frame's end: deferred frees, the weeds' updates
        state.ResumeTiming();
    }
    state.counters["weeds"] = day.dir->live_weeds();
    state.counters["things"] = day.dir->live_things();
    report(state, us);
}
BENCHMARK(BM_DirectorStep);

void BM_DirectorFrame(benchmark::State& state) {
    PeakDay day;
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        day.frame();
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    report(state, us);
}
BENCHMARK(BM_DirectorFrame);

}  // namespace

// Kept out of line and by this name: the callgrind script collects inside it only.
__attribute__((noinline)) void run_director_steps(DayDirector* dir, int steps) {
    for (int i = 0; i < steps; ++i) dir->step(DT);
}

namespace {

constexpr int BATCH = 100;

void BM_DirectorStepBatch(benchmark::State& state) {
    PeakDay day;
    for (auto _ : state) run_director_steps(day.dir, BATCH);
    state.counters["steps"] = BATCH;
}
BENCHMARK(BM_DirectorStepBatch)->Iterations(1);

}  // namespace
