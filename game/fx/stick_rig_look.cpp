// The stick rig's look: the prefab's nodes, the hands from models/hand.glb, the flannel
// sleeves, the stick's material parameters, the ghosting while it swings and the broken-off
// piece. The motion that drives it is stick_rig.cpp.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/render/render_server.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/model_instance.h"
#include "game/fx/stick_rig.h"
#include "game/world/mesh_kit.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr float GHOST_SLEEVES = 0.04f;  // the sleeves show only below this ghost
// The skin tint is a ratio to this colour, so a skin_color equal to it gives a tint of 1 in each
// channel and leaves the skin material as it is.
const glm::vec3 DEFAULT_SKIN{0.95f, 0.82f, 0.74f};
const glm::vec3 PULL{0.0f, -0.16f, 0.06f};  // rig frame: the forearms hang down toward the eye
const glm::vec3 WRIST_OUT_2{-0.3f, -0.06f, 0.95f};

// Turns about y in the same sense as Basis(y, angle): a positive angle carries +z toward +x.
// place_arms_ needs that agreement, because the wrist directions must turn with hand meshes that
// were turned by such a Basis.
glm::vec3 turned_y(const glm::vec3& v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// The rotation that carries `from` onto `to` by the smallest angle; both must be unit vectors. The
// cross product's length is the sine and the dot product the cosine, so atan2 stays accurate near
// 0 and 180 degrees, where acos would not.
Basis shortest_arc(const glm::vec3& from, const glm::vec3& to) {
    const glm::vec3 axis = glm::cross(from, to);
    const float d = std::clamp(glm::dot(from, to), -1.0f, 1.0f);
    const float len = glm::length(axis);
    // Parallel vectors leave no axis to divide by. The same direction needs no turn; opposite ones
    // need a half turn about any perpendicular, built from whichever of x or y is not close to
    // `from`.
    if (len < 1e-6f) {
        if (d > 0.0f) return Basis();
        const glm::vec3 ref = std::abs(from.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        return Basis(glm::normalize(glm::cross(from, ref)), static_cast<float>(PI));
    }
    return Basis(axis / len, std::atan2(len, d));
}

template <class T>
T* find_as(const Node& root, std::string_view path) {
    // A node of another type counts as absent: the cast then gives null, and build_look_ makes its
    // own node or leaves the pointer empty.
    return dynamic_cast<T*>(root.get_node(path));
}

// Every mesh of a model's node tree, by its node's name (depth first; the first name wins).
void collect_meshes(const Node& node, std::map<std::string, MeshHandle>& out) {
    for (int i = 0; i < node.get_child_count(); ++i) {
        const Node* child = node.get_child(i);
        if (const auto* mi = dynamic_cast<const MeshInstance3D*>(child))
            if (mi->get_mesh()) out.emplace(mi->get_name(), mi->get_mesh());
        collect_meshes(*child, out);
    }
}

}  // namespace

StickRig::~StickRig() {
    RenderServer* rs = RenderServer::get_active();
    // A handle means something only on the server that made it, so the serials must match before
    // anything is freed.
    if (!rs || rs->get_serial() != owned_serial_) return;  // made on a server now gone
    for (MaterialHandle m : owned_materials_) rs->material_free(m);
}

void StickRig::own_material(MaterialHandle material) {
    RenderServer* rs = RenderServer::get_active();
    if (!material || !rs) return;
    // One serial stands for the whole list and is taken with the first material, so the materials
    // handed over must all come from the same server.
    if (owned_materials_.empty()) owned_serial_ = rs->get_serial();
    owned_materials_.push_back(material);
}

void StickRig::set_stick_param_(const char* name, const ShaderParamValue& value) {
    // Without a server or a stick material the value is dropped here; callers store it in look_
    // first, so get_look() still reports it.
    if (RenderServer* rs = RenderServer::get_active(); rs && stick_material_) rs->material_set_param(stick_material_, name, value);
}

PrimitiveDesc StickRig::stick_mesh_desc() {
    // The length stays 1 because apply_shape_ stretches the node's y scale to the stick's length
    // in metres.
    PrimitiveDesc desc = cylinder_desc(0.015f, 0.019f, 1.0f, 8);
    desc.rings = 14;
    return desc;
}

// A negative age means that no piece is flying, although the hidden node stays in the tree for the
// next break.
MeshInstance3D* StickRig::get_flying_chunk() const { return chunk_age_ >= 0.0 ? chunk_ : nullptr; }

void StickRig::build_look_() {
    RenderServer* rs = RenderServer::get_active();
    if (!color_given_) color_ = stick_color;

    // The prefab's nodes; a bare rig gets empty ones so it still poses.
    pivot_ = find_as<Node3D>(*this, "Pivot");
    if (!pivot_) pivot_ = add_child(std::make_unique<Node3D>("Pivot"));
    stick_ = find_as<MeshInstance3D>(*this, "Pivot/Stick");
    if (!stick_) stick_ = pivot_->add_child(std::make_unique<MeshInstance3D>());
    stick_->set_name("Stick");
    stick_->set_extra_cull_margin(0.15f);  // the bend moves the blade past its box
    arm_ = find_as<Node3D>(*this, "Arm");
    if (!arm_) arm_ = add_child(std::make_unique<Node3D>("Arm"));
    arm2_ = find_as<Node3D>(*this, "Arm2");
    // Remembered now because the second arm is made further down, once the sleeve mesh exists. An
    // Arm2 that came with the prefab is kept and gets no sleeve here.
    const bool own_arm2 = arm2_ == nullptr;
    for (const char* old : {"Pivot/Fist", "Pivot/Thumb", "Arm/Forearm"})
        if (Node* n = get_node(old)) {
            // Hidden at once, since queue_free leaves the removal for later and the old part would
            // otherwise show beside the new hands.
            if (auto* n3 = dynamic_cast<Node3D*>(n)) n3->hide();
            n->queue_free();
        }
    // A prefab made before the server was up gets its stick now.
    if (rs && !stick_->get_mesh()) stick_->set_mesh(rs->primitive_mesh(stick_mesh_desc()));
    if (rs && !stick_->get_material_override()) {
        const MaterialHandle made = rs->material_create_shader(STICK_SHADER);
        own_material(made);
        stick_->set_material_override(made);
    }
    // Only a shader material of the stick program takes the stick's parameters.
    const MaterialHandle m = stick_->get_material_override();
    // With any other material the handle stays empty, and set_stick_param_ then skips every stick
    // parameter.
    stick_material_ = rs && rs->material_has_param(m, "base_color") ? m : MaterialHandle{};

    // The hands: the model's meshes by node name; the loaded copy goes at once.
    std::map<std::string, MeshHandle> meshes;
    if (rs) {
        const RenderServer::LoadedModel& model = rs->model_load(HAND_MODEL);
        // The tree is instantiated just to pair node names with mesh handles; it dies at the end
        // of this block, and the handles in the map are what the hands use.
        const std::unique_ptr<Node3D> copy = instantiate_model(model.data, model.meshes);
        collect_meshes(*copy, meshes);
        skin_material_ = rs->material_create_shader(SKIN_SHADER);
        own_material(skin_material_);
    }
    // A per-channel ratio: a skin_color of (0.95, 0.41, 0.74) gives a tint of (1, 0.5, 1).
    look_.skin_tint = skin_color / DEFAULT_SKIN;
    if (rs) rs->material_set_param(skin_material_, "skin_tint", look_.skin_tint);
    const float turn = static_cast<float>(hand_turn_deg * PI / 180.0);
    const float scale = static_cast<float>(hand_scale);
    // Hangs one hand under the pivot, whose y axis runs along the stick, so `drop` moves it toward
    // the butt. A mesh name the model lacks leaves a hand with an empty mesh, and posing goes on
    // as usual.
    const auto make_hand = [&](const char* name, const char* mesh, float angle, float drop) {
        auto hand = std::make_unique<MeshInstance3D>(meshes.count(mesh) ? meshes[mesh] : MeshHandle{});
        hand->set_name(name);
        hand->set_material_override(skin_material_);
        hand->set_transform(Transform3D(Basis(glm::vec3(0, 1, 0), angle).scaled_local(glm::vec3(scale)),
                                        glm::vec3(0.0f, -drop, 0.0f)));
        pivot_->add_child(std::move(hand));
    };
    make_hand("Hand", "HandR", turn, 0.0f);
    // The left hand turns the opposite way. place_arms_ uses the same angles and the same drop, so
    // a change here must be made there too, or the sleeves leave the wrists.
    make_hand("Hand2", "HandL", -turn, static_cast<float>(second_hand_drop));

    // The sleeves: a cuff and a widening sleeve along the arm's axis.
    const glm::vec3 d = glm::normalize(ARM_DIR);
    MeshKit kit;
    kit.smooth = true;
    kit.flag = glm::vec2(0.0f);
    const glm::vec4 white(1.0f);
    // Distances run from the wrist at the origin. The cuff ends at 0.118 m and the sleeve starts
    // at 0.112 m, so they overlap by 6 mm and no gap opens between them.
    kit.cyl(d * 0.075f, d * 0.118f, 0.040f, 0.042f, white, 10);
    kit.cyl(d * 0.112f, d * 0.52f, 0.036f, 0.052f, white, 10);
    const MeshHandle sleeve_mesh = rs ? kit.commit(rs) : MeshHandle{};
    // The reference must not lie along the arm, or the cross product below would vanish and could
    // not be normalized.
    const glm::vec3 ref = std::abs(d.x) < 0.95f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
    look_.axis = d;
    look_.side_b = glm::normalize(glm::cross(ref, d));
    // Already of unit length, being the cross product of two perpendicular unit vectors. The three
    // together give the flannel shader a frame around the arm.
    look_.side_a = glm::cross(d, look_.side_b);
    if (rs) {
        flannel_material_ = rs->material_create_shader(FLANNEL_SHADER);
        own_material(flannel_material_);
        rs->material_set_param(flannel_material_, "axis", look_.axis);
        rs->material_set_param(flannel_material_, "side_a", look_.side_a);
        rs->material_set_param(flannel_material_, "side_b", look_.side_b);
    }
    auto sleeve = std::make_unique<MeshInstance3D>();
    sleeve->set_name("Sleeve");
    sleeve->set_mesh(sleeve_mesh, true);
    sleeve->set_material_override(flannel_material_);
    arm_->add_child(std::move(sleeve));
    if (own_arm2) {
        arm2_ = add_child(std::make_unique<Node3D>("Arm2"));
        auto copy = std::make_unique<MeshInstance3D>(sleeve_mesh);
        copy->set_name("Sleeve");
        copy->set_material_override(flannel_material_);
        arm2_->add_child(std::move(copy));
    }

    // The piece that flies off a break: in world space, hidden until then.
    auto chunk = std::make_unique<MeshInstance3D>();
    chunk->set_name("Chunk");
    chunk->set_top_level(true);
    if (rs) {
        PrimitiveDesc desc = cylinder_desc(0.015f, 0.019f, 1.0f, 8);
        desc.rings = 4;
        chunk->set_mesh(rs->primitive_mesh(desc));
        // The piece has a material of its own, so the bend and ghost set on the held stick do not
        // reach it; apply_shape_ passes it just the two colours.
        chunk_material_ = rs->material_create_shader(STICK_SHADER);
        own_material(chunk_material_);
        chunk->set_material_override(chunk_material_);
    }
    chunk->hide();
    chunk_ = add_child(std::move(chunk));
    chunk_age_ = -1.0;
}

// Brings the stick's node, look_ and the materials in line with the current length, colour, flex,
// stub and tape. It has to run after any of these change, as break_stick does once it has set
// snapped_.
void StickRig::apply_shape_() {
    length_ = length_rule_();
    const float L = static_cast<float>(length_);
    if (stick_) {
        // The mesh is centred on its node, so this shift puts the grip point on the pivot's
        // origin. With a length of 1.3 and a grip_length of 0.2 the centre sits at 0.45, and the
        // stick spans -0.2 to 1.1.
        stick_->set_position(glm::vec3(0.0f, L / 2.0f - static_cast<float>(grip_length), 0.0f));
        stick_->set_scale(glm::vec3(1.0f, L, 1.0f));
    }
    const glm::vec3 c(color_);
    // The butt is a fifth darker and the tip a quarter of the way to white: a red of 0.48 becomes
    // 0.384 and 0.61.
    look_.base_color = glm::vec4(c * 0.8f, color_.a);
    look_.tip_color = glm::vec4(c + (glm::vec3(1.0f) - c) * 0.25f, color_.a);
    look_.flex = static_cast<float>(flex);
    look_.stub = is_stub() ? 1.0f : 0.0f;
    look_.tape = taped_ ? 1.0f : 0.0f;
    // The tape is given in shares of the length from the butt: it starts 5.5 cm above the grip
    // point and is 11 cm wide. A 1.3 m stick gets about 0.196 to 0.281; a shorter one gets larger
    // shares for the same width.
    const float f = static_cast<float>((grip_length + 0.055) / length_);
    look_.tape_span = glm::vec2(f, f + 0.11f / L);
    RenderServer* rs = RenderServer::get_active();
    if (!rs) return;
    rs->material_set_param(chunk_material_, "base_color", look_.base_color);
    rs->material_set_param(chunk_material_, "tip_color", look_.tip_color);
    set_stick_param_("base_color", look_.base_color);
    set_stick_param_("tip_color", look_.tip_color);
    set_stick_param_("flex", look_.flex);
    set_stick_param_("stub", look_.stub);
    set_stick_param_("tape", look_.tape);
    set_stick_param_("tape_span", look_.tape_span);
}

// Aims each sleeve from its hand. The wrist direction is turned with the hand, carried into the
// rig's frame by `grip`, and only then given PULL, so the forearms keep hanging toward the eye
// however the stick is tilted. `stick_dir` must be a unit vector pointing at the tip for the
// second hand's drop to be in metres.
void StickRig::place_arms_(const Basis& grip, const glm::vec3& grip_point, const glm::vec3& stick_dir) {
    const float turn = static_cast<float>(hand_turn_deg * PI / 180.0);
    const glm::vec3 arm_axis = glm::normalize(ARM_DIR);
    if (arm_) {
        const glm::vec3 wrist = grip.xform(turned_y(WRIST_OUT, turn));
        const glm::vec3 dir = glm::normalize(wrist + PULL);
        // The sleeve starts 12 mm out from the grip point along the wrist's direction.
        arm_->set_transform(Transform3D(shortest_arc(arm_axis, dir), grip_point + 0.012f * wrist));
    }
    if (arm2_) {
        const glm::vec3 h2 = grip_point - stick_dir * static_cast<float>(second_hand_drop);
        const glm::vec3 wrist2 = grip.xform(turned_y(WRIST_OUT_2, -turn));
        const glm::vec3 dir2 = glm::normalize(wrist2 + PULL);
        arm2_->set_transform(Transform3D(shortest_arc(arm_axis, dir2), h2 + 0.012f * wrist2));
    }
}

void StickRig::apply_ghost_() {
    look_.ghost = static_cast<float>(ghost_);
    set_stick_param_("ghost", look_.ghost);
    if (RenderServer* rs = RenderServer::get_active(); rs && skin_material_)
        rs->material_set_param(skin_material_, "ghost", look_.ghost);
    // The sleeves are switched off rather than faded: the ghost value goes to the stick and skin
    // materials, not to the flannel.
    const bool sleeves = look_.ghost < GHOST_SLEEVES;
    if (arm_) arm_->set_visible(sleeves);
    if (arm2_) arm2_->set_visible(sleeves);
}

// Shortens the stick through apply_shape_, then launches the hidden chunk from where the lost end
// was. A stick that is already a stub is not shortened again, but it still throws a piece and
// jolts the hands.
void StickRig::break_stick() {
    if (!started_) {  // the first shape application gives the snapped length
        snapped_ = !stub_;
        return;
    }
    // Has to be read before apply_shape_ overwrites length_.
    const double before = length_;
    if (!is_stub()) snapped_ = true;
    apply_shape_();
    // The floor of 0.25 m keeps a piece in view when little or nothing was lost, as with a stub.
    const double lost = std::max(before - length_, 0.25);

    if (chunk_ && pivot_) {
        const Transform3D pivot = pivot_->get_global_transform();
        const Basis p = pivot.basis.orthonormalized();
        // The middle of the lost part, along the pivot's y. If 1.3 m shrinks to 0.8 m with a
        // grip_length of 0.2, the piece is 0.5 m long and centred at 0.85, so it fills 0.6 to 1.1,
        // up to where the tip was.
        const glm::vec3 start = pivot_->to_global(glm::vec3(0.0f, static_cast<float>(length_ - grip_length + lost / 2.0), 0.0f));
        chunk_->set_transform(Transform3D(p.scaled_local(glm::vec3(1.0f, static_cast<float>(lost), 1.0f)), start));
        chunk_->show();
        chunk_age_ = 0.0;
        const Basis rig = get_global_transform().basis.orthonormalized();
        // World metres per second: outward along the stick, upward, and on in the direction of the
        // last move, which is kept in the rig's frame and so has to be rotated into the world
        // first.
        chunk_velocity_ = p.get_column(1) * 2.2f + glm::vec3(0.0f, 2.4f, 0.0f) + rig.xform(last_move_) * 1.6f;
        // The vector's direction is the spin axis and its length the rate in radians per second.
        // The first part is at least 6, so the piece always tumbles.
        chunk_spin_ = p.get_column(0) * static_cast<float>(chunk_random_.randf_range(6.0, 11.0)) +
                      p.get_column(2) * static_cast<float>(chunk_random_.randf_range(-5.0, 5.0));
    }
    kick(1.6);
}

void StickRig::fly_chunk_(double dt) {
    if (chunk_age_ < 0.0 || !chunk_) return;
    chunk_age_ += dt;
    if (chunk_age_ >= CHUNK_LIFE) {
        chunk_->hide();
        chunk_age_ = -1.0;
        return;
    }
    // Speed is updated before position, so this frame's gravity already counts in the move below.
    chunk_velocity_ += glm::vec3(0.0f, -9.8f, 0.0f) * static_cast<float>(dt);
    Transform3D t = chunk_->get_transform();
    const float spin = glm::length(chunk_spin_);
    // Multiplying on the left turns the piece about world axes, and leaving the origin alone makes
    // it spin about its own middle. The threshold avoids dividing by zero.
    if (spin > 0.001f) t.basis = Basis(chunk_spin_ / spin, spin * static_cast<float>(dt)) * t.basis;
    t.origin += chunk_velocity_ * static_cast<float>(dt);
    chunk_->set_transform(t);
}
