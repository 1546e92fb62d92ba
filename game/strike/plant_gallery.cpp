/*
 * Builds two small staged scenes of weeds and cuts or shakes them once frames start running. Each
 * factory makes a camera, sun, sky, ground and stalks under one root node and returns that root.
 * The root's class keeps raw pointers to the camera and the stalks it acts on, while the node tree
 * owns them. Those pointers have to be filled before the first on_process, which uses them
 * directly. The acting code lives in on_process so that the stalks are already in the tree when
 * they are hit.
 */
#include "game/strike/plant_gallery.h"

#include <cmath>

#include "engine/scene/camera_3d.h"
#include "engine/scene/directional_light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/world_environment.h"
#include "engine/render/render_server.h"
#include "game/strike/plant_kit.h"
#include "game/strike/plant_mesh.h"
#include "game/strike/prop_gallery.h"
#include "game/strike/tall_gallery.h"
#include "game/strike/weed_factory.h"
#include "game/strike/weed_stalk.h"

namespace {

// Acts on stalks 1 to 3 once, in the first processed frame, and shakes stalk 4 again and again.
// Stalk 0 is left alone as the whole one to compare with.
class PlantGallery : public Node3D {
public:
    PlantGallery() : Node3D("PlantGallery") {}
    const char* get_class_name() const override { return "PlantGallery"; }

    WeedStalk* stalks[5] = {};
    Camera3D* camera = nullptr;

protected:
    void on_ready() override { set_process(true); }

    void on_process(double delta) override {
        if (!acted_) {
            // Set before the hits, so the cuts happen in one frame only; the shaking below goes on
            // in later frames.
            acted_ = true;
            const glm::vec3 side(1, 0, 0);
            // 40 degrees in radians. The normal (sin t, cos t, 0) is then about (0.64, 0.77, 0), a
            // level cut tipped 40 degrees towards +x.
            const double t = 40.0 * 3.14159265358979 / 180.0;
            const glm::vec3 n(static_cast<float>(std::sin(t)), static_cast<float>(std::cos(t)), 0.0f);
            stalks[1]->_sever(3, side, 1.0, Plane(n, stalks[1]->to_global({0, 0.6f, 0})));
            // Cut planes are given in world space, so a height on the stalk goes through to_global
            // first; the same point serves as the plane's point and the hit point.
            const glm::vec3 p2 = stalks[2]->to_global({0, 0.7f, 0});
            stalks[2]->on_stick_hit(Plane(glm::normalize(glm::vec3(1, 1, 0)), p2), glm::normalize(glm::vec3(-1, 0, 0.3f)), 0.6, p2);
            HitOptions eye;
            eye.eye = camera->get_global_position();
            const glm::vec3 p3 = stalks[3]->to_global({0, 0.45f, 0});
            stalks[3]->on_stick_hit(Plane(glm::normalize(glm::vec3(1, 1, 0)), p3), side, 0.9, p3, eye);
        }
        since_shake_ += delta;
        // The counter starts at 1.0, so the first frame already shakes; after that a shake comes
        // whenever more than half a second has added up.
        if (since_shake_ > 0.5) {
            since_shake_ = 0.0;
            stalks[4]->shake(1.2, {1, 0, 0});
        }
    }

private:
    bool acted_ = false;
    double since_shake_ = 1.0;
};

// A nettle and both dandelions cut a few frames in, seen from the walker's eye, so the
// falling tops can be looked at in flight and on the ground.
class CutPreview : public Node3D {
public:
    CutPreview() : Node3D("CutPreview") {}
    const char* get_class_name() const override { return "CutPreview"; }

    WeedStalk* nettle = nullptr;
    WeedStalk* yellow = nullptr;
    WeedStalk* white = nullptr;
    Camera3D* camera = nullptr;

protected:
    void on_ready() override { set_process(true); }

    void on_process(double delta) override {
        age_ += delta;
        // Time is added before the test, so the cut falls in the first frame where the summed
        // deltas reach 0.15 s, whatever the frame rate. From then on cut_ ends the method here.
        if (cut_ || age_ < CUT_AT_SEC) return;
        cut_ = true;
        HitOptions opts;
        opts.eye = camera->get_global_position();
        const glm::vec3 swing = glm::normalize(glm::vec3(1.0f, -0.15f, 0.0f));
        const glm::vec3 tilted = glm::normalize(glm::vec3(0.25f, 1.0f, 0.0f));
        // Each cut passes its plane through the stalk's own axis at local height h. The three
        // share the swing direction, the strength and the eye position, so only height and tilt
        // differ between them.
        auto cut = [&](WeedStalk* s, float h, const glm::vec3& normal) {
            const glm::vec3 p = s->to_global({0.0f, h, 0.0f});
            s->on_stick_hit(Plane(normal, p), swing, 4.0, p, opts);
        };
        cut(nettle, 0.55f, tilted);
        cut(yellow, 0.5f, glm::vec3(0.0f, 1.0f, 0.0f));  // level in the head zone: the head alone
        cut(white, 0.2f, tilted);                         // low: the head goes with the stem
    }

private:
    static constexpr double CUT_AT_SEC = 0.15;
    double age_ = 0.0;
    bool cut_ = false;
};

}  // namespace

