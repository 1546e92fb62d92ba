#include "engine/render/glb_model.h"

#include <cmath>
#include <cstring>
#include <functional>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
// The same switches as the implementation unit (the class layout depends on them).
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include "engine/core/log.h"
#include "engine/resources/resources.h"

namespace {

float linear_to_srgb(float c) {
    c = std::fmax(0.0f, std::fmin(1.0f, c));
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

glm::vec4 to_srgb(const glm::vec4& c) { return {linear_to_srgb(c.r), linear_to_srgb(c.g), linear_to_srgb(c.b), c.a}; }

bool ignore_image(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;
}

// Reads an accessor as floats, `comps` per element; false when it points outside its buffer.
bool read_floats(const tinygltf::Model& m, int accessor_index, int comps, std::vector<float>* out) {
    if (accessor_index < 0 || accessor_index >= static_cast<int>(m.accessors.size())) return false;
    const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(accessor_index)];
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) return false;
    const tinygltf::BufferView& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) return false;
    const std::vector<unsigned char>& buf = m.buffers[static_cast<size_t>(v.buffer)].data;
    const int have = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    const int csize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    if (have <= 0 || csize <= 0 || have < std::min(comps, 3)) return false;
    const size_t elem = static_cast<size_t>(have) * static_cast<size_t>(csize);
    const size_t stride = v.byteStride ? v.byteStride : elem;
    const size_t begin = v.byteOffset + a.byteOffset;
    if (a.count == 0) {
        out->clear();
        return true;
    }
    const size_t last = begin + stride * (a.count - 1) + elem;
    if (last > buf.size() || last > v.byteOffset + v.byteLength || stride < elem) return false;
    out->assign(a.count * static_cast<size_t>(comps), 0.0f);
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = &buf[begin + stride * i];
        for (int c = 0; c < comps; ++c) {
            float value = (c == 3) ? 1.0f : 0.0f;  // a missing alpha reads as 1
            if (c < have) {
                const unsigned char* q = p + static_cast<size_t>(c) * static_cast<size_t>(csize);
                switch (a.componentType) {
                    case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&value, q, 4); break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: value = a.normalized ? *q / 255.0f : *q; break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                        uint16_t s;
                        std::memcpy(&s, q, 2);
                        value = a.normalized ? s / 65535.0f : s;
                        break;
                    }
                    default: return false;
                }
            }
            (*out)[i * static_cast<size_t>(comps) + static_cast<size_t>(c)] = value;
        }
    }
    return true;
}

bool read_indices(const tinygltf::Model& m, int accessor_index, std::vector<uint32_t>* out) {
    if (accessor_index < 0 || accessor_index >= static_cast<int>(m.accessors.size())) return false;
    const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(accessor_index)];
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) return false;
    const tinygltf::BufferView& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) return false;
    const std::vector<unsigned char>& buf = m.buffers[static_cast<size_t>(v.buffer)].data;
    const int csize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    if (csize != 1 && csize != 2 && csize != 4) return false;
    const size_t stride = v.byteStride ? v.byteStride : static_cast<size_t>(csize);
    const size_t begin = v.byteOffset + a.byteOffset;
    out->clear();
    if (a.count == 0) return true;
    const size_t last = begin + stride * (a.count - 1) + static_cast<size_t>(csize);
    if (last > buf.size() || last > v.byteOffset + v.byteLength) return false;
    out->resize(a.count);
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = &buf[begin + stride * i];
        uint32_t value = 0;
        if (csize == 1) value = *p;
        else if (csize == 2) {
            uint16_t s;
            std::memcpy(&s, p, 2);
            value = s;
        } else std::memcpy(&value, p, 4);
        (*out)[i] = value;
    }
    return true;
}

