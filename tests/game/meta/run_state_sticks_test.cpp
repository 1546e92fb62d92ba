// The stick in hand: damage, stubs, spares, the day's sticks, the shed and the effective stick.
#include <gtest/gtest.h>

#include "tests/game/meta/signal_log.h"

namespace {

using Lines = std::vector<std::string>;

// Writes the points straight into the stats map for every id in STAT_IDS, with nothing paid and no
// limit checked, so a test can have a fully trained player at once.
void set_all_stats(RunState& run, int points) {
    for (std::string_view id : RunState::STAT_IDS) run.stats[std::string(id)] = points;
}

// A stick lying among the spares carries its own hit points in hp. For the stick in hand that
// field is empty and RunState::stick_hp holds the count, so a spare made by hand has to have hp
// set.
StickStats spare_of(const RunState& run, const char* id, int hp) {
    StickStats s = run.stick_stats(id);
    s.hp = hp;
    return s;
}

}  // namespace

TEST(RunStateSticks, DamageChainSwitchStubSpareGone) {
    // Both runs share the way down to the stub; the last blow then either brings out the spare or
    // leaves the hand empty.
    for (bool with_spare : {true, false}) {
        RunState run;
        run.start_day(1);
        // Pushed directly and before the log is made, so the list of signals is the same with and
        // without a spare.
        if (with_spare) run.spare_sticks.push_back(spare_of(run, "wooden_sword", 2));
        SignalLog log(run);

        // The hazel switch starts with 2 hit points: the first blow leaves 1 (cracked), the second
        // breaks it into a stub with 1, and the third finishes the stub.
        EXPECT_EQ(run.damage_stick(1), "ok");
        EXPECT_EQ(run.stick_state(), "cracked");
        EXPECT_EQ(run.stick_hp, 1);

        EXPECT_EQ(run.damage_stick(1), "stub");
        EXPECT_EQ(run.stick_state(), "stub");
        EXPECT_TRUE(run.is_stub());
        // A stub keeps 0.6 of the reach, 1.8 * 0.6 = 1.08, and half of the power.
        EXPECT_DOUBLE_EQ(run.stick.reach, 1.08);
        EXPECT_DOUBLE_EQ(run.stick.power, 0.5);
        EXPECT_EQ(run.stick.durability, 2);  // a stub keeps its whole stick's durability
        EXPECT_EQ(run.stick_hp, 1);
        EXPECT_EQ(run.sticks_broken, 1);
        EXPECT_EQ(log.take(), (Lines{"stick_changed", "stick_changed"}));

        if (with_spare) {
            EXPECT_EQ(run.damage_stick(1), "spare");
            EXPECT_EQ(run.stick_id(), "wooden_sword");
            EXPECT_EQ(run.stick_hp, 2);
            // Once in hand, the spare's hp is moved to stick_hp and emptied, so there is one live
            // count and not two that could drift apart.
            EXPECT_FALSE(run.stick.hp.has_value());
            EXPECT_TRUE(run.spare_sticks.empty());
        } else {
            EXPECT_EQ(run.damage_stick(1), "gone");
            EXPECT_EQ(run.stick_state(), "none");
            EXPECT_EQ(run.stick_hp, 0);
            EXPECT_FALSE(run.has_stick());
            EXPECT_EQ(run.damage_stick(1), "gone");  // nothing more to take
        }
        // One line in either branch: the extra blow on an empty hand changes nothing and stays
        // silent.
        EXPECT_EQ(log.take(), (Lines{"stick_changed"}));
    }
}

TEST(RunStateSticks, RebarOnALastHitPointMakesAStubNotASpare) {
    RunState run;
    run.start_day(1);
    // Taking the pole puts the whole hazel switch among the spares, so a spare is there to be
    // picked wrongly.
    run.give_stick("ski_pole");
    ASSERT_EQ(run.spare_sticks.size(), 1u);
    run.stick_hp = 1;
    // Two points of damage on the last one: the surplus is dropped. If it carried on into the
    // stub, which has a single hit point, the spare would come out at once.
    EXPECT_EQ(run.damage_stick(2), "stub");
    EXPECT_EQ(run.stick_id(), "ski_pole");
    EXPECT_DOUBLE_EQ(run.stick.reach, 2.1 * 0.6);
    EXPECT_DOUBLE_EQ(run.stick.power, 0.8);
    EXPECT_EQ(run.stick.wind_up_m, 0.0);
    EXPECT_EQ(run.spare_sticks.size(), 1u);
}

