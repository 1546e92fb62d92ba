// The day's walk over the map: its length, its choices, re-laying and replay by seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "game/run/day_route.h"
#include "engine/resources/resources.h"
#include "game/run/stretch_builder.h"
#include "tests/game/run/village_fixture.h"

namespace {

// The map is built once, on the first call, and shared by the tests that use it, so it is handed
// out const. A test that needs another shape builds its own map.
const VillageMap& lattice() {
    static const VillageMap m = lattice_village();
    return m;
}

// The first junction index whose options are offered, after preparing every junction.
int first_offer(DayRoute& r) {
    // Junctions are asked in walk order and the search stops at the first that answers, so later
    // ones have not been asked yet when the caller goes on to choose. The result is -1 when no
    // junction has options.
    for (int i = 0; i < static_cast<int>(r.junctions.size()); ++i)
        if (!r.options_at(i).empty()) return i;
    return -1;
}

}  // namespace

// The length splits as 72 m from home to the first node, two blocks of 48 m and a 24 m tail: 72 +
// 48 + 48 = 168, where the last junction must lie, and 168 + 24 = 192.
TEST(DayRoute, FourStretchDayEndsTwentyFourMetresIntoItsLastStreet) {
    for (int64_t seed : {1, 7, 1985, 424242}) {
        // The capture has to exist before make runs, or a planning warning would be missed by the
        // check below.
        LogCapture log;
        DayRoute r = DayRoute::make(lattice(), 2, 192.0, seed);
        EXPECT_TRUE(log.warnings().empty()) << seed;
        ASSERT_GE(r.junctions.size(), 2u) << seed;
        EXPECT_NEAR(r.junctions.back().d, 168.0, 0.5) << seed;
        // The last leg is laid to the end of its street, so it may reach past the day's length but
        // must not fall short of it.
        EXPECT_GE(r.legs.back().d1, 192.0) << seed;
        EXPECT_EQ(r.legs[0].d1, 72.0);
        // Leg 0 runs from home toward the first node; map_point(72) is that node.
        EXPECT_EQ(r.map_point(0), lattice().home_pos());
        EXPECT_EQ(r.map_point(72), lattice().node_pos(r.legs[0].to));
        // 36 m is half of the 72 m first leg, so the point must be the midpoint between home and
        // the node. This pins straight interpolation along a leg.
        EXPECT_EQ(r.map_point(36), (lattice().home_pos() + lattice().node_pos(r.legs[0].to)) * 0.5);
        // Junction i joins leg i to leg i + 1, so there must be more legs than junctions. Position
        // and both street names are stored twice and have to agree, also after a re-lay.
        for (size_t i = 0; i < r.junctions.size(); ++i) {
            EXPECT_EQ(r.junctions[i].d, r.legs[i + 1].d0);
            EXPECT_EQ(r.junctions[i].in, r.legs[i].street);
            EXPECT_EQ(r.junctions[i].out, r.legs[i + 1].street);
        }
    }
}

TEST(DayRoute, ChoicesAreDueAtEverySecondJunctionFromTheFirst) {
    // This day is 72 + 288 + 24 = 384 m. Six or seven junctions give the same due list, since
    // index 6 falls on the skipped beat.
    DayRoute r = DayRoute::make(lattice(), 3, 72.0 + 6 * 48.0 + 24.0, 99);
    ASSERT_GE(r.junctions.size(), 6u);
    std::vector<int> due;
    for (int i = 0; i < static_cast<int>(r.junctions.size()); ++i)
        if (r.junctions[static_cast<size_t>(i)].due) due.push_back(i);
    EXPECT_EQ(due, (std::vector<int>{1, 3, 5}));

    // The tutorial turns the rhythm around: on a 72 + 48 + 24 = 144 m day with junctions at 72 and
    // 120, the choice is due at index 0 and not at index 1.
    DayRoute tutorial = DayRoute::make(lattice(), 1, 72.0 + 48.0 + 24.0, 5, {.tutorial = true});
    ASSERT_EQ(tutorial.street_list().size(), 3u);
    EXPECT_EQ(lattice().name_of(tutorial.legs[1].street), "ул. Ленина");
    EXPECT_TRUE(tutorial.junctions[0].due);
    EXPECT_FALSE(tutorial.junctions[1].due);
}

