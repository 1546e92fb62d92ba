// glb_writer.h: writes small GLB files with tinygltf for the loader tests: named nodes in a
// tree, each box mesh wound counter-clockwise as glTF files are.
#pragma once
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
};

// True when the file was written.
bool write_test_glb(const std::string& path, const std::vector<GlbTestNode>& nodes);
