// bench_core.cpp: the engine core's hot paths: signal emit, group snapshot, node create and
// free through a frame, tween stepping.
#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/core/signal.h"
#include "engine/core/tween.h"
#include "engine/scene/node_3d.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Sink : Object {
    int total = 0;
    void on_hit(int v) { total += v; }
};

// One emit to `range(0)` listeners, half of them owned (checked for liveness each call).
void BM_SignalEmit(benchmark::State& state) {
    Signal<int> sig;
    std::vector<std::unique_ptr<Sink>> sinks;
    int free_total = 0;
    for (int i = 0; i < state.range(0); ++i) {
        if (i % 2 == 0) {
            sinks.push_back(std::make_unique<Sink>());
            sig.connect(sinks.back().get(), &Sink::on_hit);
        } else {
            sig.connect(nullptr, [&free_total](int v) { free_total += v; });
        }
    }
    for (auto _ : state) sig.emit(1);
    benchmark::DoNotOptimize(free_total);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SignalEmit)->Arg(1)->Arg(10)->Arg(100);

void BM_GroupSnapshot(benchmark::State& state) {
    SceneTree tree;
    for (int i = 0; i < state.range(0); ++i) tree.get_root()->make_child<Node>("weed")->add_to_group("weeds");
    for (auto _ : state) {
        std::vector<Node*> members = tree.get_nodes_in_group("weeds");
        benchmark::DoNotOptimize(members.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GroupSnapshot)->Arg(100)->Arg(1000);

void BM_CallGroup(benchmark::State& state) {
    SceneTree tree;
    for (int i = 0; i < state.range(0); ++i) tree.get_root()->make_child<Node>("weed")->add_to_group("weeds");
    int calls = 0;
    for (auto _ : state) tree.call_group("weeds", [&calls](Node*) { ++calls; });
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CallGroup)->Arg(1000);

// `range(0)` Node3Ds (in a group) added, queued for deletion and freed by one frame.
void BM_NodeCreateFree(benchmark::State& state) {
    SceneTree tree;
    Node* parent = tree.get_root()->make_child<Node>("parent");
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            auto* n = parent->make_child<Node3D>("n");
            n->add_to_group("weeds");
            n->queue_free();
        }
        tree.process_frame(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NodeCreateFree)->Arg(1)->Arg(100);

// One frame stepping `range(0)` running property tweens (sine in-out, looping forever).
void BM_TweenStep(benchmark::State& state) {
    SceneTree tree;
    std::vector<float> values(static_cast<size_t>(state.range(0)), 0.0f);
    for (float& v : values) {
        Tween* tw = tree.create_tween()->set_loops(0);
        tw->tween_property(nullptr, [&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 1.0)
            ->set_trans(Trans::Sine)
            ->set_ease(Ease::InOut);
        tw->tween_property(nullptr, [&v] { return v; }, [&v](float x) { v = x; }, 0.0f, 1.0);
    }
    for (auto _ : state) tree.process_frame(1.0 / 60.0);
    benchmark::DoNotOptimize(values.data());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenStep)->Arg(1)->Arg(100);

// Moving the root of a 3-deep chain of 10x10 Node3Ds and reading every global transform.
void BM_Node3DPropagate(benchmark::State& state) {
    SceneTree tree;
    auto* top = tree.get_root()->make_child<Node3D>("top");
    std::vector<Node3D*> leaves;
    for (int i = 0; i < 10; ++i) {
        auto* mid = top->make_child<Node3D>("mid");
        for (int j = 0; j < 10; ++j) leaves.push_back(mid->make_child<Node3D>("leaf"));
    }
    float x = 0.0f;
    for (auto _ : state) {
        top->set_position({x += 0.01f, 0, 0});
        for (Node3D* leaf : leaves) benchmark::DoNotOptimize(leaf->get_global_transform().origin.x);
    }
}
BENCHMARK(BM_Node3DPropagate);

}  // namespace
