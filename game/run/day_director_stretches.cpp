// Stretches of DayDirector: plans into the queue and the lane, spawning ahead, growing in,
// freeing behind, the stretch begin and end, the par, scoring and the report, the won and
// the lost day, and the planning of boundary encounters on straight days.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/camera_3d.h"
#include "game/items/pickup.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/day_route.h"
#include "game/run/day_turns.h"
#include "game/run/street_events.h"
#include "game/run/encounter_page.h"
#include "game/run/encounter_stage.h"
#include "game/run/head_turn.h"
#include "game/run/stretch_builder.h"
#include "game/ui/encounter_panel.h"
#include "game/strike/hazard.h"
#include "game/strike/hogweed_boss.h"
#include "game/strike/swipe_tracker.h"
#include "game/strike/weed_factory.h"
#include "game/strike/weed_stalk.h"
#include "game/world/npc.h"
#include "game/world/npc_builder.h"
#include "game/world/walk_rig.h"

namespace {
constexpr double TWO_PI = 6.283185307179586;

// Compares distance alone. With std::stable_sort, items at the same d keep the order they were
// queued in.
bool by_d(const StretchItem& a, const StretchItem& b) { return a.d < b.d; }

// Rounds half away from zero.
int round_half_away(double x) { return static_cast<int>(x < 0.0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5)); }
}  // namespace

bool DayDirector::has_boss_() const { return cfg.get_bool("boss", false); }

// A fork closes each run of `fork_every` stretches: with 3, index 2 gives (2 + 1) % 3 == 0 and is
// due, index 1 is not. Zero or a negative value turns forks off before the modulo is reached, and
// the last stretch has none because there is nothing to walk into after it.
bool DayDirector::fork_due_(int index) const {
    const int64_t every = cfg.get_int("fork_every", 3);
    return !route_ && every > 0 && cfg.get_names("fork_paths").size() >= 2 && index + 1 < stretch_count() &&
           (index + 1) % every == 0;
}

// Builds a plan without queueing it; take_plan_ does that. The lane starts where the previous one
// ended, unless a resume left its own start x, which is used up by the first build. The start is
// kept in built_lane_x_, so callers must copy it before the next build overwrites it.
StretchPlan DayDirector::build_plan_(int index, double d0) {
    BuildOptions opts;
    opts.fork = fork_due_(index);
    opts.lane_x = resume_lane_x_ ? *resume_lane_x_ : lane_tail_();
    resume_lane_x_.reset();
    built_lane_x_ = opts.lane_x;
    if (path_left_ > 0 && has_path_) {
        opts.path = path_;
        opts.theme = path_.get_string("theme", "dacha");
    }
    opts.force_stick = has_boss_() && index == stretch_count() - 1;
    // On a village day the path and theme set above are replaced street by street in way_opts_.
    StretchPlan plan = route_ ? village_plan_(index, d0, opts) : StretchBuilder::build(cfg, index, d0, day_seed, opts);
    calm_for_boss_(plan, index);
    return plan;
}

// Plans the stretch after the current one early and puts it into the queue and the lane.
// begin_stretch_ sees next_built_ and adopts the stored plan, so its items are not queued twice.
void DayDirector::build_next_() {
    next_plan_ = build_plan_(stretch + 1, stretch_end_);
    next_lane_x_ = built_lane_x_;
    next_built_ = true;
    take_plan_(next_plan_);
}

void DayDirector::take_plan_(const StretchPlan& plan) {
    // spawn_ahead_ needs the queue ordered by d. Appending keeps that when the plan starts at or
    // past the queue's tail; a plan starting at 48 behind a tail at 50 forces a sort. The test
    // looks only at the plan's first item, so a plan must come already ordered.
    const bool in_order = queue_.empty() || plan.items.empty() || plan.items.front().d >= queue_.back().d;
    for (const StretchItem& item : plan.items) queue_.push_back(item);
    if (!in_order) std::stable_sort(queue_.begin(), queue_.end(), by_d);
    walk_lane_(plan.lane, plan.items);
    if (lane_.size() > static_cast<size_t>(LANE_KEEP_POINTS))
        lane_.erase(lane_.begin(), lane_.end() - LANE_KEEP_POINTS);
}

