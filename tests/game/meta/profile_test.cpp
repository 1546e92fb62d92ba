// The profile file: fixture files of every older or broken form, the byte-for-byte round
// trip, failed writes, the temporary file, relevelling and the settings.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "engine/platform/user_files.h"
#include "tests/game/meta/signal_log.h"
#include "tests/support/test_support.h"

namespace {

using Texts = std::vector<std::string>;

// Members are built in order and destroyed in reverse: folder needs dir's path, and run holds a
// raw pointer to folder, so run must stay declared last and go first.
struct ProfileFixture {
    TempDir dir;
    UserFiles folder{dir.str()};
    RunState run;
    ProfileFixture() {
        run.sticks_script = nullptr;
        run.files = &folder;
    }
    std::filesystem::path file(const std::string& name = "profile.json") const { return dir.path() / name; }
    void put(const std::string& text, const std::string& name = "profile.json") const {
        write_text_file(file(name), text);
    }
    std::string fixture(const std::string& name) const {
        return read_text_file(std::filesystem::path(test_source_dir()) / "tests/game/meta/profiles" / name);
    }
};

// One row of the table below. check runs whatever load_profile answered, because a rejected file
// must still leave a usable fresh profile behind.
struct FixtureCase {
    const char* file;
    bool loaded;  // load_profile's answer
    std::function<void(const RunState&)> check;
};

}  // namespace

// Each file is copied into a temporary folder under the real profile name, loaded, and judged by
// its own check. A rejected file must also produce one warning and a copy set aside as
// profile.json.bad.
TEST(RunStateProfile, FixtureFilesLoadAsSpecified) {
    const std::vector<FixtureCase> cases{
        {"format1_only.json", true,
         [](const RunState& r) {
             EXPECT_EQ(r.level, 1);
             EXPECT_EQ(r.xp, 0);
             EXPECT_EQ(r.coins, 6);
             EXPECT_EQ(r.shed, (Texts{"hazel_switch"}));
             EXPECT_EQ(r.map_streets, (Texts{"tihiy"}));
             EXPECT_EQ(r.map_places, (Texts{"home"}));
             EXPECT_EQ(r.setting("grass"), Dict(1.0));
             EXPECT_EQ(r.setting("quality"), Dict(1));
             // Settings are filled up to the full set of fourteen, the same number that
             // SettingDefaultsInOrder lists.
             EXPECT_EQ(r.settings.size(), 14u);
             // Whatever format was read, the profile is written out in format 10, so an old file
             // is upgraded by its next save.
             EXPECT_EQ(r.profile_to_dict()["format"], 10);
         }},
        {"formatless_oldest.json", true,
         [](const RunState& r) {
             EXPECT_EQ(r.stat("dur"), 3);
             EXPECT_TRUE(r.skills.empty());
             EXPECT_EQ(r.skill_picks, 1);
             EXPECT_EQ(r.level, 4);
             EXPECT_EQ(r.xp, 360);
         }},
        {"out_of_range.json", true,
         [](const RunState& r) {
             EXPECT_EQ(r.level, 1);
             EXPECT_EQ(r.xp, 0);
             EXPECT_EQ(r.coins, 0);
             EXPECT_EQ(r.plasters, 2);
             EXPECT_EQ(r.stat("dur"), 10);
             EXPECT_EQ(r.skills, (Texts{"spin"}));
             EXPECT_EQ(r.skill_picks, 2);
             EXPECT_EQ(r.shed, (Texts{"hazel_switch", "ski_pole"}));
             EXPECT_EQ(r.carry, "hazel_switch");
             EXPECT_EQ(r.zen_cuts_total, 0);
             EXPECT_EQ(r.map_streets, (Texts{"tihiy", "3"}));
             EXPECT_TRUE(r.map_places.empty());
             EXPECT_TRUE(r.spare_bought);
             // The day's burn limit has to follow the loaded stats, not the value the run state
             // was constructed with.
             EXPECT_EQ(r.max_burns, r.max_burns_for_stats());
         }},
        {"bad_daily_key.json", true,
         [](const RunState& r) {
             // ASSERT only leaves this lambda, so the table loop carries on with the next file.
             // Exactly one daily record may remain, and the lines below read it by its date.
             ASSERT_EQ(r.daily.size(), 1u);
             const DailyRecord rec = r.daily_result("2025-07-05");
             EXPECT_EQ(rec.score, 0);
             EXPECT_EQ(rec.cuts, 4);
             EXPECT_TRUE(rec.stick);
             EXPECT_FALSE(rec.ok);
         }},
        {"resume_without_director.json", true, [](const RunState& r) { EXPECT_FALSE(r.can_resume()); }},
        {"not_an_object.json", false, [](const RunState& r) { EXPECT_EQ(r.coins, 6); }},
        {"truncated.json", false, [](const RunState& r) { EXPECT_EQ(r.level, 1); }},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.file);
        ProfileFixture f;
        f.run.coins = 999;  // anything left from before must go
        f.put(f.fixture(c.file));
        // The capture begins right before the load, so it holds warnings from load_profile and,
        // for a rejected file, from the save that follows.
        LogCapture capture;
        EXPECT_EQ(f.run.load_profile(), c.loaded);
        c.check(f.run);
        if (c.loaded) {
            EXPECT_TRUE(capture.warnings().empty());
        } else {
            EXPECT_EQ(capture.count_containing("RunState: " + f.file().string() + " is not a profile, starting fresh"), 1);
            // The broken file is kept aside, so the fresh profile's save cannot lose it.
            EXPECT_EQ(read_text_file(f.file("profile.json.bad")), f.fixture(c.file));
            // Saving puts a fresh profile.json in place, and the second comparison proves that
            // this did not touch the copy that was set aside.
            EXPECT_TRUE(f.run.save());
            EXPECT_EQ(read_text_file(f.file("profile.json.bad")), f.fixture(c.file));
        }
    }
}

