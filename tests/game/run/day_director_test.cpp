// The day director on fixture tables: a straight day walked to its end with no input, the
// par, the slow-downs, burns, growing in and freeing behind, and the resume point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "game/audio/day_audio.h"
#include "game/audio/radio_map.h"
#include "game/fx/fx_bank.h"
#include "game/fx/juice_fx.h"
#include "game/items/pickup.h"
#include "game/items/sticks.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/ui/encounter_panel.h"
#include "game/run/stretch_builder.h"
#include "game/strike/slicer.h"
#include "game/strike/swipe_tracker.h"
#include "game/strike/weed_stalk.h"
#include "game/voice/voice_director.h"
#include "game/world/day_world.h"
#include "game/world/grass_field.h"
#include "game/world/walk_rig.h"
#include "game/world/world_scenes.h"
#include "tests/game/run/director_fixture.h"
#include "tests/game/run/fake_encounter_page.h"

namespace {

// Walks a DayDirector through whole days in steps of 1/60 s and checks the signals, positions,
// speeds and run state that come out. Most tests take a Fixture, which builds the tree, gives the
// director the two-day table and gathers its signals in vectors; things are then put on the road
// by hand and a counted number of frames is run. Overrides, seeds and the view size are set before
// the start call they are meant for, while burns, settings and the signals of one case are set
// after it. A few tests build the tree themselves, because they need the world prefab or the
// effects in place before the director is added.
constexpr double DT = 1.0 / 60.0;

// A table of straight days: day 1 plants grass and nettles, day 2 is empty (for placing
// things by hand) and meets "swap" once at the end of its second stretch.
OrderedDict fixture_table() {
    // No "stretch_m" here, so a stretch has the default length the tests count on, 48 m: the day
    // is 4 × 48 = 192 m long.
    OrderedDict plain = {{"stretches", 4}, {"themes", OrderedDict::array({"dacha"})}, {"fork_every", 0},
                         {"targets_per_min", 20}, {"mix", {{"grass_tuft", 4}, {"nettle", 5}}},
                         {"hazards", 0}, {"no_pickups", true}, {"no_burns", true},
                         {"encounters", OrderedDict::array()}};
    // Stretches of 8 m put the boundaries at 8, 16, 24 and 32 m, so a test reaches one within
    // seconds. There is no "no_burns" key, so nettles burn on this day unless a test overrides it.
    // "once" asks for "swap" from the end of stretch number 2, which is index 1, at 16 m.
    OrderedDict empty = {{"stretches", 4}, {"themes", OrderedDict::array({"dacha"})}, {"fork_every", 0},
                         {"targets_per_min", 0}, {"hazards", 0}, {"no_pickups", true}, {"stretch_m", 8.0},
                         {"gnome_chance", 0.0}, {"encounters", OrderedDict::array()},
                         {"once", {{"swap", 2}}}};
    // Days count from 1 while the array counts from 0: plain is day 1 and empty is day 2. A test
    // that pushes another day onto "days" starts it as day 3.
    return OrderedDict{{"common", OrderedDict::object()}, {"days", OrderedDict::array({plain, empty})}};
}

// The slots connected in the constructor hold `this`, so a Fixture must stay where it was built
// and is never copied or moved. `run` and `voice` stay null unless asked for, and the page is
// bound in each Fixture.
struct Fixture : DirectorFixture {
    std::vector<int> started;
    std::vector<StretchReport> reports;
    int finished = 0;
    VoiceDirector* voice = nullptr;
    FakeEncounterPage* page = nullptr;

    explicit Fixture(bool with_run = true, bool with_voice = false) {
        LogCapture quiet;  // no day table on the test's resource root
        // The run state and the voice go into the tree before the director does, so both are there
        // when it is added; TheVoiceHoldsThroughAZenWalkOnly relies on the director having found
        // the voice.
        if (with_run) run = tree.add_app_object(std::make_unique<RunState>());
        if (with_voice) voice = tree.add_app_object(std::make_unique<VoiceDirector>());
        // Each fixture passes the same 77, which lets two of them be compared thing by thing.
        // Tests about drawn or varied seeds overwrite seed_override before they start a day.
        add_director(fixture_table(), 77);
        dir->stretch_started.connect(nullptr, [this](int i) { started.push_back(i); });
        dir->stretch_report.connect(nullptr, [this](StretchReport r) { reports.push_back(r); });
        dir->day_finished.connect(nullptr, [this] { ++finished; });
        page = tree.get_root()->add_child(std::make_unique<FakeEncounterPage>());
        // Bound before any day starts, so that the meeting at the end of the first stretches can
        // be planned for it.
        dir->bind_encounter_page(page);
    }
    // Day 2 (nothing planned), walked a little so things spawn as they would mid-walk.
    void empty_day(bool burns = false) {
        // Written before start_day, which takes the overrides up. With burns left on nothing is
        // written, and the table's own default holds.
        if (!burns) dir->config_override["no_burns"] = true;
        dir->start_day(2);
    }
};

}  // namespace

TEST(DayDirector, StraightDayWalksToItsEndWithNoInput) {
    Fixture f;
    f.dir->start_day(1);
    EXPECT_EQ(f.dir->mode, DayDirector::Mode::Walk);
    EXPECT_EQ(f.dir->stretch_count(), 4);
    f.frames(1);
    EXPECT_GT(f.dir->live_weeds(), 0);  // the first 24 m stand at once
    // The guard ends the loop after 36000 frames, 600 s of walking, where 192 m at 1 m/s needs 192
    // s plus the slow-downs. A day that stalls then fails the check on the mode below instead of
    // hanging the test.
    int guard = 0;
    while (f.dir->mode == DayDirector::Mode::Walk && ++guard < 60 * 600) f.frames(1);

    ASSERT_EQ(f.dir->mode, DayDirector::Mode::Done);
    EXPECT_EQ(f.started, (std::vector<int>{0, 1, 2, 3}));
    ASSERT_EQ(f.reports.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.reports[i].index, i);
        // 10 is the least par a stretch can have, however few weeds it got; ParOfHandMadePlans has
        // the sums.
        EXPECT_GE(f.reports[i].par, 10);
        EXPECT_EQ(f.reports[i].points, 0);  // nothing was cut
        EXPECT_EQ(f.reports[i].stars, 2);   // one for the stretch, one for no burn
        EXPECT_EQ(f.reports[i].coins, 2);
        EXPECT_EQ(f.reports[i].stick.id, "hazel_switch");
        ASSERT_EQ(f.reports[i].why.size(), 1u);
    }
    EXPECT_EQ(f.finished, 1);
    EXPECT_EQ(f.run->stretch_stars, (std::vector<int>{2, 2, 2, 2}));
    // At least, not exactly: the last step may carry the walker a little past the boundary at 192
    // m.
    EXPECT_GE(f.dir->distance, 4 * 48.0);
    EXPECT_GT(f.dir->peak_weeds, 0);

    // Home at 0.7 m/s, easing back to the middle; the things behind go.
    const double d0 = f.dir->distance;
    // 600 frames are 10 s, so at 0.7 m/s he goes on for 7 m after the day is done. The day's end
    // must not be announced again on the way, which the second look at `finished` checks.
    f.frames(600);
    EXPECT_DOUBLE_EQ(f.dir->rig->speed, DayDirector::HOME_SPEED);
    EXPECT_NEAR(f.dir->distance - d0, 10 * 0.7, 0.05);
    EXPECT_NEAR(f.dir->rig->lane_x, 0.0, 0.01);
    for (const auto& t : f.dir->live()) EXPECT_GE(t->d, f.dir->distance - 5.0);
    EXPECT_EQ(f.finished, 1);

    // A won day stopped emits no run_left.
    int left = 0;
    f.dir->run_left.connect(nullptr, [&left](std::string) { ++left; });
    f.dir->stop();
    EXPECT_EQ(left, 0);
    EXPECT_EQ(f.dir->mode, DayDirector::Mode::Idle);
    f.tree.process_frame(DT);
    EXPECT_EQ(f.dir->live_things(), 0);
}

