// Encounters of DayDirector: the encounter page and its stage, presenting a meeting at a
// stretch end, what every answer does and costs, the services the street events shape the
// walk with, and the bet at the fence.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/encounter_page.h"
#include "game/run/encounter_stage.h"
#include "game/run/street_events.h"
#include "game/strike/hazard.h"
#include "game/strike/prim_kit.h"
#include "game/strike/slicer.h"
#include "game/strike/strike_player.h"
#include "game/strike/swipe_tracker.h"
#include "game/strike/weed_factory.h"
#include "game/strike/weed_stalk.h"
#include "game/world/walk_rig.h"

namespace {
constexpr double TWO_PI = 6.283185307179586;
// Orders items by distance along the walk, nearest first.
bool by_d(const StretchItem& a, const StretchItem& b) { return a.d < b.d; }

// The kiosk's answers: what is bought and what the hero says then.
struct Drink {
    // The answer's outcome string is the key; kind goes to RunState::buy, and line is spoken only
    // if that purchase succeeds.
    const char* outcome;
    const char* kind;
    const char* line;
};
constexpr Drink DRINKS[] = {{"buy_soda", "soda", "pickup_soda"}, {"buy_kvass", "kvass", "pickup_kvass"},
                            {"buy_water", "water", "kiosk"}};
// Null means the outcome is no drink, and on_encounter_chosen_ goes on to its next case.
const Drink* drink_for(const std::string& outcome) {
    for (const Drink& d : DRINKS)
        if (outcome == d.outcome) return &d;
    return nullptr;
}
}  // namespace

EncounterPage* DayDirector::encounter_page() const { return page_.get(); }

// May be called again with another page or with null. The stage, the events and their listeners
// are made on the first call only, while the page is replaced each time.
void DayDirector::bind_encounter_page(EncounterPage* page) {
    const bool first = stage_ == nullptr;
    // Binding the same page twice must not connect it twice, or one answer would be handled two
    // times.
    if (page && page_.get() != page) {
        page->chosen.connect(this, [this](std::string id, std::string outcome) { on_encounter_chosen_(id, outcome); });
    }
    page_ = Handle<EncounterPage>(page);
    if (first) {
        stage_ = add_child(std::make_unique<EncounterStage>());
        stage_->setup(this);
        events_ = add_child(std::make_unique<StreetEvents>());
        events_->setup(this, stage_);
        events_->finished.connect(this, [this](std::string id, std::string result) { on_event_finished_(id, result); });
        // The director's own planning after the stage's stretch_started listener.
        stretch_started.connect(this, &DayDirector::plan_encounter_);
        fork_taken.connect(this, [this](int side, std::string path) { plan_encounter_at_fork_(side, path); });
    }
    stage_->bind_panel(page);
}

// Without a page the cost is 0.
int DayDirector::encounter_cost(const std::string& id, const std::string& outcome) const {
    EncounterPage* p = page_.get();
    return p ? p->cost_of(id, outcome) : 0;
}

// With no page or an unknown id nothing changes and the walk goes on. Otherwise the walk stops
// here until on_encounter_chosen_ receives the answer.
void DayDirector::present_encounter(const std::string& id) {
    EncounterPage* p = page_.get();
    if (!p || !p->has_encounter(id)) return;
    // A meeting presented during another one keeps the first return mode; storing Encounter would
    // lose where the walk came from.
    if (mode != Mode::Encounter) return_mode_ = mode;
    mode = Mode::Encounter;
    rig->speed = 0.0;
    rig_rest_();
    // A swipe under way is finished before touch is switched off; the answer switches touch on
    // again.
    if (tracker->is_active()) tracker->finish();
    tracker->set_touch_enabled(false);
    if (stage_) {
        const double stop = stage_->begin(id);
        // Clears from one unit behind the walker to a little past the stage's stop, so no ordinary
        // weed or hazard stands in the scene.
        clear_strip(distance - 1.0, stop + CLEAR_PAST_STOP);
    }
    p->present(id, stage_ != nullptr);
    encounter_shown.emit(id);
}

