/*
 * Animates a street figure by computing a pose each frame and passing it to its own material.
 * make() takes a shared figure from NpcBuilder and builds plain nodes for head, lids and arm;
 * these carry no mesh, only transforms and a visibility flag. advance() moves one clock, from
 * which breath, look, lips, sway, blink and arm follow, and ends in push_params_(). speak(),
 * cry(), hush(), gesture() and farewell() only set timers and line state that advance() then plays
 * out.
 */
#include "game/world/npc.h"

#include <algorithm>
#include <cmath>

#include "engine/core/utf8.h"
#include "engine/render/render_server.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/meta/hitch.h"
#include "game/voice/voice_director.h"
#include "game/world/day_world.h"
#include "game/world/npc_builder.h"
#include "game/world/street.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// The share of the remaining distance to cover in this frame, independent of frame rate: at rate
// 5, one step of 0.1 s covers 39%, and two of 0.05 s cover the same.
double smooth_k(double rate, double delta) { return 1.0 - std::exp(-rate * delta); }

// fmod keeps the sign of x; this brings the result into the range from 0 to m, so -1 with m = 5
// gives 4.
double fposmod(double x, double m) {
    const double r = std::fmod(x, m);
    return r < 0.0 ? r + m : r;
}

double smoothstep01(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return 3.0 * x * x - 2.0 * x * x * x;
}

glm::quat turn(const glm::vec3& axis, double angle) { return glm::angleAxis(static_cast<float>(angle), axis); }
glm::quat rx(double a) { return turn({1, 0, 0}, a); }
glm::quat ry(double a) { return turn({0, 1, 0}, a); }
glm::quat rz(double a) { return turn({0, 0, 1}, a); }
const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);

// Reflects a turn in the plane x = 0: the part about x stays, the parts about y and z reverse.
glm::quat mirror(const glm::quat& q) { return glm::quat(q.w, q.x, -q.y, -q.z); }

// The shortest turn carrying direction u onto v (both unit).
glm::quat shortest_turn(const glm::vec3& u, const glm::vec3& v) {
    const float d = glm::dot(u, v);
    // For nearly opposite directions both 1 + d and the cross product go to zero, so a half turn
    // about some perpendicular axis is used. The second helper covers u lying along x.
    if (d < -0.9999f) {
        glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), u);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(glm::vec3(0, 1, 0), u);
        return glm::angleAxis(static_cast<float>(pi), glm::normalize(axis));
    }
    const glm::vec3 c = glm::cross(u, v);
    // Normalising (1 + dot, cross) gives the half angle without trigonometry: at 90 degrees w is 1
    // / sqrt(2), the cosine of 45.
    return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

glm::mat4 to_mat(const Transform3D& t) { return t.to_mat4(); }

}  // namespace

// Must exceed the attack plus release used in gesture_pose(), 0.75 s or 1.2 s for tolya, for the
// pose to be held at full strength.
double Npc::GESTURE_SEC(std::string_view kind) {
    if (kind == "grandpa") return 2.2;
    if (kind == "tolya") return 2.4;
    if (kind == "vitka") return 1.8;
    if (kind == "kiosk") return 1.6;
    if (kind == "owner") return 2.0;
    if (kind == "watchman") return 1.7;
    return 1.8;
}

float Npc::SWAY(std::string_view kind) {
    if (kind == "grandpa") return 0.01f;
    if (kind == "tolya") return 0.014f;
    if (kind == "vitka") return 0.03f;
    if (kind == "kiosk") return 0.008f;
    if (kind == "owner") return 0.01f;
    if (kind == "watchman") return 0.012f;
    if (NpcBuilder::is_critter(kind)) return 0.0f;
    return 0.01f;
}

float Npc::SWAY_RATE(std::string_view kind) {
    if (kind == "grandpa") return 0.35f;
    if (kind == "tolya") return 0.45f;
    if (kind == "vitka") return 1.1f;
    if (kind == "kiosk") return 0.4f;
    if (kind == "owner") return 0.5f;
    if (kind == "watchman") return 0.4f;
    return 0.4f;
}

// Counts vowels as syllables, which set how often the mouth opens during a line. At least 1, so a
// text without vowels still moves the lips.
int Npc::syllables_of(std::string_view text) {
    static const std::u32string vowels = utf8::decode(VOWELS);
    int n = 0;
    for (char32_t cp : utf8::decode(text))
        if (vowels.find(cp) != std::u32string::npos) ++n;
    return std::max(1, n);
}