TEST(DayDirector, SameSeedSameScene) {
    // Writes each thing as text, such as "nettle@x,z/turn", rounded to 3 and 4 decimals, so that
    // two scenes compare in one step and a failure prints readable lines. Live entries without a
    // node are passed over.
    auto scene = [](Fixture& f) {
        f.dir->start_day(1);
        f.frames(1);
        std::vector<std::string> out;
        for (const auto& t : f.dir->live())
            if (Node3D* n = t->node.get())
                out.push_back(t->item.kind + str_printf("@%.3f,%.3f/%.4f", n->get_position().x, n->get_position().z,
                                                        n->get_rotation().y));
        return out;
    };
    Fixture a, b;
    const std::vector<std::string> first = scene(a);
    // Two empty scenes would be equal as well, so the comparison means something only when the
    // first one holds things.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, scene(b));
}

TEST(DayDirector, ParOfHandMadePlans) {
    auto plan_of = [](std::vector<std::string> kinds) {
        StretchPlan p;
        for (const std::string& k : kinds) {
            StretchItem it;
            it.type = "weed";
            it.kind = k;
            p.items.push_back(it);
        }
        StretchItem stone;
        stone.type = "hazard";
        stone.kind = "stone";
        // The stone goes into each plan. With no weeds the least par of 10 would hide its worth,
        // but four nettles giving exactly 24 show that it adds nothing.
        p.items.push_back(stone);  // only weeds count
        return p;
    };
    struct Case { std::vector<std::string> kinds; int par; };
    // Par is 0.6 of the weeds' summed worth, rounded to the nearest whole number and never below
    // 10. The cases fix the worths: four nettles give 40 × 0.6 = 24, so a nettle is 10; with 17
    // tufts added to one nettle the sum is 27, so a tuft is 1; a burdock is 15 and a thistle 25.
    // Two tufts come to 1.2 and are lifted to 10.
    const Case cases[] = {
        {{}, 10},
        {{"nettle", "nettle", "nettle", "nettle"}, 24},
        {{"dandelion", "dandelion", "dandelion", "reed"}, 45},
        {{"grass_tuft", "grass_tuft"}, 10},
        {{"fork_bush", "thistle"}, 18},       // 30 × 0.6; an unknown kind is worth 5
        {{"nettle", "grass_tuft", "grass_tuft", "grass_tuft", "grass_tuft", "grass_tuft", "grass_tuft", "grass_tuft",
          "grass_tuft", "grass_tuft", "grass_tuft", "grass_tuft", "grass_tuft", "grass_tuft", "grass_tuft", "grass_tuft",
          "grass_tuft", "grass_tuft"}, 16},   // 27 × 0.6 = 16.2
        {{"burdock", "nettle", "nettle"}, 21},  // 35 × 0.6 = 21
        {{"nettle", "nettle", "nettle", "grass_tuft"}, 19},  // 31 × 0.6 = 18.6 rounds up
        {{"thistle", "grass_tuft", "grass_tuft", "grass_tuft", "grass_tuft", "grass_tuft", "grass_tuft", "grass_tuft",
          "grass_tuft", "grass_tuft", "grass_tuft", "grass_tuft", "grass_tuft", "grass_tuft", "grass_tuft", "grass_tuft",
          "grass_tuft", "grass_tuft"}, 25},   // 42 × 0.6 = 25.2
    };
    for (const Case& c : cases) EXPECT_EQ(DayDirector::par_of(plan_of(c.kinds)), c.par) << c.kinds.size();
}

TEST(DayDirector, TheBossStretchKeepsItsLensClearAndTheBossStandsBeyondIt) {
    Fixture f;
    OrderedDict boss_day = {{"stretches", 2}, {"themes", OrderedDict::array({"dacha"})}, {"fork_every", 0},
                            {"targets_per_min", 30}, {"mix", {{"burdock", 4}, {"reed", 4}, {"nettle", 2}}},
                            {"hazards", 0}, {"no_pickups", true}, {"no_burns", true}, {"boss", true},
                            {"slow_max_sec", 0.0}, {"walk_speed", 3.0}, {"encounters", OrderedDict::array()}};
    // Pushed behind the two fixture days, so it is started as day 3. At 3 m/s and with no time for
    // slow-downs its first 48 m take 16 s, well inside the 60 s guard.
    f.dir->table["days"].push_back(boss_day);
    f.dir->start_day(3);
    auto kinds = [](const StretchPlan& p) {
        std::vector<std::string> out;
        for (const StretchItem& it : p.items)
            if (it.type == "weed") out.push_back(it.kind);
        return out;
    };
    const std::vector<std::string> first = kinds(f.dir->current_plan());
    // The first stretch has to hold burdock or reed, or finding none in the last one would prove
    // nothing about the boss clearing them.
    EXPECT_NE(std::count(first.begin(), first.end(), "burdock") + std::count(first.begin(), first.end(), "reed"), 0);
    int guard = 0;
    while (f.dir->stretch < 1 && ++guard < 60 * 60) f.frames(1);
    ASSERT_EQ(f.dir->stretch, 1);
    const std::vector<std::string> last = kinds(f.dir->current_plan());
    EXPECT_FALSE(last.empty());
    for (const std::string& k : last) EXPECT_EQ(k, "nettle");  // burdock turned nettle, reeds gone
    // With nettles alone the par follows from their number: 20 of them would give 10 × 20 × 0.6 =
    // 120. It is worked out from the plan as it was thinned, not as it was first drawn.
    EXPECT_EQ(f.dir->stretch_par(), std::max(10, static_cast<int>(std::lround(10 * last.size() * 0.6))));
    const auto& queue = f.dir->planned_items();
    ASSERT_FALSE(queue.empty());
    // The boss is last in the queue and stands beyond the day's end at 2 × 48 = 96 m, so nothing
    // planned comes after it.
    EXPECT_EQ(queue.back().type, "boss");
    EXPECT_DOUBLE_EQ(queue.back().d, 2 * 48.0 + DayDirector::BOSS_AHEAD);
    EXPECT_EQ(queue.back().cluster, -1);
}