std::unique_ptr<Node> make_cut_preview() {
    auto root = std::make_unique<CutPreview>();
    auto* camera = root->make_child<Camera3D>();
    camera->set_position({0.1f, 1.05f, 0.3f});
    camera->look_at({0.1f, 0.35f, -1.3f});
    camera->set_fov(55.0f);
    root->camera = camera;
    auto* sun = root->make_child<DirectionalLight3D>();
    sun->look_at({-0.4f, -1.0f, -0.5f});
    auto* env = root->make_child<WorldEnvironment>();
    EnvironmentData e;
    e.background_color = {0.62f, 0.78f, 0.92f};
    e.ambient_color = {0.45f, 0.45f, 0.5f};
    env->set_environment(e);
    PlantMesh ground;
    ground.disc({0.0f, 0.0f, -1.3f}, {0, 1, 0}, 2.5f, {0.42f, 0.44f, 0.24f, 1.0f}, {0.36f, 0.38f, 0.2f, 1.0f}, 24);
    // The ground is a mesh on the render server, so without an active one it is left out and the
    // rest of the scene is still built.
    if (RenderServer* rs = RenderServer::get_active()) {
        const MeshHandle m = rs->mesh_create();
        rs->mesh_add_surface(m, ground.commit());
        auto* g = root->make_child<MeshInstance3D>();
        g->set_mesh(m, true);
        g->set_material_override(PlantKit::still_material());
    }
    // Ownership goes to the root through add_child, and the pointer it returns is what the preview
    // keeps. The position is set first, so the stalk enters the tree already in place.
    auto place = [&](const char* kind, int variant, glm::vec3 at) {
        auto s = WeedFactory::make(kind, variant);
        s->set_position(at);
        return root->add_child(std::move(s));
    };
    root->nettle = place("nettle", 0, {-0.45f, 0.0f, -1.4f});
    root->yellow = place("dandelion", 1, {0.2f, 0.0f, -1.2f});
    root->white = place("dandelion", 0, {0.6f, 0.0f, -1.35f});
    return root;
}

std::unique_ptr<Node> make_plant_gallery() {
    auto root = std::make_unique<PlantGallery>();
    auto* camera = root->make_child<Camera3D>();
    camera->set_position({1.0f, 3.0f, 4.4f});
    camera->look_at({1.0f, 0.8f, -1.6f});
    camera->set_fov(50.0f);
    root->camera = camera;
    auto* sun = root->make_child<DirectionalLight3D>();
    sun->look_at({-0.4f, -1.0f, -0.5f});
    auto* env = root->make_child<WorldEnvironment>();
    EnvironmentData e;
    e.background_color = {0.62f, 0.78f, 0.92f};
    e.ambient_color = {0.45f, 0.45f, 0.5f};
    env->set_environment(e);

    // A patch of dry ground under the row.
    PlantMesh ground;
    ground.disc({1.0f, 0.0f, 0.0f}, {0, 1, 0}, 2.2f, {0.55f, 0.5f, 0.36f, 1.0f}, {0.45f, 0.42f, 0.3f, 1.0f}, 24);
    if (RenderServer* rs = RenderServer::get_active()) {
        const MeshHandle m = rs->mesh_create();
        rs->mesh_add_surface(m, ground.commit());
        auto* g = root->make_child<MeshInstance3D>();
        g->set_mesh(m, true);
        g->set_material_override(PlantKit::still_material());
    }
    // Five stalks half a metre apart, from x = 0 to x = 2, centred on the ground disc at x = 1.
    // They match the five slots of root->stalks, and on_process picks them by index, so the order
    // here decides which one gets which treatment.
    for (int i = 0; i < 5; ++i) {
        auto s = std::make_unique<WeedStalk>();
        s->height = 1.0;
        s->stem_radius = 0.028;
        s->segment_count = 5;
        // Only stalk 3, the one hit with an eye position in the options, gets an explicit side
        // count.
        s->sides = i == 3 ? 2 : 0;
        s->set_position({0.5f * static_cast<float>(i), 0.0f, 0.0f});
        root->stalks[i] = root->add_child(std::move(s));
    }
    // Behind them, the kinds that wear their own looks (both dandelion heads).
    struct KindLook {
        const char* kind;
        int variant;
        double height;
    };
    // Odd dandelion variants carry the yellow flower and even ones the seed clock, so variants 1
    // and 2 show one of each.
    const KindLook kinds[] = {{"grass_tuft", 0, 0.35}, {"nettle", 0, 1.4}, {"dandelion", 1, 0.6},
                              {"dandelion", 2, 0.6},   {"burdock", 0, 0.9}, {"thistle", 0, 1.1}};
    // The bound has to match the number of rows in kinds. Starting at -0.25 puts these plants half
    // a step off the front row, so they show through its gaps.
    for (int i = 0; i < 6; ++i) {
        auto s = std::make_unique<WeedStalk>();
        s->look = kinds[i].kind;
        s->look_variant = kinds[i].variant;
        s->look_seed = 7 + i;
        s->height = kinds[i].height;
        s->set_position({-0.25f + 0.5f * static_cast<float>(i), 0.0f, -0.9f});
        root->add_child(std::move(s));
    }
    // Further back, the tall looks and the boss.
    add_tall_rows(root.get(), 1.0f, -2.3f, -4.6f);
    // In front, every hazard and pickup.
    add_prop_row(root.get(), -0.3f, 1.0f, 0.2f);
    return root;
}
