// bench_street: building each dacha layout's chunk kit (footpath, pole and the composer's
// scenery), the mesh data only (no render server); counters: the layout's triangles and the
// build time in milliseconds.
#include <benchmark/benchmark.h>

#include <chrono>

#include "game/world/mesh_kit.h"
#include "game/world/street.h"

namespace {

void BM_BuildDachaLayout(benchmark::State& state) {
    const Street street;
    const int variant = static_cast<int>(state.range(0));
    int triangles = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        MeshKit kit;
        street.build_chunk_kit("dacha", variant, kit);
        benchmark::DoNotOptimize(kit.data().positions.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        triangles = kit.triangle_count();
    }
    state.counters["triangles"] = triangles;
    state.counters["build_ms"] = 1000.0 * seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BuildDachaLayout)->DenseRange(0, Street::VARIANTS - 1);

}  // namespace
