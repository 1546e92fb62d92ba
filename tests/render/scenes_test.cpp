// The renderer checked the way a player would look: small scenes drawn offscreen on llvmpipe
// and read back, each checked for what must be visible (region colours, coverage, draw calls),
// not for exact pixels (the table is in scene_table.cpp, shared with the browser page).
// BURY_RENDER_SHOTS=<dir> keeps the frames as PNGs.
#include "engine/core/log.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "tests/render/render_fixture.h"

namespace {

class Scenes : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        world_ = std::make_unique<SceneWorld>(server());
        tree_ = world_->tree.get();
        camera_ = world_->camera;
    }
    void TearDown() override {
        world_.reset();  // the nodes go before the server
        RenderFixture::TearDown();
    }
    MeshInstance3D* add_box(glm::vec3 pos, glm::vec3 size, glm::vec4 color) { return world_->add_box(pos, size, color); }

    std::unique_ptr<SceneWorld> world_;
    SceneTree* tree_ = nullptr;
    Camera3D* camera_ = nullptr;
};

}  // namespace

TEST_F(Scenes, TableOfSmallScenes) {
    for (const SceneCase& c : scene_table()) {
        SCOPED_TRACE(c.name);
        GrabbedFrame f;
        const Probes probes = run_scene(server(), c, &f);
        keep(f, c.name);
        for (const Probes::Probe& p : probes.list) EXPECT_TRUE(p.ok) << p.what << " (" << p.values << ")";
    }
}

TEST_F(Scenes, FrontFacesWindClockwiseAndMirroringKeepsThemOut) {
    // A quad faces +z; seen from behind it is culled, a mirrored one still shows its front.
    struct Case {
        const char* name;
        glm::vec3 eye;
        glm::vec3 scale;
        bool visible;
    };
    const Case cases[] = {
        {"front", {0, 0, 3}, {1, 1, 1}, true},
        {"behind", {0, 0, -3}, {1, 1, 1}, false},
        {"mirrored front", {0, 0, 3}, {-1, 1, 1}, true},
        {"mirrored behind", {0, 0, -3}, {-1, 1, 1}, false},
    };
    StandardMaterialDesc d;
    d.albedo = {1, 0, 0, 1};
    d.unshaded = true;
    auto* quad = tree_->get_root()->make_child<MeshInstance3D>(server().primitive_mesh(quad_desc({2, 2})));
    quad->set_material_override(server().material_create_standard(d));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quad->set_scale(c.scale);
        camera_->set_position(c.eye);
        camera_->look_at({0, 0, 0});
        const GrabbedFrame f = render();
        EXPECT_EQ(f.mean(0.45f, 0.45f, 0.55f, 0.55f).r > 200, c.visible);
    }
}

TEST_F(Scenes, CullingSortingAndCounts) {
    RenderServer& rs = server();
    // Behind the camera: culled, no draw call.
    auto* behind = add_box({0, 0.5f, 20}, {1, 1, 1}, {1, 0, 0, 1});
    render();
    EXPECT_EQ(rs.get_stats().draw_calls, 0);
    EXPECT_EQ(rs.get_stats().instances_culled, 1);
    // A fixed box or a margin that reaches into view keeps it drawn.
    behind->set_extra_cull_margin(20.0f);
    render();
    EXPECT_EQ(rs.get_stats().draw_calls, 1);
    behind->set_visible(false);

    // Two blended quads: the nearer one is drawn last and wins where they overlap.
    StandardMaterialDesc d;
    d.unshaded = true;
    d.state.blend = BlendMode::Mix;
    d.state.cull = CullMode::Disabled;
    d.albedo = {1, 0, 0, 0.8f};
    const MaterialHandle red = rs.material_create_standard(d);
    d.albedo = {0, 1, 0, 0.8f};
    const MaterialHandle green = rs.material_create_standard(d);
    const MeshHandle quad = rs.primitive_mesh(quad_desc({2, 2}));
    EXPECT_EQ(rs.primitive_mesh(quad_desc({2, 2})), quad);  // cached by its parameters
    auto* near_q = tree_->get_root()->make_child<MeshInstance3D>(quad);
    auto* far_q = tree_->get_root()->make_child<MeshInstance3D>(quad);
    near_q->set_material_override(green);
    far_q->set_material_override(red);
    near_q->set_position({0, 0.6f, 1.0f});
    far_q->set_position({0, 0.6f, 0.0f});
    GrabbedFrame f = render();
    glm::vec4 c = f.mean(0.47f, 0.47f, 0.53f, 0.53f);
    EXPECT_GT(c.g, c.r);
    near_q->set_position({0, 0.6f, -1.0f});  // now the green one is farther
    f = render();
    c = f.mean(0.47f, 0.47f, 0.53f, 0.53f);
    EXPECT_GT(c.r, c.g);
    EXPECT_EQ(rs.get_stats().draw_calls, 2);
    EXPECT_EQ(rs.get_stats().triangles, 4);

    // An empty mesh draws nothing; a hidden parent hides its children.
    const MeshHandle empty = rs.mesh_create();
    tree_->get_root()->make_child<MeshInstance3D>(empty);
    near_q->set_visible(false);
    render();
    EXPECT_EQ(rs.get_stats().draw_calls, 1);
}