// In the wide view the walker follows a calmed copy of the lane, while the planned end is
// remembered apart from it. lane_tail_ hands that planned x to the next build, so calming one
// stretch does not shift where the next is planned from.
void DayDirector::walk_lane_(const Lane& lane, const std::vector<StretchItem>& items) {
    if (lane.empty()) return;
    if (!wide_view()) {
        lane_.insert(lane_.end(), lane.begin(), lane.end());
        planned_tail_.reset();
        return;
    }
    const double limit = head ? head->get_limit_deg() : HeadTurn::LIMIT_DEG;
    const Lane calm = StretchBuilder::calm_lane(lane, items, StretchBuilder::WIDE_LANE_KEEP, limit);
    lane_.insert(lane_.end(), calm.begin(), calm.end());
    planned_tail_ = lane.back().x;
    if (!calm.empty()) calmed_tail_ = calm.back();
}

double DayDirector::lane_tail_() const {
    if (lane_.empty()) return 0.0;
    const LanePoint& last = lane_.back();
    // Exact comparison works here because calmed_tail_ is a copy of the very point appended to
    // lane_. Once other points follow it the match fails, and the real last x is used.
    if (planned_tail_ && calmed_tail_ && last.d == calmed_tail_->d && last.x == calmed_tail_->x) return *planned_tail_;
    return last.x;
}

// Makes `index` the current stretch: the run state first, then the plan, then the offers and the
// boss queued at its end. stretch_end_ must be set before any of those, since they are placed from
// it. The signal goes out last, when the queue already holds them.
void DayDirector::begin_stretch_(int index) {
    stretch = index;
    if (head) head->calibrate();
    RunState* r = run.get();
    if (r) {
        r->begin_stretch(index);
        if (is_zen() && index >= 1) r->bank_zen();
    }
    const double d0 = index * stretch_m();
    // Both branches leave the plan's items in the queue: a plan built ahead was taken by
    // build_next_, a fresh one is taken here.
    if (next_built_) {
        plan_ = next_plan_;
        plan_lane_x_ = next_lane_x_;
    } else {
        plan_ = build_plan_(index, d0);
        plan_lane_x_ = built_lane_x_;
        take_plan_(plan_);
    }
    next_built_ = false;
    next_plan_ = StretchPlan();
    stretch_end_ = d0 + stretch_m();
    // Village stretches take their theme and path from the street, so the path countdown and the
    // theme call below are skipped.
    if (route_) {
        begin_village_stretch_(index);
        return;
    }

    // Counts down after the plan is taken, so a plan built just above still sees the path on its
    // last stretch. Going from 1 to 0 forgets the path, and later builds fall back to the plain
    // day.
    if (path_left_ > 0) {
        path_left_ -= 1;
        if (path_left_ == 0) {
            has_path_ = false;
            path_ = PathConfig();
            path_id.clear();
        }
    }
    fork_.reset();
    if (fork_due_(index)) offer_fork_(stretch_end_);

    if (has_boss_() && index == stretch_count() - 1) {
        StretchItem boss;
        boss.type = "boss";
        boss.kind = "hogweed";
        boss.x = 0.0;
        // The boss stands beyond the end of the last stretch, because the fight opens only when
        // on_stretch_end_ is reached.
        boss.d = stretch_end_ + BOSS_AHEAD;
        boss.cluster = -1;
        const bool in_order = queue_.empty() || queue_.back().d <= boss.d;
        queue_.push_back(boss);
        if (!in_order) std::stable_sort(queue_.begin(), queue_.end(), by_d);
    }
    // The theme passed on is the one for two stretches ahead: beginning stretch 0 asks for stretch
    // 2. After the countdown path_left_ is the number of path stretches still to come, so the
    // path's theme applies only when at least two remain.
    const std::string theme =
        path_left_ >= 2 && has_path_ ? path_.get_string("theme", "dacha") : StretchBuilder::theme_for(cfg, index + 2);
    world_set_theme_(theme, false);
    stretch_started.emit(index);
}

