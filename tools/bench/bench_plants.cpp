// bench_plants: building every look once from empty caches (the kit's warm-up of every variant
// of the six ordinary kinds, then the fork bush, the tall hogweed, every hazard and pickup mesh),
// the mesh data only (no render server), and as counters the triangles of each look.
#include <benchmark/benchmark.h>

#include <string>

#include "game/items/pickup.h"
#include "game/items/sticks.h"
#include "game/strike/hazard.h"
#include "game/strike/plant_kit.h"
#include "game/strike/prop_mesh.h"

namespace {

void build_every_look() {
    PlantKit::warm_up();
    benchmark::DoNotOptimize(PlantKit::look("fork_bush").triangles);
    benchmark::DoNotOptimize(PlantKit::hogweed(3.0f, 0.1f).triangles);
    for (const char* kind : Hazard::KINDS) benchmark::DoNotOptimize(Hazard::look_mesh(kind).triangles);
    for (const char* kind : Pickup::KINDS) benchmark::DoNotOptimize(Pickup::find_mesh(kind).triangles);
    benchmark::DoNotOptimize(Pickup::glint_mesh().triangles);
    benchmark::DoNotOptimize(Pickup::ring_mesh().triangles);
    for (const std::string& id : Sticks::ids())
        benchmark::DoNotOptimize(Pickup::stick_mesh(Sticks::get_stats(id).color).triangles);
}

void BM_BuildEveryLook(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        PlantKit::_drop_all();
        Hazard::_drop_looks();
        Pickup::_drop_looks();
        state.ResumeTiming();
        build_every_look();
    }
    for (const std::string& kind : PlantKit::KINDS())
        state.counters["triangles_" + kind] = PlantKit::look(kind, 0).triangles;
    state.counters["triangles_hogweed_3m"] = PlantKit::hogweed(3.0f, 0.1f).triangles;
    for (const char* kind : Hazard::KINDS)
        state.counters[std::string("triangles_") + kind] = Hazard::look_mesh(kind).triangles;
    for (const char* kind : Pickup::KINDS)
        state.counters[std::string("triangles_") + kind] = Pickup::find_mesh(kind).triangles;
    state.counters["triangles_glint"] = Pickup::glint_mesh().triangles;
    state.counters["triangles_stick_ring"] = Pickup::ring_mesh().triangles;
    for (const std::string& id : Sticks::ids())
        state.counters["triangles_stick_" + id] = Pickup::stick_mesh(Sticks::get_stats(id).color).triangles;
}
BENCHMARK(BM_BuildEveryLook);

}  // namespace
