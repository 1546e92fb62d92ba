// The hand and its feedback in DayDirector: the aim and the swing, the strike tally with its
// words and the whiff, weed, hazard and pickup hits (score, stick damage, finds), vibration,
// the rage and level-up remarks, the voice request, the stick hand-over to the slicer, spoken
// cues along the walk, finds swapped by the hero's need, dropping and clearing spawned things,
// and the day world's services.
#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/platform/browser_bridge.h"
#include "engine/platform/engine_services.h"
#include "engine/scene/node_3d.h"
#include "engine/ui/texture_rect.h"
#include "game/audio/sfx_bank.h"
#include "game/fx/fx_bank.h"
#include "game/fx/juice_fx.h"
#include "game/fx/stick_rig.h"
#include "game/items/pickup.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/day_skills.h"
#include "game/run/day_turns.h"
#include "game/run/encounter_stage.h"
#include "game/run/street_events.h"
#include "game/run/swipe_hint.h"
#include "game/strike/hazard.h"
#include "game/strike/slicer.h"
#include "game/strike/strike_player.h"
#include "game/strike/swipe_tracker.h"
#include "game/strike/weed_stalk.h"
#include "game/ui/swipe_line.h"
#include "game/voice/voice_director.h"
#include "game/world/day_world.h"
#include "game/world/street.h"
#include "game/world/walk_rig.h"

namespace {

// Turns what a swing touched into score, stick damage, finds, words and sounds. One swipe's tally
// lives in swipe_cuts_, swipe_clean_ and swipe_touched_: on_swipe_started_ clears it, the hit
// handlers add to it, and on_swipe_ended_ reads it to pick a summary or the whiff. The handlers
// change RunState first and then show the result through small helpers that do nothing when their
// target is absent. Spawned things leave through drop_entry, which forgets and queues the node but
// leaves the record in live_ to its caller.
constexpr const char* GUN_WORDS[] = {"Пиу!", "Пиу-пиу!", "Тыдыщ!"};
constexpr double AIR_CUT_SPEED = 1.0;  // screen heights per second
constexpr float AIR_CUT_RADIUS = 0.22f;
const glm::vec3 UP(0.0f, 1.0f, 0.0f);

}  // namespace

// Weight of a cut, used for the hands' impact and the vibration. A kind missing from the table
// gets 1.0, more than the heaviest listed one.
double DayDirector::heft(const std::string& kind) {
    static const std::pair<const char*, double> table[] = {{"grass_tuft", 0.15}, {"dandelion", 0.3}, {"nettle", 0.45},
                                                           {"reed", 0.5},        {"burdock", 0.8},  {"thistle", 0.9}};
    for (const auto& [k, v] : table)
        if (kind == k) return v;
    return 1.0;
}

std::string DayDirector::find_name(const std::string& kind) {
    static const std::pair<const char*, const char*> table[] = {
        {"tar", "Гудрон"}, {"soda", "Газировка"},  {"kvass", "Квас"},
        {"apple", "Яблоко"}, {"plantain", "Подорожник"}, {"water", "Вода без сиропа"}};
    for (const auto& [k, v] : table)
        if (kind == k) return v;
    return "Находка";
}

// The result tells whether the voice took the line. The said signal goes out first, so its
// listeners hear of the event even if there is no voice; in zen everything but "zen" is stopped
// before that.
bool DayDirector::say(const std::string& event, bool force) {
    if (is_zen() && event != "zen") return false;
    said.emit(event);
    VoiceDirector* v = voice.get();
    return v && v->say(event, force);
}

void DayDirector::sync_stick_() {
    RunState* r = run.get();
    if (!r || !slicer) return;
    // A fresh copy of the stick on each call, so tolerance_bonus is added once and does not pile
    // up: 20 degrees with a bonus of 5 give 25 however often this runs.
    StickStats stick = r->effective_stick();
    // An empty stick leaves the slicer and the hands with the one they had.
    if (stick.is_empty()) return;
    stick.tolerance_deg = stick.angle_tolerance_deg.value_or(RunState::BASE_ANGLE_DEG) + tolerance_bonus;
    slicer->stick = stick;
    if (StickRig* h = hands_()) h->set_stick(stick);
}

bool DayDirector::swap_to_spare() {
    RunState* r = run.get();
    // No swap in the middle of a spin, nor outside play.
    if (!r || !is_playing() || is_spinning()) return false;
    return r->next_spare();
}