TEST(DayDirector, SlowDownsBeforeWeedsAndFoundSticks) {
    struct Thing { const char* type; const char* kind; double d, x; };
    struct Case {
        const char* name;
        std::vector<Thing> things;
        double speed;
    };
    // A fresh day stands at 0 m, so `d` is the distance ahead, less the 0.017 m of one frame. The
    // pairs enclose the limits: weeds slow the walker from somewhere between 1.6 and 1.7 m, a
    // found stick from between 2.0 and 2.7 m. Small weeds need three together, while one nettle or
    // burdock is enough. Being too near or too far aside leaves the pace alone.
    const Case cases[] = {
        {"nothing", {}, 1.0},
        {"three small weeds", {{"weed", "grass_tuft", 1.0, 0}, {"weed", "grass_tuft", 1.1, 0.2}, {"weed", "grass_tuft", 1.2, -0.2}}, 0.25},
        {"two small weeds", {{"weed", "grass_tuft", 1.0, 0}, {"weed", "grass_tuft", 1.1, 0.2}}, 1.0},
        {"a nettle stings", {{"weed", "nettle", 1.0, 0}}, 0.25},
        {"a burdock at 1.6 m", {{"weed", "burdock", 1.6, 0}}, 0.25},
        {"a burdock at 1.7 m", {{"weed", "burdock", 1.7, 0}}, 1.0},
        {"a nettle too near", {{"weed", "nettle", 0.4, 0}}, 1.0},
        {"a nettle aside", {{"weed", "nettle", 1.0, 0.8}}, 1.0},
        {"a found stick", {{"pickup", "stick:hazel_switch", 2.0, 0}}, 0.35},
        {"a found stick too far", {{"pickup", "stick:hazel_switch", 2.7, 0}}, 1.0},
        {"a find is no stick", {{"pickup", "apple", 2.0, 0}}, 1.0},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, or the things and the slowing time already used in one case
        // would carry over into the next.
        Fixture f;
        f.empty_day();
        for (const Thing& t : c.things) ASSERT_NE(f.put(t.type, t.kind, t.d, t.x), nullptr) << c.name;
        f.frames(1);
        // Compared exactly after a single frame, so the speed has to jump to its new value and not
        // ease towards it.
        EXPECT_DOUBLE_EQ(f.dir->rig->speed, c.speed) << c.name;
    }
}

TEST(DayDirector, SlowDownBudgetsAndScriptedWeeds) {
    {
        // A scripted weed slows only from 1.25 m on, at its own speed, for its own time;
        // a spent budget never slows again.
        Fixture f;
        f.empty_day();
        StretchItem item;
        item.type = "weed";
        item.kind = "grass_tuft";
        // At 1/60 m a frame the weed is 1.253 m ahead after one frame and 1.237 m after two, so
        // the slow-down begins in the second. A lone tuft would not slow anyone by itself; what is
        // seen here comes from its own slow_speed and slow_max.
        item.d = 1.27;
        item.cluster = 5;
        item.slow_speed = 0.0;
        item.slow_max = 0.5;
        f.dir->spawn_item(item);
        f.frames(1);
        EXPECT_GT(f.dir->rig->speed, 0.5);  // 1.27 m ahead
        f.frames(3);
        EXPECT_DOUBLE_EQ(f.dir->rig->speed, 0.0);
        const double stood = f.dir->distance;
        // The 0.5 s budget lasts 30 frames. Some 22 of them are over here and he still stands; 20
        // more take him past it, and he walks at full speed with the weed still ahead.
        f.frames(20);
        EXPECT_DOUBLE_EQ(f.dir->distance, stood);
        f.frames(20);
        EXPECT_DOUBLE_EQ(f.dir->rig->speed, 1.0);
    }
    {
        // A found stick slows for at most 3 s; a held tutorial stick stops the walker 1.3 m
        // before it for as long as it lies there.
        Fixture f;
        f.empty_day();
        f.put("pickup", "stick:hazel_switch", 2.6);
        // 3 s at 0.35 m/s and ten frames at full speed make about 1.2 m, so the stick is still
        // some 1.4 m ahead. The check on the distance shows that the spent time ended the
        // slow-down, not the walker having come too near.
        f.frames(60 * 3 + 10);
        EXPECT_DOUBLE_EQ(f.dir->rig->speed, 1.0);
        EXPECT_LT(f.dir->distance, 2.6 - DayDirector::SLOW_NEAR);

        Fixture g;
        g.empty_day();
        StretchItem held;
        held.type = "pickup";
        held.kind = "stick:hazel_switch";
        held.d = 2.0;
        held.hold = true;
        g.dir->spawn_item(held);
        // 20 s is far more than the 3 s an ordinary found stick may slow him, so standing here
        // means that a held stick uses up no budget. He stops at 2.0 - 1.3 = 0.7 m.
        g.frames(60 * 20);
        EXPECT_DOUBLE_EQ(g.dir->rig->speed, 0.0);
        EXPECT_NEAR(g.dir->distance, 2.0 - DayDirector::STICK_STOP_AT, 0.02);

        // A stub in hand reaches 0.6 as far: the walker comes that much nearer, or no swipe
        // could take the stick and the day would wait for ever.
        Fixture h;
        h.empty_day();
        // Wears the stick down until it is a stub, in at most five tries; the assertion after it
        // stops the test if that was not enough. With a stub he comes to 1.3 × 0.6 = 0.78 m from
        // the stick and so stops at 1.22 m.
        for (int i = 0; i < 5 && !h.run->is_stub(); ++i) h.run->damage_stick(1);
        ASSERT_TRUE(h.run->is_stub());
        h.dir->spawn_item(held);
        h.frames(60 * 20);
        EXPECT_DOUBLE_EQ(h.dir->rig->speed, 0.0);
        EXPECT_NEAR(h.dir->slicer->get_reach(), Slicer::DEFAULT_REACH * Sticks::STUB_REACH, 1e-9);
        EXPECT_NEAR(h.dir->distance, 2.0 - DayDirector::STICK_STOP_AT * Sticks::STUB_REACH, 0.02);
    }
}

