// The tracker turns one finger into steps of at least 0.015 screen heights with a smoothed speed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/input/input_event.h"
#include "game/strike/swipe_tracker.h"

namespace {

struct Log {
    std::vector<std::string> events;
    std::vector<double> speeds;
    explicit Log(SwipeTracker& t) {
        t.swipe_started.connect(nullptr, [this](glm::vec2) { events.push_back("start"); });
        t.swipe_step.connect(nullptr, [this](glm::vec2, glm::vec2, double s) {
            events.push_back("step");
            speeds.push_back(s);
        });
        t.swipe_ended.connect(nullptr, [this] { events.push_back("end"); });
    }
    int count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

}  // namespace

TEST(SwipeTracker, StepsEveryMinimumTravelWithAWindowedSpeed) {
    struct Case {
        double screen_h;
        double step_px;  // per 60 Hz sample
        int samples;
        int steps;
        double speed;  // screen heights per second
    };
    // 0.006 sh per sample steps on every third sample; speed is resolution-free.
    const Case cases[] = {
        {1000.0, 6.0, 9, 3, 0.36},
        {2000.0, 12.0, 9, 3, 0.36},
        {1000.0, 20.0, 4, 4, 1.2},  // each sample is a step of its own
        {1000.0, 60.0, 1, 1, 3.6},  // a long drag is one long step, never subdivided
    };
    for (const Case& c : cases) {
        SwipeTracker t;
        Log log(t);
        t.begin({0.0f, 0.0f});
        for (int i = 0; i < c.samples; ++i)
            t.feed({0.0f, static_cast<float>(c.step_px * i)}, {0.0f, static_cast<float>(c.step_px * (i + 1))}, 1.0 / 60.0,
                   c.screen_h);
        EXPECT_EQ(log.count("step"), c.steps) << c.screen_h << " " << c.step_px;
        ASSERT_FALSE(log.speeds.empty());
        EXPECT_NEAR(log.speeds.back(), c.speed, 1e-6) << c.screen_h << " " << c.step_px;
    }
}

TEST(SwipeTracker, WindowKeepsTheNewestFiftyMilliseconds) {
    SwipeTracker t;
    t.begin({0, 0});
    // Slow samples, then three fast ones: at 60 Hz the window holds the newest three only.
    for (int i = 0; i < 5; ++i) t.feed({0, 0}, {0, 1}, 1.0 / 60.0, 1000.0);
    for (int i = 0; i < 3; ++i) t.feed({0, 0}, {0, 10}, 1.0 / 60.0, 1000.0);
    EXPECT_NEAR(t.speed, 0.6, 1e-6);
    // A sample with no time of its own keeps the last speed when it is alone in the window.
    SwipeTracker u;
    u.begin({0, 0});
    u.feed({0, 0}, {0, 5}, 0.0, 1000.0);
    EXPECT_EQ(u.speed, 0.0);
    u.feed({0, 0}, {0, 0}, -1.0, 0.0);  // refused: no screen
    EXPECT_EQ(u.speed, 0.0);
}

TEST(SwipeTracker, TouchEventsFollowOneFinger) {
    SwipeTracker t;
    Log log(t);
    t.set_touch_enabled(true);
    // A tap: start and end only.
    t.on_input(InputEvent::touch(0, {100, 100}, true));
    t.on_input(InputEvent::touch(0, {100, 100}, false));
    EXPECT_EQ(log.events, (std::vector<std::string>{"start", "end"}));
    log.events.clear();
    // A second finger is ignored, its release too; lifting the first ends the swipe.
    t.on_input(InputEvent::touch(0, {100, 100}, true));
    t.on_input(InputEvent::touch(1, {500, 500}, true));
    t.on_input(InputEvent::touch(1, {500, 500}, false));
    EXPECT_TRUE(t.is_active());
    t.on_input(InputEvent::touch(0, {100, 100}, false));
    EXPECT_FALSE(t.is_active());
    EXPECT_EQ(log.events, (std::vector<std::string>{"start", "end"}));
}

TEST(SwipeTracker, ReenablingDropsAStaleSwipeSilently) {
    SwipeTracker t;
    Log log(t);
    t.set_touch_enabled(true);
    t.on_input(InputEvent::touch(0, {100, 100}, true));
    t.set_touch_enabled(false);
    t.on_input(InputEvent::touch(0, {100, 100}, false));  // lifted while deaf
    t.set_touch_enabled(true);
    EXPECT_FALSE(t.is_active());
    // The next press starts a fresh swipe from its own point, with no end for the old one.
    std::vector<glm::vec2> starts;
    t.swipe_started.connect(nullptr, [&](glm::vec2 p) { starts.push_back(p); });
    t.on_input(InputEvent::touch(0, {800, 900}, true));
    EXPECT_EQ(log.count("end"), 0);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], glm::vec2(800, 900));
}

// The same finger motion gives the same speed however the frames hand its events over: all in
// one slow frame, one a frame at 10 fps or at 60 fps. Each drag carries the time the platform
// saw it; a drag without one falls back to the time it is handled.
TEST(SwipeTracker, SpeedFollowsTheFingerNotTheFrame) {
    constexpr int moves = 8;
    constexpr double stroke_s = 0.15, travel_px = 432.0;  // 40 % of the 1080 px screen
    struct Case {
        const char* name;
        double frame_s;  // 0: every event in the one frame
        bool stamped;
    };
    const Case cases[] = {
        {"one frame", 0.0, true},
        {"10 fps", 0.1, true},
        {"60 fps", 1.0 / 60.0, true},
        {"a frame a move, no event times", stroke_s / moves, false},
    };
    const double true_speed = travel_px / 1080.0 / stroke_s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clocks::use_simulated_time(1.0e9);
        clocks::advance_simulated(1.0);
        const uint64_t t0 = clocks::ticks_usec();
        SwipeTracker t;
        Log log(t);
        t.set_touch_enabled(true);
        const auto send = [&](InputEvent e, int i) {
            if (c.stamped) e.time_usec = t0 + static_cast<uint64_t>(stroke_s * 1e6 * i / moves);
            t.on_input(e);
            if (c.frame_s > 0.0) clocks::advance_simulated(c.frame_s);
        };
        send(InputEvent::touch(0, {100, 800}, true), 0);
        for (int i = 1; i <= moves; ++i) {
            const glm::vec2 at(100.0f + static_cast<float>(travel_px * i / moves), 800.0f);
            send(InputEvent::drag(0, at, {static_cast<float>(travel_px / moves), 0.0f}), i);
        }
        ASSERT_FALSE(log.speeds.empty());
        EXPECT_NEAR(log.speeds.back(), true_speed, 0.1 * true_speed);
        send(InputEvent::touch(0, {532, 800}, false), moves);
        EXPECT_EQ(log.count("end"), 1);
        clocks::use_real_time();
    }
}
