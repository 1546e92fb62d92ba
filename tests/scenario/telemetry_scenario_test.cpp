// The statistics in the booted game: the app-wide telemetry node posts to a test collector on
// 127.0.0.1 (the harness run is headless, so the test config passes TELEMETRY_DEBUG=1); a
// second run keeps the install id and counts two sessions; a close request sends a quit point.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"
#include "engine/platform/config_file.h"
#include "engine/platform/engine_services.h"
#include "engine/platform/http_client.h"
#include "engine/platform/user_files.h"
#include "engine/testing/harness.h"
#include "game/main/app_objects.h"
#include "tests/game/analytics/telemetry_support.h"
#include "tests/support/loopback_collector.h"

TEST(TelemetryScenario, ASecondRunKeepsTheInstallIdAndCountsTwoSessions) {
    LogCapture quiet;
    LoopbackCollector collector;
    TelemetryRig rig(collector.port());
    Telemetry::set_files(nullptr);  // the game's own user folder
    TempDir user;
    std::string first_id;
    for (int run = 1; run <= 2; ++run) {
        Telemetry::reset_for_testing();  // a new process
        Harness h({.scene =
                       [] {
                           make_app_objects(engine_services().app->get_tree());
                           return std::make_unique<Node>("Main");
                       },
                   .user_dir = user.str(),
                   .res_root = test_res_dir()});
        ASSERT_TRUE(h.ok());
        ASSERT_NE(h.find("/root/Telemetry/PlayWatch"), nullptr);
        EXPECT_TRUE(Telemetry::sending()) << Telemetry::why_off();
        h.step_seconds(10.2);
        ASSERT_TRUE(step_until([&] { h.step(); }, [&] { return collector.count() >= static_cast<size_t>(2 * run - 1); }));
        const OrderedDict body = OrderedDict::parse(collector.requests().back().body);
        EXPECT_EQ(body["events"][0]["name"], "play_session_start");
        EXPECT_EQ(body["events"][0]["params"]["session_n"], run);
        if (run == 1) first_id = body["client_id"];
        EXPECT_EQ(body["client_id"], first_id);

        // A close request queues the quit point and flushes before the app quits.
        h.app().backend_close_request();
        ASSERT_TRUE(step_until([] { HttpClient::get().poll(); },
                               [&] { return collector.count() >= static_cast<size_t>(2 * run); }));
        const OrderedDict last = OrderedDict::parse(collector.requests().back().body);
        EXPECT_EQ(last["events"][0]["name"], "quit_point");
    }
    ConfigFile cfg;
    UserFiles files(user.str());
    ASSERT_TRUE(cfg.load(files, Telemetry::STATE_NAME));
    EXPECT_EQ(cfg.get_string("telemetry", "install_id"), first_id);
    EXPECT_EQ(cfg.get_int("telemetry", "sessions"), 2);
}
