// Shader materials: parameters with defaults, one program shared by many materials, the
// project-wide ground_shade, the prelude's instancing, and broken programs falling back.
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/render/render_server.h"
#include "tests/render/render_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Renders small scenes and reads pixels back to check how materials and textures resolve,
// including what a failed shader or image turns into. The first two tests write their assets into
// a temporary directory, start their own RenderServer over it, and count log lines through
// LogCapture as well as comparing colours; the last works on the fixture's server. The probe
// shader picks its colour by float switches compared with 0.5: tint by default, ground_shade when
// use_shade is set, and the instance colour above both.
constexpr const char* probe_shader = R"(
uniform vec3 tint = vec3(0.0, 1.0, 0.0);
uniform float use_shade = 0.0;
uniform float use_instance = 0.0;
#ifdef VERTEX
out vec4 v_color;
void main() {
    v_color = bury_instance_color();
    gl_Position = u_view_projection * bury_model_matrix() * vec4(a_position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec4 v_color;
void main() {
    vec3 c = use_shade > 0.5 ? ground_shade.rgb : tint;
    if (use_instance > 0.5) c = v_color.rgb;
    frag_color = vec4(bury_srgb_to_linear(c), 1.0);
}
#endif
)";

using Materials = RenderFixture;

// Four materials name the same shader path and differ only in the parameters set on them, so a
// value leaking from one to another would show as a wrong colour. The plain one sets nothing and
// must stay at the shader's green default.
TEST_F(Materials, ParametersDefaultsSharedProgramsAndGroundShade) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "shaders");
    write_text_file(dir.path() / "shaders/probe.glsl", probe_shader);
    write_text_file(dir.path() / "shaders/broken.glsl", "#ifdef FRAGMENT\nvoid main() { nonsense }\n#endif\n");
    // A second server over the temporary tree, on the same context.
    RenderServer rs;
    // The shader files are written before this, and the material paths below are relative to this
    // root and leave out the .glsl ending.
    ASSERT_TRUE(rs.init(dir.str()));

    const MaterialHandle plain = rs.material_create_shader("shaders/probe");
    const MaterialHandle red = rs.material_create_shader("shaders/probe");
    const MaterialHandle shade = rs.material_create_shader("shaders/probe");
    const MaterialHandle inst = rs.material_create_shader("shaders/probe");
    rs.material_set_param(red, "tint", glm::vec3(1, 0, 0));
    rs.material_set_param(shade, "use_shade", 1.0f);
    rs.material_set_param(inst, "use_instance", 1.0f);
    // Set once on the server and not on a material. The probe reads only rgb, so the 0.5 in the
    // fourth component does not affect the expected blue.
    rs.set_global_param("ground_shade", {0, 0, 1, 0.5f});
    EXPECT_TRUE(rs.material_has_param(plain, "tint"));
    EXPECT_FALSE(rs.material_has_param(plain, "nothing"));
    LogCapture log;
    // Compiled in the background: the failure shows at the first draw, and the parameters set
    // before it is known stay with the standard fallback.
    const MaterialHandle broken = rs.material_create_shader("shaders/broken");
    rs.material_set_param(broken, "unshaded", 1.0f);
    rs.material_set_param(broken, "albedo", glm::vec4(1, 0, 1, 1));
    // Zero here and one after the frame together pin down when the failure is reported.
    EXPECT_EQ(log.count_containing("shaders/broken"), 0);

    const MeshHandle quad = rs.primitive_mesh(quad_desc({0.9f, 0.9f}));
    const MaterialHandle mats[4] = {plain, red, shade, broken};
    for (int i = 0; i < 4; ++i) {
        const InstanceHandle q = rs.instance_create();
        rs.instance_set_mesh(q, quad);
        rs.instance_set_material_override(q, mats[i]);
        // Centres fall at x = -1.5, -0.5, 0.5 and 1.5. With quads 0.9 wide that leaves gaps of
        // 0.1, so a sample at a centre never touches a neighbour.
        rs.instance_set_transform(q, glm::translate(glm::mat4(1.0f), {-1.5f + static_cast<float>(i), 0.5f, -3.0f}));
    }
    // An instanced row below: each instance's own colour through the prelude.
    const MultiMeshHandle mm = rs.multimesh_create();
    rs.multimesh_set_mesh(mm, quad);
    rs.multimesh_allocate(mm, 2);
    rs.multimesh_set_instance(mm, 0, glm::translate(glm::mat4(1.0f), {-0.5f, -0.6f, -3.0f}), {1, 1, 0, 1});
    rs.multimesh_set_instance(mm, 1, glm::translate(glm::mat4(1.0f), {0.5f, -0.6f, -3.0f}), {1, 0, 1, 1});
    const InstanceHandle row = rs.instance_create();
    rs.instance_set_multimesh(row, mm);
    rs.instance_set_material_override(row, inst);

    rs.render_frame(160, 120);
    EXPECT_EQ(log.count_containing("shaders/broken"), 1);
    rs.material_create_shader("shaders/broken");  // the failure is remembered
    EXPECT_EQ(log.count_containing("shaders/broken"), 1);
    GrabbedFrame f;
    f.width = 160;
    f.height = 120;
    f.rgba = rs.read_window_pixels(160, 120);
    keep(f, "materials");
    // Despite its name, unproject_position takes a world point to a window pixel, so the checks
    // can use the same coordinates the quads were placed at.
    const auto at = [&](glm::vec3 world) {
        return f.mean_around(rs.unproject_position(world, {160, 120}), 1);
    };
    // The broken program draws as the standard material, here unshaded magenta.
    const glm::vec4 expect[4] = {{0, 255, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, {255, 0, 255, 255}};
    for (int i = 0; i < 4; ++i) {
        const glm::vec4 c = at({-1.5f + static_cast<float>(i), 0.5f, -3.0f});
        // Only red, green and blue are compared; alpha is left out. All expected channels are 0 or
        // 255, the two ends that the sRGB conversion leaves unchanged.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], expect[i][k], 3) << "quad " << i;
    }
    // The left instance is yellow and the right one magenta. The green default tint would pass
    // both checks on the left one, so it is the blue of the right one that proves the instance
    // colours arrive.
    EXPECT_NEAR(at({-0.5f, -0.6f, -3.0f}).b, 0, 3);
    EXPECT_GT(at({-0.5f, -0.6f, -3.0f}).g, 250);
    EXPECT_GT(at({0.5f, -0.6f, -3.0f}).b, 250);
    // Four quads make one draw each, even where they share a program, and the row of two instances
    // adds a single one.
    EXPECT_EQ(rs.get_stats().draw_calls, 5);
    EXPECT_EQ(rs.take_gl_error_count(), 0u);
    rs.shutdown();
}