TEST(DayDirector, StingingWeedsBurnOnlyWithinReach) {
    struct Case { const char* name; const char* kind; double d, x; bool no_burns_setting; int burns; };
    // Each case is looked at twice: after one frame, which matters for the nettle at 0.4 m alone,
    // and after two more seconds, when the walker has passed all of them. A nettle 0.2 m ahead is
    // within reach at once.
    const Case cases[] = {
        {"a nettle underfoot", "nettle", 0.2, 0.0, false, 1},
        {"0.4 m ahead is too far ahead", "nettle", 0.4, 0.0, false, 1},  // burns once reached
        {"0.7 m aside", "nettle", 0.2, 0.7, false, 0},
        {"grass never stings", "grass_tuft", 0.2, 0.0, false, 0},
        {"the setting no_burns", "nettle", 0.2, 0.0, true, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.empty_day(/*burns=*/true);
        // Set after the day has started, so the setting has to take hold in a day already under
        // way.
        if (c.no_burns_setting) f.run->set_setting("no_burns", true);
        int heard = 0;
        f.dir->burned.connect(nullptr, [&heard](WeedStalk*) { ++heard; });
        f.put("weed", c.kind, c.d, c.x);
        f.frames(1);
        // This early check is picked by the case's name, which has to begin with "0.4". Under
        // another name the case would still run, but without the proof that the nettle did not
        // burn from afar.
        if (std::string(c.name).rfind("0.4", 0) == 0) {
            EXPECT_EQ(f.run->burns, 0) << c.name;
        }
        f.frames(120);
        EXPECT_EQ(f.run->burns, c.burns) << c.name;
        EXPECT_EQ(heard, c.burns) << c.name;  // each planned weed burns at most once
    }
}

TEST(DayDirector, BurnsLoseTheDayAndTheWalkerStands) {
    Fixture f;
    f.empty_day(/*burns=*/true);
    // Two burns lose the day: the nettle at 0.6 m gives the first and the one at 1.6 m the second,
    // both well within the 8 s walked below.
    f.run->max_burns = 2;
    f.put("weed", "nettle", 0.6);
    f.put("weed", "nettle", 1.6);
    auto* page = f.tree.get_root()->add_child(std::make_unique<EncounterPanel>());
    // Marks the panel as stepped from outside, as it is when the stage runs it. It is opened by
    // hand, with no meeting reached, just to have a dialogue open at the moment the day is lost.
    page->driven = true;
    f.dir->bind_encounter_panel(page);
    page->present("kiosk");
    ASSERT_TRUE(page->is_open());
    f.frames(60 * 8);
    EXPECT_EQ(f.dir->mode, DayDirector::Mode::Lost);
    EXPECT_FALSE(f.run->day_running);
    EXPECT_FALSE(page->is_open()) << "a lost day drops the dialogue";
    const double d = f.dir->distance;
    f.frames(60);
    EXPECT_DOUBLE_EQ(f.dir->distance, d);
    EXPECT_DOUBLE_EQ(f.dir->rig->speed, 0.0);
    // A lost day stopped emits no run_left; a day under way does.
    std::vector<std::string> left;
    f.dir->run_left.connect(nullptr, [&left](std::string m) { left.push_back(m); });
    f.dir->stop();
    // The same director goes straight on to a zen walk. Since the list holds "zen" alone
    // afterwards, the stop of the lost day before it was silent.
    f.dir->start_zen();
    f.dir->stop();
    EXPECT_EQ(left, (std::vector<std::string>{"zen"}));
    EXPECT_TRUE(f.dir->is_zen());
}

TEST(DayDirector, OnlyAPlainBurnIsForgivenForTheBurnLesson) {
    // The lesson's nettle meets a plaster, a plain nettle then burns: the stretch keeps it.
    Fixture f;
    // Given before the day starts, and it has to outlast the start: two nettles are met and one
    // burn is counted, so the plaster took the other.
    f.run->plasters = 1;
    f.empty_day(/*burns=*/true);
    StretchItem lesson;
    lesson.type = "weed";
    lesson.kind = "nettle";
    lesson.d = 0.6;
    lesson.lesson_burn = true;
    // At 0.6 m the lesson's nettle is reached before the plain one at 3.0 m, so the plaster goes
    // to the lesson. The later burn is then a plain one, and the stretch end must not heal it.
    f.dir->spawn_item(lesson);
    f.put("weed", "nettle", 3.0);
    int guard = 0;
    while (f.reports.empty() && ++guard < 60 * 60) f.frames(1);
    ASSERT_EQ(f.reports.size(), 1u);
    EXPECT_EQ(f.run->burns, 1);
    EXPECT_EQ(f.reports[0].burned, 1);
    EXPECT_EQ(f.reports[0].stars, 1);  // no par, burned

    // Without the plaster the lesson's own burn is healed at the stretch end.
    Fixture g;
    g.empty_day(/*burns=*/true);
    g.dir->spawn_item(lesson);
    guard = 0;
    while (g.reports.empty() && ++guard < 60 * 60) g.frames(1);
    ASSERT_EQ(g.reports.size(), 1u);
    // Read in the frame in which the report came, so the burn was healed by the time the stretch
    // was reported. The report itself counts no burn either.
    EXPECT_EQ(g.run->burns, 0);
    EXPECT_EQ(g.reports[0].burned, 0);
}

TEST(DayDirector, ThingsGrowInAheadAndGoBehind) {
    Fixture f;
    f.empty_day();
    // Near the start everything stands at once.
    Node3D* at_start = f.put("weed", "nettle", 10.0, 1.2);
    EXPECT_FLOAT_EQ(at_start->get_scale().x, 1.0f);
    f.frames(60);  // one metre walked
    struct Case { double ahead; bool grows; };
    // Less than 18 m ahead a new thing starts at 0.05 of its size, since it would be seen to pop
    // up; at 18 m and beyond it stands whole at once. The two middle cases lie on either side of
    // that limit.
    const Case cases[] = {{5.0, true}, {17.9, true}, {18.0, false}, {23.0, false}};
    std::vector<Node3D*> made;
    for (const Case& c : cases) made.push_back(f.put("weed", "grass_tuft", f.dir->distance + c.ahead, -1.4));
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_FLOAT_EQ(made[i]->get_scale().x, cases[i].grows ? 0.05f : 1.0f) << cases[i].ahead;
    f.frames(9);
    // Growth is even, 1/0.3 of full size a second: nine frames are 0.15 s and add 0.5, giving
    // 0.55. The missing 0.95 takes 0.285 s, a little over 17 frames, so after 19 all stand at full
    // size and not beyond it.
    EXPECT_NEAR(made[0]->get_scale().x, 0.05 + 9 * DT / 0.3, 1e-4);
    f.frames(10);
    for (Node3D* n : made) EXPECT_FLOAT_EQ(n->get_scale().x, 1.0f);

    // Freed once more than 5 m behind: kept at exactly 5 m, gone beyond.
    Fixture g;
    g.empty_day();
    // Handles and not plain pointers, because they read null once the node is freed. At about 6.02
    // m the first tuft is 5.1 m behind and gone, the second 4.9 m and kept; 20 frames later that
    // one is past 5 m too.
    Handle<Node3D> a(g.put("weed", "grass_tuft", 0.9, 1.4));
    Handle<Node3D> b(g.put("weed", "grass_tuft", 1.1, 1.4));
    while (g.dir->distance < 6.0) g.frames(1);
    g.frames(1);
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_NE(b.get(), nullptr);
    g.frames(20);
    EXPECT_EQ(b.get(), nullptr);
    // A live entry may have no node, as a cue has none, so asking for null must not turn up such
    // an entry.
    EXPECT_EQ(g.dir->find_live(nullptr), nullptr);
}

// A stretch start is heard by the radios, then the sound layer, then the director's own
// encounter planning: the layer's opening remark comes with the radios already reset for the
// day and the last meeting not yet replanned.
TEST(DayDirector, StretchStartsReachTheRadiosThenTheSoundLayerThenThePlanning) {
    Fixture f;
    auto* layer = dynamic_cast<DayAudio*>(f.dir->find_child("DayAudio", false));
    ASSERT_NE(layer, nullptr);
    f.dir->start_day(2);
    while (f.dir->stretch < 1) f.frames(1);
    ASSERT_EQ(f.dir->planned_encounter(), "swap");
    std::string planned_then;
    int64_t radio_seed = -1;
    // Looks at both states from inside the remark, while stretch_started is still going round its
    // listeners. Checked after the emit, the order in which they heard it could no longer be told.
    f.dir->said.connect(nullptr, [&](std::string e) {
        if (e != "day_start") return;
        planned_then = f.dir->planned_encounter();
        radio_seed = layer->get_radios()->day_seed;
    });
    // A seed the radios cannot have yet. If they show it when the remark is made, they were reset
    // during this very emit and before the sound layer spoke.
    f.dir->day_seed = 31337;
    f.dir->stretch_started.emit(0);
    EXPECT_EQ(radio_seed, 31337);
    EXPECT_EQ(planned_then, "swap");
    // After the emit the planning for stretch 0 has run as well, and "swap" is not due there, so
    // the old meeting is gone.
    EXPECT_NE(f.dir->planned_encounter(), "swap");
}

TEST(DayDirector, ResumeRestoresTheStretchTheSeedAndTheBoundaryMeeting) {
    Fixture f;
    f.dir->seed_override = -1;  // a drawn seed: the resume must bring it back
    Dict saved;
    uint64_t plan_at_save = 0;
    // Saves at the start of the second stretch, as a game would at a boundary. The director's own
    // planning heard the signal first, so the record already holds the meeting for the end of this
    // stretch.
    f.dir->stretch_started.connect(nullptr, [&](int i) {
        if (i != 1) return;
        f.run->save_day_progress(f.dir->resume_state().to_dict());
        saved = f.run->day_resume;
        plan_at_save = plan_hash(f.dir->current_plan());
    });
    f.dir->start_day(2);
    while (f.dir->stretch < 1) f.frames(1);
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(f.dir->planned_encounter(), "swap");  // once, from the end of stretch number 2
    EXPECT_EQ(f.dir->met_today().at("swap"), 1);
    const int64_t seed = f.dir->day_seed;
    f.dir->stop();

    struct Case { const char* name; bool old_record; std::string planned; };
    const Case cases[] = {{"with the planned meeting", false, "swap"}, {"an older resume point", true, ""}};
    for (const Case& c : cases) {
        Fixture g;
        g.dir->seed_override = -1;
        Dict resume = saved;
        // Takes out the three keys an older record lacks. "swap" is still listed as met, so it is
        // not planned a second time and the stretch ends with no meeting.
        if (c.old_record) {
            resume["director"].erase("planned");
            resume["director"].erase("rng_state");
            resume["director"].erase("encounter_turn");
        }
        g.dir->resume_day(resume);
        EXPECT_EQ(g.dir->stretch, 1) << c.name;
        EXPECT_DOUBLE_EQ(g.dir->distance, 8.0) << c.name;
        // The walk goes towards negative z, so 8 m along the road is z = -8.
        EXPECT_DOUBLE_EQ(-g.dir->rig->get_position().z, 8.0) << c.name;
        EXPECT_EQ(g.dir->day_seed, seed) << c.name;
        EXPECT_EQ(plan_hash(g.dir->current_plan()), plan_at_save) << c.name;
        EXPECT_EQ(g.dir->planned_encounter(), c.planned) << c.name;
        ASSERT_EQ(g.dir->met_log.size(), c.planned.empty() ? 0u : 1u) << c.name;
        if (!c.planned.empty()) {
            EXPECT_EQ(g.dir->met_log[0].who, "swap");
            // The restored meeting is logged anew at the end of stretch 1, which is 2 × 8 = 16 m,
            // plus MEET_AHEAD.
            EXPECT_DOUBLE_EQ(g.dir->met_log[0].d, 16.0 + DayDirector::MEET_AHEAD);
        }
        EXPECT_EQ(g.dir->met_today().count("swap"), 1u) << c.name;
        // A resume announces the stretch it comes back to and none of those walked before it.
        EXPECT_EQ(g.started, (std::vector<int>{1})) << c.name;
    }

    // On a day with weeds the resumed stretch stands as it stood; an older resume point
    // plans it from the middle of the road.
    Dict point;
    StretchPlan at_save;
    Fixture a;
    a.dir->stretch_started.connect(nullptr, [&](int i) {
        if (i != 1) return;
        a.run->save_day_progress(a.dir->resume_state().to_dict());
        point = a.run->day_resume;
        at_save = a.dir->current_plan();
    });
    a.dir->start_day(1);
    while (a.dir->stretch < 1) a.frames(1);
    // The hashes of two empty plans would agree too, so the stretch must have things in it before
    // they are compared.
    ASSERT_FALSE(at_save.items.empty());
    Fixture b;
    b.dir->resume_day(point);
    EXPECT_EQ(plan_hash(b.dir->current_plan()), plan_hash(at_save));
    Dict older = point;
    older["director"].erase("lane_x");
    Fixture o;
    o.dir->resume_day(older);
    // Built with default options, so the lane begins in the middle, which is what a record without
    // "lane_x" has to fall back to. 48.0 is where the second stretch of day 1 begins.
    EXPECT_EQ(plan_hash(o.dir->current_plan()), plan_hash(StretchBuilder::build(o.dir->cfg, 1, 48.0, o.dir->day_seed)));
}

TEST(DayDirector, ResumeRecordIsReadDefensively) {
    struct Case {
        const char* name;
        Dict director;
        Dict stretch;
        int want_stretch;
        int warnings;
        // Null leaves the planned meeting unchecked, while an empty string demands that none is
        // planned.
        const char* planned = nullptr;  // when given, the meeting planned for the resumed stretch's end
    };
    // A stretch out of range is clamped to 0..3 without a warning, as the day has four. A value of
    // the wrong type costs one warning each and falls back: seven for the seven bad keys, two for
    // the text stretch and the text count. "met" with "swap" in the last cases keeps that meeting
    // from being planned afresh, so what is seen comes from the saved one.
    const Case cases[] = {
        {"empty", Dict::object(), 1, 1, 0},
        {"stretch beyond the day", Dict{{"seed", 5}}, 99, 3, 0},
        {"negative stretch", Dict{{"seed", 5}}, -4, 0, 0},
        {"wrong types", Dict{{"seed", "x"}, {"met", Dict::array()}, {"path", 3}, {"choices", 1},
                             {"last_encounter", "far"}, {"rng_state", -1}, {"lane_x", "left"}},
         2, 2, 7},
        {"stretch as text", Dict{{"met", Dict{{"swap", "one"}}}}, "two", 0, 2},
        {"not a record", Dict::array(), 1, 1, 1},
        // A saved meeting holds only for the boundary it was planned at, and never past the last stretch.
        {"the meeting of the saved stretch", Dict{{"stretch", 2}, {"planned", "kiosk"}, {"met", Dict{{"swap", 1}}}},
         2, 2, 0, "kiosk"},
        {"a meeting of another stretch", Dict{{"stretch", 1}, {"planned", "kiosk"}, {"met", Dict{{"swap", 1}}}},
         2, 2, 0, ""},
        {"a meeting past a clamped stretch", Dict{{"stretch", 99}, {"planned", "kiosk"}}, 99, 3, 0, ""},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Begun after the fixture is built, so warnings from its set-up are not counted.
        LogCapture log;
        Dict resume = {{"day", 2}, {"stretch", c.stretch}, {"director", c.director}, {"run", Dict::object()}};
        f.dir->resume_day(resume);
        EXPECT_EQ(f.dir->mode, DayDirector::Mode::Walk) << c.name;
        EXPECT_EQ(f.dir->stretch, c.want_stretch) << c.name;
        EXPECT_DOUBLE_EQ(f.dir->distance, c.want_stretch * 8.0) << c.name;
        EXPECT_EQ(log.count_containing("DayDirector:"), c.warnings) << c.name;
        EXPECT_TRUE(f.run->day_running) << c.name;
        if (c.planned) {
            EXPECT_EQ(f.dir->planned_encounter(), c.planned) << c.name;
        }
    }
    // A resume point that is no record at all starts day 1 afresh.
    Fixture f;
    LogCapture log;
    // Text in place of a record gives one warning and a fresh day 1, with no exception for the
    // caller to deal with.
    f.dir->resume_day(Dict("broken"));
    EXPECT_EQ(f.dir->day, 1);
    EXPECT_EQ(f.dir->stretch, 0);
    EXPECT_EQ(log.count_containing("DayDirector:"), 1);
}

TEST(DayDirector, ZenDailyAndNoRunState) {
    {
        Fixture f;
        // Asks for burns on purpose: the zen start must win over the override.
        f.dir->config_override["no_burns"] = false;
        f.dir->start_zen();
        EXPECT_TRUE(f.dir->cfg.get_bool("no_burns", false));  // a zen walk never burns
        EXPECT_EQ(f.dir->day, 0);
        std::vector<std::string> said;
        f.dir->said.connect(nullptr, [&said](std::string e) { said.push_back(e); });
        EXPECT_FALSE(f.dir->say("mow"));  // dropped in zen
        f.frames(60 * 15);
        EXPECT_EQ(said, (std::vector<std::string>{"zen"}));  // the first line after 9 to 14 s
        // 900 frames of 1/60 s add up to 15 s, within rounding.
        EXPECT_NEAR(f.dir->zen_clock, 15.0, 1e-6);
    }
    {
        Fixture a, b;
        a.dir->start_daily("1985-07-05");
        b.dir->start_daily("1985-07-05");
        EXPECT_EQ(a.dir->day_seed, b.dir->day_seed);
        EXPECT_EQ(plan_hash(a.dir->current_plan()), plan_hash(b.dir->current_plan()));
        EXPECT_EQ(a.dir->stretch_count(), 1);
        EXPECT_TRUE(a.dir->is_daily());
    }
    {
        // Without a run state the day still walks, meets and answers; nothing is scored.
        Fixture f(/*with_run=*/false);
        f.dir->start_day(2);
        int guard = 0;
        while (f.dir->mode != DayDirector::Mode::Done && ++guard < 60 * 60) {
            f.frames(1);
            // The page opens in its waiting form while the walker is still on his way to the stop,
            // so the answer is held back until the page has been told of the arrival.
            if (f.page->is_open() && f.page->count("arrive") > 0) f.page->choose("swap_stick");
        }
        EXPECT_EQ(f.dir->mode, DayDirector::Mode::Done);
        EXPECT_EQ(f.page->count("present swap wait"), 1);
        EXPECT_TRUE(f.reports.empty());
        EXPECT_EQ(f.finished, 1);
    }
}

TEST(DayDirector, TheVoiceHoldsThroughAZenWalkOnly) {
    Fixture f(/*with_run=*/true, /*with_voice=*/true);
    ASSERT_EQ(f.dir->voice.get(), f.voice);
    f.dir->start_zen();
    EXPECT_TRUE(f.voice->hold);
    f.dir->stop();
    EXPECT_FALSE(f.voice->hold);
    // From here on the hold is set by hand before each call, so a change can come from that call
    // alone: a day's start and a daily start clear it, a day's stop leaves it as it was.
    f.voice->hold = true;  // as the encounter panel leaves it
    f.dir->start_day(2);
    EXPECT_FALSE(f.voice->hold);
    f.voice->hold = true;
    f.dir->stop();  // only a zen walk's stop lets go
    EXPECT_TRUE(f.voice->hold);
    f.dir->start_daily("1985-07-05");
    EXPECT_FALSE(f.voice->hold);
}

TEST(DayDirector, FindsFollowTheHerosNeed) {
    struct Case { const char* kind; double d; int burns; const char* mode; const char* want; };
    // With no burns, healing finds turn into tar or soda, chosen by whether the whole part of d ×
    // 7 is even: 10.3 gives 72 and tar, 10.2 gives 71 and soda. One burn keeps what was planned.
    // From two on, tar and soda become plantain and apple; both cases lie at 5.0 m, so the
    // distance alone does not choose between those. Sticks, and finds on a zen walk, stay as they
    // are.
    const Case cases[] = {
        {"apple", 10.3, 0, "day", "tar"},        // 72.1: even
        {"plantain", 10.2, 0, "day", "soda"},    // 71.4: odd
        {"apple", 10.3, 1, "day", "apple"},
        {"tar", 5.0, 2, "day", "plantain"},
        {"soda", 5.0, 3, "day", "apple"},
        {"soda", 5.0, 1, "day", "soda"},
        {"stick:hazel_switch", 10.3, 0, "day", "stick:hazel_switch"},
        {"apple", 10.3, 0, "zen", "apple"},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (std::string(c.mode) == "zen")
            f.dir->start_zen();
        else
            f.empty_day();
        f.run->burns = c.burns;
        EXPECT_EQ(f.dir->find_for_need(c.kind, c.d), c.want) << c.kind << " " << c.burns;
    }
}

TEST(DayDirector, DrivesTheDayWorldFromItsPrefab) {
    SceneTree tree;
    // The prefabs have to be known to the tree before the director is added, because it takes its
    // world from them.
    register_world_scenes(tree.get_scenes());
    RunState* run = tree.add_app_object(std::make_unique<RunState>());
    DayDirector* dir = nullptr;
    {
        LogCapture quiet;
        dir = tree.get_root()->add_child(std::make_unique<DayDirector>());
    }
    DayWorld* world = dir->day_world();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->get_walker(), dir->rig);
    // The rig does not process itself; the director moves it in its own step, and doing both would
    // walk it twice.
    EXPECT_FALSE(dir->rig->is_processing());
    GrassField* grass = world->get_grass();
    ASSERT_NE(grass, nullptr);
    const float base = grass->get_density();

    // Quality 0 halves the grass; the setting scales it further, never below half.
    struct Case { int quality; double setting; double share; };
    // The share is 1 or 0.5 for the quality, times the setting but at least 0.5: quality 0 with
    // 0.6 gives 0.3, and quality 1 with 0.2 is held at 0.5.
    const Case cases[] = {{1, 1.0, 1.0}, {0, 1.0, 0.5}, {0, 0.6, 0.3}, {1, 0.2, 0.5}, {1, 0.8, 0.8}};
    for (const Case& c : cases) {
        run->set_setting("grass", c.setting);  // heard by the director
        dir->set_quality(c.quality);
        EXPECT_NEAR(grass->get_density(), base * c.share, 1e-4) << c.quality << " " << c.setting;
        // No set_quality follows here, so the density can change back only if the director hears
        // the setting itself.
        run->set_setting("grass", 1.0);
        EXPECT_NEAR(grass->get_density(), base * (c.quality <= 0 ? 0.5 : 1.0), 1e-4);
    }
    dir->table = fixture_table();
    dir->manual_clock = true;
    dir->start_day(2);
    // No shared fixture here, so the director's step and the tree's frame are run by hand. After 1
    // s about 1 m of 32 is walked, a progress near 0.03.
    for (int i = 0; i < 60; ++i) {
        dir->step(DT);
        tree.process_frame(DT);
    }
    EXPECT_NEAR(dir->progress_shown(), dir->distance / (4 * 8.0), 0.01);
}

