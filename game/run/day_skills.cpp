/*
 * Runs a spin as a timeline: try_spin asks the run state for it, fixes the side and lists the
 * targets with the moment the stick reaches each; step then advances the clock, hits what is due,
 * mows the grass and closes the spin. clock_ is the shared state: a negative value means idle, so
 * a listener that calls clear() during a hit ends the spin and the loop notices. Space, the HUD
 * button and the strike player's swipe all meet in try_spin. The tape acts at once and keeps no
 * timeline.
 */
#include "game/run/day_skills.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/input/input_event.h"
#include "engine/math/plane.h"
#include "engine/platform/engine_services.h"
#include "engine/scene/camera_3d.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/ui_root.h"
#include "game/fx/fx_bank.h"
#include "game/fx/juice_fx.h"
#include "game/fx/stick_rig.h"
#include "game/items/pickup.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/street_events.h"
#include "game/strike/hazard.h"
#include "game/strike/hogweed_boss.h"
#include "game/strike/slicer.h"
#include "game/strike/strike_player.h"
#include "game/strike/weed_stalk.h"
#include "game/ui/charge_ring.h"
#include "game/ui/hud.h"
#include "game/voice/voice_director.h"
#include "game/world/day_world.h"
#include "game/world/walk_rig.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180.0;

// The point of segment a..b nearest to p.
glm::vec3 nearest_on(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p) {
    // The projection of p is clamped to 0..1, so a point beyond an end maps to that end. A segment
    // of almost no length would divide by zero, so it counts as the point a.
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    if (len2 <= 1e-12f) return a;
    const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Looks at the direct parent only; a null stalk is no boss part.
bool is_boss_part(const WeedStalk* w) { return w && dynamic_cast<const HogweedBoss*>(w->get_parent()); }

}  // namespace

// With a null director the ring is still made, but no signal is connected.
void DaySkills::setup(DayDirector* director) {
    director_ = director;
    Node* layer = add_child(std::make_unique<CanvasLayer>("SkillLayer", 2));
    auto ring = std::make_unique<ChargeRing>();
    ring->set_name("ChargeRing");
    ring_ = layer->add_child(std::move(ring));
    if (StrikePlayer* strike = director ? director->strike : nullptr) {
        strike->spin_charging.connect(this, [this](glm::vec2 at) {
            if (ring_) ring_->begin(at);
        });
        strike->spin_charge_cancelled.connect(this, [this] {
            if (ring_) ring_->stop();
        });
        strike->spin_charged.connect(this, [this](glm::vec2) {
            if (ring_) ring_->charged();
            if (director_ && director_->can_vibrate())
                if (Input* input = engine_services().input) input->vibrate_handheld(25);
            spin_charged.emit();
        });
        // The ring stops before the spin is tried, so it goes away even when try_spin refuses.
        strike->spin_swiped.connect(this, [this](double side) {
            if (ring_) ring_->stop();
            try_spin(side);
        });
        strike->spin_refused.connect(this, [this](glm::vec2) { refuse_(); });
    }
    if (director) director->stick_result.connect(this, [this](std::string outcome) { on_stick_result_(outcome); });
}

void DaySkills::on_enter_tree() {
    UiRoot* ui = get_tree()->get_app_object<UiRoot>(UiRoot::app_name);
    if (!ui) return;
    // Held as a handle because the UI root may be freed before we leave the tree; on_exit_tree
    // then finds null and skips the disconnect.
    ui_ = Handle<Node>(ui);
    ui_conn_ = ui->unhandled_input.connect(this, [this](const InputEvent& e) { on_input_(e); });
}

void DaySkills::on_exit_tree() {
    if (auto* ui = dynamic_cast<UiRoot*>(ui_.get())) ui->unhandled_input.disconnect(ui_conn_);
    ui_ = {};
    ui_conn_ = 0;
}

