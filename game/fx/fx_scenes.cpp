#include "game/fx/fx_scenes.h"

#include "engine/core/scene_registry.h"
#include "engine/render/render_server.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/fx/stick_rig.h"

namespace {

// A hazel switch: a little thicker at the butt, with rings enough for the bend to curve it.
constexpr float STICK_TIP_RADIUS = 0.015f;
constexpr float STICK_BUTT_RADIUS = 0.019f;
constexpr int STICK_SIDES = 8;
constexpr int STICK_RINGS = 14;

}  // namespace

std::unique_ptr<StickRig> make_stick_rig() {
    auto rig = std::make_unique<StickRig>();
    auto* pivot = rig->add_child(std::make_unique<Node3D>("Pivot"));
    auto* stick = pivot->add_child(std::make_unique<MeshInstance3D>());
    stick->set_name("Stick");
    rig->add_child(std::make_unique<Node3D>("Arm"));
    if (RenderServer* rs = RenderServer::get_active()) {
        PrimitiveDesc desc = cylinder_desc(STICK_TIP_RADIUS, STICK_BUTT_RADIUS, 1.0f, STICK_SIDES);
        desc.rings = STICK_RINGS;
        stick->set_mesh(rs->primitive_mesh(desc));
        const MaterialHandle material = rs->material_create_shader(StickRig::STICK_SHADER);
        stick->set_material_override(material);
        rig->own_material(material);
    }
    return rig;
}

void register_fx_scenes(SceneRegistry& scenes) {
    scenes.register_scene(StickRig::PREFAB, [] { return make_stick_rig(); });
}
