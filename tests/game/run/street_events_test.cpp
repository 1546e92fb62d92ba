// The street events in a real day against a stand-in page: the geese chase (clean, stung, the
// last-burn fine, the stare), the garden raid (won in one swipe or in one slow swipe of three
// strikes, lost with two nettles, timed out with its countdown and the dog's leaps, never cut
// by a spin) and the watchman's quiet walk (won with its bonus, lost on the rebar).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/day_skills.h"
#include "game/run/encounter_stage.h"
#include "game/run/street_events.h"
#include "game/strike/hazard.h"
#include "game/strike/slicer.h"
#include "game/strike/strike_player.h"
#include "game/strike/weed_stalk.h"
#include "game/world/npc.h"
#include "game/world/walk_rig.h"
#include "tests/game/run/director_fixture.h"
#include "tests/game/run/fake_encounter_page.h"

namespace {

// Plays whole street encounters on the real day director and checks what they do to coins, score,
// burns, banner texts and signals. Fixture builds an otherwise empty day with one event and
// records what the director and StreetEvents emit. Tests step frames until the event reaches the
// phase they need, then push it on with an answer from the fake page or by emitting the slicer's
// and strike player's signals by hand. An event runs once per fixture, so loops over cases build a
// new one each time.
constexpr double DT = 1.0 / 60.0;
using Events = std::vector<std::string>;
using Results = std::vector<std::pair<std::string, std::string>>;
constexpr int PUT_CLUSTER = 950;  // one slow-down budget for the nettles placed by hand

// Empty 8 m stretches; the event comes at the end of the first through fixed_encounters.
OrderedDict table() {
    // With random targets, hazards, pickups, forks and gnomes off, nothing but the event and the
    // test's own items can change the counts. Four stretches of 8 m make 32 m, enough for the
    // longest chase: it starts near 10.6 m and runs 20 m, to 30.6 m.
    OrderedDict day = {{"stretches", 4}, {"stretch_m", 8.0}, {"themes", OrderedDict::array({"dacha"})},
                       {"fork_every", 0}, {"targets_per_min", 0}, {"hazards", 0}, {"no_pickups", true},
                       {"no_burns", true}, {"gnome_chance", 0.0}, {"encounters", OrderedDict::array()}};
    // Both days are the same, so a test on day 2 differs from day 1 only by its event and skills.
    return OrderedDict{{"common", OrderedDict::object()}, {"days", OrderedDict::array({day, day})},
                       {"paths", OrderedDict::object()}};
}

// `done` and `shown` hold what the director reports, `finished` what StreetEvents reports, so a
// test can check that both tell the same result.
struct Fixture : DirectorFixture {
    Results finished;
    Results done;
    Events shown;
    // The tree owns the page through add_child(); this pointer only borrows it.
    FakeEncounterPage* page = nullptr;
    StreetEvents* ev = nullptr;

    // The day `day` with `event` met at the first stretch's end; `skills` owned.
    Fixture(const std::string& event, int day = 1, std::vector<std::string> skills = {}, bool burns = false) {
        LogCapture quiet;
        run = tree.add_app_object(std::make_unique<RunState>());
        add_director(table(), 9);
        page = tree.get_root()->add_child(std::make_unique<FakeEncounterPage>());
        dir->bind_encounter_page(page);
        ev = dir->get_events();
        dir->encounter_done.connect(nullptr, [this](std::string id, std::string o) { done.emplace_back(id, o); });
        dir->encounter_shown.connect(nullptr, [this](std::string id) { shown.push_back(id); });
        ev->finished.connect(nullptr, [this](std::string id, std::string r) { finished.emplace_back(id, r); });
        // Overrides, skills and connections have to be in place before start_day(): it already
        // builds the event, and tests read the pond or the garden right after construction.
        dir->config_override["fixed_encounters"] = OrderedDict{{"1", event}};
        if (burns) dir->config_override["no_burns"] = false;
        run->skills = skills;
        dir->start_day(day);
    }
    // Up to the garden's answer: the raid is on its way.
    void raid() {
        // The answer makes sense only once the day has told the page of the arrival. choose()
        // emits directly, so the mode is checked without stepping a frame.
        ASSERT_TRUE(until([&] { return page->count("arrive") > 0; }));
        page->choose("raid_garden");
        ASSERT_EQ(dir->mode, DayDirector::Mode::Garden);
    }
    // Reports a cut as the slicer would, without a real blade. It scores 0 points, so a change of
    // score in a test comes from the event's own reward or fine.
    void cut(WeedStalk* w) {
        HitResult r;
        r.outcome = HitOutcome::Cut;
        r.points = 0;
        r.kind = w->kind;
        r.point = w->get_global_position();
        dir->slicer->stalk_hit.emit(w, r);
    }
    // One touch of one strike that cuts the first `n` raid nettles.
    void swipe_cutting(int n, uint64_t touch) {
        dir->strike->swipe_started.emit(glm::vec2(500.0f));  // the director passes playing_touch()
        // No finger is really down here, so the test names the touch itself. The raid counts
        // nettles per touch, not per strike: swipe_ended closes the strike, touch_ended the touch.
        // `n` may be 0 but not more than the nettles standing, as the index is not checked.
        ev->on_swipe_started(touch);
        for (int i = 0; i < n; ++i) cut(ev->get_nettles()[static_cast<size_t>(i)].get());
        dir->strike->swipe_ended.emit();
        dir->strike->touch_ended.emit(touch);
    }
};

}  // namespace