TEST_F(Materials, PicturesLoadOnceAndBrokenOnesFallBackToTheChecker) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "textures");
    // A 4 x 2 PNG, red on the left half and green on the right.
    std::vector<uint8_t> px(4 * 2 * 4, 255);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            // Four bytes a pixel, rows of four: x = 2, y = 1 gives (1 * 4 + 2) * 4 = 24, which
            // starts a green pixel in the 32-byte buffer.
            uint8_t* p = &px[static_cast<size_t>((y * 4 + x) * 4)];
            p[0] = x < 2 ? 255 : 0;
            p[1] = x < 2 ? 0 : 255;
            p[2] = 0;
        }
    ASSERT_TRUE(save_png(GrabbedFrame{4, 2, px}, (dir.path() / "textures/flag.png").string()));
    // The bytes open like a PNG signature but hold no image, so the file is found and then fails
    // to decode.
    write_text_file(dir.path() / "textures/broken.png", "\x89PNG not really");
    RenderServer rs;
    ASSERT_TRUE(rs.init(dir.str()));
    // Capture starts after init, so the count of exactly one warning below covers the texture
    // loads alone.
    LogCapture log;
    const TextureHandle flag = rs.texture_load("textures/flag.png");
    EXPECT_EQ(rs.texture_get_size(flag), glm::ivec2(4, 2));
    EXPECT_EQ(rs.texture_load("textures/flag.png"), flag);  // cached by path
    EXPECT_TRUE(rs.texture_exists("textures/flag.png"));
    EXPECT_EQ(rs.texture_load("textures/broken.png"), rs.get_checker_texture());
    EXPECT_EQ(log.count_containing("textures/broken.png"), 1);
    EXPECT_TRUE(log.warnings().size() == 1);

    // Drawn on a quad that fills the view: the left half red, the right half green.
    StandardMaterialDesc d;
    d.unshaded = true;
    d.albedo_texture = flag;
    const InstanceHandle q = rs.instance_create();
    rs.instance_set_mesh(q, rs.primitive_mesh(quad_desc({8, 4})));
    rs.instance_set_material_override(q, rs.material_create_standard(d));
    rs.instance_set_transform(q, glm::translate(glm::mat4(1.0f), {0, 0, -2}));
    rs.render_frame(160, 120);
    GrabbedFrame f{160, 120, rs.read_window_pixels(160, 120)};
    // The arguments are shares of the frame, left, top, right, bottom: 0.1 to 0.2 of 160 is
    // columns 16 to 32. Both samples keep well away from the middle, where red meets green.
    EXPECT_GT(f.mean(0.1f, 0.4f, 0.2f, 0.6f).r, 240);
    EXPECT_GT(f.mean(0.8f, 0.4f, 0.9f, 0.6f).g, 240);

    // Its red and green alone, as data: a texture of its own, failing the same way.
    const TextureHandle rg = rs.texture_load_rg("textures/flag.png");
    EXPECT_NE(rg, flag);
    EXPECT_EQ(rs.texture_get_size(rg), glm::ivec2(4, 2));
    EXPECT_EQ(rs.texture_load_rg("textures/flag.png"), rg);
    EXPECT_EQ(rs.texture_load_rg("textures/broken.png"), rs.get_checker_texture());
    // The second line comes from the two-channel load, which reports the broken file for itself
    // although the colour load already had.
    EXPECT_EQ(log.count_containing("textures/broken.png"), 2);
    // The description is reused, so unshaded still holds and the texture is the only difference
    // between the two frames.
    d.albedo_texture = rg;
    rs.instance_set_material_override(q, rs.material_create_standard(d));
    rs.render_frame(160, 120);
    GrabbedFrame g{160, 120, rs.read_window_pixels(160, 120)};
    EXPECT_GT(g.mean(0.1f, 0.4f, 0.2f, 0.6f).r, 240);
    // The upper bounds matter too: a blue channel filled with one would pass the red and green
    // minimums alone.
    EXPECT_LT(g.mean(0.1f, 0.4f, 0.2f, 0.6f).g, 15);
    EXPECT_GT(g.mean(0.8f, 0.4f, 0.9f, 0.6f).g, 240);
    EXPECT_LT(g.mean(0.8f, 0.4f, 0.9f, 0.6f).b, 15);
    EXPECT_EQ(rs.take_gl_error_count(), 0u);
    rs.shutdown();
}

