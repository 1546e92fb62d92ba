// Finds, buffs, the belly ache, experience and levels, stats with their texts, and skills.
#include <gtest/gtest.h>

#include "tests/game/meta/signal_log.h"

namespace {

using Lines = std::vector<std::string>;

// log is declared after run because it connects to it. Clearing it after start_day leaves each
// test with only the signals it causes itself.
struct DayFixture {
    RunState run;
    SignalLog log{run};
    explicit DayFixture(int day = 1) {
        run.start_day(day);
        log.clear();
    }
    // With no stat points the day allows 5 burns, so the tests stay at 4 or fewer to keep the day
    // going.
    void burn(int n) {
        for (int i = 0; i < n; ++i) run.add_burn();
    }
};

}  // namespace

// Covers what each find heals and the ache that follows an apple after 60 seconds. Ticks of one
// second let the test stand just before the limit at 59 and then cross it.
TEST(RunStateFinds, HealingFindsAndTheBellyAche) {
    DayFixture f;
    f.burn(1);
    EXPECT_TRUE(f.run.apply_find("kvass"));
    EXPECT_EQ(f.run.burns, 0);

    f.burn(4);
    f.log.clear();
    EXPECT_TRUE(f.run.apply_find("apple"));
    EXPECT_EQ(f.run.burns, 0);
    EXPECT_EQ(f.log.take(), (Lines{"burns_changed(0)", "find_taken(apple)"}));
    for (int i = 0; i < 59; ++i) f.run.tick(1.0);
    EXPECT_TRUE(f.log.take().empty());
    f.run.tick(1.0);
    EXPECT_EQ(f.log.take(), (Lines{"belly_ache"}));
    for (int i = 0; i < 100; ++i) f.run.tick(1.0);
    EXPECT_TRUE(f.log.take().empty());  // once

    f.run.apply_find("apple");
    for (int i = 0; i < 30; ++i) f.run.tick(1.0);
    // Without the restart the first apple's ache would come after 30 more seconds. Silence for
    // another 59 shows that the second apple replaced the timer and did not start one beside it.
    f.run.apply_find("apple");  // restarts at 60 s
    f.log.clear();
    for (int i = 0; i < 59; ++i) f.run.tick(1.0);
    EXPECT_TRUE(f.log.take().empty());
    f.run.tick(1.0);
    EXPECT_EQ(f.log.take(), (Lines{"belly_ache"}));

    f.burn(2);
    EXPECT_TRUE(f.run.apply_find("plantain"));
    EXPECT_TRUE(f.run.apply_find("water"));
    EXPECT_EQ(f.run.burns, 0);
    // Finds are kept in the order taken, with repeats, so three apples give three entries.
    EXPECT_EQ(f.run.day_finds, (Lines{"kvass", "apple", "apple", "apple", "plantain", "water"}));

    f.log.clear();
    // An unknown or empty kind is refused without a signal, so callers can rely on the answer
    // alone.
    EXPECT_FALSE(f.run.apply_find("mushroom"));
    EXPECT_FALSE(f.run.apply_find(""));
    EXPECT_TRUE(f.log.take().empty());
}

// The stick: prefix sends the rest of the name to the stick handling. The answer is still true,
// but there is no find_taken signal and nothing joins the day's finds.
TEST(RunStateFinds, AFoundStickIsNoFind) {
    DayFixture f;
    EXPECT_TRUE(f.run.apply_find("stick:ski_pole"));
    EXPECT_EQ(f.run.stick_id(), "ski_pole");
    EXPECT_EQ(f.log.take(), (Lines{"stick_changed", "stick_found(ski_pole,found)"}));
    EXPECT_TRUE(f.run.day_finds.empty());
    EXPECT_EQ(f.run.sticks_ever, 1);
}