bool DayDirector::can_vibrate() {
    if (RunState* r = run.get()) {
        // Read on each call, so switching the setting acts at once; a missing or non-boolean value
        // counts as on.
        const Dict v = r->setting("vibration");
        if (v.is_boolean() && !v.get<bool>()) return false;
    }
    // The platform is asked only while vibrate_ok_ is negative, then the answer is kept as 0 or 1.
    // Outside a browser it counts as able to vibrate.
    if (vibrate_ok_ < 0) vibrate_ok_ = !BrowserBridge::is_available() || BrowserBridge::has_vibrate() ? 1 : 0;
    return vibrate_ok_ == 1;
}

void DayDirector::vibrate_(int msec) {
    if (!can_vibrate()) return;
    if (Input* input = engine_services().input) input->vibrate_handheld(msec);
}

std::string DayDirector::find_for_need(const std::string& kind, double d) const {
    const RunState* r = run.get();
    // Sticks are never swapped, and neither is anything outside the day mode.
    if (!r || play_mode != "day" || kind.rfind(Pickup::STICK_PREFIX, 0) == 0) return kind;
    if (is_heal_find(kind) && r->burns == 0) {
        // With no burns a healing find would be wasted, so it turns into tar or soda by its place
        // on the road, not by a random roll: the same d gives the same find. At d = 10.3 the
        // number is 72, even, so tar; at 10.5 it is 73, so soda.
        const auto whole = static_cast<int64_t>(std::floor(7.0 * std::abs(d)));
        return whole % 2 == 0 ? "tar" : "soda";
    }
    // Boosts give way to healing from two burns up; with exactly one burn the find stays as
    // planned.
    if (is_boost_find(kind) && r->burns >= 3) return "apple";
    if (is_boost_find(kind) && r->burns == 2) return "plantain";
    return kind;
}

void DayDirector::fire_cues_() {
    // A lesson said into a meeting would be queued between the neighbour's lines: it waits,
    // and a spoken one also waits for the neighbour's goodbye, which needs a silent voice.
    const bool talking = mode == Mode::Encounter || mode == Mode::Bet || mode == Mode::Garden;
    const bool farewell = stage_ && stage_->bye_left() > 0.0;
    // spring_nettle_ spawns from inside this loop, so live_ may grow: the size is read again on
    // each pass, and entry refers to the record itself, not to its slot in the vector.
    for (size_t i = 0; i < live_.size() && !talking; ++i) {
        LiveThing& entry = *live_[i];
        // For a cue, burned means used up; one that lies ahead of the walker is left for a later
        // call.
        if (entry.item.type != "cue" || entry.burned || entry.d > distance) continue;
        // Skipped without being marked, so the cue is tried again on the next call.
        if (farewell && !entry.item.silent) continue;
        // Marked before the lateness test, so a cue held back too long is dropped for good, along
        // with its nettle and hint.
        entry.burned = true;
        if (distance - entry.d > CUE_LATE_M) continue;  // left behind: its moment has passed
        if (!entry.item.silent) say(entry.item.kind, true);
        if (entry.item.spring) spring_nettle_();
        if (entry.item.hint) hint_start_();
    }
    // These two run even during a meeting, as they stand outside the loop that talking stops.
    fork_line_();
    boss_sighting_();
}

// ---- Feedback: words, bursts, shakes, the hint, the stick rig ---------------------------------

void DayDirector::popup_(const std::string& text, const glm::vec3& at, const glm::vec3& color) {
    FxBank* bank = fx.get();
    // Zen shows no words at all; in the boss mode they come at BOSS_POPUP_SIZE.
    if (!bank || is_zen()) return;
    bank->popup(text, at, glm::vec4(color, 1.0f), mode == Mode::Boss ? BOSS_POPUP_SIZE : 1.0);
}

void DayDirector::burst_(const std::string& kind, const glm::vec3& at, const glm::vec3& dir) {
    if (FxBank* bank = fx.get()) bank->burst(kind, at, dir);
}

void DayDirector::shake_(double px) {
    if (JuiceFx* j = juice.get()) j->shake(px);
}

void DayDirector::hint_start_() {
    if (SwipeHint* h = hint.get()) h->start();
}

