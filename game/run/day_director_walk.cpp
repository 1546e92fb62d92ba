// The step and the walk of DayDirector: the frame order, the walking speed with its slow-downs
// before weeds and found sticks, the lane, burns, the head, the zen timers and the day's light,
// and the plants the eye walks into, faded out of its way.
#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/items/pickup.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/day_skills.h"
#include "game/run/day_turns.h"
#include "game/run/encounter_stage.h"
#include "game/run/head_turn.h"
#include "game/run/street_events.h"
#include "game/run/stretch_builder.h"
#include "game/strike/plant_kit.h"
#include "game/strike/slicer.h"
#include "game/strike/strike_player.h"
#include "game/strike/swipe_tracker.h"
#include "game/strike/weed_stalk.h"
#include "game/ui/hud.h"
#include "game/world/walk_rig.h"

namespace {
constexpr double TWO_PI = 6.283185307179586;
}  // namespace

void DayDirector::step(double delta) {
    // Written as a negated test so that a NaN delta is refused too, along with zero and negative
    // ones.
    if (!(delta > 0.0) || mode == Mode::Idle || !world) return;
    step_blink_(delta);
    strike->advance(delta);
    if (skills_) skills_->step(delta);
    // Seconds the current swing or spin has lasted, back to zero once both end. check_burns_ reads
    // it, so it has to be updated before the mode step.
    swing_air_ = strike->is_busy() || is_spinning() ? swing_air_ + delta : 0.0;

    // A finished day leaves here: the run no longer ticks, nothing is spawned and no cue fires.
    // After a loss or a spawned boss the walker stands; otherwise he walks on.
    if (mode == Mode::Lost || mode == Mode::Done) {
        apply_head_(delta);
        if (mode == Mode::Lost || boss_spawned_) {
            rig->speed = 0.0;
            // Standing: only the pose moves, the place is kept.
            const glm::vec3 keep = rig->get_position();
            rig->advance(delta);
            rig->set_position(keep);
            return;
        }
        rig->speed = HOME_SPEED;
        // Eases the lane to the middle by the same share of the rest per second at any frame rate.
        // With delta 1/60 the share is 1 - exp(-0.025), about 2.5 percent a frame.
        rig->lane_x += (0.0 - rig->lane_x) * (1.0 - std::exp(-1.5 * delta));
        rig->advance(delta);
        distance = -rig->get_position().z;
        if (turns) turns->step(delta);
        free_behind_();
        clear_eye_();
        return;
    }

    RunState* r = run.get();
    if (r) r->tick(delta);
    if (is_zen()) zen_step_(delta);

    // Each mode sets rig->speed or leaves the one from before; nothing moves until advance_walker_
    // below. A step may change the mode, and the rest of the frame then runs under the new one.
    switch (mode) {
        case Mode::Walk: walk_step_(delta); break;
        case Mode::Fork: step_fork_(delta); break;
        case Mode::Encounter: rig->speed = stage_ ? stage_->step(delta) : 0.0; break;
        case Mode::Bet: step_bet_(delta); break;
        case Mode::Boss: step_boss_(delta); break;
        case Mode::Garden: rig->speed = events_ ? events_->step_raid(delta) : 0.0; break;
        default: break;
    }
    if (events_) events_->step(delta);
    apply_head_(delta);
    // Has to follow the mode step and the head, whose speed, lane and angles it uses. It also
    // renews distance, by which spawning and freeing measure, so those come after it.
    advance_walker_(delta);

    spawn_ahead_();
    step_growing_(delta);
    free_behind_();

    fire_cues_();
    step_tutorial_(delta);
    look_for_chimney_(delta);

    clock_ += delta;
    if (r) report_best_combo_ = std::max(report_best_combo_, r->combo);
    show_progress_();

    idle_time_ += delta;
    // The timer grows in every mode that gets this far, but the line waits for Walk. If the limit
    // passes during an encounter, it is said in the first walking frame after it, unless the timer
    // was reset meanwhile.
    if (idle_time_ >= IDLE_SEC && mode == Mode::Walk) {
        idle_time_ = 0.0;
        say("idle");
    }
    clear_eye_();
    peak_weeds = std::max(peak_weeds, live_weeds());
    peak_things = std::max(peak_things, live_things());  // spawned things; cues are none
}

