// The telemetry node against a collector on 127.0.0.1: JSON posts, at most two in flight,
// hung posts cancelled after 15 s, nothing after an opt-out; the periodic flush, going away
// and coming back, and a long absence starting a new session.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/http_client.h"
#include "game/analytics/play_watch.h"
#include "game/analytics/telemetry_node.h"
#include "game/meta/run_state.h"
#include "tests/game/analytics/telemetry_support.h"
#include "tests/support/loopback_collector.h"

namespace {

struct NodeRig {
    LogCapture log;
    LoopbackCollector collector;
    TelemetryRig rig;
    HttpClient client;
    SceneTree tree;
    TelemetryNode* node = nullptr;
    std::vector<std::string> bodies;  // with record(): what flushes handed over

    explicit NodeRig(bool hang = false, bool configured = true) : collector(hang), rig(configured ? collector.port() : 0) {
        tree.add_app_object(std::make_unique<RunState>())->set_name("Run");
        auto made = std::make_unique<TelemetryNode>();
        made->set_http_client(&client);
        node = tree.add_app_object(std::move(made));
    }
    void frame(double seconds = 1.0 / 60.0) {
        TelemetryRig::advance(seconds);
        client.poll();
        tree.process_frame(seconds);
    }
    // Takes the flushes over from the node's poster, to read what they hold.
    void record() {
        Telemetry::set_poster([this](const std::string&, const std::string& body) { bodies.push_back(body); });
    }
    std::vector<std::string> names_in(const std::string& body) const {
        std::vector<std::string> out;
        const OrderedDict parsed = OrderedDict::parse(body);
        for (const auto& e : parsed["events"]) out.push_back(e["name"]);
        return out;
    }
    void queue(int n) {
        for (int i = 0; i < n; ++i) Telemetry::event("tick", OrderedDict{{"i", i}});
    }
};

}  // namespace

TEST(TelemetryNode, PostsJsonAtMostTwoAtOnceAndCancelsHungOnes) {
    NodeRig r(/*hang=*/true);
    ASSERT_TRUE(Telemetry::sending()) << Telemetry::why_off();
    ASSERT_NE(r.node->get_watch(), nullptr);
    EXPECT_EQ(r.node->get_watch()->get_name(), "PlayWatch");
    r.queue(60);  // three batches
    Telemetry::flush();
    EXPECT_EQ(r.node->get_in_flight(), 2) << "the third batch is lost";
    ASSERT_TRUE(step_until([&] { r.client.poll(); }, [&] { return r.collector.count() == 2; }));
    for (const auto& req : r.collector.requests()) {
        EXPECT_EQ(req.head.rfind("POST /mp/collect?measurement_id=G-TEST123&api_secret=s3cr%26t HTTP/1.1", 0), 0u)
            << req.head;
        EXPECT_NE(req.head.find("Content-Type: application/json"), std::string::npos);
        const OrderedDict body = OrderedDict::parse(req.body);
        EXPECT_EQ(body["client_id"], Telemetry::install_id());
        EXPECT_EQ(body["events"].size(), 25u);
    }

    r.frame(14.9);
    EXPECT_EQ(r.node->get_in_flight(), 2);
    // Off now, yet what hangs is still reaped.
    Telemetry::set_shared(false);
    r.frame(0.2);
    EXPECT_EQ(r.node->get_in_flight(), 0);

    r.queue(3);
    Telemetry::flush();
    r.node->go_away();
    for (int i = 0; i < 3; ++i) r.frame(10.0);
    EXPECT_EQ(r.node->get_in_flight(), 0);
    EXPECT_EQ(r.collector.count(), 2u) << "nothing after the opt-out";
}

TEST(TelemetryNode, AFinishedPostIsLoggedAndFreed) {
    NodeRig r;
    r.queue(1);
    Telemetry::flush();
    ASSERT_EQ(r.node->get_in_flight(), 1);
    r.frame(14.9);
    ASSERT_TRUE(step_until([&] { r.frame(); }, [&] { return r.node->get_in_flight() == 0; }));
    EXPECT_EQ(r.collector.count(), 1u);
    bool logged = false;
    for (const auto& line : r.log.lines()) logged |= line.text == "[telemetry] sent: result 0, HTTP 204";
    EXPECT_TRUE(logged);
    for (const auto& line : r.log.lines()) EXPECT_EQ(line.text.find("s3cr"), std::string::npos) << line.text;
}

