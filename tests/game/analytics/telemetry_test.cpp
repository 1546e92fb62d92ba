// The statistics client: the player's choice in telemetry.cfg (kept beside the other
// writer's keys, read back in a later run, a broken file read as sharing on), the pure checks
// (off reasons, names, parameters, the packaged config), the exact wire format in capture
// mode, the queue and its batches, sessions across runs and pauses, and opting out and in.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/config_file.h"
#include "engine/platform/user_files.h"
#include "game/analytics/telemetry.h"
#include "tests/game/analytics/telemetry_support.h"
#include "tests/support/test_support.h"

namespace {

// These tests drive Telemetry through its static interface, so each one first gives it a state
// folder of its own and takes that away again. StateFolder serves the stored choice alone: it
// attaches a UserFiles and neither resets Telemetry, simulates the clock nor boots. Tests of
// events, batches and sessions use TelemetryRig instead, which does reset and simulate, then boot
// it or start a capture, log events, move the clock by hand and read the resulting posts or state
// file. Both detach the files in the destructor body, before the members that Telemetry points to
// are destroyed.
struct StateFolder {
    TempDir dir;
    UserFiles files{dir.str()};
    StateFolder() { Telemetry::set_files(&files); }
    ~StateFolder() { Telemetry::set_files(nullptr); }
};

}  // namespace