TEST(RunStateFinds, BuyingADrink) {
    DayFixture f;
    f.burn(2);
    f.run.coins = 5;
    // Kvass costs 6, so with 5 coins the purchase must fail whole: no coins taken and no burns
    // healed.
    EXPECT_FALSE(f.run.buy("kvass"));
    EXPECT_EQ(f.run.burns, 2);
    EXPECT_EQ(f.run.coins, 5);
    f.run.coins = 6;
    EXPECT_TRUE(f.run.buy("kvass"));
    EXPECT_EQ(f.run.coins, 0);
    EXPECT_EQ(f.run.burns, 0);
    EXPECT_EQ(f.run.day_finds, (Lines{"kvass"}));
    f.run.coins = 10;
    EXPECT_FALSE(f.run.buy("tar"));  // not on the price list
    EXPECT_EQ(f.run.coins, 10);
    // A price of -1 means the kind is not for sale, which keeps it distinct from something that
    // costs nothing.
    const std::pair<const char*, int> prices[] = {{"soda", 3}, {"kvass", 6}, {"water", 1}, {"tar", -1}, {"", -1}};
    for (auto [kind, price] : prices) EXPECT_EQ(RunState::price_of(kind), price) << kind;
}

// Soda lasts 20 seconds, so one tick of 10 leaves a ratio of 0.5 and the next ends it. Tar is
// restarted between the two ticks and must outlive the soda.
TEST(RunStateFinds, BuffsRestartCountDownAndEndTogether) {
    DayFixture f;
    f.run.apply_find("tar");
    EXPECT_EQ(f.log.take(), (Lines{"buff_changed", "stick_changed", "find_taken(tar)"}));
    f.run.apply_find("soda");
    f.run.tick(10.0);
    EXPECT_DOUBLE_EQ(f.run.buff_ratio("soda"), 0.5);
    f.run.apply_find("tar");  // a second tar restarts, it does not add
    EXPECT_DOUBLE_EQ(f.run.buff_left("tar"), RunState::TAR_SEC);
    f.log.clear();
    f.run.tick(10.0);  // soda ends
    // Running out sends the same two signals as a start, without find_taken. Listeners therefore
    // hear of both changes in the same way.
    EXPECT_EQ(f.log.take(), (Lines{"buff_changed", "stick_changed"}));
    EXPECT_FALSE(f.run.has_buff("soda"));
    EXPECT_EQ(f.run.buff_left("soda"), 0.0);
    EXPECT_EQ(f.run.buff_ratio("soda"), 0.0);
    EXPECT_DOUBLE_EQ(f.run.walk_mult(), 1.0);
    EXPECT_TRUE(f.run.has_buff("tar"));
}

TEST(RunStateGrowth, ExperienceAcrossLevels) {
    RunState run;
    SignalLog log(run);
    // 350 experience pays 100 for level 2 and 200 for level 3, leaving 50. Each level has its own
    // signal, while xp_changed comes once after them; level 3 also brings the skill pick.
    EXPECT_EQ(run.add_xp(350), 2);
    EXPECT_EQ(log.take(), (Lines{"level_up(2)", "level_up(3)", "xp_changed", "skills_changed"}));
    EXPECT_EQ(run.level, 3);
    EXPECT_EQ(run.xp, 50);
    EXPECT_EQ(run.stat_points, 2);
    EXPECT_EQ(run.skill_picks, 1);
    EXPECT_EQ(run.add_xp(0), 0);
    EXPECT_EQ(run.add_xp(-5), 0);
    EXPECT_TRUE(log.take().empty());

    // Totals needed from level 1, where leaving level n costs 100 * n. Level 5 takes 100 + 200 +
    // 300 + 400 = 1000. One point less must stay a level below, and the last point must leave 0
    // over.
    const std::pair<int, int> totals[] = {{2, 100}, {3, 300}, {4, 600}, {5, 1000}, {6, 1500}, {9, 3600}, {10, 4500}};
    for (auto [level, total] : totals) {
        RunState r;
        r.add_xp(total - 1);
        EXPECT_EQ(r.level, level - 1) << total;
        r.add_xp(1);
        EXPECT_EQ(r.level, level) << total;
        EXPECT_EQ(r.xp, 0);
    }

    // With all three skills owned, reaching level 12 gives no pick, and next_skill_level answers 0
    // because nothing is left to choose.
    RunState full;
    full.level = 11;
    full.skills = {"spin", "tape", "stare"};
    full.add_xp(RunState::level_cost(11));
    EXPECT_EQ(full.level, 12);
    EXPECT_EQ(full.skill_picks, 0);
    EXPECT_EQ(full.next_skill_level(), 0);
    EXPECT_DOUBLE_EQ(full.level_progress(), 0.0);
}

