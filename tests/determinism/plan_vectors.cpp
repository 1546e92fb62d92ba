// Prints the fingerprints of a table of stretch plans built from the shipped day table: story
// days, a village stretch cut in two, the zen walk and daily runs. The same text must come
// from the desktop build and from the wasm under node, since every player of a daily run must
// get the same stretch. The daily runs are also started in a day director (no window, no
// sound) and the things it spawned are listed as they stand, walked on for a few seconds.
// When the day table changes on purpose, regenerate the golden text.
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/resources/resources.h"
#include "game/items/pickup.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/stretch_builder.h"
#include "game/strike/hazard.h"
#include "game/strike/weed_stalk.h"
#include "game/world/world_scenes.h"

namespace {

void print_plan(const char* label, const StretchPlan& plan) {
    size_t weeds = 0, hazards = 0, pickups = 0;
    for (const StretchItem& item : plan.items) {
        weeds += item.type == "weed";
        hazards += item.type == "hazard";
        pickups += item.type == "pickup";
    }
    std::printf("%s: theme %s items %zu weeds %zu hazards %zu pickups %zu lane %zu hash %016" PRIx64 "\n", label,
                plan.theme.c_str(), plan.items.size(), weeds, hazards, pickups, plan.lane.size(), plan_hash(plan));
}

// What stands in the director's things: class, kind and place (and a stalk's build), in tree order.
void print_spawned(const char* label, DayDirector& director, bool list) {
    Node3D* things = director.get_things();
    std::printf("%s: at %.3f m, %d things\n", label, director.distance, things ? things->get_child_count() : 0);
    if (!things || !list) return;
    for (int i = 0; i < things->get_child_count(); ++i) {
        auto* node = dynamic_cast<Node3D*>(things->get_child(i));
        if (!node) continue;
        std::string what = node->get_class_name();
        if (auto* stalk = dynamic_cast<WeedStalk*>(node))
            what += " " + stalk->kind + str_printf(" segments %d height %.4f", stalk->segment_count, stalk->height);
        else if (auto* hazard = dynamic_cast<Hazard*>(node))
            what += " " + hazard->kind;
        else if (auto* pickup = dynamic_cast<Pickup*>(node))
            what += " " + pickup->kind;
        const glm::vec3 p = node->get_position();
        std::printf("  %s at %.3f %.3f %.3f\n", what.c_str(), p.x, p.y, p.z);
    }
}

// A daily run as the director spawns it: its first stand, then after five seconds' walk.
void print_daily_spawn(const char* key) {
    LogCapture quiet;
    SceneTree tree;
    register_world_scenes(tree.get_scenes());
    tree.add_app_object(std::make_unique<RunState>());
    DayDirector* director = tree.get_root()->add_child(std::make_unique<DayDirector>());
    director->manual_clock = true;
    director->config_override = OrderedDict{{"no_burns", true}};
    director->start_daily(key);
    constexpr double dt = 1.0 / 60.0;
    const auto frame = [&] {
        director->step(dt);
        tree.process_frame(dt);
    };
    frame();
    print_spawned((std::string("daily spawn ") + key).c_str(), *director, false);
    for (int i = 0; i < 300; ++i) frame();
    print_spawned((std::string("daily spawn ") + key + " walked").c_str(), *director, true);
}

}  // namespace

int main() {
    Resources resources(PLAN_RES_ROOT);
    const OrderedDict table = StretchBuilder::load_table(resources);
    const int days = StretchBuilder::day_count(table);
    std::printf("days %d\n", days);

    // The golden plan in full: seed 1985, day 1, stretch 0.
    const DayConfig day1 = StretchBuilder::day_config(table, 1);
    const StretchPlan golden = StretchBuilder::build(day1, 0, 0.0, 1985);
    print_plan("seed 1985 day 1 stretch 0", golden);
    for (const StretchItem& item : golden.items)
        std::printf("  %s %s x %.6f d %.6f cluster %d variant %d\n", item.type.c_str(), item.kind.c_str(), item.x,
                    item.d, item.cluster, item.variant);
    for (const LanePoint& p : golden.lane) std::printf("  lane d %.6f x %.6f\n", p.d, p.x);

    const int64_t seeds[] = {1985, 1, 20260601};
    for (int64_t seed : seeds)
        for (int day = 1; day <= days; ++day) {
            const DayConfig cfg = StretchBuilder::day_config(table, day);
            const int stretches = static_cast<int>(cfg.get_int("stretches", 4));
            for (int index = 0; index < stretches; ++index) {
                const std::string label = "seed " + std::to_string(seed) + " day " + std::to_string(day) +
                                          " stretch " + std::to_string(index);
                print_plan(label.c_str(), StretchBuilder::build(cfg, index, index * 48.0, seed));
            }
        }

    // A village stretch cut by a junction at its middle (72 m).
    const DayConfig day3 = StretchBuilder::day_config(table, 3);
    BuildOptions first;
    first.part = 1;
    first.to_d = 67.0;
    first.corner = 72.0;
    print_plan("seed 1985 day 3 stretch 1 part 1", StretchBuilder::build(day3, 1, 48.0, 1985, first));
    BuildOptions second;
    second.part = 2;
    second.from_d = 76.0;
    second.to_d = 96.0;
    second.corner = 72.0;
    print_plan("seed 1985 day 3 stretch 1 part 2", StretchBuilder::build(day3, 1, 48.0, 1985, second));

    const DayConfig zen = StretchBuilder::mode_config(table, "zen");
    print_plan("seed 1985 zen stretch 2", StretchBuilder::build(zen, 2, 96.0, 1985));
    for (const char* key : {"1985-07-05", "2025-01-01", "2026-12-31"}) {
        const std::string label = std::string("daily ") + key;
        print_plan(label.c_str(), StretchBuilder::daily_plan(table, key));
    }

    Resources::set_default_root(PLAN_RES_ROOT);
    for (const char* key : {"1985-07-05", "2026-12-31"}) print_daily_spawn(key);
    return 0;
}
