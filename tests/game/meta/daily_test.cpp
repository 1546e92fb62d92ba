// Date keys and the daily seed, daily runs with one counted attempt, the board, and zen tallies.
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/platform/user_files.h"
#include "game/meta/daily_board.h"
#include "game/run/daily_seed.h"
#include "tests/support/test_support.h"

namespace {

// Runs RunState's date arithmetic, daily runs and zen tallies against a profile in a temporary
// folder, and reads the board built from the same state. The fixture pins the clock through
// now_override, and play starts a daily, adds points and ends it in that order. Tests then compare
// the returned result, the records in memory and the file on disk.
struct Daily {
    TempDir dir;
    // Needs dir built first, and run points at folder, so the member order matters for both
    // construction and destruction.
    UserFiles folder{dir.str()};
    RunState run;
    Daily() {
        run.sticks_script = nullptr;
        run.files = &folder;
        run.load_profile();
        // One hour past midnight, so today's key is 2025-07-05.
        run.now_override = RunState::day_number("2025-07-05") * 86400LL + 3600;
    }
    std::filesystem::path profile() const { return dir.path() / "profile.json"; }
    DailyResult play(const std::string& key, int score, bool ok = true) {
        run.start_daily(key);
        run.add_score(score);
        return run.end_daily(ok);
    }
};

}  // namespace