// Decides what follows a finished stretch: the boss fight, the end of the day, a talk, or the next
// stretch straight away. Scoring comes before begin_stretch_, since the report reads `stretch` and
// plan_, which that call replaces.
void DayDirector::on_stretch_end_() {
    const bool last = stretch + 1 >= stretch_count();
    if (last) {
        // On a boss day the fight starts here; the stretch is scored when the boss falls.
        if (has_boss_()) {
            start_boss_();
            return;
        }
        score_stretch_();
        finish_day_();
        return;
    }
    score_stretch_();
    std::string id = encounter_next_;
    // Taken and cleared at once, so a meeting planned for this boundary cannot come up again at
    // the next one.
    encounter_next_.clear();
    // With a stage the pick was already made in plan_encounter_, and an empty id means no meeting.
    // Only without a stage is it made here.
    if (id.empty() && !stage_) id = pick_encounter_();
    if (StreetEvents::is_untalked(id)) {
        // The geese play out during the walk (placed when they were planned).
        last_encounter_ = stretch;
        begin_stretch_(stretch + 1);
        return;
    }
    if (EncounterPage* p = page_.get(); p && !id.empty() && p->has_encounter(id)) {
        last_encounter_ = stretch;
        // The next stretch is not begun on this path; the flag marks that the walk stands at a
        // boundary while the encounter runs.
        encounter_at_boundary_ = true;
        present_encounter(id);
        return;
    }
    begin_stretch_(stretch + 1);
}

int DayDirector::stretch_par() const { return par_of(plan_); }

// Only weeds count towards the par. The floor of 10 means a stretch with few weeds, or none, still
// asks for some points.
int DayDirector::par_of(const StretchPlan& plan) {
    int worth = 0;
    for (const StretchItem& item : plan.items)
        if (item.type == "weed") worth += weed_points(item.kind);
    return std::max(10, round_half_away(worth * RunState::STAR_PAR_SHARE));
}

// The run state's counters cover the whole day. These snapshots let make_report_ give the
// stretch's share: 12 cuts here and 20 at the end report as 8.
void DayDirector::take_report_baselines_() {
    RunState* r = run.get();
    base_cuts_ = r ? r->cuts : 0;
    base_clean_ = r ? r->clean_cuts : 0;
    base_coins_ = r ? r->coins : 0;
    report_best_combo_ = 0;
}

// Scores only a running "day" walk. Forgiven burns are healed before the run state scores the
// stretch, and the amount is zeroed so it is not healed again at the next end.
void DayDirector::score_stretch_() {
    RunState* r = run.get();
    if (!r || play_mode != "day" || !r->day_running) return;
    if (forgive_burns_ > 0) r->heal(forgive_burns_);
    forgive_burns_ = 0;
    const int stars = r->score_stretch(stretch_par());
    stretch_report.emit(make_report_(stars));
}

// Builds the report from differences against the baselines and then moves the baselines forward.
// Calling it twice for one stretch would give zero cuts and coins the second time.
StretchReport DayDirector::make_report_(int stars) {
    RunState* r = run.get();
    StretchReport rep;
    rep.index = stretch;
    rep.stars = stars;
    rep.par = stretch_par();
    if (r) {
        rep.cut = r->cuts - base_cuts_;
        rep.clean = r->clean_cuts - base_clean_;
        rep.best_combo = report_best_combo_;
        rep.coins = r->coins - base_coins_;
        rep.pocket = r->coins;
        if (r->has_stick()) {
            rep.stick.id = r->stick.id;
            rep.stick.name = r->stick.name_ru.empty() ? std::string("Палка") : r->stick.name_ru;
            rep.stick.stub = r->stick.is_stub;
        } else {
            rep.stick.name = "Палка";
        }
        rep.stick.hp = r->stick_hp;
        // Kept at 1 or more, so a reader can divide hp by it even when the stick's durability is
        // zero.
        rep.stick.durability = std::max(1, r->stick_durability());
        // The run state's own record of the scored stretch wins over the par computed above, so
        // points and par in the report come from the same scoring.
        if (r->last_stretch) {
            rep.points = r->last_stretch->points;
            rep.burned = r->last_stretch->burned;
            rep.par = r->last_stretch->par;
        }
    }
    if (rep.points < rep.par) rep.why.push_back(str_printf("Очков %d из %d нужных.", rep.points, rep.par));
    if (rep.burned > 0) rep.why.push_back("Обжёгся — без третьей звезды.");
    take_report_baselines_();
    return rep;
}

