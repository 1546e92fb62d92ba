#include "game/items/pickup.h"

#include <cctype>
#include <cmath>

#include "engine/scene/collision_shape_3d.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/items/sticks.h"
#include "game/strike/prim_kit.h"

namespace {

// "stick:ski_pole" -> "Stick Ski Pole"; an empty kind reads as Pickup.
std::string display_name(const std::string& kind) {
    if (kind.empty()) return "Pickup";
    std::string s;
    bool word_start = true;
    for (char c : kind) {
        if (c == ':' || c == '_') {
            s += c == ':' ? '_' : ' ';
            word_start = true;
            continue;
        }
        if (c == '/' || c == '.') c = '_';
        s += word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        word_start = false;
    }
    // "stick:ski_pole" reads "Stick_Ski Pole" so far: the colon becomes a word break too.
    for (char& c : s)
        if (c == '_') c = ' ';
    return s;
}

}  // namespace

std::unique_ptr<Pickup> Pickup::make(std::string_view kind) {
    auto p = std::make_unique<Pickup>();
    p->kind = std::string(kind);
    p->build();
    return p;
}

bool Pickup::is_stick() const { return kind.size() > STICK_PREFIX.size() - 1 && kind.rfind(STICK_PREFIX, 0) == 0; }

std::string Pickup::stick_id() const { return is_stick() ? kind.substr(STICK_PREFIX.size()) : std::string(); }

void Pickup::on_enter_tree() {
    Area3D::on_enter_tree();
    build();
    if (!taken_) {
        add_to_group(GROUP);
        set_process(true);
    }
}

bool Pickup::take() {
    if (taken_) return false;
    taken_ = true;
    hide();
    set_collision_layer(0);
    set_process(false);
    remove_from_group(GROUP);
    taken.emit(kind);
    return true;
}

void Pickup::on_process(double delta) {
    if (taken_) return;
    time_ += std::max(delta, 0.0);
    const float t = static_cast<float>(time_);
    if (body_) {
        body_->set_position(glm::vec3(0.0f, 0.03f * std::sin(2.4f * t), 0.0f));
        body_->set_rotation(glm::vec3(0.0f, 0.9f * t, 0.0f));
    }
    if (glint_) {
        const float p = 0.55f + 0.45f * std::sin(5.0f * t);
        glint_->set_rotation(glm::vec3(0.0f, 0.0f, 1.7f * t));
        glint_->set_scale(glm::vec3(0.5f + p));
    }
}

void Pickup::build() {
    if (built_) return;
    built_ = true;
    set_name(display_name(kind));
    set_collision_mask(0);
    set_collision_layer(taken_ ? 0u : PICKUP_LAYER_BITS);
    if (is_stick()) {
        hit_a = glm::vec3(0.0f, 0.05f, 0.0f);
        hit_b = glm::vec3(0.0f, 0.7f, 0.0f);
        hit_radius = 0.12;
    }
    body_ = make_child<Node3D>("Body");
    build_look(body_);
    glint_ = make_child<Node3D>("Glint");
    glint_->set_position(is_stick() ? glm::vec3(0.0f, 0.8f, 0.0f) : glm::vec3(0.07f, 0.36f, 0.0f));
    PrimKit::add(glint_, PrimKit::box(), GLINT_COLOR, PrimKit::place({}, {0.116f, 0.02f, 0.02f}), true);
    PrimKit::add(glint_, PrimKit::box(), GLINT_COLOR, PrimKit::place({}, {0.02f, 0.116f, 0.02f}), true);
    const float r = static_cast<float>(hit_radius);
    auto* shape = make_child<CollisionShape3D>(PhysicsShape::capsule(r, glm::length(hit_b - hit_a) + 2.0f * r));
    shape->set_position((hit_a + hit_b) * 0.5f);
}

