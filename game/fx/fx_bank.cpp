/*
 * Builds fixed pools of particle emitters and text labels once, then reuses them in rotation. A
 * burst takes its kind's next emitter, trims the particle count to the shared budget and stamps an
 * expiry on the bank's own clock; a popup takes the next label, resets its state and finds it a
 * clear spot. The per-frame step advances that clock, hides expired emitters and animates the
 * showing words, and face_camera writes each word's final transform. An expiry not later than the
 * clock, or a negative word age, marks a slot as free.
 */
#include "game/fx/fx_bank.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/math/basis.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/particles_3d.h"

namespace {

constexpr float outline_rgb[4] = {0.05f, 0.04f, 0.03f, 1.0f};
constexpr double tilt_base = 0.2;     // radians, alternating sides
// With tilt_base this gives each word a lean of 0.14 to 0.26 radians to one side or the other.
constexpr double tilt_jitter = 0.06;  // radians either way
constexpr double rise_speed = 0.9;    // m/s at first, easing to rest
constexpr double swell_sec = 0.09;
constexpr double fade_share = 0.4;    // the last 40 % of a word's life fades it
constexpr double min_scale = 0.6;

glm::vec4 outline_color(float alpha) { return {outline_rgb[0], outline_rgb[1], outline_rgb[2], alpha}; }

// How a kind's particles look and move; the table of the bank's kinds.
struct KindLook {
    ParticleSettings settings;
    PrimitiveDesc shape;
    bool leaf = false;  // the two-triangle leaf mesh in place of `shape`
    bool lit = false;
    glm::vec3 color{1.0f};
    float roughness = 1.0f;
    glm::vec3 emission{0.0f};
};

// The part all kinds share: the whole burst leaves at once and flies in world space, so moving the
// emitter for a later burst does not drag particles along. look_of overrides fields after this.
ParticleSettings base_settings(const FxBank::BurstSpec& spec) {
    ParticleSettings s;
    s.amount = spec.count;
    s.lifetime = static_cast<float>(spec.life);
    s.one_shot = true;
    s.explosiveness = 1.0f;
    s.world_space = true;
    s.direction = glm::vec3(0, 1, 0);  // the node's +y is turned onto each burst's direction
    return s;
}

KindLook look_of(int index) {
    KindLook k;
    ParticleSettings& s = k.settings;
    s = base_settings(FxBank::SPECS[static_cast<size_t>(index)]);
    // The look is chosen by name, not by position, so reordering SPECS cannot swap two kinds'
    // looks.
    const std::string_view kind = FxBank::SPECS[static_cast<size_t>(index)].kind;
    if (kind == "juice") {
        k.shape = sphere_desc(0.02f, 0.07f, 6, 3);
        k.lit = true;
        k.color = {0.6f, 0.95f, 0.14f};
        k.roughness = 0.12f;
        k.emission = {0.3f, 0.55f, 0.04f};
        s.explosiveness = 0.92f;
        s.spread = 30.0f;
        s.flatness = 0.65f;
        s.velocity_min = 2.2f, s.velocity_max = 5.0f;
        s.gravity = {0.0f, -9.0f, 0.0f};
        s.scale_min = 0.6f, s.scale_max = 1.3f;
        s.scale_curve.points = {{0.0f, 1.0f}, {0.6f, 0.8f}, {1.0f, 0.15f}};
        s.align_y_to_velocity = true;
    } else if (kind == "leaves") {
        k.leaf = true;
        s.spread = 65.0f;
        s.velocity_min = 0.7f, s.velocity_max = 1.9f;
        // A weak downward pull with a slight sideways drift; with the damping below, leaves
        // flutter down where juice falls at -9.
        s.gravity = {0.15f, -1.5f, 0.0f};
        s.damping_min = 1.2f, s.damping_max = 2.0f;
        s.scale_min = 0.8f, s.scale_max = 1.4f;
        s.scale_curve.points = {{0.0f, 1.0f}, {0.8f, 1.0f}, {1.0f, 0.0f}};
        s.lifetime_randomness = 0.25f;
        s.rotate_y = true;
        s.angle_min = 0.0f, s.angle_max = 360.0f;
        s.angular_velocity_min = -420.0f, s.angular_velocity_max = 420.0f;
    } else if (kind == "fluff") {
        k.shape = sphere_desc(0.011f, 0.022f, 4, 2);
        k.color = {1.0f, 1.0f, 0.96f};
        // Thrown every way, so the direction given to burst hardly matters for fluff. The positive
        // y in its gravity then lets it float upward.
        s.spread = 180.0f;
        s.velocity_min = 0.2f, s.velocity_max = 1.3f;
        s.gravity = {0.3f, 0.12f, 0.0f};
        s.damping_min = 1.0f, s.damping_max = 1.8f;
        s.scale_min = 0.7f, s.scale_max = 1.6f;
        s.scale_curve.points = {{0.0f, 0.4f}, {0.15f, 1.0f}, {0.7f, 0.9f}, {1.0f, 0.0f}};
        s.shape = EmissionShape::Sphere;
        s.sphere_radius = 0.07f;
        s.lifetime_randomness = 0.3f;
    } else if (kind == "pollen") {
        k.shape = sphere_desc(0.006f, 0.012f, 4, 2);
        k.color = {1.0f, 0.92f, 0.55f};
        s.spread = 70.0f;
        s.velocity_min = 0.15f, s.velocity_max = 0.6f;
        s.gravity = {0.12f, 0.2f, 0.0f};
        s.damping_min = 1.2f, s.damping_max = 2.0f;
        s.scale_min = 0.7f, s.scale_max = 1.5f;
        s.scale_curve.points = {{0.0f, 0.5f}, {0.15f, 1.0f}, {0.75f, 0.8f}, {1.0f, 0.0f}};
        s.shape = EmissionShape::Sphere;
        s.sphere_radius = 0.05f;
        s.lifetime_randomness = 0.35f;
    } else if (kind == "spark") {
        k.shape = box_desc({0.012f, 0.085f, 0.012f});
        k.color = {1.0f, 0.66f, 0.16f};
        s.spread = 55.0f;
        s.velocity_min = 2.5f, s.velocity_max = 6.0f;
        s.gravity = {0.0f, -9.8f, 0.0f};
        s.scale_curve.points = {{0.0f, 1.0f}, {1.0f, 0.0f}};
        s.lifetime_randomness = 0.4f;
        // The box is longest along y, so aligning y to the velocity draws each spark as a streak
        // along its flight.
        s.align_y_to_velocity = true;
    } else if (kind == "dust") {
        k.shape = sphere_desc(0.045f, 0.07f, 6, 3);
        k.color = {0.6f, 0.6f, 0.58f};
        s.spread = 75.0f;
        s.velocity_min = 0.4f, s.velocity_max = 1.3f;
        s.gravity = {0.0f, 0.35f, 0.0f};
        s.damping_min = 1.5f, s.damping_max = 2.5f;
        s.scale_min = 0.6f, s.scale_max = 1.2f;
        s.scale_curve.points = {{0.0f, 0.3f}, {0.25f, 1.0f}, {1.0f, 0.0f}};
    } else {  // chips
        // This branch takes whatever the names above did not match: a kind added to SPECS without
        // its own branch would look like chips.
        k.shape = box_desc({0.012f, 0.055f, 0.008f});
        k.lit = true;
        k.color = {0.66f, 0.48f, 0.26f};
        k.roughness = 1.0f;
        s.spread = 50.0f;
        s.velocity_min = 1.8f, s.velocity_max = 4.5f;
        s.gravity = {0.0f, -9.8f, 0.0f};
        s.scale_min = 0.7f, s.scale_max = 1.5f;
        s.scale_curve.points = {{0.0f, 1.0f}, {0.85f, 1.0f}, {1.0f, 0.0f}};
        s.rotate_y = true;
        s.angle_min = 0.0f, s.angle_max = 360.0f;
        s.angular_velocity_min = -720.0f, s.angular_velocity_max = 720.0f;
    }
    return k;
}

// Two triangles folded along the midrib from the tail to the tip: 9 cm long, 4.8 cm wide.
MeshData leaf_mesh() {
    const glm::vec3 tail(0.0f, -0.006f, -0.04f), tip(0.0f, 0.012f, 0.05f);
    const glm::vec3 left(-0.024f, 0.0f, 0.0f), right(0.024f, 0.008f, 0.0f);
    // The leaf is drawn unshaded, so the two greens, not light on the normals, make the fold
    // visible.
    const glm::vec4 dark(0.3f, 0.62f, 0.16f, 1.0f), light(0.42f, 0.72f, 0.2f, 1.0f);
    MeshData d;
    d.positions = {tail, left, tip, tail, tip, right};
    d.normals.assign(6, glm::vec3(0, 1, 0));
    d.colors = {dark, dark, dark, light, light, light};
    return d;
}

MaterialHandle make_material(RenderServer& rs, const KindLook& k) {
    StandardMaterialDesc d;
    if (k.leaf) {
        d.unshaded = true;
        d.vertex_color_as_albedo = true;
        // The leaf is a single layer of triangles that tumbles; with culling on it would vanish
        // whenever its back faced the camera.
        d.state.cull = CullMode::Disabled;
    } else if (k.lit) {
        d.albedo = glm::vec4(k.color, 1.0f);
        d.roughness = k.roughness;
        // Glossy looks get a strong highlight and rough ones none: juice at 0.12 gets 0.9, chips
        // at 1.0 get 0.
        d.specular = k.roughness < 0.5f ? 0.9f : 0.0f;
        if (k.emission != glm::vec3(0.0f)) {
            d.emission = k.emission;
            d.emission_energy = 0.7f;
        }
    } else {
        d.unshaded = true;
        d.albedo = glm::vec4(k.color, 1.0f);
    }
    return rs.material_create_standard(d);
}

// A basis whose +y is `dir` (unit).
Basis basis_along(const glm::vec3& dir) {
    glm::vec3 side = glm::cross(dir, glm::vec3(0, 0, 1));
    // When dir is nearly parallel to z the first cross product is almost zero and normalizing it
    // would blow up, so x serves instead. For dir (0, 1, 0) the first try gives side (1, 0, 0),
    // and the basis is the identity.
    if (glm::dot(side, side) < 1e-6f) side = glm::cross(dir, glm::vec3(1, 0, 0));
    side = glm::normalize(side);
    return Basis(side, dir, glm::cross(side, dir));
}

}  // namespace

