// The day's sky drawn over the street: its program and the cloud picture load, the morning is
// blue with white clouds, the evening key warm at the horizon, late evening dark with the
// sun's glow low on the right; the clouds turn with the sky yaw; ground_shade follows the day;
// and without the cloud picture the sky stays clear instead of chequered.
#include <filesystem>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/render/render_server.h"
#include "game/world/day_sky.h"
#include "game/world/street_preview.h"
#include "tests/render/render_fixture.h"
#include "tests/support/test_support.h"

namespace {

using SkyRender = RenderFixture;

float brightness(const glm::vec4& c) { return (c.r + c.g + c.b) / 3.0f; }

// Share of sky pixels (top quarter) that are near-white: the cloud tops in the morning.
float white_share(const GrabbedFrame& f) {
    int white = 0, all = 0;
    for (int y = 0; y < f.height / 4; ++y)
        for (int x = 0; x < f.width; ++x, ++all) {
            const glm::ivec4 c = f.at(x, y);
            if (c.r > 185 && c.g > 190 && c.b > 200) ++white;
        }
    return static_cast<float>(white) / static_cast<float>(all);
}

TEST_F(SkyRender, MorningEveningAndLateEveningOverTheStreet) {
    LogCapture log;
    SceneTree tree;
    auto* preview = add_bare_street_preview(tree, 0.0);
    tree.process_frame(1.0 / 60.0);
    DaySky* sky = preview->get_sky();
    ASSERT_TRUE(sky->get_sky_material());
    EXPECT_EQ(server().get_environment().sky_material, sky->get_sky_material());
    EXPECT_TRUE(server().material_has_param(sky->get_sky_material(), "cloud_tex"));
    EXPECT_TRUE(server().material_has_param(sky->get_sky_material(), "cloud_dark"));
    EXPECT_EQ(log.count_containing("shaders/"), 0);
    EXPECT_EQ(log.count_containing("clouds"), 0);
    EXPECT_EQ(server().get_global_param("ground_shade"), glm::vec4(0.62f, 0.64f, 1.0f, 0.62f));

    const GrabbedFrame morning = render(320, 180);
    keep(morning, "sky_morning");
    const glm::vec4 top = morning.mean(0.0f, 0.0f, 1.0f, 0.1f);
    EXPECT_GT(top.b, top.r + 50.0f);
    EXPECT_GT(white_share(morning), 0.01f);
    EXPECT_LT(white_share(morning), 0.6f);

    sky->set_progress(0.6);
    const GrabbedFrame evening = render(320, 180);
    keep(evening, "sky_evening");
    // The walker looks 12 degrees down: the horizon crosses the frame about a third down.
    const glm::vec4 horizon = evening.mean(0.0f, 0.28f, 0.5f, 0.34f);
    EXPECT_GT(horizon.r, horizon.b + 40.0f) << horizon.r << " " << horizon.b;
    EXPECT_EQ(server().get_global_param("ground_shade"), glm::vec4(0.66f, 0.54f, 1.0f, 0.7f));

    sky->set_progress(1.0);
    const GrabbedFrame late = render(320, 180);
    keep(late, "sky_late");
    const glm::vec4 late_top = late.mean(0.0f, 0.0f, 1.0f, 0.1f);
    // The top row is only some 23 degrees up, close enough to the afterglow to keep some light.
    EXPECT_LT(brightness(late_top), 0.55f * brightness(top));
    EXPECT_GT(late_top.b, late_top.g);
    // The sun has just set ahead on the right: that side of the horizon glows.
    const glm::vec4 right = late.mean(0.7f, 0.26f, 0.8f, 0.34f);
    const glm::vec4 left = late.mean(0.1f, 0.26f, 0.2f, 0.34f);
    EXPECT_GT(brightness(right), brightness(left) + 15.0f) << brightness(right) << " " << brightness(left);

    // The clouds turn with the sky yaw: the same moment, turned a quarter, is another picture.
    sky->set_progress(0.0);
    sky->set_heading(1.5707963);
    const GrabbedFrame turned = render(320, 180);
    int moved = 0;
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 320; ++x)
            if (std::abs(turned.at(x, y).r - morning.at(x, y).r) > 30) ++moved;
    EXPECT_GT(moved, 320 * 45 / 50);
}

TEST_F(SkyRender, ClearSkyWithoutTheCloudPicture) {
    TempDir dir;
    const std::filesystem::path res(test_res_dir());
    std::filesystem::create_directories(dir.path() / "shaders");
    std::filesystem::copy(res / "shaders", dir.path() / "shaders", std::filesystem::copy_options::recursive);
    RenderServer bare;
    ASSERT_TRUE(bare.init(dir.path().string()));
    RenderServer::set_active(&bare);
    {
        LogCapture log;
        SceneTree tree;
        auto* preview = add_bare_street_preview(tree, 0.0);
        tree.process_frame(1.0 / 60.0);
        EXPECT_EQ(log.count_containing("DaySky: no textures/clouds.png"), 1);
        EXPECT_TRUE(preview->get_sky()->get_sky_material());
        bare.render_frame(160, 90);
        const std::vector<uint8_t> px = bare.read_window_pixels(160, 90);
        // A clear blue morning: no white cloud and no chequer in the top rows left of the poles.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 80; ++x) {
                const uint8_t* c = &px[(y * 160 + x) * 4];
                EXPECT_GT(c[2], c[0] + 40) << x << "," << y;
                EXPECT_LT(c[0], 185) << x << "," << y;
            }
        EXPECT_EQ(bare.take_gl_error_count(), 0u);
    }
    bare.shutdown();
    RenderServer::set_active(&server());
}

}  // namespace