TEST(TelemetryNode, FlushesEveryTenSecondsAndFollowsGoingAwayAndComingBack) {
    NodeRig r;
    r.record();
    r.frame();
    r.frame();  // two frames: the session is told
    r.frame(9.9);
    EXPECT_TRUE(r.bodies.empty());
    r.frame(0.2);
    ASSERT_EQ(r.bodies.size(), 1u);
    EXPECT_EQ(r.names_in(r.bodies[0]), (std::vector<std::string>{"play_session_start"}));

    // Going away queues one quit point before the pause's flush; again while away, nothing.
    r.node->go_away();
    r.node->go_away();
    ASSERT_EQ(r.bodies.size(), 2u);
    EXPECT_EQ(r.names_in(r.bodies[1]), (std::vector<std::string>{"quit_point"}));
    r.frame(31 * 60.0);
    r.node->come_back();
    EXPECT_EQ(Telemetry::session_number(), 2);
    r.frame(10.0);
    ASSERT_EQ(r.bodies.size(), 3u);
    const OrderedDict start = OrderedDict::parse(r.bodies[2])["events"][0];
    EXPECT_EQ(start["name"], "play_session_start");
    EXPECT_EQ(start["params"]["session_n"], 2);
}

TEST(TelemetryNode, OffItNeitherFlushesNorGoesAway) {
    NodeRig r(false, /*configured=*/false);
    EXPECT_EQ(Telemetry::why_off(), Telemetry::REASON_HEADLESS);
    r.record();
    for (int i = 0; i < 4; ++i) r.frame(10.0);
    r.node->go_away();
    r.node->come_back();
    EXPECT_TRUE(r.bodies.empty());
    EXPECT_EQ(r.collector.count(), 0u);
}

// A collector that refuses, hangs past the timeout, answers 500 or closes part way through
// its reply: every post ends (the hung one reaped), the game's frames run on, the queue never
// passes its cap however much is logged meanwhile, and no line of the log holds the secret.
TEST(TelemetryNode, ABrokenCollectorNeverHoldsTheGameUp) {
    using Reply = LoopbackCollector::Reply;
    struct Case {
        const char* name;
        std::optional<Reply> reply;  // none: nothing listens on the port
    };
    const Case cases[] = {{"refused", std::nullopt},
                          {"slow", Reply::Hang},
                          {"500", Reply::ServerError},
                          {"closed mid-body", Reply::CloseMidBody}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::unique_ptr<LoopbackCollector> collector;
        int port = 0;
        if (c.reply) {
            collector = std::make_unique<LoopbackCollector>(*c.reply);
            port = collector->port();
        } else {
            LoopbackCollector gone;  // a port that was just free and is closed again
            port = gone.port();
        }
        TelemetryRig rig(port);
        HttpClient client;
        SceneTree tree;
        tree.add_app_object(std::make_unique<RunState>())->set_name("Run");
        auto made = std::make_unique<TelemetryNode>();
        made->set_http_client(&client);
        TelemetryNode* node = tree.add_app_object(std::move(made));
        ASSERT_TRUE(Telemetry::sending()) << Telemetry::why_off();
        auto frame = [&](double seconds) {
            TelemetryRig::advance(seconds);
            client.poll();
            tree.process_frame(seconds);
        };
        // A minute of play logging far more than the queue holds, flushed every ten seconds.
        for (int i = 0; i < 600; ++i) {
            for (int k = 0; k < 3; ++k) Telemetry::event("tick", OrderedDict{{"i", i}});
            EXPECT_LE(Telemetry::queued(), Telemetry::MAX_QUEUE);
            frame(0.1);
            EXPECT_LE(node->get_in_flight(), 2);
        }
        // What is still out ends: answered, failed or, hung, cancelled after its 15 s.
        ASSERT_TRUE(step_until([&] { frame(0.5); }, [&] { return node->get_in_flight() == 0; }));
        if (collector) {
            EXPECT_GE(collector->count(), 1u);
        }
        EXPECT_TRUE(Telemetry::sending()) << "a broken collector does not switch statistics off";
        for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("s3cr"), std::string::npos) << line.text;
    }
}