TEST(Telemetry, TheChoiceIsStoredBesideTheOtherKeys) {
    StateFolder f;
    EXPECT_TRUE(Telemetry::shared()) << "no file: sharing on";

    // The session writer's keys are there first.
    ConfigFile cfg;
    // Saved through a separate ConfigFile, so the opt-out below has to load the file, change its
    // own key and write the rest back. Writing only its own section would lose the id and the
    // count of 7.
    cfg.set_string("telemetry", "install_id", "0123456789abcdef0123456789abcdef");
    cfg.set_int("telemetry", "sessions", 7);
    ASSERT_TRUE(cfg.save(f.files, Telemetry::STATE_NAME));

    Telemetry::set_shared(false);
    EXPECT_FALSE(Telemetry::shared());
    // A later run reads the same file afresh.
    UserFiles again(f.dir.str());
    // The fallback handed to get_bool is true, the opposite of what is expected, so a missing key
    // fails the check instead of passing by default.
    ConfigFile read;
    ASSERT_TRUE(read.load(again, Telemetry::STATE_NAME));
    EXPECT_FALSE(read.get_bool("privacy", "share_play_data", true));
    EXPECT_EQ(read.get_string("telemetry", "install_id"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(read.get_int("telemetry", "sessions"), 7);

    Telemetry::set_shared(true);
    EXPECT_TRUE(Telemetry::shared());
}

TEST(Telemetry, ABrokenOrUnreadableFileReadsAsSharing) {
    StateFolder f;
    // "perhaps" is no boolean and the last line is no key at all. The \x01 escape ends before the
    // g, which is not a hex digit, so the file really holds byte 1 followed by "garbage".
    ASSERT_TRUE(f.files.write(Telemetry::STATE_NAME, "[privacy]\nshare_play_data = perhaps\n\x01garbage\n"));
    EXPECT_TRUE(Telemetry::shared());
    ASSERT_TRUE(f.files.write(Telemetry::STATE_NAME, "[privacy]\nshare_play_data=false\n"));
    // The file on disk now says false, yet while reads fail the answer is true. Once they work
    // again the same file gives false with no write in between, so the failed read must not be
    // remembered as the choice.
    f.files.fail_reads_for_testing(true);
    EXPECT_TRUE(Telemetry::shared()) << "unreadable";
    f.files.fail_reads_for_testing(false);
    EXPECT_FALSE(Telemetry::shared());
    // An opt-out written while a switch keeps statistics off holds all the same: the file is
    // written whatever the run's state.
    Telemetry::set_shared(true);
    Telemetry::set_shared(false);
    EXPECT_FALSE(Telemetry::shared());
}

// The choice's write killed after each step of the atomic write: the next start reads the
// old file or the new one, whole, with the other writer's keys, never no file.
TEST(Telemetry, AChoiceKilledMidWriteLeavesTheOldOrTheNewFile) {
    using Step = UserFiles::WriteStep;
    // One pass for each point at which the process may die. The folder is made outside the inner
    // block, so it outlives the killed run's UserFiles and the next start opens what was left in
    // it.
    for (Step kill : {Step::Open, Step::Write, Step::Sync, Step::Rename}) {
        SCOPED_TRACE(static_cast<int>(kill));
        LogCapture quiet;
        TempDir dir;
        {
            UserFiles files(dir.str());
            ConfigFile cfg;
            cfg.set_string("telemetry", "install_id", "0123456789abcdef0123456789abcdef");
            cfg.set_int("telemetry", "sessions", 7);
            cfg.set_bool("privacy", "share_play_data", true);
            ASSERT_TRUE(cfg.save(files, Telemetry::STATE_NAME));
            Telemetry::set_files(&files);
            // Armed only after the first save, so the old file is complete and just the write made
            // by set_shared(false) is cut short.
            files.stop_after_step_for_testing(kill);
            Telemetry::set_shared(false);
            Telemetry::set_files(nullptr);
        }
        UserFiles next_start(dir.str());
        ConfigFile read;
        ASSERT_TRUE(read.load(next_start, Telemetry::STATE_NAME));
        EXPECT_EQ(read.get_string("telemetry", "install_id"), "0123456789abcdef0123456789abcdef");
        EXPECT_EQ(read.get_int("telemetry", "sessions"), 7);
        // Read as raw text, since get_bool with its fallback could not tell a missing or mangled
        // value from a stored one.
        const std::optional<std::string> share = read.get_value("privacy", "share_play_data");
        ASSERT_TRUE(share.has_value());
        EXPECT_TRUE(*share == "true" || *share == "false") << *share;
        // Both sides must agree: after Open, Write or Sync the old "true" is still in place, and
        // after Rename the file reads "false". Stopped at Sync, for instance, the comparison is
        // false == false.
        EXPECT_EQ(*share == "false", kill == Step::Rename) << "only a renamed file holds the new choice";
        // Back to a stored choice, so the run's unsaved one does not leak into later tests.
        Telemetry::set_files(&next_start);
        Telemetry::set_shared(true);
        Telemetry::set_files(nullptr);
    }
}

TEST(Telemetry, OffReasonsFirstMatchWins) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        std::vector<std::string> args;
        bool debug, headless, webdriver;
        std::string_view reason;
    };
    // Rows with several causes fix the precedence: script goes before the environment switch,
    // webdriver before debug, and debug before headless. TELEMETRY_DEBUG lifts debug and headless
    // only when it is exactly "1", and does not lift QZT_TELEMETRY_OFF. That switch counts as
    // unset when empty or "0", while "1" and "yes" both set it. An argument ending in .script
    // counts as a script run, but "--scripted" does not.
    const Case cases[] = {
        {{}, {}, false, false, false, ""},
        {{}, {"--script"}, false, false, false, Telemetry::REASON_SCRIPT},
        {{}, {"-s"}, false, false, false, Telemetry::REASON_SCRIPT},
        {{}, {"tools/walk.script"}, false, false, false, Telemetry::REASON_SCRIPT},
        {{}, {"--scripted"}, false, false, false, ""},
        {{{"QZT_TELEMETRY_OFF", "0"}}, {}, false, false, false, ""},
        {{{"QZT_TELEMETRY_OFF", ""}}, {}, false, false, false, ""},
        {{{"QZT_TELEMETRY_OFF", "1"}, {"TELEMETRY_DEBUG", "1"}}, {}, false, false, false, Telemetry::REASON_ENV},
        {{{"QZT_TELEMETRY_OFF", "yes"}}, {"-s"}, false, false, false, Telemetry::REASON_SCRIPT},
        {{}, {}, true, true, true, Telemetry::REASON_WEBDRIVER},
        {{}, {}, true, true, false, Telemetry::REASON_DEBUG},
        {{{"TELEMETRY_DEBUG", "1"}}, {}, true, false, false, ""},
        {{{"TELEMETRY_DEBUG", "yes"}}, {}, true, false, false, Telemetry::REASON_DEBUG},
        {{}, {}, false, true, false, Telemetry::REASON_HEADLESS},
        {{{"TELEMETRY_DEBUG", "1"}}, {}, true, true, false, ""},
    };
    // The row is spelled out for the failure message, since the table has no names for its cases.
    for (const Case& c : cases) {
        std::string what;
        for (const auto& [k, v] : c.env) what += k + "=" + v + " ";
        for (const auto& a : c.args) what += a + " ";
        EXPECT_EQ(Telemetry::off_reason(c.env, c.args, c.debug, c.headless, c.webdriver), c.reason)
            << what << c.debug << c.headless << c.webdriver;
    }
}

