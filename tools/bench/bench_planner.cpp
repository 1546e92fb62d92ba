// Stretch planning: whole story days (every stretch of the day, as the director asks for
// them) and daily runs, from the shipped day table. Reported as time per plan set and as
// plans per second.
#include <benchmark/benchmark.h>

#include <string>

#include "game/run/stretch_builder.h"

namespace {

// The resource tree beside the benchmark binaries (build/<preset>/res).
const OrderedDict& table() {
    static const OrderedDict t = StretchBuilder::load_table();
    return t;
}

void story_day(benchmark::State& state) {
    const DayConfig cfg = StretchBuilder::day_config(table(), static_cast<int>(state.range(0)));
    const int stretches = static_cast<int>(cfg.get_int("stretches", 4));
    int64_t seed = 1;
    int64_t plans = 0;
    for (auto _ : state) {
        for (int i = 0; i < stretches; ++i) {
            StretchPlan plan = StretchBuilder::build(cfg, i, i * 48.0, seed);
            benchmark::DoNotOptimize(plan.items.data());
            ++plans;
        }
        ++seed;
    }
    state.counters["plans_per_sec"] = benchmark::Counter(static_cast<double>(plans), benchmark::Counter::kIsRate);
}

void daily(benchmark::State& state) {
    const char* keys[] = {"2025-07-05", "2025-07-06", "2025-07-07", "2025-07-08"};
    int64_t plans = 0;
    for (auto _ : state) {
        StretchPlan plan = StretchBuilder::daily_plan(table(), keys[plans % 4]);
        benchmark::DoNotOptimize(plan.items.data());
        ++plans;
    }
    state.counters["plans_per_sec"] = benchmark::Counter(static_cast<double>(plans), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(story_day)->Arg(1)->Arg(4)->Arg(7);
BENCHMARK(daily);
