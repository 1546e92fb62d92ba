// Encounters in a day against a stand-in page: the kiosk met at a stretch end (placing, the
// call-out, the walk-up, the answer and the walk on), a day lost mid-talk, which meeting is
// picked when (gap, round robin, once a day, a fork path's own), the sticks for sale, and the
// bet at the fence won and lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "game/fx/stick_rig.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/encounter_stage.h"
#include "game/strike/slicer.h"
#include "game/strike/swipe_tracker.h"
#include "game/strike/weed_stalk.h"
#include "game/world/npc.h"
#include "game/world/walk_rig.h"
#include "tests/game/run/director_fixture.h"
#include "tests/game/run/fake_encounter_page.h"

namespace {

constexpr double DT = 1.0 / 60.0;
using Events = std::vector<std::string>;

// Empty 8 m stretches; each test sets its own encounter keys through config_override.
OrderedDict table() {
    OrderedDict day = {{"stretches", 4}, {"stretch_m", 8.0}, {"themes", OrderedDict::array({"dacha"})},
                       {"fork_every", 0}, {"targets_per_min", 0}, {"hazards", 0}, {"no_pickups", true},
                       {"no_burns", true}, {"gnome_chance", 0.0}, {"encounters", OrderedDict::array()},
                       {"encounter_chance", 1.01}};
    OrderedDict fork = day;
    fork["stretches"] = 6;
    fork["fork_every"] = 2;
    fork["fork_paths"] = OrderedDict::array({"gardens", "garages"});
    OrderedDict paths = {{"gardens", {{"label", "Огородами"}, {"theme", "dacha"}, {"meetings", OrderedDict::array({"garden"})}}},
                         {"garages", {{"label", "К гаражам"}, {"theme", "garages"}, {"encounter", "swap"}}}};
    return OrderedDict{{"common", OrderedDict::object()}, {"days", OrderedDict::array({day, fork})}, {"paths", paths}};
}

struct Fixture : DirectorFixture {
    std::vector<int> started;
    std::vector<std::pair<std::string, std::string>> done;
    Events shown;
    std::vector<bool> bets;
    FakeEncounterPage* page = nullptr;

    explicit Fixture(bool with_page = true) {
        LogCapture quiet;
        run = tree.add_app_object(std::make_unique<RunState>());
        add_director(table(), 9);
        dir->stretch_started.connect(nullptr, [this](int i) { started.push_back(i); });
        dir->encounter_done.connect(nullptr, [this](std::string id, std::string o) { done.emplace_back(id, o); });
        dir->encounter_shown.connect(nullptr, [this](std::string id) { shown.push_back(id); });
        dir->bet_finished.connect(nullptr, [this](bool won) { bets.push_back(won); });
        if (with_page) {
            page = tree.get_root()->add_child(std::make_unique<FakeEncounterPage>());
            dir->bind_encounter_page(page);
        }
    }
    // Walks to the arrival at a meeting and answers it.
    // `before` runs on arrival, just before the answer.
    template <class F>
    void meet_and_answer(const std::string& outcome, F before) {
        const int arrived = page->count("arrive");
        ASSERT_TRUE(until([&] { return page->count("arrive") > arrived; }));
        before();
        page->choose(outcome);
    }
    void meet_and_answer(const std::string& outcome) {
        meet_and_answer(outcome, [] {});
    }
    // Cuts down the weeds of the bet's current wave.
    void cut_wave() {
        for (const Handle<WeedStalk>& h : dir->bet_weeds())
            if (WeedStalk* w = h.get()) w->topple(glm::vec3(1.0f, 0.0f, 0.0f));
    }
};

}  // namespace