TEST(RunStateSticks, ZenTakesNoDamageAndDailyAbsorbsNone) {
    RunState run;
    run.start_day(1);
    run.mode = std::string(RunState::MODE_ZEN);
    // Five points would break a stick of 2 several times over, yet here it keeps both.
    EXPECT_EQ(run.damage_stick(5), "ok");
    EXPECT_EQ(run.stick_hp, 2);
    EXPECT_EQ(run.damage_stick(0), "ok");

    // In a story day this stat would absorb a quarter of the damage. In the daily mode it absorbs
    // none, so the 2 hit points go in exactly two blows.
    run.stats["terpila"] = 10;
    run.mode = std::string(RunState::MODE_DAILY);
    EXPECT_EQ(run.absorb_per_hit(), 0);
    EXPECT_EQ(run.damage_stick(1), "ok");
    EXPECT_EQ(run.damage_stick(1), "stub");
}

TEST(RunStateSticks, FullTerpilaAbsorbsEveryFourthPoint) {
    RunState run;
    run.stats["terpila"] = 10;
    run.start_day(1);
    run.give_stick("ski_pole");
    // Counted in thousandths of a hit point. Four blows of one point gather 4 * 250 = 1000, which
    // is one whole point saved.
    EXPECT_EQ(run.absorb_per_hit(), 250);
    EXPECT_DOUBLE_EQ(run.stick_damage_cut(), 0.25);
    // The pole goes from 4 to 1 while the saved share grows to 750, not yet enough to stop a blow.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(run.damage_stick(1), "ok");
    EXPECT_EQ(run.stick_hp, 1);
    SignalLog log(run);
    // The share reaches 1000 and pays for this blow in full. The hit points don't move, so there
    // is no stick_changed either.
    EXPECT_EQ(run.damage_stick(1), "ok");
    EXPECT_EQ(run.stick_hp, 1);
    EXPECT_TRUE(log.take().empty());
}

TEST(RunStateSticks, GivingSticksKeepsWholeOnesAsSpares) {
    RunState run;
    run.start_day(1);
    run.damage_stick(1);  // hazel at 1 of 2
    SignalLog log(run);
    run.give_stick("wooden_sword");
    EXPECT_EQ(log.take(), (Lines{"stick_changed", "stick_found(wooden_sword,found)"}));
    ASSERT_EQ(run.spare_sticks.size(), 1u);
    EXPECT_EQ(run.spare_sticks[0].id, "hazel_switch");
    // The crack stays with the stick: the spare remembers 1 of its 2 points.
    EXPECT_EQ(run.spare_sticks[0].hp, 1);

    run.give_stick("ski_pole", "bought");
    // The newest spare goes to the front and two are kept. The list goes from hazel, to sword and
    // hazel, to pole and sword.
    run.give_stick("stick_gun", "bet");  // a third: the last spare (the hazel) drops
    ASSERT_EQ(run.spare_sticks.size(), 2u);
    EXPECT_EQ(run.spare_sticks[0].id, "ski_pole");
    EXPECT_EQ(run.spare_sticks[1].id, "wooden_sword");
    // The day's count takes in found, bought and won sticks alike, unlike the lasting sticks_ever
    // below.
    EXPECT_EQ(run.sticks_found, 3);
    EXPECT_EQ(run.sticks_ever, 1);  // only found sticks count
    EXPECT_EQ(run.day_sticks, (std::vector<std::string>{"wooden_sword", "ski_pole", "stick_gun"}));

    run.damage_stick(3);  // the gun becomes a stub
    ASSERT_TRUE(run.is_stub());
    run.give_stick("oar");  // unknown ids give the default stick, quietly
    EXPECT_EQ(run.stick_id(), "hazel_switch");
    EXPECT_EQ(run.spare_sticks.size(), 2u);  // the stub was dropped, not kept
    // The signal names the stick actually given, not the unknown id that was asked for.
    EXPECT_EQ(log.take().back(), "stick_found(hazel_switch,found)");
}

