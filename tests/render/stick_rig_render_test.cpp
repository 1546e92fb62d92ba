// The stick rig drawn under a camera: its three shaders compile with every parameter the rig
// sets, the hands and sleeves show at the lower right, and mirrored for a left-handed player
// they show at the lower left right side out (as bright, not their dark inner faces).
#include <memory>

#include "engine/core/log.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/directional_light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/fx/fx_scenes.h"
#include "game/fx/stick_rig.h"
#include "tests/render/render_fixture.h"

namespace {

using StickRigRender = RenderFixture;

struct Painted {
    int count = 0;
    float brightness = 0.0f;  // mean of r, g and b over the counted pixels
};

// Pixels that are not the blue background, in a box of the frame (fractions).
Painted painted(const GrabbedFrame& f, float x0, float x1) {
    Painted p;
    double sum = 0.0;
    for (int y = 0; y < f.height; ++y)
        for (int x = static_cast<int>(x0 * f.width); x < static_cast<int>(x1 * f.width); ++x) {
            const glm::ivec4 c = f.at(x, y);
            if (c.b > 200 && c.r < 40 && c.g < 40) continue;
            ++p.count;
            sum += (c.r + c.g + c.b) / 3.0;
        }
    p.brightness = p.count ? static_cast<float>(sum / p.count) : 0.0f;
    return p;
}

TEST_F(StickRigRender, HandsShowAndMirrorRightSideOut) {
    LogCapture log;
    SceneWorld world(server());
    // The sun from behind the eye, so faces turned toward the camera are the lit ones.
    world.sun->set_global_transform(world.camera->get_global_transform());
    StickRig* rig = world.camera->add_child(make_stick_rig());
    rig->set_view(160.0 / 120.0, world.camera->get_fov());
    world.step(30);
    EXPECT_EQ(log.count_containing("shaders/"), 0);
    EXPECT_EQ(log.count_containing("hand.glb"), 0);
    for (const char* p : {"base_color", "tip_color", "flex", "stub", "tape", "tape_span", "bend", "ghost"})
        EXPECT_TRUE(server().material_has_param(rig->get_stick_material(), p)) << p;
    for (const char* p : {"skin_tint", "ghost"})
        EXPECT_TRUE(server().material_has_param(rig->get_skin_material(), p)) << p;
    for (const char* p : {"axis", "side_a", "side_b"})
        EXPECT_TRUE(server().material_has_param(rig->get_flannel_material(), p)) << p;

    const GrabbedFrame right = world.render(160, 120);
    keep(right, "stick_rig_right");
    // The hand at the grip is skin: redder than green, greener than blue.
    const glm::vec2 grip = world.pixel_of(dynamic_cast<Node3D*>(rig->get_node("Pivot/Hand"))->get_global_position());
    const glm::vec4 skin = right.mean_around(grip, 2);
    EXPECT_GT(skin.r, skin.g + 10.0f);
    EXPECT_GT(skin.g, skin.b);
    const Painted r_left = painted(right, 0.0f, 0.5f), r_right = painted(right, 0.5f, 1.0f);
    EXPECT_GT(r_right.count, 3 * r_left.count);
    EXPECT_GT(r_right.count, 400);

    rig->set_lefty(true);
    world.step(30);
    const GrabbedFrame left = world.render(160, 120);
    keep(left, "stick_rig_left");
    const Painted l_left = painted(left, 0.0f, 0.5f), l_right = painted(left, 0.5f, 1.0f);
    EXPECT_GT(l_left.count, 3 * l_right.count);
    EXPECT_NEAR(l_left.count, r_right.count, r_right.count * 0.1);
    EXPECT_NEAR(l_left.brightness, r_right.brightness, 12.0f);

    // A rig made before any server was up (or bare, without the prefab) gets its stick on entering.
    StickRig* bare = world.camera->add_child(std::make_unique<StickRig>());
    EXPECT_TRUE(server().material_has_param(bare->get_stick_material(), "bend"));
    EXPECT_TRUE(dynamic_cast<MeshInstance3D*>(bare->get_node("Pivot/Stick"))->get_mesh());
}

}  // namespace