void DayDirector::hint_stop_() {
    if (SwipeHint* h = hint.get()) h->stop();
}

void DayDirector::hint_point_at_(Node3D* thing) {
    if (SwipeHint* h = hint.get()) h->point_at(thing);
}

bool DayDirector::is_spinning() const { return skills_ && skills_->is_spinning(); }

bool DayDirector::is_aiming() const {
    // A finger on the screen, a swing still playing and a spin each count as aiming on their own.
    return (tracker && tracker->is_active()) || (strike && strike->is_busy()) || is_spinning();
}

StickRig* DayDirector::hands_() const { return rig ? rig->get_stick_rig() : nullptr; }

void DayDirector::rig_impact_(double strength) {
    if (StickRig* h = hands_()) h->impact(strength);
}

void DayDirector::rig_kick_(double strength) {
    if (StickRig* h = hands_()) h->kick(strength);
}

void DayDirector::rig_break_() {
    if (StickRig* h = hands_()) h->break_stick();
}

void DayDirector::rig_rest_() {
    if (StickRig* h = hands_()) h->rest();
}

glm::vec3 DayDirector::rig_tip_() const {
    if (StickRig* h = hands_()) return h->get_tip_position();
    // Without hands the chips fly from in front of the eye.
    if (!rig) return glm::vec3(0.0f);
    return rig->get_global_position() + glm::vec3(0.2f, 1.1f, -0.8f);
}

// ---- Aim and swing ------------------------------------------------------------------------

void DayDirector::on_aim_started_(glm::vec2 pos) {
    idle_time_ = 0.0;
    if (aim_line) aim_line->begin(pos);
    if (skills_) skills_->on_touch(pos);
    // A swing still being played keeps the hands; only free hands follow the finger.
    if (StickRig* h = hands_(); h && !strike->is_busy()) h->follow(pos, 0.0);
    if (!first_swipe_ && is_playing()) {
        // The flag goes up before the line is spoken, so later touches do not repeat it.
        first_swipe_ = true;
        say("first_swipe", true);
    }
}

void DayDirector::on_aim_step_(glm::vec2, glm::vec2 p2, double) {
    idle_time_ = 0.0;
    if (aim_line) aim_line->add(p2);
}

void DayDirector::on_aim_cancelled_() { rig_rest_(); }

void DayDirector::on_swipe_started_(glm::vec2) {
    swipe_cuts_ = 0;
    swipe_clean_ = 0;
    // Cleared here and not in on_swipe_ended_, unlike the two counters.
    swipe_touched_ = false;
    if (events_) events_->on_swipe_started(strike->playing_touch());
}

void DayDirector::on_swing_started_(const std::vector<glm::vec3>& points, double lead, double pass_time) {
    // A running spin swings the hands itself.
    if (is_spinning()) return;
    if (StickRig* h = hands_()) h->swing(points, lead, pass_time);
}

void DayDirector::on_swipe_ended_() {
    rig_rest_();
    // swipe_point_ is where the latest stalk was cut, so the summary appears just above the end of
    // the mowing.
    const glm::vec3 at = swipe_point_ + glm::vec3(0.0f, 0.45f, 0.0f);
    // Clean cuts take precedence for the word on screen: 3 cuts with 2 clean show the clean line,
    // yet the "mow" remark below is still spoken, since it looks at the cuts alone. The whiff
    // needs a swipe without cuts that touched nothing else, such as a stone or a find.
    if (swipe_clean_ >= 2)
        popup_(str_printf("Под корень ×%d", swipe_clean_), at, POPUP_CLEAN);
    else if (swipe_cuts_ >= 3)
        popup_(str_printf("Покос ×%d", swipe_cuts_), at, POPUP_MOW);
    else if (swipe_cuts_ == 0 && !swipe_touched_ && is_playing())
        whiff_();
    if (swipe_cuts_ >= 3) say("mow");
    swipe_cuts_ = 0;
    swipe_clean_ = 0;
    // The street events judge a whole touch: StrikePlayer::touch_ended reaches them instead.
}

