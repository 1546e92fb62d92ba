// The tracker turns one finger into steps of at least 0.015 screen heights with a smoothed speed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
