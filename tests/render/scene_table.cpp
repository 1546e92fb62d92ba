/*
 * Builds small scenes from engine nodes, draws them and turns the pixels and frame statistics into
 * a list of named probe results. run_scene drives each case: a fresh SceneWorld on the caller's
 * server, the case's build, one render, then its check. The checks find objects by projecting
 * world points into the frame just drawn, so they have to run after the render and while the world
 * is still alive. Cases share the server, so the render scale is put back around each run.
 */
#include "tests/render/scene_table.h"

#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/camera_3d.h"
#include "engine/scene/directional_light_3d.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/multi_mesh_instance_3d.h"
#include "engine/scene/particles_3d.h"
#include "engine/scene/world_environment.h"

glm::ivec4 GrabbedFrame::at(int x, int y) const {
    // Four bytes per pixel, row after row: at(3, 2) in a frame 160 wide starts at byte (2 * 160 +
    // 3) * 4 = 1292. Nothing is clipped here, so callers keep x and y inside the frame.
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Averages a square of 2 * radius + 1 pixels a side, 25 pixels for radius 2, leaving out those
// past the frame's edge. When none is inside, the result is -1 in every channel, which no real
// colour can give.
glm::vec4 GrabbedFrame::mean_around(glm::vec2 pixel, int radius) const {
    glm::dvec4 sum(0.0);
    int n = 0;
    for (int y = static_cast<int>(pixel.y) - radius; y <= static_cast<int>(pixel.y) + radius; ++y)
        for (int x = static_cast<int>(pixel.x) - radius; x <= static_cast<int>(pixel.x) + radius; ++x) {
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            sum += glm::dvec4(at(x, y));
            ++n;
        }
    return n ? glm::vec4(sum / static_cast<double>(n)) : glm::vec4(-1.0f);
}

// The fractions are cut to whole pixels and the far edge is excluded: 0 to 0.05 both ways at 160 x
// 120 takes columns 0 to 7 and rows 0 to 5, 48 pixels. There is no clipping, so the fractions must
// stay within 0..1; an empty box gives zeros.
glm::vec4 GrabbedFrame::mean(float x0, float y0, float x1, float y1) const {
    glm::dvec4 sum(0.0);
    int n = 0;
    for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
        for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
            sum += glm::dvec4(at(x, y));
            ++n;
        }
    return n ? glm::vec4(sum / static_cast<double>(n)) : glm::vec4(0.0f);
}

float GrabbedFrame::coverage(float x0, float y0, float x1, float y1, glm::vec3 rgb, float tolerance) const {
    int hit = 0, n = 0;
    for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
        for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
            const glm::ivec4 c = at(x, y);
            ++n;
            // The tolerance is inclusive and alpha is not compared. For {26, 204, 26} with 30,
            // green may run from 174 to 234.
            if (std::abs(c.r - rgb.r) <= tolerance && std::abs(c.g - rgb.g) <= tolerance &&
                std::abs(c.b - rgb.b) <= tolerance)
                ++hit;
        }
    return n ? static_cast<float>(hit) / static_cast<float>(n) : 0.0f;
}

void Probes::add(bool ok, const char* what, double a, double b) {
    char values[96];
    // Passes and failures are both recorded with their two values, so a failed check does not stop
    // those after it.
    std::snprintf(values, sizeof(values), "%g vs %g", a, b);
    list.push_back({what, ok, values});
}

SceneWorld::SceneWorld(RenderServer& server) : rs(server), tree(std::make_unique<SceneTree>()) {
    Node* root = tree->get_root();
    camera = root->make_child<Camera3D>();
    camera->set_name("Camera");
    camera->set_position({0, 1.5f, 5});
    // The position is set first because look_at aims from where the node stands.
    camera->look_at({0, 0.5f, 0});
    sun = root->make_child<DirectionalLight3D>();
    sun->look_at({-0.3f, -1.0f, -0.6f});  // from the origin: shines along this
    env = root->make_child<WorldEnvironment>();
    EnvironmentData e;
    // Pure blue reads back as 255 in b, which lets the checks recognise places where nothing was
    // drawn.
    e.background_color = {0, 0, 1};
    e.ambient_color = {0.3f, 0.3f, 0.3f};
    env->set_environment(e);
}

