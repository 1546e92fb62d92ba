// A swipe across a nettle cuts it the same with and without a GL context: the eye rays are
// taken through the App's window, never the renderer's last frame (1 × 1 before the first
// frame and in the headless driver without --grab).
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/camera_3d.h"
#include "engine/testing/harness.h"
#include "game/strike/slicer.h"
#include "game/strike/swipe_tracker.h"
#include "game/strike/weed_factory.h"
#include "tests/support/test_support.h"

namespace {

struct Scene {
    Slicer* slicer = nullptr;
    WeedStalk* nettle = nullptr;
};

std::unique_ptr<Node> make_scene(Scene& out) {
    auto root = std::make_unique<Node3D>("Main");
    auto* camera = root->make_child<Camera3D>();
    camera->set_fov(70.0f);
    camera->set_position({0.0f, 1.0f, 0.0f});
    camera->make_current();
    auto slicer = std::make_unique<Slicer>();
    slicer->fx_enabled = false;
    slicer->set_camera(camera);
    out.slicer = root->add_child(std::move(slicer));
    auto* tracker = root->make_child<SwipeTracker>();
    tracker->set_touch_enabled(true);
    out.slicer->bind_tracker(tracker);
    auto nettle = WeedFactory::make("nettle", 0);
    nettle->set_position({0.0f, 0.0f, -1.2f});
    out.nettle = root->add_child(std::move(nettle));
    return root;
}

}  // namespace

TEST(SwipeCutScenario, EyeRaysGoThroughTheWindowWithOrWithoutGl) {
    struct Case {
        bool gl;
        glm::ivec2 size;
    };
    for (const Case& c : {Case{false, {1080, 1920}}, Case{true, {1080, 1920}}, Case{false, {1920, 1080}},
                          Case{true, {1920, 1080}}}) {
        SCOPED_TRACE(std::string(c.gl ? "gl " : "headless ") + std::to_string(c.size.x) + "x" + std::to_string(c.size.y));
        Scene scene;
        Harness h({.scene = [&] { return make_scene(scene); }, .size = c.size, .gl = c.gl, .res_root = test_res_dir()});
        ASSERT_TRUE(h.ok());
        ASSERT_NE(scene.slicer, nullptr);
        // Before any frame is drawn the ray through the window's centre is the camera's forward.
        const glm::vec3 centre = scene.slicer->ray_dir(glm::vec2(c.size) * 0.5f);
        EXPECT_NEAR(glm::length(centre - glm::vec3(0.0f, 0.0f, -1.0f)), 0.0f, 1e-5f);
        const glm::vec3 corner = scene.slicer->ray_dir(glm::vec2(c.size));
        const float aspect = static_cast<float>(c.size.x) / static_cast<float>(c.size.y);
        EXPECT_NEAR(corner.x / -corner.z, std::tan(glm::radians(35.0f)) * aspect, 1e-4f);

        // Level across the stem, on the row of its middle seen from the eye.
        const float row = 0.5f + 0.5f * (0.5f / 1.2f) / std::tan(glm::radians(35.0f));
        const int whole = scene.nettle->remaining_segments();
        h.step(2);
        h.swipe({0.1f, row}, {0.9f, row}, 0.15);
        h.step(10);
        EXPECT_LT(scene.nettle->remaining_segments(), whole);
    }
}