TEST(RunStateGrowth, StatTableZeroToTen) {
    struct Row { double speed; int pierce; double tolerance; int max_burns; int absorbed; };
    // The row index is the number of points put in every stat at once. Speed and power share the
    // first column, since both must follow the same curve.
    const Row rows[] = {
        {1.0, 1, 20.0, 5, 0},     {1.06, 2, 22.0, 5, 50},   {1.111, 2, 23.7, 6, 93},  {1.15, 3, 25.0, 6, 125},
        {1.18, 3, 26.0, 6, 150},  {1.204, 3, 26.8, 6, 170}, {1.228, 3, 27.6, 7, 190}, {1.249, 3, 28.3, 7, 208},
        {1.267, 4, 28.9, 7, 223}, {1.285, 4, 29.5, 7, 238}, {1.3, 4, 30.0, 7, 250},
    };
    for (int points = 0; points <= 10; ++points) {
        RunState run;
        for (std::string_view id : RunState::STAT_IDS) run.stats[std::string(id)] = points;
        const Row& r = rows[points];
        EXPECT_DOUBLE_EQ(run.speed_mult(), r.speed) << points;
        EXPECT_DOUBLE_EQ(run.power_mult(), r.speed) << points;
        EXPECT_EQ(run.pierce(), r.pierce) << points;
        EXPECT_DOUBLE_EQ(run.angle_tolerance_deg(), r.tolerance) << points;
        EXPECT_EQ(run.max_burns_for_stats(), r.max_burns) << points;
        EXPECT_EQ(run.absorb_per_hit(), r.absorbed) << points;
        // The limit computed from stats reaches max_burns when a day starts, so the field is
        // checked separately from the function.
        run.start_day(1);
        EXPECT_EQ(run.max_burns, r.max_burns) << points;
    }
    // stat limits values when they are read: 40 counts as 10 and -7 as 0, even if stored that way.
    // An unknown id reads as 0.
    RunState odd;
    odd.stats["dur"] = 40;
    odd.stats["rezkost"] = -7;
    EXPECT_EQ(odd.stat("dur"), 10);
    EXPECT_EQ(odd.stat("rezkost"), 0);
    EXPECT_EQ(odd.stat("luck"), 0);
}

TEST(RunStateGrowth, StatTexts) {
    // Rounded for display from the table above, with a decimal comma. 1.285 shows as 1,28, while
    // 29.5 degrees shows as 30.
    const char* multipliers[] = {"×1,00", "×1,06", "×1,11", "×1,15", "×1,18", "×1,20",
                                 "×1,23", "×1,25", "×1,27", "×1,28", "×1,30"};
    const char* angles[] = {"20°", "22°", "24°", "25°", "26°", "27°", "28°", "28°", "29°", "30°", "30°"};
    const int burns[] = {5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 7};
    for (int p = 0; p <= 10; ++p) {
        EXPECT_EQ(RunState::stat_number_text("rezkost", p), multipliers[p]) << p;
        EXPECT_EQ(RunState::stat_number_text("dur", p), multipliers[p]) << p;
        EXPECT_EQ(RunState::stat_number_text("glazomer", p), angles[p]) << p;
        EXPECT_EQ(RunState::stat_number_text("terpila", p), std::to_string(burns[p]) + " ожогов") << p;
    }
    EXPECT_EQ(RunState::stat_number_text("luck", 3), "");

    RunState run;
    EXPECT_EQ(run.stat_effect_text("rezkost", 10), "Взмах засчитывается сильнее: ×1,30.");
    EXPECT_EQ(run.stat_effect_text("dur", 3), "Удар сильнее: ×1,15. Один взмах проходит 3 стебля.");
    EXPECT_EQ(run.stat_effect_text("dur", 0), "Удар сильнее: ×1,00. Один взмах проходит 1 стебель.");
    EXPECT_EQ(run.stat_effect_text("glazomer", 3), "Чистый срез прощает 25° вместо 20°.");
    EXPECT_EQ(run.stat_effect_text("glazomer", 0), "Чистый срез прощает 20°.");  // nothing to compare with
    // Absorption is in thousandths: 125 at three points is 12.5%, shown as 13%.
    EXPECT_EQ(run.stat_effect_text("terpila", 3), "Ожогов до конца дня: 6. Палка цела дольше на 13%.");
    EXPECT_EQ(run.stat_effect_text("luck", 3), "");

    // Russian picks the noun form by the last digit, except that 11 to 14 take the plural whatever
    // the digit. So 21 is singular like 1, but 11 and 111 are not.
    const std::pair<int, const char*> stems[] = {{1, "1 стебель"},    {3, "3 стебля"},    {5, "5 стеблей"},
                                                 {11, "11 стеблей"},  {12, "12 стеблей"}, {21, "21 стебель"},
                                                 {22, "22 стебля"},   {111, "111 стеблей"}, {0, "0 стеблей"}};
    for (auto [n, text] : stems) EXPECT_EQ(RunState::stems_text(n), text) << n;
}

