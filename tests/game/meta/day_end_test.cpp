// Closing a story day, the shed's shop and the mid-day resume point.
#include <gtest/gtest.h>

#include <functional>

#include "engine/platform/user_files.h"
#include "tests/game/meta/signal_log.h"
#include "tests/support/test_support.h"

namespace {

using Texts = std::vector<std::string>;

// Plays story days on a RunState whose profile lives in a temporary folder, then checks the
// summary from end_day, the state in memory and the saved JSON. Day::stored reads the file back,
// so a save must come before it. For resuming, save_day_progress records a point, leave_day keeps
// it and start_day empties day_resume; a caller therefore copies the point first, starts the day
// and passes the copy to restore_day.
struct Day {
    TempDir dir;
    UserFiles folder{dir.str()};
    RunState run;
    Day() {
        run.sticks_script = nullptr;
        run.files = &folder;
        run.load_profile();
    }
    std::filesystem::path profile() const { return dir.path() / "profile.json"; }
    Dict stored() const { return *dict::parse(read_text_file(profile()), "test", "profile"); }
    void score_stretch(int index, int gain) {
        // The points go in after the stretch begins and before it is scored.
        run.begin_stretch(index);
        run.add_score(gain);
        run.score_stretch(10);
    }
};

}  // namespace

TEST(RunStateDayEnd, LostDayKeepsEarningsAndLosesFindsAndSticks) {
    Day d;
    d.run.start_day(2);
    d.score_stretch(0, 50);
    d.run.apply_find("kvass");
    d.run.give_stick("ski_pole");
    // Kept and carried on purpose: losing the day has to take the stick out of the shed and move
    // the carry choice back to the hazel switch.
    d.run.keep_stick("ski_pole");
    d.run.choose_carry("ski_pole");
    // Read before end_day, since a lost day must leave the coins as they were.
    const int coins = d.run.coins;
    const int xp_total = d.run.day_xp;
    const DaySummary s = d.run.end_day(false);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.grade, 0);
    EXPECT_FALSE(s.record);
    EXPECT_TRUE(s.finds.empty());
    EXPECT_EQ(s.finds_lost, 1);
    EXPECT_EQ(s.sticks_lost, 1);
    EXPECT_EQ(s.kept, "");
    EXPECT_EQ(d.run.days_done, 0);
    EXPECT_EQ(d.run.coins, coins);
    EXPECT_EQ(s.xp_gained, xp_total);
    EXPECT_EQ(d.run.shed, (Texts{"hazel_switch"}));
    EXPECT_EQ(d.run.carry, "hazel_switch");
    EXPECT_TRUE(d.run.best_scores.empty());
    // Reading the file also shows that a lost day is saved, without counting as done.
    EXPECT_EQ(d.stored()["days_done"], 0);  // saved
}

TEST(RunStateDayEnd, CompletedDayKeepsTheLatestStickAndRecords) {
    Day d;
    d.run.start_day(1);
    // No keep_stick call follows, so end_day chooses by itself and takes the stick given last.
    d.run.give_stick("ski_pole");
    d.run.give_stick("stick_gun");
    d.score_stretch(0, 40);
    d.score_stretch(1, 0);
    const DaySummary s = d.run.end_day(true);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.kept, "stick_gun");
    EXPECT_EQ(d.run.shed, (Texts{"hazel_switch", "stick_gun"}));
    EXPECT_TRUE(s.record);
    EXPECT_EQ(s.stars, d.run.day_stars());
    EXPECT_EQ(s.stars_max, 6);
    EXPECT_EQ(s.grade, RunState::grade_for(s.stars, 6));
    EXPECT_EQ(s.day_sticks, (Texts{"ski_pole", "stick_gun"}));
    EXPECT_EQ(s.sticks_lost, 0);
    EXPECT_EQ(d.run.days_done, 1);
    // Best scores are keyed by the day number as text.
    EXPECT_EQ(d.run.best_scores.at("1"), 40);
    EXPECT_GE(s.xp_gained, RunState::XP_DAY_DONE);
    EXPECT_EQ(d.stored()["best_scores"]["1"], 40);

    // A lower score keeps the best but more stars still raise the stored stars.
    d.run.best_stars["1"] = 1;
    d.run.start_day(1);
    d.score_stretch(0, 5);
    const DaySummary again = d.run.end_day(true);
    EXPECT_FALSE(again.record);
    EXPECT_EQ(d.run.best_scores.at("1"), 40);
    EXPECT_EQ(d.run.best_stars.at("1"), again.stars);
}