void DaySkills::on_input_(const InputEvent& e) {
    if (e.type != InputEventType::Key) return;
    // A held key repeats (with or without the echo flag on every platform): only the first
    // press after a release counts.
    auto fresh = [&e](bool& down) {
        // The key state is stored for repeats and releases too. If the first event we see is
        // already an echo, the key is marked down without acting, and later repeats stay silent
        // until a release.
        const bool was = down;
        down = e.pressed;
        return e.pressed && !e.echo && !was;
    };
    if (e.key == Key::Space) {
        if (fresh(space_down_)) try_spin(0.0);
    } else if (e.key == static_cast<Key>('F')) {
        if (fresh(f_down_)) try_tape();
    }
}

// Called at every step because the director's HUD can be replaced. The buttons of the old HUD are
// disconnected only if it is still alive; otherwise its ids are just dropped.
void DaySkills::link_hud_() {
    Hud* now = director_ ? director_->hud.get() : nullptr;
    if (now == linked_hud_.get()) return;
    if (Hud* old = linked_hud_.get()) {
        old->spin_pressed.disconnect(spin_conn_);
        old->tape_pressed.disconnect(tape_conn_);
    }
    spin_conn_ = tape_conn_ = 0;
    linked_hud_ = Handle<Hud>(now);
    if (!now) return;
    spin_conn_ = now->spin_pressed.connect(this, [this] { try_spin(0.0); });
    tape_conn_ = now->tape_pressed.connect(this, [this] { try_tape(); });
}

bool DaySkills::spin_room_() const {
    RunState* r = director_ ? director_->run.get() : nullptr;
    return r && director_->is_playing() && director_->mode != DayDirector::Mode::Garden && r->skill_active("spin");
}

void DaySkills::step(double delta) {
    link_hud_();
    RunState* r = director_ ? director_->run.get() : nullptr;
    if (StrikePlayer* strike = director_ ? director_->strike : nullptr) {
        // Worked out before the spin advances, so in the step that ends a spin the strike player
        // still sees it disabled and gets it back one step later. No new charge is enabled while a
        // spin runs.
        strike->spin_enabled = spin_room_() && !is_spinning();
        strike->spin_ready = strike->spin_enabled && r && r->spin_ready();
        if (ring_ && ring_->is_showing() && !ring_->ready_now)
            ring_->ratio = static_cast<float>(strike->hold_ratio());
    }
    wait_left_ = std::max(0.0, wait_left_ - delta);
    if (is_spinning()) advance_spin_(delta);
    // Must stay last: on_stick_result_ needs to know whether the stick was taped at the end of the
    // previous step, whatever has happened to the stick by the time the result arrives.
    taped_before_ = r && r->has_stick() && r->stick.taped;
}

// Drops a running spin without emitting spin_finished. next_side_ is kept, so the alternation of
// sides carries on afterwards.
void DaySkills::clear() {
    clock_ = -1.0;
    targets_.clear();
    cuts_ = 0;
    wait_left_ = 0.0;
    taped_before_ = false;
    if (ring_) ring_->stop();
}

void DaySkills::on_touch(glm::vec2 screen_pos) {
    Hud* h = director_ ? director_->hud.get() : nullptr;
    if (h && h->over_button(screen_pos) && director_->strike) director_->strike->cancel_hold();
}

// ---- The spin ------------------------------------------------------------------------------

