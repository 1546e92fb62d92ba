/*
 * Flattens a plan into one ordered list of values and hashes it in a single call. The order and
 * number of entries shape the result, so adding, dropping or moving one here shifts the
 * fingerprints.
 */
#include "game/run/stretch_plan.h"

#include "engine/core/stable_hash.h"

uint64_t plan_hash(const StretchPlan& plan) {
    std::vector<HashItem> list;
    list.reserve(8 + plan.items.size() * 20 + plan.lane.size() * 2);
    list.emplace_back(plan.index);
    list.emplace_back(plan.d0);
    list.emplace_back(plan.length);
    list.emplace_back(plan.seed);
    list.emplace_back(plan.theme);
    for (const StretchItem& item : plan.items) {
        list.emplace_back(item.type);
        list.emplace_back(item.kind);
        list.emplace_back(item.x);
        list.emplace_back(item.d);
        list.emplace_back(item.cluster);
        list.emplace_back(item.variant);
        // Each boolean has its own bit, so no two combinations give the same number: scripted with
        // hold is 1 + 4 = 5.
        const int flags = (item.scripted ? 1 : 0) | (item.hint ? 2 : 0) | (item.hold ? 4 : 0) |
                          (item.ends_hint ? 8 : 0) | (item.silent ? 16 : 0) | (item.spring ? 32 : 0) |
                          (item.glint ? 64 : 0) | (item.no_slow ? 128 : 0) | (item.lesson_burn ? 256 : 0);
        list.emplace_back(flags);
        // An unset value enters as -1, which keeps it apart from an explicit 0.
        list.emplace_back(item.slow_speed.value_or(-1.0));
        list.emplace_back(item.slow_max.value_or(-1.0));
        list.emplace_back(item.lesson);
        list.emplace_back(item.side);
        list.emplace_back(item.label);
    }
    for (const LanePoint& p : plan.lane) {
        list.emplace_back(p.d);
        list.emplace_back(p.x);
    }
    return stable_hash(list);
}
