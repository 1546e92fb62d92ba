// The browsers' motion readings in the engine's axes: held upright and still, a phone reads
// gravity about (0, -9.81, 0) on Android and on iOS alike, whose browsers report opposite signs.
#include <gtest/gtest.h>

#include "engine/platform/motion_axes.h"

TEST(MotionAxes, BothPlatformsReadGravityDownTheDevice) {
    struct Case {
        const char* name;
        bool ios;
        glm::vec3 browser;  // what the browser reports
        glm::vec3 engine;   // what the engine reads
    };
    const float g = 9.81f, s = 9.81f * 0.5f, c = 9.81f * 0.8660254f;  // 30 degrees
    const Case cases[] = {
        {"Android upright", false, {0.0f, g, 0.0f}, {0.0f, -g, 0.0f}},
        {"iOS upright", true, {0.0f, -g, 0.0f}, {0.0f, -g, 0.0f}},
        {"Android, right edge lowered 30 degrees", false, {-s, c, 0.0f}, {s, -c, 0.0f}},
        {"iOS, right edge lowered 30 degrees", true, {s, -c, 0.0f}, {s, -c, 0.0f}},
        {"Android flat, screen up", false, {0.0f, 0.0f, g}, {0.0f, 0.0f, -g}},
        {"iOS flat, screen up", true, {0.0f, 0.0f, -g}, {0.0f, 0.0f, -g}},
    };
    for (const Case& k : cases) {
        const glm::vec3 got = motion_to_engine_axes(k.browser, k.ios);
        EXPECT_FLOAT_EQ(got.x, k.engine.x) << k.name;
        EXPECT_FLOAT_EQ(got.y, k.engine.y) << k.name;
        EXPECT_FLOAT_EQ(got.z, k.engine.z) << k.name;
    }
}
