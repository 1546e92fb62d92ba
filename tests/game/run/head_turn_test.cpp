// HeadTurn: the tilt against its calibrated neutral, keys, the mouse edges, the freedom and
// the aiming coast, calibration retries and a change of the screen's quarter.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/platform/engine_services.h"
#include "game/run/head_turn.h"

namespace {

constexpr double DT = 1.0 / 60.0;
constexpr double PI = 3.14159265358979323846;

// A phone held upright with its screen's right edge lowered by `roll_deg`.
glm::vec3 held(double roll_deg, double g = 9.81) {
    const double r = roll_deg * PI / 180.0;
    return glm::vec3(static_cast<float>(g * std::sin(r)), static_cast<float>(-g * std::cos(r)), 0.0f);
}

struct InputGuard {
    Input input;
    InputGuard() { engine_services().input = &input; }
    ~InputGuard() { engine_services().input = nullptr; }
    void key(Key k, bool down) { input.parse_event(InputEvent::key_event(k, down)); }
};

void run(HeadTurn& h, double seconds, bool free = true, bool aiming = false) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / DT)); ++i) h.step(DT, free, aiming);
}

// Reset and calibrated upright with the given neutral roll.
void calibrated(HeadTurn& h, double neutral = 0.0) {
    h.gravity_override = held(neutral);
    h.reset();
    run(h, 0.6);
    ASSERT_TRUE(h.is_calibrated());
}

}  // namespace

TEST(HeadTurn, TiltFromTheNeutralTurnsTheHead) {
    struct Case { double neutral, roll, yaw; };
    const Case cases[] = {
        {0.0, 23.0, -30.0},   // a full turn at 20 degrees beyond the dead zone's 3
        {10.0, 33.0, -30.0},  // from a neutral of 10
        {0.0, -23.0, 30.0},
        {0.0, 2.9, 0.0},      // inside the dead zone
        {0.0, 11.5, -15.0},   // half way: (11.5 - 3) / 17
    };
    for (const Case& c : cases) {
        HeadTurn h;
        calibrated(h, c.neutral);
        EXPECT_NEAR(h.neutral_deg(), c.neutral, 1e-6);
        h.gravity_override = held(c.roll);
        run(h, 3.0);
        EXPECT_NEAR(h.yaw_deg, c.yaw, 0.05) << c.roll;
        EXPECT_NEAR(h.roll_deg, c.yaw / 30.0 * 2.5, 0.01) << c.roll;
    }
    // Before any calibration has finished the tilt does nothing; without sensors neither.
    HeadTurn h;
    h.gravity_override = held(23.0);
    h.reset();
    run(h, 0.4);
    EXPECT_FALSE(h.is_calibrated());
    EXPECT_NEAR(h.yaw_deg, 0.0, 1e-9);
    HeadTurn none;
    none.reset();
    run(none, 1.0);
    EXPECT_FALSE(none.is_calibrated());
    EXPECT_DOUBLE_EQ(none.tilt_turn(DT), 0.0);
}

TEST(HeadTurn, KeysTheMouseEdgesAndTheLeanSetting) {
    InputGuard in;
    struct Case { const char* name; Key key; bool enabled; double mouse; double yaw; };
    const Case cases[] = {
        {"right arrow", Key::Right, true, -1.0, -30.0},
        {"A key", static_cast<Key>('A'), true, -1.0, 30.0},
        {"lean off", Key::Right, false, -1.0, 0.0},
        {"key and edge clamp to a full turn", Key::Right, true, 0.95, -30.0},
        {"mouse at the right edge", Key::None, true, 0.95, -0.35 * 30.0},
    };
    for (const Case& c : cases) {
        HeadTurn h;
        h.reset();
        h.enabled = c.enabled;
        h.mouse_override = c.mouse;
        if (c.key != Key::None) in.key(c.key, true);
        run(h, 3.0);
        if (c.key != Key::None) in.key(c.key, false);
        EXPECT_NEAR(h.yaw_deg, c.yaw, 0.05) << c.name;
    }
    in.key(Key::Left, true);
    in.key(Key::Right, true);
    EXPECT_DOUBLE_EQ(HeadTurn().key_turn(), 0.0);  // both at once
    in.key(Key::Left, false);
    in.key(Key::Right, false);

    struct Edge { double x, turn; };
    const Edge edges[] = {{0.95, 0.35}, {0.05, -0.35}, {0.0, -0.7}, {1.0, 0.7}, {0.1, 0.0}, {0.5, 0.0}, {0.9, 0.0}};
    for (const Edge& e : edges) EXPECT_NEAR(HeadTurn::edge_turn(e.x), e.turn, 1e-9) << e.x;
    // Without a focused window the resting mouse turns nothing.
    HeadTurn h;
    h.on_mouse_motion({1270.0f, 300.0f}, false);
    EXPECT_DOUBLE_EQ(h.mouse_turn(), 0.0);
}