TEST(DayRoute, OptionsAreLeftMostFirstAndChoosingTheAlternativeRelays) {
    int checked = 0;
    // Not every seed leads to a junction with two usable streets, so seeds are tried in turn until
    // five routes with an offer have been checked.
    for (int64_t seed = 1; seed < 60 && checked < 5; ++seed) {
        DayRoute r = DayRoute::make(lattice(), 4, 72.0 + 5 * 48.0 + 24.0, seed);
        const int i = first_offer(r);
        if (i < 0) continue;
        // This must be a copy. choose() re-lays the junctions, while the checks after it still
        // compare with the options and the planned street from before.
        const RouteJunction j = r.junctions[static_cast<size_t>(i)];
        ASSERT_EQ(j.options.size(), 2u);
        const GridDir arrive = r.legs[static_cast<size_t>(i)].dir;
        // Turns are measured against the heading on arrival, not against the compass, so a smaller
        // value lies further left as the walker sees it.
        const auto turn = [&](const std::string& s) { return VillageMap::turn_of(arrive, lattice().dir_from(s, j.node)); };
        EXPECT_LT(turn(j.options[0]), turn(j.options[1])) << "seed " << seed;
        // One of the two options is the street already planned; the alternative is the other one,
        // whichever side it is on.
        const std::string alt = j.options[0] == j.out ? j.options[1] : j.options[0];
        const std::vector<std::string> before = r.street_list();

        // The result tells whether the legs changed, not whether the choice was accepted: choosing
        // the planned street gives false in the next test.
        EXPECT_TRUE(r.choose(i, alt)) << "seed " << seed;
        // The side is stored as a sign, -1 for the left option and 1 for the right, following the
        // order of the options.
        EXPECT_EQ(r.junctions[static_cast<size_t>(i)].taken, alt == j.options[0] ? -1 : 1);
        EXPECT_EQ(r.junctions[static_cast<size_t>(i)].out, alt);
        EXPECT_EQ(r.choices_made, std::vector<std::string>{alt});
        // The walk up to the junction stays; the rest is the alternative's walk.
        for (int k = 0; k <= i; ++k) EXPECT_EQ(r.legs[static_cast<size_t>(k)].street, before[static_cast<size_t>(k)]);
        // A re-laid walk has to fit the same total length. For this 72 + 240 + 24 = 336 m day the
        // last junction comes back to 312 m.
        EXPECT_NEAR(r.junctions.back().d, r.length - DayRoute::LAST_TAIL, 0.5);
        // Later choices are re-decided from the next junction: i + 2, i + 4, ...
        for (int k = i + 1; k < static_cast<int>(r.junctions.size()); ++k)
            EXPECT_EQ(r.junctions[static_cast<size_t>(k)].due, (k - (i + 1)) % 2 == 1) << k;
        ++checked;
    }
    // Without this check the test would pass having compared nothing, if no seed gave an offer.
    EXPECT_GT(checked, 0) << "no seed offered a choice on the lattice";
}

