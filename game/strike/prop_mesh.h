// prop_mesh.h: the built meshes that hazards and pickups share for the whole run. Each is
// drawn once with PlantMesh in the plant vertex format and kept under its text key; its
// render-server mesh is made from the kept data on the active server when first asked for
// (and made again for a new server, without drawing the prop again). Main thread only.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/render/render_types.h"
#include "engine/render/uploaded_mesh.h"
#include "game/strike/plant_mesh.h"

class PropMesh {
public:
    MeshData data;
    int triangles = 0;

    // The mesh on the active server; an invalid handle without one.
    MeshHandle mesh() const { return uploaded_.get(data); }

private:
    UploadedMesh uploaded_;
};

class PropMeshCache {
public:
    // The mesh under `key`, drawn by `draw` the first time the key is asked for.
    const PropMesh& get(const std::string& key, const std::function<void(PlantMesh&)>& draw);
    bool has(const std::string& key) const { return meshes_.count(key) > 0; }
    int build_count() const { return builds_; }
    size_t size() const { return meshes_.size(); }
    // Tests and benchmarks only: forgets every mesh (the handles stay with their server).
    void clear() { meshes_.clear(); }

private:
    std::map<std::string, std::unique_ptr<PropMesh>> meshes_;
    int builds_ = 0;
};
