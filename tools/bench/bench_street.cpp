// bench_street: building each theme layout's chunk kit (footpath, pole and the composer's
// scenery), the mesh data only (no render server); counters: the layout's triangles and the
// build time in milliseconds.
#include <benchmark/benchmark.h>

#include <chrono>

#include "game/world/mesh_kit.h"
#include "game/world/street.h"

namespace {

void BM_BuildLayout(benchmark::State& state, const char* theme) {
    const Street street;
    const int variant = static_cast<int>(state.range(0));
    int triangles = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        MeshKit kit;
        street.build_chunk_kit(theme, variant, kit);
        benchmark::DoNotOptimize(kit.data().positions.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        triangles = kit.triangle_count();
    }
    state.counters["triangles"] = triangles;
    state.counters["build_ms"] = 1000.0 * seconds / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_BuildLayout, dacha, "dacha")->DenseRange(0, Street::VARIANTS - 1);
BENCHMARK_CAPTURE(BM_BuildLayout, garages, "garages")->DenseRange(0, Street::VARIANTS - 1);
BENCHMARK_CAPTURE(BM_BuildLayout, construction, "construction")->DenseRange(0, Street::VARIANTS - 1);
BENCHMARK_CAPTURE(BM_BuildLayout, river, "river")->DenseRange(0, Street::VARIANTS - 1);

}  // namespace
