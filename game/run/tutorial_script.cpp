// The tutorial half of StretchBuilder: the scripted openings of the first two stretches of the
// tutorial day. Offsets are from the plan's start; the lane stays in the road's middle.
#include "game/run/stretch_builder.h"

StretchItem& StretchBuilder::scripted(StretchPlan& plan, const std::string& type, const std::string& kind, double x,
                                      double d, int cluster) {
    StretchItem item;
    item.type = type;
    item.kind = kind;
    item.x = x;
    item.d = d;
    item.cluster = cluster;
    item.variant = 0;
    item.scripted = true;
    plan.items.push_back(std::move(item));
    return plan.items.back();
}

double StretchBuilder::tutorial(StretchPlan& plan, int index) {
    if (index != 0 && index != 1) return 0.0;
    const double d0 = plan.d0;
    const int base = index * 100;
    double end = 0.0;
    if (index == 0) {
        scripted(plan, "cue", "tut_tuft", 0.0, d0, base).hint = true;
        StretchItem& tuft = scripted(plan, "weed", "grass_tuft", 0.0, d0 + TUT_TUFT_AT, base + 1);
        tuft.slow_speed = 0.0;
        tuft.slow_max = HOLD_SEC;
        tuft.hold = true;
        tuft.ends_hint = true;
        tuft.lesson = "tut_tuft";
        scripted(plan, "cue", "tut_slow", 0.0, d0 + 4.0, base);
        StretchItem& stop = scripted(plan, "weed", "nettle", 0.08, d0 + 8.5, base + 2);
        stop.slow_speed = 0.0;
        stop.slow_max = HOLD_SEC;
        stop.hold = true;
        stop.lesson = "tut_slow";
        scripted(plan, "cue", "tut_burn", 0.0, d0 + 11.5, base);
        StretchItem& spring = scripted(plan, "cue", "tut_burn_spring", 0.0, d0 + 13.0, base);
        spring.silent = true;
        spring.spring = true;
        scripted(plan, "cue", "tut_stone", 0.0, d0 + 16.0, base);
        scripted(plan, "weed", "nettle", -0.12, d0 + 21.6, base + 3);
        scripted(plan, "hazard", "stone", 0.2, d0 + 21.3, base + 3).glint = true;
        end = 23.0;
    } else {
        scripted(plan, "cue", "tut_flowers", 0.0, d0 + 1.0, base);
        scripted(plan, "weed", "nettle", -0.34, d0 + 5.9, base + 1);
        scripted(plan, "hazard", "flowers", 0.02, d0 + 6.1, base + 1);
        scripted(plan, "weed", "nettle", 0.36, d0 + 6.4, base + 1);
        // The owner's garden fence reaches 1.2 m from her toward the road: at 2.4 m aside it stays
        // clear of the walker's eye, where at 1.25 m the walk went through its gate.
        scripted(plan, "npc", "owner", 2.4, d0 + 9.0, base + 1).side = 1.0;
        scripted(plan, "cue", "tut_stick", 0.0, d0 + 9.0, base);
        StretchItem& stick = scripted(plan, "pickup", "stick:wooden_sword", 0.0, d0 + 13.5, base + 2);
        stick.hold = true;
        stick.lesson = "tut_stick";
        end = 14.5;
    }
    plan.lane.push_back({d0, 0.0});
    plan.lane.push_back({d0 + end, 0.0});
    return d0 + end;
}
