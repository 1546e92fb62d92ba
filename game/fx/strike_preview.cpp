/*
 * Builds a small self-running scene of a camera, a sun, a ground disc, two plants and a slicer,
 * whose root node plays three groups of effects in turn. The builder hands the root raw pointers
 * to its own camera and slicer children, and the root's frame step uses them unchecked, so both
 * must be set before the first processed frame. A step counter makes each stage fire once and in
 * order.
 */
#include "game/fx/strike_preview.h"

#include <glm/geometric.hpp>

#include "engine/core/clock.h"
#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/directional_light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/world_environment.h"
#include "game/fx/strike_fx.h"
#include "game/strike/plant_kit.h"
#include "game/strike/plant_mesh.h"
#include "game/strike/slicer.h"
#include "game/strike/weed_factory.h"
#include "game/strike/weed_stalk.h"

namespace {

constexpr double swing_at_sec = 0.25;
constexpr double leaf_at_sec = 1.0;
constexpr double veil_at_sec = 3.5;
constexpr float row_z = -1.1f;

class StrikePreview : public Node3D {
public:
    StrikePreview() : Node3D("StrikePreview") {}
    const char* get_class_name() const override { return "StrikePreview"; }

    Camera3D* camera = nullptr;
    Slicer* slicer = nullptr;

protected:
    void on_ready() override {
        // Taken when the node is ready rather than when it is constructed, so time spent building
        // the scene does not eat into the schedule.
        start_usec_ = clocks::ticks_usec();
        set_process(true);
    }

    // On the real clock, so the hitstop of the swing does not hold the schedule up.
    void on_process(double /*delta*/) override {
        const double t = static_cast<double>(clocks::ticks_usec() - start_usec_) / 1000000.0;
        StrikeFx* fx = slicer->strike_fx.get();
        // Leaves step_ alone, so a stage that falls due while there are no effects is played later
        // instead of being lost.
        if (!fx) return;
        // The else-if chain runs at most one stage per frame. If the first frame comes only at 4
        // s, the swing, the leaf and the veil follow on three successive frames.
        if (step_ == 0 && t >= swing_at_sec) {
            ++step_;
            const glm::vec3 eye = camera->get_global_position();
            // Moves a point along its sight line until it is exactly the slicer's reach from the
            // eye. The first point, (-0.8, 0.45, -1.1), lies about 1.72 m from an eye at (0, 1.05,
            // 0.3); its direction is kept and only that distance changes.
            auto far = [&](glm::vec3 p) { return eye + glm::normalize(p - eye) * static_cast<float>(slicer->get_reach()); };
            slicer->begin_swipe();
            slicer->slice_world(far({-0.8f, 0.45f, row_z}), far({0.8f, 0.5f, row_z}), 7.0);
            fx->lens_drop({0.3f * fx->screen_size().x, 0.25f * fx->screen_size().y});
            fx->lens_drop({0.66f * fx->screen_size().x, 0.38f * fx->screen_size().y});
        } else if (step_ == 1 && t >= leaf_at_sec) {
            ++step_;
            fx->cover_leaf(1.0);
        } else if (step_ == 2 && t >= veil_at_sec) {
            ++step_;
            fx->veil_fluff();
        }
    }

private:
    uint64_t start_usec_ = 0;
    int step_ = 0;
};

}  // namespace

std::unique_ptr<Node> make_strike_preview() {
    auto root = std::make_unique<StrikePreview>();
    auto* camera = root->make_child<Camera3D>();
    camera->set_position({0.0f, 1.05f, 0.3f});
    camera->look_at({0.0f, 0.5f, row_z});
    camera->set_fov(62.0f);
    root->camera = camera;
    auto* sun = root->make_child<DirectionalLight3D>();
    sun->look_at({-0.4f, -1.0f, -0.5f});
    auto* env = root->make_child<WorldEnvironment>();
    EnvironmentData e;
    e.background_color = {0.62f, 0.78f, 0.92f};
    e.ambient_color = {0.45f, 0.45f, 0.5f};
    env->set_environment(e);
    PlantMesh ground;
    ground.disc({0.0f, 0.0f, row_z}, {0, 1, 0}, 3.0f, {0.42f, 0.44f, 0.24f, 1.0f}, {0.36f, 0.38f, 0.2f, 1.0f}, 24);
    // Without an active render server only the ground is left out; the plants, camera and slicer
    // are still made.
    if (RenderServer* rs = RenderServer::get_active()) {
        const MeshHandle m = rs->mesh_create();
        rs->mesh_add_surface(m, ground.commit());
        auto* g = root->make_child<MeshInstance3D>();
        g->set_mesh(m, true);
        g->set_material_override(PlantKit::still_material());
    }
    auto place = [&](const char* kind, glm::vec3 at) {
        auto s = WeedFactory::make(kind, 0);
        s->set_position(at);
        root->add_child(std::move(s));
    };
    place("nettle", {-0.35f, 0.0f, row_z});
    place("burdock", {0.3f, 0.0f, row_z - 0.1f});
    auto s = std::make_unique<Slicer>();
    s->set_camera(camera);
    s->show_reach = false;
    // The root owns the slicer from here on and keeps the returned pointer for its frame step.
    root->slicer = root->add_child(std::move(s));
    return root;
}