void DayDirector::whiff_() {
    // At most one whiff word per WHIFF_GAP.
    if (clock_ - whiff_at_ < WHIFF_GAP || !fx.get()) return;
    const double reach = slicer ? slicer->get_reach() : Slicer::DEFAULT_REACH;
    const double wx = walker_x_();
    WeedStalk* nearest = nullptr;
    double best = 1e30;
    for (const auto& entry : live_) {
        if (entry->item.type != "weed") continue;
        auto* weed = dynamic_cast<WeedStalk*>(entry->node.get());
        if (!weed || weed->is_felled() || weed->is_harmless()) continue;
        const double ahead = entry->d - distance;
        // Only a weed the swing could have reached counts as missed: between SLOW_NEAR and the
        // stick's reach ahead, and within 1.0 to either side of the walker. Of several, the
        // nearest ahead gets the word.
        if (ahead < SLOW_NEAR || ahead > reach || std::abs(entry->item.x - wx) > 1.0) continue;
        if (ahead < best) {
            best = ahead;
            nearest = weed;
        }
    }
    if (!nearest) return;
    // Stamped only when a word is shown, so swipes through empty air do not use up the gap.
    whiff_at_ = clock_;
    const glm::vec3 at =
        nearest->get_global_position() + glm::vec3(0.15f, static_cast<float>(0.7 * nearest->height), 0.0f);
    popup_("Мимо кассы", at, POPUP_BAD);
}

void DayDirector::on_air_cut_(glm::vec3 a, glm::vec3 b, double speed) {
    if (speed < AIR_CUT_SPEED) return;
    DayWorld* dw = day_world();
    if (!dw) return;
    // The stroke is laid flat on the ground, so the height of the swing does not affect which
    // grass it passes over.
    a.y = 0.0f;
    b.y = 0.0f;
    dw->cut_grass(a, b, AIR_CUT_RADIUS);
}

// ---- Hits ------------------------------------------------------------------------------------

void DayDirector::on_stalk_hit_(WeedStalk* stalk, const HitResult& result) {
    RunState* r = run.get();
    if (!stalk || !is_playing() || !r || !r->day_running) return;
    const LiveThing* entry = find_live(stalk);
    // Copied, not referenced: choose_fork_ below removes the bush records from live_, which would
    // leave entry dangling. A stalk without a record gets a default item, so no fork or hint
    // reacts to it.
    const StretchItem item = entry ? entry->item : StretchItem();
    const glm::vec3 point = result.point;
    switch (result.outcome) {
        case HitOutcome::Clean:
        case HitOutcome::Cut: {
            const bool clean = result.outcome == HitOutcome::Clean;
            swipe_cuts_ += 1;
            swipe_touched_ = true;
            if (clean) swipe_clean_ += 1;
            swipe_point_ = point;
            if (events_) events_->on_cut(stalk);
            // Scored before the effects, because the words below show the points gained.
            const int gained = r->add_cut(result);
            const double h = heft(stalk->kind);
            rig_impact_(h);
            // Light weeds do not vibrate: a grass_tuft at 0.15 is under the limit, a dandelion at
            // 0.3 gives 12 + 9 = 21 ms and a burdock at 0.8 gives 36 ms.
            if (h >= 0.3) vibrate_(static_cast<int>(12.0 + 30.0 * h));
            burst_("juice", point, result.swing_dir);
            burst_("leaves", point, result.swing_dir);
            // Points are shown only when some were gained; otherwise the word stands alone.
            if (result.bonus == "head") {
                burst_("fluff", point, UP);
                popup_(gained > 0 ? str_printf("Пух! +%d", gained) : std::string("Пух!"),
                       point + glm::vec3(0.0f, 0.25f, 0.0f), POPUP_CLEAN);
                say("fluff");
            }
            // A broken gun stays silent. The upper index 2 must follow the length of GUN_WORDS.
            // The rolls come from fun_rng_, so they do not shift the draws of rng_ that pick the
            // fork's paths.
            if (r->stick.id == "stick_gun" && !r->stick.is_stub && fun_rng_.randf() < GUN_WORD_CHANCE)
                popup_(GUN_WORDS[fun_rng_.randi_range(0, 2)], point + glm::vec3(0.15f, 0.55f, 0.0f), POPUP_FIND);
            if (clean) {
                popup_("Чистый срез!", point + glm::vec3(0.0f, 0.3f, 0.0f), POPUP_CLEAN);
                say("clean_cut");
            }
            // Exact matches, so a combo of 11 brings no remark.
            if (r->combo == 10 || r->combo == 25 || r->combo == 50) say(str_printf("combo_%d", r->combo));
            if (item.ends_hint) hint_stop_();
            // Comes last, as it drops both bushes, the one just cut included.
            if (item.type == "bush") choose_fork_(item.side < 0.0 ? -1 : 1);
            break;
        }
        case HitOutcome::Crack:
            // A crack is no cut but still a touch, so the swipe does not end as a whiff.
            swipe_touched_ = true;
            if (!result.notch.value_or(false)) popup_("Хрусь!", point + glm::vec3(0.12f, 0.3f, 0.0f), POPUP_CRACK);
            rig_kick_(0.4);
            // The voice is forced only when the weed belongs to a lesson.
            say("weak_hit", !item.lesson.empty());
            break;
        case HitOutcome::None:
            // No outcome, yet a finished side still counts as a touch and kicks the hands a
            // little.
            if (result.side_done.value_or(false)) {
                swipe_touched_ = true;
                rig_kick_(0.35);
            }
            break;
        case HitOutcome::Bounce:
            // Soda takes away the kick in the hands, but the combo is broken all the same.
            if (!r->has_buff("soda")) rig_kick_(1.0);
            r->break_combo();
            say("weak_hit", !item.lesson.empty());
            break;
    }
}

