/*
 * Builds a prop's mesh on the first request for its key and returns the stored one afterwards.
 */
#include "game/strike/prop_mesh.h"

const PropMesh& PropMeshCache::get(const std::string& key, const std::function<void(PlantMesh&)>& draw) {
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return *it->second;
    PlantMesh pm;
    draw(pm);
    auto mesh = std::make_unique<PropMesh>();
    mesh->data = pm.commit();
    mesh->triangles = pm.triangle_count();
    ++builds_;
    // The reference returned holds until clear() or the cache's end.
    return *meshes_.emplace(key, std::move(mesh)).first->second;
}