// stat still reports the owned 10 points, while play_stat answers 0 in a daily run. The gameplay
// values come out as in the zero row of the table above.
TEST(RunStateGrowth, DailyRunsCountNoStats) {
    RunState run;
    for (std::string_view id : RunState::STAT_IDS) run.stats[std::string(id)] = 10;
    run.mode = std::string(RunState::MODE_DAILY);
    EXPECT_EQ(run.max_burns_for_stats(), 5);
    EXPECT_EQ(run.absorb_per_hit(), 0);
    EXPECT_DOUBLE_EQ(run.speed_mult(), 1.0);
    EXPECT_EQ(run.pierce(), 1);
    EXPECT_EQ(run.stat("dur"), 10);
    EXPECT_EQ(run.play_stat("dur"), 0);
}

TEST(RunStateGrowth, SpendingStatPoints) {
    DayFixture f;
    EXPECT_FALSE(f.run.spend_point("terpila"));  // no point
    f.run.stat_points = 2;
    EXPECT_FALSE(f.run.spend_point("luck"));
    f.run.stats["terpila"] = 1;
    EXPECT_TRUE(f.run.spend_point("terpila"));
    // burns_changed is sent although no burn was added, because the second point in terpila raises
    // the limit from 5 to 6 and a display of burns against the limit must update.
    EXPECT_EQ(f.log.take(), (Lines{"xp_changed", "stick_changed", "burns_changed(0)"}));
    EXPECT_EQ(f.run.stat("terpila"), 2);
    EXPECT_EQ(f.run.max_burns, 6);
    EXPECT_EQ(f.run.stat_points, 1);
    f.run.stats["dur"] = 10;
    // A stat at 10 takes no more, and the refused point stays available for another stat.
    EXPECT_FALSE(f.run.can_spend("dur"));
    EXPECT_FALSE(f.run.spend_point("dur"));
    EXPECT_EQ(f.run.stat_points, 1);
}

TEST(RunStateSkills, PickingAndWhereSkillsWork) {
    RunState run;
    EXPECT_FALSE(run.pick_skill("spin"));  // no pick
    run.skill_picks = 2;
    EXPECT_FALSE(run.pick_skill("fly"));
    EXPECT_TRUE(run.pick_skill("spin"));
    EXPECT_FALSE(run.pick_skill("spin"));  // owned
    EXPECT_TRUE(run.pick_skill("tape"));
    EXPECT_EQ(run.skills, (std::vector<std::string>{"spin", "tape"}));
    EXPECT_EQ(run.skill_picks, 0);
    EXPECT_EQ(run.next_skill_level(), 3);
    run.level = 7;
    EXPECT_EQ(run.next_skill_level(), 9);

    // Skills do nothing on the first day even when owned; from the second day they work.
    run.start_day(1);
    EXPECT_FALSE(run.skill_active("spin"));
    run.start_day(2);
    EXPECT_TRUE(run.skill_active("spin"));
    EXPECT_TRUE(run.skill_active("tape"));
    EXPECT_FALSE(run.skill_active("stare"));  // not owned

    // Adding stare directly makes it owned, so the refusals below can only come from the mode. Zen
    // allows spin alone, and a daily run allows none of the three.
    run.skills.push_back("stare");
    run.mode = std::string(RunState::MODE_ZEN);
    run.day_index = 0;
    EXPECT_TRUE(run.skill_active("spin"));
    EXPECT_FALSE(run.skill_active("tape"));
    EXPECT_FALSE(run.skill_active("stare"));
    EXPECT_FALSE(run.use_stare());
    run.mode = std::string(RunState::MODE_DAILY);
    for (const char* id : {"spin", "tape", "stare"}) EXPECT_FALSE(run.skill_active(id)) << id;
}