bool DaySkills::try_spin(double side) {
    RunState* r = director_ ? director_->run.get() : nullptr;
    // These cases return false without a word; only the garden and a spin the run state denies go
    // through refuse_. use_spin comes last of all the tests, so it is not called for a spin that
    // could not start anyway.
    if (!r || !r->skill_active("spin") || is_spinning() || !director_->is_playing()) return false;
    if (director_->mode == DayDirector::Mode::Garden || !r->use_spin()) {
        refuse_();
        return false;
    }
    // A side of 0 takes the opposite of the last spin's side: the first goes +1, the next -1. An
    // explicit side also flips what follows.
    if (side == 0.0) side = next_side_;
    side_ = side > 0.0 ? 1 : -1;
    next_side_ = -side_;
    clock_ = 0.0;
    cuts_ = 0;
    swept_ = -PI / 2.0;
    // Needs side_ already set, because the hit times run from the side where the sweep begins.
    // swing_line_ below depends on it in the same way.
    gather_();
    director_->reset_swipe_cuts();
    if (WalkRig* rig = director_->rig)
        if (StickRig* hands = rig->get_stick_rig()) hands->swing(swing_line_(), SPIN_LEAD, SPIN_PASS);
    if (JuiceFx* j = director_->juice.get()) j->shake(SPIN_SHAKE);
    if (director_->can_vibrate())
        if (Input* input = engine_services().input) input->vibrate_handheld(40);
    say_free_("spin_use");
    spin_started.emit(static_cast<double>(side_));
    return true;
}

// The signal and the HUD respond to every refusal, but the spoken line comes at most once in
// WAIT_LINE_SEC, counted down by step.
void DaySkills::refuse_() {
    spin_refused.emit();
    if (Hud* h = director_ ? director_->hud.get() : nullptr) h->refuse_spin();
    if (wait_left_ <= 0.0 && director_ && director_->is_playing()) {
        wait_left_ = WAIT_LINE_SEC;
        director_->say("spin_wait");
    }
}

void DaySkills::walker_frame_(glm::vec3& at, glm::vec3& forward, glm::vec3& right) const {
    at = glm::vec3(0.0f);
    forward = glm::vec3(0.0f, 0.0f, -1.0f);
    right = glm::vec3(1.0f, 0.0f, 0.0f);
    WalkRig* rig = director_ ? director_->rig : nullptr;
    if (!rig) return;
    const Transform3D xf = rig->get_global_transform();
    at = xf.origin;
    at.y = 0.0f;
    glm::vec3 f = -xf.basis.m[2];
    f.y = 0.0f;
    // A rig facing straight up or down has no ground direction left after flattening; the default
    // forward, -z, is then kept instead of normalizing a zero vector.
    if (glm::length(f) > 1e-6f) forward = glm::normalize(f);
    // Forward turned a quarter to the right on the ground: (0, 0, -1) gives (1, 0, 0).
    right = glm::vec3(-forward.z, 0.0f, forward.x);
}

std::vector<glm::vec3> DaySkills::swing_line_() const {
    std::vector<glm::vec3> out;
    WalkRig* rig = director_ ? director_->rig : nullptr;
    Camera3D* cam = rig ? rig->get_camera() : nullptr;
    if (!cam) return out;
    const double reach = director_->slicer ? director_->slicer->get_reach() : Slicer::DEFAULT_REACH;
    glm::vec3 pivot(0.02f, -0.3f, -0.42f);
    if (StickRig* hands = rig->get_stick_rig()) pivot = hands->swing_pivot;
    const Transform3D xf = cam->get_global_transform();
    for (int i = 0; i < 5; ++i) {
        // Five yaws across the view: -62, -31, 0, 31 and 62 degrees for side +1, and the reverse
        // order for side -1.
        const double yaw = SPIN_SIDE_DEG * DEG * (i / 2.0 - 1.0) * side_;
        glm::vec3 v(static_cast<float>(std::sin(yaw) * reach), 0.0f, static_cast<float>(-std::cos(yaw) * reach));
        // Puts the point on a plane through the pivot that drops away from the walker. With the
        // default pivot and a z of -1.42, one metre beyond it, y is -0.3 - 0.087 = -0.387.
        // Normalizing afterwards brings each point back to exactly the reach from the camera.
        v.y = pivot.y + static_cast<float>(std::tan(SPIN_DIP_DEG * DEG)) * (v.z - pivot.z);
        const glm::vec3 dir = glm::normalize(v);
        out.push_back(xf.origin + xf.basis.xform(dir) * static_cast<float>(reach));
    }
    return out;
}