// The walk runs towards negative z, so distance is the negated z. It is read back from the rig
// after the move, on the boss circle as well, and turns->step sees the new value.
void DayDirector::advance_walker_(double delta) {
    if (mode == Mode::Boss && boss_circling_)
        place_on_circle_(delta);
    else
        rig->advance(delta);
    distance = -rig->get_position().z;
    if (turns) turns->step(delta);
}

// Works from the distance between the camera and each stalk's world box. Within EYE_CLEAR_M the
// stalk is hidden; over the next EYE_FADE_M it goes from fully transparent to solid, so halfway
// through that band the transparency is 0.5. It runs after the walker has moved, to use this
// frame's eye position.
void DayDirector::clear_eye_() {
    Camera3D* camera = rig ? rig->get_camera() : nullptr;
    if (!camera || !camera->is_inside_tree()) return;
    const glm::vec3 eye = camera->get_global_position();
    for (const auto& entry : live_) {
        auto* stalk = dynamic_cast<WeedStalk*>(entry->node.get());
        MeshInstance3D* look = stalk ? stalk->get_visual() : nullptr;
        if (!look || !stalk->get_look() || !look->is_inside_tree()) continue;
        // The local bounds are worked out once per live thing and kept on its entry; only the
        // transform is applied each frame. A look whose shape changes later would need look_box
        // reset.
        if (!entry->look_box) {
            const RenderBounds b = stalk->get_look()->data.bounds();
            entry->look_box = b.empty ? AABB() : AABB::from_min_max(b.lo, b.hi);
        }
        const AABB box = look->get_global_transform().xform(*entry->look_box);
        // Per axis, how far the eye lies outside the box, and zero where it is between the two
        // faces. Its length is the shortest distance to the box, zero with the eye inside.
        const glm::vec3 out = glm::max(glm::max(box.position - eye, eye - box.get_end()), glm::vec3(0.0f));
        const double gap = glm::length(out) - EYE_CLEAR_M;
        look->set_visible(gap > 0.0);
        const float fade = gap > 0.0 ? static_cast<float>(std::clamp(1.0 - gap / EYE_FADE_M, 0.0, 1.0)) : 0.0f;
        if (fade != look->get_transparency()) look->set_transparency(fade);
    }
}

double DayDirector::walker_x_() const { return rig ? rig->get_position().x : 0.0; }

// Builds the speed in layers: the base, the weed slow-down, the stick slow-down, then the limit of
// the turns. Burns come next, and last the fork and the ends of stretches, which may change the
// mode.
void DayDirector::walk_step_(double delta) {
    RunState* r = run.get();
    // The geese chase the hero on: faster, and nothing slows him.
    const bool fleeing = events_ && events_->fleeing;
    const double base =
        cfg.get_real("walk_speed", 1.0) * (r ? r->walk_mult() : 1.0) * (fleeing ? events_->walk_mult() : 1.0);
    double speed = base;
    std::string lesson;
    if (const std::optional<Threat> threat = fleeing ? std::nullopt : threat_()) {
        // The budget belongs to the cluster, not to one weed, so a group slows the walk for
        // max_sec in total, even if the nearest weed changes. A new cluster starts at zero; a
        // spent one leaves the speed at base.
        double& budget = slow_budgets_[threat->cluster];
        if (budget < threat->max_sec) {
            // The smaller of the two, since a threat speed above a low base must not hurry the
            // walker.
            speed = std::min(base, threat->speed);
            budget += delta;
            lesson = threat->lesson;
        }
    }
    if (!fleeing) speed = slow_for_stick_(speed, delta);
    if (!stick_lesson_.empty()) lesson = stick_lesson_;
    step_lesson_(lesson, delta);
    // Comes last, so the limit of the turns also holds for the raised speed of the chase.
    if (turns) speed = turns->limit_speed(speed);

    rig->speed = speed;
    rig->lane_x = StretchBuilder::lane_x_at(lane_, distance);

    check_burns_();
    // A burn emits a signal and may end the run, which can change the mode. Going on would let the
    // fork check below overwrite that new mode.
    if (mode != Mode::Walk) return;

    if (fork_waits_() && distance >= fork_->d - FORK_STOP) {
        mode = Mode::Fork;
        fork_timer_ = 0.0;
        rig->speed = 0.0;
        return;
    }
    // Builds the next stretch once the walker is within spawn_ahead_m of the end: with the default
    // 24 and an end at 120 m, from 96 m on. It holds back while a fork waits and on the last
    // stretch.
    if (!next_built_ && !fork_waits_() && stretch + 1 < stretch_count() &&
        distance >= stretch_end_ - cfg.get_real("spawn_ahead_m", 24.0))
        build_next_();
    if (distance >= stretch_end_) on_stretch_end_();
}

