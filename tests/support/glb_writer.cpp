/*
 * Builds a small glTF model in memory from a list of test nodes and writes it out as one binary
 * file through tinygltf. A node's mesh comes from its own positions or from a coloured box;
 * add_view appends the raw values to the model's single buffer, add_accessor describes how to read
 * them, and the mesh index goes back onto the node. The helpers append to the shared model and
 * return the new element's index, so buffer 0 has to exist before the first mesh is added.
 */
#include "tests/support/glb_writer.h"

#include <cstring>

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace {

// Pads the buffer to a multiple of 4 before appending, so floats and 16-bit indices both start
// aligned: after 70 bytes the next view begins at 72. The padding belongs to no view.
template <class T>
int add_view(tinygltf::Model& m, const std::vector<T>& values, int target) {
    tinygltf::Buffer& buf = m.buffers[0];
    while (buf.data.size() % 4) buf.data.push_back(0);
    const size_t offset = buf.data.size();
    buf.data.resize(offset + values.size() * sizeof(T));
    std::memcpy(buf.data.data() + offset, values.data(), values.size() * sizeof(T));
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = offset;
    view.byteLength = values.size() * sizeof(T);
    view.target = target;
    m.bufferViews.push_back(view);
    return static_cast<int>(m.bufferViews.size() - 1);
}

// The count is in whole elements, not floats: 72 floats read as VEC3 are 24. The byte offset stays
// 0, so an accessor starts where its view does.
int add_accessor(tinygltf::Model& m, int view, int component, int type, size_t count) {
    tinygltf::Accessor a;
    a.bufferView = view;
    a.componentType = component;
    a.type = type;
    a.count = count;
    m.accessors.push_back(a);
    return static_cast<int>(m.accessors.size() - 1);
}

// Expects at least one position. Without indices the vertices are taken in order, three to a
// triangle; without uvs the attribute is left out.
int add_own_mesh(tinygltf::Model& m, const GlbTestNode& in) {
    tinygltf::Primitive p;
    p.mode = TINYGLTF_MODE_TRIANGLES;
    std::vector<float> pos, uv;
    // The bounds start inside out, so the first vertex sets both.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const glm::vec3& v : in.positions) {
        pos.insert(pos.end(), {v.x, v.y, v.z});
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    const int pa = add_accessor(m, add_view(m, pos, TINYGLTF_TARGET_ARRAY_BUFFER), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                TINYGLTF_TYPE_VEC3, in.positions.size());
    // glTF requires min and max on the POSITION accessor.
    m.accessors[static_cast<size_t>(pa)].minValues = {lo.x, lo.y, lo.z};
    m.accessors[static_cast<size_t>(pa)].maxValues = {hi.x, hi.y, hi.z};
    p.attributes["POSITION"] = pa;
    if (!in.uvs.empty()) {
        for (const glm::vec2& t : in.uvs) uv.insert(uv.end(), {t.x, t.y});
        p.attributes["TEXCOORD_0"] = add_accessor(m, add_view(m, uv, TINYGLTF_TARGET_ARRAY_BUFFER),
                                                  TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, in.uvs.size());
    }
    if (!in.indices.empty()) {
        std::vector<uint16_t> idx = in.indices;
        // Counted before the padding, so the filler is never read as an index: 3 indices are
        // stored as 4, but the accessor still says 3.
        const size_t count = idx.size();
        while (idx.size() % 2) idx.push_back(0);  // the view stays a whole number of words
        const int view = add_view(m, idx, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        p.indices = add_accessor(m, view, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, count);
    }
    tinygltf::Mesh mesh;
    mesh.name = in.name;
    mesh.primitives.push_back(p);
    m.meshes.push_back(mesh);
    return static_cast<int>(m.meshes.size() - 1);
}

// A box centred on the origin. Corners are not shared between faces, since each face needs its own
// flat normal: 24 vertices and 36 indices. A given uv is repeated on every vertex, so the whole
// box samples one point of the texture.
int add_box_mesh(tinygltf::Model& m, const glm::vec3& size, const glm::vec4& color,
                 const std::optional<glm::vec2>& uv_all) {
    const glm::vec3 h = size * 0.5f;
    std::vector<float> pos, nrm, col, uv;
    std::vector<uint16_t> idx;
    // Six faces, each counter-clockwise seen from outside.
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // u must not be parallel to n, or the cross product would be zero; the two Y faces
        // therefore take X instead.
        const glm::vec3 u = glm::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 v = glm::cross(n, u);  // (u, v, n) right-handed
        const uint16_t base = static_cast<uint16_t>(pos.size() / 3);
        const glm::vec3 corners[4] = {n - u - v, n + u - v, n + u + v, n - u + v};
        for (const glm::vec3& c : corners) {
            // Corners have coordinates of ±1, so half the size scales them: for size (2, 4, 6),
            // (1, -1, -1) becomes (1, -2, -3).
            const glm::vec3 p = c * h;
            pos.insert(pos.end(), {p.x, p.y, p.z});
            nrm.insert(nrm.end(), {n.x, n.y, n.z});
            col.insert(col.end(), {color.r, color.g, color.b, color.a});
            if (uv_all) uv.insert(uv.end(), {uv_all->x, uv_all->y});
        }
        // u × v = n, so (0, 1, 2) runs counter-clockwise seen from the n side.
        idx.insert(idx.end(), {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), base,
                               static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)});
    }
    tinygltf::Primitive p;
    p.mode = TINYGLTF_MODE_TRIANGLES;
    const int pa = add_accessor(m, add_view(m, pos, TINYGLTF_TARGET_ARRAY_BUFFER), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                TINYGLTF_TYPE_VEC3, pos.size() / 3);
    m.accessors[static_cast<size_t>(pa)].minValues = {-h.x, -h.y, -h.z};
    m.accessors[static_cast<size_t>(pa)].maxValues = {h.x, h.y, h.z};
    p.attributes["POSITION"] = pa;
    p.attributes["NORMAL"] = add_accessor(m, add_view(m, nrm, TINYGLTF_TARGET_ARRAY_BUFFER),
                                          TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, nrm.size() / 3);
    p.attributes["COLOR_0"] = add_accessor(m, add_view(m, col, TINYGLTF_TARGET_ARRAY_BUFFER),
                                           TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, col.size() / 4);
    if (uv_all)
        p.attributes["TEXCOORD_0"] = add_accessor(m, add_view(m, uv, TINYGLTF_TARGET_ARRAY_BUFFER),
                                                  TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, uv.size() / 2);
    p.indices = add_accessor(m, add_view(m, idx, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                             TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, idx.size());
    tinygltf::Mesh mesh;
    mesh.name = "box";
    mesh.primitives.push_back(p);
    m.meshes.push_back(mesh);
    return static_cast<int>(m.meshes.size() - 1);
}

}  // namespace