TEST(StreetEventsGeese, AChasePassedUnburnedPaysAndLetsTheHeroRun) {
    Fixture f("geese");
    ASSERT_NE(f.ev->get_pond(), nullptr);
    EXPECT_NEAR(f.ev->get_pond()->get_position().x, 1.8, 1e-5);
    // The way ahead runs along -z, so z = -13 is 13 m down the street, 5 m past the first
    // stretch's end.
    EXPECT_NEAR(f.ev->get_pond()->get_position().z, -13.0, 1e-5);
    EXPECT_EQ(f.ev->get_geese().size(), 2u);
    // The event is logged as met when it is built; `shown` gets its entry only when the hero comes
    // near.
    EXPECT_EQ(f.dir->met_log.size(), 1u);
    // Planned weeds on the pond's side of the strip never stand; those on the walk line stay.
    StretchItem side, line;
    side.type = line.type = "weed";
    side.kind = line.kind = "dandelion";
    side.d = line.d = 12.0;
    // The pond stands at x = 1.8, so a positive x is its side.
    side.x = 0.8;
    line.x = 0.0;
    side.cluster = line.cluster = 960;
    f.dir->add_items({side, line});

    ASSERT_TRUE(f.until([&] { return f.ev->fleeing; }));
    // The chase starts 2.4 m before the pond, at 10.6 m. A frame at 1.7 m/s covers about 0.03 m,
    // so the tolerance of 0.05 allows for stopping one frame late.
    EXPECT_NEAR(f.dir->distance, 13.0 - 2.4, 0.05);
    EXPECT_EQ(f.shown, (Events{"geese"}));
    EXPECT_EQ(f.ev->banner_text(), "Гуси! Руби на бегу!");
    EXPECT_EQ(f.count("geese_seen"), 1);
    EXPECT_EQ(f.count("geese_run"), 1);
    EXPECT_NEAR(f.ev->chase_end() - f.dir->distance, 20.0, 0.05);
    int on_line = 0, on_side = 0;
    // Cluster 960 marks the two planted weeds; an x of 0.5 parts the one at 0.8 from the one at 0.
    for (const auto& e : f.dir->live())
        if (e->item.cluster == 960) (e->item.x > 0.5 ? on_side : on_line) += 1;
    EXPECT_EQ(on_side, 0);
    EXPECT_EQ(on_line, 1);

    // A nettle on the walk line slows nobody during the chase.
    f.put("weed", "nettle", f.dir->distance + 2.0, 0.0, PUT_CLUSTER);
    double slowest = 1e9;
    int coins = f.run->coins;
    // `coins` is read before every frame, so after the loop it holds the purse just before the
    // frame that ended the chase, and the difference is the prize of 4 alone.
    while (f.ev->fleeing) {
        coins = f.run->coins;  // stretch ends pay too
        f.frames(1);
        // The frame that ends the chase is left out, since the running speed no longer has to hold
        // there.
        if (f.ev->fleeing) slowest = std::min(slowest, f.dir->rig->speed);
    }
    EXPECT_NEAR(slowest, 1.7, 1e-6);
    EXPECT_EQ(f.run->coins, coins + 4);
    EXPECT_EQ(f.count("geese_clean"), 1);
    EXPECT_EQ(f.done, (Results{{"geese", "clean"}}));
    EXPECT_EQ(f.finished, (Results{{"geese", "clean"}}));
    EXPECT_TRUE(f.ev->geese_done());
}

