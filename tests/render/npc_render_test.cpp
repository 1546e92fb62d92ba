// A neighbour drawn on llvmpipe: the npc shader compiles with every parameter the animation
// sets, the figure covers the middle of the view, and a blink closes the lids over the eyes.
#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "game/world/npc.h"
#include "tests/render/render_fixture.h"

namespace {

using NpcRender = RenderFixture;

TEST_F(NpcRender, TheSellerStandsLitAndBlinks) {
    LogCapture log;
    SceneTree tree;
    EnvironmentData env;
    env.background_color = glm::vec3(0.2f, 0.3f, 0.9f);
    env.ambient_color = glm::vec3(0.6f, 0.6f, 0.65f);
    server().set_environment(env);
    DirectionalLightData sun;
    sun.enabled = true;
    sun.direction = glm::normalize(glm::vec3(0.3f, -0.8f, -0.5f));
    server().set_light(sun);
    Npc* npc = tree.get_root()->add_child(Npc::make("vitka"));
    const glm::vec3 face = npc->face_point();
    auto* camera = tree.get_root()->add_child(std::make_unique<Camera3D>());
    camera->set_position(face + glm::vec3(0.0f, 0.0f, 0.8f));
    camera->look_at(face - glm::vec3(0.0f, 0.03f, 0.0f));
    camera->set_fov(30.0f);
    camera->make_current();
    npc->viewer = Handle<Node3D>(static_cast<Node3D*>(camera));
    tree.process_frame(1.0 / 60.0);
    EXPECT_EQ(log.count_containing("shaders/"), 0);
    for (const char* p : {"lid_home", "lean_from", "jaw_drop", "fill", "head_xf", "arm_xf", "breath", "mouth", "blink",
                          "eye", "lean", "ambient", "night"})
        EXPECT_TRUE(server().material_has_param(npc->get_material(), p)) << p;

    const GrabbedFrame open = render(160, 160);
    keep(open, "npc_open");
    // The face fills the middle; the sky-blue background shows around the head.
    EXPECT_LT(open.coverage(0.4f, 0.4f, 0.6f, 0.6f, env.background_color * 255.0f, 30.0f), 0.05f);
    EXPECT_GT(open.coverage(0.0f, 0.0f, 0.1f, 0.1f, env.background_color * 255.0f, 40.0f), 0.9f);

    // Shut eyes: the whites give way to skin.
    while (!npc->is_blinking()) tree.process_frame(1.0 / 60.0);
    const GrabbedFrame shut = render(160, 160);
    keep(shut, "npc_blink");
    auto whiteness = [](const GrabbedFrame& f) {
        int n = 0;
        for (size_t i = 0; i + 3 < f.rgba.size(); i += 4)
            if (f.rgba[i] > 200 && f.rgba[i + 1] > 200 && f.rgba[i + 2] > 190) ++n;
        return n;
    };
    EXPECT_GT(whiteness(open), 10);
    EXPECT_LT(whiteness(shut), whiteness(open) / 3);
}

}  // namespace