TEST(DayDirector, ASwipeIsPlayedIntoTheSlicerInsideTheStep) {
    Fixture f;
    f.empty_day();
    // Overrides are taken up at a start, and empty_day has already made one; hence the second
    // start_day. Standing still keeps the nettle at 1.3 m, in the place the swipe is aimed at.
    f.dir->config_override["walk_speed"] = 0.0;
    f.dir->start_day(2);
    f.dir->slicer->screen_size = {1000.0f, 1000.0f};
    auto* weed = dynamic_cast<WeedStalk*>(f.put("weed", "nettle", 1.3, 0.0));
    ASSERT_NE(weed, nullptr);
    const int whole = weed->remaining_segments();
    int hits = 0;
    f.dir->slicer->stalk_hit.connect(nullptr, [&hits](WeedStalk*, HitResult) { ++hits; });
    f.frames(2);

    // Across the stem at about its middle, from left to right, quickly.
    EXPECT_TRUE(f.dir->tracker->is_touch_enabled());
    // Ten pieces of 50 px lead from x = 250 to 750 in a sixth of a second. With the screen set to
    // 1000 × 1000, a pixel is a thousandth of the view.
    f.dir->tracker->begin({250.0f, 690.0f});
    for (int i = 1; i <= 10; ++i)
        f.dir->tracker->feed({250.0f + 50.0f * (i - 1), 690.0f}, {250.0f + 50.0f * i, 690.0f}, DT, 1000.0);
    f.dir->tracker->finish();
    EXPECT_EQ(hits, 0);  // nothing plays before the director's step
    f.frames(20);
    // One swipe of ten pieces counts as one hit on the stalk, not one for each piece.
    EXPECT_EQ(hits, 1);
    EXPECT_LT(weed->remaining_segments(), whole);
}