FxBank::FxBank() : Node("Fx") { set_process(true); }

FxBank::~FxBank() {
    RenderServer* rs = RenderServer::get_active();
    // Handles mean something only to the server that issued them, so nothing is freed if it is
    // gone or another has taken its place.
    if (!rs || rs->get_serial() != server_serial_) return;
    for (MaterialHandle m : materials_) rs->material_free(m);
    if (leaf_mesh_) rs->mesh_free(leaf_mesh_);
}

// Exact, case-sensitive match; -1 for an unknown name, which callers must test before using it as
// an index.
int FxBank::kind_index(std::string_view kind) {
    for (size_t i = 0; i < SPECS.size(); ++i)
        if (kind == SPECS[i].kind) return static_cast<int>(i);
    return -1;
}

void FxBank::on_enter_tree() {
    // Re-entering the tree keeps the existing pools, since a second build would duplicate the
    // nodes and resources.
    if (emitters_.empty()) build_pools();
}

void FxBank::build_pools() {
    RenderServer* rs = RenderServer::get_active();
    if (rs) server_serial_ = rs->get_serial();
    for (size_t k = 0; k < SPECS.size(); ++k) {
        const BurstSpec& spec = SPECS[k];
        const KindLook look = look_of(static_cast<int>(k));
        // The kind's first emitter is the pool size so far: juice starts at 0, leaves at 6, fluff
        // at 10, up to 25 emitters in all. This must run before the kind's nodes are added.
        kinds_[k] = {static_cast<int>(emitters_.size()), 0};
        MeshHandle mesh;
        MaterialHandle material;
        // Without a render server the nodes are still made, just with no mesh or material, so
        // counting and timing work the same.
        if (rs) {
            if (look.leaf) {
                if (!leaf_mesh_) {
                    leaf_mesh_ = rs->mesh_create();
                    rs->mesh_add_surface(leaf_mesh_, leaf_mesh());
                }
                mesh = leaf_mesh_;
            } else {
                mesh = rs->primitive_mesh(look.shape);
            }
            material = make_material(*rs, look);
            materials_.push_back(material);
        }
        for (int i = 0; i < spec.pool; ++i) {
            auto node = std::make_unique<Particles3D>();
            node->set_name(std::string(spec.kind) + std::to_string(i));
            node->set_settings(look.settings);
            if (mesh) node->set_draw_mesh(mesh);
            if (material) node->set_material_override(material);
            node->hide();
            // The bank's child list owns the node and the slot keeps a plain pointer. Expiry -1
            // lies before the clock's start at 0, so a fresh emitter does not count as live.
            emitters_.push_back({add_child(std::move(node)), 0, -1.0});
        }
    }
    for (int i = 0; i < MAX_POPUPS; ++i) {
        auto label = std::make_unique<Label3D>();
        label->set_name("Popup" + std::to_string(i));
        label->set_font_size(72);
        label->set_outline_size(18);
        label->set_pixel_size(0.0022f);
        label->set_no_depth_test(true);
        label->set_render_priority(10);
        label->set_outline_render_priority(9);
        // Billboarding stays off because face_camera writes the whole rotation itself, including
        // the tilt.
        label->set_billboard(false);
        label->set_outline_modulate(outline_color(1.0f));
        label->hide();
        words_[static_cast<size_t>(i)] = {add_child(std::move(label)), -1.0, 0.0, 1.0, min_scale};
    }
}

