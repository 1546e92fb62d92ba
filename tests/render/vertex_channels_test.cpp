// What a shader reads from the packed vertex channels and the instance channels: the values a
// mesh gave, the defaults for the channels it left out, and instances that set only some of
// theirs (the rest at identity, white, zero), drawn beside the same mesh drawn plain.
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/render_server.h"
#include "tests/render/render_fixture.h"
#include "tests/support/test_support.h"

namespace {

// `show` picks the channel drawn as the colour; an instance moves by its custom x.
constexpr const char* channel_shader = R"(
uniform float show = 0.0;
#ifdef VERTEX
out vec4 v_value;
void main() {
    vec4 values[7];
    values[0] = vec4(a_normal * 0.5 + 0.5, 1.0);
    values[1] = a_color;
    values[2] = vec4(a_uv0, 0.0, 1.0);
    values[3] = vec4(a_uv1 * 0.25, 0.0, 1.0);
    values[4] = a_custom;
    values[5] = vec4(bury_instance_custom().yzw, 1.0);
    values[6] = bury_instance_color();
    v_value = values[int(show + 0.5)];
    vec4 p = bury_model_matrix() * vec4(a_position + vec3(bury_instance_custom().x, 0.0, 0.0), 1.0);
    gl_Position = u_view_projection * p;
}
#endif
#ifdef FRAGMENT
in vec4 v_value;
void main() { frag_color = vec4(bury_srgb_to_linear(v_value.rgb), 1.0); }
#endif
)";

MeshData quad(bool channels) {
    MeshData d;
    d.positions = {{-0.3f, -0.3f, 0}, {0.3f, -0.3f, 0}, {0.3f, 0.3f, 0}, {-0.3f, 0.3f, 0}};
    d.indices = {0, 2, 1, 0, 3, 2};
    if (!channels) return d;
    d.normals.assign(4, glm::vec3(0.6f, -0.8f, 0.0f));
    d.colors.assign(4, glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
    d.uv0.assign(4, glm::vec2(0.25f, 0.75f));
    d.uv1.assign(4, glm::vec2(2.0f, 3.0f));  // small integers, as the kinds and parts are
    d.custom.assign(4, glm::vec4(0.5f, 0.25f, 0.125f, 1.0f));
    return d;
}

using VertexChannels = RenderFixture;

}  // namespace

TEST_F(VertexChannels, ShadersReadGivenValuesAndDefaultsForMissingChannels) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "shaders");
    write_text_file(dir.path() / "shaders/channels.glsl", channel_shader);
    RenderServer rs;
    ASSERT_TRUE(rs.init(dir.str()));
    const MeshHandle full = rs.mesh_create(), bare = rs.mesh_create();
    rs.mesh_add_surface(full, quad(true));
    rs.mesh_add_surface(bare, quad(false));

    struct Case {
        const char* what;
        float show;
        glm::vec3 full, bare;  // 0..1 as drawn
    };
    const Case cases[] = {
        {"normal", 0, {0.8f, 0.1f, 0.5f}, {0.5f, 1.0f, 0.5f}},
        {"colour", 1, {0.2f, 0.4f, 0.6f}, {1, 1, 1}},
        {"uv0", 2, {0.25f, 0.75f, 0}, {0, 0, 0}},
        {"uv1", 3, {0.5f, 0.75f, 0}, {0, 0, 0}},
        {"custom", 4, {0.5f, 0.25f, 0.125f}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MaterialHandle m = rs.material_create_shader("shaders/channels");
        rs.material_set_param(m, "show", c.show);
        const InstanceHandle a = rs.instance_create(), b = rs.instance_create();
        rs.instance_set_mesh(a, full);
        rs.instance_set_mesh(b, bare);
        rs.instance_set_material_override(a, m);
        rs.instance_set_material_override(b, m);
        rs.instance_set_transform(a, glm::translate(glm::mat4(1.0f), {-0.5f, 0, -3}));
        rs.instance_set_transform(b, glm::translate(glm::mat4(1.0f), {0.5f, 0, -3}));
        rs.render_frame(160, 120);
        GrabbedFrame f;
        f.width = 160;
        f.height = 120;
        f.rgba = rs.read_window_pixels(160, 120);
        const glm::vec4 got_full = f.mean_around(rs.unproject_position({-0.5f, 0, -3}, {160, 120}), 1);
        const glm::vec4 got_bare = f.mean_around(rs.unproject_position({0.5f, 0, -3}, {160, 120}), 1);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(got_full[k], c.full[k] * 255.0f, 3) << k;
            EXPECT_NEAR(got_bare[k], c.bare[k] * 255.0f, 3) << k;
        }
        rs.instance_free(a);
        rs.instance_free(b);
    }
    EXPECT_EQ(rs.take_gl_error_count(), 0u);
    rs.shutdown();
}