TEST(DayDirector, WideViewsCalmTheLaneAndTheNextPlanGoesOnFromThePlannedOne) {
    struct Case { const char* name; glm::vec2 view; bool calmed; };
    const Case cases[] = {{"portrait", {1080.0f, 1920.0f}, false}, {"wide", {1920.0f, 1080.0f}, true}};
    int calmed_tails = 0;
    for (const Case& c : cases) {
        for (int64_t seed = 1; seed <= 12; ++seed) {
            Fixture f;
            f.dir->view_size = c.view;
            f.dir->seed_override = seed;
            f.dir->start_day(1);
            // A copy, because the director's current plan is replaced when the next stretch begins
            // and this one is needed after that.
            const StretchPlan first = f.dir->current_plan();
            ASSERT_FALSE(first.lane.empty());
            const Lane& lane = f.dir->lane();
            ASSERT_EQ(lane.size(), first.lane.size()) << c.name;
            double moved = 0.0;
            for (size_t i = 0; i < lane.size(); ++i) moved += std::abs(lane[i].x - first.lane[i].x);
            // Compares the lane in use with the planned one point by point: in portrait no point
            // may move, in a wide view some must, for each of the twelve seeds.
            EXPECT_EQ(moved > 1e-6, c.calmed) << c.name << " " << seed;
            if (lane.back().x != first.lane.back().x) ++calmed_tails;
            while (f.dir->stretch < 1) f.frames(1);
            // The next plan was asked to begin where the planned lane ended, calmed or not.
            BuildOptions opts;
            // The planned end, not the calmed one, so that the same seed lays out the same day
            // whatever the shape of the screen.
            opts.lane_x = first.lane.back().x;
            const StretchPlan expected = StretchBuilder::build(f.dir->cfg, 1, 48.0, f.dir->day_seed, opts);
            EXPECT_EQ(plan_hash(f.dir->current_plan()), plan_hash(expected)) << c.name << " " << seed;
            EXPECT_LE(f.dir->lane().size(), static_cast<size_t>(DayDirector::LANE_KEEP_POINTS));
        }
    }
    // Unless some lane ends on a moved point, both ends would be the same and the loop could not
    // tell which one the next plan began from.
    EXPECT_GT(calmed_tails, 0);  // some stretches do end on a calmed point
}

