/*
 * Builds a small 3D demo scene in code and reports its progress to the state dump. Entering the
 * tree runs the parse self-test, calls build() if a render server is active, and hooks up the
 * frame counter and the dump section; leaving it undoes those two hooks but keeps the built nodes.
 * build() sets torus_ and burst_ for on_process to animate. Without a render server both stay
 * null, yet the angle still advances.
 */
#include "engine/testing/standin_scene.h"

#include <cmath>

#include "engine/core/dict.h"
#include "engine/core/log.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/render/render_server.h"
#include "engine/resources/resources.h"
#include "engine/scene/audio_player_demo.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/directional_light_3d.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/particles_3d.h"
#include "engine/scene/world_environment.h"
#include "engine/testing/state_dump.h"

namespace {

// A torus about the y axis, wound clockwise seen from outside.
MeshData torus(float ring, float tube, int segments, int sides) {
    // Both loops run one step past the end, so the seam vertices are stored twice and the index
    // code can use i + 1 and j + 1 without wrapping. With 40 segments and 20 sides that is 41 × 21
    // = 861 vertices.
    MeshData d;
    constexpr float two_pi = 6.2831853f;
    for (int i = 0; i <= segments; ++i) {
        const float u = two_pi * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec3 centre(std::cos(u) * ring, 0.0f, std::sin(u) * ring);
        for (int j = 0; j <= sides; ++j) {
            const float v = two_pi * static_cast<float>(j) / static_cast<float>(sides);
            const glm::vec3 n(std::cos(v) * std::cos(u), std::sin(v), std::cos(v) * std::sin(u));
            d.positions.push_back(centre + n * tube);
            d.normals.push_back(n);
        }
    }
    // Vertices lie ring by ring, sides + 1 to a ring: with 20 sides, id(2, 3) is 2 × 21 + 3 = 45.
    const auto id = [&](int i, int j) { return static_cast<uint32_t>(i * (sides + 1) + j); };
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            uint32_t a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), e = id(i, j + 1);
            // Order each triangle so its corners run clockwise seen along −normal.
            const auto push = [&](uint32_t p, uint32_t q, uint32_t r) {
                const glm::vec3 face = glm::cross(d.positions[q] - d.positions[p], d.positions[r] - d.positions[p]);
                // The cross product points outward when the corners run anticlockwise from
                // outside. Swapping q and r reverses that and leaves p, whose normal is tested, in
                // place.
                if (glm::dot(face, d.normals[p]) > 0.0f) std::swap(q, r);
                d.indices.insert(d.indices.end(), {p, q, r});
            };
            push(a, b, c);
            push(a, c, e);
        }
    return d;
}

}  // namespace

StandinScene::StandinScene() {
    set_name("Standin");
    set_process(true);
    make_child<AudioPlayerDemo>();  // a tone through a low-passed bus, its peak printed
}

StandinScene::~StandinScene() = default;

bool StandinScene::is_drawing() const { return built_ && RenderServer::get_active() != nullptr; }

void StandinScene::on_enter_tree() {
    App* app = engine_services().app;
    // A missing file is already one warning from Resources.
    const auto broken = Resources::get().read_text("data/selftest_broken.json");
    // With no file the block is skipped and selftest_ok_ stays as it was, false at the start, so
    // true means a file was read and refused.
    if (broken) {
        // Must fail to parse: a warning and a fallback, never an abort.
        selftest_ok_ = !dict::parse(*broken, "StandinScene", "data/selftest_broken.json").has_value();
    }

    // A scene that enters the tree again keeps its first set of nodes; one that entered with no
    // render server gets another chance here.
    if (!built_ && RenderServer::get_active()) build();
    // Connected under this, the key on_exit_tree uses to disconnect; a connection left behind
    // would count each frame twice after entering again.
    if (app && app->has_gl()) app->drawing.connect(this, [this] { ++frames_drawn_; });
    if (StateDump* dump = engine_services().dump) {
        // The callback holds a bare this and reads the values when a snapshot is built, so the
        // section must be removed before the scene dies.
        dump_section_ = dump->add_section("standin", [this](Dict& out) {
            out["angle"] = angle_;
            out["frames_drawn"] = frames_drawn_;
            out["gl"] = is_drawing();
            out["selftest_refused_broken_json"] = selftest_ok_;
        });
    }
}