std::unique_ptr<Npc> Npc::make(std::string_view kind_in, double side) {
    const int64_t started = Hitch::begin();
    std::unique_ptr<Npc> npc(new Npc());
    npc->kind = std::string(kind_in);
    npc->set_name("Npc_" + npc->kind);
    npc->fig_ = &NpcBuilder::build(kind_in, side);
    npc->mirrored_ = side < 0.0;
    npc->critter_ = NpcBuilder::is_critter(npc->kind);
    const NpcFigure& fig = *npc->fig_;

    auto body = std::make_unique<MeshInstance3D>();
    body->set_name("Body");
    // Head and arm move only through material parameters, so the mesh bounds do not follow them;
    // the margin makes up for that in culling.
    body->set_extra_cull_margin(CULL_MARGIN_M);
    npc->body_ = npc->add_child(std::move(body));
    npc->head_ = npc->make_child<Node3D>("Head");
    npc->head_->set_position(fig.head_pos);
    npc->lids_ = npc->head_->make_child<Node3D>("Lids");
    npc->lids_->set_visible(false);
    npc->arm_ = npc->make_child<Node3D>("Arm");
    npc->arm_->set_position(fig.arm_pos);

    // Finds the turn that brings the resting hand to a point 3 cm in front of the mouth. Vectors
    // too short to normalise are skipped.
    const glm::vec3 to_mouth = fig.mouth_pos + glm::vec3(0.0f, 0.0f, 0.03f) - fig.arm_pos;
    if (glm::length(fig.hand) > 0.01f && glm::length(to_mouth) > 0.01f)
        npc->drag_ = shortest_turn(glm::normalize(fig.hand), glm::normalize(to_mouth));

    // The order matters: push_params_() does nothing until ensure_render_() has made a material.
    npc->ensure_render_();
    npc->push_params_();
    npc->set_process(true);
    Hitch::end(started, "person " + npc->kind);
    return npc;
}

Npc::~Npc() {
    RenderServer* rs = RenderServer::get_active();
    // A handle belongs to the server that made it. If another one is active by now, its serial
    // differs and the handle must not be freed there.
    if (rs && material_ && rs->get_serial() == server_serial_) rs->material_free(material_);
}

void Npc::on_enter_tree() {
    // Repeated here because the server may not have been ready in make(), and because ambient and
    // night are only sent inside the tree.
    ensure_render_();
    push_params_();
}

// The material and mesh on the active server; made again for a new server.
void Npc::ensure_render_() {
    RenderServer* rs = RenderServer::get_active();
    if (!rs || !rs->is_ready()) return;
    if (material_ && server_serial_ == rs->get_serial()) return;
    server_serial_ = rs->get_serial();
    material_ = rs->material_create_shader("shaders/npc");
    const NpcFigure& fig = *fig_;
    // These parameters are fixed per figure and sent once per material; the changing ones go
    // through push_params_().
    rs->material_set_param(material_, "lid_home", fig.eyes);
    rs->material_set_param(material_, "lean_from", fig.lean_from.value_or(0.0f));
    if (fig.jaw_drop) rs->material_set_param(material_, "jaw_drop", *fig.jaw_drop);
    rs->material_set_param(material_, "fill", fig.fill.value_or(0.9f));
    body_->set_mesh(fig.get_mesh());
    body_->set_material_override(material_);
}

int Npc::triangle_count() const { return fig_ ? fig_->triangles : 0; }

glm::vec3 Npc::bubble_point() const { return to_global({0.0f, fig_->top + 0.08f, 0.0f}); }
glm::vec3 Npc::face_point() const { return to_global(fig_->face); }
// Unlike the two points above, this is in the figure's own space, not the world's.
glm::vec3 Npc::chain_point() const { return fig_->chain.value_or(glm::vec3(0.0f)); }

// ---- Lines and gestures ----------------------------------------------------------------------

void Npc::speak(const std::string& id, std::string_view text, double seconds) {
    line_id_ = id;
    line_sec_ = std::max(MIN_LINE_SEC, seconds);
    line_t_ = 0.0;
    syllables_ = syllables_of(text);
    line_gestured_ = false;
    // Tolya keeps his gesture for the end of the line, in hush(). A farewell wave in progress is
    // not interrupted.
    if (kind != "tolya" && wave_t_ < 0.0) {
        gesture_t_ = 0.0;
        line_gestured_ = true;
    }
}

