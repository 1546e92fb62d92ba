// stretch_plan.h: the records of a planned stretch. A StretchPlan is what the stretch builder
// returns for one stretch (or one half of a village stretch): the things to spawn, each at a
// day distance d and a sideways position x, and the lane the walker follows. The director, the
// tutorial script and the street events feed StretchItems into the same queue.
// Units: metres; x positive to the right of the road's middle, d along the day's walk.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One planned thing. `type` is one of: weed, hazard, pickup, bush, boss, npc (an onlooker),
// cue (no object: its name is said when the walker passes it).
struct StretchItem {
    std::string type;
    std::string kind;  // weed, hazard, pickup ("stick:<id>" for a stick), neighbour kind or cue name
    double x = 0.0;
    double d = 0.0;
    int cluster = 0;  // the walker's slowing is counted per cluster
    int variant = -1;  // the weed's look variant, 0 or 1; -1 (none given) a random look

    bool scripted = false;  // placed by a script: never dropped as unreachable
    bool hint = false;      // a cue that starts the swipe hint
    std::optional<double> slow_speed;  // this weed's own slowing speed, m/s
    std::optional<double> slow_max;    // and its longest slowing, s; having it slows even a harmless weed
    bool hold = false;       // the walker is held until the weed is harmless or the stick taken
    bool ends_hint = false;  // cutting this weed ends the swipe hint
    std::string lesson;      // the tutorial lesson repeated while this item holds the walker
    bool silent = false;     // a cue that says nothing
    bool spring = false;     // a cue that springs a stinging nettle beside the walker
    bool glint = false;      // a twinkling star marks this hazard
    double side = 1.0;       // onlooker's side (mirrored when negative); a fork bush's side (-1 or 1)
    std::string label;       // a fork bush's sign
    bool no_slow = false;    // this weed never slows the walker
    bool lesson_burn = false;  // the burn lesson's nettle

    // Cues and onlookers take no room on the road.
    bool takes_room() const { return type != "cue" && type != "npc"; }
};

struct LanePoint {
    double d = 0.0;
    double x = 0.0;
};
// Points in increasing d; see StretchBuilder::lane_x_at.
using Lane = std::vector<LanePoint>;

struct StretchPlan {
    int index = 0;        // the stretch's number in the day, from 0
    double d0 = 0.0;      // where this plan begins (a part's start for a part)
    double length = 0.0;  // length this plan covers
    int64_t seed = 0;     // the day seed it was built from
    std::string theme;    // the street theme it was planned for
    std::vector<StretchItem> items;  // sorted by d
    Lane lane;
};

// A fingerprint of everything planned (items in order, every field, and the lane), the same
// on every target for the same plan: the desktop and web builds are compared by it.
uint64_t plan_hash(const StretchPlan& plan);