void StandinScene::build() {
    RenderServer& rs = *RenderServer::get_active();
    built_ = true;

    // The morning light of the day table: the sun 38° up, bearing 104°.
    auto* env = make_child<WorldEnvironment>();
    env->set_name("Environment");
    EnvironmentData e;
    e.sky_material = rs.material_create_shader("shaders/sky_paint");
    rs.material_set_param(e.sky_material, "sky_top_color", glm::vec3(0.2f, 0.42f, 0.82f));
    rs.material_set_param(e.sky_material, "sky_horizon_color", glm::vec3(0.78f, 0.86f, 0.92f));
    rs.material_set_param(e.sky_material, "ground_color", glm::vec3(0.76f, 0.84f, 0.9f) * 0.65f);
    e.ambient_color = {0.64f, 0.7f, 0.96f};
    e.ambient_energy = 0.9f;
    e.fog_enabled = true;
    e.fog_color = {0.76f, 0.84f, 0.9f};
    e.fog_density = 0.035f;
    e.adjustments = true;
    e.saturation = 1.12f;
    e.contrast = 1.04f;
    env->set_environment(e);

    auto* sun = make_child<DirectionalLight3D>();
    sun->set_name("Sun");
    sun->set_color({1.0f, 0.92f, 0.74f});
    sun->set_energy(1.75f);
    const float elevation = glm::radians(38.0f), azimuth = glm::radians(104.0f);
    // Unit vector towards the sun, about (0.76, 0.62, −0.19), with the bearing measured from +z
    // towards +x. The light shines the other way, hence the negated target.
    const glm::vec3 to_sun(std::sin(azimuth) * std::cos(elevation), std::sin(elevation), std::cos(azimuth) * std::cos(elevation));
    sun->look_at(-to_sun);

    auto* camera = make_child<Camera3D>();
    camera->set_name("Camera");
    camera->set_fov(62.0f);
    camera->set_position({0.0f, 1.7f, 4.6f});
    camera->look_at({0.0f, 1.1f, 0.0f});
    camera->make_current();

    StandardMaterialDesc ground;
    ground.albedo = {0.42f, 0.52f, 0.3f, 1.0f};
    auto* field = make_child<MeshInstance3D>(rs.primitive_mesh(plane_desc({80.0f, 80.0f})));
    field->set_name("Ground");
    field->set_material_override(rs.material_create_standard(ground));
    field->set_position({0.0f, 0.0f, -30.0f});

    StandardMaterialDesc wood;
    wood.albedo = {0.55f, 0.38f, 0.22f, 1.0f};
    const MaterialHandle wood_mat = rs.material_create_standard(wood);
    const MeshHandle post = rs.primitive_mesh(box_desc({0.14f, 1.2f, 0.14f}));
    // Fourteen pairs, from z = 1 back to z = 1 − 13 × 3 = −38, sharing one mesh and one material.
    // A y of 0.6 is half the 1.2 height, which stands the posts on the ground.
    for (int i = 0; i < 14; ++i) {
        for (float side : {-2.4f, 2.4f}) {
            auto* p = make_child<MeshInstance3D>(post);
            p->set_name("Post");
            p->set_material_override(wood_mat);
            p->set_position({side, 0.6f, 1.0f - static_cast<float>(i) * 3.0f});
        }
    }

    StandardMaterialDesc green;
    green.albedo = {0.35f, 0.8f, 0.25f, 1.0f};
    green.roughness = 0.35f;
    green.specular = 0.9f;
    const MeshHandle torus_mesh = rs.mesh_create();
    rs.mesh_add_surface(torus_mesh, torus(0.55f, 0.22f, 40, 20));
    torus_ = make_child<MeshInstance3D>();
    torus_->set_name("Torus");
    torus_->set_mesh(torus_mesh, true);
    torus_->set_material_override(rs.material_create_standard(green));
    // The torus reaches 0.55 + 0.22 = 0.77 from its centre, so however it turns it stays between y
    // = 0.33 and y = 1.87, clear of the ground and below the title's position.
    torus_->set_position({0.0f, 1.1f, 0.0f});

    auto* title = make_child<Label3D>();
    title->set_name("Title");
    title->set_text("Бурьянобой");
    title->set_font_size(72);
    title->set_outline_size(18);
    title->set_pixel_size(0.006f);
    title->set_modulate({1.0f, 0.93f, 0.55f, 1.0f});
    title->set_outline_modulate({0.05f, 0.04f, 0.03f, 1.0f});
    title->set_billboard(true);
    // With the depth test off, priority has to settle what covers what, so the outline takes 9
    // against the letters' 10.
    title->set_no_depth_test(true);
    title->set_render_priority(10);
    title->set_outline_render_priority(9);
    title->set_position({0.0f, 2.15f, 0.0f});

    // Green sap, as a cut would spray it.
    ParticleSettings sap;
    sap.amount = 24;
    sap.lifetime = 0.9f;
    sap.one_shot = true;
    sap.explosiveness = 0.92f;
    sap.direction = {0.0f, 1.0f, 0.0f};
    sap.spread = 40.0f;
    sap.flatness = 0.65f;
    sap.velocity_min = 2.0f;
    sap.velocity_max = 4.0f;
    sap.gravity = {0.0f, -9.0f, 0.0f};
    sap.scale_min = 0.6f;
    sap.scale_max = 1.3f;
    sap.scale_curve.points = {{0.0f, 1.0f}, {0.6f, 0.8f}, {1.0f, 0.15f}};
    sap.align_y_to_velocity = true;
    burst_ = make_child<Particles3D>();
    burst_->set_name("Burst");
    burst_->set_settings(sap);
    burst_->set_draw_mesh(rs.primitive_mesh(sphere_desc(0.035f, 0.11f, 6, 3)));
    StandardMaterialDesc juice;
    juice.albedo = {0.6f, 0.95f, 0.14f, 1.0f};
    juice.roughness = 0.12f;
    juice.specular = 0.9f;
    juice.emission = {0.3f, 0.55f, 0.04f};
    juice.emission_energy = 0.7f;
    burst_->set_material_override(rs.material_create_standard(juice));
    burst_->set_position({0.9f, 0.3f, 0.8f});
    burst_->restart();
    log_print("StandinScene: drawing the stand-in torus");
}

void StandinScene::on_exit_tree() {
    // StateDump hands out ids from 1, so a dump_section_ of 0 means no section and removing it
    // matches nothing.
    if (StateDump* dump = engine_services().dump) dump->remove_section(dump_section_);
    dump_section_ = 0;
    if (App* app = engine_services().app) app->drawing.disconnect_all(this);
}

void StandinScene::on_process(double delta) {
    // Never wrapped, so it equals turn_rate times the processed time: 10 s gives 9 rad about y and
    // 4.5 rad about z.
    angle_ += turn_rate * delta;
    if (torus_) torus_->set_rotation({0.6f, static_cast<float>(angle_), static_cast<float>(angle_ * 0.5)});
    since_burst_ += delta;
    // Resetting to zero drops the overshoot, so a long frame gives one burst, not several: with
    // steps of 0.4 s it fires at 1.6 s and the next wait starts from 0.
    if (burst_ && since_burst_ >= burst_every) {
        since_burst_ = 0.0;
        burst_->restart();
    }
}
