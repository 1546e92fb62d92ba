// The renderer checked the way a player would look: small scenes drawn offscreen on llvmpipe
// and read back, each checked for what must be visible (region colours, coverage, draw calls),
// not for exact pixels. BURY_RENDER_SHOTS=<dir> keeps the frames as PNGs.
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/directional_light_3d.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/multi_mesh_instance_3d.h"
#include "engine/scene/particles_3d.h"
#include "engine/scene/world_environment.h"
#include "tests/render/render_fixture.h"

namespace {

class Scenes : public RenderFixture {
public:  // the scene table's lambdas build through these
    void SetUp() override {
        RenderFixture::SetUp();
        tree_ = std::make_unique<SceneTree>();
        Node* root = tree_->get_root();
        camera_ = root->make_child<Camera3D>();
        camera_->set_name("Camera");
        camera_->set_position({0, 1.5f, 5});
        camera_->look_at({0, 0.5f, 0});
        sun_ = root->make_child<DirectionalLight3D>();
        sun_->look_at({-0.3f, -1.0f, -0.6f});  // from the origin: shines along this
        env_ = root->make_child<WorldEnvironment>();
        EnvironmentData e;
        e.background_color = {0, 0, 1};
        e.ambient_color = {0.3f, 0.3f, 0.3f};
        env_->set_environment(e);
    }
    void TearDown() override {
        tree_.reset();  // the nodes go before the server
        RenderFixture::TearDown();
    }

    MeshInstance3D* add_box(glm::vec3 pos, glm::vec3 size, glm::vec4 color, bool unshaded = false) {
        StandardMaterialDesc d;
        d.albedo = color;
        d.unshaded = unshaded;
        auto* mi = tree_->get_root()->make_child<MeshInstance3D>(server().primitive_mesh(box_desc(size)));
        mi->set_material_override(server().material_create_standard(d));
        mi->set_position(pos);
        return mi;
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) tree_->process_frame(1.0 / 60.0);
    }

    std::unique_ptr<SceneTree> tree_;
    Camera3D* camera_ = nullptr;
    DirectionalLight3D* sun_ = nullptr;
    WorldEnvironment* env_ = nullptr;
};

struct SceneCase {
    const char* name;
    std::function<void(Scenes&)> build;
    std::function<void(Scenes&, const GrabbedFrame&, const FrameStats&)> check;
};

}  // namespace

