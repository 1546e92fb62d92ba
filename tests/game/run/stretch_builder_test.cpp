// Stretch plans: the lane, the counts and places of weeds, hazards and gifts, village parts,
// the tutorial openings, determinism, and the soundness of every plan of the shipped table.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/core/log.h"
#include "game/run/stretch_builder.h"
#include "tests/support/test_support.h"

namespace {

// Builds stretch plans from small JSON tables and from the shipped one, and checks their items and
// lanes. A table becomes a DayConfig, which goes into StretchBuilder::build() with a stretch
// index, a start distance, a seed and sometimes BuildOptions for a part, theme, path or fork.
// of_type() and clusters_of() narrow a plan down for the checks; the pointers from of_type() lead
// into the plan's own items, so the plan must outlive them. verify() returns a list of problems,
// and an empty list means a sound plan.
std::vector<const StretchItem*> of_type(const StretchPlan& plan, const char* type) {
    std::vector<const StretchItem*> out;
    for (const StretchItem& i : plan.items)
        if (i.type == type) out.push_back(&i);
    return out;
}

// A set drops repeats, so its size is the number of different clusters among the items.
std::set<int> clusters_of(const std::vector<const StretchItem*>& items) {
    std::set<int> ids;
    for (const StretchItem* i : items) ids.insert(i->cluster);
    return ids;
}

// Reads day 1, the first entry of "days". With "{}" there is none, and everything falls back to
// the builder's defaults.
DayConfig config(const char* day_json) {
    return StretchBuilder::day_config(StretchBuilder::parse_table(day_json, "test"), 1);
}

// Asks for a stick and a find on every stretch and five hazards, so where the tutorial tests see
// none, the tutorial held them back and not chance.
DayConfig tutorial_config() {
    return config(R"({"days": [{"tutorial": true, "stick_every": 1, "find_every": 1, "hazards": 5}]})");
}

}  // namespace