// A missing file is the normal first start. load_profile answers false as it does for a broken
// file, but without a warning and without creating anything on disk.
TEST(RunStateProfile, MissingFileIsFreshAndWritesNothing) {
    ProfileFixture f;
    LogCapture capture;
    EXPECT_FALSE(f.run.load_profile());
    EXPECT_TRUE(capture.warnings().empty());
    EXPECT_FALSE(std::filesystem::exists(f.file()));
    EXPECT_TRUE(f.run.map_streets.empty());  // a fresh profile starts with an empty map
    EXPECT_EQ(f.run.coins, RunState::START_COINS);
}

// This is the folder a first save leaves when it is killed after writing the temporary file but
// before renaming it. Its 41 coins must be found even though there is no profile.json.
TEST(RunStateProfile, TemporaryFileAloneIsLoaded) {
    ProfileFixture f;
    f.put(R"({"format": 10, "coins": 41})", "profile.json.tmp");
    EXPECT_TRUE(f.run.load_profile());
    EXPECT_EQ(f.run.coins, 41);
    // The real file wins when both exist.
    f.put(R"({"format": 10, "coins": 7})");
    EXPECT_TRUE(f.run.load_profile());
    EXPECT_EQ(f.run.coins, 7);
}

// Fills the persistent fields with distinct values, saves, loads into a second run state and saves
// again. Fields left at their defaults would prove nothing, since a field that was never stored
// would also come back as its default.
TEST(RunStateProfile, FullProfileRoundTripsByteForByte) {
    ProfileFixture f;
    RunState& r = f.run;
    r.load_profile();
    r.level = 7;
    r.xp = 123;
    r.stat_points = 2;
    r.stats["glazomer"] = 4;
    r.skills = {"tape", "spin"};
    r.skill_picks = 1;
    r.shed = {"hazel_switch", "ski_pole", "mystery_stick"};
    r.carry = "mystery_stick";
    r.coins = 77;
    r.sticks_ever = 3;
    r.days_done = 9;
    r.best_scores = {{"1", 300}, {"10", 12}};
    r.best_stars = {{"1", 9}};
    r.settings["grass"] = 0.75;
    r.settings["bleep"] = true;
    r.settings["orient"] = 1;
    r.zen_cuts_total = 500;
    r.zen_best_streak = 31;
    r.daily["2025-07-05"] = DailyRecord{120, 40, 12, 1, 15, true, true};
    r.see_street("tihiy");
    r.see_place("node:well");
    r.plasters = 2;
    r.spare_bought = true;
    // The resume data needs a director section to count as resumable, as the fixture table shows.
    // The nested objects, arrays and fractions check that its contents survive unchanged at any
    // depth.
    r.day_resume = Dict{{"day", 4},
                        {"stretch", 2},
                        {"director", {{"seed", 99}, {"choices", {"left"}}, {"nested", {{"a", 0.5}}}}},
                        {"run", {{"score", 10}, {"rage", 0.25}, {"stars", {3, 2}}}}};
    ASSERT_TRUE(r.save());
    const std::string first = read_text_file(f.file());
    EXPECT_NE(first.find("\n  \"best_scores\""), std::string::npos);  // two-space indent, sorted

    RunState again;
    again.sticks_script = nullptr;
    // Both run states share one folder, so again reads exactly the file that r has just written.
    again.files = &f.folder;
    ASSERT_TRUE(again.load_profile());
    // Comparing the dictionaries first shows lost or altered data. The byte comparison after the
    // second save also catches changes in key order, indentation or number formatting.
    EXPECT_EQ(again.profile_to_dict(), r.profile_to_dict());
    ASSERT_TRUE(again.save());
    EXPECT_EQ(read_text_file(f.file()), first);
}