// The mode changes before the signal, so listeners already see a finished day.
void DayDirector::finish_day_() {
    mode = Mode::Done;
    tracker->set_touch_enabled(false);
    hint_stop_();
    rig_rest_();
    day_finished.emit();
}

void DayDirector::on_day_lost_(const std::string&) {
    if (mode == Mode::Idle) return;
    // Set before the pages are closed, so anything they trigger while closing finds the day
    // already lost.
    mode = Mode::Lost;
    rig->speed = 0.0;
    rig->look_toward(rig->get_global_position(), 0.0);
    tracker->set_touch_enabled(false);
    hint_stop_();
    // Hiding the page drops an open dialogue without an answer.
    if (EncounterPanel* page = encounter_panel.get()) page->set_visible(false);
    // Aborting the stage's page drops the dialogue and its hold on the voice.
    if (EncounterPage* p = page_.get()) p->abort();
    say(is_daily() ? "daily_end_fail" : "day_end_fail", true);
}

// ---- Spawning, growing, freeing -----------------------------------------------------------

void DayDirector::spawn_ahead_() {
    const double horizon = distance + cfg.get_real("spawn_ahead_m", 24.0);
    // Stops at the first item past the horizon, which is right only while the queue is sorted. At
    // distance 30 with the default 24 m, items at 50 and 54 appear and one at 54.1 waits.
    while (!queue_.empty() && queue_.front().d <= horizon) {
        const StretchItem item = queue_.front();
        queue_.pop_front();
        spawn_item(item);
    }
}

// Turns a planned item into a node under things_ and a LiveThing entry. Null does not always mean
// nothing happened: a cue has no node, yet its entry joins live_. An unknown type, or an onlooker
// kind that is not a person, is dropped without an entry.
Node3D* DayDirector::spawn_item(const StretchItem& item) {
    if (!things_) return nullptr;
    std::unique_ptr<Node3D> made;
    if (item.type == "weed") {
        made = WeedFactory::make(item.kind, item.variant);
    } else if (item.type == "hazard") {
        made = Hazard::make(item.kind);
    } else if (item.type == "pickup") {
        made = Pickup::make(find_for_need(item.kind, item.d));
    } else if (item.type == "bush") {
        made = make_bush(item.side < 0.0 ? -1 : 1, item.label);
    } else if (item.type == "npc") {
        made = make_onlooker_(item);
    } else if (item.type == "cue") {
        auto entry = std::make_unique<LiveThing>();
        entry->item = item;
        entry->d = item.d;
        live_.push_back(std::move(entry));
        return nullptr;
    } else if (item.type == "boss") {
        made = make_boss_();
    }
    if (!made) return nullptr;

    // The walk runs towards negative z, so distance along it becomes -d.
    made->set_position(glm::vec3(static_cast<float>(item.x), 0.0f, static_cast<float>(-item.d)));
    if (item.type == "npc") {
        // Turns the npc's +z axis towards the middle of the way and back at the approaching
        // walker. At x = 2.5 the angle is atan2(-2.5, 2.5), a turn of -45 degrees.
        made->set_rotation(glm::vec3(0.0f, static_cast<float>(std::atan2(-item.x, 2.5)), 0.0f));
    } else if (item.type != "boss" && item.type != "bush") {
        // The turn comes from the position, so the same item faces the same way each time it is
        // spawned, and no random draw is spent. For d = 10 and x = 1 it is 76.8 modulo a full
        // circle, about 1.40 radians. fmod keeps the sign, hence the wrap for negatives.
        const double yaw = std::fmod(item.d * 7.31 + item.x * 3.7, TWO_PI);
        made->set_rotation(glm::vec3(0.0f, static_cast<float>(yaw < 0.0 ? yaw + TWO_PI : yaw), 0.0f));
    }
    // Comes after position and rotation are set, so the street's frame carries both.
    if (route_) made->set_transform(place_xform(item.d) * made->get_transform());
    // things_ owns the node from here on; the entry holds only a handle, and by_node_ points at an
    // entry owned by live_.
    Node3D* node = things_->add_child(std::move(made));
    auto entry = std::make_unique<LiveThing>();
    entry->node = Handle<Node3D>(node);
    entry->item = item;
    entry->d = item.d;
    by_node_[node->get_instance_id()] = entry.get();
    live_.push_back(std::move(entry));
    if (item.glint) add_glint_(node);
    if (item.type == "boss") {
        boss_centre_ = node->get_position();
        boss_spawned_ = true;
        boss_ = Handle<HogweedBoss>(static_cast<HogweedBoss*>(node));
    } else if (item.type != "npc" && item.d - distance < GROW_WITHIN && distance > 0.5) {
        grow(node);
    }
    return node;
}