TEST_F(Materials, TexturesFromBytesAndGradients) {
    RenderServer& rs = server();
    // White throughout, with alpha going from 1 to 0.8 at 0.45 and then to 0 at the end. Only the
    // resulting size is checked, not the pixels.
    const TextureHandle g = rs.texture_create_gradient({{0.0f, {1, 1, 1, 1}}, {0.45f, {1, 1, 1, 0.8f}}, {1.0f, {1, 1, 1, 0}}},
                                                       16, true);
    EXPECT_EQ(rs.texture_get_size(g), glm::ivec2(16, 16));
    std::vector<uint8_t> px(4 * 4 * 4, 200);
    const TextureHandle t = rs.texture_create_rgba8(4, 4, px.data(), true, TextureRepeat::Repeat);
    EXPECT_NE(rs.texture_get_gl_name(t), 0u);
    // The byte count passed is 4 * 4 * 4 = 64, matching the size the texture was created with.
    rs.texture_update_rgba8(t, px.data(), px.size());
    rs.texture_free(t);
    EXPECT_EQ(rs.texture_get_gl_name(t), 0u);  // a stale handle reads as nothing
    rs.texture_free(rs.get_white_texture());   // built-ins cannot be freed
    EXPECT_NE(rs.texture_get_gl_name(rs.get_white_texture()), 0u);
}

}  // namespace
