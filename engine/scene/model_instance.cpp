/*
 * Builds a tree of scene nodes from a loaded model, recursing from its roots. With a RenderServer
 * the model and its meshes come from there; without one the file is read directly and the nodes
 * carry no meshes.
 */
#include "engine/scene/model_instance.h"

#include <string>

#include "engine/render/render_server.h"
#include "engine/scene/mesh_instance_3d.h"

namespace {

std::unique_ptr<Node3D> build_node(const ModelData& model, const std::vector<MeshHandle>& meshes, int index, int depth) {
    const ModelNode& n = model.nodes[static_cast<size_t>(index)];
    std::unique_ptr<Node3D> node;
    // The node does not own its mesh, so several instances can share the handles. An index past
    // the list still gives a MeshInstance3D, just an empty one, which keeps node types the same
    // without a renderer.
    if (n.mesh >= 0 && n.mesh < static_cast<int>(meshes.size())) node = std::make_unique<MeshInstance3D>(meshes[static_cast<size_t>(n.mesh)]);
    else if (n.mesh >= 0) node = std::make_unique<MeshInstance3D>();
    else node = std::make_unique<Node3D>();
    if (!n.name.empty()) node->set_name(n.name);
    node->set_transform(Transform3D(n.transform));
    if (depth < 256)  // the loader keeps the tree acyclic; this only bounds the recursion
        for (int c : n.children) node->add_child(build_node(model, meshes, c, depth + 1));
    return node;
}

}  // namespace

std::unique_ptr<Node3D> instantiate_model(const ModelData& model, const std::vector<MeshHandle>& meshes) {
    auto root = std::make_unique<Node3D>("Model");
    // Root indices outside the node list are skipped.
    for (int r : model.roots)
        if (r >= 0 && r < static_cast<int>(model.nodes.size())) root->add_child(build_node(model, meshes, r, 0));
    return root;
}

std::unique_ptr<Node3D> instantiate_model(std::string_view resource_path, std::string_view fallback_root) {
    if (RenderServer* rs = RenderServer::get_active()) {
        const RenderServer::LoadedModel& loaded = rs->model_load(resource_path);
        return instantiate_model(loaded.data, loaded.meshes);
    }
    std::string path(resource_path);
    // A root of "data" and a path of "car.glb" give "data/car.glb".
    if (!fallback_root.empty()) path = std::string(fallback_root) + "/" + path;
    return instantiate_model(load_glb_file(path), {});
}
