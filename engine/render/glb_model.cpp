// glb_model.cpp: the GLB reader (container, glTF JSON through Dict, accessors) and ModelData's lookups.
#include "engine/render/glb_model.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/dict.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"

namespace {

// glTF's numeric enums: component types and the triangle-list mode.
constexpr int64_t component_byte = 5120;
constexpr int64_t component_unsigned_byte = 5121;
constexpr int64_t component_short = 5122;
constexpr int64_t component_unsigned_short = 5123;
constexpr int64_t component_unsigned_int = 5125;
constexpr int64_t component_float = 5126;
constexpr int64_t mode_triangles = 4;

constexpr uint32_t glb_magic = 0x46546C67;       // "glTF"
constexpr uint32_t chunk_json = 0x4E4F534A;      // "JSON"
constexpr uint32_t chunk_bin = 0x004E4942;       // "BIN\0"

// Sizes and offsets from the file, kept 64-bit so sums of them cannot wrap on wasm32.
using FileSize = uint64_t;
// The largest size or offset get_size() lets through, and the largest file parse_glb() takes. Two
// such values add up to less than 2^32, so their sum is far from the limit of 64 bits.
constexpr int64_t max_file_size = 0x7fffffff;

// A borrowed range of the file's bytes. Nothing is copied or owned, so the bytes given to
// parse_glb() must stay alive as long as the Document is read.
struct ByteSpan {
    const uint8_t* data = nullptr;
    FileSize size = 0;
};

struct BufferView {
    ByteSpan bytes;  // the view's own bytes, inside its buffer; empty when broken
    // 0 stands for tightly packed elements; accessor_bytes() then steps by the element's own size.
    FileSize stride = 0;
};

struct Accessor {
    // -1 when no usable view is named, or when the offset or count was bad; accessor_bytes()
    // refuses it either way.
    int view = -1;
    // Counted from the start of the view, not of the buffer.
    FileSize offset = 0;
    FileSize count = 0;
    int64_t component = 0;
    int comps = 0;  // 0: an unknown type
    // Integer components stand for fractions: an unsigned byte of 255 reads as 1.0 instead of
    // 255.0.
    bool normalized = false;
};

// The parts of a glTF document the reader needs, checked against the file's bytes.
struct Document {
    // Same order as the file's list, because accessors name a view by its position.
    std::vector<BufferView> views;
    std::vector<Accessor> accessors;
    // parse_glb() holds pointers to lists inside this tree, so it must not be moved or changed
    // while they are in use.
    Dict json;
};

// Little-endian, built from single bytes, so the pointer needs no alignment and the host's byte
// order does not matter. The bytes 67 6C 54 46 give 0x46546C67, which is glb_magic.
uint32_t read_u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// An index from JSON: -1 unless it is a non-negative integer that fits an int.
int index_of(const Dict& v) {
    if (!v.is_number_integer()) return -1;
    // Large values are compared before they are narrowed: 4294967296 cast straight to a 32-bit int
    // would come out as 0, a valid index.
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        return u > static_cast<uint64_t>(std::numeric_limits<int>::max()) ? -1 : static_cast<int>(u);
    }
    const int64_t i = v.get<int64_t>();
    return i < 0 || i > std::numeric_limits<int>::max() ? -1 : static_cast<int>(i);
}

// Absent and malformed both give -1. A caller that must tell them apart looks for the key first,
// as convert_primitive() does for "indices".
int get_index(const Dict& d, const char* key) {
    const Dict* v = dict::find(d, key);
    return v ? index_of(*v) : -1;
}

// A size or offset: `def` when absent, -1 when negative, not an integer or past any file.
int64_t get_size(const Dict& d, const char* key, int64_t def) {
    const Dict* v = dict::find(d, key);
    if (!v) return def;
    if (!v->is_number_integer()) return -1;
    const int64_t i = dict::get_int(d, key, -1);
    return i < 0 || i > max_file_size ? -1 : i;
}

// A top-level array, or nullptr when absent; false when it is there but not an array.
bool top_array(const Dict& root, const char* key, const Dict** out) {
    *out = dict::find(root, key);
    return !*out || (*out)->is_array();
}