TEST(DayDirectorEncounters, TheKioskIsMetAtTheStretchEndAndTheWalkGoesOn) {
    Fixture f;
    f.dir->config_override["fixed_encounters"] = OrderedDict{{"1", "kiosk"}};
    f.dir->start_day(1);
    EncounterStage* stage = f.dir->get_stage();
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(f.page->driven);
    EXPECT_EQ(f.dir->planned_encounter(), "kiosk");
    ASSERT_NE(stage->get_npc(), nullptr);
    EXPECT_DOUBLE_EQ(stage->stop_d(), 8.0 + 2.3);
    EXPECT_DOUBLE_EQ(stage->npc_d(), 8.0 + 2.3 + 2.5);
    EXPECT_NEAR(stage->get_npc()->get_position().x, 1.55, 1e-6);
    EXPECT_NEAR(stage->get_npc()->get_position().z, -12.8, 1e-5);
    // Its front (+z) turned a little toward the stop, at x 0 and 2.5 m nearer.
    EXPECT_NEAR(stage->get_npc()->get_rotation().y, std::atan2(-1.55, 2.5) * EncounterStage::KIOSK_TURN, 1e-5);
    ASSERT_EQ(f.dir->met_log.size(), 1u);
    EXPECT_DOUBLE_EQ(f.dir->met_log[0].d, 10.3);

    // The call-out once the hero is within 10 m.
    ASSERT_TRUE(f.until([&] { return f.page->count("hail kiosk") > 0; }));
    EXPECT_NEAR(f.dir->distance, 2.8, 0.03);
    EXPECT_EQ(f.page->get_npc(), stage->get_npc());

    // The stretch end presents it and the hero walks up with the stick lowered.
    ASSERT_TRUE(f.until([&] { return f.dir->mode == DayDirector::Mode::Encounter; }));
    EXPECT_EQ(f.shown, (Events{"kiosk"}));
    EXPECT_EQ(f.page->count("present kiosk wait"), 1);
    EXPECT_FALSE(f.dir->tracker->is_touch_enabled());
    EXPECT_FALSE(f.dir->slicer->show_reach);
    EXPECT_EQ(f.started, (std::vector<int>{0}));  // the next stretch waits for the meeting
    double slowest = 1e9;
    while (f.page->count("arrive") == 0 && f.dir->mode == DayDirector::Mode::Encounter) {
        f.frames(1);
        if (f.page->count("arrive") == 0) slowest = std::min(slowest, f.dir->rig->speed);
        if (f.dir->distance > 20.0) break;
    }
    ASSERT_EQ(f.page->count("arrive"), 1);
    EXPECT_GE(slowest, EncounterStage::MIN_SPEED - 1e-9);
    EXPECT_NEAR(f.dir->distance, 10.3, 0.03);
    EXPECT_LE(10.3 - f.dir->distance, 0.03);
    f.frames(30);
    EXPECT_NEAR(f.dir->distance, 10.3, 0.03);  // standing while they talk
    EXPECT_GT(f.dir->rig->look_weight(), 0.3);

    const int coins = f.run->coins;
    const int xp = f.run->day_xp;
    f.page->choose("buy_soda");
    EXPECT_EQ(f.run->coins, coins - 3);
    EXPECT_EQ(f.run->day_xp - xp, RunState::XP_MEETING);
    EXPECT_EQ(f.count("pickup_soda"), 1);
    EXPECT_EQ(f.done, (std::vector<std::pair<std::string, std::string>>{{"kiosk", "buy_soda"}}));
    EXPECT_EQ(f.dir->mode, DayDirector::Mode::Walk);
    EXPECT_EQ(f.started, (std::vector<int>{0, 1}));
    EXPECT_TRUE(f.dir->tracker->is_touch_enabled());
    EXPECT_EQ(stage->get_npc(), nullptr);

    // The goodbye comes once the page is closed and 0.5 s have passed.
    f.frames(20);
    EXPECT_EQ(f.page->count("bye kiosk"), 0);
    f.frames(20);
    EXPECT_EQ(f.page->count("bye kiosk"), 1);
    f.frames(60);
    EXPECT_TRUE(f.dir->slicer->show_reach);
}

