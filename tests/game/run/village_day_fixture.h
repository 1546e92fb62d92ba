// village_day_fixture.h: a day director with the real day world walking village days over
// a small map of the test's own (no day table or village file on the test's resource root).
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/day_route.h"
#include "game/run/day_turns.h"
#include "game/run/village_map.h"
#include "game/strike/slicer.h"
#include "game/strike/weed_stalk.h"
#include "game/world/day_world.h"
#include "game/world/world_scenes.h"
#include "tests/game/run/village_fixture.h"

// One village story day: `stretches` of 48 m, empty unless `weeds`, walked at 1.2 m/s.
inline OrderedDict village_day_json(int stretches, bool weeds = false) {
    // `weeds` changes only the target rate, 24 or 0 a minute; the mix stays filled in either way.
    // At 1.2 m/s a 48 m stretch takes 40 s to walk, so a test can work out how much time to feed
    // to frame().
    OrderedDict d = {{"village", true}, {"stretch_m", 48.0}, {"fork_every", 3}, {"stretches", stretches},
                     {"themes", OrderedDict::array({"dacha"})}, {"targets_per_min", weeds ? 24 : 0},
                     {"mix", {{"grass_tuft", 3}, {"nettle", 5}}}, {"hazards", 0}, {"no_pickups", true},
                     {"no_burns", true}, {"walk_speed", 1.2}, {"gnome_chance", 0.0},
                     {"encounters", OrderedDict::array()}};
    return d;
}

inline OrderedDict village_table(const std::vector<OrderedDict>& days) {
    // Made an array explicitly, so that an empty `days` still gives a list; the days keep the
    // caller's order.
    OrderedDict list = OrderedDict::array();
    for (const OrderedDict& d : days) list.push_back(d);
    OrderedDict paths = {{"houses", {{"label", "Вдоль домов"}, {"theme", "dacha"}, {"promise", "Тишь да заборы"}}},
                         {"gardens", {{"label", "Огородами"}, {"promise", "Яблоки через забор"}, {"sign", "Яблоки!"},
                                      {"find", "apple"}}}};
    return {{"common", OrderedDict::object()}, {"days", list}, {"paths", paths}};
}

// The tree owns the run state and the director; `run` and `dir` only borrow them. `map` is
// declared before `tree` and so is destroyed after it, which keeps the director's map pointer
// valid for the director's whole life.
struct VillageDay {
    VillageMap map;
    SceneTree tree;
    RunState* run = nullptr;
    DayDirector* dir = nullptr;
    std::vector<std::pair<int, std::string>> taken;
    std::vector<std::pair<std::string, std::string>> offered;
    std::vector<std::string> said;
    int finished = 0;

    explicit VillageDay(OrderedDict map_json, OrderedDict table, int64_t seed = 7)
        : map(VillageMap::from_json(map_json)) {
        // Captures the log only until the constructor returns; lines logged by later frames are
        // not held here.
        LogCapture quiet;
        register_world_scenes(tree.get_scenes());
        run = tree.add_app_object(std::make_unique<RunState>());
        dir = tree.get_root()->add_child(std::make_unique<DayDirector>());
        dir->manual_clock = true;
        dir->table = std::move(table);
        dir->seed_override = seed;
        // The director gets the address of this fixture's own map, and the handlers below capture
        // `this`, so a fixture must stay where it was built: a copy or a move would leave both
        // pointing at the old object.
        dir->village_map = &map;
        dir->fork_taken.connect(nullptr, [this](int s, std::string p) { taken.emplace_back(s, p); });
        dir->fork_offered.connect(nullptr, [this](std::string l, std::string r) { offered.emplace_back(l, r); });
        dir->said.connect(nullptr, [this](std::string e) { said.push_back(e); });
        dir->day_finished.connect(nullptr, [this] { ++finished; });
    }
    // The director steps first, so the tree's nodes process the same dt after the day has moved
    // on.
    void frame(double dt) {
        dir->step(dt);
        tree.process_frame(dt);
    }
    // Dereferenced unchecked, like turns(): call it only when the director has a route.
    DayRoute& route() const { return *dir->get_route(); }
    DayTurns& turns() const { return *dir->turns; }
    // Cuts the bush standing on a side of the junction offer (-1 the left one).
    bool cut_bush(int side) {
        // No swing is made: the hit is reported straight through the slicer's signal, so the
        // result doesn't depend on aim or reach. The cast drops fractions, so a side of -1.0
        // matches -1 while 0.5 would count as 0.
        for (const auto& t : dir->live())
            if (t->item.type == "bush" && static_cast<int>(t->item.side) == side)
                if (auto* bush = dynamic_cast<WeedStalk*>(t->node.get())) {
                    HitResult r;
                    r.outcome = HitOutcome::Cut;
                    r.kind = bush->kind;
                    r.point = bush->get_global_position();
                    dir->slicer->stalk_hit.emit(bush, r);
                    // Leaves the loop right after the signal, since its handlers may change the
                    // live list being walked.
                    return true;
                }
        return false;
    }
};