// The cooldown is 30 seconds: 15 give a ratio of 0.5, and the next 20 overshoot the end. The time
// left must stop at exactly 0, and skills_changed is sent at that moment, not on every tick.
TEST(RunStateSkills, SpinCooldown) {
    RunState run;
    run.skills = {"spin", "stare"};
    run.start_day(2);
    SignalLog log(run);
    EXPECT_TRUE(run.spin_ready());
    EXPECT_TRUE(run.use_spin());
    EXPECT_EQ(log.take(), (Lines{"skills_changed", "skill_used(spin)"}));
    EXPECT_FALSE(run.use_spin());
    EXPECT_DOUBLE_EQ(run.spin_ratio(), 0.0);
    run.tick(15.0);
    EXPECT_DOUBLE_EQ(run.spin_ratio(), 0.5);
    EXPECT_TRUE(log.take().empty());
    run.tick(20.0);
    EXPECT_EQ(run.spin_left, 0.0);
    EXPECT_EQ(log.take(), (Lines{"skills_changed"}));
    EXPECT_TRUE(run.spin_ready());
    EXPECT_TRUE(run.use_stare());
    EXPECT_EQ(log.take(), (Lines{"skill_used(stare)"}));
    // The cooldown is over by now, so the refusal comes from the lost day alone.
    run.lose_day("burns");
    EXPECT_FALSE(run.spin_ready());
}

TEST(RunStateSkills, TapeOncePerStretch) {
    // hp is what the stick has left before taping, and heal is what use_tape must add and return.
    struct Case { const char* stick; int hp; int heal; };
    for (const Case c : {Case{"ski_pole", 1, 2}, Case{"hazel_switch", 1, 1}, Case{"wooden_sword", 2, 1}}) {
        RunState run;
        run.skills = {"tape"};
        run.start_day(2);
        run.give_stick(c.stick);
        EXPECT_FALSE(run.can_tape());  // whole: nothing to mend
        run.stick_hp = c.hp;
        SignalLog log(run);
        EXPECT_EQ(run.use_tape(), c.heal) << c.stick;
        EXPECT_EQ(log.take(), (Lines{"stick_changed", "skills_changed", "skill_used(tape)"}));
        EXPECT_TRUE(run.stick.taped);
        EXPECT_TRUE(run.tape_power);
        // Damaged again, so the refusal cannot be blamed on a whole stick. begin_stretch then
        // gives the tape back, even to a stick that was taped before.
        run.stick_hp = 1;
        EXPECT_EQ(run.use_tape(), 0) << c.stick;  // once per stretch
        run.begin_stretch(1);
        EXPECT_EQ(log.take(), (Lines{"skills_changed", "stick_changed"}));  // tape power ended
        EXPECT_FALSE(run.tape_power);
        EXPECT_TRUE(run.can_tape());
    }
    // A stub keeps its whole stick's durability, so it can be taped above 1 hit point.
    RunState run;
    run.skills = {"tape"};
    run.start_day(2);
    run.give_stick("ski_pole");
    run.damage_stick(4);
    ASSERT_TRUE(run.is_stub());
    EXPECT_EQ(run.use_tape(), 2);
    // The stub had 1 hit point left and gained 2.
    EXPECT_EQ(run.stick_hp, 3);

    // On the first day use_tape answers 0, although the skill is owned and the stick is worn down
    // to 1.
    RunState day_one;
    day_one.skills = {"tape"};
    day_one.start_day(1);
    day_one.stick_hp = 1;
    EXPECT_EQ(day_one.use_tape(), 0);
}
