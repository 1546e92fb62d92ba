/*
 * Builds viewing scenes for the neighbours: one kind on both sides of a path, a grid of nine, or
 * nine along a street walk. make_npc_gallery picks the scene from the kind string. The path and
 * grid scenes are finished before the function returns, with the camera made first because every
 * figure takes it as its viewer. The street scene starts with only the preview node and places its
 * figures from on_process, once the preview has a world and a walker to give.
 */
#include "game/world/npc_gallery.h"

#include <cmath>

#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/directional_light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/world_environment.h"
#include "game/world/mesh_kit.h"
#include "game/world/npc.h"
#include "game/world/npc_builder.h"
#include "game/world/day_world.h"
#include "game/world/street_preview.h"
#include "game/world/walk_rig.h"

namespace {

class NpcGallery : public Node3D {
public:
    NpcGallery() : Node3D("NpcGallery") {}
    const char* get_class_name() const override { return "NpcGallery"; }
};

// The street preview's walk with every kind standing by the road ahead, in the day world (so
// the street's night reaches them), each looking at the walker.
class NpcStreetGallery : public Node {
public:
    // add_child takes over the preview and hands back the pointer kept here, so preview_ is a
    // plain reference into the tree and must not be deleted.
    explicit NpcStreetGallery(double progress) : Node("NpcStreetGallery") {
        preview_ = add_child(std::make_unique<StreetPreview>(progress));
        set_process(true);
    }
    const char* get_class_name() const override { return "NpcStreetGallery"; }

protected:
    void on_process(double) override {
        DayWorld* world = preview_->get_world();
        // Runs every frame but does its work once. Frames before the preview has both a world and
        // a walker are skipped without setting placed_, so the next frame tries again.
        if (placed_ || !world || !preview_->get_walker()) return;
        placed_ = true;
        Camera3D* eye = preview_->get_walker()->get_camera();
        const char* kinds[] = {"grandpa", "owner", "kiosk", "tolya", "watchman", "vitka", "geese", "dog", "goose"};
        for (int i = 0; i < 9; ++i) {
            const float side = i % 2 == 0 ? 1.0f : -1.0f;
            auto npc = Npc::make(kinds[i], side);
            const float x = side * 1.9f;
            // Sides alternate starting at +x, one figure every 7 units: the first stands at x 1.9,
            // z -7, the ninth at x 1.9, z -63.
            npc->set_position({x, 0.0f, -7.0f - 7.0f * static_cast<float>(i)});
            // Yaw turns +z toward the vector (-x, 2.5), inward to the road and back to the
            // approaching walker. At x = 1.9 that is about -0.65 radians, and the sign flips on
            // the other side.
            npc->set_rotation({0.0f, std::atan2(-x, 2.5f), 0.0f});
            npc->viewer = Handle<Node3D>(static_cast<Node3D*>(eye));
            world->add_child(std::move(npc));
        }
    }

private:
    StreetPreview* preview_ = nullptr;
    bool placed_ = false;
};

}  // namespace

void add_gallery_stage(Node& root) {
    auto* sun = root.make_child<DirectionalLight3D>();
    sun->look_at({-0.5f, -1.0f, -0.6f});
    auto* env = root.make_child<WorldEnvironment>();
    EnvironmentData e;
    e.background_color = {0.62f, 0.78f, 0.92f};
    e.ambient_color = {0.5f, 0.52f, 0.58f};
    env->set_environment(e);

    MeshKit ground;
    ground.quad({-30, 0, 20}, {30, 0, 20}, {30, 0, -30}, {-30, 0, -30}, {0.36f, 0.46f, 0.2f, 1.0f}, {0, 1, 0});
    // The path lies 0.003 above the lawn so the two surfaces do not share a plane and flicker.
    ground.quad({-0.5f, 0.003f, 20}, {0.5f, 0.003f, 20}, {0.5f, 0.003f, -30}, {-0.5f, 0.003f, -30},
                {0.72f, 0.64f, 0.5f, 1.0f}, {0, 1, 0});
    // The ground needs a render server to commit its mesh; with none active the stage still gets
    // its sun and environment.
    if (RenderServer* rs = RenderServer::get_active()) {
        auto* g = root.make_child<MeshInstance3D>();
        g->set_mesh(ground.commit(rs), true);
        StandardMaterialDesc m;
        m.vertex_color_as_albedo = true;
        g->set_material_override(rs->material_create_standard(m));
    }
}

std::unique_ptr<Node> make_npc_gallery(const std::string& kind, double progress) {
    if (kind == "street") return std::make_unique<NpcStreetGallery>(progress);
    auto root = std::make_unique<NpcGallery>();
    const bool one = !kind.empty();
    auto* camera = root->make_child<Camera3D>();
    if (one) {
        camera->set_position({0.0f, 1.55f, 4.2f});
        camera->look_at({0.0f, 1.0f, -1.0f});
        camera->set_fov(62.0f);
    } else {
        camera->set_position({0.0f, 4.2f, 9.0f});
        camera->look_at({0.0f, 0.9f, -5.0f});
        camera->set_fov(55.0f);
    }
    camera->make_current();
    add_gallery_stage(*root);

    auto place = [&](const std::string& k, float side, const glm::vec3& at, bool talk) {
        auto npc = Npc::make(k, side);
        npc->set_position(at);
        // Turned toward the walking line, as the director turns onlookers.
        npc->set_rotation({0.0f, std::atan2(-at.x, 2.5f), 0.0f});
        // The viewer is set before the move below, after which npc is empty.
        npc->viewer = Handle<Node3D>(camera);
        if (talk) npc->speak("gallery", "Здравствуй, Серёжа, как дела у мамы?", 6.0);
        root->add_child(std::move(npc));
    };
    if (one) {
        place(kind, 1.0f, {1.6f, 0.0f, -1.0f}, true);
        place(kind, -1.0f, {-1.6f, 0.0f, -1.0f}, false);
        return root;
    }
    // Three rows of three, nearest first; critters in the front row.
    // The tall settings at the back, so every one shows over the row before it.
    const char* rows[3][3] = {{"dog", "geese", "goose"}, {"tolya", "grandpa", "vitka"}, {"owner", "kiosk", "watchman"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Columns fall at x -4.6, 0 and 4.6. The middle one is not below zero, so it gets side
            // 1.
            const float x = -4.6f + 4.6f * static_cast<float>(c);
            // An odd r + c picks four talkers in a checkerboard: geese, tolya, vitka and kiosk.
            // Their neighbours in the grid stay silent.
            place(rows[r][c], x < 0.0f ? -1.0f : 1.0f, {x, 0.0f, -6.0f * static_cast<float>(r)}, (r + c) % 2 == 1);
        }
    return root;
}