TEST(DayDirectorEncounters, ADayLostMidTalkHidesThePage) {
    Fixture f;
    f.dir->config_override["fixed_encounters"] = OrderedDict{{"1", "grandpa"}};
    f.dir->start_day(1);
    ASSERT_TRUE(f.until([&] { return f.page->count("arrive") > 0; }));
    f.run->day_lost.emit("stick");
    EXPECT_EQ(f.dir->mode, DayDirector::Mode::Lost);
    EXPECT_EQ(f.page->count("abort"), 1);
    EXPECT_FALSE(f.page->is_open());
    f.page->choose("bonus_clean");  // a late answer changes nothing
    EXPECT_DOUBLE_EQ(f.dir->tolerance_bonus, 0.0);
    EXPECT_EQ(f.dir->mode, DayDirector::Mode::Lost);
}

TEST(DayDirectorEncounters, NothingIsPlannedWithoutAPage) {
    Fixture f(/*with_page=*/false);
    f.dir->config_override["fixed_encounters"] = OrderedDict{{"1", "kiosk"}};
    f.dir->start_day(1);
    EXPECT_EQ(f.dir->planned_encounter(), "");
    ASSERT_TRUE(f.until([&] { return f.dir->stretch == 1; }));
    EXPECT_EQ(f.dir->mode, DayDirector::Mode::Walk);
    EXPECT_TRUE(f.shown.empty());
}

TEST(DayDirectorEncounters, WhichMeetingComesAtWhichStretchEnd) {
    struct Case {
        const char* name;
        OrderedDict keys;
        std::vector<std::string> met;  // at the ends of stretches 0, 1, 2 ("" none)
    };
    const Case cases[] = {
        {"round robin with the gap", {{"encounters", OrderedDict::array({"grandpa", "kiosk"})}, {"encounter_gap", 2}},
         {"grandpa", "", "kiosk"}},
        {"round robin without a gap", {{"encounters", OrderedDict::array({"grandpa", "kiosk"})}, {"encounter_gap", 0}},
         {"grandpa", "kiosk", "grandpa"}},
        {"once from its stretch number", {{"once", {{"swap", 2}}}, {"encounter_gap", 0}}, {"", "swap", ""}},
        {"a fixed one ignores the gap",
         {{"encounters", OrderedDict::array({"grandpa"})}, {"fixed_encounters", {{"2", "kiosk"}}}},
         {"grandpa", "kiosk", ""}},
        {"a once listed by a path waits for it", {{"once", {{"garden", 1}}}, {"encounter_gap", 0}}, {"", "", ""}},
    };
    for (const Case& c : cases) {
        Fixture f;
        for (auto it = c.keys.begin(); it != c.keys.end(); ++it) f.dir->config_override[it.key()] = it.value();
        f.dir->start_day(1);
        std::vector<std::string> met;
        for (int s = 0; s < 3; ++s) {
            met.push_back(f.dir->planned_encounter());
            if (met.back().empty()) {
                ASSERT_TRUE(f.until([&] { return f.dir->stretch == s + 1; })) << c.name;
            } else {
                f.meet_and_answer("leave");
                ASSERT_EQ(f.dir->stretch, s + 1) << c.name;
            }
        }
        EXPECT_EQ(met, c.met) << c.name;
    }
}

