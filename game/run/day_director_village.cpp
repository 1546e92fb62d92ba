// Village days of DayDirector: the route, stretches cut in two around a junction with the way
// rules of each street, junction offers on signposts and the choice, corners and new streets,
// the chimney remark, carrying the spawned things through a turn, the walk frame for things
// placed by others, the resume on the route and the village encounter pick.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/rigid_body_3d.h"
#include "game/audio/day_audio.h"
#include "game/audio/radio_map.h"
#include "game/fx/fx_bank.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/day_route.h"
#include "game/run/day_turns.h"
#include "game/run/stretch_builder.h"
#include "game/run/village_map.h"
#include "game/strike/severed_tops.h"
#include "game/strike/strike_player.h"
#include "game/strike/swipe_tracker.h"
#include "game/ui/swipe_line.h"
#include "game/world/walk_rig.h"

namespace {
bool by_d(const StretchItem& a, const StretchItem& b) { return a.d < b.d; }

// Only the sign matters: negative is left, positive is right, zero is straight on. turn_name below
// follows the same rule.
const char* turn_word(int turn) {
    if (turn == 0) return "Прямо";
    return turn < 0 ? "Налево" : "Направо";
}

const char* turn_name(int turn) {
    if (turn == 0) return "straight";
    return turn < 0 ? "left" : "right";
}
}  // namespace

// ---- The day and its route --------------------------------------------------------------------

const VillageMap& DayDirector::village_() const { return village_map ? *village_map : VillageMap::shared(); }

// Tells whether the day can be walked on the map. Anything that does not fit, such as another play
// mode, forks switched off, a stretch length other than 48 m, or a map that reports a walk
// problem, leaves the day on the straight road.
bool DayDirector::village_day_() const {
    if (play_mode != "day" || !cfg.get_bool("village", false) || cfg.get_int("fork_every", 3) <= 0) return false;
    if (cfg.get_real("stretch_m", 48.0) != 48.0) return false;
    const VillageMap& map = village_();
    return !map.is_empty() && map.walk_problem().empty();
}

// Clears the state of an earlier village day before testing whether this one is a village day, so
// a straight day starts with no route. The rest of the director uses route_ as the mark of a
// village day.
void DayDirector::start_village_() {
    route_.reset();
    part_b_.reset();
    street_gifts_.clear();
    new_said_.clear();
    corner_j_ = -1;
    chimney_said_ = false;
    chimney_in_ = 0.0;
    if (!village_day_()) return;
    RouteRules rules;
    rules.boss = cfg.get_bool("boss", false);
    rules.tutorial = cfg.get_bool("tutorial", false);
    rules.want = cfg.get_names("route_wants");
    auto route = std::make_unique<DayRoute>(
        DayRoute::make(village_(), day, stretch_count() * stretch_m(), day_seed, rules));
    if (route->is_empty()) return;  // the route warned; the day is walked straight
    route_ = std::move(route);
    // Only a raw pointer is handed over, after the move into route_. The director keeps ownership,
    // so the route must stay alive while `turns` works with it.
    if (turns) turns->begin(route_.get());
    path_id = route_->street_at(distance);
}

// Replays the saved choices on a route that start_village_ must already have made, since route_ is
// used unchecked. A street no longer offered at its junction is logged and skipped. The leg and
// the frame are worked out afterwards, so they follow the restored choices.
void DayDirector::resume_village_(const DirectorState& state, double d0) {
    for (const auto& [j, street] : state.choices) {
        const std::vector<std::string> options = route_->options_at(j);
        if (std::find(options.begin(), options.end(), street) == options.end()) {
            log_warning(str_printf("DayDirector: resume choice %d '%s' is not offered there; ignored", j, street.c_str()));
            continue;
        }
        route_->choose(j, street);
    }
    if (!turns) return;
    turns->leg = route_->leg_index_at(d0);
    turns->apply_frame(true);
    turns->mark_dirty();
    turns->discover();
}