TEST(StreetEventsGeese, AStingSpoilsTheChaseAndTheLastOneCostsPointsInstead) {
    for (bool last : {false, true}) {
        Fixture f("geese", 1, {}, true);
        ASSERT_TRUE(f.until([&] { return f.ev->fleeing; }));
        // One burn short of the limit, so the next sting would be the last one the day allows.
        if (last) f.run->burns = f.run->max_burns - 1;
        f.run->add_score(100);
        const int burns = f.run->burns;
        // Placed 1 m ahead at the walker's own x, so he runs into it unless it is cut, and nobody
        // cuts it here.
        f.put("weed", "nettle", f.dir->distance + 1.0, f.dir->rig->get_position().x, PUT_CLUSTER);
        ASSERT_TRUE(f.until([&] { return !f.ev->fleeing; }));
        // An ordinary sting adds a burn and leaves the score at 100. The last one adds none and
        // takes 20 points instead, 100 to 80, so the chase alone cannot end the day.
        EXPECT_EQ(f.run->burns, last ? burns : burns + 1) << last;
        EXPECT_EQ(f.run->score, last ? 80 : 100) << last;
        EXPECT_TRUE(f.run->day_running) << last;
        EXPECT_EQ(f.count("geese_stung"), 1) << last;
        EXPECT_EQ(f.finished, (Results{{"geese", "stung"}})) << last;
    }
}

TEST(StreetEventsGeese, TheStareShortensTheChase) {
    Fixture f("geese", 2, {"stare"});
    std::vector<std::pair<std::string, bool>> stares;
    f.ev->stared.connect(nullptr, [&](std::string id, bool worked) { stares.emplace_back(id, worked); });
    ASSERT_TRUE(f.until([&] { return f.ev->fleeing; }));
    // The stare cuts the chase from 20 m to 13 m.
    EXPECT_NEAR(f.ev->chase_end() - f.dir->distance, 13.0, 0.05);
    EXPECT_EQ(f.ev->banner_text(), "Гуси струхнули!\nРуби на бегу!");
    EXPECT_EQ(f.count("stare_geese"), 1);
    // The stare's own words replace the usual call to run; they do not come on top of it.
    EXPECT_EQ(f.count("geese_run"), 0);
    EXPECT_EQ(stares, (std::vector<std::pair<std::string, bool>>{{"geese", true}}));
}

TEST(StreetEventsGarden, OneSwipeThroughAllThreeNettlesWinsTheApple) {
    Fixture f("garden");
    ASSERT_NE(f.ev->get_owner(), nullptr);
    ASSERT_EQ(f.ev->get_nettles().size(), 3u);
    ASSERT_NE(f.ev->get_dog(), nullptr);
    f.raid();
    EXPECT_EQ(f.ev->raid, StreetEvents::Raid::StepIn);
    EXPECT_EQ(f.ev->banner_text(), "Все три — одним махом!");
    // Burns are set so that the healing shows as a change from 2 to 0.
    f.run->burns = 2;
    f.frames(3);  // still stepping in: cuts count already
    EXPECT_EQ(f.ev->raid, StreetEvents::Raid::StepIn);
    // The third cut or the end of the touch settles the raid at once; no frame is stepped before
    // the checks.
    f.swipe_cutting(3, 7);
    EXPECT_EQ(f.ev->raid, StreetEvents::Raid::Over);
    EXPECT_EQ(f.finished, (Results{{"garden", "won"}}));
    EXPECT_EQ(f.run->burns, 0);  // the apple heals
    EXPECT_EQ(f.count("garden_won"), 1);
    EXPECT_EQ(f.ev->banner_text(), "");
    // The dog leaps straight to the fence; the wrap-up ends in a walk past the fence.
    ASSERT_TRUE(f.until([&] { return f.dir->mode == DayDirector::Mode::Walk; }, 3.0));
    EXPECT_NEAR(f.ev->dog_progress(), 1.0, 1e-9);
    // Progress is the dog's way to the fence, charge its run out through the hole. A won raid
    // brings the first to 1 and leaves the second at 0.
    EXPECT_DOUBLE_EQ(f.ev->dog_charge(), 0.0);
    EXPECT_EQ(f.ev->raid, StreetEvents::Raid::None);
    EXPECT_EQ(f.page->count("shout garden wins"), 1);
    const double d = f.dir->distance;
    f.frames(60);
    EXPECT_GT(f.dir->distance, d + 0.5);
}