TEST(RunStateSticks, SwapAndNextSpare) {
    RunState run;
    run.start_day(1);
    run.give_stick("wooden_sword");
    SignalLog log(run);
    // The spare list still holds just the hazel switch, and a swap does not raise the count of
    // found sticks.
    run.swap_stick("ski_pole");  // the sword is given away, not kept
    EXPECT_EQ(log.take(), (Lines{"stick_changed", "stick_found(ski_pole,swap)"}));
    EXPECT_EQ(run.spare_sticks.size(), 1u);
    EXPECT_EQ(run.sticks_found, 1);

    // Wear the pole from 4 to 3, so that the later checks can tell a remembered count from a fresh
    // one.
    run.stick_hp = 3;
    EXPECT_TRUE(run.next_spare());  // pole goes to the back with its hit points
    EXPECT_EQ(run.stick_id(), "hazel_switch");
    ASSERT_EQ(run.spare_sticks.size(), 1u);
    EXPECT_EQ(run.spare_sticks[0].id, "ski_pole");
    EXPECT_EQ(run.spare_sticks[0].hp, 3);

    run.damage_stick(2);  // hazel to a stub
    ASSERT_TRUE(run.is_stub());
    EXPECT_TRUE(run.next_spare());  // the stub is gone, the list one shorter
    EXPECT_EQ(run.stick_id(), "ski_pole");
    EXPECT_EQ(run.stick_hp, 3);
    EXPECT_TRUE(run.spare_sticks.empty());
    EXPECT_FALSE(run.next_spare());

    // A spare is ready here, so the refusal that follows can come only from the day being over.
    run.spare_sticks.push_back(spare_of(run, "stick_gun", 3));
    run.lose_day("burns");
    EXPECT_FALSE(run.next_spare());
}

TEST(RunStateSticks, EquippingClampsHitPointsOfAMalformedRecord) {
    struct Case { int durability; std::optional<int> hp; int expect_hp; };
    // Hit points are held between 1 and the durability, which itself counts as at least 1: 99 of 4
    // becomes 4, -3 becomes 1, a missing count means full, and durabilities of 0 and -2 both end
    // at 1.
    const Case cases[] = {{4, 99, 4}, {4, -3, 1}, {4, std::nullopt, 4}, {0, std::nullopt, 1}, {-2, 5, 1}};
    for (const Case& c : cases) {
        RunState run;
        StickStats s = run.stick_stats("ski_pole");
        s.durability = c.durability;
        s.hp = c.hp;
        run.equip_stick(s);
        EXPECT_EQ(run.stick_hp, c.expect_hp) << c.durability;
        // The record's hp is emptied even when its value was out of range; from here on stick_hp
        // is the one to read.
        EXPECT_FALSE(run.stick.hp.has_value());
        EXPECT_GE(run.stick_durability(), 1);
        EXPECT_EQ(run.stick_state(), c.expect_hp < run.stick_durability() ? "cracked" : "whole");
    }
}

TEST(RunStateSticks, KeepingOneOfTheDaysSticks) {
    RunState run;
    run.start_day(1);
    run.give_stick("wooden_sword");
    run.give_stick("ski_pole");
    // The sticks given during the day are on offer, not the hazel switch the day began with, which
    // is why keeping it fails below.
    EXPECT_EQ(run.keepable_sticks(), (std::vector<std::string>{"wooden_sword", "ski_pole"}));
    EXPECT_FALSE(run.keep_stick("stick_gun"));
    EXPECT_FALSE(run.keep_stick("hazel_switch"));

    EXPECT_TRUE(run.keep_stick("wooden_sword"));
    EXPECT_TRUE(run.choose_carry("wooden_sword"));
    EXPECT_EQ(run.carried(), "wooden_sword");
    EXPECT_TRUE(run.keep_stick("wooden_sword"));  // already kept
    // One stick may be kept per day, so the pole takes the sword's place in the shed. The sword
    // was also the carried stick, and carry must fall back to the hazel switch rather than name a
    // stick that is gone.
    EXPECT_TRUE(run.keep_stick("ski_pole"));
    EXPECT_EQ(run.shed, (std::vector<std::string>{"hazel_switch", "ski_pole"}));
    EXPECT_EQ(run.carry, "hazel_switch");
    EXPECT_EQ(run.kept_today, "ski_pole");
    EXPECT_FALSE(run.choose_carry("wooden_sword"));

    run.carry = "oar";  // a carried stick no longer in the shed reads as the default
    EXPECT_EQ(run.carried(), "hazel_switch");
}