TEST(Telemetry, NamesAreCheckedInOrder) {
    const std::string forty(40, 'a');
    struct Case {
        std::string name;
        std::string reason;
    };
    // Forty characters pass and 41 fail. The empty name is reported as a length fault, not a
    // character one, so length has to be checked first. Reserved names match by exact case, which
    // lets "Error" through, and a bare prefix such as "google_" is already refused.
    const Case cases[] = {
        {"day_start", ""},
        {forty, ""},
        {forty + "a", "length"},
        {"", "length"},
        {"1day", "characters"},
        {"day-start", "characters"},
        {"день", "characters"},
        {"_private", "characters"},
        {"error", "reserved name"},
        {"Error", ""},
        {"session_start", "reserved name"},
        {"ga_thing", "reserved prefix"},
        {"firebase_x", "reserved prefix"},
        {"google_", "reserved prefix"},
    };
    for (const Case& c : cases) EXPECT_EQ(Telemetry::validate_name(c.name), c.reason) << c.name;
}

TEST(Telemetry, ParametersAreCleanedInTheCallersOrder) {
    // Five of these entries must vanish: session_id, email, error, bad-key and gone. The four
    // others stay ahead of the p entries, because the cleaned result keeps insertion order.
    OrderedDict props = OrderedDict::object();
    props["session_id"] = "mine";  // a default key
    props["email"] = "a@b.c";      // private
    props["error"] = 1;            // reserved names hold for keys too
    props["bad-key"] = 1;
    props["gone"] = nullptr;       // skipped without using a place
    props["flag"] = true;
    props["ratio"] = 0.126;
    std::string long_text;
    for (int i = 0; i < 150; ++i) long_text += "ж";
    props["line"] = long_text;
    props["list"] = OrderedDict::array({1, 2});
    // Stops on the total size, not on i: nine entries are there already, so p0 to p20 are added to
    // make 30.
    for (int i = 0; props.size() < 30; ++i) props["p" + std::to_string(i)] = i;

    const OrderedDict out = Telemetry::clean_params(props);
    // The cap is 20 kept parameters, and rejected ones use no place: flag, ratio, line and list
    // take four, p0 to p15 the other sixteen, and p16 to p20 are cut.
    ASSERT_EQ(out.size(), 20u);
    std::vector<std::string> keys;
    for (auto it = out.begin(); it != out.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys[0], "flag");
    EXPECT_EQ(keys[3], "list");
    EXPECT_EQ(keys[4], "p0");
    EXPECT_EQ(keys.back(), "p15");
    // Values are converted as well as filtered: true becomes 1, 0.126 is rounded to two decimals,
    // and the list becomes compact JSON text. The text is cut by code points, so 150 letters of
    // two bytes each shrink from 300 bytes to 200; a cut at 100 bytes would keep only 50 letters.
    EXPECT_EQ(out["flag"], 1);
    EXPECT_DOUBLE_EQ(out["ratio"].get<double>(), 0.13);
    EXPECT_EQ(out["line"].get<std::string>(), long_text.substr(0, 200)) << "100 code points, 2 bytes each";
    EXPECT_EQ(out["list"], "[1,2]");
}