glm::mat4 node_matrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        glm::mat4 m;
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(n.matrix[static_cast<size_t>(i)]);
        return m;
    }
    glm::mat4 t(1.0f), r(1.0f), s(1.0f);
    if (n.translation.size() == 3)
        t[3] = glm::vec4(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                         static_cast<float>(n.translation[2]), 1.0f);
    if (n.rotation.size() == 4) {
        const glm::quat q(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                          static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]));
        r = glm::mat4_cast(glm::normalize(q));
    }
    if (n.scale.size() == 3)
        s = glm::mat4(glm::vec4(static_cast<float>(n.scale[0]), 0, 0, 0), glm::vec4(0, static_cast<float>(n.scale[1]), 0, 0),
                      glm::vec4(0, 0, static_cast<float>(n.scale[2]), 0), glm::vec4(0, 0, 0, 1));
    return t * r * s;
}

bool convert_primitive(const tinygltf::Model& m, const tinygltf::Primitive& p, ModelSurface* out) {
    if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) return false;  // only triangle lists
    auto attr = [&](const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    };
    std::vector<float> pos, nrm, col, uv0, uv1;
    if (!read_floats(m, attr("POSITION"), 3, &pos)) return false;
    const size_t n = pos.size() / 3;
    MeshData& d = out->data;
    d.positions.resize(n);
    for (size_t i = 0; i < n; ++i) d.positions[i] = {pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]};
    if (attr("NORMAL") >= 0 && read_floats(m, attr("NORMAL"), 3, &nrm) && nrm.size() == n * 3) {
        d.normals.resize(n);
        for (size_t i = 0; i < n; ++i) d.normals[i] = {nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]};
    }
    if (attr("COLOR_0") >= 0 && read_floats(m, attr("COLOR_0"), 4, &col) && col.size() == n * 4) {
        d.colors.resize(n);
        for (size_t i = 0; i < n; ++i) d.colors[i] = to_srgb({col[i * 4], col[i * 4 + 1], col[i * 4 + 2], col[i * 4 + 3]});
        out->has_vertex_colors = true;
    }
    if (attr("TEXCOORD_0") >= 0 && read_floats(m, attr("TEXCOORD_0"), 2, &uv0) && uv0.size() == n * 2) {
        d.uv0.resize(n);
        for (size_t i = 0; i < n; ++i) d.uv0[i] = {uv0[i * 2], uv0[i * 2 + 1]};
    }
    if (attr("TEXCOORD_1") >= 0 && read_floats(m, attr("TEXCOORD_1"), 2, &uv1) && uv1.size() == n * 2) {
        d.uv1.resize(n);
        for (size_t i = 0; i < n; ++i) d.uv1[i] = {uv1[i * 2], uv1[i * 2 + 1]};
    }
    if (p.indices >= 0) {
        if (!read_indices(m, p.indices, &d.indices)) return false;
        for (uint32_t idx : d.indices)
            if (idx >= n) return false;
    } else {
        d.indices.resize(n);
        for (size_t i = 0; i < n; ++i) d.indices[i] = static_cast<uint32_t>(i);
    }
    d.indices.resize(d.indices.size() - d.indices.size() % 3);
    // Counter-clockwise (glTF) to clockwise (ours): swap two corners of each triangle.
    for (size_t t = 0; t + 2 < d.indices.size(); t += 3) std::swap(d.indices[t + 1], d.indices[t + 2]);
    if (p.material >= 0 && p.material < static_cast<int>(m.materials.size())) {
        const tinygltf::Material& mat = m.materials[static_cast<size_t>(p.material)];
        const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4)
            out->base_color = to_srgb({static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                                       static_cast<float>(f[3])});
        out->roughness = static_cast<float>(mat.pbrMetallicRoughness.roughnessFactor);
        out->double_sided = mat.doubleSided;
        out->blend = mat.alphaMode == "BLEND";
    }
    return true;
}

}  // namespace

int ModelData::find_node(const std::string& name) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

glm::mat4 ModelData::global_transform(int node) const {
    glm::mat4 m(1.0f);
    int guard = 0;
    while (node >= 0 && node < static_cast<int>(nodes.size()) && guard++ < 1024) {
        m = nodes[static_cast<size_t>(node)].transform * m;
        node = nodes[static_cast<size_t>(node)].parent;
    }
    return m;
}

