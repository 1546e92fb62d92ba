// The harness is how every scenario test drives the game: its clock, seed, input routing
// and the render-free boot must be exact, or scenario results drift from machine to machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/input/input_receiver.h"
#include "engine/platform/app.h"
#include "engine/testing/harness.h"
#include "engine/testing/headless_driver.h"
#include "engine/testing/standin_scene.h"
#include "tests/support/test_support.h"

namespace {

// Records every touch press it sees under its own name; optionally consumes them.
class Listener : public Node, public InputReceiver {
public:
    // The log is borrowed, not owned, so the vector has to outlive the node. Listeners in one tree
    // share a single vector, which makes its order the order of delivery across the whole tree.
    Listener(std::string name, std::vector<std::string>* log, bool consume = false) : log_(log), consume_(consume) {
        set_name(name);
    }
    void on_input(const InputEvent& e) override {
        // Anything but a touch press is dropped, so the release that ends a tap does not add the
        // same name a second time.
        if (e.type != InputEventType::ScreenTouch || !e.pressed) return;
        // The name goes in before the event is marked handled, so a consuming listener still shows
        // up, as the last entry.
        log_->push_back(get_name());
        if (consume_) set_input_handled();
    }

private:
    std::vector<std::string>* log_;
    bool consume_;
};

}  // namespace

TEST(Harness, FramesStepTheSimulatedClocksFromTheStartDate) {
    {
        // A delta of 0.02 keeps the sums short: 50 frames make 1 s, and half a second is 25
        // frames.
        Harness h({.delta = 0.02, .date = "2001-02-03T04:05:06Z"});
        ASSERT_TRUE(h.ok());
        const double start = static_cast<double>(clocks::unix_from_utc(2001, 2, 3, 4, 5, 6));
        EXPECT_TRUE(clocks::is_simulated());
        EXPECT_DOUBLE_EQ(clocks::unix_time(), start);
        h.step(50);
        // 50 * 0.02 s is 1000 ms, compared as a whole number: a rounding loss that left the clock
        // at 999 would fail here.
        EXPECT_EQ(clocks::ticks_msec(), 1000u);
        // Near 9.8e8 seconds neighbouring doubles lie about 1.2e-7 apart, so a tolerance of 1e-9
        // lets nothing but the exact value through.
        EXPECT_NEAR(clocks::unix_time(), start + 1.0, 1e-9);
        EXPECT_EQ(h.tree().get_frame_count(), 50u);
        EXPECT_NEAR(h.time(), 1.0, 1e-9);
        EXPECT_DOUBLE_EQ(h.app().get_real_delta(), 0.02);
        // Seconds are turned into whole frames: 0.5 / 0.02 = 25, on top of the 50 already run.
        h.step_seconds(0.5);
        EXPECT_EQ(h.tree().get_frame_count(), 75u);
        EXPECT_NEAR(h.app().get_fps(), 50.0, 1e-6);  // measured on the simulated clock
        // The time scale slows the game's delta, 0.02 * 0.5 = 0.01, while the real delta stays at
        // the frame's own length.
        h.tree().set_time_scale(0.5);
        h.step(1);
        EXPECT_DOUBLE_EQ(h.app().get_delta(), 0.01);
        EXPECT_DOUBLE_EQ(h.app().get_real_delta(), 0.02);
    }
    // The harness lives in the inner block so that its destructor has run by now; a simulated
    // clock left on would leak into whatever runs next in this process.
    EXPECT_FALSE(clocks::is_simulated());
}

TEST(Harness, TheGlobalRandomIsSeededTheSameEveryRun) {
    uint32_t first = 0;
    {
        // The first harness is gone before the second starts, and the generator is shared by both.
        // Equal first draws therefore show that starting a harness resets it instead of carrying
        // on with the old stream.
        Harness h;
        first = global_random().next_u32();
    }
    Harness again;
    EXPECT_EQ(global_random().next_u32(), first);
}

TEST(Harness, InputReachesReceiversLastChildFirstUntilOneHandlesIt) {
    // Declared before the harness, so it is destroyed after the tree whose listeners point at it.
    std::vector<std::string> log;
    // The harness takes a function that builds the scene, not a finished scene; the returned root
    // shows up under /root by its own name, here /root/Main.
    auto make = [&] {
        auto root = std::make_unique<Listener>("Main", &log);
        auto* a = root->make_child<Listener>("A", &log);
        a->make_child<Listener>("A1", &log);
        a->make_child<Listener>("A2", &log);
        root->make_child<Node>("Plain");  // not a receiver: skipped
        root->make_child<Listener>("B", &log);
        return root;
    };
    Harness h({.scene = make});
    ASSERT_TRUE(h.ok());
    h.tap({0.5f, 0.5f});
    h.step(1);
    // Children come before their parent and later siblings before earlier ones: B first, then A's
    // branch as A2, A1, A, and Main at the very end.
    EXPECT_EQ(log, (std::vector<std::string>{"B", "A2", "A1", "A", "Main"}));

    log.clear();
    // Added last, Top is asked before A2 and A1. B belongs to a later branch and still hears the
    // press first; once Top handles it, A2, A1, A and Main get nothing.
    h.find("/root/Main/A")->add_child(std::make_unique<Listener>("Top", &log, /*consume=*/true));
    h.step(5);
    h.tap({0.5f, 0.5f});
    h.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"B", "Top"}));

    log.clear();
    h.find("/root/Main/B")->set_process_mode(Node::ProcessMode::Disabled);
    h.tree().set_paused(true);
    // Top sits ahead of A2 and would swallow the press if it were awake, so A2 being heard also
    // proves that the pause reaches Top.
    h.find("/root/Main/A/A2")->set_process_mode(Node::ProcessMode::Always);
    h.step(5);
    h.tap({0.5f, 0.5f});
    h.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"A2"}));  // everything else waits for the pause
}