// An onlooker watching the walk: people kinds only, given the voice and the walker's eye.
std::unique_ptr<Npc> DayDirector::make_onlooker_(const StretchItem& item) {
    if (!NpcBuilder::is_person(item.kind)) return nullptr;
    auto npc = Npc::make(item.kind, item.side);
    npc->voice = voice;
    if (rig) npc->viewer = Handle<Node3D>(static_cast<Node3D*>(rig->get_camera()));
    return npc;
}

void DayDirector::grow(Node3D* node) {
    if (!node) return;
    node->set_scale(glm::vec3(static_cast<float>(GROW_FROM)));
    growing_.push_back(Handle<Node3D>(node));
}

void DayDirector::step_growing_(double delta) {
    // The index moves on only when an entry stays, because erasing shifts the next one into its
    // place. Nodes that were freed or are waiting for deletion just leave the list.
    for (size_t i = 0; i < growing_.size();) {
        Node3D* n = growing_[i].get();
        if (!n || n->is_queued_for_deletion()) {
            growing_.erase(growing_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // The current scale is the only progress kept, so growth is linear and takes (1 -
        // GROW_FROM) * GROW_SEC seconds. The cap makes it end at exactly 1.
        const double s = std::min(1.0, static_cast<double>(n->get_scale().x) + delta / GROW_SEC);
        n->set_scale(glm::vec3(static_cast<float>(s)));
        if (s >= 1.0) {
            growing_.erase(growing_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

void DayDirector::free_behind_() {
    const double limit = distance - cfg.get_real("free_behind_m", 5.0);
    size_t kept = 0;
    for (size_t i = 0; i < live_.size(); ++i) {
        if (live_[i]->d < limit) {
            // Must run while the entry still exists; the move or the resize below destroys it.
            drop_entry(*live_[i]);
            continue;
        }
        if (kept != i) live_[kept] = std::move(live_[i]);
        ++kept;
    }
    live_.resize(kept);
}

// ---- Boundary encounters ------------------------------------------------------------------

void DayDirector::plan_encounter_(int index) {
    encounter_next_.clear();
    // A resumed plan counts only for the stretch it was made for. An empty id is an answer too: no
    // meeting was planned, and none is picked anew.
    if (resumed_plan_ && resumed_plan_->first == index) {
        // The meeting planned before the interruption stands; it is in `met` already.
        const std::string id = resumed_plan_->second;
        resumed_plan_.reset();
        if (!id.empty()) {
            encounter_next_ = id;
            place_encounter_(id);
        }
        return;
    }
    resumed_plan_.reset();
    // The last stretch has no boundary to meet at. While a fork waits the pick is left to
    // plan_encounter_at_fork_, because the chosen way can change who is met.
    if (!stage_ || index + 1 >= stretch_count() || fork_waits_()) return;
    const std::string id = pick_encounter_();
    if (id.empty()) return;
    encounter_next_ = id;
    place_encounter_(id);
}

// Tries the sources in order: a fixed meeting, the village pick, the path's own, a once-a-day one,
// then the regular list in turn. It is not a plain query: it can mark met_today_, use up
// path_first_, advance encounter_turn_ and draw from rng_, so call it once per boundary.
std::string DayDirector::pick_encounter_() {
    // Keys count stretches from 1, so stretch 0 looks up "1". A fixed meeting ignores both the gap
    // and the chance.
    const std::string fixed_key = std::to_string(stretch + 1);
    const OrderedDict& fixed = cfg.get_object("fixed_encounters");
    if (const OrderedDict* f = dict::find(fixed, fixed_key); f && f->is_string()) {
        const std::string id = f->get<std::string>();
        met_today_[id] = stretch;
        return id;
    }
    if (route_) return village_encounter_();
    const std::vector<std::string> regular = cfg.get_names("encounters");
    const OrderedDict& once = cfg.get_object("once");
    if (regular.empty() && once.empty()) return {};
    std::string candidate;
    if (path_first_ && has_path_) {
        const std::string own = path_.get_string("encounter");
        const std::vector<std::string> meetings = path_.get_names("meetings");
        if (!own.empty() && std::find(regular.begin(), regular.end(), own) != regular.end()) {
            candidate = own;
        } else if (!meetings.empty()) {
            const size_t n = meetings.size();
            // The day picks where the search begins, so the meetings rotate: with three of them,
            // day 4 starts at index 1 and tries 1, 2, 0. The second modulo keeps a negative day in
            // range, as -1 gives 2.
            const size_t from = static_cast<size_t>(((day % static_cast<int>(n)) + static_cast<int>(n)) % static_cast<int>(n));
            for (size_t k = 0; k < n && candidate.empty(); ++k)
                if (once_due_(meetings[(from + k) % n])) candidate = meetings[(from + k) % n];
        }
    }
    // Used up even when the gap below refuses the meeting, so a path's own meeting gets one try.
    path_first_ = false;
    // With a gap of 2 and the last meeting at stretch 3, stretch 4 stays quiet and stretch 5 may
    // have one.
    if (stretch - last_encounter_ < cfg.get_int("encounter_gap", 2)) return {};
    if (!candidate.empty()) {
        met_today_[candidate] = stretch;
        return candidate;
    }
    // A once-a-day meeting that a path lists comes only on that path.
    std::vector<std::string> on_paths;
    const OrderedDict& paths = cfg.get_object("paths");
    for (auto it = paths.begin(); it != paths.end(); ++it)
        if (const OrderedDict* m = dict::find(it.value(), "meetings"); m && m->is_array())
            for (const OrderedDict& v : *m)
                if (v.is_string()) on_paths.push_back(v.get<std::string>());
    // The first due meeting in config order is taken, with no roll of the chance.
    for (auto it = once.begin(); it != once.end(); ++it) {
        const std::string& id = it.key();
        if (!once_due_(id) || std::find(on_paths.begin(), on_paths.end(), id) != on_paths.end()) continue;
        met_today_[id] = stretch;
        return id;
    }
    if (regular.empty()) return {};
    if (rng_.randf() >= cfg.get_real("encounter_chance", 0.85)) return {};
    // The turn advances only when a meeting is really given, so a failed roll does not skip a
    // name.
    const std::string id = regular[static_cast<size_t>(encounter_turn_) % regular.size()];
    encounter_turn_ += 1;
    return id;
}

// The config value is the first stretch, counted from 1, on which the meeting may come: 3 allows
// it from stretch index 2. An id already in met_today_ is never due again.
bool DayDirector::once_due_(const std::string& id) const {
    const OrderedDict& once = cfg.get_object("once");
    const OrderedDict* n = dict::find(once, id);
    return n && n->is_number() && !met_today_.count(id) && stretch + 1 >= dict::get_int(once, id, 0);
}

// The arguments are ignored; the pick reads the director's own state. Unlike plan_encounter_, an
// empty pick leaves encounter_next_ as it was.
void DayDirector::plan_encounter_at_fork_(int, const std::string&) {
    if (stretch + 1 >= stretch_count()) return;
    const std::string id = pick_encounter_();
    if (id.empty()) return;
    encounter_next_ = id;
    place_encounter_(id);
}

// Puts the meeting just past the end of the current stretch, so stretch_end_ must already belong
// to that stretch. The log entry is written even when there is no stage or events object to place
// anything.
void DayDirector::place_encounter_(const std::string& id) {
    met_log.push_back(MetEntry{id, stretch_end_ + MEET_AHEAD});
    if (StreetEvents::is_untalked(id)) {
        if (events_) events_->place_geese(stretch_end_ + GEESE_AHEAD);
    } else if (stage_) {
        stage_->place(id, stretch_end_ + MEET_AHEAD);
    }
}