// Sums the counts of unexpired emitters, leaving out the given index; -1 matches no emitter and so
// counts them all.
int FxBank::live_except(int emitter) const {
    int live = 0;
    for (size_t i = 0; i < emitters_.size(); ++i)
        if (static_cast<int>(i) != emitter && emitters_[i].expiry > clock_) live += emitters_[i].count;
    return live;
}

void FxBank::burst(std::string_view kind, const glm::vec3& pos, const glm::vec3& dir, double amount) {
    const int k = kind_index(kind);
    if (k < 0) {
        log_warning("Fx: unknown burst kind " + std::string(kind));
        return;
    }
    if (emitters_.empty()) return;
    const BurstSpec& spec = SPECS[static_cast<size_t>(k)];
    KindSlot& slot = kinds_[static_cast<size_t>(k)];
    const int index = slot.first + slot.turn;
    // The turn moves on even if the budget then refuses the burst. Rotation means the emitter
    // taken is the one of its kind whose turn was longest ago.
    slot.turn = (slot.turn + 1) % spec.pool;

    // Clamped before rounding, so a wild strength (huge, NaN) still lands in lo..hi.
    double want = spec.count * amount;
    // Written as a negated test because a NaN fails every comparison and so falls to lo. For
    // leaves, strength 0.5 wants 2 and gets 3.
    if (!(want >= spec.lo)) want = spec.lo;
    if (want > spec.hi) want = spec.hi;
    const int wanted = static_cast<int>(std::lround(want));
    // A live emitter's own particles are replaced by this burst, so they leave the sum.
    const int n = std::min(wanted, MAX_LIVE - live_except(index));
    // The budget can cut below the kind's lo: with 290 live elsewhere, a burst wanting 20 gets 10,
    // and with 300 it is dropped.
    if (n <= 0) return;

    Emitter& e = emitters_[static_cast<size_t>(index)];
    Particles3D* node = e.node;
    if (node->get_amount() != n) node->set_amount(n);  // a new amount rebuilds the buffers
    // A direction too short to normalize falls back to straight up.
    const glm::vec3 axis = glm::dot(dir, dir) > 1e-6f ? glm::normalize(dir) : glm::vec3(0, 1, 0);
    // Placed before the restart, so the new particles leave from the new point and direction.
    node->set_transform(Transform3D(basis_along(axis), pos));
    node->show();
    node->restart();
    node->set_emitting(true);
    e.count = n;
    // A spark burst at clock 10.0 counts against the budget until 10.35.
    e.expiry = clock_ + spec.life + EXPIRY_PAD;
}

