// The hand and its feedback in DayDirector, as far as the day's core needs them: the voice
// request, the stick hand-over to the slicer, spoken cues along the walk, finds swapped by
// the hero's need, dropping and clearing spawned things, and the hooks where the hits, the
// forks, the lessons and the day world plug in.
#include <cmath>
#include <memory>

#include "engine/core/scene_tree.h"
#include "engine/scene/node_3d.h"
#include "game/fx/stick_rig.h"
#include "game/items/pickup.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/strike/slicer.h"
#include "game/strike/strike_player.h"
#include "game/strike/weed_stalk.h"
#include "game/voice/voice_director.h"
#include "game/world/day_world.h"
#include "game/world/street.h"
#include "game/world/walk_rig.h"

bool DayDirector::say(const std::string& event, bool force) {
    if (is_zen() && event != "zen") return false;
    said.emit(event);
    VoiceDirector* v = voice.get();
    return v && v->say(event, force);
}

void DayDirector::sync_stick_() {
    RunState* r = run.get();
    if (!r || !slicer) return;
    StickStats stick = r->effective_stick();
    if (stick.is_empty()) return;
    stick.tolerance_deg = stick.angle_tolerance_deg.value_or(RunState::BASE_ANGLE_DEG) + tolerance_bonus;
    slicer->stick = stick;
    if (StickRig* hands = rig ? rig->get_stick_rig() : nullptr) hands->set_stick(stick);
}

std::string DayDirector::find_for_need(const std::string& kind, double d) const {
    const RunState* r = run.get();
    if (!r || play_mode != "day" || kind.rfind(Pickup::STICK_PREFIX, 0) == 0) return kind;
    if (is_heal_find(kind) && r->burns == 0) {
        const auto whole = static_cast<int64_t>(std::floor(7.0 * std::abs(d)));
        return whole % 2 == 0 ? "tar" : "soda";
    }
    if (is_boost_find(kind) && r->burns >= 3) return "apple";
    if (is_boost_find(kind) && r->burns == 2) return "plantain";
    return kind;
}

void DayDirector::fire_cues_() {
    for (size_t i = 0; i < live_.size(); ++i) {
        LiveThing& entry = *live_[i];
        if (entry.item.type != "cue" || entry.burned || entry.d > distance) continue;
        entry.burned = true;
        if (!entry.item.silent) say(entry.item.kind, true);
        if (entry.item.spring) spring_nettle_();
        // TODO: an item with `hint` starts the swipe hint once the hint exists.
    }
    // TODO: the fork line and the boss sighting.
}

void DayDirector::drop_entry(LiveThing& entry) {
    if (Node3D* n = entry.node.get()) {
        by_node_.erase(n->get_instance_id());
        n->queue_free();
    }
    entry.node.reset();
}

void DayDirector::remove_now_(Node* node) {
    Node* parent = node ? node->get_parent() : nullptr;
    if (!parent) return;
    std::unique_ptr<Node> owned = parent->remove_child(node);
    SceneTree* tree = get_tree();
    if (!tree || !owned) return;  // freed right here
    // Out of the tree at once, freed at the end of the frame like any queued node.
    auto held = std::make_shared<std::unique_ptr<Node>>(std::move(owned));
    tree->call_deferred([held] { held->reset(); });
}

void DayDirector::clear_all_() {
    for (auto& entry : live_) drop_entry(*entry);
    live_.clear();
    growing_.clear();
    by_node_.clear();
    queue_.clear();
    lane_.clear();
    planned_tail_.reset();
    calmed_tail_.reset();
    slow_budgets_.clear();
    plan_ = StretchPlan();
    next_plan_ = StretchPlan();
    next_built_ = false;
    plan_lane_x_ = next_lane_x_ = built_lane_x_ = 0.0;
    resume_lane_x_.reset();
    fork_pending_ = false;
    fork_d_ = 0.0;
    // TODO: the bet, DaySkills.clear(), DayTurns.clear(), the village's pending half and
    // StreetEvents.clear() once they exist.
    boss_spawned_ = false;
    boss_centre_ = glm::vec3(0.0f);
    if (rig) rig->look_toward(rig->get_global_position(), 0.0);
    if (things_)
        while (things_->get_child_count() > 0) remove_now_(things_->get_child(0));
    // TODO: the glints, the swipe hint and the fork blink once they exist.
}

// ---- Handlers of the strike chain (the hits' issue fills them in) ---------------------------

void DayDirector::on_aim_started_(glm::vec2) {
    idle_time_ = 0.0;
    // TODO: the aim line, DaySkills.on_touch and the stick rig's follow hook.
    if (!first_swipe_ && is_playing()) {
        first_swipe_ = true;
        say("first_swipe", true);
    }
}

void DayDirector::on_aim_step_(glm::vec2, glm::vec2, double) { idle_time_ = 0.0; }

void DayDirector::on_aim_cancelled_() {}

void DayDirector::on_swipe_started_(glm::vec2) {}

void DayDirector::on_swing_started_(const std::vector<glm::vec3>&, double, double) {}

void DayDirector::on_swipe_ended_() {}

void DayDirector::on_stalk_hit_(WeedStalk*, const HitResult&) {}

void DayDirector::on_hazard_hit_(Node3D*, int) {}

void DayDirector::on_pickup_hit_(Pickup* pickup) {
    // TODO: giving the find or the stick, its word and its line.
    if (!pickup) return;
    // The pickup leaves the world with its live record.
    if (LiveThing* entry = find_live(pickup)) {
        drop_entry(*entry);
        for (auto it = live_.begin(); it != live_.end(); ++it)
            if (it->get() == entry) {
                live_.erase(it);
                break;
            }
        return;
    }
    pickup->queue_free();
}

void DayDirector::on_air_cut_(glm::vec3, glm::vec3, double) {}

void DayDirector::on_level_up_(int) {}

// ---- Hooks of the forks, the lessons and the tutorial ----------------------------------------

void DayDirector::step_blink_(double) {}

void DayDirector::offer_fork_(double) {
    // TODO: the fork offer (bushes, signposts, fork_pending_) comes with the forks.
}

void DayDirector::step_lesson_(const std::string&, double) {}

void DayDirector::step_tutorial_(double) {}

void DayDirector::spring_nettle_() {}

// ---- The day world's services ---------------------------------------------------------------

DayWorld* DayDirector::day_world() const { return dynamic_cast<DayWorld*>(world); }

Street* DayDirector::street_() const {
    if (DayWorld* dw = day_world()) return dw->get_street();
    return world ? dynamic_cast<Street*>(world->find_child("Street", false)) : nullptr;
}

void DayDirector::world_set_progress_(double t) {
    if (DayWorld* dw = day_world()) dw->set_progress(t);
}

void DayDirector::world_set_theme_(const std::string& theme, bool immediate) {
    if (DayWorld* dw = day_world())
        dw->set_theme(theme, immediate);
    else if (Street* s = street_())
        s->set_theme(theme, immediate);
}

void DayDirector::world_center_(const glm::vec3& at) {
    if (Street* s = street_()) s->set_center(at);
}

void DayDirector::world_set_grass_density_(double value) {
    if (DayWorld* dw = day_world()) dw->set_grass_density(static_cast<float>(value));
}
