// The swing's shape query against a street full of trigger areas: 2,000 capsule areas on
// layers 2 to 5 over a 200 m street, one eight-point wedge per query (the slicer's shape),
// at most 8 results. Also a ray and a point query over the same street.
#include "engine/core/random.h"
#include "engine/physics/physics_server.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times shape and ray queries against a seeded street of 2,000 capsule areas, and the stepping of
// 40 moving bodies on a server of their own. Each query benchmark builds its Street before the
// timed loop, so only the queries are measured. The fixed seed gives every run the same layout,
// which keeps results comparable. Areas are dealt out evenly, 500 to each of the layers 2 to 5.
struct Street {
    PhysicsServer server;
    Street() {
        Random rng(1985);
        for (int i = 0; i < 2000; ++i) {
            const PhysicsObjectId id = server.area_create();
            server.object_add_shape(id, PhysicsShape::capsule(0.1f + 0.05f * rng.randf(), 0.4f + rng.randf()));
            server.object_set_layers(id, layer_bit(2 + i % 4));
            server.object_set_mask(id, 0u);
            server.object_set_pose(id, PhysicsPose::at({rng.randf_range(-3.0f, 3.0f), 0.3f, -rng.randf() * 200.0f}));
        }
    }
};

// Both rays are unit vectors, so 0.5 and 1.6 are true distances from the eye. The cross product
// gives the normal of their plane; four corners are pushed 0.02 m along it and four the other way.
PhysicsShape wedge_at(float z) {
    // The slicer's wedge: eye rays 0.5 to 1.6 m out, 0.02 m thick.
    const glm::vec3 eye(0.0f, 1.5f, z);
    const glm::vec3 d1 = glm::normalize(glm::vec3(-0.6f, -0.6f, -1.0f));
    const glm::vec3 d2 = glm::normalize(glm::vec3(0.6f, -0.7f, -1.0f));
    const glm::vec3 off = glm::normalize(glm::cross(d1, d2)) * 0.02f;
    return PhysicsShape::convex({eye + d1 * 0.5f + off, eye + d1 * 1.6f + off, eye + d2 * 1.6f + off,
                                 eye + d2 * 0.5f + off, eye + d1 * 0.5f - off, eye + d1 * 1.6f - off,
                                 eye + d2 * 1.6f - off, eye + d2 * 0.5f - off});
}

void BM_ConvexQuery2000Areas(benchmark::State& state) {
    Street street;
    std::vector<PhysicsShape> wedges;
    // Built ahead of the loop so that making the convex shapes is not timed. The 64 wedges stand 3
    // m apart, from z = 0 to z = -189.
    for (int i = 0; i < 64; ++i) wedges.push_back(wedge_at(-3.0f * static_cast<float>(i)));
    std::vector<PhysicsShapeHit> hits;
    // Layers 3 and 4 hold 1,000 of the areas, so the layer filter rules out the other half.
    const PhysicsQueryFilter filter{layer_bit(3) | layer_bit(4), true, true, {}};
    size_t i = 0, found = 0;
    for (auto _ : state) {
        hits.clear();
        found += static_cast<size_t>(street.server.intersect_shape(wedges[i++ % wedges.size()], {}, filter, hits, 8));
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits_per_query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ConvexQuery2000Areas);

void BM_Ray2000Areas(benchmark::State& state) {
    Street street;
    int i = 0;
    for (auto _ : state) {
        // Walks the same 64 places as the wedges: i = 63 gives z = -189 and i = 64 starts again at
        // 0.
        const float z = -3.0f * static_cast<float>(i++ % 64);
        auto hit = street.server.intersect_ray({-4.0f, 0.3f, z}, {4.0f, 0.3f, z - 2.0f}, {});
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_Ray2000Areas);

void BM_Step40Bodies(benchmark::State& state) {
    PhysicsServer server;
    for (int i = 0; i < 40; ++i) {
        const PhysicsObjectId b = server.body_create();
        server.object_set_layers(b, 0u);
        server.object_add_shape(b, PhysicsShape::cylinder(0.03f, 0.2f));
        // With sleep off, no body drops out of the simulation during a long run and makes later
        // steps cheaper.
        server.body_set_can_sleep(b, false);
        server.object_set_pose(b, PhysicsPose::at({0.1f * i, 0.5f, 0.0f}));
        server.body_set_linear_velocity(b, {1.0f, 2.0f, 0.0f});
    }
    for (auto _ : state) server.step(PhysicsServer::fixed_step);
}
BENCHMARK(BM_Step40Bodies);

}  // namespace
