// bench_street: building each theme layout's chunk kit (footpath, pole and the composer's
// scenery), each landmark chunk's kit and the junction kits of a four-way and a river node, the
// mesh data only (no render server); counters: the kit's triangles and the build time in
// milliseconds.
#include <benchmark/benchmark.h>

#include <chrono>

#include "game/run/village_map.h"
#include "game/world/mesh_kit.h"
#include "game/world/street.h"

namespace {

template <class Build>
void time_kit(benchmark::State& state, Build build) {
    int triangles = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        MeshKit kit;
        build(kit);
        benchmark::DoNotOptimize(kit.data().positions.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        triangles = kit.triangle_count();
    }
    state.counters["triangles"] = triangles;
    state.counters["build_ms"] = 1000.0 * seconds / static_cast<double>(state.iterations());
}

void BM_BuildLayout(benchmark::State& state, const char* theme) {
    const Street street;
    const int variant = static_cast<int>(state.range(0));
    time_kit(state, [&](MeshKit& kit) { street.build_chunk_kit(theme, variant, kit); });
}

void BM_BuildLandmark(benchmark::State& state, const char* name) {
    const Street street;
    time_kit(state, [&](MeshKit& kit) { street.build_landmark_kit(name, kit); });
}
BENCHMARK_CAPTURE(BM_BuildLandmark, home, "home");
BENCHMARK_CAPTURE(BM_BuildLandmark, dk, "dk");
BENCHMARK_CAPTURE(BM_BuildLandmark, crossing, "crossing");
BENCHMARK_CAPTURE(BM_BuildLandmark, boiler, "boiler");
BENCHMARK_CAPTURE(BM_BuildLandmark, field, "field");

// A node "x" with streets to the north, east, south and west: four dacha streets, or a river
// running north through it with a garage lane to the east.
void BM_BuildJunction(benchmark::State& state, bool river) {
    OrderedDict nodes = {{"x", {{"x", 0}, {"y", 0}}}, {"n", {{"x", 0}, {"y", -48}}}, {"e", {{"x", 48}, {"y", 0}}},
                         {"s", {{"x", 0}, {"y", 48}}}, {"w", {{"x", -48}, {"y", 0}}}};
    OrderedDict streets = OrderedDict::array();
    const char* ends[4][2] = {{"x", "n"}, {"x", "e"}, {"s", "x"}, {"w", "x"}};
    const char* themes[4] = {river ? "river" : "dacha", river ? "garages" : "dacha", river ? "river" : "dacha",
                             "dacha"};
    for (int i = 0; i < (river ? 3 : 4); ++i)
        streets.push_back({{"id", "s" + std::to_string(i)}, {"from", ends[i][0]}, {"to", ends[i][1]}, {"theme", themes[i]}});
    const VillageMap map =
        VillageMap::from_json({{"nodes", nodes}, {"streets", streets}, {"home", {{"street", "s0"}, {"at", 24}}}});
    Street street;
    street.set_village(&map);
    time_kit(state, [&](MeshKit& kit) { street.build_junction_kit("x", kit); });
}
BENCHMARK_CAPTURE(BM_BuildJunction, four_way, false);
BENCHMARK_CAPTURE(BM_BuildJunction, river, true);
BENCHMARK_CAPTURE(BM_BuildLayout, dacha, "dacha")->DenseRange(0, Street::VARIANTS - 1);
BENCHMARK_CAPTURE(BM_BuildLayout, garages, "garages")->DenseRange(0, Street::VARIANTS - 1);
BENCHMARK_CAPTURE(BM_BuildLayout, construction, "construction")->DenseRange(0, Street::VARIANTS - 1);
BENCHMARK_CAPTURE(BM_BuildLayout, river, "river")->DenseRange(0, Street::VARIANTS - 1);

}  // namespace