void FxBank::popup(const std::string& text, const glm::vec3& pos, const glm::vec4& color, double size) {
    // The labels exist only once the pools are built; before that a popup does nothing.
    if (words_[0].label == nullptr) return;
    Word& w = words_[static_cast<size_t>(next_word_)];
    next_word_ = (next_word_ + 1) % MAX_POPUPS;
    Label3D* label = w.label;
    label->set_text(text);
    label->set_modulate(color);
    label->set_outline_modulate(outline_color(1.0f));
    w.size = std::clamp(size, 0.2, 2.0);
    w.scale = min_scale * w.size;
    w.base = pos;
    // The label may carry the nudge of its previous word, and step_clear returns early without a
    // camera or window, so it is cleared here.
    w.nudge = glm::vec2(0.0f);
    label->set_position(pos);
    label->show();
    flip_ = !flip_;
    w.tilt = (flip_ ? tilt_base : -tilt_base) + global_random().randf_range(-tilt_jitter, tilt_jitter);
    w.age = 0.0;
    // Needs the text, size, scale, base and tilt set above, since screen_box measures the word
    // from them. It settles the nudge that face_camera then applies, so the word is already in
    // place on its first frame.
    step_clear(w);
    face_camera(w);
}

void FxBank::clear() {
    for (Emitter& e : emitters_) {
        e.node->set_emitting(false);
        e.node->hide();
        e.count = 0;
        // Frees the emitter's share of the budget at once, without waiting for the clock.
        e.expiry = -1.0;
    }
    for (Word& w : words_) {
        if (!w.label) continue;
        w.label->hide();
        w.age = -1.0;
    }
}