bool write_test_glb(const std::string& path, const std::vector<GlbTestNode>& nodes) {
    tinygltf::Model m;
    m.asset.version = "2.0";
    m.buffers.resize(1);
    tinygltf::Scene scene;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const GlbTestNode& in = nodes[i];
        tinygltf::Node n;
        n.name = in.name;
        n.translation = {in.translation.x, in.translation.y, in.translation.z};
        // Positions win over a box; a node with neither keeps no mesh and only carries its
        // transform and children.
        if (!in.positions.empty()) n.mesh = add_own_mesh(m, in);
        else if (in.has_box) n.mesh = add_box_mesh(m, in.box_size, in.color, in.uv);
        m.nodes.push_back(n);
    }
    // A second pass, because a parent may stand later in the list than its child. Each entry added
    // exactly one node, so list positions serve as node indices; a negative parent marks a root.
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].parent < 0) scene.nodes.push_back(static_cast<int>(i));
        else m.nodes[static_cast<size_t>(nodes[i].parent)].children.push_back(static_cast<int>(i));
    }
    m.scenes.push_back(scene);
    m.defaultScene = 0;
    tinygltf::TinyGLTF writer;
    // The flags in order: images not embedded, buffers embedded, no pretty printing, binary
    // output. The result is false if writing failed.
    return writer.WriteGltfSceneToFile(&m, path, false, true, false, true);
}