TEST(DayDirectorEncounters, AForkPathBringsItsOwnMeeting) {
    // Day 2 forks at the end of its second stretch and, left alone, takes the left way; each
    // path meets its own right after: its `encounter`, or a due once-a-day of its `meetings`.
    std::vector<std::string> taken;
    for (bool swapped : {false, true}) {
        Fixture f;
        f.dir->config_override["encounters"] = OrderedDict::array({"swap", "grandpa"});
        f.dir->config_override["once"] = OrderedDict{{"garden", 1}};
        f.dir->config_override["encounter_gap"] = 0;
        f.dir->config_override["encounter_chance"] = 0.0;  // no regular draws
        f.dir->config_override["fork_paths"] =
            swapped ? OrderedDict::array({"garages", "gardens"}) : OrderedDict::array({"gardens", "garages"});
        f.dir->start_day(2);
        ASSERT_TRUE(f.until([&] { return f.dir->stretch == 1; }));
        EXPECT_EQ(f.dir->planned_encounter(), "");  // a fork waits at this end
        ASSERT_TRUE(f.until([&] { return !f.dir->path_id.empty(); }));
        taken.push_back(f.dir->path_id);
        EXPECT_EQ(f.dir->planned_encounter(), f.dir->path_id == "gardens" ? "garden" : "swap") << f.dir->path_id;
        ASSERT_NE(f.dir->get_stage()->get_npc(), nullptr);
    }
    EXPECT_NE(taken[0], taken[1]);  // both paths were walked
}

TEST(DayDirectorEncounters, TheSticksForSaleAndTheSwap) {
    struct Case {
        const char* name;
        bool stub;
        std::vector<std::string> spares;
        int coins;
        std::string bought;  // empty: nothing happens
    };
    const Case cases[] = {
        {"the strongest the hero lacks", false, {}, 50, "ski_pole"},
        {"a spare is not for sale", false, {"ski_pole"}, 50, "wooden_sword"},
        {"a stub in hand is lacked", true, {"ski_pole", "wooden_sword"}, 50, "stick_gun"},
        {"too poor", false, {}, 5, ""},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.dir->config_override["fixed_encounters"] = OrderedDict{{"1", "swap"}};
        f.dir->start_day(1);
        f.meet_and_answer("buy_stick", [&] {
            f.run->equip_stick(f.run->stick_stats("stick_gun"));
            f.run->stick.is_stub = c.stub;
            f.run->spare_sticks.clear();
            for (const std::string& s : c.spares) f.run->spare_sticks.push_back(f.run->stick_stats(s));
            f.run->coins = c.coins;
        });
        if (c.bought.empty()) {
            EXPECT_EQ(f.run->coins, c.coins) << c.name;
            EXPECT_EQ(f.count("find_stick"), 0) << c.name;
        } else {
            EXPECT_EQ(f.run->stick.id, c.bought) << c.name;
            EXPECT_EQ(f.run->coins, c.coins - 12) << c.name;
            EXPECT_EQ(f.count("find_stick"), 1) << c.name;
        }
    }
    // The swap gives another stick and says whether it was a good one.
    Fixture f;
    f.dir->config_override["fixed_encounters"] = OrderedDict{{"1", "swap"}};
    f.dir->start_day(1);
    const std::string before = f.run->stick.id;
    f.meet_and_answer("swap_stick");
    EXPECT_NE(f.run->stick.id, before);
    EXPECT_EQ(f.count("swap_good") + f.count("swap_bad"), 1);
}

