// glb_model.h: models in the GLB form of glTF, read into plain CPU data: the node tree with
// its names (the game finds tagged nodes by name) and each mesh's surfaces as our vertex arrays.
// Any thread. glTF's counter-clockwise front faces are turned to our clockwise ones here, once;
// vertex colours and base colour factors, linear in glTF, are turned to our sRGB.
// The container and its JSON (through Dict) are read here, every offset checked against the file.
// A missing or broken file logs one warning "GlbModel: ..." and gives an empty model; broken parts
// (an accessor past its view, an index past the vertices, a cycle in the tree) are left out, with
// one warning for the file.
// Left out: textures, skins, animations, morph targets, sparse accessors, buffers outside the
// file (uri), cameras and lights.
#pragma once
#include <string>
#include <vector>

#include "engine/render/render_types.h"

struct ModelSurface {
    MeshData data;
    glm::vec4 base_color{1.0f};  // sRGB
    bool has_vertex_colors = false;
    bool double_sided = false;
    bool blend = false;
    float roughness = 1.0f;
};

struct ModelMesh {
    std::string name;
    std::vector<ModelSurface> surfaces;
};

struct ModelNode {
    std::string name;
    glm::mat4 transform{1.0f};  // relative to the parent
    int parent = -1;
    int mesh = -1;  // index into meshes, -1 for none
    std::vector<int> children;
};

struct ModelData {
    std::vector<ModelNode> nodes;
    std::vector<int> roots;  // the default scene's root nodes
    std::vector<ModelMesh> meshes;
    bool empty() const { return nodes.empty() && meshes.empty(); }
    int find_node(const std::string& name) const;  // -1 when absent
    glm::mat4 global_transform(int node) const;
    RenderBounds bounds() const;  // every mesh at its node's global transform
};

ModelData load_glb_file(const std::string& file_path);
ModelData parse_glb(const uint8_t* bytes, size_t size, const std::string& label);