TEST(Harness, TheStandInBootsWithoutGlAndReportsTheBrokenSelfTestFile) {
    // Started before the harness so that warnings given while the scene boots are counted too.
    LogCapture capture;
    Harness h({.scene = [] { return std::make_unique<StandinScene>(); }, .res_root = test_res_dir()});
    ASSERT_TRUE(h.ok());
    h.step(30);
    auto* standin = h.find_as<StandinScene>("/root/Standin");
    // An assert, because the pointer is used right below and a failed lookup must end the test
    // here.
    ASSERT_NE(standin, nullptr);
    // 30 frames are taken as 0.5 s, so a harness given no delta steps by 1/60 s.
    EXPECT_NEAR(standin->get_angle(), StandinScene::turn_rate * 0.5, 1e-9);
    EXPECT_FALSE(standin->is_drawing());
    // One warning after 30 frames: the file is not tried and reported again on each of them.
    EXPECT_EQ(capture.count_containing("StandinScene: data/selftest_broken.json is not valid JSON"), 1);

    const Dict dump = h.dump();
    EXPECT_EQ(dict::get_int(dump, "frames", 0), 30);
    EXPECT_EQ(dict::get_string(dump, "backend"), "headless");
    // The fallback is the opposite of what is expected, so a dump that lacks the key fails instead
    // of passing by default. The other fallbacks in this test are picked the same way.
    EXPECT_FALSE(dict::get_bool(dump, "gl", true));
    EXPECT_TRUE(dict::get_bool(dict::get_object(dump, "standin"), "selftest_refused_broken_json", false));
    const Dict warnings = dict::get_array(dump, "warnings");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].get<std::string>().find("selftest_broken.json"), std::string::npos);
    const Dict tree = dict::get_array(dump, "tree");
    // The dump lists the tree as a flat array of node paths, so a plain search is enough.
    EXPECT_NE(std::find(tree.begin(), tree.end(), "/root/Standin"), tree.end());
}

TEST(Harness, WindowAndLifecycleNotices) {
    Harness h;
    ASSERT_TRUE(h.ok());
    App& app = h.app();
    // All handlers append to one vector, so the comparison at the end checks the order across
    // signals and that nothing fired twice.
    std::vector<std::string> seen;
    app.window_resized.connect(nullptr, [&](glm::ivec2 s) { seen.push_back(str_printf("resized %dx%d", s.x, s.y)); });
    app.focus_lost.connect(nullptr, [&] { seen.push_back("focus lost"); });
    app.focus_entered.connect(nullptr, [&] { seen.push_back("focus back"); });
    app.app_paused.connect(nullptr, [&] { seen.push_back("paused"); });
    app.app_resumed.connect(nullptr, [&] { seen.push_back("resumed"); });
    app.back_requested.connect(nullptr, [&] { seen.push_back("back"); });
    app.close_requested.connect(nullptr, [&] { seen.push_back("close"); });
    app.mouse_exited.connect(nullptr, [&] { seen.push_back("mouse out"); });

    app.set_window_size({640, 480});
    app.set_window_size({640, 480});  // no change, no notice
    EXPECT_EQ(app.get_window_size(), glm::ivec2(640, 480));
    // Pressed and not released: finger 0 is still down when the focus goes.
    h.press({0.5f, 0.5f});
    h.step(1);
    EXPECT_TRUE(h.input().is_touch_pressed(0));
    app.backend_focus(false);
    // No frame is stepped in between, so the touch has to be let go within the focus call itself.
    EXPECT_FALSE(h.input().is_touch_pressed(0));  // its release will never come
    // A repeat of the same state; the expected list holds a single "focus lost".
    app.backend_focus(false);
    app.backend_focus(true);
    app.backend_paused(true);
    app.backend_paused(false);
    app.backend_back_request();
    // No handler listens for the pointer coming in, so these two calls add one entry, "mouse out".
    app.backend_mouse_inside(true);
    app.backend_mouse_inside(false);
    EXPECT_FALSE(app.has_display());
    EXPECT_FALSE(app.is_quitting());
    // With auto accept off a close request is still announced but does not quit the app. With it
    // on, the same request does both, which is why "close" is expected twice.
    app.set_auto_accept_quit(false);
    app.backend_close_request();
    EXPECT_FALSE(app.is_quitting());
    app.set_auto_accept_quit(true);
    app.backend_close_request();
    EXPECT_TRUE(app.is_quitting());
    // False tells the loop that drives the app to stop.
    EXPECT_FALSE(app.step_frame());
    EXPECT_EQ(seen, (std::vector<std::string>{"resized 640x480", "focus lost", "focus back", "paused", "resumed", "back",
                                              "mouse out", "close", "close"}));
}