TEST(DayRoute, ChoosingThePlannedStreetChangesNoLeg) {
    for (int64_t seed = 1; seed < 40; ++seed) {
        DayRoute r = DayRoute::make(lattice(), 4, 72.0 + 5 * 48.0 + 24.0, seed);
        const int i = first_offer(r);
        if (i < 0) continue;
        const std::vector<std::string> before = r.street_list();
        // This is read before choose(), so that the later junction can be compared with its own
        // earlier state. The bounds test comes first because the route may end before i + 2.
        const bool later_due = i + 2 < static_cast<int>(r.junctions.size()) && r.junctions[static_cast<size_t>(i + 2)].due;
        // The planned street leaves the walk as it was, hence false, yet the choice still goes
        // into choices_made, as the size check below requires.
        EXPECT_FALSE(r.choose(i, r.junctions[static_cast<size_t>(i)].out));
        EXPECT_EQ(r.street_list(), before);
        EXPECT_EQ(r.choices_made.size(), 1u);
        if (i + 2 < static_cast<int>(r.junctions.size())) {
            EXPECT_EQ(r.junctions[static_cast<size_t>(i + 2)].due, later_due);
        }
        // One route with an offer is enough here. The loop runs to its end only when no seed gave
        // one, and that counts as a failure.
        return;
    }
    FAIL() << "no seed offered a choice";
}

TEST(DayRoute, ReplaysFromItsSeedAndChoices) {
    // Each call makes a fresh route and takes the left-most option wherever one is offered, so the
    // seed is the only input that can differ between two plays.
    const auto play = [](int64_t seed) {
        DayRoute r = DayRoute::make(lattice(), 4, 72.0 + 5 * 48.0 + 24.0, seed);
        r.prepare_all();
        // The size is read again on each pass because a choice can re-lay the rest of the walk and
        // change the number of junctions.
        for (int i = 0; i < static_cast<int>(r.junctions.size()); ++i) {
            const std::vector<std::string> opts = r.options_at(i);
            if (!opts.empty()) r.choose(i, opts[0]);
        }
        return r.street_list();
    };
    for (int64_t seed : {3, 11, 2024}) EXPECT_EQ(play(seed), play(seed)) << seed;
    // This rules out a planner that ignores its seed. There are far more seeds than walks, so two
    // seeds can share a street list; if planning changes, this pair may need to be picked again.
    EXPECT_NE(play(3), play(11));
}

TEST(DayRoute, BossWalksEndOnTheBossStreet) {
    // The boss street starts 288 m (grid) from the home street's north end; a boss walk
    // must reach that node exactly, so the day is 72 + 288 + 24 m.
    int found = 0;
    for (int64_t seed = 1; seed <= 20; ++seed) {
        LogCapture log;
        const DayRoute r = DayRoute::make(lattice(), 5, 72.0 + 6 * 48.0 + 24.0, seed, {.boss = true});
        ASSERT_FALSE(r.is_empty());
        // A warning means the wanted walk was not found for this seed, so its last street says
        // nothing about the boss rule. Such seeds are skipped, but the final count still demands
        // more than 10 proper walks out of 20.
        if (!log.warnings().empty()) continue;
        EXPECT_EQ(r.legs.back().street, DayRoute::BOSS_STREET) << seed;
        ++found;
    }
    EXPECT_GT(found, 10);
}

TEST(DayRoute, FramesCarryMapPointsIntoEachLegsWalkSpace) {
    const DayRoute r = DayRoute::make(lattice(), 2, 192.0, 1985);
    for (int i = 0; i < static_cast<int>(r.legs.size()); ++i) {
        // The frame belongs to one leg only. The samples run from the leg's start to its end, so
        // both corners are covered as well as a point between them.
        const RouteLeg& leg = r.legs[static_cast<size_t>(i)];
        const Transform3D f = r.frame(i);
        // A map point s metres along the leg lands at (0, 0, -(d0 + s)).
        for (double s : {0.0, 10.0, leg.d1 - leg.d0}) {
            const MapPoint p = r.map_point(leg.d0 + s);
            // Map y becomes z in the walk's space and the height is 0. Forward is negative z,
            // which is why distance shows up there with a minus sign.
            const glm::vec3 w = f.xform(glm::vec3(static_cast<float>(p.x), 0.0f, static_cast<float>(p.y)));
            EXPECT_NEAR(w.x, 0.0f, 1e-3f) << i;
            EXPECT_NEAR(w.z, -static_cast<float>(leg.d0 + s), 1e-3f) << i;
        }
    }
    // Something laid at d in its own leg's space lands where that map point lies in leg 0's.
    const double d = r.legs[1].d0 + 20.0;
    // With leg 1 starting at 72, d is 92. If the street turns square there, the point lies 72 m
    // forward and 20 m to the side in leg 0's space, not 92 m straight ahead.
    const Transform3D place = r.place_xform(d, 0);
    // Walk space counts metres from home in every leg, not from the leg's own start, so the local
    // point uses the whole of d.
    const glm::vec3 in_own = glm::vec3(0.0f, 0.0f, -static_cast<float>(d));
    const MapPoint p = r.map_point(d);
    const glm::vec3 expect = r.frame(0).xform(glm::vec3(static_cast<float>(p.x), 0.0f, static_cast<float>(p.y)));
    const glm::vec3 got = place.xform(in_own);
    EXPECT_NEAR(got.x, expect.x, 1e-3f);
    EXPECT_NEAR(got.z, expect.z, 1e-3f);
}