TEST(DayDirectorEncounters, TheBetAtTheFence) {
    struct Case {
        const char* name;
        bool pole_owned;
        bool cut;
        bool won;
    };
    for (const Case& c : {Case{"won", false, true, true}, Case{"won, the pole owned", true, true, true},
                          Case{"timed out", false, false, false}}) {
        Fixture f;
        f.dir->config_override["fixed_encounters"] = OrderedDict{{"1", "uncle_tolya_bet"}};
        f.dir->start_day(1);
        if (c.pole_owned) f.run->shed.push_back("ski_pole");
        EXPECT_EQ(f.dir->bet_reward(), c.pole_owned ? "" : "ski_pole") << c.name;
        int coins = 0;
        f.meet_and_answer("start_bet", [&] { coins = f.run->coins; });
        ASSERT_EQ(f.dir->mode, DayDirector::Mode::Bet) << c.name;
        EXPECT_EQ(f.count("bet_start"), 1);
        EXPECT_NE(f.dir->get_stage()->held(), nullptr) << c.name;  // the neighbour stays
        EXPECT_EQ(f.started, (std::vector<int>{0})) << c.name;
        // The first row stands 1.05 m ahead with the default reach.
        ASSERT_EQ(f.dir->bet_weeds().size(), 5u);
        const double ahead = -(f.dir->bet_weeds()[0]->get_position().z - f.dir->rig->get_position().z);
        EXPECT_NEAR(ahead, 1.05, 1e-4) << c.name;
        ASSERT_NE(f.dir->get_things()->find_child("BetFence", false), nullptr);
        if (c.cut) {
            for (int wave = 1; wave <= DayDirector::BET_WAVES; ++wave) {
                EXPECT_EQ(f.dir->bet_wave(), wave);
                f.frames(60 * 5);  // the clock runs on through every wave
                f.cut_wave();
                f.frames(1);
            }
        } else {
            f.frames(static_cast<int>(29.5 / DT));
            EXPECT_EQ(f.dir->mode, DayDirector::Mode::Bet);
            f.frames(static_cast<int>(1.0 / DT));
        }
        EXPECT_EQ(f.bets, (std::vector<bool>{c.won})) << c.name;
        EXPECT_EQ(f.dir->mode, DayDirector::Mode::Walk) << c.name;
        EXPECT_EQ(f.started, (std::vector<int>{0, 1})) << c.name;
        EXPECT_EQ(f.dir->get_things()->find_child("BetFence", false), nullptr) << c.name;
        EXPECT_EQ(f.dir->get_stage()->held(), nullptr) << c.name;  // it waved
        if (!c.won) {
            EXPECT_EQ(f.count("bet_lost"), 1);
            EXPECT_EQ(f.run->coins, coins);
        } else if (c.pole_owned) {
            EXPECT_EQ(f.run->coins, coins + 25) << c.name;
            EXPECT_EQ(f.count("bet_won"), 1);
        } else {
            EXPECT_EQ(f.run->stick.id, "ski_pole") << c.name;
        }
    }
}

TEST(DayDirectorEncounters, TheBetRowFollowsTheReach) {
    Fixture f;
    for (auto [reach, row] : std::vector<std::pair<double, double>>{{1.8, 1.05}, {1.2, 0.55}, {1.5, 0.75}, {0.9, 0.55}}) {
        f.dir->slicer->stick.reach = reach;
        EXPECT_NEAR(f.dir->bet_row(), row, 1e-9) << reach;
    }
}

TEST(EncounterStage, EachKindStandsAtItsOwnDistanceAndSide) {
    struct Case {
        const char* id;
        double npc_d, x;  // x: the side times the kind's sideways distance
        bool set;
    };
    const Case cases[] = {{"grandpa", 52.5, 1.3, false},   {"kiosk", 52.8, 1.55, false},
                          {"garden", 53.4, 1.58, true},    {"watchman", 53.2, -1.45, true},
                          {"uncle_tolya_bet", 52.5, -1.3, false}};
    Fixture f;
    f.dir->start_day(1);
    EncounterStage* stage = f.dir->get_stage();
    for (const Case& c : cases) {
        Npc* npc = stage->place(c.id, 50.3);
        ASSERT_NE(npc, nullptr) << c.id;
        EXPECT_NEAR(stage->npc_d(), c.npc_d, 1e-9) << c.id;
        EXPECT_NEAR(npc->get_position().x, c.x, 1e-5) << c.id;
        EXPECT_NEAR(npc->get_position().z, -c.npc_d, 1e-4) << c.id;
        EXPECT_EQ(EncounterStage::is_set(npc->kind), c.set) << c.id;
        if (c.set) {
            EXPECT_FLOAT_EQ(npc->get_rotation().y, 0.0f) << c.id;  // along the street
        }
    }
    // No neighbour for a critter or an unknown id: the dialogue would run alone.
    EXPECT_EQ(stage->place("geese", 50.3), nullptr);
    EXPECT_EQ(stage->place("nobody", 50.3), nullptr);
}