// `count` numbers under `key` into `out`; false when absent or of another shape.
bool get_numbers(const Dict& d, const char* key, size_t count, double* out) {
    // The output may be partly written when a later entry is not a number, so callers read it only
    // after true.
    const Dict* v = dict::find(d, key);
    if (!v || !v->is_array() || v->size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        const Dict& x = (*v)[i];
        if (!x.is_number()) return false;
        out[i] = x.get<double>();
    }
    return true;
}

int type_comps(const std::string& type) {
    static const struct {
        const char* name;
        int comps;
    } types[] = {{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}, {"MAT2", 4}, {"MAT3", 9}, {"MAT4", 16}};
    for (const auto& t : types)
        if (type == t.name) return t.comps;
    return 0;
}

// Bytes in one component. An unknown type gives 0, which read_floats() and read_indices() turn
// into a failure before they compute any address.
int component_size(int64_t component) {
    switch (component) {
        case component_byte:
        case component_unsigned_byte: return 1;
        case component_short:
        case component_unsigned_short: return 2;
        case component_unsigned_int:
        case component_float: return 4;
        default: return 0;
    }
}

// The GLB container: a 12-byte header, a JSON chunk, then an optional BIN chunk. Returns the
// reason it is not one, or nullptr with the two chunks set.
const char* split_glb(const uint8_t* bytes, size_t size, ByteSpan* json, ByteSpan* bin) {
    // The caller has made sure of the 12 header bytes; reads past them have to wait for the length
    // tests below.
    if (read_u32(bytes) != glb_magic) return "not a GLB file";
    if (read_u32(bytes + 4) != 2) return "not GLB version 2";
    const FileSize length = read_u32(bytes + 8);
    // From here on the header's length is the limit, so bytes that follow it in a longer buffer
    // are ignored.
    if (length > size) return "cut short";
    if (length < 20) return "no JSON chunk";
    const FileSize json_size = read_u32(bytes + 12);
    if (read_u32(bytes + 16) != chunk_json) return "no JSON chunk";
    // The chunk size can be close to 2^32. The sum is made in 64 bits, so it cannot wrap to a
    // small number and pass.
    if (20 + json_size > length) return "JSON chunk cut short";
    *json = {bytes + 20, json_size};
    // Chunks start on 4-byte boundaries: 13 bytes of JSON are padded to 16, which puts the next
    // chunk header at 36.
    const FileSize next = 20 + ((json_size + 3) & ~FileSize{3});
    // With no second chunk, or one of another kind, `bin` stays empty and the file is still
    // accepted. A first buffer that claims bytes then gets none in read_layout().
    if (next + 8 <= length && read_u32(bytes + next + 4) == chunk_bin) {
        const FileSize bin_size = read_u32(bytes + next);
        if (next + 8 + bin_size > length) return "BIN chunk cut short";
        *bin = {bytes + next + 8, bin_size};
    }
    return nullptr;
}