TEST(DayRoute, QueriesByDistance) {
    const DayRoute r = DayRoute::make(lattice(), 2, 192.0, 1985);
    // A distance before the start is held to the first leg. The next line fixes the boundary rule:
    // exactly 72 m already belongs to leg 1.
    EXPECT_EQ(r.leg_index_at(-5.0), 0);
    EXPECT_EQ(r.leg_index_at(72.0), 1);
    EXPECT_EQ(r.junction_index_after(73.0), 1);
    // The lookup allows a small distance from the junction at 72: 0.8 m off still finds it, 2 m
    // off gives -1.
    EXPECT_EQ(r.junction_index_at(71.2), 0);
    EXPECT_EQ(r.junction_index_at(70.0), -1);
    // A span inside one leg yields just its two ends. Every junction within the span adds one more
    // point, and a reversed span yields nothing.
    EXPECT_EQ(r.polyline(0.0, 50.0).size(), 2u);
    EXPECT_TRUE(r.polyline(50.0, 10.0).empty());
    EXPECT_EQ(r.polyline(0.0, 1000.0).size(), r.junctions.size() + 2);
    // A route that was not made must still answer queries with plain defaults, so callers can ask
    // before a day is planned.
    const DayRoute none;
    EXPECT_EQ(none.map_dir(10.0), VillageMap::NORTH);
    EXPECT_EQ(none.map_point(10.0), MapPoint(0, 0));
    EXPECT_TRUE(none.street_at(3.0).empty());
}

TEST(DayRoute, NoWalkOfTheLengthFallsBackToThePlainWalk) {
    // A home street alone: no walk leads on, so the plain walk is laid with a warning.
    const VillageMap m = VillageMap::from_text(R"({
      "nodes": {"s": {"x": 0, "y": 144}, "n": {"x": 0, "y": 0}, "e": {"x": 48, "y": 0}},
      "streets": [{"id": "home", "from": "s", "to": "n"}, {"id": "end", "from": "n", "to": "e"}],
      "home": {"street": "home", "at": 72}})", "tiny.json");
    // From home it is 72 m to node n, and the other street adds 48 m: 120 m in all, so no walk of
    // 192 m exists on this map.
    LogCapture log;
    const DayRoute r = DayRoute::make(m, 2, 192.0, 8);
    // The text carries length, day and seed, which is enough to repeat the failed planning. It
    // must appear once, and the route must still hold something to walk.
    EXPECT_EQ(log.count_containing("DayRoute: no walk of 192 m from home (day 2, seed 8)"), 1);
    EXPECT_FALSE(r.is_empty());
}