TEST(Telemetry, ThePackagedConfigMustBeComplete) {
    struct Case {
        const char* file;
        bool usable;
        const char* build;
    };
    // Only the first row is usable: the spaces around its id are trimmed and its numeric build
    // comes back as the text "42". A host must be a bare name, so one with a scheme, port or path
    // is refused. A build of 0 or none at all reads as "dev".
    const Case cases[] = {
        {R"({"measurement_id":" G-ABC ","api_secret":"x","host":"collect.example.org","build":42})", true, "42"},
        {R"({"measurement_id":"","api_secret":"","host":"","build":0})", false, "dev"},
        {R"({"measurement_id":"G-ABC","api_secret":"PLACEHOLDER_SECRET","host":"h.org"})", false, "dev"},
        {R"({"measurement_id":"UA-1","api_secret":"x","host":"h.org"})", false, "dev"},
        {R"({"measurement_id":"G-ABC","api_secret":"x","host":""})", false, "dev"},
        {R"({"measurement_id":"G-ABC","api_secret":"x","host":"evil.org/path?"})", false, "dev"},
        {R"({"measurement_id":"G-ABC","api_secret":"x","host":"http://127.0.0.1:9"})", false, "dev"},
        {R"(["G-ABC"])", false, "dev"},
        {"not json", false, "dev"},
    };
    for (const Case& c : cases) {
        // A rig for each row writes the text as the packaged file and points Resources at it. Its
        // destructor restores the default root, which is why the load after the loop sees the
        // repository's copy.
        TelemetryRig rig(0, std::string(c.file));
        const OrderedDict config = Telemetry::load_config();
        EXPECT_EQ(!config.empty(), c.usable) << c.file;
        EXPECT_EQ(Telemetry::read_build(), c.build) << c.file;
        if (c.usable) {
            EXPECT_EQ(config["measurement_id"], "G-ABC");
        }
    }
    // The repository's own copy is empty: off.
    EXPECT_TRUE(Telemetry::load_config().empty());
    TelemetryRig missing;
    // TELEMETRY_DEBUG is passed to lift the headless reason, which would otherwise be reported
    // before the lack of a config.
    Telemetry::boot({{"TELEMETRY_DEBUG", "1"}});
    EXPECT_EQ(Telemetry::why_off(), Telemetry::REASON_NO_CONFIG);
    EXPECT_FALSE(Telemetry::is_on());
}

TEST(Telemetry, CaptureReplayGivesTheExactUrlAndBody) {
    TelemetryRig rig;
    Telemetry::start_capture();
    ASSERT_EQ(Telemetry::sink(), Telemetry::Sink::Capture);
    // Gives the body below its times: 1.5 s of play is engagement_time_msec 1500, and the start of
    // 1750000000 s plus 1.5 s is 1750000001500000 microseconds. The session_id stays at the start
    // second.
    TelemetryRig::advance(1.5);
    Telemetry::event("day_start", OrderedDict{{"mode", "day"}, {"day", 1}, {"bleep", false}, {"email", "x"}});
    // The space makes the name invalid, so the event is dropped and one capture remains. Captured
    // events are kept apart from the queue, which stays empty.
    Telemetry::event("bad name");
    ASSERT_EQ(Telemetry::captured().size(), 1u);
    EXPECT_EQ(Telemetry::queued(), 0u);

    // The config is supplied only at replay. Its secret contains an ampersand, which has to appear
    // as %26 or it would split the query into another parameter.
    const std::vector<Telemetry::Post> posts = Telemetry::replay_capture(test_collect_config());
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].url, "https://collect.example.org/mp/collect?measurement_id=G-TEST123&api_secret=s3cr%26t");
    // Compared as text, so key order counts too: the caller's parameters come first, then the
    // added defaults. The email is gone and bleep has become 0.
    EXPECT_EQ(posts[0].body,
              "{\"client_id\":\"ca97e000ca97e000ca97e000ca97e000\",\"non_personalized_ads\":true,\"events\":["
              "{\"name\":\"day_start\",\"params\":{\"mode\":\"day\",\"day\":1,\"bleep\":0,"
              "\"session_id\":\"1750000000\",\"engagement_time_msec\":1500,\"build\":\"dev\","
              "\"platform\":\"linux\",\"lang\":\"ru\"},\"timestamp_micros\":1750000001500000}]}");
    EXPECT_FALSE(rig.files.exists(Telemetry::STATE_NAME)) << "capture mode writes no state";
}

