// The running day's scoring, combo, rage, burns, coins and stretches.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_tree.h"
#include "tests/game/meta/signal_log.h"

namespace {

// Just the outcome and the points are filled in; the other fields keep HitResult's defaults, so a
// scoring test feeds add_cut two known values and nothing else that could sway the result.
HitResult hit(HitOutcome outcome, int points) {
    HitResult r;
    r.outcome = outcome;
    r.points = points;
    return r;
}

// A story day in play with a signal log that starts empty.
struct DayFixture {
    RunState run;
    // Declared after run on purpose: members are built in order and destroyed in reverse, so the
    // log hooks into a live RunState and unhooks before that RunState is gone. Swapping the two
    // would break both ends.
    SignalLog log{run};
    // start_day announces a batch of signals of its own, so the log is cleared after it; the lines
    // a test then takes come from its own calls.
    explicit DayFixture(int day = 1) {
        run.start_day(day);
        log.clear();
    }
    // These are full cuts through add_cut, so besides the score they raise the combo and feed the
    // rage gauge: eight of them on a new story day start rage.
    void clean_cuts(int n) {
        for (int i = 0; i < n; ++i) run.add_cut(hit(HitOutcome::Clean, 1));
    }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(RunStateScoring, ComboMultiplierTable) {
    // The pairs sit on both sides of each threshold (9/10, 24/25, 49/50). 1000 shows that the
    // multiplier stops at 4, and -5 that a combo below zero still gives 1 and not 0.
    const std::pair<int, int> cases[] = {{0, 1},  {1, 1},  {9, 1},  {10, 2},  {24, 2},
                                         {25, 3}, {49, 3}, {50, 4}, {1000, 4}, {-5, 1}};
    for (auto [combo, mult] : cases) EXPECT_EQ(RunState::mult_for(combo), mult) << "combo " << combo;
}

TEST(RunStateScoring, OnlyCleanAndCutScore) {
    DayFixture f;
    // The hits carry 5 points, so a result of 0 shows that the outcome decides and not the points.
    // take() empties the log in each pass, so a stray signal is blamed on the outcome that raised
    // it.
    for (HitOutcome o : {HitOutcome::None, HitOutcome::Crack, HitOutcome::Bounce}) {
        EXPECT_EQ(f.run.add_cut(hit(o, 5)), 0);
        EXPECT_TRUE(f.log.take().empty()) << hit_outcome_text(o);
    }
    EXPECT_EQ(f.run.cuts, 0);
    EXPECT_EQ(f.run.combo, 0);

    // A plain cut is not doubled: the combo rises to 1, the multiplier is 1, and 3 * 1 = 3.
    EXPECT_EQ(f.run.add_cut(hit(HitOutcome::Cut, 3)), 3);
    // The whole list is compared, so the order is part of the contract: listeners hear of the new
    // combo before the score, and of the score before the experience.
    EXPECT_EQ(f.log.take(), (Lines{"combo_changed(1,1)", "score_changed", "xp_changed"}));
    EXPECT_EQ(f.run.score, 3);
    EXPECT_EQ(f.run.xp, RunState::XP_CUT);
    EXPECT_EQ(f.run.day_xp, RunState::XP_CUT);
}

TEST(RunStateScoring, CleanCutsDoubleAtTheNewCombosMultiplier) {
    // gained is spelled out in the table as points * multiplier * 2, the last factor being the
    // reward for a clean cut.
    struct Case { int combo_before; int points; int gained; };
    const Case cases[] = {
        {9, 5, 5 * 2 * 2},   // 9 -> 10 rises to x2
        {24, 5, 5 * 3 * 2},  // 24 -> 25 rises to x3
        {49, 2, 2 * 4 * 2},
        {0, 0, 0},           // a weed worth nothing still counts the cut
    };
    for (const Case& c : cases) {
        // A new day for every case keeps the score, the counters and the rage gauge of one case
        // out of the next.
        DayFixture f;
        // Set directly to stand one cut short of a threshold. From 9 the cut makes the combo 10,
        // which pays x2: 5 * 2 * 2 = 20. Had the old combo's multiplier been used, the gain would
        // be 10.
        f.run.combo = c.combo_before;
        EXPECT_EQ(f.run.add_cut(hit(HitOutcome::Clean, c.points)), c.gained) << c.combo_before;
        EXPECT_EQ(f.run.score, c.gained);
        // This holds for the zero-point case as well: it gains nothing, yet the clean cut is
        // counted and the best combo becomes 1.
        EXPECT_EQ(f.run.clean_cuts, 1);
        EXPECT_EQ(f.run.best_combo, c.combo_before + 1);
    }
}

TEST(RunStateScoring, ScoreHasOneWriterThatFloorsAtZero) {
    DayFixture f;
    f.run.add_score(7);
    // 7 - 20 stops at 0 and the shortfall is forgotten, so the next 4 points give 4. A score that
    // remembered the debt would stand at -9.
    f.run.add_score(-20);
    EXPECT_EQ(f.run.score, 0);
    f.run.add_score(4);
    EXPECT_EQ(f.run.score, 4);
    // The floored call is announced too, since it did move the score from 7 to 0.
    EXPECT_EQ(f.log.take(), (Lines{"score_changed", "score_changed", "score_changed"}));
}

TEST(RunStateScoring, ExperienceOnlyInARunningStoryDay) {
    DayFixture f;
    // add_cut can still be called once the day is lost; the cut must then bring no experience.
    f.run.lose_day("burns");
    f.run.add_cut(hit(HitOutcome::Clean, 1));
    EXPECT_EQ(f.run.xp, 0);
    f.run.start_day(1);
    // The mode is switched after start_day, so the day is running and the mode is the one thing
    // left that can hold the experience back.
    f.run.mode = std::string(RunState::MODE_DAILY);
    f.run.add_cut(hit(HitOutcome::Clean, 1));
    EXPECT_EQ(f.run.xp, 0);
}

TEST(RunStateScoring, BreakComboAnnouncesOnlyARunningCombo) {
    DayFixture f;
    // With the combo already at 0 there is nothing to break, so listeners hear nothing.
    f.run.break_combo();
    EXPECT_TRUE(f.log.take().empty());
    f.run.add_cut(hit(HitOutcome::Cut, 1));
    // Drops the lines of the cut itself, leaving the break's single line to compare.
    f.log.clear();
    f.run.break_combo();
    EXPECT_EQ(f.log.take(), (Lines{"combo_changed(0,1)"}));
}

TEST(RunStateRage, EighthCleanCutStartsRageBeforeItsScore) {
    DayFixture f;
    f.run.add_cut(hit(HitOutcome::Cut, 1));  // plain cuts neither feed nor drain
    EXPECT_EQ(f.run.rage, 0.0);
    f.clean_cuts(7);
    // Every clean cut adds an eighth, so seven leave the gauge at 0.875, one cut short of rage.
    EXPECT_DOUBLE_EQ(f.run.rage, 7.0 / 8.0);
    EXPECT_FALSE(f.run.rage_active);
    f.log.clear();
    f.clean_cuts(1);
    // Rage starts, and the stick changes with it, before the cut is announced. The combo reads 9
    // because the plain cut at the top counts along with the eight clean ones; 9 is still below
    // 10, hence multiplier 1.
    EXPECT_EQ(f.log.take(), (Lines{"rage_started", "stick_changed", "combo_changed(9,1)", "score_changed", "xp_changed"}));
    EXPECT_TRUE(f.run.rage_active);
    EXPECT_EQ(f.run.rage, 1.0);
    EXPECT_EQ(f.run.effective_stick().cut_all, true);

    // Drain a little first: at a full 1.0 a wrongly fed gauge could hide behind its cap, while
    // below it three more clean cuts would show.
    f.run.tick(0.3);
    const double drained = f.run.rage;
    f.clean_cuts(3);  // no feeding during rage
    EXPECT_EQ(f.run.rage, drained);
}

TEST(RunStateRage, ZenNeverMovesTheGauge) {
    DayFixture f;
    f.run.mode = std::string(RunState::MODE_ZEN);
    // Ten are two more than a story day needs to start rage, so a gauge that moved at all in this
    // mode would be seen.
    f.clean_cuts(10);
    EXPECT_EQ(f.run.rage, 0.0);
    EXPECT_FALSE(f.run.rage_active);
}

TEST(RunStateRage, FullGaugeEndsOnTheExactTick) {
    // Both rows add up to 3.0 of tick time (0.75 * 4 and 0.25 * 12), while rage_real_left reports
    // 5.0 for the same full gauge. The two clocks differ: rage lasts 3 seconds as tick counts them
    // and 5 in real time.
    struct Case { double step; int ending_tick; };
    for (const Case c : {Case{0.75, 4}, Case{0.25, 12}}) {
        DayFixture f;
        f.clean_cuts(8);
        ASSERT_TRUE(f.run.rage_active);
        EXPECT_DOUBLE_EQ(f.run.rage_real_left(), 5.0);
        f.log.clear();
        int ended_on = 0;
        // The bound of 20 lies well past the 12 ticks of the longer case. If rage failed to end,
        // the loop would still stop and ended_on would stay 0, failing the comparison below.
        for (int i = 1; i <= 20 && ended_on == 0; ++i) {
            f.run.tick(c.step);
            if (!f.run.rage_active) ended_on = i;
        }
        // An exact tick is asked for, so rounding left over from many small steps must not push
        // the end to tick 13.
        EXPECT_EQ(ended_on, c.ending_tick) << "step " << c.step;
        // The log was cleared before the first tick, so this also shows that the draining ticks
        // before the end announce nothing.
        EXPECT_EQ(f.log.take(), (Lines{"rage_ended", "stick_changed"}));
        EXPECT_EQ(f.run.rage, 0.0);
        EXPECT_EQ(f.run.rage_real_left(), 0.0);
    }
    DayFixture f;
    f.clean_cuts(8);
    // Half of the 3.0 seconds of tick time is used up, so half of the 5.0 real seconds is left.
    f.run.tick(1.5);
    EXPECT_DOUBLE_EQ(f.run.rage_real_left(), 2.5);
}

TEST(RunStateRage, LosingTheDayStopsRageBeforeTheLoss) {
    DayFixture f;
    f.clean_cuts(8);
    f.log.clear();
    f.run.lose_day("no_stick");
    // Rage is wound up first, so whoever hears day_lost finds a stick that has already lost its
    // rage powers.
    EXPECT_EQ(f.log.take(), (Lines{"rage_ended", "stick_changed", "day_lost(no_stick)"}));
    // The day is no longer running, so a second loss is silent and day_lost reaches its listeners
    // once.
    f.run.lose_day("no_stick");
    EXPECT_TRUE(f.log.take().empty());
}

TEST(RunStateBurns, PlasterTakesTheFirstBurnOfAStoryDay) {
    RunState run;
    // Must be set before start_day, which moves the plasters into the day: the count falls to 0
    // and plasters_today becomes 1. That is why the fixture, which starts the day itself, is not
    // used here.
    run.plasters = 1;
    run.start_day(1);
    EXPECT_EQ(run.plasters_today(), 1);
    EXPECT_EQ(run.plasters, 0);
    // Gives the combo a value of 1, so that the burn has something to break.
    run.add_cut(hit(HitOutcome::Cut, 1));
    SignalLog log(run);
    EXPECT_FALSE(run.add_burn());
    // The plaster saves the burn but not the combo. The number in plaster_used is what is left,
    // here 0.
    EXPECT_EQ(log.take(), (Lines{"combo_changed(0,1)", "plaster_used(0)"}));
    EXPECT_EQ(run.burns, 0);
    EXPECT_FALSE(run.add_burn());
    // No combo line this time: the first burn already put the combo at 0.
    EXPECT_EQ(log.take(), (Lines{"burns_changed(1)"}));
    EXPECT_EQ(run.burns, 1);
}

TEST(RunStateBurns, FifthBurnLosesTheDayOnce) {
    DayFixture f;
    // The counts below (four harmless burns, the fifth fatal, then six) rest on this limit, so the
    // test stops here if it differs.
    ASSERT_EQ(f.run.max_burns, 5);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(f.run.add_burn());
    f.log.clear();
    EXPECT_TRUE(f.run.add_burn());
    EXPECT_EQ(f.log.take(), (Lines{"burns_changed(5)", "day_lost(burns)"}));
    EXPECT_FALSE(f.run.day_running);
    // Past the limit a burn is still counted and add_burn still answers true, but the loss is not
    // announced again.
    EXPECT_TRUE(f.run.add_burn());
    EXPECT_EQ(f.run.burns, 6);
    EXPECT_EQ(f.log.take(), (Lines{"burns_changed(6)"}));
}

TEST(RunStateBurns, ZenTakesNoBurnAndHealsNeverGoNegative) {
    DayFixture f;
    f.run.mode = std::string(RunState::MODE_ZEN);
    EXPECT_FALSE(f.run.add_burn());
    EXPECT_EQ(f.run.burns, 0);
    EXPECT_TRUE(f.log.take().empty());

    // Back in the story mode on the same run, burns count again and give heal something to work
    // on.
    f.run.mode = std::string(RunState::MODE_DAY);
    f.run.add_burn();
    f.run.add_burn();
    f.log.clear();
    // A negative amount is ignored; subtracting it would add three burns.
    f.run.heal(-3);
    EXPECT_TRUE(f.log.take().empty());
    // Five is more than the two burns there are: the count stops at 0, with one signal.
    f.run.heal(5);
    EXPECT_EQ(f.run.burns, 0);
    EXPECT_EQ(f.log.take(), (Lines{"burns_changed(0)"}));
    f.run.heal(1);
    EXPECT_TRUE(f.log.take().empty());
}

TEST(RunStateCoins, PurseNeverGoesNegative) {
    DayFixture f;
    // Written directly, so it counts as older money: day_coins stays at 0 and nothing is
    // announced.
    f.run.coins = 4;
    // 4 - 10 stops at 0, and a loss does not drag the day's earnings below 0 either.
    f.run.add_coins(-10);
    EXPECT_EQ(f.run.coins, 0);
    EXPECT_EQ(f.run.day_coins, 0);
    f.run.add_coins(3);
    EXPECT_EQ(f.run.day_coins, 3);
    // Refused, because spending -1 would hand out a coin. The next call is refused for asking 4
    // when the purse holds 3.
    EXPECT_FALSE(f.run.spend_coins(-1));
    EXPECT_FALSE(f.run.spend_coins(4));
    EXPECT_TRUE(f.run.spend_coins(3));
    EXPECT_EQ(f.run.coins, 0);
    EXPECT_EQ(f.run.day_coins, 3);  // spending does not lower it
    // Two calls to add_coins and the one spend that went through; the refused spends leave no
    // line.
    EXPECT_EQ(f.log.take(), (Lines{"coins_changed", "coins_changed", "coins_changed"}));
}

TEST(RunStateStretch, StarRuleAndGrades) {
    // The cases follow from one star to begin with, one for points that are above 0 and reach the
    // par, and one for no burns. So 50 against 40 with a burn gives 2, 0 against 0 gives 2 because
    // zero points don't earn the par star, and a burn count of -1 is treated as none.
    struct Stars { int points, par, burned, stars; };
    for (const Stars c : {Stars{0, 0, 0, 2}, Stars{50, 40, 1, 2}, Stars{10, 40, -1, 2}, Stars{40, 40, 0, 3},
                          Stars{-5, 10, 2, 1}, Stars{1, -3, 0, 3}})
        EXPECT_EQ(RunState::stars_for(c.points, c.par, c.burned), c.stars) << c.points << "/" << c.par;

    // Indexed by stars - 3. As shares of 9, 3 gives a 2, 4 and 5 (up to 0.56) a 3, 6 and 7 (up to
    // 0.78) a 4, and 8 and 9 (from 0.89) a 5.
    const int over_three[] = {2, 3, 3, 4, 4, 5, 5};  // 3..9 stars of 9
    for (int stars = 3; stars <= 9; ++stars) EXPECT_EQ(RunState::grade_for(stars, 9), over_three[stars - 3]);
    EXPECT_EQ(RunState::grade_for(2, 3), 4);
    // 17 / 20 = 0.85 already earns the top grade, which narrows its bound to between 0.78 and
    // 0.85.
    EXPECT_EQ(RunState::grade_for(17, 20), 5);
    // No stars to be had means no grade: 0, with no division by zero, and grade_word turns it into
    // an empty word.
    EXPECT_EQ(RunState::grade_for(0, 0), 0);
    EXPECT_EQ(RunState::grade_word(5), "отлично");
    EXPECT_EQ(RunState::grade_word(4), "хорошо");
    EXPECT_EQ(RunState::grade_word(3), "удовлетворительно");
    EXPECT_EQ(RunState::grade_word(2), "плохо");
    EXPECT_EQ(RunState::grade_word(0), "");
}

TEST(RunStateStretch, ScoringAStretchOfAStoryDay) {
    DayFixture f;
    f.run.add_cut(hit(HitOutcome::Cut, 10));  // before the stretch: not counted in it
    f.run.begin_stretch(1);
    // Combo 2 is still at x1, so the clean cut pays 10 * 1 * 2 = 20. With the two plain cuts of 10
    // the stretch comes to 40 points.
    f.run.add_cut(hit(HitOutcome::Clean, 10));
    f.run.add_cut(hit(HitOutcome::Cut, 10));
    f.run.add_burn();
    f.run.add_cut(hit(HitOutcome::Cut, 10));
    // Read after the cuts, because these pay experience as well; the differences checked below are
    // then the stretch's reward alone.
    const int coins0 = f.run.coins;
    const int xp0 = f.run.xp;
    f.log.clear();

    EXPECT_EQ(f.run.score_stretch(30), 2);  // 40 points reach the par, a burn costs the third star
    const Lines lines = f.log.take();
    ASSERT_FALSE(lines.empty());
    // Index 1, 2 stars, 2 coins. Only the last line is pinned: the reward's own signals come
    // before it, so a listener finds the totals already paid.
    EXPECT_EQ(lines.back(), "stretch_scored(1,2,2)");
    ASSERT_TRUE(f.run.last_stretch.has_value());
    const RunState::StretchRecord& r = *f.run.last_stretch;
    EXPECT_EQ(r.points, 40);
    EXPECT_EQ(r.par, 30);
    EXPECT_EQ(r.burned, 1);
    EXPECT_EQ(r.cuts, 3);
    EXPECT_EQ(r.clean, 1);
    // The combo runs 2, 3, is broken by the burn, and ends at 1.
    EXPECT_EQ(r.best_combo, 3);  // counted from the combo of 1 the stretch began with
    EXPECT_EQ(r.coins, 2);
    EXPECT_EQ(r.stick, "whole");
    EXPECT_EQ(f.run.stretch_stars, (std::vector<int>{2}));
    EXPECT_EQ(f.run.coins, coins0 + 2);
    EXPECT_EQ(f.run.xp, xp0 + RunState::XP_STAR * 2);
    EXPECT_EQ(f.run.day_stars(), 2);

    // Outside the story mode a stretch is not scored. A par of 1 would be beaten easily, yet no
    // star is added, and the old record with its par of 30 stays in place.
    for (std::string_view other : {RunState::MODE_ZEN, RunState::MODE_DAILY}) {
        f.run.mode = std::string(other);
        f.log.clear();
        EXPECT_EQ(f.run.score_stretch(1), 0);
        EXPECT_TRUE(f.log.take().empty());
        EXPECT_EQ(f.run.stretch_stars.size(), 1u);
        EXPECT_EQ(f.run.last_stretch->par, 30);
    }
}

TEST(RunStateDay, StartDayResetsMovesPlastersAndAnnounces) {
    RunState run;
    run.plasters = 2;
    run.spare_bought = true;
    run.shed.push_back("ski_pole");
    run.carry = "ski_pole";
    // Day 3 is dirtied with a cut, a burn, a find and a damaged stick, so that the start of day 4
    // has something to reset in each of these.
    run.start_day(3);
    run.add_cut(hit(HitOutcome::Clean, 5));
    run.add_burn();
    run.apply_find("tar");
    run.damage_stick(1);

    SignalLog log(run);
    run.start_day(4);
    const Lines lines = log.take();
    const Lines announce = {"score_changed", "combo_changed(0,1)", "burns_changed(0)", "buff_changed",
                            "coins_changed", "skills_changed", "xp_changed"};
    // Guards the iterator arithmetic in the next line, which would step before the beginning of a
    // shorter list.
    ASSERT_GE(lines.size(), announce.size());
    // Just the tail is compared: other lines may come first, but these seven must close the start
    // of the day, in this order.
    EXPECT_EQ(Lines(lines.end() - announce.size(), lines.end()), announce);
    EXPECT_EQ(run.day_index, 4);
    EXPECT_TRUE(run.day_running);
    EXPECT_EQ(run.score, 0);
    EXPECT_EQ(run.cuts, 0);
    EXPECT_EQ(run.rage, 0.0);
    EXPECT_TRUE(run.buffs.empty());
    EXPECT_EQ(run.stick_id(), "ski_pole");
    // The carried pole is handed out whole again; the point it lost on day 3 is not remembered.
    EXPECT_EQ(run.stick_hp, 4);
    EXPECT_TRUE(run.spare_sticks.empty());  // the bought spare went into the first day
    // One of the two plasters went on yesterday's burn. The one left over is not carried into the
    // new day.
    EXPECT_EQ(run.plasters_today(), 0);

    // The same supplies on a first day, before anything is used up: both plasters and the bought
    // spare move into the day, and the purchase flag is cleared so that the spare is given once.
    RunState fresh;
    fresh.plasters = 2;
    fresh.spare_bought = true;
    fresh.start_day(1);
    EXPECT_EQ(fresh.plasters_today(), 2);
    EXPECT_FALSE(fresh.spare_bought);
    ASSERT_EQ(fresh.spare_sticks.size(), 1u);
    EXPECT_EQ(fresh.spare_sticks[0].id, "hazel_switch");
    EXPECT_EQ(fresh.spare_sticks[0].hp, 2);
}

TEST(RunStateDay, TickIgnoresNonPositiveAndNonFiniteDeltas) {
    DayFixture f;
    // Rage and a soda buff both run down with time, so a tick that let a bad delta through would
    // show in one of them.
    f.clean_cuts(8);
    f.run.apply_find("soda");
    f.log.clear();
    // NaN needs its own guard: comparisons with it are false, so a plain "delta <= 0" test would
    // let it through and spoil the timers.
    for (double d : {0.0, -1.0, std::nan("")}) f.run.tick(d);
    EXPECT_EQ(f.run.rage, 1.0);
    EXPECT_DOUBLE_EQ(f.run.buff_left("soda"), RunState::SODA_SEC);
    EXPECT_TRUE(f.log.take().empty());
}

TEST(RunStateDay, LivesAsTheAppWideObjectRun) {
    SceneTree tree;
    // The unique_ptr hands ownership to the tree. The raw pointer that comes back is for use only
    // and must not outlive the tree.
    RunState* run = tree.add_app_object(std::make_unique<RunState>());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(tree.get_app_object<RunState>("Run"), run);
    EXPECT_STREQ(run->get_class_name(), "RunState");
    run->start_day(1);
    const Dict snap = run->debug_snapshot();
    // The fallback of 0 differs from the expected 1, so a missing key fails the test instead of
    // passing unnoticed.
    EXPECT_EQ(dict::get_int(snap, "day_index", 0), 1);
    EXPECT_EQ(dict::get_string(dict::get_object(snap, "stick"), "id"), "hazel_switch");
    EXPECT_TRUE(dict::get_bool(snap, "day_running", false));
    EXPECT_EQ(dict::get_int(dict::get_object(snap, "profile"), "format", 0), RunState::FORMAT);
}