void DayDirector::on_hazard_hit_(Node3D* node, int) {
    // Set before the checks, so a hit that is then ignored still keeps the whiff word away.
    swipe_touched_ = true;
    RunState* r = run.get();
    auto* hazard = dynamic_cast<Hazard*>(node);
    if (!hazard || !is_playing() || !r || !r->day_running) return;
    const glm::vec3 at = hazard->get_global_position() + glm::vec3(0.0f, static_cast<float>(0.6 * hazard->top_height), 0.0f);
    // Reported for each kind of hazard, before the split into those that cost points and those
    // that cost the stick.
    if (events_) events_->on_noise(hazard);
    // Flowers and the gnome cost score and combo but do not wear the stick; the return keeps them
    // from the damage below.
    if (hazard->kind == "flowers" || hazard->kind == "gnome") {
        const bool gnome = hazard->kind == "gnome";
        const int penalty = static_cast<int>(gnome ? cfg.get_int("gnome_penalty", 100) : cfg.get_int("flowers_penalty", 50));
        r->add_score(-penalty);
        r->break_combo();
        burst_("leaves", at, UP);
        popup_(str_printf("−%d", penalty), at + glm::vec3(0.0f, 0.3f, 0.0f), POPUP_BAD);
        shake_(5.0);
        say(gnome ? "gnome_hit" : "flowers_hit");
        return;
    }
    // Rebar takes two points off the stick, anything else one. The returned word decides the
    // feedback, and only "stub" plays the break in the hands.
    const std::string outcome = r->damage_stick(hazard->kind == "rebar" ? 2 : 1);
    burst_("spark", at, UP);
    burst_("dust", at, UP);
    rig_kick_(1.4);
    if (outcome == "ok") {
        say("stone_hit");
    } else if (outcome == "stub") {
        rig_break_();
        burst_("chips", rig_tip_(), UP);
        say("stick_broken", true);
    } else if (outcome == "spare") {
        burst_("chips", rig_tip_(), UP);
        say("stick_broken", true);
    } else {
        // This branch also takes "gone": chips but no remark.
        burst_("chips", rig_tip_(), UP);
    }
    // Listeners learn the outcome before lose_day ends the day.
    stick_result.emit(outcome);
    if (outcome == "gone") r->lose_day("no_stick");
}

void DayDirector::on_pickup_hit_(Pickup* pickup) {
    swipe_touched_ = true;
    if (!pickup) return;
    // Taken now, because the pickup may be on its way out by the time the words are shown.
    const glm::vec3 at = pickup->get_global_position() + glm::vec3(0.0f, 0.5f, 0.0f);
    // The hint was pointing at this stick, so it is stopped before the stick disappears.
    if (pointed_stick_.get() == pickup) {
        pointed_stick_.reset();
        hint_stop_();
    }
    RunState* r = run.get();
    // With no day running the pickup gives nothing but is still removed below.
    if (r && r->day_running) {
        if (pickup->is_stick()) {
            const std::string id = pickup->stick_id();
            r->give_stick(id, "found");
            // A stick without a name is announced by the general word for a stick.
            const std::string name = r->stick_stats(id).name_ru;
            popup_(name.empty() ? std::string("Палка") : name, at, POPUP_FIND);
            say("find_stick", true);
        } else {
            r->apply_find(pickup->kind);
            popup_(find_name(pickup->kind), at, POPUP_FIND);
        }
    }
    // The pickup leaves the world with its live record.
    if (LiveThing* entry = find_live(pickup)) {
        forget_live_(entry);
        return;
    }
    pickup->queue_free();
}