// Makes the lane start where the walker really is. With points at 3, 8 and 15, the walker at 10
// and lane_x 0.4, the lane becomes (10, 0.4) followed by the point at 15.
void DayDirector::cut_lane_at_walker_() {
    lane_.erase(std::remove_if(lane_.begin(), lane_.end(), [this](const LanePoint& p) { return p.d <= distance; }),
                lane_.end());
    lane_.insert(lane_.begin(), LanePoint{distance, rig->lane_x});
    planned_tail_.reset();
    calmed_tail_.reset();
}

void DayDirector::on_encounter_chosen_(const std::string& id, const std::string& outcome) {
    // Answers count only while a meeting is open, so a repeated one has no second effect.
    if (mode != Mode::Encounter) return;
    tracker->set_touch_enabled(true);
    cut_lane_at_walker_();
    RunState* r = run.get();
    if (outcome == "bonus_clean") {
        tolerance_bonus += cfg.get_real("bonus_clean_deg", 5.0);
        sync_stick_();
        say("encounter_grandpa", true);
    } else if (outcome == "swap_stick") {
        swap_stick_();
    } else if (const Drink* drink = drink_for(outcome)) {
        // If the purchase fails nothing is said, but the meeting still ends and counts as a deed
        // below.
        if (r && r->buy(drink->kind)) say(drink->line, true);
    } else if (outcome == "buy_stick") {
        buy_stick_(id);
    }
    if (r && !id.empty()) r->add_deed(RunState::XP_MEETING);
    std::string kind;
    if (EncounterPage* p = page_.get()) kind = p->npc_kind(id);
    // Read before release, so that the lane hold below uses the stop of this meeting. Without a
    // stage the walker's own distance stands in.
    const double stop = stage_ ? stage_->stop_d() : distance;
    if (stage_) stage_->release(outcome);
    encounter_done.emit(id, outcome);
    // The bet takes over the mode here; end_bet_ calls after_encounter_ later, so return_mode_
    // must stay untouched until then.
    if (outcome == "start_bet") {
        start_bet_();
        return;
    }
    // Keeps the walker on the middle line until past the set: a stop at 12 with a stop_before of
    // 1.5 holds the lane until 13.9.
    if (EncounterStage::is_set(kind)) hold_lane(stop + EncounterStage::stop_before(kind) + 0.4, 0.0);
    if (events_ && events_->start(id, outcome)) {
        mode = Mode::Garden;
        rig->speed = 0.0;
        return;  // the raid ends through event_over
    }
    after_encounter_();
}

// The common way out of a meeting, a bet and a garden event. The modes that are themselves
// interruptions are not returned to; they become Walk.
void DayDirector::after_encounter_() {
    mode = (return_mode_ == Mode::Encounter || return_mode_ == Mode::Bet || return_mode_ == Mode::Garden)
               ? Mode::Walk
               : return_mode_;
    // A meeting at the stretch boundary held back the next stretch, which begins now. The flag is
    // cleared first, so it cannot start another stretch on a later exit, and Walk is set before
    // begin_stretch_ so that call has the last word on the mode.
    if (encounter_at_boundary_) {
        encounter_at_boundary_ = false;
        mode = Mode::Walk;
        begin_stretch_(stretch + 1);
    }
}

// Only adds experience, for "won" or "clean"; the mode is restored by event_over.
void DayDirector::on_event_finished_(const std::string&, const std::string& result) {
    if (RunState* r = run.get(); r && (result == "won" || result == "clean")) r->add_deed(RunState::XP_EVENT_WON);
}

