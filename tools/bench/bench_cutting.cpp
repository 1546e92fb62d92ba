// bench_cutting: the cost of one stick hit on a weed (the cutting rules alone).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/strike/weed_factory.h"

namespace {

void BM_OnStickHit(benchmark::State& state) {
    const char* kinds[] = {"nettle", "grass_tuft", "dandelion", "burdock", "thistle", "reed"};
    std::vector<std::unique_ptr<WeedStalk>> stalks;
    for (int i = 0; i < 256; ++i) stalks.push_back(WeedFactory::make(kinds[i % 6], i));
    const glm::vec3 p(0.0f, 0.3f, 0.0f);
    const Plane plane(glm::normalize(glm::vec3(0.7f, 0.7f, 0.0f)), p);
    size_t i = 0;
    for (auto _ : state) {
        WeedStalk& s = *stalks[i++ % stalks.size()];
        // Weak hits crack or bounce, so the stalks keep standing for the whole run.
        benchmark::DoNotOptimize(s.on_stick_hit(plane, glm::vec3(1.0f, 0.0f, 0.0f), 0.05, p));
    }
}
BENCHMARK(BM_OnStickHit);

}  // namespace