// Plain looks from the primitive kit until the finds get their modelled meshes.
void Pickup::build_look(Node3D* body) {
    auto* look = body->make_child<Node3D>("Look");
    if (is_stick()) {
        const StickStats stats = Sticks::get_stats(stick_id());
        const glm::vec3 tip(0.75f * std::sin(glm::radians(14.0f)), 0.75f * std::cos(glm::radians(14.0f)), 0.0f);
        PrimKit::add(look, PrimKit::cylinder(), stats.color, PrimKit::along(glm::vec3(0.0f), tip, 0.04f, 0.04f));
        auto* ring = make_child<Node3D>("Ring");
        auto* disc = PrimKit::add(ring, PrimKit::cylinder(), glm::vec3(1.0f, 0.9f, 0.45f),
                                  PrimKit::place({0.0f, 0.015f, 0.0f}, {0.6f, 0.004f, 0.6f}), true);
        disc->set_transparency(0.45f);
        auto* name = make_child<Label3D>();
        name->set_name("Name");
        name->set_position(glm::vec3(0.0f, 0.98f, 0.0f));
        name->set_text(stats.name_ru.empty() ? std::string("Палка") : stats.name_ru);
        name->set_font_size(64);
        name->set_outline_size(18);
        name->set_pixel_size(0.0014f);
        name->set_modulate(glm::vec4(1.0f, 0.95f, 0.6f, 1.0f));
        name->set_outline_modulate(glm::vec4(0.07f, 0.07f, 0.1f, 1.0f));
        name->set_billboard(true);
        name->set_no_depth_test(true);
        return;
    }
    if (kind == "tar") {
        PrimKit::add(look, PrimKit::sphere(), glm::vec3(0.05f, 0.05f, 0.07f), PrimKit::place({0.0f, 0.24f, 0.0f}, {0.18f, 0.13f, 0.16f}));
    } else if (kind == "soda") {
        PrimKit::add(look, PrimKit::cylinder(), glm::vec3(0.95f, 0.22f, 0.3f), PrimKit::place({0.0f, 0.21f, 0.0f}, {0.1f, 0.1f, 0.1f}));
        PrimKit::add(look, PrimKit::cylinder(), glm::vec4(0.86f, 0.95f, 1.0f, 0.5f), PrimKit::place({0.0f, 0.28f, 0.0f}, {0.11f, 0.04f, 0.11f}));
    } else if (kind == "kvass") {
        PrimKit::add(look, PrimKit::cylinder(), glm::vec3(0.86f, 0.52f, 0.1f), PrimKit::place({0.0f, 0.235f, 0.0f}, {0.13f, 0.15f, 0.13f}));
        PrimKit::add(look, PrimKit::sphere(), glm::vec3(1.0f, 0.97f, 0.88f), PrimKit::place({0.0f, 0.315f, 0.0f}, {0.13f, 0.05f, 0.13f}));
    } else if (kind == "plantain") {
        for (int k = 0; k < 4; ++k) {
            const float a = 6.2831853f * static_cast<float>(k) / 4.0f + 0.5f;
            PrimKit::add(look, PrimKit::sphere(), glm::vec3(0.16f, 0.56f, 0.2f),
                         PrimKit::place({std::cos(a) * 0.08f, 0.11f, std::sin(a) * 0.08f}, {0.12f, 0.015f, 0.07f},
                                        Basis(glm::vec3(0, 1, 0), -a)));
        }
        PrimKit::add(look, PrimKit::cylinder(), glm::vec3(0.62f, 0.66f, 0.36f), PrimKit::place({0.0f, 0.24f, 0.0f}, {0.015f, 0.28f, 0.015f}));
    } else {
        PrimKit::add(look, PrimKit::sphere(), glm::vec3(0.9f, 0.1f, 0.1f), PrimKit::place({0.0f, 0.25f, 0.0f}, {0.156f, 0.13f, 0.156f}));
        PrimKit::add(look, PrimKit::cylinder(), glm::vec3(0.4f, 0.26f, 0.12f), PrimKit::place({0.0f, 0.33f, 0.0f}, {0.01f, 0.05f, 0.01f}));
    }
}