// Buffers, views and accessors, each checked against the bytes it claims; a broken one stays in
// the lists (indices keep their meaning) with no bytes, so whatever reads through it fails.
void read_layout(const Dict* buffers_json, const Dict* views_json, const Dict* accessors_json, const ByteSpan& bin,
                 Document* doc) {
    std::vector<ByteSpan> buffers;
    if (buffers_json)
        for (size_t i = 0; i < buffers_json->size(); ++i) {
            const Dict& b = (*buffers_json)[i];
            const int64_t length = get_size(b, "byteLength", -1);
            // Only the first buffer, with no uri, is the file's own BIN chunk; others are not read.
            const bool own = i == 0 && !dict::find(b, "uri");
            // The BIN chunk may be longer than the buffer because of its padding: a 10-byte buffer
            // in a 12-byte chunk passes. The span takes the buffer's length, which keeps the
            // padding out of reach of the views.
            buffers.push_back(own && length >= 0 && static_cast<FileSize>(length) <= bin.size
                                  ? ByteSpan{bin.data, static_cast<FileSize>(length)}
                                  : ByteSpan{});
        }
    if (views_json)
        for (const Dict& v : *views_json) {
            BufferView view;
            const int buffer = get_index(v, "buffer");
            const int64_t offset = get_size(v, "byteOffset", 0);
            const int64_t length = get_size(v, "byteLength", -1);
            const int64_t stride = get_size(v, "byteStride", 0);
            // The order matters: the buffer index is checked before it is used, and offset and
            // length are known to be non-negative before their sum is cast to unsigned.
            if (buffer >= 0 && buffer < static_cast<int>(buffers.size()) && offset >= 0 && length >= 0 && stride >= 0 &&
                static_cast<FileSize>(offset + length) <= buffers[static_cast<size_t>(buffer)].size) {
                view.bytes = {buffers[static_cast<size_t>(buffer)].data + offset, static_cast<FileSize>(length)};
                view.stride = static_cast<FileSize>(stride);
            }
            doc->views.push_back(view);
        }
    if (accessors_json)
        for (const Dict& a : *accessors_json) {
            Accessor acc;
            acc.view = get_index(a, "bufferView");
            const int64_t offset = get_size(a, "byteOffset", 0);
            const int64_t count = get_size(a, "count", -1);
            acc.component = dict::get_int(a, "componentType", 0);
            acc.comps = type_comps(dict::get_string(a, "type"));
            acc.normalized = dict::get_bool(a, "normalized", false);
            // Losing its view is what makes the accessor fail later. The zeros stored below only
            // keep a -1 from becoming a huge unsigned number.
            if (offset < 0 || count < 0) acc.view = -1;
            acc.offset = offset < 0 ? 0 : static_cast<FileSize>(offset);
            acc.count = count < 0 ? 0 : static_cast<FileSize>(count);
            doc->accessors.push_back(acc);
        }
}

const Accessor* find_accessor(const Document& doc, int index) {
    return index >= 0 && index < static_cast<int>(doc.accessors.size()) ? &doc.accessors[static_cast<size_t>(index)]
                                                                          : nullptr;
}

// The accessor's first element and its stride; false when any element would fall outside its view.
// `elem` is one element's size in bytes, worked out by the caller from the accessor.
bool accessor_bytes(const Document& doc, const Accessor& a, FileSize elem, const uint8_t** begin, FileSize* stride) {
    if (a.view < 0 || a.view >= static_cast<int>(doc.views.size())) return false;
    const BufferView& v = doc.views[static_cast<size_t>(a.view)];
    // Null data marks a broken view, which fails even for an accessor with no elements.
    if (!v.bytes.data) return false;
    *stride = v.stride ? v.stride : elem;
    *begin = v.bytes.data;
    // For zero elements, count - 1 below would wrap. The pointer is then just the view's start and
    // nothing may be read through it.
    if (a.count == 0) return true;
    // The last element needs only its own bytes, not a full stride. With offset 12, stride 24 and
    // three elements of 12 bytes, 12 + 48 + 12 = 72 fits a 72-byte view exactly. A stride shorter
    // than the element is refused.
    if (*stride < elem || a.offset + *stride * (a.count - 1) + elem > v.bytes.size) return false;
    *begin = v.bytes.data + a.offset;
    return true;
}