TEST_F(Scenes, TableOfSmallScenes) {
    const SceneCase cases[] = {
        {"lit_box_under_fog",
         [](Scenes& s) {
             s.add_box({-0.8f, 0.5f, 2.0f}, {0.8f, 0.8f, 0.8f}, {1, 0, 0, 1});
             s.add_box({0.8f, 0.5f, -60.0f}, {8, 8, 8}, {1, 0, 0, 1});
             s.env_->set_fog_enabled(true);
             s.env_->set_fog_color({0.9f, 0.9f, 0.9f});
             s.env_->set_fog_density(0.05f);
         },
         []([[maybe_unused]] Scenes& s, const GrabbedFrame& f, const FrameStats& st) {
             // The near box stays red and lit; the far one sinks into the grey fog.
             const glm::vec4 near_box = f.mean_around(s.pixel_of({-0.8f, 0.5f, 2.0f}), 2);
             EXPECT_GT(near_box.r, 110);
             EXPECT_LT(near_box.g, near_box.r * 0.6f);
             const glm::vec4 far_box = f.mean_around(s.pixel_of({0.8f, 0.5f, -60.0f}), 1);
             EXPECT_GT(far_box.g, 200);
             EXPECT_NEAR(far_box.r, far_box.g, 12);
             EXPECT_GT(f.mean(0.0f, 0.0f, 0.05f, 0.05f).b, 200);  // the background is not fogged
             EXPECT_EQ(st.draw_calls, 2);
         }},
        {"instanced_field",
         [](Scenes& s) {
             RenderServer& rs = s.server();
             const MultiMeshHandle mm = rs.multimesh_create();
             rs.multimesh_set_mesh(mm, rs.primitive_mesh(box_desc({0.15f, 0.6f, 0.15f})));
             rs.multimesh_allocate(mm, 400);
             for (int i = 0; i < 400; ++i) {
                 const glm::vec3 p(static_cast<float>(i % 20) * 0.3f - 3.0f, 0.3f, static_cast<float>(i / 20) * -0.3f + 2.0f);
                 rs.multimesh_set_instance(mm, i, glm::translate(glm::mat4(1.0f), p), {0.1f, 0.8f, 0.1f, 1.0f});
             }
             rs.multimesh_set_visible_count(mm, 300);
             StandardMaterialDesc d;
             d.unshaded = true;
             auto* field = s.tree_->get_root()->make_child<MultiMeshInstance3D>();
             field->set_multimesh(mm);
             field->set_material_override(rs.material_create_standard(d));
         },
         []([[maybe_unused]] Scenes& s, const GrabbedFrame& f, const FrameStats& st) {
             EXPECT_GT(f.coverage(0.0f, 0.42f, 1.0f, 0.55f, {26, 204, 26}, 30), 0.35f);
             EXPECT_EQ(st.draw_calls, 1);
             EXPECT_EQ(st.triangles, 300 * 12);
         }},
        {"additive_particles",
         [](Scenes& s) {
             EnvironmentData e;
             e.background_color = {0, 0, 0};
             s.env_->set_environment(e);
             auto* p = s.tree_->get_root()->make_child<Particles3D>();
             ParticleSettings ps;
             ps.amount = 60;
             ps.lifetime = 2.0f;
             ps.one_shot = true;
             ps.explosiveness = 1.0f;
             ps.shape = EmissionShape::Sphere;
             ps.sphere_radius = 0.6f;
             ps.gravity = glm::vec3(0.0f);
             ps.color = {1.0f, 0.5f, 0.2f, 0.5f};
             p->set_settings(ps);
             p->set_quad_size(0.25f);
             StandardMaterialDesc d;
             d.unshaded = true;
             d.state.blend = BlendMode::Add;
             d.state.cull = CullMode::Disabled;
             p->set_material_override(s.server().material_create_standard(d));
             p->set_position({0, 0.7f, 0});
             p->restart();
             s.step(3);
         },
         []([[maybe_unused]] Scenes& s, const GrabbedFrame& f, const FrameStats& st) {
             const glm::vec4 centre = f.mean(0.35f, 0.35f, 0.65f, 0.65f);
             EXPECT_GT(centre.r, 40);
             EXPECT_GT(centre.r, centre.b * 2.0f);  // orange added on black
             EXPECT_LT(f.mean(0.0f, 0.0f, 0.1f, 0.1f).r, 5);
             EXPECT_EQ(st.draw_calls, 1);
         }},
        {"label_over_wall_without_depth_test",
         [](Scenes& s) {
             s.add_box({0, 0.6f, 1.5f}, {4, 2, 0.1f}, {0.4f, 0.4f, 0.4f, 1.0f}, true);
             auto* label = s.tree_->get_root()->make_child<Label3D>();
             label->set_text("ХРУСЬ!");
             label->set_font_size(64);
             label->set_pixel_size(0.02f);
             label->set_outline_size(8);
             label->set_no_depth_test(true);
             label->set_modulate({1, 1, 0, 1});
             label->set_position({0, 0.7f, 0});  // behind the wall
         },
         []([[maybe_unused]] Scenes& s, const GrabbedFrame& f, const FrameStats& st) {
             // Yellow glyphs and their dark outline over the grey wall that stands in front.
             const glm::vec2 c = s.pixel_of({0, 0.7f, 0});
             const float x0 = (c.x - 40) / 160.0f, x1 = (c.x + 40) / 160.0f;
             const float y0 = (c.y - 10) / 120.0f, y1 = (c.y + 10) / 120.0f;
             EXPECT_GT(f.coverage(x0, y0, x1, y1, {255, 255, 0}, 40), 0.1f);
             EXPECT_GT(f.coverage(x0, y0, x1, y1, {0, 0, 0}, 40), 0.05f);
             const glm::vec4 wall = f.mean_around(s.pixel_of({-1.6f, 0.2f, 1.5f}), 2);
             EXPECT_NEAR(wall.r, 102, 4);  // unshaded 0.4 grey, exactly as authored
             EXPECT_EQ(st.draw_calls, 3);
         }},
        {"sky_behind_a_mesh",
         [](Scenes& s) {
             const MaterialHandle sky = s.server().material_create_shader("shaders/sky_paint");
             s.server().material_set_param(sky, "sky_top_color", glm::vec3(0.1f, 0.3f, 0.9f));
             s.server().material_set_param(sky, "sky_horizon_color", glm::vec3(0.9f, 0.9f, 0.8f));
             s.env_->set_sky_material(sky);
             s.camera_->set_position({0, 1.0f, 5});
             s.camera_->look_at({0, 2.0f, 0});
             s.add_box({0, 1.6f, 0}, {1, 1, 1}, {1, 0, 0, 1}, true);
         },
         []([[maybe_unused]] Scenes& s, const GrabbedFrame& f, const FrameStats& st) {
             const glm::vec4 top = f.mean(0.0f, 0.0f, 0.2f, 0.1f);
             const glm::vec2 horizon = s.pixel_of({-30.0f, 1.0f, -200.0f});
             const glm::vec4 low = f.mean_around(horizon - glm::vec2(0, 3), 1);
             EXPECT_GT(top.b, top.r + 60);  // deep blue overhead
             EXPECT_GT(low.r, top.r + 40);  // paler toward the horizon
             const glm::vec4 box = f.mean_around(s.pixel_of({0, 1.6f, 0}), 2);
             EXPECT_GT(box.r, 220);
             EXPECT_LT(box.b, 30);  // the sky never paints over the mesh
             EXPECT_EQ(st.draw_calls, 2);
         }},
        {"render_scale_half",
         [](Scenes& s) {
             s.server().set_render_scale(0.5f);
             s.add_box({0, 0.5f, 0}, {1, 1, 1}, {1, 0, 0, 1}, true);
         },
         []([[maybe_unused]] Scenes& s, const GrabbedFrame& f, const FrameStats& st) {
             EXPECT_EQ(st.width, 80);
             EXPECT_EQ(st.height, 60);
             EXPECT_EQ(f.width, 160);  // scaled up to the window
             EXPECT_GT(f.mean(0.45f, 0.45f, 0.55f, 0.55f).r, 220);
             EXPECT_GT(f.mean(0.0f, 0.0f, 0.1f, 0.1f).b, 220);
         }},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.build(*this);
        const GrabbedFrame f = render();
        keep(f, c.name);
        c.check(*this, f, server().get_stats());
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
    // A font that is not there: the label draws nothing and the game goes on.
    auto* label = tree_->get_root()->make_child<Label3D>();
    label->set_font("fonts/none.ttf");
    label->set_text("нет");
    EXPECT_EQ(log.count_containing("fonts/none.ttf"), 1);
    EXPECT_EQ(label->get_line_count(), 0);
}
