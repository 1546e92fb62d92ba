#include "game/strike/hazard.h"

#include <cctype>
#include <cmath>

#include "engine/scene/mesh_instance_3d.h"
#include "game/strike/prim_kit.h"

namespace {

// "flowers" -> "Flowers"; an empty kind reads as Hazard.
std::string capitalised(const std::string& kind) {
    if (kind.empty()) return "Hazard";
    std::string s = kind;
    for (char& c : s)
        if (c == ':' || c == '/' || c == '.') c = '_';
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
        hit_b = glm::vec3(0.0f, 0.03f, 0.0f);
        hit_radius = 0.12;
        top_height = 0.15;
    }
    // The area's own shape, so the physics query sees the hazard too.
    const float h = glm::length(hit_b - hit_a);
    add_shape(PhysicsShape::capsule(static_cast<float>(hit_radius), h + 2.0f * static_cast<float>(hit_radius)),
              Transform3D(PrimKit::along(hit_a, hit_b, 1.0f, 1.0f).basis.orthonormalized(), (hit_a + hit_b) * 0.5f));
    build_look();
}

// A plain look from the primitive kit until the hazards get their modelled meshes.
void Hazard::build_look() {
    auto* look = make_child<Node3D>("Look");
    if (kind == "rebar") {
        PrimKit::add(look, PrimKit::box(), STONE_DARK, PrimKit::place({0.0f, 0.04f, 0.0f}, {0.16f, 0.08f, 0.14f}));
        PrimKit::add(look, PrimKit::cylinder(), RUST_COLOR, PrimKit::along(hit_a, hit_b, 0.024f, 0.024f));
    } else if (kind == "flowers") {
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * 0.785398f;
            PrimKit::add(look, PrimKit::sphere(), glm::vec3(0.92f),
                         PrimKit::place({std::cos(a) * 0.2f, 0.02f, std::sin(a) * 0.2f}, {0.06f, 0.04f, 0.06f}));
        }
        for (int i = 0; i < 5; ++i) {
            const float a = static_cast<float>(i) * 1.2566f + 0.3f;
            const glm::vec3 foot(std::cos(a) * 0.09f, 0.0f, std::sin(a) * 0.09f);
            const float tall = i < 2 ? 0.34f : 0.24f;
            PrimKit::add(look, PrimKit::cylinder(), FLOWER_STEM, PrimKit::along(foot, foot + glm::vec3(0, tall, 0), 0.01f, 0.01f));
            PrimKit::add(look, PrimKit::sphere(), FLOWER_COLORS[static_cast<size_t>(i)],
                         PrimKit::place(foot + glm::vec3(0, tall, 0), glm::vec3(i < 2 ? 0.05f : 0.06f, 0.035f, 0.05f)));
        }
    } else if (kind == "gnome") {
        PrimKit::add(look, PrimKit::cylinder(), glm::vec3(0.15f, 0.3f, 0.75f), PrimKit::place({0.0f, 0.1f, 0.0f}, {0.16f, 0.2f, 0.16f}));
        PrimKit::add(look, PrimKit::sphere(), glm::vec3(0.98f, 0.8f, 0.68f), PrimKit::place({0.0f, 0.24f, 0.0f}, {0.11f, 0.11f, 0.11f}));
        PrimKit::add(look, PrimKit::sphere(), glm::vec3(0.95f), PrimKit::place({0.0f, 0.2f, -0.04f}, {0.09f, 0.08f, 0.06f}));
        PrimKit::add(look, PrimKit::cone(), glm::vec3(0.85f, 0.1f, 0.1f), PrimKit::place({0.0f, 0.33f, 0.0f}, {0.12f, 0.14f, 0.12f}));
    } else {
        PrimKit::add(look, PrimKit::sphere(), STONE_COLOR, PrimKit::place({0.0f, 0.06f, 0.0f}, {0.24f, 0.15f, 0.2f}));
        PrimKit::add(look, PrimKit::sphere(), STONE_DARK, PrimKit::place({0.15f, 0.025f, 0.05f}, {0.08f, 0.05f, 0.07f}));
        PrimKit::add(look, PrimKit::sphere(), STONE_DARK, PrimKit::place({-0.1f, 0.02f, -0.12f}, {0.06f, 0.04f, 0.06f}));
    }
}
