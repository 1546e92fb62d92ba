// timer_registry_test.cpp: tree timers and Timer nodes as frame counters; scene factories.
#include "engine/core/log.h"
#include "engine/core/scene_registry.h"
#include "engine/core/scene_tree.h"
#include "engine/core/timer.h"

#include <gtest/gtest.h>

#include <memory>

// Drives a SceneTree by hand with fixed frame lengths and counts how often timers fire, first for
// timers created on the tree itself, then for Timer nodes under its root. Time moves only through
// process_frame, so the expected counts follow from adding up frame times, scale and pauses. The
// last test needs no tree: it checks that scene factories are found by path, with LogCapture
// counting the warnings.
TEST(SceneTreeTimer, CountsScaledTimeAndHonoursThePause) {
    SceneTree tree;
    int plain = 0, always = 0, real = 0;
    tree.create_timer(1.0)->timeout.connect(nullptr, [&] { ++plain; });
    tree.create_timer(1.0, true)->timeout.connect(nullptr, [&] { ++always; });
    tree.create_timer(1.0, false, true)->timeout.connect(nullptr, [&] { ++real; });
    tree.set_time_scale(0.5);
    // The unscaled timer sees the full 1.0 and fires; the other two have counted 0.5 and have 0.5
    // left.
    tree.process_frame(1.0);  // 0.5 scaled
    EXPECT_EQ(real, 1);
    EXPECT_EQ(plain + always, 0);
    tree.set_paused(true);
    // Another 0.5 of scaled time ends the timer that ignores the pause, while the plain one keeps
    // its remaining 0.5.
    tree.process_frame(1.0);
    EXPECT_EQ(always, 1);
    EXPECT_EQ(plain, 0);
    tree.set_paused(false);
    tree.process_frame(1.0);
    // The plain timer already ran out in the frame before; this extra one would expose a second
    // firing.
    tree.process_frame(1.0);
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(always + real, 2);  // one-shot: each fired once
}

TEST(TimerNode, RepeatsWithoutDriftAndStopsWhenOneShot) {
    SceneTree tree;
    LogCapture capture;
    auto* repeat = tree.get_root()->make_child<Timer>("repeat");
    repeat->set_wait_time(0.3);
    repeat->set_autostart(true);  // took effect on ready, when added
    auto* once = tree.get_root()->make_child<Timer>("once");
    once->set_one_shot(true);
    once->start(0.25);
    int repeats = 0, onces = 0;
    repeat->timeout.connect(nullptr, [&] { ++repeats; });
    once->timeout.connect(nullptr, [&] { ++onces; });
    EXPECT_TRUE(repeat->is_stopped());  // autostart was set after ready
    repeat->start();
    // The repeating timer fires at 0.3, 0.6 and 0.9, and the last 0.1 leaves 0.2 of the next
    // round. The 0.25 timer ends on the third step.
    for (int i = 0; i < 10; ++i) tree.process_frame(0.1);  // 1.0 s
    EXPECT_EQ(repeats, 3);
    EXPECT_NEAR(repeat->get_time_left(), 0.2, 1e-9);
    EXPECT_EQ(onces, 1);
    EXPECT_TRUE(once->is_stopped());

    // A rejected wait time leaves the old 0.3 in place and logs one warning.
    repeat->set_wait_time(-1.0);
    EXPECT_DOUBLE_EQ(repeat->get_wait_time(), 0.3);
    EXPECT_EQ(capture.count_containing("Timer: wait time of 'repeat' must be positive"), 1);

    auto auto_timer = std::make_unique<Timer>("auto");
    auto_timer->set_autostart(true);
    Timer* started = tree.get_root()->add_child(std::move(auto_timer));
    EXPECT_FALSE(started->is_stopped());
}

TEST(SceneRegistry, InstantiatesByPathAndWarnsOnUnknown) {
    LogCapture capture;
    SceneRegistry scenes;
    scenes.register_scene("scenes/ui/hud", [] { return std::make_unique<Node>("Hud"); });
    // A factory that returns null is reported just like a path that was never registered.
    scenes.register_scene("scenes/broken", [] { return std::unique_ptr<Node>(); });
    EXPECT_TRUE(scenes.has("scenes/ui/hud"));
    std::unique_ptr<Node> a = scenes.instantiate("scenes/ui/hud");
    std::unique_ptr<Node> b = scenes.instantiate("scenes/ui/hud");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a.get(), b.get());  // a fresh tree every time
    EXPECT_EQ(a->get_name(), "Hud");
    EXPECT_EQ(scenes.instantiate("scenes/ui/nope"), nullptr);
    EXPECT_EQ(scenes.instantiate("scenes/broken"), nullptr);
    EXPECT_EQ(capture.count_containing("SceneRegistry: unknown scene 'scenes/ui/nope'"), 1);
    EXPECT_EQ(capture.count_containing("SceneRegistry: unknown scene 'scenes/broken'"), 1);
    // Registering a path again warns, but the newer factory wins.
    scenes.register_scene("scenes/ui/hud", [] { return std::make_unique<Node>("Hud2"); });
    EXPECT_EQ(capture.count_containing("registered twice"), 1);
    EXPECT_EQ(scenes.instantiate("scenes/ui/hud")->get_name(), "Hud2");
}