// Looks for a reason to slow down. The nearest weed that is scripted, or is big or burning and not
// harmless, wins; failing that, DENSE_COUNT harmful weeds in the window will do. The caller
// decides whether the cluster still has budget.
std::optional<DayDirector::Threat> DayDirector::threat_() const {
    const double wx = walker_x_();
    std::optional<Threat> threat;
    double nearest = 1e30;
    int count = 0;
    const double scripted_far = scripted_stop_at_();
    for (const auto& entry : live_) {
        if (entry->item.type != "weed") continue;
        auto* weed = dynamic_cast<WeedStalk*>(entry->node.get());
        if (!weed || weed->is_felled()) continue;
        const StretchItem& item = entry->item;
        const double ahead = entry->d - distance;
        if (ahead < SLOW_NEAR || ahead > SLOW_FAR || std::abs(item.x - wx) > SLOW_HALF_WIDTH) continue;
        if (item.no_slow) continue;
        const bool harmless = weed->is_harmless();
        // A held weed stops holding the walk as soon as it is harmless, even if it is scripted.
        if (item.hold && harmless) continue;
        const bool scripted = item.slow_max.has_value();
        if (scripted && ahead > scripted_far) continue;
        if (!harmless) count += 1;
        const bool wants = scripted || ((weed->burns || is_big_weed(weed->kind)) && !harmless);
        if (wants) {
            if (ahead < nearest) {
                nearest = ahead;
                threat = Threat{item.cluster, item.slow_speed.value_or(cfg.get_real("slow_speed", 0.25)),
                                item.slow_max.value_or(cfg.get_real("slow_max_sec", 4.0)), item.lesson};
            }
        } else if (!threat && count >= DENSE_COUNT) {
            // Leaves nearest untouched, so a big, burning or scripted weed found later in the list
            // still replaces this threat.
            threat = Threat{item.cluster, cfg.get_real("slow_speed", 0.25), cfg.get_real("slow_max_sec", 4.0), {}};
        }
    }
    return threat;
}

// On a tall view the stopping distance scales with the reach: the default reach gives
// SLOW_FAR_SCRIPTED_TALL, a shorter one proportionally less, down to the wide view's distance. A
// longer reach adds nothing.
double DayDirector::scripted_stop_at_() const {
    if (!view_is_portrait_()) return SLOW_FAR_SCRIPTED;
    // A shorter stick keeps the weed within its reach, never closer than on a wide view.
    const double reach = slicer ? slicer->get_reach() : Slicer::DEFAULT_REACH;
    return std::clamp(SLOW_FAR_SCRIPTED_TALL * reach / Slicer::DEFAULT_REACH, SLOW_FAR_SCRIPTED, SLOW_FAR_SCRIPTED_TALL);
}

double DayDirector::stick_stop_at_() const {
    // A stub (or a short stick) cannot reach a stick lying 1.3 m ahead, and the walk would
    // wait for ever: it stops closer by as much as the reach is shorter.
    const double reach = slicer ? slicer->get_reach() : Slicer::DEFAULT_REACH;
    // Half the default reach halves the distance; a longer stick does not stop the walk any
    // earlier.
    return STICK_STOP_AT * std::clamp(reach / Slicer::DEFAULT_REACH, 0.0, 1.0);
}