// Destroys the record, so the caller's pointer is invalid afterwards. The return straight after
// the erase matters, as the erase invalidates the iterator.
void DayDirector::forget_live_(LiveThing* entry) {
    drop_entry(*entry);
    for (auto it = live_.begin(); it != live_.end(); ++it)
        if (it->get() == entry) {
            live_.erase(it);
            return;
        }
}

void DayDirector::on_level_up_(int) {
    RunState* r = run.get();
    // Silent outside a running day and in the Idle and Lost modes.
    if (!r || play_mode != "day" || mode == Mode::Idle || mode == Mode::Lost || !r->day_running) return;
    SfxBank::fire("level_up", 0.0, 0.0);
    say("level_up", true);
}

// ---- Dropping and clearing ---------------------------------------------------------------------

void DayDirector::drop_entry(LiveThing& entry) {
    if (Node3D* n = entry.node.get()) {
        // The key is read from the node, so the map entry goes while the node is still there.
        // Erasing the record from live_ is left to the caller.
        by_node_.erase(n->get_instance_id());
        n->queue_free();
    }
    entry.node.reset();
}

void DayDirector::remove_now_(Node* node) {
    Node* parent = node ? node->get_parent() : nullptr;
    if (!parent) return;
    // The parent hands over ownership here, so the node lives only as long as owned does.
    std::unique_ptr<Node> owned = parent->remove_child(node);
    SceneTree* tree = get_tree();
    if (!tree || !owned) return;  // freed right here
    // Out of the tree at once, freed at the end of the frame like any queued node.
    auto held = std::make_shared<std::unique_ptr<Node>>(std::move(owned));
    tree->call_deferred([held] { held->reset(); });
}

void DayDirector::clear_all_() {
    // Must run before live_.clear(), while the records still hold their nodes.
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
    fork_.reset();
    fork_timer_ = 0.0;
    clear_bet_();
    encounter_at_boundary_ = false;
    if (skills_) skills_->clear();
    if (turns) turns->clear();
    part_b_.reset();
    if (events_) events_->clear();
    clear_boss_();
    if (rig) rig->look_toward(rig->get_global_position(), 0.0);
    // The loop ends because remove_now_ detaches the child at once; nodes merely queued for
    // deletion would stay in the count until the end of the frame.
    if (things_)
        while (things_->get_child_count() > 0) remove_now_(things_->get_child(0));
    glints_.clear();
    hint_stop_();
    if (ColorRect* rect = blink_rect.get()) rect->hide();
    // Stops a blink under way; if its theme had not changed yet, it no longer will.
    blink_ = -1.0;
}

// ---- The day world's services ---------------------------------------------------------------

DayWorld* DayDirector::day_world() const { return dynamic_cast<DayWorld*>(world); }

Street* DayDirector::street_() const {
    // A DayWorld answers for its own street; any other world is searched for a child named Street,
    // and null means there is none.
    if (DayWorld* dw = day_world()) return dw->get_street();
    return world ? dynamic_cast<Street*>(world->find_child("Street", false)) : nullptr;
}

void DayDirector::world_set_progress_(double t) {
    if (DayWorld* dw = day_world()) dw->set_progress(t);
}

void DayDirector::world_set_theme_(const std::string& theme, bool immediate) {
    // The day world takes the theme when there is one; only without it is the street set directly.
    if (DayWorld* dw = day_world())
        dw->set_theme(theme, immediate);
    else if (Street* s = street_())
        s->set_theme(theme, immediate);
}

void DayDirector::world_center_(const glm::vec3& at) {
    if (Street* s = street_()) s->set_center(at);
}

void DayDirector::world_set_grass_density_(double value) {
    // Unlike the theme this has no fallback: without a DayWorld the call does nothing.
    if (DayWorld* dw = day_world()) dw->set_grass_density(static_cast<float>(value));
}