TEST(DayDirector, IdleRemarkAndTheFirstTouch) {
    Fixture f;
    f.empty_day();
    // Without walking the day cannot end: 44 s pass below, while 32 m at 1 m/s would be over after
    // 32.
    f.dir->config_override["walk_speed"] = 0.0;
    f.dir->start_day(2);
    std::vector<std::string> said;
    f.dir->said.connect(nullptr, [&said](std::string e) { said.push_back(e); });
    f.frames(60 * 23);
    EXPECT_EQ(said, (std::vector<std::string>{"idle", "idle"}));  // every 11 s without a touch
    said.clear();
    // The last remark came at 22 s, so the next would be due at 33. The touch at 32 s moves it to
    // 43: nothing in the ten seconds after the touch, one remark within twelve. The second touch
    // adds no "first_swipe".
    f.frames(60 * 9);
    f.dir->tracker->begin({500.0f, 500.0f});  // the day's first touch, and the idle time restarts
    f.dir->tracker->finish();
    f.dir->tracker->begin({500.0f, 500.0f});
    f.dir->tracker->finish();
    f.frames(60 * 10);
    EXPECT_EQ(said, (std::vector<std::string>{"first_swipe"}));
    f.frames(60 * 2);
    EXPECT_EQ(said, (std::vector<std::string>{"first_swipe", "idle"}));
}

