/*
 * Serves shared meshes and materials out of two maps tied to the active render server, and turns
 * them into placed scene nodes. The mesh and material getters both go through caches(), which
 * empties the maps when the server's serial changes, so handles made on one server are not given
 * out under the next. add() looks up the material, while place() and along() are plain maths that
 * need no server.
 */
#include "game/strike/prim_kit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/render_server.h"
#include "engine/scene/mesh_instance_3d.h"

namespace {

struct Caches {
    RenderServer* server = nullptr;
    uint64_t serial = 0;  // the server the handles belong to
    std::unordered_map<std::string, MeshHandle> meshes;
    std::unordered_map<std::string, MaterialHandle> materials;
};

// The caches of the active server; a new server (a test's, a restarted one) starts afresh.
Caches* caches() {
    static Caches c;
    RenderServer* rs = RenderServer::get_active();
    if (!rs) return nullptr;
    // Compared by serial and not by pointer, since a new server may be allocated at the address of
    // an old one.
    if (c.serial != rs->get_serial()) {
        c.server = rs;
        c.serial = rs->get_serial();
        c.meshes.clear();
        c.materials.clear();
    }
    return &c;
}

// The name alone is the key: once it is stored, desc is ignored, so two different shapes must not
// share a name.
MeshHandle cached_mesh(const char* name, const PrimitiveDesc& desc) {
    Caches* c = caches();
    if (!c) return {};
    auto it = c->meshes.find(name);
    if (it != c->meshes.end()) return it->second;
    const MeshHandle mesh = c->server->primitive_mesh(desc);
    c->meshes.emplace(name, mesh);
    return mesh;
}

int channel(float v) { return static_cast<int>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

MeshHandle PrimKit::sphere() { return cached_mesh("sphere", sphere_desc(0.5f, 1.0f, 8, 4)); }
MeshHandle PrimKit::cylinder() { return cached_mesh("cylinder", cylinder_desc(0.5f, 0.5f, 1.0f, 7)); }
MeshHandle PrimKit::cone() { return cached_mesh("cone", cylinder_desc(0.0f, 0.5f, 1.0f, 6)); }
MeshHandle PrimKit::box() { return cached_mesh("box", box_desc(glm::vec3(1.0f))); }
MeshHandle PrimKit::blade() { return cached_mesh("blade", prism_desc(glm::vec3(1.0f, 1.0f, 0.012f), 0.5f)); }

// Shaded (1, 0.5, 0, 1) gives ff8000ff/0.
std::string PrimKit::material_key(const glm::vec4& color, bool unshaded) {
    return str_printf("%02x%02x%02x%02x/%d", channel(color.r), channel(color.g), channel(color.b), channel(color.a),
                      unshaded ? 1 : 0);
}

MaterialHandle PrimKit::material(const glm::vec4& color, bool unshaded) {
    Caches* c = caches();
    if (!c) return {};
    const std::string key = material_key(color, unshaded);
    auto it = c->materials.find(key);
    if (it != c->materials.end()) return it->second;
    StandardMaterialDesc desc;
    // The first colour to reach a key sets the albedo; later ones that round to the same channels
    // share it.
    desc.albedo = color;
    desc.roughness = 0.9f;
    desc.unshaded = unshaded;
    const MaterialHandle m = c->server->material_create_standard(desc);
    c->materials.emplace(key, m);
    return m;
}

int PrimKit::material_count() {
    Caches* c = caches();
    return c ? static_cast<int>(c->materials.size()) : 0;
}

MeshInstance3D* PrimKit::add(Node3D* parent, MeshHandle mesh, const glm::vec4& color, const Transform3D& xform,
                             bool unshaded) {
    if (!parent) return nullptr;
    auto* mi = parent->add_child(std::make_unique<MeshInstance3D>(mesh));
    mi->set_material_override(material(color, unshaded));
    mi->set_transform(xform);
    return mi;
}

Transform3D PrimKit::place(const glm::vec3& centre, const glm::vec3& size, const Basis& basis) {
    return Transform3D(Basis(basis.get_column(0) * size.x, basis.get_column(1) * size.y, basis.get_column(2) * size.z),
                       centre);
}

Transform3D PrimKit::along(const glm::vec3& from, const glm::vec3& to, float width, float depth, float roll) {
    const glm::vec3 d = to - from;
    // The floor keeps the division defined when both ends coincide; the cross products are then
    // zero and unit() returns zeros, not NaN.
    const float len = std::max(glm::length(d), 0.0001f);
    const glm::vec3 y = d / len;
    // Within about 8 degrees of vertical the up axis is nearly parallel to y and their cross
    // product loses its direction, so x becomes the reference.
    const glm::vec3 ref = std::abs(glm::dot(y, glm::vec3(0, 1, 0))) > 0.99f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    auto unit = [](const glm::vec3& v) {
        const float l = glm::length(v);
        return l > 0.0f ? v / l : glm::vec3(0.0f);
    };
    const glm::vec3 x = unit(glm::cross(ref, y));
    const glm::vec3 z = unit(glm::cross(x, y));
    Basis b(x, y, z);
    // Rolled before scaling, so width and depth turn with the part.
    if (roll != 0.0f) b = b.rotated_local(glm::vec3(0, 1, 0), roll);
    // From (0,0,0) to (0,2,0) the y column is 2 long and the origin is (0,1,0), so a unit part
    // ends on both points.
    return Transform3D(Basis(b.get_column(0) * width, b.get_column(1) * len, b.get_column(2) * depth), (from + to) * 0.5f);
}
