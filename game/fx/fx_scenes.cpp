/*
 * Assembles the stick rig's node tree and registers the same builder under StickRig::PREFAB, so a
 * registered scene and a direct call give the same tree. The nodes are made in either case; mesh
 * and material are added when a render server is active.
 */
#include "game/fx/fx_scenes.h"

#include "engine/core/scene_registry.h"
#include "engine/render/render_server.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/fx/stick_rig.h"

std::unique_ptr<StickRig> make_stick_rig() {
    auto rig = std::make_unique<StickRig>();
    auto* pivot = rig->add_child(std::make_unique<Node3D>("Pivot"));
    auto* stick = pivot->add_child(std::make_unique<MeshInstance3D>());
    stick->set_name("Stick");
    rig->add_child(std::make_unique<Node3D>("Arm"));
    if (RenderServer* rs = RenderServer::get_active()) {
        stick->set_mesh(rs->primitive_mesh(StickRig::stick_mesh_desc()));
        const MaterialHandle material = rs->material_create_shader(StickRig::STICK_SHADER);
        stick->set_material_override(material);
        rig->own_material(material);
    }
    return rig;
}

void register_fx_scenes(SceneRegistry& scenes) {
    scenes.register_scene(StickRig::PREFAB, [] { return make_stick_rig(); });
}
