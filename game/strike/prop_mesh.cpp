#include "game/strike/prop_mesh.h"

#include "engine/render/render_server.h"

MeshHandle PropMesh::mesh() const {
    RenderServer* rs = RenderServer::get_active();
    if (!rs) return {};
    if (server_serial_ != rs->get_serial() || !mesh_) {
        server_serial_ = rs->get_serial();
        mesh_ = rs->mesh_create();
        if (!data.positions.empty()) rs->mesh_add_surface(mesh_, data);
    }
    return mesh_;
}

const PropMesh& PropMeshCache::get(const std::string& key, const std::function<void(PlantMesh&)>& draw) {
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return *it->second;
    PlantMesh pm;
    draw(pm);
    auto mesh = std::make_unique<PropMesh>();
    mesh->data = pm.commit();
    mesh->triangles = pm.triangle_count();
    ++builds_;
    return *meshes_.emplace(key, std::move(mesh)).first->second;
}