void Npc::hush() {
    // With no line running this does nothing, so a second call cannot start the closing gesture
    // again.
    if (line_id_.empty()) return;
    line_id_.clear();
    if (kind == "tolya" && !line_gestured_ && wave_t_ < 0.0) {
        gesture_t_ = 0.0;
        line_gestured_ = true;
    }
}

void Npc::cry(double seconds, int beats) {
    // A non-empty id is what keeps the lips moving in advance(); beats stand in for syllables, and
    // no gesture starts.
    line_id_ = "cry";
    line_sec_ = std::max(MIN_CRY_SEC, seconds);
    line_t_ = 0.0;
    syllables_ = std::max(1, beats);
}

void Npc::farewell() {
    gesture_t_ = -1.0;
    wave_t_ = 0.0;
}

// During a farewell this waits: advance() plays the wave first and starts the gesture afterwards.
void Npc::gesture() { gesture_t_ = 0.0; }

double Npc::envelope(double t, double total, double attack, double release) {
    if (t < attack) return smoothstep01(t / attack);
    if (t > total - release) return smoothstep01((total - t) / release);
    return 1.0;
}

glm::quat Npc::gesture_pose(std::string_view kind, double t, double total, const glm::quat& drag) {
    // Every angle is scaled by the envelope, so a gesture starts and ends at the rest pose without
    // a jump. In the products the right-hand turn, the lift about x, is applied first.
    const double e = envelope(t, total, 0.35, 0.4);
    if (kind == "grandpa") return rz(0.2 * e * std::sin(11.0 * t)) * rx(-1.32 * e);
    if (kind == "tolya") return glm::slerp(identity, drag, static_cast<float>(envelope(t, total, 0.6, 0.6)));
    if (kind == "vitka") return rz(e * (0.42 + 0.22 * std::sin(9.0 * t))) * rx(-0.6 * e);
    if (kind == "kiosk") return ry(0.28 * e * std::sin(10.0 * t)) * rx(-0.55 * e);
    if (kind == "owner") return rz(0.2 * e * std::sin(12.0 * t)) * rx(-0.62 * e);
    if (kind == "watchman") return rx(e * (-0.7 + 0.13 * std::sin(17.0 * t)));
    return identity;
}

// Mirroring is applied here: Tolya's drag was computed from points the figure already
// mirrors, so only his roll is mirrored; every other pose is mirrored whole.
glm::quat Npc::wave_pose(std::string_view kind, double t, const glm::quat& drag, bool mirrored) {
    const double e = envelope(t, WAVE_SEC, 0.35, 0.5);
    auto m = [&](const glm::quat& q) { return mirrored ? mirror(q) : q; };
    if (kind == "tolya") return glm::slerp(identity, drag, static_cast<float>(0.8 * e)) * m(rz(0.35 * e));
    if (kind == "vitka") return m(rz(e * (0.45 * std::sin(7.0 * t) - 0.2)) * rx(-1.25 * e));
    if (kind == "kiosk") return m(ry(0.35 * e * std::sin(7.0 * t)) * rx(-0.8 * e));
    if (kind == "owner") return m(ry(0.35 * e * std::sin(7.0 * t)) * rx(-0.8 * e));
    if (kind == "watchman") return m(rx(e * (-0.95 + 0.16 * std::sin(9.0 * t))));
    // Grandpa and unlisted kinds wave this way, raising the arm by up to 1.75 rad, about 100
    // degrees.
    return m(rz(0.4 * e * std::sin(7.0 * t)) * rx(-1.75 * e));
}

// ---- One frame -------------------------------------------------------------------------------

