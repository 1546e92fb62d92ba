// The data checker names each disagreement between the map and the day table.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.h"
#include "tests/game/run/village_fixture.h"
#include "tools/check_data/data_checks.h"

namespace {

bool mentions(const std::vector<std::string>& lines, const std::string& needle) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

}  // namespace

TEST(DataChecks, NamesEachProblemOfAMapAndATable) {
    OrderedDict j = lattice_village_json();
    j["streets"].push_back({{"id", "odd"}, {"from", "n0_0"}, {"to", "n0_-48"}, {"theme", "swamp"}});
    LogCapture log;
    const VillageMap m = VillageMap::from_json(j);
    const std::vector<std::string> village = check_village(m);
    EXPECT_TRUE(mentions(village, "unknown theme swamp"));
    EXPECT_TRUE(mentions(village, "no street has the landmark boiler"));
    EXPECT_TRUE(mentions(village, "the boss street has no place boiler"));
    EXPECT_FALSE(mentions(village, "«ул. Ленина»")) << "the lattice has its side street";

    const OrderedDict days = {
        {"paths", {{"houses", OrderedDict::object()}}},
        {"days", {{{"village", true}, {"stretches", 4}, {"encounters", {"grandpa"}}, {"route_wants", {"swamp2"}}}}}};
    const std::vector<std::string> table = check_days_against_village(days, m);
    EXPECT_TRUE(mentions(table, "day 1: encounter grandpa is met on no street"));
    EXPECT_TRUE(mentions(table, "day 1: wished theme swamp2 is on no street"));
    EXPECT_FALSE(mentions(table, "no path for the map's way houses"));

    const OrderedDict encounters = {{"encounters", {{"kiosk", OrderedDict::object()}}}};
    EXPECT_TRUE(mentions(check_encounters(days, encounters), "no encounter grandpa"));
}