TEST(StretchBuilder, LaneBlendsBetweenPoints) {
    const Lane lane{{10.0, 0.0}, {12.0, 1.0}};
    struct Case {
        double d, x;
    };
    // The blend is a smooth step, not a straight line: at 10.5 m, t = 0.5 / 2 = 0.25, and 3t² -
    // 2t³ = 0.1875 - 0.03125 = 0.15625. Before the first point and after the last the lane keeps
    // that point's x.
    const Case cases[] = {{11.0, 0.5}, {10.5, 0.15625}, {9.0, 0.0}, {10.0, 0.0}, {12.0, 1.0}, {13.0, 1.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(StretchBuilder::lane_x_at(lane, c.d), c.x) << c.d;
    EXPECT_EQ(StretchBuilder::lane_x_at({}, 5.0), 0.0);
    // Points closer than 0.1 mm: the later one's x, no division by the gap.
    EXPECT_EQ(StretchBuilder::lane_x_at({{5.0, 0.0}, {5.00001, 0.7}, {8.0, 0.7}}, 5.000005), 0.7);
}

TEST(StretchBuilder, WholeStretchOnTheDefaults) {
    const DayConfig cfg = config("{}");
    for (int64_t seed : {1, 2, 3, 1985, 777777}) {
        // The start of stretch 2 at 48 m each.
        const double d0 = 96.0;
        const StretchPlan plan = StretchBuilder::build(cfg, 2, d0, seed);
        SCOPED_TRACE(seed);
        EXPECT_EQ(plan.index, 2);
        EXPECT_DOUBLE_EQ(plan.d0, d0);
        EXPECT_DOUBLE_EQ(plan.length, 48.0);
        EXPECT_EQ(plan.theme, "dacha");
        const auto weeds = of_type(plan, "weed");
        EXPECT_LE(weeds.size(), 22u);
        // The plan aims at 22 weeds in 11 clusters; the lower bound leaves room for a few that
        // found no place.
        EXPECT_GE(weeds.size(), 20u);
        EXPECT_LE(clusters_of(weeds).size(), 11u);
        for (const StretchItem* w : weeds) {
            // The first 6 m and the last 4 m of a stretch stay free of weeds: here they stand from
            // 102 to 140 m.
            EXPECT_GE(w->d, d0 + 6.0);
            EXPECT_LE(w->d, d0 + 44.0);
            // Planned clusters of stretch 2 count from 220. Scripted items use the stretch's
            // hundred plus a small number, so the two cannot share a cluster.
            EXPECT_GE(w->cluster, 220);
            EXPECT_LE(w->variant, 1);
        }
        EXPECT_TRUE(of_type(plan, "hazard").empty());  // hazards default to 0
        // Strictly rising distances: lane_x_at() looks for the pair of points around d and needs
        // them in order.
        for (size_t i = 1; i < plan.lane.size(); ++i) EXPECT_GT(plan.lane[i].d, plan.lane[i - 1].d);
        for (const LanePoint& p : plan.lane) EXPECT_LE(std::abs(p.x), 1.15);
        EXPECT_TRUE(StretchBuilder::verify(plan).empty());
    }
    // Nothing planned when nothing fits.
    const StretchPlan tiny = StretchBuilder::build(config(R"({"common": {"stretch_m": 10.0}, "days": [{"hazards": 3}]})"),
                                                   0, 0.0, 5);
    // The 6 m kept free at the start and the 4 m at the end use up all 10 m, so even the three
    // hazards asked for are left out.
    EXPECT_TRUE(tiny.items.empty());
    EXPECT_TRUE(tiny.lane.empty());
}

TEST(StretchBuilder, EqualArgumentsGiveEqualPlans) {
    const DayConfig cfg = config(R"({"days": [{"hazards": 2, "mix": {"nettle": 1, "thistle": 1}}]})");
    const uint64_t whole = plan_hash(StretchBuilder::build(cfg, 1, 48.0, 42));
    EXPECT_EQ(whole, plan_hash(StretchBuilder::build(cfg, 1, 48.0, 42)));
    EXPECT_NE(whole, plan_hash(StretchBuilder::build(cfg, 1, 48.0, 43)));
    // Index 2 with the same start of 48 m: the index has to show in the plan by itself, not only
    // through the distance.
    EXPECT_NE(whole, plan_hash(StretchBuilder::build(cfg, 2, 48.0, 42)));
    // A part 2 over the same span as a whole stretch draws from another seed.
    BuildOptions second;
    second.part = 2;
    second.from_d = 48.0;
    second.to_d = 96.0;
    const StretchPlan a = StretchBuilder::build(cfg, 1, 48.0, 42, second);
    const StretchPlan b = StretchBuilder::build(cfg, 1, 48.0, 42);
    // Both plans are read at items[0], so an empty one must stop the test here.
    ASSERT_FALSE(a.items.empty());
    EXPECT_NE(a.items[0].x, b.items[0].x);
}

TEST(StretchBuilder, VillagePartsMeetAtTheJunction) {
    const DayConfig cfg = config("{}");
    for (int64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        // Part 1: from the stretch start to 5 m before the junction in its middle.
        BuildOptions first;
        first.part = 1;
        // Part 1 plans items up to 19 m, but its lane runs on to the junction at 24 m.
        first.to_d = 19.0;
        first.corner = 24.0;
        const StretchPlan before = StretchBuilder::build(cfg, 0, 0.0, seed, first);
        EXPECT_DOUBLE_EQ(before.length, 19.0);
        const auto weeds = of_type(before, "weed");
        // About a third of a whole stretch's weeds, as the part is only 19 m long.
        EXPECT_LE(weeds.size(), 8u);
        EXPECT_GE(weeds.size(), 7u);
        EXPECT_LE(clusters_of(weeds).size(), 3u);
        // The lane is back in the middle before the part ends and stays there up to the junction.
        // Part 2 starts from x = 0 as well, so the two lanes join without a jump.
        for (double d : {18.5, 19.0, 21.0, 24.0}) EXPECT_EQ(StretchBuilder::lane_x_at(before.lane, d), 0.0) << d;
        EXPECT_DOUBLE_EQ(before.lane.back().d, 24.0);

        // Part 2: from 4 m past the junction to the stretch end, out of the middle.
        BuildOptions second;
        second.part = 2;
        second.from_d = 28.0;
        second.corner = 24.0;
        // The lane's last x is handed in but must not show: past a junction the walker always
        // starts in the middle.
        second.lane_x = 0.9;
        const StretchPlan after = StretchBuilder::build(cfg, 0, 0.0, seed, second);
        EXPECT_DOUBLE_EQ(after.d0, 28.0);
        EXPECT_DOUBLE_EQ(after.lane[0].d, 24.0);
        for (double d : {24.0, 26.0, 28.0}) EXPECT_EQ(StretchBuilder::lane_x_at(after.lane, d), 0.0) << d;
        // The first weed keeps 1.5 m from the start of the part: 28 + 1.5 = 29.5.
        for (const StretchItem* w : of_type(after, "weed")) EXPECT_GE(w->d, 29.5);
        EXPECT_TRUE(StretchBuilder::verify(before).empty());
        EXPECT_TRUE(StretchBuilder::verify(after).empty());
    }
}

TEST(StretchBuilder, LaneReturnsToTheMiddleBeforeAFork) {
    BuildOptions opts;
    opts.fork = true;
    // Starts off the middle, so the plan has to bring the lane back and cannot pass by having
    // stayed there.
    opts.lane_x = 0.8;
    const StretchPlan plan = StretchBuilder::build(config("{}"), 2, 96.0, 9, opts);
    EXPECT_DOUBLE_EQ(plan.lane.back().d, 144.0);
    // The stretch ends at 96 + 48 = 144 m, and by 140.8 m the lane has to be in the middle.
    EXPECT_EQ(StretchBuilder::lane_x_at(plan.lane, 144.0 - 3.2), 0.0);
    EXPECT_EQ(StretchBuilder::lane_x_at(plan.lane, 150.0), 0.0);
}

TEST(StretchBuilder, MixHazardsAndGifts) {
    struct Case {
        const char* what;
        const char* table;
        const char* theme;
        std::set<std::string> weeds;
        std::set<std::string> hazards;
    };
    // Tables without a "mix" get the default weeds, grass tufts and nettles, which is why those
    // two turn up in the hazard cases.
    const Case cases[] = {
        {"all weights 0 plan nettles", R"({"days": [{"mix": {"reed": 0, "thistle": -2}}]})", "dacha", {"nettle"}, {}},
        {"theme_only keeps reeds off the dacha", R"({"days": [{"mix": {"reed": 1, "burdock": 1}, "theme_only": {"reed": ["river"]}}]})",
         "dacha", {"burdock"}, {}},
        {"theme_only lets reeds by the river", R"({"days": [{"mix": {"reed": 1}, "theme_only": {"reed": ["river"]}}]})",
         "river", {"reed"}, {}},
        {"no rebar among the dachas", R"({"days": [{"hazards": 3, "hazard_kinds": {"rebar": 1}, "gnome_chance": 0}]})",
         "dacha", {"grass_tuft", "nettle"}, {"stone"}},
        {"rebar at the garages", R"({"days": [{"hazards": 3, "hazard_kinds": {"rebar": 1}, "gnome_chance": 0}]})",
         "garages", {"grass_tuft", "nettle"}, {"rebar"}},
        {"gnomes when the chance is certain", R"({"days": [{"hazards": 2, "gnome_chance": 1.0}]})", "dacha",
         {"grass_tuft", "nettle"}, {"gnome"}},
    };
    for (const Case& c : cases) {
        const DayConfig cfg = config(c.table);
        std::set<std::string> weeds, hazards;
        // Kinds are gathered over eight seeds, since a single plan need not hold every kind the
        // table allows.
        for (int64_t seed = 1; seed <= 8; ++seed) {
            BuildOptions opts;
            opts.theme = c.theme;
            const StretchPlan plan = StretchBuilder::build(cfg, 1, 48.0, seed, opts);
            for (const StretchItem* w : of_type(plan, "weed")) weeds.insert(w->kind);
            for (const StretchItem* h : of_type(plan, "hazard")) hazards.insert(h->kind);
            EXPECT_TRUE(StretchBuilder::verify(plan).empty()) << c.what;
        }
        // Comparing whole sets works both ways: a forbidden kind fails the case, and so does an
        // allowed one that never came up.
        EXPECT_EQ(weeds, c.weeds) << c.what;
        EXPECT_EQ(hazards, c.hazards) << c.what;
    }
}

TEST(StretchBuilder, HazardsSitBesideTheirWeeds) {
    // With gnomes off, the hazards are stones and flowers only, the two kinds whose distances are
    // checked below.
    const DayConfig cfg = config(R"({"days": [{"hazards": 4, "hazard_kinds": {"stone": 1, "flowers": 1}, "gnome_chance": 0}]})");
    int stones = 0;
    for (int64_t seed = 1; seed <= 30; ++seed) {
        const StretchPlan plan = StretchBuilder::build(cfg, 0, 0.0, seed);
        for (const StretchItem* h : of_type(plan, "hazard")) {
            // Near a weed of its own cluster; a stone a little nearer the walker, just beside it.
            double best = 1e9;
            const StretchItem* anchor = nullptr;
            // Finds the nearest weed of the hazard's own cluster. Weeds of other clusters do not
            // count, however near, and `anchor` stays null when the cluster has no weed.
            for (const StretchItem* w : of_type(plan, "weed"))
                if (w->cluster == h->cluster && std::hypot(w->x - h->x, w->d - h->d) < best) {
                    best = std::hypot(w->x - h->x, w->d - h->d);
                    anchor = w;
                }
            ASSERT_NE(anchor, nullptr);
            EXPECT_LE(best, h->kind == "stone" ? 0.4 : 0.45) << h->kind;
            stones += h->kind == "stone";
        }
        EXPECT_TRUE(StretchBuilder::verify(plan).empty()) << seed;
    }
    // Makes sure the loop above had stones to check; without hazards it would pass having tested
    // nothing.
    EXPECT_GT(stones, 10);
}

TEST(StretchBuilder, PathsShapeTheirStretches) {
    // Such long intervals keep the day's own sticks and finds out of the way, so what turns up
    // comes from the path.
    const DayConfig cfg = config(R"({"days": [{"stick_every": 1000000, "find_every": 1000000}]})");
    PathConfig kvass(*dict::try_parse_ordered(R"({"find": "kvass", "stick": true, "found_sticks": {"ski_pole": 1}})"));
    int kvass_found = 0, sticks = 0;
    // Twelve seeds as a whole stretch and as a part 2 make 24 plans.
    for (int64_t seed = 1; seed <= 12; ++seed)
        for (int part : {0, 2}) {
            BuildOptions opts;
            opts.path = kvass;
            opts.part = part;
            if (part == 2) {
                opts.from_d = 28.0;
                opts.corner = 24.0;
            }
            const StretchPlan plan = StretchBuilder::build(cfg, 0, 0.0, seed, opts);
            const auto weeds = of_type(plan, "weed");
            ASSERT_FALSE(weeds.empty());
            for (const StretchItem* p : of_type(plan, "pickup")) {
                if (p->kind == "kvass") {
                    ++kvass_found;
                    // Before the first cluster: the cluster of the plan's first weed, in d.
                    double first_da = 1e9;
                    // The cluster's nearest weed is searched for, as a cluster's weeds stand at
                    // different distances.
                    for (const StretchItem* w : weeds)
                        if (w->cluster == p->cluster) first_da = std::min(first_da, w->d);
                    EXPECT_EQ(p->cluster, weeds.front()->cluster);
                    // The bottle lies at least 0.35 m before the cluster's first weed; the 1e-9
                    // only allows for rounding.
                    EXPECT_GE(first_da - p->d, 0.35 - 1e-9);
                } else {
                    EXPECT_EQ(p->kind, "stick:ski_pole");
                    ++sticks;
                }
            }
        }
    // Nearly every one of the 24 plans carries the path's find; a few may lack the room for it.
    EXPECT_GE(kvass_found, 20);
    EXPECT_GE(sticks, 9);  // the path's stick comes on whole stretches; a part 2 draws none by chance

    // No pickups at all where the day forbids them, even a forced stick.
    BuildOptions forced;
    forced.force_stick = true;
    forced.path = kvass;
    const DayConfig none = config(R"({"days": [{"no_pickups": true}]})");
    // The temporary plan lives until the end of the statement, so the pointers are still good when
    // empty() is called.
    EXPECT_TRUE(of_type(StretchBuilder::build(none, 0, 0.0, 3, forced), "pickup").empty());
}

TEST(StretchBuilder, WrongTypedPathValuesFallBack) {
    // Has to exist before build(), or the two messages would not be caught.
    LogCapture log;
    BuildOptions opts;
    opts.path = PathConfig(*dict::try_parse_ordered(R"({"density": "thick", "mix_add": {"reed": "lots"}})"));
    const StretchPlan plan = StretchBuilder::build(config("{}"), 0, 0.0, 11, opts);
    // The bad density falls back to the default, which gives the usual 20 weeds or more, and the
    // reed with the bad weight is left out of the mix.
    EXPECT_GE(of_type(plan, "weed").size(), 20u);
    // Exactly one message per bad value: a repeat within the same build would fail as well.
    EXPECT_EQ(log.count_containing("PathConfig: key 'density' is not a number"), 1);
    EXPECT_EQ(log.count_containing("weight 'reed' of 'mix_add' is not a number"), 1);
    for (const StretchItem* w : of_type(plan, "weed")) EXPECT_NE(w->kind, "reed");
}

TEST(TutorialStretches, ScriptedOpenings) {
    struct Row {
        double at;
        const char* type;
        const char* kind;
        double x;
        int cluster;  // from base
    };
    // `at` counts from the stretch start. Cues belong to no group and use number 0; a hazard
    // shares its number with the weeds beside it, like the stone and the nettle in group 3.
    const Row first[] = {
        {0.0, "cue", "tut_tuft", 0, 0},        {1.45, "weed", "grass_tuft", 0, 1},
        {4.0, "cue", "tut_slow", 0, 0},        {8.5, "weed", "nettle", 0.08, 2},
        {11.5, "cue", "tut_burn", 0, 0},       {13.0, "cue", "tut_burn_spring", 0, 0},
        {16.0, "cue", "tut_stone", 0, 0},      {21.3, "hazard", "stone", 0.2, 3},
        {21.6, "weed", "nettle", -0.12, 3},
    };
    // This stretch starts at 48 m, so the owner at 9.0 stands at 57 m, and the sword of group 2
    // gets cluster 1 * 100 + 2 = 102.
    const Row second[] = {
        {1.0, "cue", "tut_flowers", 0, 0},  {5.9, "weed", "nettle", -0.34, 1}, {6.1, "hazard", "flowers", 0.02, 1},
        {6.4, "weed", "nettle", 0.36, 1},  {9.0, "npc", "owner", 2.4, 1},     {9.0, "cue", "tut_stick", 0, 0},
        {13.5, "pickup", "stick:wooden_sword", 0, 2},
    };
    const DayConfig cfg = tutorial_config();
    struct Script {
        int index;
        const Row* rows;
        size_t count;
        double end;
    };
    // The last number is where the script ends, a little past its last item: 21.6 and 23.0 on the
    // first stretch, 13.5 and 14.5 on the second.
    for (const Script& s : {Script{0, first, std::size(first), 23.0}, Script{1, second, std::size(second), 14.5}}) {
        const double d0 = s.index * 48.0;
        const StretchPlan plan = StretchBuilder::build(cfg, s.index, d0, 1985);
        std::vector<const StretchItem*> scripted;
        for (const StretchItem& i : plan.items)
            if (i.scripted) scripted.push_back(&i);
        // With the count equal and every row found below, the script has neither a missing nor an
        // extra item.
        ASSERT_EQ(scripted.size(), s.count) << s.index;
        for (size_t r = 0; r < s.count; ++r) {
            const Row& row = s.rows[r];
            // Matched by kind and place together, since a kind can come twice: the first script
            // has nettles at 8.5 and at 21.6 m.
            const auto it = std::find_if(scripted.begin(), scripted.end(), [&](const StretchItem* i) {
                return i->kind == row.kind && std::abs(i->d - (d0 + row.at)) < 1e-9;
            });
            ASSERT_NE(it, scripted.end()) << row.kind;
            EXPECT_EQ((*it)->type, row.type);
            EXPECT_DOUBLE_EQ((*it)->x, row.x);
            EXPECT_EQ((*it)->cluster, s.index * 100 + row.cluster);
            EXPECT_EQ((*it)->variant, 0);
        }
        // The lane holds the middle through the script; clusters follow 2.5 m after it.
        EXPECT_DOUBLE_EQ(plan.lane[0].d, d0);
        EXPECT_DOUBLE_EQ(plan.lane[1].d, d0 + s.end);
        EXPECT_EQ(plan.lane[1].x, 0.0);
        for (const StretchItem& i : plan.items) {
            if (i.scripted) continue;
            EXPECT_EQ(i.type, "weed");  // no random hazards, sticks or finds on these stretches
            // Planned weeds start at 23 + 2.5 = 25.5 m on the first stretch and at 48 + 14.5 + 2.5
            // = 65 m on the second.
            EXPECT_GE(i.d, d0 + s.end + 2.5);
        }
    }

    // The lesson fields.
    const StretchPlan zero = StretchBuilder::build(cfg, 0, 0.0, 1);
    // Returns a copy. A missing item is reported as a failure and a blank one handed back, so the
    // remaining checks still run.
    auto find = [&](const char* kind, double d) {
        for (const StretchItem& i : zero.items)
            if (i.kind == kind && std::abs(i.d - d) < 1e-9) return i;
        ADD_FAILURE() << kind;
        return StretchItem{};
    };
    const StretchItem tuft = find("grass_tuft", 1.45);
    EXPECT_TRUE(tuft.hold && tuft.ends_hint);
    EXPECT_EQ(tuft.slow_speed, 0.0);
    // slow_max may be empty; comparing it with a number fails then too, so no separate check is
    // needed.
    EXPECT_EQ(tuft.slow_max, StretchBuilder::HOLD_SEC);
    EXPECT_EQ(tuft.lesson, "tut_tuft");
    EXPECT_TRUE(find("tut_tuft", 0.0).hint);
    const StretchItem spring = find("tut_burn_spring", 13.0);
    EXPECT_TRUE(spring.silent && spring.spring);
    EXPECT_EQ(find("nettle", 8.5).lesson, "tut_slow");
    EXPECT_TRUE(find("stone", 21.3).glint);
    EXPECT_FALSE(find("nettle", 21.6).slow_max.has_value());
    const StretchPlan one = StretchBuilder::build(cfg, 1, 48.0, 1);
    for (const StretchItem& i : one.items)
        if (i.kind == "stick:wooden_sword") {
            EXPECT_TRUE(i.hold && i.lesson == "tut_stick");
        }
}

TEST(TutorialStretches, LaterStretchesAndParts) {
    const DayConfig cfg = tutorial_config();
    // Stretch 2: no script, no random gifts yet, but hazards again.
    int hazards = 0;
    for (int64_t seed = 1; seed <= 5; ++seed) {
        const StretchPlan plan = StretchBuilder::build(cfg, 2, 96.0, seed);
        for (const StretchItem& i : plan.items) {
            EXPECT_FALSE(i.scripted);
            // The table asks for a stick and a find on every stretch, so none here means that
            // stretch 2 still holds them back.
            EXPECT_NE(i.type, "pickup");
            if (i.type == "weed") {
                // With no script the usual free 6 m apply again: 96 + 6 = 102.
                EXPECT_GE(i.d, 102.0);
            }
            hazards += i.type == "hazard";
        }
    }
    // Five seeds with five hazards asked for each time give 25 at the most; some are dropped for
    // lack of room.
    EXPECT_GT(hazards, 10);
    // Stretch 3 draws its gifts like any day.
    EXPECT_FALSE(of_type(StretchBuilder::build(cfg, 3, 144.0, 1), "pickup").empty());

    // A part 1 gets the script from its own start; a part 2 gets none and keeps its hazards.
    BuildOptions first;
    first.part = 1;
    first.from_d = 48.0;
    first.to_d = 67.0;
    first.corner = 72.0;
    const StretchPlan before = StretchBuilder::build(cfg, 1, 48.0, 4, first);
    // The part ends at 67 m and the script at 62.5 m, so the whole script fits, including the
    // owner at 48 + 9 = 57 m.
    EXPECT_EQ(of_type(before, "npc").size(), 1u);
    EXPECT_DOUBLE_EQ(of_type(before, "npc")[0]->d, 57.0);
    BuildOptions second;
    second.part = 2;
    second.from_d = 76.0;
    second.corner = 72.0;
    hazards = 0;
    for (int64_t seed = 1; seed <= 5; ++seed) {
        const StretchPlan after = StretchBuilder::build(cfg, 1, 48.0, seed, second);
        for (const StretchItem& i : after.items) EXPECT_FALSE(i.scripted);
        hazards += static_cast<int>(of_type(after, "hazard").size());
    }
    // The same stretch 1 has no random hazards as a whole; behind the junction they are back.
    EXPECT_GT(hazards, 5);
}

// Every plan the shipped table can make is sound: on the road, inside its stretch, sorted,
// nothing in one place, every target reachable and no hazard in its way. Scripted tutorial
// items are left out: by design they are never dropped.
class ShippedPlans : public ::testing::TestWithParam<int> {};

TEST_P(ShippedPlans, VerifyFindsNothing) {
    // Loaded on first use and shared by the days that run in the same process, so the files are
    // not read again for each of them.
    static const OrderedDict table = [] {
        Resources resources(test_res_dir());
        return StretchBuilder::load_table(resources);
    }();
    const int day = GetParam();
    // Day 0 stands for the daily run. Its key is a fixed text, so the same plans are checked on
    // every run.
    const DayConfig cfg = day == 0 ? StretchBuilder::daily_config(table, "2025-07-05") : StretchBuilder::day_config(table, day);
    // At least 1, because the stretch index below is a remainder by this number.
    const int stretches = static_cast<int>(std::max<int64_t>(1, cfg.get_int("stretches", 4)));
    const bool fork_days = !cfg.get_bool("village", false) && cfg.get_int("fork_every", 3) > 0;
    // The empty name comes first and means no path; the day's own path ids follow. Seeds go round
    // this list, so each way gets its share of the plans.
    const std::vector<std::string> ways = [&] {
        std::vector<std::string> ids{""};
        const OrderedDict& paths = cfg.get_object("paths");
        for (auto it = paths.begin(); it != paths.end(); ++it) ids.push_back(it.key());
        return ids;
    }();
    int plans = 0;
    for (int64_t seed = 0; seed < 500; ++seed)
        for (int part = 0; part < 3; ++part) {
            // The seed also picks the stretch, the way, the lane's start, the fork and the forced
            // stick. Their different periods mix the options without a loop for each.
            const int index = static_cast<int>(seed % stretches);
            const double d0 = index * 48.0;
            BuildOptions opts;
            opts.part = part;
            const std::string& way = ways[static_cast<size_t>(seed) % ways.size()];
            if (!way.empty()) opts.path = PathConfig(cfg.get_object("paths")[way]);
            // From -0.9 to 0.9 in steps of 0.3: seed 0 gives -0.9, seed 3 gives 0, seed 5 gives
            // 0.6.
            opts.lane_x = (seed % 7 - 3) * 0.3;
            // Only whole stretches can end in a fork; parts 1 and 2 belong to village junctions.
            opts.fork = part == 0 && fork_days && seed % 3 == 0;
            opts.force_stick = seed % 11 == 0;
            // The same layout as in the village test: part 1 stops 5 m before the junction in the
            // middle, part 2 starts 4 m after it.
            if (part == 1) {
                opts.to_d = d0 + 19.0;
                opts.corner = d0 + 24.0;
            } else if (part == 2) {
                opts.from_d = d0 + 28.0;
                opts.corner = d0 + 24.0;
            }
            StretchPlan plan = StretchBuilder::build(cfg, index, d0, seed, opts);
            plan.items.erase(std::remove_if(plan.items.begin(), plan.items.end(),
                                            [](const StretchItem& i) { return i.scripted; }),
                             plan.items.end());
            const std::vector<std::string> problems = StretchBuilder::verify(plan);
            // The message is put together only when the check fails, so front() is never called on
            // an empty list.
            EXPECT_TRUE(problems.empty()) << "day " << day << " seed " << seed << " part " << part << ": "
                                          << problems.front();
            ++plans;
        }
    // 500 seeds times 3 parts; guards against a changed loop that would quietly check fewer plans.
    EXPECT_EQ(plans, 1500);
}

INSTANTIATE_TEST_SUITE_P(EveryDay, ShippedPlans, ::testing::Values(0, 1, 2, 3, 4, 5, 6, 7),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Names the cases "daily" and "day1" to "day7", so that one day can
                             // be picked by name. GoogleTest needs these names to be unique and
                             // free of spaces.
                             return info.param == 0 ? std::string("daily") : "day" + std::to_string(info.param);
                         });