void Npc::advance(double delta) {
    if (delta <= 0.0 || !fig_) return;
    const NpcFigure& fig = *fig_;
    clock_ += delta;
    const double c = clock_;

    // Breath.
    const double b = fig.breath;
    const double w = std::sin(1.9 * c);
    breath_ = glm::vec3(1.0f, static_cast<float>(1.0 + b * w), static_cast<float>(1.0 + 0.6 * b * w));
    // The head is a separate part, so it is lifted in step with the chest's stretch.
    head_->set_position(fig.head_pos + glm::vec3(0.0f, static_cast<float>(1.2 * b * w), 0.0f));

    // Look.
    double see_yaw = 0.0, see_pitch = 0.0, want_yaw = 0.0, want_pitch = 0.0;
    Node3D* seen = viewer.get();
    if (seen && seen->is_inside_tree() && is_inside_tree()) {
        // The figure faces +z in its own space: a viewer straight ahead gives yaw 0, one at (1, 0,
        // 1) from the face 0.785. Pitch is negative for a higher viewer. Without a viewer the
        // targets stay 0 and the head turns back to the front.
        const glm::vec3 d = to_local(seen->get_global_position()) - fig.face;
        if (glm::dot(d, d) > 0.01f) {
            see_yaw = std::atan2(d.x, d.z);
            see_pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
            want_yaw = std::clamp(see_yaw, -static_cast<double>(HEAD_YAW_LIMIT), static_cast<double>(HEAD_YAW_LIMIT));
            want_pitch =
                std::clamp(see_pitch, -static_cast<double>(HEAD_PITCH_LIMIT), static_cast<double>(HEAD_PITCH_LIMIT));
        }
    }
    const double kh = smooth_k(5.0, delta);
    yaw_ += static_cast<float>((want_yaw - yaw_) * kh);
    pitch_ += static_cast<float>((want_pitch - pitch_) * kh);

    // Eyes make up what the slower head has not turned yet.
    const bool darting = fposmod(c, 5.3) < 0.35 && viewer.get() != nullptr;
    const double side = std::sin(0.37 * c);
    const double dart = darting ? 0.6 * (side < 0.0 ? -1.0 : (side > 0.0 ? 1.0 : 0.0)) : 0.0;
    // Uses the unclamped angle, so the eyes still strain toward a viewer beyond the head's limit.
    // With the viewer at 0.5 and the head at 0.2 this gives 0.36; it fades as the head catches up.
    const double eye_x = std::clamp(1.2 * (see_yaw - yaw_) + dart, -1.0, 1.0);
    const double eye_y = std::clamp(-1.2 * (see_pitch - pitch_), -0.6, 0.6);
    const double ke = smooth_k(18.0, delta);
    eye_ += (glm::vec2(static_cast<float>(eye_x), static_cast<float>(eye_y)) * EYE_REACH - eye_) *
            static_cast<float>(ke);

    // Lips.
    double open = 0.0, nod = 0.0;
    if (!line_id_.empty()) {
        line_t_ += delta;
        double t = line_t_;
        // While the voice plays this very line, its own time leads, keeping lips and sound
        // together; otherwise the local timer runs.
        if (VoiceDirector* v = voice.get(); v && v->current.id == line_id_) t = v->line_time();
        if (t >= line_sec_) {
            hush();
        } else {
            // Progress counted in syllables. Six syllables over 3 s put t = 1.25 at beat 2.5,
            // where the sine peaks; at whole beats the mouth is nearly closed, held at 0.12 by the
            // floor below.
            const double beat = t / line_sec_ * syllables_;
            const double shape = std::fabs(std::sin(pi * beat));
            open = std::clamp(shape * (0.62 + 0.38 * std::sin(2.3 * beat + 1.0)), 0.0, 1.0);
            open = std::max(open, 0.12);
            nod = 0.04 * std::sin(0.5 * pi * beat);
        }
    }
    open_ = open;
    mouth_open += (open - mouth_open) * smooth_k(38.0, delta);

    // Head turn: yaw outermost, then pitch, then roll.
    head_->set_rotation(glm::vec3(static_cast<float>(pitch_ + nod + 0.012 * std::sin(0.9 * c + 1.0)),
                                  static_cast<float>(yaw_ + 0.02 * std::sin(0.53 * c)),
                                  static_cast<float>(0.03 * std::sin(0.7 * c) + 0.6 * nod)));

    // Sway.
    const double s = SWAY(kind), r = SWAY_RATE(kind);
    // Two sines at unrelated rates keep the sway from looking like a plain loop.
    lean_ = glm::vec2(static_cast<float>(s * std::sin(r * c) + 0.25 * s * std::sin(2.7 * r * c + 1.3)),
                      static_cast<float>(0.5 * s * std::sin(0.6 * r * c + 0.7) + 0.25 * nod));

    // Blink: the first at 1.5 s, then 2.2 to 4.8 s apart.
    if (blink_left_ > 0.0) {
        blink_left_ -= delta;
    } else if (c >= next_blink_) {
        blink_left_ = BLINK_SEC;
        // The gap varies with the clock instead of a random number: at c = 1.5 the remainder is
        // 0.565, so the next blink comes at about 4.27 s.
        next_blink_ = c + 2.2 + fposmod(7.31 * c, 2.6);
    }
    lids_->set_visible(blink_left_ > 0.0);

    // Critters use the arm node for their own motion, so gesture and wave timers do not run for
    // them.
    if (critter_) {
        critter_motion_(delta);
        push_params_();
        return;
    }

    // The arm.
    glm::quat pose;
    if (wave_t_ >= 0.0) {
        wave_t_ += delta;
        pose = wave_pose(kind, wave_t_, drag_, mirrored_);
        if (wave_t_ >= WAVE_SEC) wave_t_ = -1.0;
    } else if (gesture_t_ >= 0.0) {
        gesture_t_ += delta;
        const double total = GESTURE_SEC(kind);
        pose = gesture_pose(kind, gesture_t_, total, drag_);
        // Tolya's drag already points at the mirrored mouth: it is not mirrored again.
        if (mirrored_ && kind != "tolya") pose = mirror(pose);
        if (gesture_t_ >= total) gesture_t_ = -1.0;
    } else {
        // At rest the arm drifts at the same rate as the breath.
        pose = rx(0.015 * std::sin(1.9 * c));
        if (mirrored_) pose = mirror(pose);
    }
    arm_->set_basis(Basis(pose));
    push_params_();
}

