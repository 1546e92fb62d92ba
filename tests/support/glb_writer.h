// glb_writer.h: writes small GLB files with tinygltf for tests of anything that reads models:
// named nodes in a tree, each with a box or a mesh of its own, wound counter-clockwise as glTF
// files are, with optional texture coordinates (TEXCOORD_0).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

struct GlbTestNode {
    std::string name;
    int parent = -1;
    glm::vec3 translation{0.0f};
    bool has_box = false;       // a box of `box_size` centred on the node
    glm::vec3 box_size{1.0f};
    glm::vec4 color{1.0f};      // linear, as glTF stores it
    std::optional<glm::vec2> uv;  // every box vertex's TEXCOORD_0 (none when unset)
    // A mesh of its own in place of the box (when it has positions): no normals or colours,
    // `uv` per vertex when given, and the index list as it stands (any count; none: a list).
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    std::vector<uint16_t> indices;
};

// True when the file was written.
bool write_test_glb(const std::string& path, const std::vector<GlbTestNode>& nodes);
