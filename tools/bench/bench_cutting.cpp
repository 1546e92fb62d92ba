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

// One swing step of the slicer over a street: 200 stalks, 20 hazards and 10 pickups, the
// step sweeping through the middle of it.
#include "engine/core/scene_tree.h"
#include "engine/scene/camera_3d.h"
#include "game/items/pickup.h"
#include "game/strike/hazard.h"
#include "game/strike/slicer.h"

namespace {

void BM_SliceWorldStreet(benchmark::State& state) {
    SceneTree tree;
    Node* root = tree.get_root();
    auto* camera = root->make_child<Camera3D>();
    camera->set_fov(70.0f);
    camera->set_position({0.0f, 1.0f, 0.0f});
    auto owned = std::make_unique<Slicer>();
    owned->fx_enabled = false;
    owned->screen_size = {1280.0f, 720.0f};
    owned->set_camera(camera);
    Slicer* slicer = root->add_child(std::move(owned));
    slicer->stick.no_rebound = true;  // every stalk in the wedge is decided, none stops the step
    const char* kinds[] = {"nettle", "grass_tuft", "dandelion", "burdock", "thistle", "reed"};
    for (int i = 0; i < 200; ++i) {
        auto w = WeedFactory::make(kinds[i % 6], i);
        w->set_position({static_cast<float>(i % 10) * 0.3f - 1.5f, 0.0f, -0.8f - static_cast<float>(i / 10) * 0.5f});
        root->add_child(std::move(w));
    }
    const char* hz[] = {"stone", "rebar", "flowers", "gnome"};
    for (int i = 0; i < 20; ++i) {
        auto h = Hazard::make(hz[i % 4]);
        h->set_position({static_cast<float>(i % 5) * 0.6f - 1.2f, 0.0f, -1.0f - static_cast<float>(i / 5) * 2.0f});
        root->add_child(std::move(h));
    }
    for (int i = 0; i < 10; ++i) {
        auto p = Pickup::make("apple");
        p->set_position({static_cast<float>(i % 5) * 0.6f - 1.0f, 0.0f, -1.3f - static_cast<float>(i / 5) * 3.0f});
        root->add_child(std::move(p));
    }
    const glm::vec3 eye(0.0f, 1.0f, 0.0f);
    const glm::vec3 a = eye + glm::normalize(glm::vec3(-0.9f, -0.6f, -1.2f)) * 1.8f;
    const glm::vec3 b = eye + glm::normalize(glm::vec3(0.9f, -0.6f, -1.2f)) * 1.8f;
    for (auto _ : state) {
        // A fresh swing each time; the force is too weak to cut, so the street stays standing
        // (the pickups are taken by the first step and only culled after that).
        slicer->begin_swipe();
        benchmark::DoNotOptimize(slicer->slice_world(a, b, 0.05));
    }
}
BENCHMARK(BM_SliceWorldStreet);

}  // namespace
