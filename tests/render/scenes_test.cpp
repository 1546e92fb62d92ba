// The renderer checked the way a player would look: small scenes drawn offscreen and read
// back, each checked for what must be visible (region colours, coverage, draw calls).
#include <glm/gtc/matrix_transform.hpp>

#include "tests/render/render_fixture.h"

namespace {

glm::mat4 look_from(glm::vec3 eye, glm::vec3 target) {
    return glm::inverse(glm::lookAt(eye, target, glm::vec3(0, 1, 0)));
}

using SceneTest = RenderFixture;

TEST_F(SceneTest, LitBoxUnderFog) {
    RenderServer& rs = server();
    CameraData cam;
    cam.transform = look_from({0, 1.5f, 4}, {0, 0.5f, 0});
    rs.set_camera(cam);
    DirectionalLightData sun;
    sun.enabled = true;
    sun.direction = glm::normalize(glm::vec3(-0.3f, -1.0f, -0.5f));
    sun.color = {1, 1, 1};
    sun.energy = 1.0f;
    rs.set_light(sun);
    EnvironmentData env;
    env.background_color = {0, 0, 1};
    env.ambient_color = {0.2f, 0.2f, 0.2f};
    rs.set_environment(env);

    StandardMaterialDesc red;
    red.albedo = {1, 0, 0, 1};
    const MaterialHandle mat = rs.material_create_standard(red);
    const InstanceHandle box = rs.instance_create();
    rs.instance_set_mesh(box, rs.primitive_mesh(box_desc({1, 1, 1})));
    rs.instance_set_material_override(box, mat);
    rs.instance_set_transform(box, glm::translate(glm::mat4(1.0f), {0, 0.5f, 0}));

    GrabbedFrame f = render();
    keep(f, "lit_box");
    const glm::vec4 centre = f.mean(0.45f, 0.45f, 0.55f, 0.55f);
    EXPECT_GT(centre.r, 120);
    EXPECT_LT(centre.g, 40);
    const glm::vec4 corner = f.mean(0.0f, 0.0f, 0.1f, 0.1f);
    EXPECT_GT(corner.b, 200);
    EXPECT_EQ(rs.get_stats().draw_calls, 1);
    EXPECT_EQ(rs.get_stats().triangles, 12);
}

}  // namespace