float linear_to_srgb(float c) {
    // Values outside 0 to 1 are clamped first, so brighter colours are cut to 1. Inside the range
    // the curve lifts the middle: 0.5 becomes about 0.735.
    c = std::fmax(0.0f, std::fmin(1.0f, c));
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// Alpha is not a light value, so it passes through unconverted and unclamped.
glm::vec4 to_srgb(const glm::vec4& c) { return {linear_to_srgb(c.r), linear_to_srgb(c.g), linear_to_srgb(c.b), c.a}; }

// Reads an accessor as floats, `comps` per element; false when it points outside its buffer.
bool read_floats(const Document& doc, int accessor_index, int comps, std::vector<float>* out) {
    const Accessor* a = find_accessor(doc, accessor_index);
    if (!a) return false;
    const int have = a->comps;
    const int csize = component_size(a->component);
    // A fourth component may be missing, but not the first three: a VEC3 colour read as four
    // passes (3 >= min(4, 3)), while a VEC2 position fails.
    if (have <= 0 || csize <= 0 || have < std::min(comps, 3)) return false;
    const FileSize elem = static_cast<FileSize>(have) * static_cast<FileSize>(csize);
    const uint8_t* begin = nullptr;
    FileSize stride = 0;
    if (!accessor_bytes(doc, *a, elem, &begin, &stride)) return false;
    const size_t count = static_cast<size_t>(a->count);
    // The output is tightly packed whatever the stride in the file, so element i starts at i *
    // comps.
    out->assign(count * static_cast<size_t>(comps), 0.0f);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = begin + stride * i;
        for (int c = 0; c < comps; ++c) {
            float value = (c == 3) ? 1.0f : 0.0f;  // a missing alpha reads as 1
            // Components beyond `comps` are skipped, and ones the file lacks keep the default set
            // above.
            if (c < have) {
                const uint8_t* q = p + static_cast<size_t>(c) * static_cast<size_t>(csize);
                switch (a->component) {
                    // Copied with memcpy because nothing checks that the file's offsets are
                    // aligned for a float.
                    case component_float: std::memcpy(&value, q, 4); break;
                    case component_unsigned_byte: value = a->normalized ? *q / 255.0f : *q; break;
                    case component_unsigned_short: {
                        uint16_t s;
                        std::memcpy(&s, q, 2);
                        value = a->normalized ? s / 65535.0f : s;
                        break;
                    }
                    // Signed and 32-bit integer components are not converted; one of them fails
                    // the whole read.
                    default: return false;
                }
            }
            (*out)[i * static_cast<size_t>(comps) + static_cast<size_t>(c)] = value;
        }
    }
    return true;
}

// Widens 1- and 2-byte indices to 32 bits. Only the accessor's own bytes are checked here; whether
// an index names an existing vertex is tested in convert_primitive(), which knows the vertex
// count.
bool read_indices(const Document& doc, int accessor_index, std::vector<uint32_t>* out) {
    const Accessor* a = find_accessor(doc, accessor_index);
    if (!a) return false;
    const int csize = component_size(a->component);
    if (csize == 0) return false;
    const uint8_t* begin = nullptr;
    FileSize stride = 0;
    if (!accessor_bytes(doc, *a, static_cast<FileSize>(csize), &begin, &stride)) return false;
    const size_t count = static_cast<size_t>(a->count);
    out->resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = begin + stride * i;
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

glm::mat4 node_matrix(const Dict& n) {
    double v[16];
    // A full matrix wins over translation, rotation and scale. glTF and glm both store matrices by
    // column, so the 16 numbers copy across in order.
    if (get_numbers(n, "matrix", 16, v)) {
        glm::mat4 m;
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(v[i]);
        return m;
    }
    // Each part that is absent or malformed stays the identity, so a node with none of them gets
    // the identity matrix.
    glm::mat4 t(1.0f), r(1.0f), s(1.0f);
    if (get_numbers(n, "translation", 3, v))
        t[3] = glm::vec4(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), 1.0f);
    if (get_numbers(n, "rotation", 4, v)) {
        // glTF stores a quaternion as x, y, z, w, while this glm constructor takes w first, hence
        // v[3] in front.
        const glm::quat q(static_cast<float>(v[3]), static_cast<float>(v[0]), static_cast<float>(v[1]),
                          static_cast<float>(v[2]));
        // A rotation matrix needs a unit quaternion; any other length would mix scaling into the
        // result.
        r = glm::mat4_cast(glm::normalize(q));
    }
    if (get_numbers(n, "scale", 3, v))
        s = glm::mat4(glm::vec4(static_cast<float>(v[0]), 0, 0, 0), glm::vec4(0, static_cast<float>(v[1]), 0, 0),
                      glm::vec4(0, 0, static_cast<float>(v[2]), 0), glm::vec4(0, 0, 0, 1));
    // Applied right to left: a point is scaled, then rotated, then moved. With scale 2 and
    // translation (5, 0, 0), x = 1 lands at 7.
    return t * r * s;
}