TEST_F(VertexChannels, InstancesKeepOnlyTheChannelsTheySetAndTheMeshStillDrawsPlain) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "shaders");
    write_text_file(dir.path() / "shaders/channels.glsl", channel_shader);
    RenderServer rs;
    ASSERT_TRUE(rs.init(dir.str()));
    const MeshHandle mesh = rs.mesh_create();
    rs.mesh_add_surface(mesh, quad(true));
    const glm::mat4 back = glm::translate(glm::mat4(1.0f), {0, 0, -3});
    const auto frame = [&] {
        rs.render_frame(160, 120);
        GrabbedFrame f;
        f.width = 160;
        f.height = 120;
        f.rgba = rs.read_window_pixels(160, 120);
        return f;
    };
    const auto at = [&](const GrabbedFrame& f, glm::vec3 world) {
        return glm::vec3(f.mean_around(rs.unproject_position(world, {160, 120}), 1)) / 255.0f;
    };
    const auto near = [](glm::vec3 got, glm::vec3 want) { return glm::all(glm::lessThan(glm::abs(got - want), glm::vec3(0.015f))); };

    // Custom values only (as the grass sets them): each instance at identity, moved by its x.
    const MaterialHandle custom = rs.material_create_shader("shaders/channels");
    rs.material_set_param(custom, "show", 5.0f);
    const MultiMeshHandle mm = rs.multimesh_create();
    rs.multimesh_set_mesh(mm, mesh);
    rs.multimesh_allocate(mm, 2);
    rs.multimesh_set_instance_custom(mm, 0, {-0.8f, 1, 0, 0});
    rs.multimesh_set_instance_custom(mm, 1, {0.8f, 0, 0, 1});
    const InstanceHandle row = rs.instance_create();
    rs.instance_set_multimesh(row, mm);
    rs.instance_set_material_override(row, custom);
    rs.instance_set_transform(row, back);
    // The same mesh drawn plain in the same frame, in the middle.
    const MaterialHandle colour = rs.material_create_shader("shaders/channels");
    rs.material_set_param(colour, "show", 1.0f);
    const InstanceHandle plain = rs.instance_create();
    rs.instance_set_mesh(plain, mesh);
    rs.instance_set_material_override(plain, colour);
    rs.instance_set_transform(plain, back);

    GrabbedFrame f = frame();
    EXPECT_TRUE(near(at(f, {-0.8f, 0, -3}), {1, 0, 0}));
    EXPECT_TRUE(near(at(f, {0.8f, 0, -3}), {0, 0, 1}));
    EXPECT_TRUE(near(at(f, {0, 0, -3}), {0.2f, 0.4f, 0.6f}));

    // A colour on one instance brings the colour channel in: the other reads white, the custom
    // values and the plain draw stay as they were.
    rs.multimesh_set_instance_color(mm, 1, {0, 1, 0, 1});
    const MaterialHandle tint = rs.material_create_shader("shaders/channels");
    rs.material_set_param(tint, "show", 6.0f);
    rs.instance_set_material_override(row, tint);
    f = frame();
    EXPECT_TRUE(near(at(f, {-0.8f, 0, -3}), {1, 1, 1}));
    EXPECT_TRUE(near(at(f, {0.8f, 0, -3}), {0, 1, 0}));
    EXPECT_TRUE(near(at(f, {0, 0, -3}), {0.2f, 0.4f, 0.6f}));

    // A transform moves that instance alone, the first stays at identity.
    rs.multimesh_set_instance_transform(mm, 0, glm::translate(glm::mat4(1.0f), {0, 0.45f, 0}));
    f = frame();
    EXPECT_TRUE(near(at(f, {-0.8f, 0.45f, -3}), {1, 1, 1}));
    EXPECT_TRUE(near(at(f, {0.8f, 0, -3}), {0, 1, 0}));
    // Only one instance drawn when the visible count says so.
    rs.multimesh_set_visible_count(mm, 1);
    f = frame();
    EXPECT_FALSE(near(at(f, {0.8f, 0, -3}), {0, 1, 0}));
    EXPECT_EQ(rs.take_gl_error_count(), 0u);
    rs.shutdown();
}