int FxBank::get_live_particles() const { return live_except(-1); }

int FxBank::get_active_emitters() const {
    int n = 0;
    for (const Emitter& e : emitters_) n += e.expiry > clock_ ? 1 : 0;
    return n;
}

int FxBank::get_active_popups() const {
    int n = 0;
    for (const Word& w : words_) n += w.age >= 0.0 ? 1 : 0;
    return n;
}

Particles3D* FxBank::get_emitter(std::string_view kind, int index) const {
    const int k = kind_index(kind);
    // The pool check keeps the index inside its own kind; one step further would return the next
    // kind's emitter.
    if (k < 0 || emitters_.empty() || index < 0 || index >= SPECS[static_cast<size_t>(k)].pool) return nullptr;
    return emitters_[static_cast<size_t>(kinds_[static_cast<size_t>(k)].first + index)].node;
}

Label3D* FxBank::get_popup_label(int index) const {
    return index >= 0 && index < MAX_POPUPS ? words_[static_cast<size_t>(index)].label : nullptr;
}

double FxBank::get_popup_tilt(int index) const {
    return index >= 0 && index < MAX_POPUPS ? words_[static_cast<size_t>(index)].tilt : 0.0;
}

double FxBank::get_popup_size(int index) const {
    return index >= 0 && index < MAX_POPUPS ? words_[static_cast<size_t>(index)].size : 0.0;
}

void FxBank::on_process(double delta) {
    clock_ += delta;
    for (Emitter& e : emitters_) {
        // The same boundary as in live_except, so an emitter leaves the budget and is hidden in
        // the same step. The count test makes the hide happen once per burst.
        if (e.count > 0 && e.expiry <= clock_) {
            e.count = 0;
            e.node->hide();
        }
    }
    for (Word& w : words_) {
        if (w.age < 0.0) continue;
        w.age += delta;
        if (w.age >= POPUP_LIFE) {
            w.label->hide();
            w.age = -1.0;
            continue;
        }
        const double t = w.age / POPUP_LIFE;
        // The speed falls with the square of the remaining life, so a word climbs about 0.9 * 0.9
        // / 3 = 0.27 m in total.
        w.base.y += static_cast<float>(delta * rise_speed * (1.0 - t) * (1.0 - t));
        // Grows linearly from 0.6 to 1 of the word's size: at 0.045 s the factor is 0.8.
        w.scale = (min_scale + (1.0 - min_scale) * std::clamp(w.age / swell_sec, 0.0, 1.0)) * w.size;
        // Stays at 1 until t reaches 0.6, or 0.54 s, then drops evenly; at t = 0.8 it is 0.5. It
        // replaces the alpha of the caller's colour.
        const float alpha = static_cast<float>(std::clamp((1.0 - t) / fade_share, 0.0, 1.0));
        glm::vec4 c = w.label->get_modulate();
        c.a = alpha;
        w.label->set_modulate(c);
        w.label->set_outline_modulate(outline_color(alpha));
        face_camera(w);
    }
}

void FxBank::face_camera(Word& w) {
    Basis basis;
    // The screen fit shifts this copy and leaves w.base alone, so the shift is worked out afresh
    // each frame and does not add up.
    glm::vec3 at = w.base;
    float scale = static_cast<float>(w.scale);
    if (const Camera3D* cam = is_inside_tree() ? Camera3D::get_current(get_tree()) : nullptr) {
        // Taking the camera's own axes keeps the word parallel to the screen, wherever it stands
        // in view.
        basis = cam->get_global_transform().basis.orthonormalized();
        const ScreenBox box = screen_box(w);
        if (box.valid) {
            scale *= box.scale_cap;
            // Pixels become metres at the word's depth: 30 px at 300 px per metre is 0.1 m. Window
            // y runs down while the camera's up axis runs up, hence the minus.
            at += basis.m[0] * (box.shift.x / box.ppm) - basis.m[1] * (box.shift.y / box.ppm);
        }
    }
    // Multiplied on the right, so the tilt turns the word about its own facing axis and not the
    // world's z.
    basis = basis * Basis(glm::vec3(0, 0, 1), static_cast<float>(w.tilt));
    basis = basis.scaled_local(glm::vec3(scale));
    w.label->set_transform(Transform3D(basis, at));
}