TEST(RunStateDates, DayNumbersKeysAndSeeds) {
    struct Case {
        const char* key;
        int number;
    };
    // Valid years run from 1970 to 9999 and anything else gives -1. Month and day need no leading
    // zero: 2024-1-5 is 19723 + 4 = 19727. The year 2000 has a 29 February, being divisible by
    // 400, while 2100 has none.
    for (const Case& c : std::vector<Case>{{"1970-01-01", 0},
                                           {"2000-02-29", 11016},
                                           {"2024-02-29", 19782},
                                           {"9999-12-31", 2932896},
                                           {"2024-1-5", 19727},
                                           {"2100-02-29", -1},
                                           {"2024-04-31", -1},
                                           {"2024-13-01", -1},
                                           {"1969-12-31", -1},
                                           {"10000-01-01", -1},
                                           {"2024-02", -1},
                                           {"2024-02-03-04", -1},
                                           {"2024-0x-03", -1},
                                           {"-2024-01-03", -1},
                                           {"", -1}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(RunState::day_number(c.key), c.number);
    }
    // The round trip holds for padded keys; key_of_day writes the padded form.
    for (const char* key : {"1970-01-01", "2000-02-29", "2024-12-31", "2025-03-01", "9999-12-31"})
        EXPECT_EQ(RunState::key_of_day(RunState::day_number(key)), key);
    EXPECT_EQ(RunState::key_of_day(-5), "1970-01-01");
    EXPECT_EQ(RunState::day_key(-100), "1970-01-01");

    EXPECT_EQ(RunState::daily_seed("1970-01-01"), 40499);
    // A bad date shares the seed of day 0 instead of failing.
    EXPECT_EQ(RunState::daily_seed("not a date"), 40499);
    EXPECT_EQ(RunState::daily_seed("2025-01-01"), 793512884);
    EXPECT_EQ(RunState::daily_seed("2025-07-05"), daily_seed("2025-07-05"));  // the planner's seed
}

TEST(RunStateDates, NowAndTheCountdown) {
    RunState run;
    run.now_override = 20000LL * 86400;
    // Exactly at midnight the countdown shows a full day, not zero; one second later it is 86399.
    EXPECT_EQ(run.seconds_to_next_daily(), 86400);
    run.now_override += 1;
    EXPECT_EQ(run.seconds_to_next_daily(), 86399);
    EXPECT_EQ(run.today_key(), "2024-10-04");

    // A negative override means the wall clock; a clock before 1970 counts as 1970-01-01.
    run.now_override = -1;
    clocks::use_simulated_time(-5000.0);
    EXPECT_EQ(run.now_unix(), 0);
    EXPECT_EQ(run.today_key(), "1970-01-01");
    EXPECT_EQ(run.seconds_to_next_daily(), 86400);
    clocks::use_simulated_time(86400.0 * 3 + 10);
    EXPECT_EQ(run.now_unix(), 86400 * 3 + 10);
    // The simulated clock is shared by the whole process, so it must be put back for the tests
    // that follow.
    clocks::use_real_time();

    EXPECT_EQ(DailyBoard::clock(-5), "00:00:00");
    // Hours do not wrap at 24, because the countdown can be exactly 86400.
    EXPECT_EQ(DailyBoard::clock(86400), "24:00:00");
    EXPECT_EQ(DailyBoard::clock(3725), "01:02:05");
    EXPECT_EQ(DailyBoard::label_of("2025-07-05"), "5 июля");
    // The label does not validate the date: month 13 is held to December. Text that is no date
    // comes back unchanged.
    EXPECT_EQ(DailyBoard::label_of("2025-13-31"), "31 декабря");
    EXPECT_EQ(DailyBoard::label_of("yesterday"), "yesterday");
}

TEST(RunStateDaily, OneCountedAttemptPerDate) {
    Daily d;
    const DailyResult first = d.play("2025-07-05", 80);
    EXPECT_TRUE(first.counted);
    EXPECT_EQ(first.place, 1);
    EXPECT_EQ(first.days, 1);
    EXPECT_TRUE(first.record.stick);
    EXPECT_EQ(d.run.mode, RunState::MODE_DAY);
    // Taken after the counted attempt; the higher-scoring second run must leave the file's text
    // identical.
    const std::string saved = read_text_file(d.profile());

    const DailyResult second = d.play("2025-07-05", 500, false);
    EXPECT_FALSE(second.counted);
    // The place belongs to the stored 80 points, not to the 500 just played.
    EXPECT_EQ(second.place, 1);
    EXPECT_EQ(d.run.daily_result("2025-07-05").score, 80);
    EXPECT_EQ(read_text_file(d.profile()), saved);

    // Outside a daily run nothing is stored.
    d.run.start_day(1);
    const DailyResult outside = d.run.end_daily(true);
    EXPECT_FALSE(outside.counted);
    EXPECT_EQ(d.run.daily.size(), 1u);
}

TEST(RunStateDaily, TrimmingPlacesAndTheBest) {
    Daily d;
    const int today = RunState::day_number("2025-07-05");
    // The kept window is 14 days with today included, so 14 days back falls out and 13 days back
    // stays.
    d.run.daily[RunState::key_of_day(today - 14)] = DailyRecord{90};
    d.run.daily[RunState::key_of_day(today - 13)] = DailyRecord{90};
    d.run.daily[RunState::key_of_day(today - 2)] = DailyRecord{90};
    d.run.daily["2025-02-30"] = DailyRecord{999};  // never a valid date
    const DailyResult r = d.play("2025-07-05", 40);
    EXPECT_EQ(r.days, 3);
    EXPECT_FALSE(d.run.daily_played(RunState::key_of_day(today - 14)));
    EXPECT_TRUE(d.run.daily_played(RunState::key_of_day(today - 13)));
    EXPECT_FALSE(d.run.daily_played("2025-02-30"));
    // Two scores of 90 are above 40, giving place 3. The tied scores share place 1, and the best
    // key goes to the earlier of the two dates.
    EXPECT_EQ(r.place, 3);
    EXPECT_EQ(d.run.daily_place(RunState::key_of_day(today - 2)), 1);
    EXPECT_EQ(d.run.daily_place(RunState::key_of_day(today - 13)), 1);
    EXPECT_EQ(d.run.daily_best_key(), RunState::key_of_day(today - 13));
    // Zero means no record for that date.
    EXPECT_EQ(d.run.daily_place("2020-01-01"), 0);

    const std::vector<DailyBoardRow> rows = DailyBoard::rows(&d.run);
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_TRUE(rows[0].today);
    EXPECT_EQ(rows[0].key, "2025-07-05");
    EXPECT_TRUE(rows[0].played);
    EXPECT_EQ(rows[0].record.score, 40);
    EXPECT_FALSE(rows[0].best);
    // Rows run from today backwards, so index 13 is 13 days earlier, 22 June.
    EXPECT_TRUE(rows[13].best);
    EXPECT_EQ(rows[13].label, "22 июня");
    EXPECT_FALSE(rows[1].played);
}

TEST(RunStateDaily, BoardWithoutResults) {
    Daily d;
    // The day passed in takes the place of the fixture's pinned today.
    const std::vector<DailyBoardRow> rows = DailyBoard::rows(&d.run, "2024-03-01");
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_TRUE(rows[0].today);
    EXPECT_EQ(rows[1].key, "2024-02-29");
    for (const DailyBoardRow& row : rows) {
        EXPECT_FALSE(row.played);
        EXPECT_FALSE(row.best);
    }
    // An invalid date or a null run gives no rows at all, rather than 14 empty ones.
    EXPECT_TRUE(DailyBoard::rows(&d.run, "2024-02-30").empty());
    EXPECT_TRUE(DailyBoard::rows(nullptr).empty());
}

TEST(RunStateDaily, DailyStartLeavesTheStoryResumeAlone) {
    Daily d;
    // A story day waiting at stretch 1 must survive both the start and the end of a daily. The
    // raised stat shows that a daily still begins with the base number of burns.
    d.run.day_resume = Dict{{"day", 2}, {"stretch", 1}, {"director", Dict::object()}, {"run", Dict::object()}};
    d.run.stats["terpila"] = 10;
    d.run.start_daily("2025-07-05");
    EXPECT_TRUE(d.run.daily_counted);
    EXPECT_EQ(d.run.max_burns, RunState::BASE_MAX_BURNS);
    d.run.end_daily(true);
    EXPECT_TRUE(d.run.can_resume());
}

TEST(RunStateZen, BankingTallies) {
    Daily d;
    // Outside zen, banking returns zeros and does not create a profile.
    ZenTally none = d.run.bank_zen();
    EXPECT_EQ(none.total, 0);
    EXPECT_FALSE(std::filesystem::exists(d.profile()));

    // An earlier total, so the test tells the session's 5 cuts from the running 105.
    d.run.zen_cuts_total = 100;
    d.run.start_zen();
    HitResult hit;
    hit.outcome = HitOutcome::Clean;
    hit.points = 1;
    for (int i = 0; i < 5; ++i) d.run.add_cut(hit);
    ZenTally t = d.run.bank_zen();
    EXPECT_EQ(t.cuts, 5);
    EXPECT_EQ(t.total, 105);
    EXPECT_EQ(t.record_streak, 5);
    ASSERT_TRUE(std::filesystem::exists(d.profile()));
    // With the file gone, a save by the next call would show as a new file.
    std::filesystem::remove(d.profile());
    d.run.bank_zen();
    EXPECT_FALSE(std::filesystem::exists(d.profile()));  // nothing new, no save
    // Banked cuts are not added again, otherwise this would be 110.
    EXPECT_EQ(d.run.zen_cuts_total, 105);
    EXPECT_EQ(d.run.xp, 0);

    d.run.add_cut(hit);
    // Ending zen banks the one cut made since the last call before going back to day mode.
    t = d.run.end_zen();
    EXPECT_EQ(t.total, 106);
    EXPECT_EQ(d.run.mode, RunState::MODE_DAY);
    EXPECT_FALSE(d.run.day_running);
    EXPECT_EQ(d.run.bank_zen().total, 0);  // outside zen
}