void Npc::critter_motion_(double delta) {
    const double c = clock_;
    const bool dog = kind == "dog";
    if (dog) {
        // Excitement makes the wag both faster and wider: from 5 rad/s and 0.16 rad at 0 to 17
        // rad/s and 0.5 rad at 1.
        const double wag = std::sin(c * (5.0 + 12.0 * excite)) * (0.16 + 0.34 * excite);
        arm_->set_basis(Basis(glm::vec3(0, 0, 1), static_cast<float>(wag)));
    } else {
        spread_ += static_cast<float>((excite - spread_) * smooth_k(7.0, delta));
        const double beat = std::sin(21.0 * c);
        // Folded, the part shrinks to 0.34 by 0.3. Fully spread, its y scale beats between -0.7
        // and 1.2, the negative values flipping it to the other side.
        arm_->set_basis(Basis::from_scale({0.34f + 0.66f * spread_,
                                           static_cast<float>(0.3 + (beat * 0.95 - 0.05) * spread_), 1.0f}));
    }
    const double rate = dog ? 13.0 : 15.0;
    // The absolute value gives hops that never go below the ground; gait 0 keeps the body still.
    const double hop = std::fabs(std::sin(rate * c)) * gait;
    body_->set_position({0.0f, static_cast<float>(hop * (dog ? 0.07 : 0.035)), 0.0f});
    if (dog) {
        body_->set_rotation({static_cast<float>(0.13 * gait * std::sin(2.0 * rate * c)), 0.0f, 0.0f});
    } else {
        // Rolls at half the hop frequency, so it leans to the other side with each hop.
        const double roll = 0.16 * gait * std::sin(rate * c);
        body_->set_rotation({static_cast<float>(-0.22 * gait), 0.0f, static_cast<float>(roll)});
    }
}

void Npc::push_params_() {
    RenderServer* rs = RenderServer::get_active();
    if (!rs || !material_ || rs->get_serial() != server_serial_) return;
    const NpcFigure& fig = *fig_;
    // Moves the pivot to the origin, applies the node's transform and so puts the part back in
    // place. A node at its rest position without rotation gives the identity.
    const Transform3D head_xf = head_->get_transform() * Transform3D::from_translation(-fig.head_pos);
    const Transform3D arm_xf = arm_->get_transform() * Transform3D::from_translation(-fig.arm_pos);
    rs->material_set_param(material_, "head_xf", to_mat(head_xf));
    rs->material_set_param(material_, "arm_xf", to_mat(arm_xf));
    rs->material_set_param(material_, "breath", breath_);
    rs->material_set_param(material_, "mouth", static_cast<float>(mouth_open));
    rs->material_set_param(material_, "blink", lids_->is_visible() ? 1.0f : 0.0f);
    rs->material_set_param(material_, "eye", eye_);
    rs->material_set_param(material_, "lean", lean_);
    if (!is_inside_tree()) return;
    const EnvironmentData& env = rs->get_environment();
    // Converts sRGB to linear, 0.5 becoming about 0.21. The energy is multiplied in afterwards
    // because it scales light, not the encoded colour.
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    const glm::vec3 amb(lin(env.ambient_color.r), lin(env.ambient_color.g), lin(env.ambient_color.b));
    rs->material_set_param(material_, "ambient", amb * env.ambient_energy);
    // Only a direct child of a DayWorld gets the street's night value; elsewhere the parameter is
    // left as it was.
    if (auto* world = dynamic_cast<DayWorld*>(get_parent())) {
        if (Street* street = world->get_street()) rs->material_set_param(material_, "night", street->get_night());
    }
}
