// The statistics switches: the player's choice in telemetry.cfg (kept beside the other
// writer's keys, read back in a later run, a broken file read as sharing on) and the pure
// off reasons in their order.
#include <gtest/gtest.h>

#include "engine/platform/config_file.h"
#include "engine/platform/user_files.h"
#include "game/analytics/telemetry.h"
#include "tests/support/test_support.h"

namespace {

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
    cfg.set_string("telemetry", "install_id", "0123456789abcdef0123456789abcdef");
    cfg.set_int("telemetry", "sessions", 7);
    ASSERT_TRUE(cfg.save(f.files, Telemetry::STATE_NAME));

    Telemetry::set_shared(false);
    EXPECT_FALSE(Telemetry::shared());
    // A later run reads the same file afresh.
    UserFiles again(f.dir.str());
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
    ASSERT_TRUE(f.files.write(Telemetry::STATE_NAME, "[privacy]\nshare_play_data = perhaps\n\x01garbage\n"));
    EXPECT_TRUE(Telemetry::shared());
    ASSERT_TRUE(f.files.write(Telemetry::STATE_NAME, "[privacy]\nshare_play_data=false\n"));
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

TEST(Telemetry, OffReasonsFirstMatchWins) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        std::vector<std::string> args;
        bool debug, headless, webdriver;
        std::string_view reason;
    };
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
    for (const Case& c : cases) {
        std::string what;
        for (const auto& [k, v] : c.env) what += k + "=" + v + " ";
        for (const auto& a : c.args) what += a + " ";
        EXPECT_EQ(Telemetry::off_reason(c.env, c.args, c.debug, c.headless, c.webdriver), c.reason)
            << what << c.debug << c.headless << c.webdriver;
    }
}