// Takes the list once, at the start of the spin: what comes into reach later is not hit, and the
// hit times are not updated as the walker moves. Without a rig the list stays empty and the spin
// still runs its course.
void DaySkills::gather_() {
    targets_.clear();
    SceneTree* tree = get_tree();
    WalkRig* rig = director_->rig;
    Camera3D* cam = rig ? rig->get_camera() : nullptr;
    if (!tree || !rig) return;
    const glm::vec3 eye = cam ? cam->get_global_position() : rig->get_global_position();
    const double reach = director_->slicer ? director_->slicer->get_reach() : Slicer::DEFAULT_REACH;
    glm::vec3 at, forward, right;
    walker_frame_(at, forward, right);
    const glm::vec3 walker = rig->get_global_position();
    // The nettles held by the street events are left out of the sweep, as is the fork bush below.
    std::vector<WeedStalk*> kept;
    if (StreetEvents* ev = director_->get_events())
        for (const Handle<WeedStalk>& h : ev->get_nettles())
            if (WeedStalk* w = h.get()) kept.push_back(w);

    auto consider = [&](Node3D* node, TargetType type, const glm::vec3& a, const glm::vec3& b, double radius) {
        // Reach is measured from the eye to the nearest point of the target's segment, so a tall
        // stalk counts when any part of it is close enough, not just its base.
        const glm::vec3 near = nearest_on(a, b, eye);
        if (glm::length(near - eye) > reach + radius) return;
        glm::vec3 rel = node->get_global_position() - walker;
        rel.y = 0.0f;
        const double ahead = glm::dot(rel, forward);
        if (ahead < -BEHIND_OK) return;
        // Clamping ahead to zero keeps the bearing within a quarter turn to either side, even for
        // a target slightly behind the walker.
        const double bearing = std::atan2(static_cast<double>(glm::dot(rel, right)), std::max(ahead, 0.0));
        Target t;
        t.node = Handle<Node3D>(node);
        t.type = type;
        t.bearing = bearing;
        // Maps the bearing to the moment the stick passes it. Straight ahead gives 0.16 + 0.24 *
        // 0.5 = 0.28 s; 45 degrees to the right gives 0.34 s for side +1 and 0.22 s for side -1.
        // The latest is 0.40 s, before SPIN_END, so every target falls due within the spin.
        t.at = SPIN_LEAD + SPIN_PASS * std::clamp(bearing * side_ / PI + 0.5, 0.0, 1.0);
        targets_.push_back(t);
    };
    for (Node* n : tree->get_nodes_in_group(WeedStalk::GROUP)) {
        auto* w = dynamic_cast<WeedStalk*>(n);
        if (!w || w->is_queued_for_deletion() || w->is_felled() || w->kind == "fork_bush") continue;
        if (std::find(kept.begin(), kept.end(), w) != kept.end()) continue;
        consider(w, TargetType::Weed, w->base_point(), w->top_point(), w->hit_radius);
    }
    for (Node* n : tree->get_nodes_in_group(Hazard::GROUP)) {
        auto* hz = dynamic_cast<Hazard*>(n);
        if (!hz || hz->is_queued_for_deletion()) continue;
        consider(hz, TargetType::Hazard, hz->hit_a_world(), hz->hit_b_world(), hz->hit_radius);
    }
    for (Node* n : tree->get_nodes_in_group(Pickup::GROUP)) {
        auto* p = dynamic_cast<Pickup*>(n);
        if (!p || p->is_queued_for_deletion() || p->is_taken()) continue;
        consider(p, TargetType::Pickup, p->hit_a_world(), p->hit_b_world(), p->hit_radius);
    }
    // advance_spin_ looks only at the front, so the list must be in time order. Equal times keep
    // the order of gathering: weeds, hazards, pickups.
    std::stable_sort(targets_.begin(), targets_.end(), [](const Target& a, const Target& b) { return a.at < b.at; });
}