TEST(Telemetry, TheQueueKeepsTheNewest200AndFlushesInBatches) {
    LogCapture quiet;
    // Port 9 is never contacted: rig.boot() installs a poster that only records URL and body in
    // rig.posts.
    TelemetryRig rig(9);
    rig.boot();
    ASSERT_TRUE(Telemetry::sending()) << Telemetry::why_off();
    // Events 0 to 200 are one more than fits, so event 0 is pushed out and the first batch begins
    // at 1.
    for (int i = 0; i < 201; ++i) Telemetry::event("tick", OrderedDict{{"i", i}});
    EXPECT_EQ(Telemetry::queued(), 200u);
    const std::string first = Telemetry::take_batch();
    // The comma in the search text matters: without it, 1 would also match 10 to 19.
    EXPECT_NE(first.find("{\"i\":1,"), std::string::npos) << "the oldest was pushed out";
    EXPECT_EQ(first.find("{\"i\":0,"), std::string::npos);

    while (Telemetry::queued() > 0) Telemetry::take_batch();
    // With the queue drained, 60 events have to leave in one flush as 25, 25 and 10.
    for (int i = 0; i < 60; ++i) Telemetry::event("tick", OrderedDict{{"i", i}});
    Telemetry::flush();
    EXPECT_EQ(Telemetry::queued(), 0u);
    ASSERT_EQ(rig.posts.size(), 3u);
    // Counts on across the three batches, so an event lost, repeated or out of order at a batch
    // boundary shows up as a mismatch.
    int next = 0;
    for (size_t b = 0; b < 3; ++b) {
        EXPECT_EQ(rig.posts[b].url.rfind("http://127.0.0.1:9/mp/collect?measurement_id=G-TEST123&", 0), 0u);
        const OrderedDict body = OrderedDict::parse(rig.posts[b].body);
        ASSERT_EQ(body["events"].size(), b < 2 ? 25u : 10u);
        for (const auto& e : body["events"]) {
            EXPECT_EQ(e["params"]["i"], next++);
            EXPECT_EQ(e["params"]["debug_mode"], 1) << "verbose runs mark their events";
        }
    }
}

TEST(Telemetry, SwitchesKeepItOffForTheWholeRun) {
    TelemetryRig rig(9);
    // Both variables are set, and the off switch wins. The second boot leaves it out and must
    // still report the first boot's reason, because the decision is made once a run.
    Telemetry::boot({{"QZT_TELEMETRY_OFF", "1"}, {"TELEMETRY_DEBUG", "1"}});
    EXPECT_EQ(Telemetry::why_off(), Telemetry::REASON_ENV);
    Telemetry::boot({{"TELEMETRY_DEBUG", "1"}});  // a second boot does nothing
    EXPECT_EQ(Telemetry::why_off(), Telemetry::REASON_ENV);
    Telemetry::event("tick");
    EXPECT_EQ(Telemetry::queued(), 0u);
    Telemetry::set_shared(false);
    Telemetry::set_shared(true);  // the choice never lifts a switch
    EXPECT_FALSE(Telemetry::is_on());
    ConfigFile cfg;
    cfg.load(rig.files, Telemetry::STATE_NAME);
    EXPECT_FALSE(cfg.has_key("telemetry", "install_id")) << "a switched-off run makes no id";
}

TEST(Telemetry, ASecondRunKeepsTheIdAndCountsTheSession) {
    LogCapture quiet;
    TelemetryRig rig(9);
    rig.boot();
    ASSERT_EQ(Telemetry::session_number(), 1);
    ConfigFile cfg;
    ASSERT_TRUE(cfg.load(rig.files, Telemetry::STATE_NAME));
    const std::string id = cfg.get_string("telemetry", "install_id");
    // The id is 32 lowercase hex digits, made at the first boot and stored together with the
    // session count.
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(cfg.get_int("telemetry", "sessions"), 1);

    // Clears the run's state but not the folder. The rig's files and test config are still in
    // force, so the next boot finds the stored id and raises the count from 1 to 2.
    Telemetry::reset_for_testing();  // the next run
    rig.boot();
    ASSERT_TRUE(cfg.load(rig.files, Telemetry::STATE_NAME));
    EXPECT_EQ(cfg.get_string("telemetry", "install_id"), id);
    EXPECT_EQ(cfg.get_int("telemetry", "sessions"), 2);
    EXPECT_EQ(Telemetry::install_id(), id);

    // A player who opted out before the first run leaves no id behind.
    TelemetryRig fresh(9);
    // Opting out comes before boot, so the load below finds a file holding the choice, and boot
    // must not add an id to it.
    Telemetry::set_shared(false);
    fresh.boot();
    EXPECT_EQ(Telemetry::why_off(), Telemetry::REASON_OPTED_OUT);
    ASSERT_TRUE(cfg.load(fresh.files, Telemetry::STATE_NAME));
    EXPECT_FALSE(cfg.has_key("telemetry", "install_id"));
}