TEST(HeadTurn, FreedomAndAimingHoldTheHead) {
    InputGuard in;
    HeadTurn h;
    h.reset();
    in.key(Key::Right, true);
    run(h, 0.1);
    const double moving = h.velocity();
    ASSERT_LT(moving, -20.0);
    // Aiming: the head coasts, its speed down to 5 % within 0.1 s, whatever the target.
    const double yaw = h.yaw_deg;
    run(h, 0.1, true, true);
    EXPECT_NEAR(h.velocity() / moving, std::exp(-3.0), 1e-3);
    EXPECT_NEAR(h.yaw_deg, yaw + moving * (1.0 - std::exp(-3.0)) / 30.0, 1e-3);
    in.key(Key::Right, false);
    run(h, 0.5, true, true);
    EXPECT_LT(h.yaw_deg, -5.0);  // still where it coasted to
    in.key(Key::Right, true);
    run(h, 3.0);
    EXPECT_NEAR(h.yaw_deg, -30.0, 0.05);
    // Not free: the head returns to straight ahead within a second.
    run(h, 1.0, false);
    EXPECT_NEAR(h.yaw_deg, 0.0, 0.5);
    in.key(Key::Right, false);
    // The limit feeds the full turn and is held to 0..45 degrees.
    h.set_limit_deg(60.0);
    EXPECT_DOUBLE_EQ(h.get_limit_deg(), 45.0);
    h.set_limit_deg(-1.0);
    EXPECT_DOUBLE_EQ(h.get_limit_deg(), 0.0);
}

TEST(HeadTurn, CalibrationsKeepTheNeutralUnlessTheHandIsSteady) {
    // A shaking hand: ±3.5 degrees around 6 every 0.15 s, a spread of about 7.
    const auto shake = [](HeadTurn& h, double seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / DT)); ++i) {
            h.gravity_override = held((i / 9) % 2 == 0 ? 9.5 : 2.5);
            h.step(DT);
        }
    };
    {
        HeadTurn h;  // the first calibration counts, shaking or not
        h.gravity_override = held(6.0);
        h.reset();
        shake(h, 0.6);
        EXPECT_TRUE(h.is_calibrated());
        EXPECT_NEAR(h.neutral_deg(), 6.0, 1.5);
    }
    struct Case { double shaking; double neutral_after; };
    // Six tries of 0.5 s: after 2 s of shaking a steady hand still recalibrates; after 3.2 s
    // the tries are spent and the old neutral stays.
    const Case cases[] = {{2.0, 12.0}, {3.2, 0.0}};
    for (const Case& c : cases) {
        HeadTurn h;
        calibrated(h);
        h.calibrate();
        shake(h, c.shaking);
        EXPECT_NEAR(h.neutral_deg(), 0.0, 1e-9) << c.shaking;
        h.gravity_override = held(12.0);
        run(h, 3.0);
        EXPECT_NEAR(h.neutral_deg(), c.neutral_after, 0.3) << c.shaking;  // followed smoothly
    }
    // A neutral of 30 degrees is held to 25.
    HeadTurn h;
    calibrated(h, 30.0);
    EXPECT_NEAR(h.neutral_deg(), 25.0, 1e-9);
}

TEST(HeadTurn, TurningThePhoneToLandscapeFindsTheNewQuarterAndRecalibrates) {
    HeadTurn h;
    calibrated(h);
    EXPECT_EQ(h.screen_quarter(), 0);
    // Turned a quarter: gravity now along the device's -x.
    h.gravity_override = glm::vec3(-9.81f, 0.0f, 0.0f);
    run(h, 0.9);
    EXPECT_EQ(h.screen_quarter(), 0);
    EXPECT_TRUE(h.is_calibrated());
    run(h, 0.2);
    EXPECT_EQ(h.screen_quarter(), 1);
    EXPECT_FALSE(h.is_calibrated());  // the tilt pauses for a new calibration
    run(h, 0.55);
    EXPECT_TRUE(h.is_calibrated());
    EXPECT_NEAR(h.neutral_deg(), 0.0, 0.5);
    // The quarters rotate a reading into the screen's axes.
    const glm::dvec3 g(1.0, 2.0, 3.0);
    EXPECT_EQ(HeadTurn::rotate_to_quarter(g, 1), glm::dvec3(-2.0, 1.0, 3.0));
    EXPECT_EQ(HeadTurn::rotate_to_quarter(g, 2), glm::dvec3(-1.0, -2.0, 3.0));
    EXPECT_EQ(HeadTurn::rotate_to_quarter(g, 3), glm::dvec3(2.0, -1.0, 3.0));
    EXPECT_EQ(HeadTurn::find_quarter({0.0, 0.0, 9.81}), -1);  // lying flat
}