void DaySkills::advance_spin_(double delta) {
    clock_ += delta;
    while (!targets_.empty() && targets_.front().at <= clock_) {
        // Copied and removed before the hit, since the hit's signals may lead to clear(), which
        // empties the list. A long step works through several targets here, in order.
        const Target t = targets_.front();
        targets_.erase(targets_.begin());
        // When play stops in mid-sweep the remaining targets are dropped, but the clock still runs
        // on to end_spin_.
        if (!director_->is_playing()) {
            targets_.clear();
            break;
        }
        hit_(t);
        if (!is_spinning()) return;  // a listener cleared the day
    }
    mow_();
    if (clock_ >= SPIN_END) end_spin_();
}

void DaySkills::mow_() {
    const double k = std::clamp((clock_ - SPIN_LEAD) / SPIN_PASS, 0.0, 1.0);
    const double upto = (k - 0.5) * PI;
    // Nothing to mow during the wind-up, nor after the pass, where k stays at 1 and upto no longer
    // exceeds swept_.
    if (k <= 0.0 || upto <= swept_) return;
    DayWorld* dw = director_->day_world();
    const double reach = director_->slicer ? director_->slicer->get_reach() : Slicer::DEFAULT_REACH;
    glm::vec3 c, forward, right;
    walker_frame_(c, forward, right);
    const float r = static_cast<float>(MOW_SHARE * reach);
    auto point = [&](double th) {
        // Angle 0 is straight ahead and side_ mirrors the arc, so the mowing starts on the same
        // side as the stick. At 0.28 s k is 0.5 and the arc has reached the middle.
        return c + (forward * static_cast<float>(std::cos(th)) + right * static_cast<float>(std::sin(th) * side_)) * r;
    };
    const glm::vec3 a = point(swept_);
    const glm::vec3 b = point(upto);
    swept_ = upto;
    if (dw) dw->cut_grass(a, b, MOW_RADIUS);
}

void DaySkills::end_spin_() {
    // Set to idle before anything else, so listeners of spin_finished already see is_spinning()
    // false. cuts_ keeps its value until the next spin or clear().
    clock_ = -1.0;
    targets_.clear();
    const bool zen = director_->is_zen();
    if (cuts_ >= 2 && !zen)
        if (FxBank* bank = director_->fx.get()) {
            glm::vec3 c, forward, right;
            walker_frame_(c, forward, right);
            const glm::vec3 at = c + forward * 2.2f + glm::vec3(0.0f, 0.85f, 0.0f);
            bank->popup(str_printf("Вертуха ×%d", cuts_), at, glm::vec4(POPUP_SKILL, 1.0f));
        }
    if (cuts_ >= 3)
        if (JuiceFx* j = director_->juice.get()) {
            j->hitstop(0.1);
            j->shake(SPIN_SHAKE);
        }
    director_->reset_swipe_cuts();
    spin_finished.emit(cuts_);
}