SceneWorld::~SceneWorld() { tree.reset(); }  // the nodes go before anything of the server

MeshInstance3D* SceneWorld::add_box(glm::vec3 pos, glm::vec3 size, glm::vec4 color, bool unshaded) {
    StandardMaterialDesc d;
    d.albedo = color;
    d.unshaded = unshaded;
    // The mesh depends on the size alone and the colour sits in the node's override material, so
    // boxes of equal size can share a cached mesh. The node belongs to the tree; the returned
    // pointer is good as long as the tree is.
    auto* mi = tree->get_root()->make_child<MeshInstance3D>(rs.primitive_mesh(box_desc(size)));
    mi->set_material_override(rs.material_create_standard(d));
    mi->set_position(pos);
    return mi;
}

void SceneWorld::step(int frames) {
    // Advances the nodes by a sixtieth of a second per step without drawing.
    for (int i = 0; i < frames; ++i) tree->process_frame(1.0 / 60.0);
}

glm::vec2 SceneWorld::pixel_of(const glm::vec3& world) const {
    return rs.unproject_position(world, glm::vec2(rs.get_window_size()));
}

GrabbedFrame SceneWorld::render(int width, int height) {
    GrabbedFrame f;
    // Drawing does not advance the tree, so a scene that needs time to pass calls step while it is
    // built.
    rs.render_frame(width, height);
    f.width = width;
    f.height = height;
    f.rgba = rs.read_window_pixels(width, height);
    return f;
}

Probes run_scene(RenderServer& server, const SceneCase& scene, GrabbedFrame* frame_out) {
    Probes probes;
    // Reset before build, which may choose its own scale, and again after the check, so that one
    // case cannot change the next.
    server.set_render_scale(1.0f);
    SceneWorld world(server);
    scene.build(world);
    const GrabbedFrame f = world.render();
    scene.check(world, f, server.get_stats(), probes);
    server.set_render_scale(1.0f);
    if (frame_out) *frame_out = f;
    return probes;
}

