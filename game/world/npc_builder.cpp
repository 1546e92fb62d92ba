// npc_builder.cpp: NpcBuilder's figures: the kinds, the model reading and the merger.
#include "game/world/npc_builder.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/render/glb_model.h"
#include "engine/resources/resources.h"
#include "game/world/mesh_kit.h"

namespace {

// Each figure sits behind its own unique_ptr, so its address stays the same while the map grows.
// That lets build() hand out plain references and lets callers keep pointers to them.
std::map<std::string, std::unique_ptr<NpcFigure>, std::less<>>& cache() {
    static std::map<std::string, std::unique_ptr<NpcFigure>, std::less<>> figures;
    return figures;
}

// Splits on each "__" and returns views into `name`, so the name must outlive the result.
// "coat__arm__skin" gives three fields. A name without a separator gives one field, the whole
// name, so callers check the count before indexing.
std::vector<std::string_view> split_fields(std::string_view name) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        const size_t at = name.find("__", start);
        if (at == std::string_view::npos) {
            out.push_back(name.substr(start));
            return out;
        }
        out.push_back(name.substr(start, at - start));
        start = at + 2;
    }
}

// A negative optional value leaves the field of NpcFigure as it was, while breath is copied for
// every listed kind.
struct KindSettings {
    const char* kind;
    float breath;
    float lean_from;  // < 0: none
    float fill;       // < 0: none
    float jaw_drop;   // < 0: none
};

// Rows are matched by kind and not by model file, so "geese" needs its own row although it shares
// the goose's model.
constexpr KindSettings SETTINGS[] = {
    {"grandpa", 0.006f, 0.5f, -1.0f, -1.0f},  {"tolya", 0.01f, -1.0f, -1.0f, -1.0f},
    {"vitka", 0.008f, -1.0f, -1.0f, -1.0f},   {"kiosk", 0.004f, 1.05f, -1.0f, -1.0f},
    {"owner", 0.007f, 1.15f, 1.0f, -1.0f},    {"watchman", 0.007f, 1.45f, 1.0f, -1.0f},
    {"dog", 0.022f, -1.0f, -1.0f, 0.05f},     {"goose", 0.012f, -1.0f, -1.0f, 0.026f},
    {"geese", 0.012f, -1.0f, -1.0f, 0.026f},
};

}  // namespace

const std::vector<std::string>& NpcBuilder::KINDS() {
    static const std::vector<std::string> kinds = {"grandpa", "tolya", "vitka", "kiosk", "owner", "watchman"};
    return kinds;
}

const std::vector<std::string>& NpcBuilder::CRITTERS() {
    static const std::vector<std::string> critters = {"dog", "goose", "geese"};
    return critters;
}

bool NpcBuilder::is_person(std::string_view kind) {
    const auto& k = KINDS();
    return std::find(k.begin(), k.end(), kind) != k.end();
}

bool NpcBuilder::is_critter(std::string_view kind) {
    const auto& k = CRITTERS();
    return std::find(k.begin(), k.end(), kind) != k.end();
}

std::string NpcBuilder::model_path(std::string_view kind) {
    return "models/npc_" + std::string(kind == "geese" ? "goose" : kind) + ".glb";
}

// Destroys the figures themselves, so every reference or pointer obtained from build() before this
// call is dangling afterwards.
void NpcBuilder::clear_cache_for_testing() { cache().clear(); }