// Sells the strongest stick on offer that the player does not own yet. Nothing is spoken or
// charged if all are owned or the coins do not suffice.
void DayDirector::buy_stick_(const std::string& id) {
    RunState* r = run.get();
    if (!r) return;
    const int price = encounter_cost(id, "buy_stick");
    // A stub in hand does not count as owned, so the same stick can be bought again whole. Spares
    // count whatever their state.
    auto owned = [r](const std::string& sid) {
        if (r->has_stick() && r->stick.id == sid && !r->stick.is_stub) return true;
        for (const StickStats& s : r->spare_sticks)
            if (s.id == sid) return true;
        return false;
    };
    std::string best;
    // Below zero, so that even a stick of power 0 can be chosen.
    double best_power = -1.0;
    std::vector<std::string> sold = cfg.get_names("sold_sticks");
    // The built-in list applies only when the key is absent; a key set to an empty list means
    // nothing is for sale.
    if (sold.empty() && !cfg.has("sold_sticks")) sold = {"stick_gun", "wooden_sword", "ski_pole"};
    for (const std::string& sid : sold) {
        if (owned(sid)) continue;
        const double power = r->stick_stats(sid).power;
        // Strictly greater: of two equally strong sticks the one earlier in the list wins.
        if (power > best_power) {
            best_power = power;
            best = sid;
        }
    }
    // The order matters: coins are spent only once there is a stick to give.
    if (best.empty() || !r->spend_coins(price)) return;
    r->give_stick(best, "bought");
    say("find_stick", true);
}

void DayDirector::swap_stick_() {
    RunState* r = run.get();
    if (!r) return;
    // Taken before the swap, because afterwards r->stick is no longer the old one. Empty hands
    // count as power 0.
    const double before = r->has_stick() ? r->stick_stats(r->stick.id).power : 0.0;
    std::vector<std::string> pool;
    // The stick in hand is left out, so a swap always brings a different id.
    for (const std::string& sid : r->stick_ids())
        if (!r->has_stick() || sid != r->stick.id) pool.push_back(sid);
    // The random index below needs at least one entry; with none its range would run from 0 to -1.
    if (pool.empty()) return;
    const std::string pick = pool[static_cast<size_t>(rng_.randi_range(0, static_cast<int>(pool.size()) - 1))];
    r->swap_stick(pick);
    // Equal power counts as a bad swap: from 1.2 to 1.2 gives "swap_bad".
    say(r->stick_stats(pick).power > before ? "swap_good" : "swap_bad", true);
}

// ---- Services for the street events -------------------------------------------------------

void DayDirector::clear_strip(double from_d, double to_d, double beyond_x) {
    // One test serves both the queued items and those already in the world. Both ends of the strip
    // are included.
    auto in_strip = [&](const StretchItem& it) {
        // The tutorial's own weeds and flowers are its lessons: a meeting before them keeps them.
        if ((it.type != "weed" && it.type != "hazard") || it.scripted) return false;
        if (it.d < from_d || it.d > to_d) return false;
        // The sign of beyond_x picks the side: 0.5 clears only x of 0.5 and more, -0.5 only x of
        // -0.5 and less, and 0 the whole width.
        if (beyond_x > 0.0 && it.x < beyond_x) return false;
        if (beyond_x < 0.0 && it.x > beyond_x) return false;
        return true;
    };
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), in_strip), queue_.end());
    // Closes the gaps in place and keeps the order. If B of A, B, C is dropped, C moves to slot 1
    // and the resize leaves two. An entry goes through drop_entry before its slot is reused.
    size_t kept = 0;
    for (size_t i = 0; i < live_.size(); ++i) {
        if (in_strip(live_[i]->item)) {
            drop_entry(*live_[i]);
            continue;
        }
        if (kept != i) live_[kept] = std::move(live_[i]);
        ++kept;
    }
    live_.resize(kept);
}

void DayDirector::add_items(const std::vector<StretchItem>& items) {
    for (const StretchItem& it : items) queue_.push_back(it);
    // Keeps the queue in order of distance; being stable, it leaves new items behind queued ones
    // at the same distance.
    std::stable_sort(queue_.begin(), queue_.end(), by_d);
}

// Replaces the lane up to until_d with an ease to x and a straight run; later points stay. From
// distance 10 and lane_x 0.6, holding x 0 until 14 gives (10, 0.6), (11.2, 0), (14, 0). For a
// short hold the ease ends 0.05 before until_d. The points stay in order only if until_d lies more
// than 0.05 ahead of the walker.
void DayDirector::hold_lane(double until_d, double x) {
    lane_.erase(std::remove_if(lane_.begin(), lane_.end(), [&](const LanePoint& p) { return p.d <= until_d; }),
                lane_.end());
    const std::vector<LanePoint> head = {{distance, rig->lane_x}, {std::min(distance + 1.2, until_d - 0.05), x},
                                         {until_d, x}};
    lane_.insert(lane_.begin(), head.begin(), head.end());
    planned_tail_.reset();
    calmed_tail_.reset();
}