TEST(Telemetry, OptingOutSendsOneLastEventAndOptingInStartsTheNextSession) {
    LogCapture quiet;
    TelemetryRig rig(9);
    rig.boot();
    // The fraction is there to show that seconds are cut, not rounded: 42.7 is reported as 42.
    TelemetryRig::advance(42.7);
    Telemetry::set_shared(false);
    // No flush is called here: set_shared(false) has to send the last event itself, before sending
    // stops. It is alone in the body because boot queues no event of its own.
    ASSERT_EQ(rig.posts.size(), 1u);
    const OrderedDict body = OrderedDict::parse(rig.posts[0].body);
    ASSERT_EQ(body["events"].size(), 1u);
    EXPECT_EQ(body["events"][0]["name"], "telemetry_off");
    EXPECT_EQ(body["events"][0]["params"]["seconds"], 42);
    EXPECT_EQ(Telemetry::why_off(), Telemetry::REASON_OPTED_OUT);
    Telemetry::event("tick");
    Telemetry::flush();
    EXPECT_EQ(rig.posts.size(), 1u) << "nothing after the opt-out";

    // Opting in takes effect without another boot, and counts as session 2 within the same run.
    Telemetry::set_shared(true);
    EXPECT_TRUE(Telemetry::sending());
    EXPECT_EQ(Telemetry::session_number(), 2);

    // An opt-out that cannot be written still holds for the run.
    rig.files.fail_at_step_for_testing(UserFiles::WriteStep::Rename);
    // The rename fails, so the file still holds the earlier opt-in. shared() has to answer from
    // the choice kept in memory, and the failure is logged.
    Telemetry::set_shared(false);
    EXPECT_FALSE(Telemetry::shared());
    EXPECT_FALSE(Telemetry::is_on());
    EXPECT_GE(quiet.count_containing("Telemetry: cannot store the statistics choice"), 1);
}

TEST(Telemetry, PausesFoldTheSessionTimeAndALongAbsenceStartsANewSession) {
    LogCapture quiet;
    TelemetryRig rig(9);
    rig.boot();
    // The session id is the whole second at which the session began, as text. The cast drops the
    // decimals that to_string would print for a double.
    const std::string first_id = std::to_string(static_cast<long long>(TELEMETRY_TEST_START));
    TelemetryRig::advance(10.0);
    Telemetry::app_paused();
    const double at_pause = Telemetry::session_seconds();
    EXPECT_DOUBLE_EQ(at_pause, 10.0);
    // One second short of the 1800 s limit, so the resume below continues session 1. The second
    // pause further down lasts exactly 1800 s, which already counts as a long absence.
    TelemetryRig::advance(1799.0);
    EXPECT_DOUBLE_EQ(Telemetry::session_seconds(), at_pause) << "paused time does not count";
    Telemetry::event("tick");
    // Drops anything posted so far, so the single post expected below is the one with the tick
    // logged during the pause.
    rig.posts.clear();
    Telemetry::app_paused();  // already paused: no second flush
    EXPECT_FALSE(Telemetry::app_resumed());  // 1799 s: the same session
    EXPECT_EQ(Telemetry::session_number(), 1);
    Telemetry::flush();
    ASSERT_EQ(rig.posts.size(), 1u);
    // Held by value, because the parsed document is a temporary that is gone at the end of the
    // statement.
    const OrderedDict paused_event = OrderedDict::parse(rig.posts[0].body)["events"][0]["params"];
    // An event logged while paused carries 1 ms, not 0, nor the 10 s before the pause, nor the
    // 1799 s spent away.
    EXPECT_EQ(paused_event["engagement_time_msec"], 1);
    EXPECT_EQ(paused_event["session_id"], first_id);

    TelemetryRig::advance(5.0);
    Telemetry::app_paused();
    TelemetryRig::advance(1800.0);
    EXPECT_TRUE(Telemetry::app_resumed());
    EXPECT_EQ(Telemetry::session_number(), 2);
    EXPECT_DOUBLE_EQ(Telemetry::session_seconds(), 0.0);
    // Engagement starts from zero in the new session, so these three seconds give 3000, with
    // nothing carried over from the 5 s played before the pause.
    TelemetryRig::advance(3.0);
    Telemetry::event("tick");
    Telemetry::flush();
    const OrderedDict later = OrderedDict::parse(rig.posts.back().body)["events"][0]["params"];
    EXPECT_NE(later["session_id"], first_id);
    EXPECT_EQ(later["engagement_time_msec"], 3000);
    // A resume with no pause before it must report no new session.
    EXPECT_FALSE(Telemetry::app_resumed()) << "not paused";
}