TEST(DayDirector, ZenLightSwingsAroundTheMiddleOnceAPeriod) {
    struct Case { double period; double at_sec; double light; };
    // The light follows a sine around 0.61 with a swing of 0.11, highest after a quarter of the
    // period and lowest after three quarters. In the last case 7.5 s is a quarter of 30 s and
    // gives 0.72; a true period of 10 s would give 0.5 there.
    const Case cases[] = {
        {600.0, 0.0, 0.61},   // the middle of 0.5 and 0.72
        {600.0, 150.0, 0.72},
        {600.0, 450.0, 0.5},
        {10.0, 7.5, 0.72},    // a period below 30 s counts as 30
    };
    for (const Case& c : cases) {
        Fixture f;
        f.dir->config_override = OrderedDict{{"light_period_sec", c.period}, {"walk_speed", 0.0}};
        f.dir->start_zen();
        // Steps of half a second: 150 s take 300 of them. For time 0 there are none, so a tiny
        // step is made to have the light worked out at all. On a zen walk progress_shown gives
        // this light and not the way walked.
        const int n = static_cast<int>(std::lround(c.at_sec / 0.5));
        for (int i = 0; i < n; ++i) f.dir->step(0.5);
        if (n == 0) f.dir->step(1e-9);
        EXPECT_NEAR(f.dir->progress_shown(), c.light, 0.003) << c.period << " " << c.at_sec;
    }
}

TEST(DayDirector, FindsTheEffectsAndClearsTheBankWhenADayStarts) {
    SceneTree tree;
    // Both go in before the director, which has to have found them by the time it has been added.
    FxBank* bank = tree.add_app_object(std::make_unique<FxBank>());
    JuiceFx* juice = tree.add_app_object(std::make_unique<JuiceFx>());
    LogCapture quiet;
    auto* dir = tree.get_root()->add_child(std::make_unique<DayDirector>());
    dir->manual_clock = true;
    dir->table = fixture_table();
    EXPECT_EQ(dir->fx.get(), bank);
    EXPECT_EQ(dir->juice.get(), juice);
    // Left over from before the day, as from a walk just ended; the start must leave neither
    // particles nor popups.
    bank->burst("juice", {0, 1, -2});
    bank->popup("Чистый срез!", {0, 1, -2});
    dir->start_day(1);
    EXPECT_EQ(bank->get_live_particles(), 0);
    EXPECT_EQ(bank->get_active_popups(), 0);
}

TEST(DayDirector, PeakThingsCountsSpawnedThingsNotCues) {
    Fixture f;
    f.empty_day();
    // A cue makes no node, so nothing is returned, yet it waits among the live entries until it is
    // reached. The three cues make live() longer than the count of things, and the peak must
    // follow the latter.
    for (double d : {6.0, 7.0, 8.0}) EXPECT_EQ(f.put("cue", "look_left", d), nullptr);
    ASSERT_NE(f.put("weed", "nettle", 5.0), nullptr);
    f.frames(1);
    EXPECT_GT(f.dir->live().size(), static_cast<size_t>(f.dir->live_things()));
    EXPECT_EQ(f.dir->peak_things, f.dir->live_things());
}