// Takes the nearest free stick in the window. A held one stops the walk until it is taken or
// leaves the window, with no time limit; another slows it for STICK_SLOW_SEC at most. The result
// is never above the speed passed in.
double DayDirector::slow_for_stick_(double speed, double delta) {
    const double wx = walker_x_();
    LiveThing* best = nullptr;
    Pickup* best_pickup = nullptr;
    double best_ahead = 1e30;
    for (const auto& entry : live_) {
        if (entry->item.type != "pickup") continue;
        auto* p = dynamic_cast<Pickup*>(entry->node.get());
        if (!p || !p->is_stick() || p->is_taken()) continue;
        const double ahead = entry->d - distance;
        if (ahead < SLOW_NEAR || ahead > STICK_SLOW_FAR || std::abs(entry->item.x - wx) > SLOW_HALF_WIDTH + 0.3)
            continue;
        if (ahead < best_ahead) {
            best_ahead = ahead;
            best = entry.get();
            best_pickup = p;
        }
    }
    stick_lesson_.clear();
    if (best && best->item.hold) {
        stick_lesson_ = best->item.lesson.empty() ? std::string("tut_stick") : best->item.lesson;
        // The handle remembers which stick the hint points at, so the hint starts once per stick
        // and not every frame.
        if (pointed_stick_.get() != best_pickup) {
            pointed_stick_ = Handle<Pickup>(best_pickup);
            hint_point_at_(best_pickup);
        }
        return std::min(speed, best_ahead <= stick_stop_at_() ? 0.0 : STICK_SLOW_SPEED);
    }
    if (!best) {
        if (pointed_stick_.get()) hint_stop_();
        pointed_stick_.reset();
        return speed;
    }
    RunState* r = run.get();
    if (r && r->sticks_ever < STICK_HINT_UNTIL && pointed_stick_.get() != best_pickup) {
        pointed_stick_ = Handle<Pickup>(best_pickup);
        hint_point_at_(best_pickup);
    }
    // Keyed by instance, so each stick has its own slow-down time and passing one does not use up
    // the next one's.
    double& budget = stick_budgets_[best_pickup->get_instance_id()];
    if (budget >= STICK_SLOW_SEC) return speed;
    budget += delta;
    return std::min(speed, STICK_SLOW_SPEED);
}

// Burns every harmful burning weed the walker touches, once each. It needs a running day and
// respects both no_burns switches, the config's and the player's setting.
void DayDirector::check_burns_() {
    RunState* r = run.get();
    if (!r || !r->day_running || cfg.get_bool("no_burns", false) || r->setting_on("no_burns")) return;
    // The first moments of a swing carry the walker through.
    if ((strike->is_busy() || is_spinning()) && swing_air_ < 0.3) return;
    const double radius = cfg.get_real("burn_radius", 0.6);
    const glm::vec3 at = rig->get_global_position();
    for (size_t i = 0; i < live_.size(); ++i) {
        LiveThing& entry = *live_[i];
        if (entry.item.type != "weed" || entry.burned) continue;
        const double ahead = entry.d - distance;
        if (ahead < -radius || ahead > radius) continue;
        auto* weed = dynamic_cast<WeedStalk*>(entry.node.get());
        if (!weed || !weed->burns || weed->is_harmless()) continue;
        const glm::vec3 w = weed->get_global_position();
        const double ground = std::hypot(static_cast<double>(w.x - at.x), static_cast<double>(w.z - at.z));
        // The weed must be inside the circle on the ground and also no more than half a radius
        // ahead. With the default 0.6, one straight ahead at 0.4 m does not burn yet; at 0.3 m it
        // does.
        if (ground > radius || ahead > radius * 0.5) continue;

        // Set before any signal or call, so this weed cannot burn again, in this frame or a later
        // one.
        entry.burned = true;
        const bool lesson_weed = entry.item.lesson_burn;
        if (lesson_weed) {
            burn_lesson_taught_ = true;
            burn_lesson_.reset();
            burn_lesson_out_ = false;
            burn_again_ = -1.0;
        }
        burned.emit(weed);
        // Before the burn counts, so the flash shows also when a plaster takes it.
        if (Hud* h = hud.get()) h->flash_burn();
        rig->stumble();
        say("burn");
        // A sting of the geese chase that would be the last burn costs points instead.
        if (events_ && events_->on_sting()) {
            fine(static_cast<int>(cfg.get_int("sting_fine", 20)), w + glm::vec3(0.0f, 0.8f, 0.0f));
            continue;
        }
        const int before = r->burns;
        const bool lost = r->add_burn();
        // Forgive only a burn that really counted: a plaster soaks one up without a burn.
        if (lesson_weed && r->burns > before) forgive_burns_ += 1;
        // The run is over, so the other weeds in reach must not add burns to it.
        if (lost) return;
    }
}