TEST(StreetEventsGarden, ASlowSwipeOfThreeStrikesIsStillOneSwipe) {
    Fixture f("garden");
    f.raid();
    ASSERT_TRUE(f.until([&] { return f.ev->raid == StreetEvents::Raid::On; }, 5.0));
    // Each strike the player plays cuts the next nettle.
    size_t next = 0;
    // The real StrikePlayer decides here when a strike starts; this listener only stands in for
    // the blade and fells one nettle per strike. The guard keeps a fourth strike from reading past
    // the three nettles.
    f.dir->strike->swipe_started.connect(nullptr, [&](glm::vec2) {
        if (next < 3) f.cut(f.ev->get_nettles()[next++].get());
    });
    StrikePlayer* sp = f.dir->strike;
    sp->aim_started(glm::vec2(300.0f, 900.0f));
    for (int i = 0; i < 3; ++i) {
        // The finger moves 60 px a time: 300 to 360, 360 to 420, 420 to 480. After the first two
        // moves it rests longer than MAX_AIM_SEC, which plays the strike without lifting the
        // finger. The third is played by aim_ended(), so all three belong to one touch.
        sp->aim_step(glm::vec2(300.0f + 60.0f * i, 900.0f), glm::vec2(360.0f + 60.0f * i, 900.0f), 1.0);
        if (i < 2) f.frames(static_cast<int>(std::ceil(StrikePlayer::MAX_AIM_SEC / DT)) + 1);  // committed while held
    }
    sp->aim_ended();
    ASSERT_TRUE(f.until([&] { return f.ev->raid != StreetEvents::Raid::On; }, 2.0));
    EXPECT_EQ(next, 3u);
    EXPECT_EQ(f.finished, (Results{{"garden", "won"}}));
}

TEST(StreetEventsGarden, TwoNettlesLoseAtOnceAndTheDogChargesOut) {
    Fixture f("garden");
    f.run->add_score(100);
    f.raid();
    ASSERT_TRUE(f.until([&] { return f.ev->raid == StreetEvents::Raid::On; }, 5.0));
    f.swipe_cutting(0, 3);  // a swipe that cuts none of them changes nothing
    EXPECT_EQ(f.ev->raid, StreetEvents::Raid::On);
    f.swipe_cutting(2, 4);
    EXPECT_EQ(f.finished, (Results{{"garden", "lost"}}));
    // A lost raid costs 30 points, 100 to 70.
    EXPECT_EQ(f.run->score, 70);
    EXPECT_EQ(f.ev->banner_text(), "Не одним махом!");
    EXPECT_TRUE(f.dir->rig->is_stumbling());
    EXPECT_EQ(f.count("garden_lost"), 1);
    f.frames(static_cast<int>(1.2 / DT));
    EXPECT_NEAR(f.ev->dog_charge(), 1.0, 1e-9);  // out through the hole
    // The loss is decided at once, but the director stays in the garden until the dog's run is
    // over, and only then walks on.
    ASSERT_TRUE(f.until([&] { return f.dir->mode == DayDirector::Mode::Walk; }, 1.0));
    EXPECT_EQ(f.page->count("shout garden fails"), 1);
}

