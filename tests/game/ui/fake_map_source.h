// fake_map_source.h: a DayMapSource whose answers the test sets, and a hand-laid route over
// the cross village of map_pen_recorder.h for the minimap's and the map page's tests.
#pragma once
#include <memory>
#include <vector>

#include "game/run/day_route.h"
#include "game/ui/day_map_source.h"
#include "tests/game/ui/map_pen_recorder.h"

struct FakeMapSource : DayMapSource {
    const DayRoute* the_route = nullptr;
    double d = 0.0;
    MapPoint point{0.0, 0.0};
    double heading = 0.0;
    ForkOffer offer;
    std::vector<DayDirector::MetEntry> met;
    RunState* the_run = nullptr;

    const DayRoute* route() const override { return the_route; }
    double distance() const override { return d; }
    MapPoint map_point() const override { return point; }
    double view_heading() const override { return heading; }
    ForkOffer fork() const override { return offer; }
    std::vector<DayDirector::MetEntry> met_log() const override { return met; }
    RunState* run() const override { return the_run; }
};

// From home north 60 m to "mid", where "north" and "east" are on offer (not yet chosen), then
// east 24 m into "east": 84 m in all.
inline DayRoute cross_route(const VillageMap& map) {
    DayRoute r;
    r.map = &map;
    r.legs.push_back({"home", "", "mid", VillageMap::NORTH, 0.0, 60.0, {0.0, 60.0}});
    r.legs.push_back({"east", "mid", "e", VillageMap::EAST, 60.0, 160.0, {0.0, 0.0}});
    RouteJunction j;
    j.node = "mid";
    j.d = 60.0;
    j.in = "home";
    j.out = "east";
    j.turn = 1;
    j.options = {"north", "east"};
    r.junctions.push_back(j);
    r.length = 84.0;
    return r;
}
