/*
 * Answers the slicer's signals with slashes, particle bursts, words, a hitstop and camera shakes.
 * bind() connects the handlers; a stalk hit picks its effects from the outcome and the stalk's
 * kind, while a hazard jerks the view and a passed weed covers the lens on its own side. Slashes
 * come from a fixed pool of nodes sharing one mesh and one material. Frame updates run while a
 * slash or the lens needs them and are switched off again afterwards. The bank and the juice are
 * both optional, and effects that need a missing one are skipped.
 */
#include "game/fx/strike_fx.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/fx/fx_bank.h"
#include "game/fx/juice_fx.h"
#include "game/fx/strike_fx_lens.h"
#include "game/strike/slicer.h"
#include "game/strike/weed_stalk.h"

namespace {

constexpr float tiny2 = 0.000001f;  // squared length below which a direction is no direction

// The slash: a flat diamond in its x-y plane, long along x; tips warm, middle near white.
MeshData flash_diamond() {
    // One unit long and one high, so the basis columns set in flash() are directly the slash's
    // length and width in metres.
    const glm::vec3 tip_l(-0.5f, 0.0f, 0.0f), tip_r(0.5f, 0.0f, 0.0f);
    const glm::vec3 top(0.0f, 0.5f, 0.0f), bottom(0.0f, -0.5f, 0.0f);
    const glm::vec4 tip(1.0f, 0.93f, 0.5f, 1.0f), mid(1.0f, 1.0f, 0.92f, 1.0f);
    MeshData d;
    // Two triangles that share the vertical middle line, without indices; the colours below must
    // keep this same vertex order.
    d.positions = {tip_l, top, bottom, tip_r, bottom, top};
    d.normals.assign(6, glm::vec3(0.0f, 0.0f, 1.0f));
    d.colors = {tip, mid, mid, tip, mid, mid};
    return d;
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

bool is_sappy(const std::string& kind) {
    for (const char* k : StrikeFx::SAPPY)
        if (kind == k) return true;
    return false;
}

// +1 or -1: the sign of v, +1 for 0 (and for NaN).
double side_of(float v) { return v < 0.0f ? -1.0 : 1.0; }

}  // namespace

StrikeFx::StrikeFx() : Node3D("StrikeFx") {}

StrikeFx::~StrikeFx() {
    RenderServer* rs = RenderServer::get_active();
    // The mesh and material may be freed only on the server that made them.
    if (!rs || rs->get_serial() != server_serial_) return;
    if (flash_mesh_) rs->mesh_free(flash_mesh_);
    if (flash_material_) rs->material_free(flash_material_);
}

void StrikeFx::on_enter_tree() {
    // Coming back into the tree must not build a second pool.
    if (built_) return;
    built_ = true;
    rng.randomize();  // a replayed run gets its seed from the run's chain
    // A bank or juice set before entering the tree is kept; the app-wide one merely fills a gap.
    if (!fx) fx = get_tree()->get_app_object<FxBank>("Fx");
    if (!juice) juice = get_tree()->get_app_object<JuiceFx>("Juice");
    build_flashes();
    build_lens();
    set_process(false);
}

void StrikeFx::build_flashes() {
    if (RenderServer* rs = RenderServer::get_active()) {
        server_serial_ = rs->get_serial();
        flash_mesh_ = rs->mesh_create();
        rs->mesh_add_surface(flash_mesh_, flash_diamond());
        StandardMaterialDesc d;
        d.unshaded = true;
        d.vertex_color_as_albedo = true;
        d.fog = false;
        d.state.cull = CullMode::Disabled;
        // The slash draws over the stalk it cuts instead of being half buried in it.
        d.state.depth_test = false;
        // Blended at full alpha: drawn after the sky, so a slash shows against it too.
        d.state.blend = BlendMode::Mix;
        d.state.render_priority = 4;
        flash_material_ = rs->material_create_standard(d);
    }
    // The nodes are made even without a render server, so flashes still take their turns and
    // expire there, just without a mesh.
    for (int i = 0; i < FLASH_POOL; ++i) {
        auto node = std::make_unique<MeshInstance3D>();
        node->set_name("Flash" + std::to_string(i));
        node->set_top_level(true);
        if (flash_mesh_) node->set_mesh(flash_mesh_);
        if (flash_material_) node->set_material_override(flash_material_);
        node->hide();
        flashes_[static_cast<size_t>(i)] = {add_child(std::move(node)), 0, FLASH_WIDTH, glm::vec3(0, 1, 0), false};
    }
}

void StrikeFx::bind(Slicer* to) {
    if (!to) return;
    slicer = Handle<Slicer>(to);
    // The three connections are made together, so testing one is enough to keep a repeated bind
    // from doubling every effect.
    if (to->stalk_hit.is_connected(this, &StrikeFx::on_stalk_hit)) return;
    to->stalk_hit.connect(this, &StrikeFx::on_stalk_hit);
    to->hazard_hit.connect(this, &StrikeFx::on_hazard_hit);
    to->weed_passed.connect(this, &StrikeFx::on_weed_passed);
}

Camera3D* StrikeFx::get_camera() const {
    if (Slicer* s = slicer.get())
        if (Camera3D* cam = s->get_camera()) return cam;
    return is_inside_tree() ? Camera3D::get_current(get_tree()) : nullptr;
}

StrikeFx::Feel StrikeFx::feel_for(const HitResult& result, double radius, double toughness) {
    switch (result.outcome) {
    case HitOutcome::Clean:
        return {CLEAN_PAUSE, SHAKE_MAX_PX};
    case HitOutcome::Cut:
        // The small tolerance lets a radius that lands on the threshold, give or take rounding,
        // count as thick. The shake grows with toughness and stops at SHAKE_FULL_T: half of that
        // gives the midpoint between the minimum and maximum.
        return {radius >= THICK_RADIUS - 0.0001 ? THICK_PAUSE : 0.0,
                SHAKE_MIN_PX + (SHAKE_MAX_PX - SHAKE_MIN_PX) * clamp01(toughness / SHAKE_FULL_T)};
    case HitOutcome::Crack:
    case HitOutcome::Bounce:
        return {0.0, SHAKE_MIN_PX};
    default:
        return {};
    }
}

std::string StrikeFx::notch_word(int left) {
    switch (left) {
    case 0: return "Подрублен кругом. Вали его!";
    case 1: return "Ещё один бок";
    case 2: return "Ещё два бока";
    default: return "Ещё " + std::to_string(left) + " бока";
    }
}

void StrikeFx::say(const std::string& text, const glm::vec3& at) {
    if (FxBank* bank = fx.get()) bank->popup(text, at, glm::vec4(WORD_COLOR, 1.0f), WORD_SIZE);
}

void StrikeFx::on_stalk_hit(WeedStalk* stalk, HitResult result) {
    if (!stalk) return;
    const HitOutcome outcome = result.outcome;
    // The record always carries the point the slicer passed in.
    const glm::vec3 point = result.point;

    // Comes before the check for no outcome, because a blow on a finished side gets its word even
    // when it did nothing else. The time limit keeps repeated blows from stacking the same words.
    if (result.side_done.value_or(false)) {
        const int64_t now = static_cast<int64_t>(clocks::ticks_usec());
        if (now - side_word_usec_ >= static_cast<int64_t>(SIDE_DONE_EVERY_SEC * 1000000.0)) {
            side_word_usec_ = now;
            say("Тут уже подрублено", point + glm::vec3(0.0f, 0.35f, 0.0f));
        }
    }
    if (outcome == HitOutcome::None) return;

    // flash() needs a direction, so a swing of almost no length counts as one along world x.
    const glm::vec3 dir = glm::dot(result.swing_dir, result.swing_dir) > tiny2 ? result.swing_dir : glm::vec3(1, 0, 0);
    // Read before anything below may free the stalk (a listener of the bank, say).
    const std::string kind = stalk->kind;
    const double toughness = stalk->toughness;
    const double radius = stalk->stem_radius;

    if (result.notch.value_or(false)) {
        flash(point, dir, CLEAN_FLASH);
        say(notch_word(result.sides_left.value_or(0)), point + glm::vec3(0.0f, 0.4f, 0.0f));
    }
    if (outcome == HitOutcome::Cut || outcome == HitOutcome::Clean) {
        flash(point, dir, outcome == HitOutcome::Clean ? CLEAN_FLASH : 1.0);
        // A cut head gives no pollen; a reed's gives fluff and also veils the lens. Sap is decided
        // apart from this, by the stalk's kind alone.
        const bool head = result.bonus == "head";
        if (!head) {
            if (FxBank* bank = fx.get())
                bank->burst("pollen", point + glm::vec3(0.0f, 0.04f, 0.0f), glm::vec3(0, 1, 0),
                            0.7 + 0.6 * clamp01(toughness / SHAKE_FULL_T));
        } else if (kind == "reed") {
            if (FxBank* bank = fx.get()) bank->burst("fluff", point, glm::vec3(0, 1, 0), REED_FLUFF);
            veil_fluff();
        }
        if (is_sappy(kind)) sap_drop_rule(point);
    }

    const Feel feel = feel_for(result, radius, toughness);
    JuiceFx* j = juice.get();
    if (!j) return;
    if (feel.pause > 0.0) {
        const Slicer* s = slicer.get();
        const int serial = s ? s->swipe_serial() : -2;
        // One swipe may cut several stalks but freezes the game once: the first hit that asks for
        // a pause takes the swipe's serial. The shake below has no such limit.
        if (serial != paused_serial_) {
            paused_serial_ = serial;
            j->hitstop(feel.pause);
        }
    }
    if (feel.shake > 0.0) j->shake(feel.shake);
}

void StrikeFx::on_hazard_hit(Node3D* /*node*/, int layer) {
    if (layer != 3) return;
    JuiceFx* j = juice.get();
    if (!j) return;
    double side = 1.0;
    const Slicer* s = slicer.get();
    if (const Camera3D* cam = get_camera(); cam && s) {
        const glm::vec3 right = cam->get_global_transform().basis.orthonormalized().get_column(0);
        // Compares the swing with the camera's right. A swing to the right gives +1 and so a jerk
        // to the left, as if the stick rebounded; the vertical part stays a fifth of STONE_JERK_PX
        // whichever way it went.
        side = side_of(glm::dot(right, s->last_swing_dir));
    }
    j->jerk(glm::vec2(static_cast<float>(-STONE_JERK_PX * side), static_cast<float>(-STONE_JERK_PX / 5.0)));
}

void StrikeFx::on_weed_passed(WeedStalk* stalk) {
    // Without a camera or a stalk the leaf goes to the right.
    double side = 1.0;
    if (const Camera3D* cam = get_camera(); cam && stalk) {
        const Transform3D t = cam->get_global_transform();
        const glm::vec3 right = t.basis.orthonormalized().get_column(0);
        side = side_of(glm::dot(right, stalk->get_global_position() - t.origin));
    }
    cover_leaf(side);
}

// Places a slash at the hit, facing the eye and running along the swing as seen from there. The
// facing is fixed at this moment and does not follow the camera later.
void StrikeFx::flash(const glm::vec3& point, const glm::vec3& dir, double strength) {
    if (!flashes_[0].node) return;
    glm::vec3 to_eye(0.0f, 0.0f, 1.0f);
    if (const Camera3D* cam = get_camera()) to_eye = cam->get_global_position() - point;
    if (glm::dot(to_eye, to_eye) < tiny2) to_eye = glm::vec3(0.0f, 0.0f, 1.0f);
    to_eye = glm::normalize(to_eye);
    // Removes the part of the swing that points at the eye, leaving a direction that lies in the
    // slash's plane.
    glm::vec3 along = dir - to_eye * glm::dot(dir, to_eye);
    // Written as a negated >= so that NaN lands here as well. A swing straight at or away from the
    // eye has no direction on screen, so the slash lies level; if the view is vertical too, world
    // x serves.
    if (!(glm::dot(along, along) >= tiny2)) {
        along = glm::cross(to_eye, glm::vec3(0.0f, 1.0f, 0.0f));
        if (glm::dot(along, along) < tiny2) along = glm::vec3(1.0f, 0.0f, 0.0f);
    }
    along = glm::normalize(along);
    const glm::vec3 across = glm::normalize(glm::cross(to_eye, along));

    // The pool is used in a ring: when every slash is showing, the oldest is taken over and its
    // time starts anew.
    Flash& f = flashes_[static_cast<size_t>(next_flash_)];
    next_flash_ = (next_flash_ + 1) % FLASH_POOL;
    const float s = static_cast<float>(strength);
    f.width = FLASH_WIDTH * strength;
    f.across = across;
    // Strength scales length and width alike; the third column only gives the facing, as the mesh
    // is flat.
    const Basis basis(along * static_cast<float>(FLASH_LENGTH) * s, across * static_cast<float>(f.width), to_eye);
    f.node->set_transform(Transform3D(basis, point));
    f.node->show();
    f.showing = true;
    f.end_usec = clocks::ticks_usec() + static_cast<uint64_t>(FLASH_SEC * 1000000.0);
    set_process(true);
}

int StrikeFx::active_flashes() const {
    int n = 0;
    for (const Flash& f : flashes_) n += f.showing ? 1 : 0;
    return n;
}

MeshInstance3D* StrikeFx::get_flash(int index) const {
    return index >= 0 && index < FLASH_POOL ? flashes_[static_cast<size_t>(index)].node : nullptr;
}

void StrikeFx::update_flashes() {
    const uint64_t now = clocks::ticks_usec();
    for (Flash& f : flashes_) {
        if (!f.showing) continue;
        // Converted before subtracting: the tick counts are unsigned, and a slash already past its
        // end would wrap to a huge time left.
        const double left = (static_cast<double>(f.end_usec) - static_cast<double>(now)) / 1000000.0;
        if (left <= 0.0) {
            f.node->hide();
            f.showing = false;
            continue;
        }
        Transform3D t = f.node->get_transform();
        // Narrows from full width toward a quarter of it: with half the time left the factor is
        // 0.625.
        const double w = f.width * (0.25 + 0.75 * clamp01(left / FLASH_SEC));
        // Only the across column changes, so the slash thins toward its centre line while its
        // length, place and facing stay as flash() set them.
        t.basis.m[1] = f.across * static_cast<float>(w);
        f.node->set_transform(t);
    }
}

void StrikeFx::on_process(double delta) {
    update_flashes();
    update_lens(delta);
    // Checked after both updates, so the frame that ends the last effect also stops the
    // processing; the next flash() turns it on again.
    if (active_flashes() == 0 && !lens_busy()) set_process(false);
}