// The score stops at 0 but the popup shows the full fine: 5 points off a score of 3 leaves 0 and
// shows −5. The combo breaks too; zero or negative points do nothing.
void DayDirector::fine(int points, const glm::vec3& at) {
    RunState* r = run.get();
    if (!r || points <= 0) return;
    r->score = std::max(0, r->score - points);
    r->score_changed.emit();
    r->break_combo();
    popup_(str_printf("−%d", points), at, POPUP_BAD);
}

void DayDirector::event_over(double fence_z) {
    // Ends a garden event once; a call in any other mode is ignored.
    if (mode != Mode::Garden) return;
    // Distance is negated z, so a fence at z -20 holds the middle lane until 20.6.
    hold_lane(-fence_z + 0.6, 0.0);
    after_encounter_();
}

// ---- The bet at the fence -----------------------------------------------------------------

double DayDirector::bet_row() const {
    // How far ahead the front of the bet's weeds stands: a reach of 1.5 gives 0.75, with limits
    // for very short and very long blades.
    const double reach = slicer ? slicer->get_reach() : Slicer::DEFAULT_REACH;
    return std::clamp(reach - 0.75, 0.55, 1.05);
}

// Empty means there is no stick to win, either because none is configured or because the player
// has it in the shed, among the day's sticks, whole in hand or as a spare. end_bet_ then pays
// coins instead.
std::string DayDirector::bet_reward() const {
    RunState* r = run.get();
    const std::string id = cfg.get_string("bet_reward_stick", "ski_pole");
    if (!r || id.empty()) return {};
    if (std::find(r->shed.begin(), r->shed.end(), id) != r->shed.end()) return {};
    if (std::find(r->day_sticks.begin(), r->day_sticks.end(), id) != r->day_sticks.end()) return {};
    if (r->has_stick() && r->stick.id == id && !r->stick.is_stub) return {};
    for (const StickStats& s : r->spare_sticks)
        if (s.id == id) return {};
    return id;
}

void DayDirector::start_bet_() {
    mode = Mode::Bet;
    rig->speed = 0.0;
    bet_left_ = cfg.get_real("bet_sec", 30.0);
    bet_wave_ = 0;
    // Must be set before the fence and the wave are built, since both are placed relative to it.
    bet_origin_ = rig->get_position();
    build_bet_fence_();
    spawn_bet_wave_();
    say("bet_start", true);
}

void DayDirector::build_bet_fence_() {
    if (!things_) return;
    auto fence = std::make_unique<Node3D>("BetFence");
    fence->set_position(bet_origin_);
    // The back row stands one unit behind the front of the weeds.
    const float far = static_cast<float>(bet_row() + 1.0);
    // Nine boards 0.23 apart run from x -0.92 to 0.92, every second one slightly darker.
    for (int i = 0; i < 9; ++i) {
        const glm::vec3 paint = i % 2 == 0 ? BET_PAINT : BET_PAINT * 0.88f;
        PrimKit::add(fence.get(), PrimKit::box(), paint,
                     PrimKit::place(glm::vec3(-0.92f + 0.23f * i, 0.3f, -far), glm::vec3(0.14f, 0.6f, 0.03f)));
    }
    // Five boards on each side come back from the far row towards the walker, 0.25 apart.
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i < 5; ++i)
            PrimKit::add(fence.get(), PrimKit::box(), BET_PAINT * 0.94f,
                         PrimKit::place(glm::vec3(side * 0.95f, 0.3f, -(far - 0.25f * (i + 1))),
                                        glm::vec3(0.03f, 0.6f, 0.14f)));
    bet_nodes_.emplace_back(things_->add_child(std::move(fence)));
}