TEST(StreetEventsGarden, WaitingOutTheClockLetsTheDogLeapFiveTimes) {
    Fixture f("garden");
    f.raid();
    ASSERT_TRUE(f.until([&] { return f.ev->raid == StreetEvents::Raid::On; }, 5.0));
    std::vector<std::string> countdown;
    std::vector<double> leaps_at;
    int leaps = 0;
    while (f.ev->raid == StreetEvents::Raid::On) {
        f.frames(1);
        // Looked at even in the frame that ends the raid, because the fifth leap falls at 5 s,
        // just as the clock runs out. The time noted is the time used so far, raid_total less
        // raid_left.
        if (f.ev->dog_leaps() > leaps) {
            leaps = f.ev->dog_leaps();
            leaps_at.push_back(f.ev->raid_total - f.ev->raid_left);
        }
        const std::string b = f.ev->banner_text();
        // A text is kept only when it changes and only while the raid is on, which leaves out the
        // closing "Не успел!".
        if (f.ev->raid == StreetEvents::Raid::On && (countdown.empty() || countdown.back() != b)) countdown.push_back(b);
    }
    // The seconds are rounded up: just under 5 s left still shows 5, half a second shows 1, and 0
    // never appears.
    EXPECT_EQ(countdown, (Events{"Все три — одним махом!  5", "Все три — одним махом!  4", "Все три — одним махом!  3",
                                 "Все три — одним махом!  2", "Все три — одним махом!  1"}));
    ASSERT_EQ(leaps_at.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(leaps_at[i], i + 1.0, DT + 1e-9) << i;
    EXPECT_EQ(f.ev->banner_text(), "Не успел!");
    EXPECT_EQ(f.finished, (Results{{"garden", "lost"}}));
}

TEST(StreetEventsGarden, TheStareCowsTheDogAndASpinLeavesTheNettlesAlone) {
    Fixture f("garden", 2, {"stare", "spin"});
    f.run->add_score(100);
    f.raid();
    EXPECT_TRUE(f.ev->dog_cowed);
    // The stare doubles the time: 10 s instead of 5.
    EXPECT_DOUBLE_EQ(f.ev->raid_total, 10.0);
    EXPECT_EQ(f.ev->banner_text(), "Полкан сидит в будке.\nВсе три — одним махом!");
    EXPECT_FALSE(f.dir->get_skills()->try_spin(0.0));  // refused in the raid
    ASSERT_TRUE(f.until([&] { return f.ev->raid == StreetEvents::Raid::On; }, 5.0));

    // Even a spin that ran would not touch them.
    f.dir->mode = DayDirector::Mode::Walk;
    f.run->spin_left = 0.0;
    ASSERT_TRUE(f.dir->get_skills()->try_spin(1.0));
    f.dir->mode = DayDirector::Mode::Garden;
    for (int i = 0; i < 30; ++i) f.frames(1);
    for (const Handle<WeedStalk>& h : f.ev->get_nettles()) EXPECT_FALSE(h.get()->is_felled());

    // The limit of 11 s leaves a second beyond the raid's 10.
    ASSERT_TRUE(f.until([&] { return f.ev->raid != StreetEvents::Raid::On; }, 11.0));
    EXPECT_EQ(f.ev->dog_leaps(), 0);
    EXPECT_DOUBLE_EQ(f.ev->dog_progress(), 0.0);
    EXPECT_EQ(f.run->score, 100);  // a cowed dog costs nothing
    EXPECT_EQ(f.finished, (Results{{"garden", "lost"}}));
}

TEST(StreetEventsGarden, TheGardenFollowsTheSideItsOwnerWasBuiltFor) {
    // Placed past a village corner, an owner stands at an x of the current frame whose sign
    // says nothing about its side of the street: the hole, the nettles and the kennel follow
    // the figure.
    struct Case {
        double side;
        float x;
    };
    // The first two cases have an x whose sign is against the side, the last two are owners where
    // the side and the sign agree.
    for (const Case c : {Case{-1.0, 6.0f}, Case{1.0, -6.0f}, Case{-1.0, -1.58f}, Case{1.0, 1.58f}}) {
        Fixture f("garden");
        auto* stage = dynamic_cast<EncounterStage*>(f.dir->find_child("EncounterStage", false));
        ASSERT_NE(stage, nullptr);
        Npc* owner = f.dir->world->add_child(Npc::make("owner", c.side));
        owner->set_position(glm::vec3(c.x, 0.0f, -20.0f));
        // Emitting `placed` by hand makes StreetEvents take this owner in place of the one the
        // fixture built, and lay the garden out anew around him.
        stage->placed.emit("garden", owner);
        ASSERT_EQ(f.ev->get_owner(), owner);
        ASSERT_EQ(f.ev->get_nettles().size(), 3u);
        const float s = static_cast<float>(c.side);
        // The position is relative to the parent. For side 1 the middle nettle is at -0.62, for
        // side -1 at 0.62, whatever x the owner stands at.
        EXPECT_NEAR(f.ev->get_nettles()[1].get()->get_position().x, -0.62f * s, 1e-5f) << c.side << " " << c.x;
        ASSERT_NE(f.ev->get_dog(), nullptr);
        EXPECT_NEAR(f.ev->get_dog()->get_position().x, -0.22f * s, 1e-5f) << c.side << " " << c.x;
    }
}

TEST(StreetEventsQuiet, TheWalkPastTheWatchmanPaysItsBonusOrFiresTheGun) {
    // The fixed layout from a stop point.
    std::vector<std::string> rows;
    // Rows are compared as text with two decimals, so one check covers kind, place, cluster and
    // variant, and a mismatch prints the whole layout.
    for (const StretchItem& it : StreetEvents::quiet_items(100.0))
        rows.push_back(str_printf("%s %s %.2f %.2f %d %d", it.type.c_str(), it.kind.c_str(), it.x, it.d, it.cluster,
                                  it.variant));
    // Three groups, each with one hazard and its nettles. With the stop at 100 m the rebar lies
    // 7.35 m beyond it, the distance the noisy run checks again.
    EXPECT_EQ(rows, (Events{"hazard stone 0.20 104.90 -22 0", "weed nettle -0.10 105.20 -22 1",
                            "hazard rebar -0.26 107.35 -23 0", "weed nettle 0.14 107.40 -23 1",
                            "hazard stone 0.00 109.50 -24 0", "weed nettle -0.30 109.70 -24 1",
                            "weed nettle 0.32 109.90 -24 0"}));

    for (bool noisy : {false, true}) {
        Fixture f("watchman");
        f.run->add_score(100);
        ASSERT_TRUE(f.until([&] { return f.page->count("arrive") > 0; }));
        const double stop = f.dir->get_stage()->stop_d();
        f.page->choose("go_quiet");
        EXPECT_EQ(f.dir->mode, DayDirector::Mode::Walk) << noisy;
        EXPECT_TRUE(f.ev->quiet) << noisy;
        EXPECT_EQ(f.ev->banner_text(), "Тсс! Не греми.") << noisy;
        // Counts the changes as well as the total: the bonus of 30 has to arrive in one piece.
        int score_changes = 0;
        f.run->score_changed.connect(nullptr, [&] { score_changes += 1; });
        if (!noisy) {
            ASSERT_TRUE(f.until([&] { return !f.ev->quiet; }));
            // The quiet walk ends 11 m past the stop, beyond the last nettle at 9.9 m.
            EXPECT_NEAR(f.dir->distance, stop + 11.0, 0.05);
            EXPECT_EQ(f.run->score, 130);
            EXPECT_EQ(score_changes, 1);
            EXPECT_EQ(f.count("quiet_won"), 1);
            EXPECT_EQ(f.finished, (Results{{"watchman", "won"}}));
            continue;
        }
        // An item can be listed as live before its node exists, so the wait asks for the node too;
        // the cast below needs it.
        ASSERT_TRUE(f.until([&] {
            for (const auto& e : f.dir->live())
                if (e->item.kind == "rebar" && e->node.get()) return true;
            return false;
        }));
        Hazard* rebar = nullptr;
        for (const auto& e : f.dir->live())
            if (e->item.kind == "rebar") rebar = dynamic_cast<Hazard*>(e->node.get());
        ASSERT_NE(rebar, nullptr);
        EXPECT_NEAR(-rebar->get_position().z, stop + 7.35, 1e-4);
        const int hp = f.run->stick_hp;
        f.dir->slicer->hazard_hit.emit(rebar, 3);
        EXPECT_FALSE(f.ev->quiet);
        EXPECT_EQ(f.ev->banner_text(), "Бабах!");
        // Noise costs 40 points, 100 to 60, and the result is there as soon as the signal returns.
        EXPECT_EQ(f.run->score, 60);
        EXPECT_LT(f.run->stick_hp, hp);  // the rebar still hurts the stick
        EXPECT_EQ(f.count("quiet_lost"), 1);
        EXPECT_EQ(f.finished, (Results{{"watchman", "lost"}}));
        // The watchman's shout follows a little later, so it is waited for.
        ASSERT_TRUE(f.until([&] { return f.page->count("shout watchman fails") > 0; }, 2.0));
    }
}
