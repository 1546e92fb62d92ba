/*
 * Turns a kind string into a standing pickup with a trigger shape, a bobbing look, a glint and,
 * for a stick, a ring and a name label. The build happens once, in make or on entering the tree,
 * so kind must be set before that. Entering the tree puts an untaken pickup into the group and
 * starts its motion; taking it undoes both and then signals. The meshes live in one cache shared
 * by all pickups.
 */
#include "game/items/pickup.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/collision_shape_3d.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/items/sticks.h"
#include "game/items/pickup_looks.h"
#include "game/strike/plant_kit.h"
#include "game/strike/prop_mesh.h"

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
        // These become spaces in the last loop but, unlike a colon or an underscore, do not start
        // a word: "a.b" reads "A b".
        if (c == '/' || c == '.') c = '_';
        // The cast matters for bytes above 127, since toupper is undefined for negative values.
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

// The size test asks for more than 5 characters, so the bare prefix "stick:", with 6, counts as a
// stick with an empty id. Searching backwards from position 0 only tests the start of the string.
bool Pickup::is_stick() const { return kind.size() > STICK_PREFIX.size() - 1 && kind.rfind(STICK_PREFIX, 0) == 0; }

std::string Pickup::stick_id() const { return is_stick() ? kind.substr(STICK_PREFIX.size()) : std::string(); }

void Pickup::on_enter_tree() {
    Area3D::on_enter_tree();
    build();
    // A taken pickup that enters the tree again stays out of the group and does not move.
    if (!taken_) {
        add_to_group(GROUP);
        set_process(true);
    }
}

bool Pickup::take() {
    if (taken_) return false;
    // Set before the signal goes out, so a handler that calls take again gets false. By then the
    // pickup is also hidden and off its layer.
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
        // The pose is computed from the total time, so no error builds up over frames. The bob is
        // 3 cm either way about every 2.6 s, and a full turn takes about 7 s.
        body_->set_position(glm::vec3(0.0f, 0.03f * std::sin(2.4f * t), 0.0f));
        body_->set_rotation(glm::vec3(0.0f, 0.9f * t, 0.0f));
    }
    if (glint_) {
        // p runs from 0.1 to 1.0, so the star pulses between 0.6 and 1.5 of its size.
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
    // take can come before build; the shape is then made on no layer and stays untouchable.
    set_collision_layer(taken_ ? 0u : PICKUP_LAYER_BITS);
    if (is_stick()) {
        // A stick gets a taller, thinner capsule. This must come before the shape below, which is
        // derived from these fields.
        hit_a = glm::vec3(0.0f, 0.05f, 0.0f);
        hit_b = glm::vec3(0.0f, 0.7f, 0.0f);
        hit_radius = 0.12;
    }
    // Only this node bobs and spins. The collision shape is a child of the pickup itself, so the
    // hit area stays still.
    body_ = make_child<Node3D>("Body");
    build_look(body_);
    auto* glint = make_child<MeshInstance3D>(glint_mesh().mesh());
    glint->set_name("Glint");
    glint->set_material_override(PlantKit::still_material());
    glint->set_position(is_stick() ? glm::vec3(0.0f, 0.8f, 0.0f) : glm::vec3(0.07f, 0.36f, 0.0f));
    glint_ = glint;
    const float r = static_cast<float>(hit_radius);
    // The height includes both round ends: 0.26 + 0.28 = 0.54 m for a find, 0.65 + 0.24 = 0.89 m
    // for a stick. The shape is moved but not turned, so it fits only while hit_a and hit_b are
    // one above the other.
    auto* shape = make_child<CollisionShape3D>(PhysicsShape::capsule(r, glm::length(hit_b - hit_a) + 2.0f * r));
    shape->set_position((hit_a + hit_b) * 0.5f);
}

namespace {

PropMeshCache& looks() {
    static PropMeshCache cache;
    return cache;
}

}  // namespace

const PropMesh& Pickup::find_mesh(std::string_view kind) {
    const bool known = kind == "tar" || kind == "soda" || kind == "kvass" || kind == "plantain";
    // Unknown kinds are folded into "apple" before the lookup, so they share its mesh instead of
    // adding entries.
    const std::string key = known ? std::string(kind) : std::string("apple");
    return looks().get(key, [&key](PlantMesh& pm) { pickup_looks::find(pm, key); });
}

const PropMesh& Pickup::glint_mesh() { return looks().get("glint", pickup_looks::glint); }

const PropMesh& Pickup::ring_mesh() { return looks().get("stick_ring", pickup_looks::stick_ring); }

std::string Pickup::stick_key(const glm::vec3& color) {
    auto byte = [](float v) {
        // Colours that round to the same bytes share one mesh. The hazel switch's (0.62, 0.45,
        // 0.25) gives 158, 115 and 64, so its key is "stick/9e7340ff".
        return static_cast<unsigned>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f));
    };
    return str_printf("stick/%02x%02x%02xff", byte(color.r), byte(color.g), byte(color.b));
}

const PropMesh& Pickup::stick_mesh(const glm::vec3& color) {
    return looks().get(stick_key(color), [&color](PlantMesh& pm) { pickup_looks::stick(pm, color); });
}

int Pickup::look_build_count() { return looks().build_count(); }

void Pickup::_drop_looks() { looks().clear(); }

void Pickup::build_look(Node3D* body) {
    const bool stick = is_stick();
    // An unknown stick id yields the default stick's stats, so its colour and name are shown.
    const StickStats stats = stick ? Sticks::get_stats(stick_id()) : StickStats();
    auto* look = body->make_child<MeshInstance3D>(stick ? stick_mesh(stats.color).mesh() : find_mesh(kind).mesh());
    look->set_name("Look");
    look->set_material_override(PlantKit::still_material());
    if (!stick) return;
    // The marks of a stick: a glowing ring that stays still under it, and its name above.
    auto* ring = make_child<MeshInstance3D>(ring_mesh().mesh());
    ring->set_name("Ring");
    ring->set_material_override(PlantKit::still_material());
    ring->set_transparency(0.45f);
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
}