void DaySkills::hit_(const Target& t) {
    Node3D* node = t.node.get();
    if (!node || node->is_queued_for_deletion() || !node->is_inside_tree()) return;
    Slicer* slicer = director_->slicer;
    if (!slicer) return;
    glm::vec3 c, forward, right;
    walker_frame_(c, forward, right);
    // The tangent of the sweep at the target's bearing: straight ahead it points to the walker's
    // right for side +1, and at 90 degrees to the right it points back. Side -1 reverses it.
    const glm::vec3 swing_dir = (right * static_cast<float>(std::cos(t.bearing)) -
                                 forward * static_cast<float>(std::sin(t.bearing))) *
                                static_cast<float>(side_);
    switch (t.type) {
        case TargetType::Weed: {
            auto* w = static_cast<WeedStalk*>(node);
            if (w->is_felled()) return;
            const bool boss = is_boss_part(w);
            const double standing = glm::length(w->top_point() - w->base_point());
            // Cuts at half the standing height but no higher than the cap: a stalk of 0.2 m is cut
            // at 0.1 m, one of 1.2 m at 0.14 m, and a boss part of 1.2 m at 0.5 m.
            const double height = std::min(standing * 0.5, boss ? BOSS_MOW_HEIGHT : MOW_HEIGHT);
            const glm::vec3 point = w->base_point() + w->up_dir() * static_cast<float>(height);
            HitOptions opts;
            opts.cut_all = !boss;
            if (boss)
                if (Camera3D* cam = director_->rig ? director_->rig->get_camera() : nullptr)
                    opts.eye = cam->get_global_position();
            // A missing speed factor or a power of zero or less counts as 1, so such a stick still
            // hits with the base force.
            const double force = (boss ? SPIN_BOSS_SPEED : SPIN_SPEED) * slicer->stick.speed_mult.value_or(1.0) *
                                 (slicer->stick.power > 0.0 ? slicer->stick.power : 1.0);
            HitResult result = w->on_stick_hit(Plane(glm::vec3(0.0f, 1.0f, 0.0f), point), swing_dir, force, point, opts);
            if (result.outcome == HitOutcome::Clean) result.outcome = HitOutcome::Cut;
            result.spin = true;
            // Counted before the signal goes out, so its listeners see the new number. Only weeds
            // that end up cut count; hazards and pickups do not.
            if (result.outcome == HitOutcome::Cut) cuts_ += 1;
            slicer->stalk_hit.emit(w, result);
            break;
        }
        case TargetType::Hazard: {
            auto* hz = static_cast<Hazard*>(node);
            hz->strike();
            slicer->hazard_hit.emit(hz, hz->layer());
            break;
        }
        case TargetType::Pickup: {
            auto* p = static_cast<Pickup*>(node);
            // The signal goes out only when take() succeeds, so a refused pickup is not reported.
            if (p->take()) slicer->pickup_hit.emit(p);
            break;
        }
    }
}

// ---- The tape and the voice ----------------------------------------------------------------

bool DaySkills::try_tape() {
    RunState* r = director_ ? director_->run.get() : nullptr;
    if (!r || !director_->is_playing()) return false;
    // The run state decides and returns the durability given; zero or less means no tape was used,
    // and nothing is shown or said.
    const int given = r->use_tape();
    if (given <= 0) return false;
    StickRig* hands = director_->rig ? director_->rig->get_stick_rig() : nullptr;
    if (FxBank* bank = director_->fx.get()) {
        const glm::vec3 at = hands ? hands->get_tip_position()
                                   : (director_->rig ? director_->rig->get_global_position() + glm::vec3(0.2f, 1.1f, -0.8f)
                                                     : glm::vec3(0.0f));
        bank->popup(str_printf("Изолента! +%d", given), at, glm::vec4(POPUP_SKILL, 1.0f));
    }
    if (hands) hands->impact(0.4);
    if (Hud* h = director_->hud.get()) h->set_face("grin", 1.4);
    say_free_("tape_use");
    taped.emit(given);
    return true;
}

// While another line is being spoken the event is not voiced, but said is still emitted so that
// its listeners learn of it.
void DaySkills::say_free_(const char* event) {
    VoiceDirector* v = director_->voice.get();
    if (!v || !v->is_speaking())
        director_->say(event, true);
    else
        director_->said.emit(event);
}

void DaySkills::on_stick_result_(const std::string& outcome) {
    RunState* r = director_ ? director_->run.get() : nullptr;
    if (!r || !r->day_running || !taped_before_) return;
    if (outcome == "stub" || outcome == "spare") {
        taped_before_ = false;  // said once for this taping
        director_->say("tape_fail", true);
    }
}