TEST(EncounterStage, AFarNeighbourIsPlacedAgainBeforeTheHero) {
    Fixture f;
    f.dir->start_day(1);
    EncounterStage* stage = f.dir->get_stage();
    ASSERT_NE(stage->place("grandpa", 15.0 - 2.2), nullptr);  // 15 m ahead
    f.dir->present_encounter("grandpa");
    EXPECT_EQ(f.dir->mode, DayDirector::Mode::Encounter);
    EXPECT_NEAR(stage->stop_d(), f.dir->distance + 2.3, 1e-9);
    EXPECT_NEAR(stage->npc_d(), f.dir->distance + 2.3 + 2.2, 1e-9);
    // Answered with no stretch start held: the walk simply goes on.
    f.meet_and_answer("leave");
    EXPECT_EQ(f.dir->mode, DayDirector::Mode::Walk);
    EXPECT_EQ(f.started, (std::vector<int>{0}));
}

// A tutorial cue the walk-up passes is said after the answer and the goodbye, not between the
// neighbour's lines, and the lesson's own flowers survive the meeting's cleared strip.
TEST(DayDirectorEncounters, ALessonWaitsForTheMeetingAndKeepsItsFlowers) {
    Fixture f;
    f.dir->config_override["fixed_encounters"] = OrderedDict{{"1", "grandpa"}};
    f.dir->start_day(1);
    auto scripted = [](const std::string& type, const std::string& kind, double d, double x, bool mark) {
        StretchItem it;
        it.type = type;
        it.kind = kind;
        it.d = d;
        it.x = x;
        it.cluster = 101;
        it.scripted = mark;
        return it;
    };
    // The meeting stops the hero at 10.3; the cue lies on the walk-up, the flowers past the stop.
    f.dir->add_items({scripted("cue", "tut_flowers", 9.0, 0.0, true), scripted("hazard", "flowers", 14.1, 0.02, true),
                      scripted("weed", "nettle", 13.9, -0.34, true), scripted("weed", "nettle", 12.5, 0.4, false)});
    ASSERT_TRUE(f.until([&] { return f.dir->mode == DayDirector::Mode::Encounter; }));
    auto standing = [&](const std::string& kind) {
        int n = 0;
        for (const auto& e : f.dir->live())
            if (e->item.kind == kind && e->node.get()) ++n;
        for (const StretchItem& it : f.dir->planned_items()) n += it.kind == kind;
        return n;
    };
    EXPECT_EQ(standing("flowers"), 1);
    EXPECT_EQ(standing("nettle"), 1);  // the scripted one; the plain one in the strip is gone
    ASSERT_TRUE(f.until([&] { return f.page->count("arrive") > 0; }));
    EXPECT_GT(f.dir->distance, 9.0);
    f.seconds(2.0);
    EXPECT_EQ(f.count("tut_flowers"), 0);
    // One whose moment passed long before the meeting ends is dropped.
    f.dir->add_items({scripted("cue", "tut_stick", f.dir->distance - DayDirector::CUE_LATE_M - 1.0, 0.0, true)});
    f.frames(1);
    f.page->choose("bonus_clean");
    f.frames(1);
    // The neighbour's goodbye comes first: said over it, the lesson would hold it off.
    EXPECT_EQ(f.count("tut_flowers"), 0);
    ASSERT_TRUE(f.until([&] { return f.dir->get_stage()->bye_left() < 0.0; }));
    EXPECT_EQ(f.page->count("bye grandpa"), 1);
    f.frames(1);
    EXPECT_EQ(f.count("tut_flowers"), 1);
    f.seconds(2.0);
    EXPECT_EQ(f.count("tut_flowers"), 1);
    EXPECT_EQ(f.count("tut_stick"), 0);
}