bool DayDirector::head_free() const {
    if (mode != Mode::Walk && mode != Mode::Bet) return false;
    if (turns && turns->lean_locked()) return false;
    // The head comes to rest HEAD_FORK_CALM metres before the place where walk_step_ stops for the
    // fork.
    if (fork_waits_() && distance >= fork_->d - FORK_STOP - HEAD_FORK_CALM) return false;
    return true;
}

// The settings go in before the step and the angles come out after it. The head is stepped also
// when it is not free, so that it can react to that; without a head the rig's angles are cleared.
void DayDirector::apply_head_(double delta) {
    if (!head) {
        rig->head_yaw = 0.0;
        rig->head_roll = 0.0;
        return;
    }
    head->enabled = lean_enabled;
    head->bias = lean_bias;
    head->step(delta, head_free(), is_aiming());
    rig->head_yaw = head->yaw_deg;
    rig->head_roll = head->roll_deg;
}

void DayDirector::zen_step_(double delta) {
    zen_clock += delta;
    zen_timer_ -= delta;
    if (zen_timer_ <= 0.0) {
        // The first and last numbers of the list bound the random pause, and other entries are
        // skipped. An empty list gives 20 to 30 seconds, a single number a fixed pause.
        const std::vector<double> range = [this] {
            std::vector<double> out;
            for (const OrderedDict& v : cfg.get_array("line_every_sec"))
                if (v.is_number()) out.push_back(v.get<double>());
            return out;
        }();
        const double lo = range.empty() ? 20.0 : range.front();
        const double hi = range.empty() ? 30.0 : range.back();
        zen_timer_ = rng_.randf_range(lo, hi);
        say("zen", true);
    }
}

// A sine between the two lights. With the defaults it starts at 0.61, reaches 0.72 after 150 s,
// falls to 0.5 at 450 s and repeats every 600 s. The period is kept at 30 s or more, which also
// rules out a division by zero.
double DayDirector::zen_light_() const {
    const double from = cfg.get_real("light_from", 0.5);
    const double to = cfg.get_real("light_to", 0.72);
    const double period = std::max(30.0, cfg.get_real("light_period_sec", 600.0));
    return from + (to - from) * (0.5 + 0.5 * std::sin(TWO_PI * zen_clock / period));
}

void DayDirector::show_progress_() {
    if (is_zen()) {
        const double light = zen_light_();
        // Small changes are held back until they add up to the threshold, so the world is not
        // updated every frame.
        if (std::abs(light - progress_shown_) >= 0.002) {
            progress_shown_ = light;
            world_set_progress_(light);
        }
        return;
    }
    const double m = stretch_m();
    // The part of the current stretch already walked. Halfway through stretch 1 of 4, counted from
    // 0, the day stands at (1 + 0.5) / 4 = 0.375.
    const double into = std::clamp((distance - (stretch_end_ - m)) / m, 0.0, 1.0);
    const double t = std::clamp((stretch + into) / std::max(1, stretch_count()), 0.0, 1.0);
    if (std::abs(t - progress_shown_) >= 0.004) {
        progress_shown_ = t;
        world_set_progress_(t);
    }
}