TEST(HeadlessDriver, ParsesItsFlagsAndRefusesBadOnes) {
    const DriverArgs ok = parse_driver_args({"--headless", "--frames", "120", "--delta", "0.02", "--grab", "60:f.png",
                                             "--grab", "120:g.png", "--dump", "d.json", "--date",
                                             "1985-07-01T12:00:00Z", "--user-dir", "u", "--hitch", "--size", "320x200", "--audio", "null",
                                             "--count", "100:110", "--draw-from", "50"});
    // An empty error is the sign of success; the options are read after that.
    ASSERT_TRUE(ok.error.empty()) << ok.error;
    const DriverOptions& o = ok.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_DOUBLE_EQ(o.delta, 0.02);
    // Grabs keep their command line order, each split at the colon into frame and path. The second
    // one, at 120, sits on the last frame, which is allowed; one frame later is refused, as in the
    // 101 of 100 row below.
    ASSERT_EQ(o.grabs.size(), 2u);
    EXPECT_EQ(o.grabs[0].first, 60);
    EXPECT_EQ(o.grabs[1].second, "g.png");
    EXPECT_EQ(o.dump_path, "d.json");
    EXPECT_EQ(o.user_dir, "u");
    // Minutes and seconds may be left out of the call and count as zero.
    EXPECT_DOUBLE_EQ(o.start_unix, static_cast<double>(clocks::unix_from_utc(1985, 7, 1, 12)));
    EXPECT_EQ(o.size, glm::ivec2(320, 200));
    EXPECT_TRUE(o.audio_null);
    EXPECT_EQ(o.count_from, 100);
    // The count has to end before the last frame: 110 of 120 passes, while 100 of 100 is among the
    // refusals below.
    EXPECT_EQ(o.count_to, 110);
    // Drawing from frame 50 is accepted because the earliest grab is at 60; a grab at 40 would ask
    // for a frame that was not drawn.
    EXPECT_EQ(o.draw_from, 50);
    // A flag that is not one of the driver's own is no error: it is handed on to the game.
    EXPECT_EQ(o.user_args, (std::vector<std::string>{"--hitch"}));

    const DriverArgs defaults = parse_driver_args({"--headless"});
    EXPECT_DOUBLE_EQ(defaults.options.delta, 1.0 / 60.0);
    EXPECT_FALSE(defaults.options.audio_null);
    // The default start is a fixed date, not today, so runs without --date begin at the same
    // moment.
    EXPECT_DOUBLE_EQ(defaults.options.start_unix, static_cast<double>(clocks::unix_from_utc(1985, 6, 1, 9)));

    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // Each row holds one flaw, and the reason is a part of the message, so the wording around it
    // can change freely. Ranges are tried from both sides, as with a delta of 0 and of 2.
    const Case bad[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "--frames needs a whole number"},
        {{"--frames", "0"}, "--frames needs a whole number"},
        {{"--delta", "0"}, "--delta needs seconds"},
        {{"--delta", "2"}, "--delta needs seconds"},
        {{"--grab", "f.png"}, "--grab needs FRAME:PATH.png"},
        {{"--grab", "10:"}, "--grab needs FRAME:PATH.png"},
        {{"--frames", "100", "--grab", "101:f.png"}, "after the last frame (100)"},
        {{"--date", "yesterday"}, "--date needs"},
        {{"--size", "10x10"}, "--size needs"},
        {{"--audio", "sdl"}, "--audio takes only 'null'"},
        {{"--audio"}, "--audio needs a value"},
        {{"--count", "20"}, "--count needs FROM:TO"},
        {{"--count", "30:20"}, "--count needs FROM:TO"},
        {{"--frames", "100", "--count", "10:100"}, "--count must end before the last frame (100)"},
        {{"--draw-from", "0"}, "--draw-from needs a frame number"},
        {{"--draw-from", "50", "--grab", "40:f.png"}, "comes before --draw-from 50"},
    };
    for (const Case& c : bad) {
        const DriverArgs r = parse_driver_args(c.args);
        // Arguments accepted by mistake leave the error empty, the reason is not found in it, and
        // the row fails as well. Printing args[0] needs at least one argument in each row.
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.args[0] << " -> '" << r.error << "'";
    }
}
