/*
 * Turns a kind's name into a hit capsule, a collision layer and a mesh. The kind has to be set
 * before build(), which runs once, from make() or on entering the tree, whichever comes first. A
 * kind changed later alters layer() and what strike() announces, but not the shape or the look.
 * Meshes come from one cache for all hazards.
 */
#include "game/strike/hazard.h"

#include <cctype>
#include <cmath>

#include "engine/scene/mesh_instance_3d.h"
#include "game/strike/hazard_looks.h"
#include "game/strike/plant_kit.h"
#include "game/strike/prim_kit.h"
#include "game/strike/prop_mesh.h"

namespace {

// "flowers" -> "Flowers"; an empty kind reads as Hazard.
std::string capitalised(const std::string& kind) {
    if (kind.empty()) return "Hazard";
    std::string s = kind;
    for (char& c : s)
        if (c == ':' || c == '/' || c == '.') c = '_';
    // The cast matters: toupper is undefined for a negative char, which a non-ASCII byte can be.
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

}  // namespace

std::unique_ptr<Hazard> Hazard::make(std::string_view kind) {
    auto h = std::make_unique<Hazard>();
    h->kind = std::string(kind);
    h->build();
    return h;
}

// Layers count from 1, so layer 3 is bit value 4 and layer 4 is bit value 8.
int Hazard::layer_of(std::string_view kind) { return kind == "flowers" || kind == "gnome" ? 4 : 3; }

void Hazard::on_enter_tree() {
    Area3D::on_enter_tree();
    build();
    add_to_group(GROUP);
}

void Hazard::build() {
    if (built_) return;
    built_ = true;
    set_name(capitalised(kind));
    set_collision_mask(0);
    set_collision_layer(is_forbidden() ? FORBIDDEN_LAYER_BITS : HARD_LAYER_BITS);
    hit_a = glm::vec3(0.0f);
    if (kind == "rebar") {
        // The bar leans 7 degrees toward +x (turned about the forward axis, -z).
        const float a = glm::radians(7.0f);
        // About (0.110, 0.893, 0); the drawn bar repeats this lean in hazard_looks.cpp.
        hit_b = glm::vec3(0.9f * std::sin(a), 0.9f * std::cos(a), 0.0f);
        hit_radius = 0.03;
        top_height = 0.9;
    } else if (kind == "flowers") {
        hit_b = glm::vec3(0.0f, 0.36f, 0.0f);
        hit_radius = 0.14;
        top_height = 0.5;
    } else if (kind == "gnome") {
        hit_b = glm::vec3(0.0f, 0.28f, 0.0f);
        hit_radius = 0.12;
        top_height = 0.4;
    } else {
        // Unknown kinds land here too and get the stone's capsule, matching the look they are
        // given.
        hit_b = glm::vec3(0.0f, 0.03f, 0.0f);
        hit_radius = 0.12;
        top_height = 0.15;
    }
    // The area's own shape, so the physics query sees the hazard too.
    const float h = glm::length(hit_b - hit_a);
    // The segment is the capsule's core, so a radius is added at each end: the stone gives 0.03 +
    // 2 * 0.12 = 0.27 m.
    add_shape(PhysicsShape::capsule(static_cast<float>(hit_radius), h + 2.0f * static_cast<float>(hit_radius)),
              Transform3D(PrimKit::along(hit_a, hit_b, 1.0f, 1.0f).basis.orthonormalized(), (hit_a + hit_b) * 0.5f));
    build_look();
}

namespace {

PropMeshCache& looks() {
    static PropMeshCache cache;
    return cache;
}

}  // namespace

const PropMesh& Hazard::look_mesh(std::string_view kind) {
    const bool known = kind == "rebar" || kind == "flowers" || kind == "gnome";
    // Folding unknown kinds into "stone" lets them share its mesh instead of adding a cache entry
    // each.
    const std::string key = known ? std::string(kind) : std::string("stone");
    return looks().get(key, [&key](PlantMesh& pm) { hazard_looks::draw(pm, key); });
}

int Hazard::look_build_count() { return looks().build_count(); }

void Hazard::_drop_looks() { looks().clear(); }

// The flower bed sways a little in the breeze; the others stand still.
void Hazard::build_look() {
    auto* look = make_child<MeshInstance3D>(look_mesh(kind).mesh());
    look->set_name("Look");
    look->set_material_override(kind == "flowers" ? PlantKit::breeze_material() : PlantKit::still_material());
}