TEST(RunStateDayEnd, StickOfTheDayAndTheShop) {
    Day d;
    d.run.days_done = 1;
    d.run.level = 2;
    EXPECT_EQ(d.run.stick_offer(), "stick_gun");  // (1*7 + 2*3) mod 3 among three candidates
    // One coin short of the price of 50.
    d.run.coins = 49;
    EXPECT_FALSE(d.run.buy_stick("stick_gun"));
    d.run.coins = 100;
    EXPECT_FALSE(d.run.buy_stick("ski_pole"));  // not today's offer
    EXPECT_FALSE(d.run.buy_stick(""));
    EXPECT_TRUE(d.run.buy_stick("stick_gun"));
    EXPECT_EQ(d.run.coins, 50);
    // Buying adds to the shed but does not change which stick is carried.
    EXPECT_EQ(d.run.carry, "hazel_switch");
    EXPECT_EQ(d.stored()["shed"], Dict::array({"hazel_switch", "stick_gun"}));

    // With every stick of the catalogue owned there is nothing left to offer.
    d.run.shed = {"hazel_switch", "stick_gun", "ski_pole", "wooden_sword"};
    EXPECT_EQ(d.run.stick_offer(), "");
    EXPECT_FALSE(d.run.buy_stick("ski_pole"));

    d.run.coins = 100;
    EXPECT_TRUE(d.run.buy_plaster());
    EXPECT_TRUE(d.run.buy_plaster());
    // Two plasters and one spare are the most that can be held between days.
    EXPECT_FALSE(d.run.can_buy_plaster());
    EXPECT_FALSE(d.run.buy_plaster());
    EXPECT_EQ(d.run.plasters, 2);
    EXPECT_TRUE(d.run.buy_spare());
    EXPECT_FALSE(d.run.can_buy_spare());
    EXPECT_FALSE(d.run.buy_spare());
    // The three purchases cost 20 together, and the refused ones took nothing.
    EXPECT_EQ(d.run.coins, 80);
    EXPECT_EQ(d.stored()["spare"], 1);
    // Starting a day hands the goods over to it, which frees the spare's slot in the shop.
    d.run.start_day(2);
    EXPECT_EQ(d.run.plasters_today(), 2);
    ASSERT_EQ(d.run.spare_sticks.size(), 1u);
    EXPECT_TRUE(d.run.can_buy_spare());
}