TEST_F(Scenes, BadResourcesWarnOnceAndFallBack) {
    RenderServer& rs = server();
    LogCapture log;
    // A missing texture is the checker, and the miss is remembered (one warning).
    EXPECT_EQ(rs.texture_load("textures/none.png"), rs.get_checker_texture());
    EXPECT_EQ(rs.texture_load("textures/none.png"), rs.get_checker_texture());
    EXPECT_FALSE(rs.texture_exists("textures/none.png"));
    EXPECT_EQ(log.count_containing("textures/none.png"), 1);
    // Paths that climb out of the resource root are refused.
    EXPECT_EQ(rs.texture_load("../../etc/passwd"), rs.get_checker_texture());
    EXPECT_EQ(log.count_containing("refusing"), 1);
    // A missing shader draws as the standard material; a broken one warns and does the same.
    const MaterialHandle missing = rs.material_create_shader("shaders/none");
    EXPECT_EQ(log.count_containing("shaders/none"), 1);
    auto* wall = add_box({0, 0.5f, 0}, {1, 1, 1}, {1, 1, 1, 1});
    wall->set_material_override(missing);
    render();
    EXPECT_EQ(rs.get_stats().draw_calls, 1);
    // A texture update of the wrong size is ignored with a warning.
    const uint8_t px[16] = {};
    const TextureHandle t = rs.texture_create_rgba8(2, 2, px, false);
    rs.texture_update_rgba8(t, px, 12);
    EXPECT_EQ(log.count_containing("texture update"), 1);
    rs.texture_update_rgba8(t, px, 16);
    EXPECT_EQ(log.count_containing("texture update"), 1);
    // So is a part that reaches past the texture, or RGBA texels for a one-channel one.
    rs.texture_update_rect(t, 1, 1, 2, 1, px);
    EXPECT_EQ(log.count_containing("texture update"), 2);
    const TextureHandle one = rs.texture_create_r8(2, 2, nullptr);
    rs.texture_update_rgba8(one, px, 16);
    EXPECT_EQ(log.count_containing("texture update"), 3);
    rs.texture_update_rect(one, 1, 0, 1, 2, px);
    EXPECT_EQ(log.count_containing("texture update"), 3);
    // A float texture takes no bytes, whichever way they come.
    const TextureHandle floats = rs.texture_create_rgba32f(2, 2, nullptr);
    EXPECT_EQ(rs.texture_get_size(floats), glm::ivec2(2, 2));
    rs.texture_update_rgba8(floats, px, 16);
    rs.texture_update_rgba8_rows(floats, px, 16, 0, 1);
    rs.texture_update_rect(floats, 0, 0, 1, 1, px);
    EXPECT_EQ(log.count_containing("float texture ignored"), 3);
    EXPECT_EQ(rs.take_gl_error_count(), 0u);
    // A font that is not there: the label draws nothing and the game goes on.
    auto* label = tree_->get_root()->make_child<Label3D>();
    label->set_font("fonts/none.ttf");
    label->set_text("нет");
    EXPECT_EQ(log.count_containing("fonts/none.ttf"), 1);
    EXPECT_EQ(label->get_line_count(), 0);
}