// An unknown kind is replaced before the key is formed, so it shares vitka's cache entry instead
// of getting its own. The key is the kind plus a side sign: "dog-" for side -1, "dog+" for 0 and
// above. Only a cache miss reads the model, adds the props and stores the result.
const NpcFigure& NpcBuilder::build(std::string_view kind_in, double side) {
    std::string kind(kind_in);
    if (!is_person(kind) && !is_critter(kind)) {
        log_warning(str_printf("NpcBuilder: unknown kind %s", kind.c_str()));
        kind = "vitka";
    }
    const bool flip = side < 0.0;
    const std::string key = kind + (flip ? "-" : "+");
    auto& figures = cache();
    if (auto it = figures.find(key); it != figures.end()) return *it->second;

    auto fig = std::make_unique<NpcFigure>();
    _Merged merged;
    merged.flip = flip;
    const std::string path = model_path(kind);
    Resources& res = Resources::get();
    ModelData model;
    // A missing or unreadable file leaves the model empty and the build goes on. The props-only
    // figure is cached too, so the file is not tried again for that kind and side.
    if (res.exists(path)) {
        if (auto bytes = res.read_bytes(path)) model = parse_glb(bytes->data(), bytes->size(), path);
    }
    if (model.empty()) log_warning(str_printf("NpcBuilder: no model for %s", kind.c_str()));
    _read_model(model, merged, *fig);

    MeshKit k;
    const float s = flip ? -1.0f : 1.0f;
    build_props(kind, k, s);
    for (const KindSettings& set : SETTINGS) {
        if (kind != set.kind) continue;
        fig->breath = set.breath;
        if (set.lean_from >= 0.0f) fig->lean_from = set.lean_from;
        if (set.fill >= 0.0f) fig->fill = set.fill;
        if (set.jaw_drop >= 0.0f) fig->jaw_drop = set.jaw_drop;
    }
    merged.flip = false;  // the props are sided by their builders
    merged.add_arrays(&k.data(), Transform3D(), KIND_PROP, 0.0f, PART_BODY, true);
    fig->mesh = merged.commit();
    fig->triangles = merged.triangle_count();
    return *figures.emplace(key, std::move(fig)).first->second;
}

// A kind without a branch here, such as vitka, dog or goose, adds no props.
void NpcBuilder::build_props(std::string_view kind, MeshKit& k, float s) {
    if (kind == "grandpa") _bench(k, s);
    else if (kind == "tolya") _car(k, s);
    else if (kind == "kiosk") _kiosk_box(k, s);
    else if (kind == "owner") _garden(k, s);
    else if (kind == "watchman") _orchard_fence(k, s);
    else if (kind == "geese") _pond(k, s);
}

// The slot picks the part first, then the tag may override it: slot "head" with tag "iris" ends as
// KIND_FLAT and PART_IRIS. An unlisted slot falls back to the body and an unlisted tag to cloth.
NpcBuilder::Codes NpcBuilder::codes_for(std::string_view slot, std::string_view tag) {
    Codes c;
    c.part = slot == "head" ? PART_HEAD : slot == "arm" ? PART_ARM : PART_BODY;
    if (tag == "skin") {
        c.kind = KIND_SKIN;
    } else if (tag == "eye" || tag == "mouth") {
        c.kind = KIND_FLAT;
    } else if (tag == "iris") {
        c.kind = KIND_FLAT;
        c.part = PART_IRIS;
    } else if (tag == "lid") {
        c.kind = KIND_SKIN;
        c.part = PART_LID;
    } else if (tag == "glow") {
        c.kind = KIND_GLOW;
    } else if (tag == "prop") {
        c.kind = KIND_PROP;
    } else if (tag == "stripes") {
        c.kind = KIND_STRIPES;
        c.number = STRIPE;
    } else if (tag == "quilt") {
        c.kind = KIND_QUILT;
    }
    return c;
}

Transform3D NpcBuilder::_transform_in(const ModelData& model, int node) {
    return Transform3D(model.global_transform(node));
}

void NpcBuilder::_read_model(const ModelData& model, _Merged& out, NpcFigure& fig) {
    // Tree order: a node, then its descendants, then its next sibling.
    std::vector<int> stack(model.roots.rbegin(), model.roots.rend());
    // Bounds the walk, so a model whose nodes refer back to each other still ends.
    size_t guard = 0;
    while (!stack.empty() && guard++ < 100000) {
        const int index = stack.back();
        stack.pop_back();
        if (index < 0 || index >= static_cast<int>(model.nodes.size())) continue;
        const ModelNode& node = model.nodes[static_cast<size_t>(index)];
        // Children go on in reverse so that the first one is popped first. They are pushed before
        // the name check below, so a plainly named group node is skipped itself but its
        // descendants are still read.
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(*it);
        const std::vector<std::string_view> fields = split_fields(node.name);
        if (fields.size() < 3) continue;
        const std::string_view slot = fields[1], tag = fields[2];
        const Transform3D at = _transform_in(model, index);
        if (slot == "pt") {
            glm::vec3 p = at.origin;
            if (out.flip) p.x = -p.x;
            // If two nodes name the same point, the later one in tree order wins.
            fig.points[std::string(tag)] = p;
            continue;
        }
        if (node.mesh < 0 || node.mesh >= static_cast<int>(model.meshes.size())) continue;
        const Codes c = codes_for(slot, tag);
        for (const ModelSurface& surface : model.meshes[static_cast<size_t>(node.mesh)].surfaces)
            out.add_arrays(&surface.data, at, c.kind, c.number, c.part, false);
    }
    auto point = [&](const char* name) -> std::optional<glm::vec3> {
        auto it = fig.points.find(name);
        if (it == fig.points.end()) return std::nullopt;
        return it->second;
    };
    const glm::vec3 shoulder = point("shoulder").value_or(fig.arm_pos);
    if (auto p = point("neck")) fig.head_pos = *p;
    fig.arm_pos = shoulder;
    // The hand is stored relative to the shoulder, so the shoulder has to be settled first.
    // Without a hand point the offset comes out as (0, -0.3, 0.2).
    fig.hand = point("hand").value_or(shoulder + glm::vec3(0.0f, -0.3f, 0.2f)) - shoulder;
    if (auto p = point("face")) fig.face = *p;
    if (auto p = point("mouth")) fig.mouth_pos = *p;
    if (auto p = point("eyes")) fig.eyes = *p;
    if (auto p = point("top")) fig.top = p->y;
    fig.chain = point("chain");
}