const std::vector<SceneCase>& scene_table() {
    // Built on the first call and kept. The lambdas capture nothing, so a case can be run again on
    // any server; the names also serve as file names for kept frames.
    static const std::vector<SceneCase> cases = {
        {"lit_box_under_fog",
         [](SceneWorld& s) {
             s.add_box({-0.8f, 0.5f, 2.0f}, {0.8f, 0.8f, 0.8f}, {1, 0, 0, 1});
             // About 65 units from the camera against some 3.3 for the near box, and ten times as
             // large so that it still fills the few pixels sampled.
             s.add_box({0.8f, 0.5f, -60.0f}, {8, 8, 8}, {1, 0, 0, 1});
             s.env->set_fog_enabled(true);
             s.env->set_fog_color({0.9f, 0.9f, 0.9f});
             s.env->set_fog_density(0.05f);
         },
         []([[maybe_unused]] SceneWorld& s, const GrabbedFrame& f, const FrameStats& st, Probes& p) {
             // The near box stays red and lit; the far one sinks into the grey fog.
             const glm::vec4 near_box = f.mean_around(s.pixel_of({-0.8f, 0.5f, 2.0f}), 2);
             p.gt(near_box.r, 110, "near_box.r > 110");
             p.lt(near_box.g, near_box.r * 0.6f, "near_box.g < near_box.r * 0.6f");
             const glm::vec4 far_box = f.mean_around(s.pixel_of({0.8f, 0.5f, -60.0f}), 1);
             // The albedo has no green, so a value this high has to come from the fog, whose 0.9
             // is about 230. Red close to green then shows that the box's own colour is gone.
             p.gt(far_box.g, 200, "far_box.g > 200");
             p.near(far_box.r, far_box.g, 12, "far_box.r ~ far_box.g (within 12)");
             p.gt(f.mean(0.0f, 0.0f, 0.05f, 0.05f).b, 200, "f.mean(0.0f, 0.0f, 0.05f, 0.05f).b > 200");  // the background is not fogged
             p.eq(st.draw_calls, 2, "st.draw_calls == 2");
         }},
        {"instanced_field",
         [](SceneWorld& s) {
             RenderServer& rs = s.rs;
             const MultiMeshHandle mm = rs.multimesh_create();
             rs.multimesh_set_mesh(mm, rs.primitive_mesh(box_desc({0.15f, 0.6f, 0.15f})));
             rs.multimesh_allocate(mm, 400);
             for (int i = 0; i < 400; ++i) {
                 // Twenty columns by twenty rows, going away from the camera: i = 45 is column 5,
                 // row 2, at x = -1.5 and z = 1.4.
                 const glm::vec3 p(static_cast<float>(i % 20) * 0.3f - 3.0f, 0.3f, static_cast<float>(i / 20) * -0.3f + 2.0f);
                 rs.multimesh_set_instance(mm, i, glm::translate(glm::mat4(1.0f), p), {0.1f, 0.8f, 0.1f, 1.0f});
             }
             // Fewer than were allocated: instances 0 to 299 are the fifteen nearest rows, z from
             // 2.0 to -2.2.
             rs.multimesh_set_visible_count(mm, 300);
             StandardMaterialDesc d;
             d.unshaded = true;
             auto* field = s.tree->get_root()->make_child<MultiMeshInstance3D>();
             field->set_multimesh(mm);
             field->set_material_override(rs.material_create_standard(d));
         },
         []([[maybe_unused]] SceneWorld& s, const GrabbedFrame& f, const FrameStats& st, Probes& p) {
             // The expected colour is the instance colour times 255, which the unshaded material
             // leaves free of lighting.
             p.gt(f.coverage(0.0f, 0.42f, 1.0f, 0.55f, {26, 204, 26}, 30), 0.35f, "f.coverage(0.0f, 0.42f, 1.0f, 0.55f, {26, 204, 26}, 30) > 0.35f");
             p.eq(st.draw_calls, 1, "st.draw_calls == 1");
             // A box has 12 triangles, so 300 instances give 3600; drawing all 400 would give
             // 4800.
             p.eq(st.triangles, 300 * 12, "st.triangles == 300 * 12");
         }},
        {"additive_particles",
         [](SceneWorld& s) {
             EnvironmentData e;
             // Black instead of the usual blue, because additive blending keeps what is behind and
             // the blue would spoil the red against blue comparison.
             e.background_color = {0, 0, 0};
             s.env->set_environment(e);
             auto* p = s.tree->get_root()->make_child<Particles3D>();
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
             p->set_material_override(s.rs.material_create_standard(d));
             p->set_position({0, 0.7f, 0});
             p->restart();
             // Three steps are 0.05 s of a 2 s lifetime, so the particles are alive when the frame
             // is drawn.
             s.step(3);
         },
         []([[maybe_unused]] SceneWorld& s, const GrabbedFrame& f, const FrameStats& st, Probes& p) {
             const glm::vec4 centre = f.mean(0.35f, 0.35f, 0.65f, 0.65f);
             p.gt(centre.r, 15, "centre.r > 15");
             p.gt(centre.r, centre.b * 2.0f, "centre.r > centre.b * 2.0f");  // orange added on black
             p.lt(f.mean(0.0f, 0.0f, 0.1f, 0.1f).r, 5, "f.mean(0.0f, 0.0f, 0.1f, 0.1f).r < 5");
             p.eq(st.draw_calls, 1, "st.draw_calls == 1");
         }},
        {"label_over_wall_without_depth_test",
         [](SceneWorld& s) {
             s.add_box({0, 0.6f, 1.5f}, {4, 2, 0.1f}, {0.4f, 0.4f, 0.4f, 1.0f}, true);
             auto* label = s.tree->get_root()->make_child<Label3D>();
             label->set_text("ХРУСЬ!");
             label->set_font_size(64);
             label->set_pixel_size(0.02f);
             label->set_outline_size(8);
             label->set_no_depth_test(true);
             label->set_modulate({1, 1, 0, 1});
             label->set_position({0, 0.7f, 0});  // behind the wall
         },
         []([[maybe_unused]] SceneWorld& s, const GrabbedFrame& f, const FrameStats& st, Probes& p) {
             // Yellow glyphs and their dark outline over the grey wall that stands in front.
             const glm::vec2 c = s.pixel_of({0, 0.7f, 0});
             // An 80 x 20 pixel box around the label's centre, turned into fractions of the
             // default 160 x 120 frame; a centre at x = 80 gives 0.25 to 0.75. Rendering at
             // another size would need other divisors.
             const float x0 = (c.x - 40) / 160.0f, x1 = (c.x + 40) / 160.0f;
             const float y0 = (c.y - 10) / 120.0f, y1 = (c.y + 10) / 120.0f;
             p.gt(f.coverage(x0, y0, x1, y1, {255, 255, 0}, 40), 0.1f, "f.coverage(x0, y0, x1, y1, {255, 255, 0}, 40) > 0.1f");
             p.gt(f.coverage(x0, y0, x1, y1, {0, 0, 0}, 40), 0.05f, "f.coverage(x0, y0, x1, y1, {0, 0, 0}, 40) > 0.05f");
             const glm::vec4 wall = f.mean_around(s.pixel_of({-1.6f, 0.2f, 1.5f}), 2);
             p.near(wall.r, 102, 4, "wall.r ~ 102 (within 4)");  // unshaded 0.4 grey, exactly as authored
             // The wall takes one call, which leaves two for the label.
             p.eq(st.draw_calls, 3, "st.draw_calls == 3");
         }},
        {"sky_behind_a_mesh",
         [](SceneWorld& s) {
             const MaterialHandle sky = s.rs.material_create_shader("shaders/sky_paint");
             s.rs.material_set_param(sky, "sky_top_color", glm::vec3(0.1f, 0.3f, 0.9f));
             s.rs.material_set_param(sky, "sky_horizon_color", glm::vec3(0.9f, 0.9f, 0.8f));
             s.env->set_sky_material(sky);
             s.camera->set_position({0, 1.0f, 5});
             s.camera->look_at({0, 2.0f, 0});
             s.add_box({0, 1.6f, 0}, {1, 1, 1}, {1, 0, 0, 1}, true);
         },
         []([[maybe_unused]] SceneWorld& s, const GrabbedFrame& f, const FrameStats& st, Probes& p) {
             const glm::vec4 top = f.mean(0.0f, 0.0f, 0.2f, 0.1f);
             // A far point at the camera's own height, 1.0, projects onto the horizon; x = -30
             // puts it left of the box.
             const glm::vec2 horizon = s.pixel_of({-30.0f, 1.0f, -200.0f});
             // Rows count downward, so subtracting 3 moves the sample up into the sky just above
             // the horizon.
             const glm::vec4 low = f.mean_around(horizon - glm::vec2(0, 3), 1);
             p.gt(top.b, top.r + 60, "top.b > top.r + 60");  // deep blue overhead
             p.gt(low.r, top.r + 40, "low.r > top.r + 40");  // paler toward the horizon
             const glm::vec4 box = f.mean_around(s.pixel_of({0, 1.6f, 0}), 2);
             p.gt(box.r, 220, "box.r > 220");
             p.lt(box.b, 30, "box.b < 30");  // the sky never paints over the mesh
             // The sky costs a draw call of its own beside the box, unlike the plain background
             // colour.
             p.eq(st.draw_calls, 2, "st.draw_calls == 2");
         }},
        {"render_scale_half",
         [](SceneWorld& s) {
             s.rs.set_render_scale(0.5f);
             s.add_box({0, 0.5f, 0}, {1, 1, 1}, {1, 0, 0, 1}, true);
         },
         []([[maybe_unused]] SceneWorld& s, const GrabbedFrame& f, const FrameStats& st, Probes& p) {
             // The statistics give the size drawn at, half of 160 x 120, while the grabbed frame
             // keeps the window's size.
             p.eq(st.width, 80, "st.width == 80");
             p.eq(st.height, 60, "st.height == 60");
             p.eq(f.width, 160, "f.width == 160");  // scaled up to the window
             p.gt(f.mean(0.45f, 0.45f, 0.55f, 0.55f).r, 220, "f.mean(0.45f, 0.45f, 0.55f, 0.55f).r > 220");
             p.gt(f.mean(0.0f, 0.0f, 0.1f, 0.1f).b, 220, "f.mean(0.0f, 0.0f, 0.1f, 0.1f).b > 220");
         }},
    };
    return cases;
}