TEST(DayRoute, EveryShippedVillageDayPlansForManySeeds) {
    const VillageMap& village = VillageMap::shared();
    const std::optional<std::string> text = Resources::get().read_text(day_table::DATA_PATH);
    ASSERT_TRUE(text);
    const OrderedDict table = StretchBuilder::parse_table(*text, day_table::DATA_PATH);
    const int days = StretchBuilder::day_count(table);
    int village_days = 0;
    for (int day = 1; day <= days; ++day) {
        const DayConfig cfg = StretchBuilder::day_config(table, day);
        // Days without the village flag are left out here. The count after the loop makes sure
        // that at least one day was really planned.
        if (!cfg.get_bool("village", false)) continue;
        ++village_days;
        const double length = static_cast<double>(cfg.get_int("stretches", 4)) * cfg.get_real("stretch_m", 48.0);
        // The rules are filled by position, and the first two are both bool, so swapping them
        // would still compile.
        const RouteRules rules{cfg.get_bool("boss", false), cfg.get_bool("tutorial", false), cfg.get_names("route_wants")};
        for (int64_t seed = 0; seed < 200; ++seed) {
            LogCapture log;
            // The loop counter is spread out into wider seeds: 0 gives 13, 1 gives 7932, 2 gives
            // 15851.
            DayRoute r = DayRoute::make(village, day, length, seed * 7919 + 13, rules);
            ASSERT_EQ(log.count_containing("DayRoute: no walk"), 0) << "day " << day << " seed " << seed;
            ASSERT_GE(r.legs.back().d1, length) << "day " << day;
            ASSERT_EQ(r.map_point(72.0), village.node_pos(r.legs[0].to)) << "day " << day;
            if (rules.boss) {
                ASSERT_EQ(r.legs.back().street, DayRoute::BOSS_STREET) << "day " << day << " seed " << seed;
            }
            // Nothing is compared after this call; it runs the option search over every planned
            // route of the shipped map.
            r.prepare_all();
        }
    }
    EXPECT_GT(village_days, 0);
}

// The tutorial day teaches the signposts at its first junction, so the shipped village must
// hold a second street there whose walk fits the day: for the real day seed and others alike.
TEST(DayRoute, TheShippedTutorialDayOffersItsChoiceAtTheFirstJunction) {
    const VillageMap& village = VillageMap::shared();
    const std::optional<std::string> text = Resources::get().read_text(day_table::DATA_PATH);
    ASSERT_TRUE(text);
    const DayConfig cfg = StretchBuilder::day_config(StretchBuilder::parse_table(*text, day_table::DATA_PATH), 1);
    ASSERT_TRUE(cfg.get_bool("tutorial", false));
    // The length comes from the table, so the test follows changes to the data. With the fallback
    // values it is 3 * 48 = 144 m.
    const double length = static_cast<double>(cfg.get_int("stretches", 3)) * cfg.get_real("stretch_m", 48.0);
    for (int64_t seed : {442472076LL, 1LL, 2LL, 3LL, 5LL, 6LL, 99LL, 777LL, 1985LL, 123456LL}) {
        SCOPED_TRACE(seed);
        DayRoute r = DayRoute::make(village, 1, length, seed, {.tutorial = true});
        ASSERT_GE(r.junctions.size(), 1u);
        EXPECT_EQ(r.junctions[0].node, "ploshchad");
        const std::vector<std::string> options = r.options_at(0);
        ASSERT_EQ(options.size(), 2u);
        // The planned street has to be among the two, or picking the alternative below would make
        // no sense.
        EXPECT_NE(std::find(options.begin(), options.end(), r.junctions[0].out), options.end());
        // The alternative re-lays a whole day: it still ends 24 m into its last street.
        const std::string alt = options[0] == r.junctions[0].out ? options[1] : options[0];
        EXPECT_TRUE(r.choose(0, alt));
        EXPECT_EQ(r.legs[1].street, alt);
        EXPECT_NEAR(r.junctions.back().d, length - DayRoute::LAST_TAIL, 0.5);
        // After the tutorial's one choice no later junction may be due, unlike an ordinary day,
        // where due junctions go on at every second one.
        for (size_t i = 1; i < r.junctions.size(); ++i) EXPECT_FALSE(r.junctions[i].due);
    }
}