// Fills one surface from a glTF primitive. Positions and valid indices are required; normals,
// colours and both UV sets are optional and stay empty when unreadable or of another count. On
// false `out` may be half filled, and parse_glb() throws it away.
bool convert_primitive(const Document& doc, const Dict* materials, const Dict& p, ModelSurface* out) {
    const int64_t mode = dict::get_int(p, "mode", mode_triangles);
    if (mode != mode_triangles) return false;  // only triangle lists
    const Dict* attributes = dict::find(p, "attributes");
    // A missing attribute gives -1, which find_accessor() refuses, so a primitive without POSITION
    // fails at the first read.
    auto attr = [&](const char* name) { return attributes ? get_index(*attributes, name) : -1; };
    std::vector<float> pos, nrm, col, uv0, uv1;
    if (!read_floats(doc, attr("POSITION"), 3, &pos)) return false;
    const size_t n = pos.size() / 3;
    MeshData& d = out->data;
    d.positions.resize(n);
    for (size_t i = 0; i < n; ++i) d.positions[i] = {pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]};
    // The count must match the positions, since these arrays are parallel: entry i of each
    // describes vertex i.
    if (attr("NORMAL") >= 0 && read_floats(doc, attr("NORMAL"), 3, &nrm) && nrm.size() == n * 3) {
        d.normals.resize(n);
        for (size_t i = 0; i < n; ++i) d.normals[i] = {nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]};
    }
    if (attr("COLOR_0") >= 0 && read_floats(doc, attr("COLOR_0"), 4, &col) && col.size() == n * 4) {
        d.colors.resize(n);
        // glTF vertex colours are linear, while the surface holds sRGB. A colour with three
        // components arrives here with alpha 1.
        for (size_t i = 0; i < n; ++i) d.colors[i] = to_srgb({col[i * 4], col[i * 4 + 1], col[i * 4 + 2], col[i * 4 + 3]});
        out->has_vertex_colors = true;
    }
    if (attr("TEXCOORD_0") >= 0 && read_floats(doc, attr("TEXCOORD_0"), 2, &uv0) && uv0.size() == n * 2) {
        d.uv0.resize(n);
        for (size_t i = 0; i < n; ++i) d.uv0[i] = {uv0[i * 2], uv0[i * 2 + 1]};
    }
    if (attr("TEXCOORD_1") >= 0 && read_floats(doc, attr("TEXCOORD_1"), 2, &uv1) && uv1.size() == n * 2) {
        d.uv1.resize(n);
        for (size_t i = 0; i < n; ++i) d.uv1[i] = {uv1[i * 2], uv1[i * 2 + 1]};
    }
    // The key itself is tested, not its value, so a present but unusable index list fails the
    // primitive instead of being taken for a list that was never given.
    if (dict::find(p, "indices")) {
        if (!read_indices(doc, get_index(p, "indices"), &d.indices)) return false;
        // One index past the last vertex rejects the surface, so consumers of the mesh never get
        // an index outside `positions`.
        for (uint32_t idx : d.indices)
            if (idx >= n) return false;
    } else {
        d.indices.resize(n);
        // Without an index list the vertices are used in file order, three to a triangle.
        for (size_t i = 0; i < n; ++i) d.indices[i] = static_cast<uint32_t>(i);
    }
    // An incomplete last triangle is cut off: 8 indices become 6.
    d.indices.resize(d.indices.size() - d.indices.size() % 3);
    // Counter-clockwise (glTF) to clockwise (ours): swap two corners of each triangle.
    for (size_t t = 0; t + 2 < d.indices.size(); t += 3) std::swap(d.indices[t + 1], d.indices[t + 2]);
    const int material = get_index(p, "material");
    // Without a valid material the surface keeps its default colour, roughness and flags.
    if (materials && material >= 0 && material < static_cast<int>(materials->size())) {
        const Dict& mat = (*materials)[static_cast<size_t>(material)];
        const Dict pbr = dict::get_object(mat, "pbrMetallicRoughness");
        double f[4];
        // The factor is linear in glTF and is converted like the vertex colours. When it is absent
        // or malformed, base_color keeps its default.
        if (get_numbers(pbr, "baseColorFactor", 4, f))
            out->base_color = to_srgb({static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                                       static_cast<float>(f[3])});
        // 1.0 is glTF's own default for an absent roughness.
        out->roughness = static_cast<float>(dict::get_real(pbr, "roughnessFactor", 1.0));
        out->double_sided = dict::get_bool(mat, "doubleSided", false);
        // Only BLEND turns blending on; an absent mode, OPAQUE and MASK all leave it off.
        out->blend = dict::get_string(mat, "alphaMode") == "BLEND";
    }
    return true;
}

}  // namespace

