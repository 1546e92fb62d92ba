/*
 * Builds a small tree for looking at the effects: a camera, a sun, a background, a ground plane
 * and one caption per entry of FxBank::SPECS, under a root node that fires the bursts from its
 * per-frame callback. Captions and bursts both take their place from burst_point(), so a name
 * stays under its effect. The effects come from the tree's `Fx` app object; while it is missing,
 * rounds pass without bursts. Without an active render server the ground is left out and the rest
 * is still built.
 */
#include "game/fx/fx_preview.h"

#include "engine/core/scene_tree.h"
#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/directional_light_3d.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/world_environment.h"
#include "game/fx/fx_bank.h"

namespace {

constexpr double again_sec = 1.2;
constexpr float spacing_m = 0.42f;
constexpr float burst_y = 1.0f, row_z = -2.0f;

glm::vec3 burst_point(int i) {
    // Index 3 lands on x = 0, index 0 on -1.26 and index 6 on 1.26, so the row is centred for
    // seven entries; another count would sit off centre.
    return {spacing_m * (static_cast<float>(i) - 3.0f), burst_y, row_z};
}

class FxPreview : public Node3D {
public:
    FxPreview() : Node3D("FxPreview") {}
    const char* get_class_name() const override { return "FxPreview"; }

protected:
    void on_ready() override { set_process(true); }

    void on_process(double delta) override {
        clock_ += delta;
        if (clock_ < next_) return;
        // Stepping by the period instead of restarting from clock_ keeps the rounds from drifting
        // with frame length. Both values start at 0, so the first frame already fires, and the
        // step comes before the lookup, so a missing `Fx` costs one round.
        next_ += again_sec;
        FxBank* fx = get_tree()->get_app_object<FxBank>("Fx");
        if (!fx) return;
        for (int i = 0; i < static_cast<int>(FxBank::SPECS.size()); ++i) {
            const glm::vec3 dir = i == 0 ? glm::vec3(1.0f, 0.35f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
            fx->burst(FxBank::SPECS[static_cast<size_t>(i)].kind, burst_point(i), dir);
        }
        fx->popup("Чистый срез!", {-0.45f, 1.45f, row_z}, glm::vec4(1.0f, 0.93f, 0.55f, 1.0f));
        fx->popup("Хрусь!", {0.75f, 1.5f, row_z}, glm::vec4(1.0f), 0.45);
    }

private:
    double clock_ = 0.0;
    double next_ = 0.0;
};

}  // namespace

std::unique_ptr<Node> make_fx_preview() {
    auto root = std::make_unique<FxPreview>();
    auto* camera = root->make_child<Camera3D>();
    camera->set_position({0.0f, 1.35f, 0.35f});
    camera->look_at({0.0f, 1.05f, row_z});
    camera->set_fov(50.0f);
    auto* sun = root->make_child<DirectionalLight3D>();
    sun->look_at({-0.4f, -1.0f, -0.5f});
    auto* env = root->make_child<WorldEnvironment>();
    EnvironmentData e;
    e.background_color = {0.55f, 0.7f, 0.86f};
    e.ambient_color = {0.45f, 0.45f, 0.5f};
    env->set_environment(e);
    if (RenderServer* rs = RenderServer::get_active()) {
        // Sun-dried ground under the row, so the falling drops and chips have something to fall to.
        StandardMaterialDesc d;
        d.albedo = {0.5f, 0.46f, 0.33f, 1.0f};
        auto* ground = root->make_child<MeshInstance3D>();
        ground->set_mesh(rs->primitive_mesh(plane_desc({60.0f, 60.0f})));
        ground->set_material_override(rs->material_create_standard(d));
        ground->set_position({0.0f, 0.0f, row_z});
    }
    for (int i = 0; i < static_cast<int>(FxBank::SPECS.size()); ++i) {
        auto* name = root->make_child<Label3D>();
        name->set_text(FxBank::SPECS[static_cast<size_t>(i)].kind);
        name->set_font_size(40);
        name->set_outline_size(8);
        name->set_pixel_size(0.0016f);
        // Captions sit at y = 0.68, below the bursts at 1.0.
        name->set_position(burst_point(i) + glm::vec3(0.0f, -0.32f, 0.0f));
    }
    return root;
}
