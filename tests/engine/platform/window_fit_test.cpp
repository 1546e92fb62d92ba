// The desktop window's opening size: kept where the display has room, scaled down with its
// shape where it has not, and left alone when the display tells nothing.
#include <gtest/gtest.h>

#include "engine/platform/backend.h"

TEST(WindowFit, TheWindowOpensInsideTheUsableDisplayWithItsShape) {
    struct Case {
        glm::ivec2 wanted;
        WindowRect usable;
        glm::ivec2 expected;
    };
    const Case cases[] = {
        {{1280, 720}, {{0, 0}, {1920, 1040}}, {1280, 720}},   // room enough
        {{1280, 720}, {{0, 0}, {1366, 728}}, {1208, 680}},    // a small laptop: the height decides
        {{1280, 720}, {{0, 0}, {720, 1240}}, {720, 405}},     // a portrait monitor: the width decides
        {{720, 1280}, {{0, 30}, {1920, 1050}}, {563, 1002}},  // a portrait window on a landscape one
        {{1280, 720}, {{0, 0}, {0, 0}}, {1280, 720}},         // no display answer
    };
    for (const Case& c : cases) {
        const glm::ivec2 got = fit_window_size(c.wanted, c.usable);
        EXPECT_EQ(got, c.expected) << c.usable.size.x << "x" << c.usable.size.y;
        EXPECT_LE(got.y, std::max(c.wanted.y, c.usable.size.y - TITLE_ALLOWANCE));
        // The shape stays within a pixel's rounding.
        EXPECT_NEAR(static_cast<double>(got.x) / got.y, static_cast<double>(c.wanted.x) / c.wanted.y, 0.01);
    }
}