// The match is exact, and the first node wins when several share a name.
int ModelData::find_node(const std::string& name) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

glm::mat4 ModelData::global_transform(int node) const {
    glm::mat4 m(1.0f);
    int guard = 0;
    // The step limit ends the walk even if `parent` links were edited into a loop; parse_glb()
    // links nodes by its own cycle test.
    while (node >= 0 && node < static_cast<int>(nodes.size()) && guard++ < 1024) {
        // Each parent goes on the left, so the node's own transform acts first. For a child C
        // under A under root R the result is R * A * C.
        m = nodes[static_cast<size_t>(node)].transform * m;
        node = nodes[static_cast<size_t>(node)].parent;
    }
    return m;
}

// Merges the boxes of all surfaces, placed by their nodes. A mesh used by two nodes counts once at
// each place, and nodes outside the chosen scene's roots count too.
RenderBounds ModelData::bounds() const {
    RenderBounds b;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int mesh = nodes[i].mesh;
        // Nodes without a mesh have -1 here and only serve to place their children.
        if (mesh < 0 || mesh >= static_cast<int>(meshes.size())) continue;
        const glm::mat4 g = global_transform(static_cast<int>(i));
        for (const ModelSurface& s : meshes[static_cast<size_t>(mesh)].surfaces) b.merge(s.data.bounds().transformed(g));
    }
    return b;
}

