// model_instance.h: GLB models as node trees: one Node3D per glTF node, names kept (the game
// finds tagged nodes by name), a MeshInstance3D where the node carries a mesh. The meshes are
// shared through the RenderServer's model cache; the nodes never own them.
// A missing or broken file (warned by the loader) gives an empty root. Main thread only.
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/glb_model.h"
#include "engine/scene/node_3d.h"

// The model at a resource path ("models/npc_grandpa.glb") through the active server; without
// one, the bare node tree read from `fallback_root`/path (no meshes drawn).
std::unique_ptr<Node3D> instantiate_model(std::string_view resource_path, std::string_view fallback_root = "");
// The tree of `model`; `meshes` (may be empty) holds the drawn mesh of each model mesh.
std::unique_ptr<Node3D> instantiate_model(const ModelData& model, const std::vector<MeshHandle>& meshes);
