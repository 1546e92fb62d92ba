// The GL path end to end, as a player would see it: the stand-in drawn offscreen, read
// back, with the torus in the middle of a sky, and turning from frame to frame.
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/app.h"
#include "engine/testing/harness.h"
#include "engine/testing/standin_scene.h"
#include "tests/support/test_support.h"

TEST(StandinScenario, DrawsALitTurningTorusOffscreen) {
    Harness h({.scene = [] { return std::make_unique<StandinScene>(); }, .size = {320, 240}, .gl = true,
               .res_root = test_res_dir()});
    ASSERT_TRUE(h.ok());
    ASSERT_TRUE(h.app().has_gl()) << "no offscreen GL context";
    h.step(10);
    const FrameImage a = h.grab();
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.size, glm::ivec2(320, 240));
    const uint32_t sky = a.pixel(2, 2);
    EXPECT_EQ(sky, a.pixel(317, 237));  // the corners are the clear colour
    // The torus covers part of the middle band, in a colour that is not the sky's.
    int covered = 0;
    for (int x = 40; x < 280; x += 4) covered += a.pixel(x, 120) != sky;
    EXPECT_GT(covered, 10);
    EXPECT_LT(covered, 60);
    // Lit: green dominates where it is drawn.
    for (int x = 40; x < 280; x += 4) {
        const uint32_t p = a.pixel(x, 120);
        if (p == sky) continue;
        EXPECT_GT((p >> 16) & 0xff, (p >> 8) & 0xff) << "green above blue at x " << x;
        break;
    }
    h.step(20);
    const FrameImage b = h.grab();
    EXPECT_NE(a.rgba, b.rgba) << "the torus did not turn";
    EXPECT_EQ(h.find_as<StandinScene>("/root/Standin")->get_frames_drawn(), 32);
}