TEST(RunStateDayEnd, ResumePointIsRecordedOnlyMidStoryDay) {
    Day d;
    d.run.start_day(3);
    // At stretch 0 nothing is recorded. Zen and a day already lost are refused below for the same
    // call.
    d.run.save_day_progress(Dict{{"seed", 5}});  // stretch 0
    EXPECT_FALSE(d.run.can_resume());
    d.run.start_zen();
    d.run.begin_stretch(1);
    d.run.save_day_progress(Dict{{"seed", 5}});
    EXPECT_FALSE(d.run.can_resume());
    d.run.start_day(3);
    d.run.begin_stretch(1);
    d.run.lose_day("burns");
    d.run.save_day_progress(Dict{{"seed", 5}});
    EXPECT_FALSE(d.run.can_resume());

    d.run.start_day(3);
    d.score_stretch(0, 30);
    d.run.give_stick("ski_pole");
    // Damaged before saving, so the snapshot must carry the worn value and not a fresh stick's.
    d.run.damage_stick(1);
    d.run.begin_stretch(1);
    d.run.save_day_progress(Dict{{"seed", 5}, {"path", "village"}});
    ASSERT_TRUE(d.run.can_resume());
    EXPECT_EQ(d.run.resume_day_index(), 3);
    EXPECT_EQ(d.run.resume_stretch(), 1);
    const Dict stored = d.stored()["resume"];
    // The caller's dictionary is stored under "director", while RunState writes its own values
    // under "run".
    EXPECT_EQ(stored["director"]["path"], "village");
    EXPECT_EQ(stored["run"]["score"], 30);
    EXPECT_EQ(stored["run"]["stick"]["id"], "ski_pole");
    EXPECT_EQ(stored["run"]["stick"]["hp"], d.run.stick_hp);
    // Taking the ski pole pushed the hazel switch into the spares.
    EXPECT_EQ(stored["run"]["spares"][0]["id"], "hazel_switch");

    d.run.leave_day();
    EXPECT_FALSE(d.run.day_running);
    EXPECT_TRUE(d.run.can_resume());

    // Restoring into a fresh run state gives the day back.
    RunState back;
    // Shares the first state's folder, so everything it knows comes through the saved profile.
    back.sticks_script = nullptr;
    back.files = &d.folder;
    ASSERT_TRUE(back.load_profile());
    const Dict resume = back.day_resume;  // start_day empties it
    back.start_day(back.resume_day_index());
    back.restore_day(resume);
    EXPECT_EQ(back.score, 30);
    EXPECT_EQ(back.stick_id(), "ski_pole");
    EXPECT_EQ(back.stick_hp, d.run.stick_hp);
    EXPECT_EQ(back.stretch_index, 1);
    EXPECT_EQ(back.stretch_stars, d.run.stretch_stars);
    // Restoring does not use up the point; it lasts until the day ends.
    EXPECT_TRUE(back.can_resume());

    d.run.end_day(true);
    EXPECT_FALSE(d.run.can_resume());
    // The point is cleared in the file as well as in memory.
    EXPECT_EQ(d.stored()["resume"], Dict::object());
}

TEST(RunStateDayEnd, RestoreClampsTheSnapshot) {
    Day d;
    d.run.start_day(2);
    // Attached after start_day, so only the signals from restore_day are logged.
    SignalLog log(d.run);
    d.run.restore_day(Dict{{"day", 2},
                           {"stretch", 3},
                           {"director", Dict::object()},
                           {"run",
                            {{"score", -4},
                             {"burns", 7},
                             {"rage", 1.0},
                             {"plasters", 9},
                             {"level0", 50},
                             {"kept", "not_in_shed"},
                             {"stars", {5, -1, 2, "x"}},
                             {"spares", {{{"id", "ski_pole"}, {"hp", 0}}, 3, {{"id", "ski_pole"}}, {{"id", "x"}}}}}}});
    EXPECT_EQ(d.run.score, 0);
    // One below the limit, so a resumed day is not lost from the start.
    EXPECT_EQ(d.run.burns, d.run.max_burns - 1);
    // Held just under full, which matches rage being inactive.
    EXPECT_DOUBLE_EQ(d.run.rage, 0.99);
    EXPECT_FALSE(d.run.rage_active);
    EXPECT_EQ(d.run.plasters_today(), 2);
    EXPECT_EQ(d.run.kept_today, "");
    EXPECT_EQ(d.run.stretch_stars, (std::vector<int>{3, 0, 2, 0}));  // a bad entry reads 0, in place
    EXPECT_EQ(d.run.stick_id(), "hazel_switch");  // no stick entry: a fresh switch
    EXPECT_EQ(d.run.stick_hp, d.run.stick_durability());
    // Of four entries the bare number and the unknown id are dropped. The entry with 0 hp stays,
    // raised to 1.
    ASSERT_EQ(d.run.spare_sticks.size(), 2u);
    EXPECT_EQ(*d.run.spare_sticks[0].hp, 1);
    EXPECT_EQ(d.run.stretch_index, 3);
    const Texts lines = log.take();
    ASSERT_FALSE(lines.empty());
    // The stick signal comes last, when the other values are already restored.
    EXPECT_EQ(lines.back(), "stick_changed");
}