// ---- The merger ------------------------------------------------------------------------------

void NpcBuilder::_Merged::add_arrays(const MeshData* mesh, const Transform3D& at, float kind, float number,
                                     float part, bool keep_uv) {
    if (!mesh || mesh->positions.empty()) return;
    const MeshData& s = *mesh;
    const size_t n = s.positions.size();
    // Taken before any vertex is appended, because the source indices start at 0 for each mesh.
    // With 100 vertices already merged, index 2 becomes 102.
    const uint32_t base = static_cast<uint32_t>(data_.positions.size());
    // Applied after the node's transform, so the mirror plane is the figure's x = 0 and not the
    // mesh's own centre.
    const glm::vec3 m = flip ? glm::vec3(-1.0f, 1.0f, 1.0f) : glm::vec3(1.0f);
    const bool weighted = part != PART_BODY && part != PART_ARM;
    for (size_t i = 0; i < n; ++i) {
        data_.positions.push_back(at.xform(s.positions[i]) * m);
        glm::vec3 normal(0.0f, 1.0f, 0.0f);
        if (i < s.normals.size()) {
            const glm::vec3 w = at.basis.xform(s.normals[i]);
            // A normal that is missing or collapses to almost zero length stays pointing up, which
            // avoids dividing by zero in normalize.
            if (glm::dot(w, w) > 1e-20f) normal = glm::normalize(w) * m;
        }
        data_.normals.push_back(normal);
        data_.colors.push_back(i < s.colors.size() ? s.colors[i] : glm::vec4(1.0f));
        const bool has_uv = i < s.uv0.size();
        const glm::vec2 own = has_uv ? s.uv0[i] : glm::vec2(0.0f);
        // With keep_uv, a vertex whose UV0.x is at least 0.5 already carries its own kind code. A
        // prop vertex with (3, 0) stays KIND_GLOW, while one with (0, 0) takes the KIND_PROP
        // passed in. Code 0, cloth, therefore cannot be requested this way.
        data_.uv0.push_back(keep_uv && own.x >= 0.5f ? own : glm::vec2(kind, number));
        const float weight = (!keep_uv && has_uv && weighted) ? std::clamp(own.y, 0.0f, 1.0f) : 0.0f;
        data_.uv1.push_back({part, weight});
    }
    auto push = [&](uint32_t a, uint32_t b, uint32_t c) {
        // A triangle that points past this mesh's vertices is dropped whole, since its rebased
        // index could land in another mesh's vertices.
        if (a >= n || b >= n || c >= n) return;
        if (flip) std::swap(b, c);  // mirrored faces keep their front side
        data_.indices.insert(data_.indices.end(), {base + a, base + b, base + c});
    };
    if (s.indices.empty()) {
        // Without indices, each three vertices in a row form a triangle and a remainder is
        // ignored: 7 vertices give triangles starting at 0 and 3.
        for (size_t t = 0; t + 2 < n; t += 3)
            push(static_cast<uint32_t>(t), static_cast<uint32_t>(t + 1), static_cast<uint32_t>(t + 2));
    } else {
        for (size_t t = 0; t + 2 < s.indices.size(); t += 3) push(s.indices[t], s.indices[t + 1], s.indices[t + 2]);
    }
}

MeshData NpcBuilder::_Merged::commit() const {
    // Vertices that no triangle uses count as nothing merged, so the result then has no positions
    // either.
    if (data_.indices.empty()) return {};
    return data_;
}