// Reads in stages: split the container, parse the JSON, check the top-level lists, lay out the
// buffers, then convert meshes, nodes, parent links and roots. A fault in the container or the
// lists gives an empty model and a warning. A fault in a single part only sets `dropped`, and the
// rest of the model is still returned.
ModelData parse_glb(const uint8_t* bytes, size_t size, const std::string& label) {
    ModelData out;
    // split_glb() reads the 12 header bytes before it can check any length, so a shorter input
    // must stop here.
    if (!bytes || size < 12 || size > static_cast<size_t>(max_file_size)) {
        log_warning(str_printf("GlbModel: '%s' is not a GLB file (too short)", label.c_str()));
        return out;
    }
    ByteSpan json_chunk, bin;
    const char* broken = split_glb(bytes, size, &json_chunk, &bin);
    Document doc;
    const Dict *buffers = nullptr, *views = nullptr, *accessors = nullptr, *meshes = nullptr, *materials = nullptr,
               *nodes = nullptr, *scenes = nullptr;
    if (!broken) {
        // A reason in `broken` skips the remaining stages, so this parse runs only on a JSON chunk
        // known to lie inside the file.
        std::optional<Dict> json =
            dict::try_parse({reinterpret_cast<const char*>(json_chunk.data), static_cast<size_t>(json_chunk.size)});
        if (!json) broken = "its JSON chunk is not valid JSON";
        else doc.json = std::move(*json);
    }
    if (!broken) {
        const Dict* asset = dict::find(doc.json, "asset");
        if (!asset || !asset->is_object() || !dict::find(*asset, "version")) broken = "no glTF asset";
        else if (!top_array(doc.json, "buffers", &buffers) || !top_array(doc.json, "bufferViews", &views) ||
                 !top_array(doc.json, "accessors", &accessors) || !top_array(doc.json, "meshes", &meshes) ||
                 !top_array(doc.json, "materials", &materials) || !top_array(doc.json, "nodes", &nodes) ||
                 !top_array(doc.json, "scenes", &scenes))
            broken = "a glTF list is not a list";
    }
    if (broken) {
        log_warning(str_printf("GlbModel: cannot read '%s' (%s)", label.c_str(), broken));
        return out;
    }
    // This has to come before the meshes, whose primitives read through the accessors it fills in.
    read_layout(buffers, views, accessors, bin, &doc);

    bool dropped = false;
    if (meshes)
        for (const Dict& mesh : *meshes) {
            ModelMesh mm;
            mm.name = dict::get_string(mesh, "name");
            const Dict* primitives = dict::find(mesh, "primitives");
            if (primitives && primitives->is_array())
                for (const Dict& p : *primitives) {
                    ModelSurface s;
                    if (p.is_object() && convert_primitive(doc, materials, p, &s)) mm.surfaces.push_back(std::move(s));
                    else dropped = true;
                }
            else dropped = true;
            // A mesh is added even when it lost all its surfaces, because nodes refer to meshes by
            // position and a gap would shift the later ones.
            out.meshes.push_back(std::move(mm));
        }
    const size_t node_count = nodes ? nodes->size() : 0;
    // All nodes exist before any links are made, since a child may come later in the list than its
    // parent.
    out.nodes.resize(node_count);
    for (size_t i = 0; i < node_count; ++i) {
        const Dict& n = (*nodes)[i];
        ModelNode& node = out.nodes[i];
        node.name = dict::get_string(n, "name");
        node.transform = node_matrix(n);
        const int mesh = get_index(n, "mesh");
        // An absent mesh is already -1 and passes through; an index past the end becomes -1.
        node.mesh = mesh < static_cast<int>(out.meshes.size()) ? mesh : -1;
    }
    // Children: each node gets one parent at most; cycles and bad indices are dropped.
    for (size_t i = 0; i < node_count; ++i) {
        const Dict* children = dict::find((*nodes)[i], "children");
        if (!children) continue;
        if (!children->is_array()) {
            dropped = true;
            continue;
        }
        for (const Dict& child : *children) {
            const int c = index_of(child);
            // The first parent to claim a child keeps it. A node that lists itself is refused here
            // as well.
            if (c < 0 || c >= static_cast<int>(out.nodes.size()) || out.nodes[static_cast<size_t>(c)].parent >= 0 ||
                c == static_cast<int>(i)) {
                dropped = true;
                continue;
            }
            // Climbs from the would-be parent towards its root. Meeting the child on the way means
            // the link would close a loop: with 0 above 1 above 2, node 2 may not take 0 as its
            // child.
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
            // Both directions are set together: global_transform() climbs `parent`, and the
            // `children` lists lead down from the roots.
            out.nodes[static_cast<size_t>(c)].parent = static_cast<int>(i);
            out.nodes[i].children.push_back(c);
        }
    }
    const int scene_count = scenes ? static_cast<int>(scenes->size()) : 0;
    const int chosen = get_index(doc.json, "scene");
    // An absent or invalid choice falls back to the first scene.
    const int scene = chosen >= 0 && chosen < scene_count ? chosen : 0;
    // False only when the file has no scenes; then every node without a parent becomes a root. A
    // scene that lists no nodes leaves the roots empty.
    if (scene < scene_count) {
        const Dict* roots = dict::find((*scenes)[static_cast<size_t>(scene)], "nodes");
        if (roots && roots->is_array())
            for (const Dict& root : *roots) {
                const int r = index_of(root);
                // A node that already has a parent is not taken as a root, or a walk down from the
                // roots would reach it twice. This is why the links are made first.
                if (r >= 0 && r < static_cast<int>(out.nodes.size()) && out.nodes[static_cast<size_t>(r)].parent < 0)
                    out.roots.push_back(r);
            }
    } else {
        for (size_t i = 0; i < out.nodes.size(); ++i)
            if (out.nodes[i].parent < 0) out.roots.push_back(static_cast<int>(i));
    }
    // One warning covers the whole file, however many parts were left out.
    if (dropped) log_warning(str_printf("GlbModel: '%s' has broken parts; they were left out", label.c_str()));
    return out;
}

// A file that cannot be read gives an empty model, as broken contents do in parse_glb(). The path
// also serves as the label in its warnings.
ModelData load_glb_file(const std::string& file_path) {
    const std::optional<std::vector<uint8_t>> bytes = Resources::read_file_bytes(file_path);
    if (!bytes) {
        log_warning(str_printf("GlbModel: cannot read '%s' (not found)", file_path.c_str()));
        return {};
    }
    return parse_glb(bytes->data(), bytes->size(), file_path);
}