void DayDirector::spawn_bet_wave_() {
    // Counted even when nothing can be placed. A bet without weeds then runs through its waves in
    // step_bet_ and ends as won, rather than never ending.
    bet_wave_ += 1;
    if (!things_) return;
    const double row = bet_row();
    // Depth is measured beyond the row, away from the walker, hence the minus on z.
    auto spot = [&](double x, double depth) {
        return bet_origin_ + glm::vec3(static_cast<float>(x), 0.0f, static_cast<float>(-(row + depth)));
    };
    for (const BetSpot& s : BET_WAVE) {
        auto weed = WeedFactory::make(s.kind);
        if (!weed) continue;
        weed->set_position(spot(s.x, s.depth));
        weed->set_rotation(glm::vec3(0.0f, static_cast<float>(rng_.randf() * TWO_PI), 0.0f));
        WeedStalk* w = things_->add_child(std::move(weed));
        grow(w);
        // Kept in two lists: bet_weeds_ decides when the wave is down, bet_nodes_ what has to be
        // removed.
        bet_weeds_.emplace_back(w);
        bet_nodes_.emplace_back(w);
    }
    // The last wave has two stones, earlier ones have one. The spot shifts with the wave: wave 1
    // takes index 1, wave 2 index 2, and a second stone takes the next index, wrapping at 3, so
    // the two never share one.
    const int stones = bet_wave_ >= BET_WAVES ? 2 : 1;
    for (int i = 0; i < stones; ++i) {
        const BetSpot& s = BET_STONES[static_cast<size_t>((i + bet_wave_) % 3)];
        auto stone = Hazard::make("stone");
        if (!stone) continue;
        stone->set_position(spot(s.x, s.depth));
        bet_nodes_.emplace_back(things_->add_child(std::move(stone)));
    }
}

void DayDirector::clear_bet_wave_() {
    // The fence is spared by its node name, as it serves every wave; clear_bet_ removes it with
    // the rest.
    for (const Handle<Node3D>& h : bet_nodes_)
        if (Node3D* n = h.get(); n && n->get_name() != "BetFence") remove_now_(n);
    // Drops the handles that no longer resolve; the fence's stays for the final cleanup.
    bet_nodes_.erase(std::remove_if(bet_nodes_.begin(), bet_nodes_.end(), [](const Handle<Node3D>& h) { return !h.get(); }),
                     bet_nodes_.end());
    bet_weeds_.clear();
}

void DayDirector::clear_bet_() {
    for (const Handle<Node3D>& h : bet_nodes_)
        if (Node3D* n = h.get()) remove_now_(n);
    bet_nodes_.clear();
    bet_weeds_.clear();
    bet_wave_ = 0;
    bet_left_ = 0.0;
}

void DayDirector::step_bet_(double delta) {
    rig->speed = 0.0;
    bet_left_ -= delta;
    int standing = 0;
    for (const Handle<WeedStalk>& h : bet_weeds_)
        if (WeedStalk* w = h.get(); w && !w->is_harmless()) ++standing;
    // Checked before the clock, so felling the last weed in the very step the time runs out still
    // counts. The time is not refilled between waves.
    if (standing == 0) {
        if (bet_wave_ >= BET_WAVES) {
            end_bet_(true);
        } else {
            clear_bet_wave_();
            spawn_bet_wave_();
        }
        return;
    }
    if (bet_left_ <= 0.0) end_bet_(false);
}

void DayDirector::end_bet_(bool won) {
    // The field is emptied first, whatever the result. Without a run there is no reward, but the
    // words and the signal still come.
    clear_bet_();
    RunState* r = run.get();
    if (won) {
        if (r) {
            const std::string stick = bet_reward();
            if (!stick.empty())
                r->give_stick(stick, "bet");
            else
                r->add_coins(static_cast<int>(cfg.get_int("bet_reward_coins", 25)));
            r->add_deed(RunState::XP_BET_WON);
        }
        say("bet_won", true);
    } else {
        say("bet_lost", true);
    }
    // Listeners hear the result while the mode is still Bet; after_encounter_ changes it next.
    bet_finished.emit(won);
    after_encounter_();
}
