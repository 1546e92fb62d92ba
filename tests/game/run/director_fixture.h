// director_fixture.h: the part every day director fixture shares: the tree, the director on a
// hand-stepped clock, its words heard through `said`, and the stepping helpers.
// A fixture adds its app objects first (the director finds them on entering the tree), then
// calls add_director(); its own recorders and day tables stay in its test file. `run` stays
// null unless the fixture adds a RunState. Steps are `step` seconds long.
#pragma once
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/dict.h"
#include "engine/core/scene_tree.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/stretch_plan.h"

struct DirectorFixture {
    std::vector<std::string> said;  // before the tree: it outlives the director's connections
    SceneTree tree;
    RunState* run = nullptr;
    DayDirector* dir = nullptr;
    const double step;

    explicit DirectorFixture(double step_seconds = 1.0 / 60.0) : step(step_seconds) {}

    void add_director(OrderedDict table, int64_t seed) {
        dir = tree.get_root()->add_child(std::make_unique<DayDirector>());
        dir->manual_clock = true;
        dir->table = std::move(table);
        dir->seed_override = seed;
        dir->said.connect(nullptr, [this](std::string e) { said.push_back(e); });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            dir->step(step);
            tree.process_frame(step);
        }
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s / step))); }
    // Steps until the condition holds; false when it never does within `limit` seconds.
    template <class F>
    bool until(F cond, double limit = 60.0) {
        for (int i = 0; i < static_cast<int>(limit / step); ++i) {
            if (cond()) return true;
            frames(1);
        }
        return cond();
    }
    int count(const std::string& e) const { return static_cast<int>(std::count(said.begin(), said.end(), e)); }
    // A thing placed by hand at `d` m; each spot is a cluster of its own unless one is given.
    Node3D* put(const std::string& type, const std::string& kind, double d, double x = 0.0,
                std::optional<int> cluster = std::nullopt) {
        StretchItem item;
        item.type = type;
        item.kind = kind;
        item.d = d;
        item.x = x;
        item.cluster = cluster.value_or(static_cast<int>(d * 10));
        return dir->spawn_item(item);
    }
};
