// The GL path end to end, as a player would see it: the stand-in scene drawn offscreen by the
// renderer, read back: a painted sky above, the lit green torus in the middle, the title over
// it, and the torus turning from frame to frame.
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/render/render_server.h"
#include "engine/testing/harness.h"
#include "engine/testing/standin_scene.h"
#include "tests/support/test_support.h"

namespace {

struct Rgb {
    int r, g, b;
};

// FrameImage::pixel packs 0xRRGGBBAA.
Rgb rgb(uint32_t p) {
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff)};
}

}  // namespace

TEST(StandinScenario, DrawsALitTurningTorusUnderTheSkyOffscreen) {
    Harness h({.scene = [] { return std::make_unique<StandinScene>(); }, .size = {320, 240}, .gl = true,
               .res_root = test_res_dir()});
    ASSERT_TRUE(h.ok());
    ASSERT_TRUE(h.app().has_gl()) << "no offscreen GL context";
    ASSERT_NE(engine_services().render, nullptr);
    h.step(10);
    const FrameImage a = h.grab();
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.size, glm::ivec2(320, 240));
    // Sky overhead: blue above red.
    for (int x : {5, 160, 315}) {
        const Rgb sky = rgb(a.pixel(x, 4));
        EXPECT_GT(sky.b, sky.r + 30) << "x " << x;
    }
    // The torus: green dominates across part of its row, and it is lit unevenly.
    const RenderServer& rs = *engine_services().render;
    const glm::vec2 centre = rs.unproject_position({0.0f, 1.1f, 0.0f}, {320, 240});
    int green = 0, lo = 255, hi = 0;
    for (int x = 0; x < 320; ++x) {
        const Rgb p = rgb(a.pixel(x, static_cast<int>(centre.y)));
        if (p.g > p.r + 40 && p.g > p.b + 40) {
            ++green;
            lo = std::min(lo, p.g);
            hi = std::max(hi, p.g);
        }
    }
    EXPECT_GT(green, 30);
    EXPECT_GT(hi - lo, 30) << "the torus looks flat: no light on it";
    // The title above it: pale yellow glyphs in a dark outline.
    const glm::vec2 title = rs.unproject_position({0.0f, 2.15f, 0.0f}, {320, 240});
    int yellow = 0, dark = 0;
    for (int y = static_cast<int>(title.y) - 8; y <= static_cast<int>(title.y) + 8; ++y)
        for (int x = 100; x < 220; ++x) {
            const Rgb p = rgb(a.pixel(x, y));
            yellow += p.r > 200 && p.g > 180 && p.b < 170;
            dark += p.r + p.g + p.b < 330;  // the outline: thin and soft at this size
        }
    EXPECT_GT(yellow, 20);
    EXPECT_GT(dark, 20);
    h.step(20);
    const FrameImage b = h.grab();
    EXPECT_NE(a.rgba, b.rgba) << "the torus did not turn";
    EXPECT_EQ(h.find_as<StandinScene>("/root/Standin")->get_frames_drawn(), 32);
    EXPECT_GT(rs.get_stats().draw_calls, 30);
}