// Here a step reports an error and the program lives on, unlike the killed save in the next test.
// save must answer false, keep the old bytes and remove its temporary file, whichever step failed.
TEST(RunStateProfile, FailedWriteKeepsTheOldProfile) {
    for (UserFiles::WriteStep step : {UserFiles::WriteStep::Open, UserFiles::WriteStep::Write,
                                      UserFiles::WriteStep::Sync, UserFiles::WriteStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        ProfileFixture f;
        f.run.load_profile();
        f.run.coins = 40;
        ASSERT_TRUE(f.run.save());
        const std::string good = read_text_file(f.file());

        // From here memory says 1 coin and the disk says 40. The two values tell apart a kept old
        // file and one that was partly replaced.
        f.run.coins = 1;
        f.folder.fail_at_step_for_testing(step);
        LogCapture capture;
        EXPECT_FALSE(f.run.save());
        const std::string tmp = f.file().string() + ".tmp";
        // Open, Write and Sync all concern the temporary file and share one message. Rename fails
        // only after that file is complete, so it has a message of its own.
        if (step == UserFiles::WriteStep::Rename)
            EXPECT_EQ(capture.count_containing("RunState: cannot move " + tmp + " into place"), 1);
        else
            EXPECT_EQ(capture.count_containing("RunState: cannot write " + tmp), 1);
        EXPECT_EQ(read_text_file(f.file()), good);
        EXPECT_FALSE(std::filesystem::exists(f.file("profile.json.tmp")));

        // The game carries on in memory and the next save tries again.
        f.folder.fail_at_step_for_testing(UserFiles::WriteStep::None);
        // A failed save must leave no lasting block: once the folder works again, the same run
        // state writes its 1 coin without being loaded anew.
        EXPECT_TRUE(f.run.save());
        RunState back;
        back.files = &f.folder;
        back.load_profile();
        EXPECT_EQ(back.coins, 1);
    }
}

// A save killed after each step of the write, then a fresh start on the same folder: the
// game loads the old profile or the new one, never a fresh one. Twice in a row, too: a start
// that recovered the temp file must not leave it as the only copy for the next write to wipe.
TEST(RunStateProfile, SaveKilledAtEveryStepLoadsOldOrNew) {
    using Step = UserFiles::WriteStep;
    // Two starting points, four first kills and five second choices, None among them, give 2 * 4 *
    // 5 = 40 histories, each in its own folder.
    const Step steps[] = {Step::Open, Step::Write, Step::Sync, Step::Rename};
    // Stands for launching the game on an existing folder. Both objects live on the heap, so the
    // files pointer stays valid when the pair is moved, and the pair destroys run before the files
    // it points to.
    auto start = [](const TempDir& dir) {
        auto files = std::make_unique<UserFiles>(dir.str());
        auto run = std::make_unique<RunState>();
        run->sticks_script = nullptr;
        run->files = files.get();
        return std::make_pair(std::move(files), std::move(run));
    };
    for (bool first_save : {false, true}) {
        for (Step kill : steps) {
            for (Step second_kill : {Step::None, Step::Open, Step::Write, Step::Sync, Step::Rename}) {
                SCOPED_TRACE(std::string(first_save ? "first save" : "later save") + ", killed after step " +
                             std::to_string(static_cast<int>(kill)) + " then " +
                             std::to_string(static_cast<int>(second_kill)));
                TempDir dir;
                // For a first save there is no old file, so the acceptable old result is the
                // starting coin count. Otherwise it is the 40 saved below.
                int old_coins = RunState::START_COINS;
                if (!first_save) {
                    auto [files, run] = start(dir);
                    run->load_profile();
                    run->coins = old_coins = 40;
                    ASSERT_TRUE(run->save());
                }
                {
                    auto [files, run] = start(dir);
                    run->load_profile();
                    run->coins = 41;
                    files->stop_after_step_for_testing(kill);
                    // save answers false even when the stop comes after Rename, although the new
                    // file may then already be in place. The answer therefore says nothing about
                    // which profile the next start finds.
                    EXPECT_FALSE(run->save());
                }
                int seen = 0;
                {
                    auto [files, run] = start(dir);
                    run->load_profile();
                    seen = run->coins;
                    // Either complete profile is acceptable. For a later save that means 40 or 41;
                    // the starting coins would mean that both copies were lost.
                    EXPECT_TRUE(seen == old_coins || seen == 41) << seen;
                    // With no second kill the history ends here. The continue also destroys this
                    // scope's run and files, and the temporary folder with them.
                    if (second_kill == Step::None) continue;
                    run->coins = 42;
                    files->stop_after_step_for_testing(second_kill);
                    EXPECT_FALSE(run->save());
                }
                auto [files, run] = start(dir);
                run->load_profile();
                // The baseline is now what the second start really saw, not what was first saved.
                // If it recovered 41 and its own save was killed, 41 or 42 may load, but going
                // back to 40 would be a loss.
                EXPECT_TRUE(run->coins == seen || run->coins == 42) << run->coins << " after " << seen;
            }
        }
    }
}

// A file that exists but cannot be read may still hold good progress. It is moved aside if
// possible, and if that fails too, saving stays off for this run state so the file is not
// replaced.
TEST(RunStateProfile, UnreadableProfileIsNeverWrittenOver) {
    struct Case {
        const char* name;         // the file that is there but cannot be read
        bool folder_can_rename;   // whether it can be moved aside
    };
    for (const Case& c : {Case{"profile.json", true}, Case{"profile.json", false}, Case{"profile.json.tmp", true}}) {
        SCOPED_TRACE(std::string(c.name) + (c.folder_can_rename ? " movable" : " stuck"));
        ProfileFixture f;
        const std::string real = R"({"format": 10, "coins": 444, "level": 9})";
        f.put(real, c.name);
        f.folder.fail_reads_for_testing(true);
        if (!c.folder_can_rename) f.folder.fail_at_step_for_testing(UserFiles::WriteStep::Rename);
        LogCapture capture;
        EXPECT_FALSE(f.run.load_profile());
        EXPECT_EQ(f.run.coins, RunState::START_COINS);
        // Both faults are lifted before saving. In the stuck case the refusal must therefore come
        // from what load_profile remembered, not from a folder that is still failing.
        f.folder.fail_reads_for_testing(false);
        f.folder.fail_at_step_for_testing(UserFiles::WriteStep::None);
        f.run.coins = 12;
        if (c.folder_can_rename) {
            EXPECT_EQ(capture.count_containing("RunState: cannot read " + f.file(c.name).string() +
                                               ", kept it as profile.json.bad"),
                      1);
            EXPECT_EQ(read_text_file(f.file("profile.json.bad")), real);
            EXPECT_TRUE(f.run.save());
            EXPECT_EQ(read_text_file(f.file("profile.json.bad")), real);
        } else {
            EXPECT_EQ(capture.count_containing("progress will not be saved"), 1);
            EXPECT_FALSE(f.run.save());
            // set_setting saves on its own, so it is a second way to reach the disk and must
            // respect the same block as save.
            f.run.set_setting("grass", 0.7);  // a saving change
            EXPECT_EQ(read_text_file(f.file(c.name)), real);
            EXPECT_FALSE(std::filesystem::exists(f.file("profile.json.bad")));
        }
        // Counted again after the refused saves: the player's log gets this warning once from the
        // load, and not again for each later attempt.
        EXPECT_EQ(capture.count_containing("progress will not be saved"), c.folder_can_rename ? 0 : 1);
    }
}

// With no folder bound, save simply answers false, so a run state can be used purely in memory, as
// many of the growth tests do.
TEST(RunStateProfile, UnboundRunStateWritesNothing) {
    RunState run;
    EXPECT_FALSE(run.save());
    EXPECT_EQ(run.files, nullptr);
}

// Older levels had other costs, so migrate keeps the total experience and spends it again. A level
// 1 save with 250 experience pays 100 for level 2 and keeps 150. Each level gained adds a stat
// point, and passing level 6 or 9 adds a skill pick.
TEST(RunStateProfile, RelevellingOlderSaves) {
    struct Case {
        int level, xp, new_level, new_xp, stat_points, skill_picks;
    };
    // Format 8 files: the skill picks are taken from the file as stored.
    for (const Case& c : std::vector<Case>{{3, 0, 3, 110, 0, 0},
                                           {5, 0, 6, 210, 1, 1},
                                           {8, 0, 10, 660, 2, 1},
                                           {2, 0, 2, 0, 0, 0},
                                           {1, 250, 2, 150, 1, 0}}) {
        SCOPED_TRACE(c.level);
        const Dict out = RunState::migrate(Dict{{"format", 8}, {"level", c.level}, {"xp", c.xp}, {"skill_picks", 0}});
        EXPECT_EQ(out["level"], c.new_level);
        EXPECT_EQ(out["xp"], c.new_xp);
        // The default of 0 lets a result without this key count as no points, which is right for
        // the rows that gain no level.
        EXPECT_EQ(dict::get_int(out, "stat_points", 0), c.stat_points);
        EXPECT_EQ(out["skill_picks"], c.skill_picks);
        EXPECT_EQ(out["format"], 10);
    }
    // A hostile level does not stall the loader.
    const Dict huge = RunState::migrate(Dict{{"format", 8}, {"level", 2147483647}, {"xp", 1e300}});
    // Only a lower bound is checked, so migrate may answer with a level above MAX_LEVEL. What
    // matters is that it returns at all for the largest int and an experience value far beyond the
    // integer range.
    EXPECT_GE(dict::get_int(huge, "level", 0), RunState::MAX_LEVEL);
}

// Values are cleaned first and compared with the stored ones afterwards. Only a real difference is
// announced and saved, so a bad value that cleans to the current one passes silently.
TEST(RunStateProfile, SettingsAreCleanedAndAnnounced) {
    ProfileFixture f;
    f.run.load_profile();
    std::vector<std::string> changes;
    f.run.setting_changed.connect(nullptr, [&](const std::string& key, const Dict& v) { changes.push_back(key + "=" + v.dump()); });

    struct Case {
        const char* key;
        Dict value;
        Dict stored;
    };
    for (const Case& c : std::vector<Case>{{"grass", 0.2, 0.5},
                                           {"quality", 5, 1},
                                           {"bleep", 1, true},
                                           {"vol_sfx", -3, 0.0},
                                           {"orient", 0.9, 0},
                                           {"sound", "", false},
                                           {"vol_radio", "loud", 1.0}}) {
        SCOPED_TRACE(c.key);
        f.run.set_setting(c.key, c.value);
        EXPECT_EQ(f.run.setting(c.key), c.stored);
        // The type is checked separately, because a whole number and a fraction can compare equal
        // while being written to the file differently.
        EXPECT_EQ(f.run.setting(c.key).type(), c.stored.type());
    }
    // Seven calls give four signals. quality 5 becomes 1, orient 0.9 becomes 0 and vol_radio
    // \"loud\" becomes 1.0, which are the values already held.
    EXPECT_EQ(changes, (Texts{"grass=0.5", "bleep=true", "vol_sfx=0.0", "sound=false"}));
    // Nothing here calls save, so finding 0.5 in the file shows that set_setting wrote it.
    EXPECT_EQ(dict::parse(read_text_file(f.file()), "test", "profile")->at("settings")["grass"], 0.5);

    // The same value again: no signal, no write.
    std::filesystem::remove(f.file());
    changes.clear();
    f.run.set_setting("shake", true);
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(std::filesystem::exists(f.file()));

    LogCapture capture;
    EXPECT_TRUE(f.run.setting("volume").is_null());
    f.run.set_setting("volume", 1);
    // Two warnings, one from reading the unknown key and one from setting it. The setter must also
    // leave the signal untouched.
    EXPECT_EQ(capture.count_containing("RunState: no setting volume"), 2);
    EXPECT_TRUE(changes.empty());
}

// The order is part of what is checked, not just the set of keys, so a new setting must be added
// here at its proper place.
TEST(RunStateProfile, SettingDefaultsInOrder) {
    Texts keys;
    for (const auto& [key, value] : RunState::setting_defaults()) keys.push_back(key);
    EXPECT_EQ(keys, (Texts{"bleep", "quality", "lean", "debug", "sound", "shake", "vibration", "no_burns", "grass",
                           "lefty", "vol_sfx", "vol_voice", "vol_radio", "orient"}));
}

// Seeing a street twice or passing an empty name adds nothing, so the lists hold each known name
// once.
TEST(RunStateProfile, MapMemoryAndReset) {
    ProfileFixture f;
    f.run.load_profile();
    f.run.see_street("tihiy");
    f.run.see_street("tihiy");
    f.run.see_street("");
    f.run.see_place("node:x");
    EXPECT_EQ(f.run.map_streets, (Texts{"tihiy"}));
    EXPECT_EQ(f.run.map_places, (Texts{"node:x"}));
    EXPECT_FALSE(std::filesystem::exists(f.file()));  // no save of their own

    // Attached only now, the log holds nothing but the signals of the reset. Their order is
    // checked as well.
    SignalLog log(f.run);
    f.run.coins = 90;
    f.run.reset_profile();
    EXPECT_EQ(f.run.coins, 6);
    EXPECT_TRUE(f.run.map_streets.empty());
    EXPECT_EQ(log.take(), (Texts{"xp_changed", "skills_changed", "coins_changed"}));
}