// Gives the identity on a straight day, so callers can apply it without asking what kind of day it
// is.
Transform3D DayDirector::place_xform(double d) const {
    return route_ && turns ? turns->place_xform(d) : Transform3D();
}

// ---- Plans ------------------------------------------------------------------------------------------

void DayDirector::calm_for_boss_(StretchPlan& plan, int index) const {
    if (!has_boss_() || index != stretch_count() - 1) return;
    // The boss stretch keeps the lens clear: burdock gives way to nettle, reeds go.
    for (size_t i = plan.items.size(); i-- > 0;) {
        // Runs from the back, so an erase only shifts items already visited. Burdock becomes
        // nettle before the plan is stored, and the par therefore counts it as nettle.
        StretchItem& it = plan.items[i];
        if (it.type != "weed") continue;
        if (it.kind == "burdock")
            it.kind = "nettle";
        else if (it.kind == "reed")
            plan.items.erase(plan.items.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Fills in theme and path for the street at d. The result depends on earlier calls: the first one
// for a street with gifts keeps them and later ones lose them, so call it only for a plan that
// will be used.
void DayDirector::way_opts_(BuildOptions& opts, double d) {
    const VillageMap& map = village_();
    const std::string street = route_->street_at(d);
    const OrderedDict* p = dict::find(cfg.get_object("paths"), map.way_of(street));
    opts.theme = map.theme_of(street);
    // A street whose way has no config gets an empty path, which also wipes whatever the base
    // options carried.
    if (!p || !p->is_object()) {
        opts.path = PathConfig();
        return;
    }
    // A copy, because the gift keys may be erased below and the day's config has to keep them for
    // other streets of the same way.
    OrderedDict way = *p;
    const bool gifts = dict::get_bool(way, "stick", false) || dict::find(way, "find") != nullptr;
    if (gifts) {
        // A way's found stick or find comes on its street's first plan of the day only.
        if (street_gifts_.count(street)) {
            way.erase("stick");
            way.erase("find");
        } else {
            street_gifts_.insert(street);
        }
    }
    opts.path = PathConfig(std::move(way));
}

// Cuts a stretch in two when a junction lies at its middle. With 48 m and d0 = 96 the middle is
// 120, and part one covers 96 to 115 on the incoming street. Part two is added at once if the way
// on is settled, otherwise it is left as a note in part_b_.
StretchPlan DayDirector::village_plan_(int index, double d0, const BuildOptions& base) {
    BuildOptions opts = base;
    const double m = stretch_m();
    const double mid = d0 + m / 2.0;
    const int j = route_->junction_index_at(mid);
    if (j < 0) {
        way_opts_(opts, mid);
        return StretchBuilder::build(cfg, index, d0, day_seed, opts);
    }
    opts.part = 1;
    opts.from_d = d0;
    opts.to_d = mid - 5.0;
    opts.corner = mid;
    // Looks up the street a metre before the corner, because the middle itself is where one street
    // gives way to the next.
    way_opts_(opts, mid - 1.0);
    StretchPlan plan = StretchBuilder::build(cfg, index, d0, day_seed, opts);
    const PartB note{index, d0, j};
    // No options means there is nothing to choose, and a non-zero `taken` means the choice was
    // made, for instance on a resume. In both cases the outgoing street is known and the stretch
    // can be planned whole.
    if (route_->options_at(j).empty() || route_->junctions[static_cast<size_t>(j)].taken != 0) {
        const StretchPlan b = part_b_plan_(note);
        plan.items.insert(plan.items.end(), b.items.begin(), b.items.end());
        std::stable_sort(plan.items.begin(), plan.items.end(), by_d);
        plan.lane.insert(plan.lane.end(), b.lane.begin(), b.lane.end());
        plan.length = m;
    } else {
        // Kept until choose_junction_ settles the street and calls build_part_b_.
        part_b_ = note;
    }
    return plan;
}

// Plans the outgoing half. For a junction at 120 in a stretch from 96 it covers 124 to 144, so the
// ground from 115 to 124 around the corner belongs to neither part. The lane starts from the
// middle of the new street instead of continuing the old one.
StretchPlan DayDirector::part_b_plan_(const PartB& note) {
    const RouteJunction& jn = route_->junctions[static_cast<size_t>(note.j)];
    BuildOptions opts;
    opts.part = 2;
    opts.from_d = jn.d + 4.0;
    opts.to_d = note.d0 + stretch_m();
    opts.corner = jn.d;
    opts.lane_x = 0.0;
    // A metre past the junction is already the chosen street, so this has to run after the choice.
    way_opts_(opts, jn.d + 1.0);
    return StretchBuilder::build(cfg, note.index, note.d0, day_seed, opts);
}

// Builds the half that waited for a choice. The note is cleared first, so a second call does
// nothing.
void DayDirector::build_part_b_() {
    if (!part_b_ || !route_) return;
    const PartB note = *part_b_;
    part_b_.reset();
    StretchPlan b = part_b_plan_(note);
    // build_plan_ calmed only the first half; this one reaches the queue without passing through
    // it.
    calm_for_boss_(b, note.index);
    for (const StretchItem& item : b.items) queue_.push_back(item);
    std::stable_sort(queue_.begin(), queue_.end(), by_d);
    walk_lane_(b.lane, b.items);
    // The stretch's par counts the second part too.
    StretchPlan& owner = plan_.index == note.index ? plan_ : next_plan_;
    owner.items.insert(owner.items.end(), b.items.begin(), b.items.end());
}

// ---- Stretch starts and junction offers ---------------------------------------------------------------

void DayDirector::begin_village_stretch_(int index) {
    fork_.reset();
    const double m = stretch_m();
    const double d0 = index * m;
    // Half a metre in, so the lookup falls inside the stretch and not on its boundary.
    path_id = route_->street_at(d0 + 0.5);
    const int j = route_->junction_index_at(d0 + m / 2.0);
    // Offers the junction under the same conditions that made village_plan_ hold back the second
    // half, so each half left waiting has a choice that can release it.
    if (j >= 0 && !route_->options_at(j).empty() && route_->junctions[static_cast<size_t>(j)].taken == 0)
        offer_junction_(j);
    if (has_boss_() && index == stretch_count() - 1) {
        StretchItem boss;
        boss.type = "boss";
        boss.kind = "hogweed";
        boss.x = 0.0;
        boss.d = stretch_end_ + BOSS_AHEAD;
        boss.cluster = -1;
        queue_.push_back(boss);
        // Items queued by a plan may lie beyond the boss, so its place is found by sorting.
        std::stable_sort(queue_.begin(), queue_.end(), by_d);
    }
    stretch_started.emit(index);
}

// Gives three lines: the turn, the street's name and the way's promise. The turn is measured from
// the leg that arrives at junction j, so the same street can read as left or right depending on
// the approach. The "sign" text comes before "promise"; with neither, the third line is empty.
std::string DayDirector::sign_text(int j, const std::string& id) const {
    if (!route_ || j < 0 || j >= static_cast<int>(route_->junctions.size())) return {};
    const VillageMap& map = village_();
    const RouteJunction& jn = route_->junctions[static_cast<size_t>(j)];
    const int turn = VillageMap::turn_of(route_->legs[static_cast<size_t>(j)].dir, map.dir_from(id, jn.node));
    std::string promise;
    if (const OrderedDict* p = dict::find(cfg.get_object("paths"), map.way_of(id)); p && p->is_object()) {
        promise = dict::get_string(*p, "sign", "");
        if (promise.empty()) promise = dict::get_string(*p, "promise", "");
    }
    return str_printf("%s:\n%s\n%s", turn_word(turn), map.name_of(id).c_str(), promise.c_str());
}

// Queues a pair of labelled bushes a little before the corner, one on each side. The first option
// is always the left one. Fewer than two options make no offer.
void DayDirector::offer_junction_(int j) {
    const std::vector<std::string> options = route_->options_at(j);
    if (options.size() < 2) return;
    ForkOffer offer;
    offer.d = route_->junctions[static_cast<size_t>(j)].d - BUSH_BEFORE;
    offer.left = options[0];
    offer.right = options[1];
    // Marks the offer as a village junction; choose_junction_ ignores an offer without it.
    offer.j = j;
    fork_ = offer;
    fork_timer_ = 0.0;
    for (int side : {-1, 1}) {
        StretchItem bush;
        bush.type = "bush";
        bush.kind = "fork_bush";
        bush.x = side * BUSH_X;
        bush.side = side;
        bush.d = offer.d;
        bush.cluster = -2;
        bush.label = sign_text(j, side < 0 ? offer.left : offer.right);
        queue_.push_back(bush);
    }
    std::stable_sort(queue_.begin(), queue_.end(), by_d);
    fork_offered.emit(offer.left, offer.right);
}

// Settles the junction once: a second call finds fork_ reset or already chosen and returns. The
// route must take the choice before build_part_b_ runs, because the second half is planned on the
// street that was picked.
void DayDirector::choose_junction_(int side) {
    if (!fork_ || fork_->chosen || !fork_->j || !route_) return;
    const int j = *fork_->j;
    // Copied out of fork_, which is reset before the function ends.
    const std::string id = side < 0 ? fork_->left : fork_->right;
    fork_->chosen = true;
    route_->choose(j, id);
    const RouteJunction& jn = route_->junctions[static_cast<size_t>(j)];
    last_turn = turn_name(VillageMap::turn_of(route_->legs[static_cast<size_t>(j)].dir, village_().dir_from(id, jn.node)));
    if (mode == Mode::Fork) mode = Mode::Walk;
    size_t kept = 0;
    for (size_t i = 0; i < live_.size(); ++i) {
        // The bushes may be standing already or still waiting in the queue, so both places are
        // cleared. The live entries are packed as in free_behind_.
        if (live_[i]->item.type == "bush") {
            drop_entry(*live_[i]);
            continue;
        }
        if (kept != i) live_[kept] = std::move(live_[i]);
        ++kept;
    }
    live_.resize(kept);
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [](const StretchItem& it) { return it.type == "bush"; }),
                 queue_.end());
    if (turns) turns->mark_dirty();
    // Listeners run while fork_ is still set and marked as chosen, and before the second half is
    // in the queue.
    fork_taken.emit(side < 0 ? -1 : 1, id);
    fork_.reset();
    build_part_b_();
}

// ---- Corners, junctions and new streets ----------------------------------------------------------------

bool DayDirector::is_new_street_(const std::string& id) const {
    const RunState* r = run.get();
    // On the first day no street counts as new, so the remark is kept for later days. After that a
    // street is new if the run's map does not list it and it has not been passed today.
    if (day < 2 || !r || id.empty() || new_said_.count(id)) return false;
    return std::find(r->map_streets.begin(), r->map_streets.end(), id) == r->map_streets.end();
}

// Drops the strike in progress and closes the swipe before touch goes off, so nothing drawn before
// the corner carries into the new frame. Touch comes back in on_turn_finished, and only if the day
// is still being played.
void DayDirector::on_turn_started() {
    if (strike) strike->clear();
    if (aim_line) aim_line->clear();
    if (tracker) {
        tracker->finish();
        tracker->set_touch_enabled(false);
    }
    if (!route_ || !turns || !turns->get_turn()) return;
    const int j = turns->get_turn()->j;
    if (j < 0 || j >= static_cast<int>(route_->junctions.size())) return;
    // Remembers that this corner has had its remark, so on_junction_passed does not announce the
    // street a second time.
    corner_j_ = j;
    const RouteJunction& jn = route_->junctions[static_cast<size_t>(j)];
    if (is_new_street_(jn.out)) {
        say("new_street");
        return;
    }
    // A left turn into a street with the "dacha" theme asks for "corner_left_dacha".
    const std::string corner =
        str_printf("corner_%s_%s", jn.turn < 0 ? "left" : "right", village_().theme_of(jn.out).c_str());
    say(corner);
}

void DayDirector::on_turn_finished() {
    if (tracker && is_playing()) tracker->set_touch_enabled(true);
}

// Covers junctions crossed without a turn, where on_turn_started left no mark. The new-street
// check must come before the insert, which would otherwise make every street look already
// mentioned.
void DayDirector::on_junction_passed(int j) {
    if (!turns) return;
    path_id = turns->street_now();
    if (corner_j_ != j && is_new_street_(path_id)) say("new_street");
    new_said_.insert(path_id);
    corner_j_ = -1;
}

// Carries whatever was placed in the old walk frame into the new one, with m as the map between
// them. Anything new that keeps a position outside a child of things_ has to be moved here too, or
// it stays behind at the old street.
void DayDirector::rebase_things(const Transform3D& m) {
    if (things_)
        for (int i = 0; i < things_->get_child_count(); ++i)
            if (auto* n = dynamic_cast<Node3D*>(things_->get_child(i))) n->set_transform(m * n->get_transform());
    // These two are stored points, not nodes, so moving the children does not touch them.
    boss_centre_ = m.xform(boss_centre_);
    bet_origin_ = m.xform(bet_origin_);
    // Bursts and floating words stand in world coordinates of the old frame.
    if (FxBank* bank = fx.get()) bank->clear();
    for (int i = 0; i < get_child_count(); ++i)
        if (auto* audio = dynamic_cast<DayAudio*>(get_child(i)))
            if (RadioMap* radios = audio->get_radios()) radios->rebase(m);
    // The falling tops live under the root, outside "Things": a top cut just before a corner
    // would otherwise land in the old frame.
    if (SceneTree* tree = get_tree()) {
        Node* root = tree->get_root();
        if (auto* tops = root ? dynamic_cast<SeveredTops*>(root->find_child(SeveredTops::NODE_NAME, false)) : nullptr) {
            for (int i = 0; i < tops->get_child_count(); ++i) {
                auto* n = dynamic_cast<Node3D*>(tops->get_child(i));
                if (!n) continue;
                n->set_transform(m * n->get_transform());
                if (auto* body = dynamic_cast<RigidBody3D*>(n)) {
                    // Velocities are directions, so only the basis applies, without the shift.
                    // Left alone, a falling top would keep flying and spinning along the old
                    // street's axes.
                    body->set_linear_velocity(m.basis.xform(body->get_linear_velocity()));
                    body->set_angular_velocity(m.basis.xform(body->get_angular_velocity()));
                }
            }
        }
    }
}

// ---- The chimney -------------------------------------------------------------------------------------------

void DayDirector::look_for_chimney_(double delta) {
    if (chimney_said_ || !route_ || !turns || turns->get_turn()) return;
    // The countdown starts at zero, so the first call looks at once and later ones about a second
    // apart.
    chimney_in_ -= delta;
    if (chimney_in_ > 0.0) return;
    chimney_in_ = 1.0;
    const VillageMap& map = village_();
    const char* street = DayRoute::BOSS_STREET;
    if (!map.find_street(street)) return;
    // Used when the street has no place with the id "boiler".
    double at = 16.0;
    for (const VillagePlace& p : map.places_on(street))
        if (p.id == "boiler") at = p.at;
    const MapPoint chimney = map.point_on(street, at);
    const MapPoint way = chimney - turns->map_point();
    const double dist = glm::length(way);
    if (dist < CHIMNEY_NEAR_M || dist > CHIMNEY_SEEN_M) return;
    const GridDir dir = route_->map_dir(distance);
    // The cosine of the angle between the walking direction and the chimney, taken on the map.
    // Heading (0, 1) with the chimney at (3, 4) gives 4 / 5 = 0.8, and a larger value means it
    // lies more directly ahead.
    const double cosine = (way.x * dir.x + way.y * dir.y) / dist;
    if (cosine <= CHIMNEY_CONE) return;
    // The flag is set only if the line was accepted; a refused one is tried again at the next
    // look.
    if (say("see_chimney")) chimney_said_ = true;
}

// ---- The village encounter pick ------------------------------------------------------------------------------

std::string DayDirector::village_encounter_() {
    // The gap comes before any draw or mark, so a quiet boundary changes no state.
    const int64_t gap = cfg.get_int("encounter_gap", 2);
    if (stretch - last_encounter_ < gap) return {};
    const VillageMap& map = village_();
    // Looks at the street 3 m past the stretch end, where the meeting would take place, and not at
    // the street being walked now.
    const std::vector<std::string> meet = map.meets_on(route_->street_at(stretch_end_ + 3.0));
    const auto can_meet = [&meet](const std::string& id) {
        return std::find(meet.begin(), meet.end(), id) != meet.end();
    };
    const int jn = route_->junction_index_after(stretch_end_);
    // Geese are held back when the next junction follows too soon after the stretch end. With no
    // junction ahead the index is negative and they are free to come.
    const bool corner_close =
        jn >= 0 && route_->junctions[static_cast<size_t>(jn)].d - stretch_end_ < CORNER_GEESE_M;
    const auto geese_held = [corner_close](const std::string& id) { return corner_close && id == "geese"; };
    const int n = stretch_count();

    const OrderedDict& intro = cfg.get_object("intro");
    // Introductions stop before the day's last two stretches: with 8 stretches they can come at
    // indices 0 to 5. They ignore can_meet, so an introduction is not tied to a street.
    if (stretch + 2 < n) {
        for (auto it = intro.begin(); it != intro.end(); ++it) {
            const std::string& id = it.key();
            if (!it.value().is_number() || met_today_.count(id) || geese_held(id)) continue;
            // The value counts stretches from 1: an introduction set to 3 is due from index 2 and
            // stays due until it is given.
            if (dict::get_int(intro, id, 0) > stretch + 1) continue;
            met_today_[id] = stretch;
            return id;
        }
    }
    // An introduction due soon keeps its gap.
    for (auto it = intro.begin(); it != intro.end(); ++it) {
        const std::string& id = it.key();
        if (!it.value().is_number() || met_today_.count(id)) continue;
        const int64_t at = dict::get_int(intro, id, 0) - 1;
        // With a gap of 2 and an introduction at index 4, stretch 3 stays quiet, because a meeting
        // there would block it. One that falls too late in the day to be given holds nothing back.
        if (at > stretch && at - stretch < gap && at + 2 < n) return {};
    }
    const OrderedDict& once = cfg.get_object("once");
    for (auto it = once.begin(); it != once.end(); ++it) {
        const std::string& id = it.key();
        if (!once_due_(id) || !can_meet(id) || geese_held(id)) continue;
        met_today_[id] = stretch;
        return id;
    }
    const OrderedDict& repeat = cfg.get_object("repeat");
    std::vector<std::string> pool;
    for (const std::string& id : cfg.get_names("encounters")) {
        if (!can_meet(id) || geese_held(id)) continue;
        auto met = met_today_.find(id);
        const OrderedDict* again = dict::find(repeat, id);
        // An id not met today is open. A met one returns only with a number in "repeat": 3 for a
        // meeting at stretch 2 lets it back from stretch 5. Without an entry it comes once a day.
        if (met == met_today_.end() ||
            (again && again->is_number() && stretch - met->second >= dict::get_int(repeat, id, 0)))
            pool.push_back(id);
    }
    if (pool.empty()) return {};
    // The roll is spent only when there is someone to meet. With the default 0.85, about 15 in 100
    // such boundaries stay empty.
    if (rng_.randf() >= cfg.get_real("encounter_chance", 0.85)) return {};
    // randi_range includes its upper bound, hence the size minus one.
    const std::string id = pool[static_cast<size_t>(rng_.randi_range(0, static_cast<int64_t>(pool.size()) - 1))];
    met_today_[id] = stretch;
    return id;
}