TEST(RunStateDayEnd, GoodsBoughtAfterLeavingStayForTheNextNewDay) {
    Day d;
    d.run.start_day(2);
    d.run.begin_stretch(1);
    d.run.save_day_progress(Dict{{"seed", 1}});
    d.run.leave_day();
    // On the title: paid for while the resume point waits.
    d.run.coins = 100;
    ASSERT_TRUE(d.run.buy_plaster());
    ASSERT_TRUE(d.run.buy_spare());

    // Copied now because start_day empties the member.
    const Dict resume = d.run.day_resume;
    d.run.start_day(2);
    d.run.restore_day(resume);
    // The snapshot predates the purchase and holds no plasters, so the resumed day gets none; the
    // bought one waits in the profile.
    EXPECT_EQ(d.run.plasters_today(), 0);  // the resumed day's own
    EXPECT_TRUE(d.run.spare_sticks.empty());
    EXPECT_EQ(d.run.plasters, 1);  // still held
    EXPECT_TRUE(d.run.spare_bought);
    EXPECT_FALSE(d.run.buy_spare());  // the cap still holds
    d.run.end_day(true);

    d.run.forget_day();
    d.run.start_day(3);
    // A new day, unlike a resumed one, collects the waiting goods.
    EXPECT_EQ(d.run.plasters_today(), 1);
    EXPECT_EQ(d.run.spare_sticks.size(), 1u);
}

TEST(RunStateDayEnd, ForgetWithoutResumeWritesNothing) {
    Day d;
    d.run.forget_day();
    EXPECT_FALSE(std::filesystem::exists(d.profile()));
    d.run.start_day(2);
    d.run.begin_stretch(1);
    d.run.save_day_progress(Dict::object());
    // Deleted so that the file's return proves forget_day wrote the cleared point.
    std::filesystem::remove(d.profile());
    d.run.forget_day();
    EXPECT_FALSE(d.run.can_resume());
    EXPECT_TRUE(std::filesystem::exists(d.profile()));
}

// Small reads and ends that once went wrong, each a row: what is done, then what must hold.
TEST(RunStateDayEnd, SmallReadsAndEnds) {
    struct Case {
        const char* name;
        std::function<void(Day&)> act;
        std::function<void(const RunState&)> check;
    };
    const Case cases[] = {
        {"a spare of 0.5 is bought",
         [](Day& d) { d.run.profile_from_dict(Dict{{"format", 10}, {"spare", 0.5}}); },
         [](const RunState& r) { EXPECT_TRUE(r.spare_bought); }},
        {"the map memory drops repeats only",
         [](Day& d) {
             // An empty string counts as an entry and is kept once, and the number 3 is read as
             // the text "3".
             d.run.profile_from_dict(Dict{{"format", 10},
                                          {"map", {{"streets", {"tihiy", "", "tihiy", 3}}, {"places", {"", ""}}}}});
         },
         [](const RunState& r) {
             EXPECT_EQ(r.map_streets, (Texts{"tihiy", "", "3"}));
             EXPECT_EQ(r.map_places, (Texts{""}));
         }},
        {"end_zen outside zen still ends the day",
         [](Day& d) {
             d.run.start_day(1);
             d.run.end_zen();
         },
         [](const RunState& r) {
             EXPECT_FALSE(r.day_running);
             EXPECT_EQ(r.mode, RunState::MODE_DAY);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each row, so no row sees another's profile.
        Day d;
        c.act(d);
        c.check(d.run);
    }
}

// The summary counts the burns taken, also those healed since, and a resume keeps the count;
// a snapshot from before the count reads its burns.
TEST(RunStateDayEnd, TheSummaryCountsEveryBurnTaken) {
    Day d;
    d.run.start_day(2);
    // Raised so three burns cannot end the day.
    d.run.max_burns = 10;
    for (int i = 0; i < 3; ++i) d.run.add_burn();
    d.run.heal(3);  // an apple
    EXPECT_EQ(d.run.burns, 0);
    d.run.begin_stretch(1);
    d.run.save_day_progress(Dict{{"seed", 5}});
    Dict resume = d.run.day_resume;

    RunState back;
    back.sticks_script = nullptr;
    back.start_day(2);
    back.restore_day(resume);
    back.add_burn();
    // Three burns from the snapshot plus one new make 4, though healing had brought the current
    // count to 0.
    EXPECT_EQ(back.end_day(true).burns, 4);

    // "stings" holds the total taken. Without it, restore_day starts the total from the current
    // burns, here 2.
    resume["run"].erase("stings");
    resume["run"]["burns"] = 2;
    back.start_day(2);
    back.restore_day(resume);
    EXPECT_EQ(back.end_day(true).burns, 2);
}