RenderBounds ModelData::bounds() const {
    RenderBounds b;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int mesh = nodes[i].mesh;
        if (mesh < 0 || mesh >= static_cast<int>(meshes.size())) continue;
        const glm::mat4 g = global_transform(static_cast<int>(i));
        for (const ModelSurface& s : meshes[static_cast<size_t>(mesh)].surfaces) b.merge(s.data.bounds().transformed(g));
    }
    return b;
}

ModelData parse_glb(const uint8_t* bytes, size_t size, const std::string& label) {
    ModelData out;
    if (!bytes || size < 12 || size > 0x7fffffffu) {
        log_warning(str_printf("GlbModel: '%s' is not a GLB file (too short)", label.c_str()));
        return out;
    }
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&ignore_image, nullptr);
    tinygltf::Model m;
    std::string err, warn;
    if (!loader.LoadBinaryFromMemory(&m, &err, &warn, bytes, static_cast<unsigned>(size))) {
        log_warning(str_printf("GlbModel: cannot read '%s' (%s)", label.c_str(), err.empty() ? "broken" : err.c_str()));
        return out;
    }
    bool dropped = false;
    for (const tinygltf::Mesh& mesh : m.meshes) {
        ModelMesh mm;
        mm.name = mesh.name;
        for (const tinygltf::Primitive& p : mesh.primitives) {
            ModelSurface s;
            if (convert_primitive(m, p, &s)) mm.surfaces.push_back(std::move(s));
            else dropped = true;
        }
        out.meshes.push_back(std::move(mm));
    }
    out.nodes.resize(m.nodes.size());
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        const tinygltf::Node& n = m.nodes[i];
        ModelNode& node = out.nodes[i];
        node.name = n.name;
        node.transform = node_matrix(n);
        node.mesh = (n.mesh >= 0 && n.mesh < static_cast<int>(out.meshes.size())) ? n.mesh : -1;
    }
    // Children: each node gets one parent at most; cycles and bad indices are dropped.
    for (size_t i = 0; i < m.nodes.size(); ++i)
        for (int c : m.nodes[i].children) {
            if (c < 0 || c >= static_cast<int>(out.nodes.size()) || out.nodes[static_cast<size_t>(c)].parent >= 0 ||
                c == static_cast<int>(i)) {
                dropped = true;
                continue;
            }
            int up = static_cast<int>(i);
            bool cycle = false;
            for (int guard = 0; up >= 0 && guard < 4096; ++guard) {
                if (up == c) cycle = true;
                up = out.nodes[static_cast<size_t>(up)].parent;
            }
            if (cycle) {
                dropped = true;
                continue;
            }
            out.nodes[static_cast<size_t>(c)].parent = static_cast<int>(i);
            out.nodes[i].children.push_back(c);
        }
    const int scene = m.defaultScene >= 0 && m.defaultScene < static_cast<int>(m.scenes.size()) ? m.defaultScene : 0;
    if (scene < static_cast<int>(m.scenes.size())) {
        for (int r : m.scenes[static_cast<size_t>(scene)].nodes)
            if (r >= 0 && r < static_cast<int>(out.nodes.size()) && out.nodes[static_cast<size_t>(r)].parent < 0)
                out.roots.push_back(r);
    } else {
        for (size_t i = 0; i < out.nodes.size(); ++i)
            if (out.nodes[i].parent < 0) out.roots.push_back(static_cast<int>(i));
    }
    if (dropped) log_warning(str_printf("GlbModel: '%s' has broken parts; they were left out", label.c_str()));
    return out;
}

ModelData load_glb_file(const std::string& file_path) {
    const std::optional<std::vector<uint8_t>> bytes = Resources::read_file_bytes(file_path);
    if (!bytes) {
        log_warning(str_printf("GlbModel: cannot read '%s' (not found)", file_path.c_str()));
        return {};
    }
    return parse_glb(bytes->data(), bytes->size(), file_path);
}