TEST(RunStateSticks, EffectiveStickAtItsStrongest) {
    RunState run;
    set_all_stats(run, 10);
    run.skills = {"tape"};
    run.start_day(2);
    run.give_stick("ski_pole");
    run.stick_hp = 1;
    // The tape gives back one hit point, from 1 to 2, and returns the new count.
    ASSERT_EQ(run.use_tape(), 2);
    run.apply_find("tar");
    // The hits are worth no points, yet they feed the gauge, so this many clean cuts bring on
    // rage.
    for (int i = 0; i < RunState::RAGE_CLEAN_CUTS; ++i) {
        HitResult r;
        r.outcome = HitOutcome::Clean;
        run.add_cut(r);
    }
    const StickStats e = run.effective_stick();
    // The held pole has 1.6, and 1.6 * 1.4 = 2.24. The bonuses go into the returned copy:
    // run.stick.power is checked further down to be still 1.6, so asking again does not stack
    // them.
    EXPECT_DOUBLE_EQ(e.power, 2.24);
    // The field is optional; value_or turns a missing value into a plain failure instead of a read
    // from an empty optional.
    EXPECT_DOUBLE_EQ(e.speed_mult.value_or(0), 1.3);
    EXPECT_DOUBLE_EQ(e.angle_tolerance_deg.value_or(0), 33.0);
    EXPECT_EQ(e.pierce, 4);
    EXPECT_EQ(e.cut_all, true);
    EXPECT_EQ(e.no_rebound, false);
    EXPECT_TRUE(e.taped);
    EXPECT_TRUE(run.stick.taped);  // tape went on the held stick itself
    EXPECT_DOUBLE_EQ(run.stick.power, 1.6);

    // No day was started, so there is no stick in hand to build on and the result is empty.
    RunState bare;
    EXPECT_TRUE(bare.effective_stick().is_empty());
}

TEST(RunStateSticks, TarAddsItsShareBeforeTheSticksOwnBonus) {
    RunState run;
    run.start_day(1);
    run.give_stick("wooden_sword");
    EXPECT_DOUBLE_EQ(run.effective_stick().angle_tolerance_deg.value_or(0), 25.0);
    run.apply_find("tar");
    // The sword's own bonus is 5, on a base of 20. Tar adds a tenth of the base first: 20 * 1.1 +
    // 5 = 27. In the other order it would be 25 * 1.1 = 27.5.
    EXPECT_DOUBLE_EQ(run.effective_stick().angle_tolerance_deg.value_or(0), 27.0);
    run.apply_find("soda");
    EXPECT_EQ(run.effective_stick().no_rebound, true);
    EXPECT_DOUBLE_EQ(run.walk_mult(), 1.3);
}

TEST(RunStateSticks, WithoutTheCatalogueTheFallbackNumbersHold) {
    RunState run;
    // A null catalogue switches the run to its built-in table of four sticks.
    run.sticks_script = nullptr;
    EXPECT_TRUE(run.using_fallback_sticks());
    EXPECT_EQ(run.stick_ids(), (std::vector<std::string>{"hazel_switch", "wooden_sword", "ski_pole", "stick_gun"}));
    const StickStats pole = run.stick_stats("ski_pole");
    EXPECT_EQ(pole.durability, 4);
    EXPECT_DOUBLE_EQ(pole.power, 1.6);
    // The built-in table gives just the core numbers. What it lacks stays unset rather than 0, so
    // a reader can tell "not given" from "none".
    EXPECT_FALSE(pole.wind_up_m.has_value());
    EXPECT_FALSE(pole.soft_kinds.has_value());
    EXPECT_TRUE(pole.blurb.empty());
    EXPECT_EQ(run.stick_stats("hazel_switch").soft_bonus, 1.3);
    EXPECT_EQ(run.stick_stats("wooden_sword").angle_bonus_deg, 5.0);
    EXPECT_EQ(run.stick_stats("oar").id, "hazel_switch");

    run.stats["dur"] = 10;
    EXPECT_EQ(run.pierce(), 1);

    run.start_day(1);
    StickStats sword = run.stick_stats("wooden_sword");
    // Set by hand to give the stub rule something to keep. The catalogue's stub has a wind-up of
    // 0.0 instead, as the rebar test above shows.
    sword.wind_up_m = 0.15;
    run.equip_stick(sword);
    run.damage_stick(3);
    EXPECT_TRUE(run.is_stub());
    EXPECT_DOUBLE_EQ(run.stick.reach, 1.9 * 0.6);
    EXPECT_EQ(run.stick.wind_up_m, 0.15);  // the run state's own stub rule keeps the wind-up

    // A RunState is linked to the catalogue as soon as it is built; the fallback has to be asked
    // for.
    RunState linked;
    EXPECT_FALSE(linked.using_fallback_sticks());
}
