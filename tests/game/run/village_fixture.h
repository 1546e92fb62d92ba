// village_fixture.h: small village maps for the map and route tests.
#pragma once
#include <string>

#include "engine/core/dict.h"
#include "game/run/village_map.h"

// A lattice of 48 m streets, x from -96 to 96 and y from -192 to 0, with a 144 m home street
// running north from (0, 144) to (0, 0) and home at 72. The street between (-96, -192) and
// (-48, -192) is the boss street k_kotelnoy; the one leaving (0, 0) eastward is "ул. Ленина".
inline OrderedDict lattice_village_json() {
    OrderedDict nodes = OrderedDict::object();
    const auto id = [](int x, int y) { return "n" + std::to_string(x) + "_" + std::to_string(y); };
    for (int y = -192; y <= 0; y += 48)
        for (int x = -96; x <= 96; x += 48) nodes[id(x, y)] = {{"x", x}, {"y", y}};
    nodes["home_s"] = {{"x", 0}, {"y", 144}};
    OrderedDict streets = OrderedDict::array();
    streets.push_back({{"id", "home"}, {"from", "home_s"}, {"to", id(0, 0)}, {"name", "ул. Садовая"}});
    const char* themes[] = {"dacha", "garages", "construction", "river"};
    int n = 0;
    for (int y = -192; y <= 0; y += 48)
        for (int x = -96; x <= 96; x += 48) {
            if (x < 96) {
                std::string sid = x == -96 && y == -192 ? "k_kotelnoy" : "h" + std::to_string(n);
                OrderedDict s = {{"id", sid}, {"from", id(x, y)}, {"to", id(x + 48, y)}, {"theme", themes[n % 4]}};
                if (x == 0 && y == 0) s["name"] = "ул. Ленина";
                streets.push_back(s);
                ++n;
            }
            if (y < 0) {
                streets.push_back({{"id", "v" + std::to_string(n)}, {"from", id(x, y)}, {"to", id(x, y + 48)},
                                   {"theme", themes[(n + 1) % 4]}});
                ++n;
            }
        }
    return {{"name", "Решётка"}, {"nodes", nodes}, {"streets", streets}, {"home", {{"street", "home"}, {"at", 72}}}};
}

inline VillageMap lattice_village() { return VillageMap::from_json(lattice_village_json()); }

// A small map for the village days: home runs 144 m north from (0, 144) to the node "j"
// (home at 72, so the first junction comes at 72 m), where streets leave 96 m west ("west",
// way "gardens") and east ("east", theme garages); with `four_way` one more runs 96 m north.
inline OrderedDict tee_village_json(bool four_way = false) {
    OrderedDict nodes = {{"home_s", {{"x", 0}, {"y", 144}}}, {"j", {{"x", 0}, {"y", 0}, {"name", "Перекрёсток"}}},
                         {"w", {{"x", -96}, {"y", 0}}}, {"e", {{"x", 96}, {"y", 0}}}};
    OrderedDict streets = OrderedDict::array();
    streets.push_back({{"id", "home"}, {"from", "home_s"}, {"to", "j"}, {"name", "ул. Садовая"}});
    streets.push_back({{"id", "west"}, {"from", "j"}, {"to", "w"}, {"name", "ул. Западная"}, {"way", "gardens"},
                       {"meet", OrderedDict::array({"kiosk"})}});
    streets.push_back({{"id", "east"}, {"from", "j"}, {"to", "e"}, {"theme", "garages"}});
    if (four_way) {
        nodes["n"] = {{"x", 0}, {"y", -96}};
        streets.push_back({{"id", "north"}, {"from", "j"}, {"to", "n"}});
    }
    return {{"name", "Тройник"}, {"nodes", nodes}, {"streets", streets}, {"home", {{"street", "home"}, {"at", 72}}}};
}

// The tee with a river: home runs 144 m north from (0, 144) to "j"; the river street "bank" runs
// 96 m east from the dead end "w" (-96, 0) to "j", its water north of it, and "east" goes on
// 96 m along the river's line to "e" (96, 0).
inline OrderedDict river_tee_json() {
    OrderedDict nodes = {{"home_s", {{"x", 0}, {"y", 144}}}, {"j", {{"x", 0}, {"y", 0}}},
                         {"w", {{"x", -96}, {"y", 0}}}, {"e", {{"x", 96}, {"y", 0}}}};
    OrderedDict streets = OrderedDict::array();
    streets.push_back({{"id", "home"}, {"from", "home_s"}, {"to", "j"}, {"name", "ул. Садовая"}});
    streets.push_back({{"id", "bank"}, {"from", "w"}, {"to", "j"}, {"theme", "river"}, {"way", "river"}});
    streets.push_back({{"id", "east"}, {"from", "j"}, {"to", "e"}});
    return {{"name", "Берег"}, {"nodes", nodes}, {"streets", streets}, {"home", {{"street", "home"}, {"at", 72}}}};
}
