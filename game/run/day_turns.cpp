/*
 * Carries a walk along a route of legs and junctions, one junction at a time. Each step() reads
 * the director's distance, lays side grass, starts a turn, crosses the junction, animates the
 * walker and then refreshes the chunk view. The crossing must come before the animation, because
 * the yaw is worked out against whichever leg's frame the world now stands in. The field `leg`
 * indexes both the current leg and the junction at its end, and cross_() is what moves it forward.
 * begin() hooks providers into the street that call back into this object, and end() unhooks them.
 * Turn events set dirty_, which makes the same step send a fresh chunk_list() to the street.
 */
#include "game/run/day_turns.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/log.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/world/day_world.h"
#include "game/world/grass_field.h"
#include "game/world/street.h"
#include "game/world/walk_rig.h"

namespace {
constexpr double PI = 3.14159265358979323846;

MapPoint as_point(GridDir d) { return {static_cast<double>(d.x), static_cast<double>(d.y)}; }

// Eases 0..1 with zero slope at both ends, clamping input outside that range: 0.25 gives about
// 0.156 and 0.5 gives 0.5.
double smoothstep01(double x) {
    const double t = std::clamp(x, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Compares only where the x and z axes land, within 1e-4, and ignores the translation. cross_()
// uses it to tell a straight crossing, which needs no rebase, from a turn.
bool rotation_is_identity(const Transform3D& m) {
    const Basis& b = m.basis;
    return std::abs(b.xform(glm::vec3(1.0f, 0.0f, 0.0f)).x - 1.0f) < 1e-4f &&
           std::abs(b.xform(glm::vec3(0.0f, 0.0f, 1.0f)).z - 1.0f) < 1e-4f;
}
}  // namespace

DayTurns::DayTurns() : Node("DayTurns") {}

DayTurns::~DayTurns() = default;

void DayTurns::setup(DayDirector* director) { director_ = director; }

double DayTurns::distance_() const { return director_ ? director_->distance : 0.0; }

// ---- Begin and end -----------------------------------------------------------------------------

void DayTurns::begin(DayRoute* route) {
    // An unusable route ends the day in progress instead of keeping the old one. Later code clamps
    // `leg` into route_->legs and relies on that list not being empty.
    if (!route || route->is_empty() || !route->map) {
        end();
        return;
    }
    route_ = route;
    leg = 0;
    turn_.reset();
    last_turn = 0;
    turns_made = 0;
    last_turn_ms = 0.0;
    strips_.clear();
    laid_.clear();
    retire_.clear();
    leaving_.reset();
    // Neither sentinel can match a real leg or view cell, so discover() and the first view refresh
    // both run.
    seen_leg_ = -1;
    view_cell_ = -1000000;

    DayWorld* world = director_ ? director_->day_world() : nullptr;
    if (Street* street = world ? world->get_street() : nullptr) {
        street->set_village(route->map);
        // Both providers capture `this` and read route_ when called, so they follow the current
        // leg. They stay hooked until end() clears them or another begin() replaces them.
        street->theme_provider = [this](double d) {
            return route_ && route_->map ? route_->map->theme_of(route_->street_at(d)) : std::string("dacha");
        };
        street->chunk_provider = [this](int64_t index) { return route_chunk(index); };
        // Must be read before apply_frame() below, which hands this water to the grass fields.
        water_ = street->village_water();
    }
    if (world) {
        world->reset_fields();
        for (GrassField* f : world->get_fields()) f->clear_cuts();
    }
    apply_frame(true);
    route_->prepare_all();
    dirty_ = true;
    show_chunks_();
    discover();
}

void DayTurns::end() {
    DayWorld* world = director_ ? director_->day_world() : nullptr;
    if (world) {
        Street* street = world->get_street();
        // On a day with no route and no village on the street, the fields and the world frame are
        // left alone.
        if (route_ || (street && street->is_village())) {
            if (street) {
                street->set_village(nullptr);
                street->theme_provider = nullptr;
                street->chunk_provider = nullptr;
            }
            // The side fields are not released one by one here: the pool is reset as a whole, and
            // the handles in strips_, retire_ and leaving_ are simply dropped below.
            world->reset_fields();
            world->set_frame(Transform3D(), true);
            for (GrassField* f : world->get_fields()) f->set_water({});
        }
    }
    water_.clear();
    route_ = nullptr;
    turn_.reset();
    strips_.clear();
    laid_.clear();
    retire_.clear();
    leaving_.reset();
    leg = 0;
    seen_leg_ = -1;
    if (director_ && director_->rig) director_->rig->turn_roll = 0.0;
}

// Drops only the turn in progress and levels the walker. The route, the leg and the grass fields
// stay, unlike in end().
void DayTurns::clear() {
    turn_.reset();
    if (director_ && director_->rig) {
        director_->rig->turn_roll = 0.0;
        director_->rig->set_rotation(glm::vec3(0.0f));
    }
}

// ---- Queries -------------------------------------------------------------------------------------

Transform3D DayTurns::frame() const { return route_ ? route_->frame(leg) : Transform3D(); }

Transform3D DayTurns::place_xform(double d) const { return route_ ? route_->place_xform(d, leg) : Transform3D(); }

// Junction i lies at the end of leg i, so the leg's index is also the next junction's. On the last
// leg there is none, and the result is -1.
int DayTurns::next_junction() const {
    if (!route_) return -1;
    return leg >= 0 && leg < static_cast<int>(route_->junctions.size()) ? leg : -1;
}

std::string DayTurns::street_now() const { return route_ ? route_->street_at(distance_()) : std::string(); }

// The leg's map heading and the rig's yaw must change together. At a crossing the first jumps by
// the turn's angle and animate_() takes the same angle off the second, so the sum stays
// continuous.
double DayTurns::view_heading() const {
    if (!route_) return 0.0;
    const RouteLeg& l = route_->legs[static_cast<size_t>(std::clamp(leg, 0, static_cast<int>(route_->legs.size()) - 1))];
    const double yaw = director_ && director_->rig ? static_cast<double>(director_->rig->get_rotation().y) : 0.0;
    return VillageMap::yaw_of(l.dir) + yaw;
}

MapPoint DayTurns::map_point() const {
    if (!route_) return {0.0, 0.0};
    const double x = director_ && director_->rig ? static_cast<double>(director_->rig->get_position().x) : 0.0;
    return route_->map_point(distance_(), x);
}

// True when the junction offers no choice or the choice has been made. Until then its way out is
// not final, so no slowing, early turn or deep view is based on it. The index must be valid.
bool DayTurns::settled_(int j) const {
    const RouteJunction& jn = route_->junctions[static_cast<size_t>(j)];
    return jn.options.empty() || jn.taken != 0;
}

// Eases the speed down to TURN_SPEED over the last 2.2 m before a settled turn. With 1.1 m to go
// and a speed of 1.4, k is 0.5 and the cap is 0.8 + 0.6 * 0.5 = 1.1. Straight and undecided
// junctions leave the speed unchanged.
double DayTurns::limit_speed(double speed) const {
    const int j = next_junction();
    if (j < 0) return speed;
    const RouteJunction& jn = route_->junctions[static_cast<size_t>(j)];
    const double to_go = jn.d - distance_();
    if (jn.turn == 0 || !settled_(j)) return speed;
    if (!(to_go > -0.01 && to_go < SLOW_FROM)) return speed;
    const double k = std::clamp(to_go / SLOW_FROM, 0.0, 1.0);
    // Taking the larger value keeps the cap from dropping below TURN_SPEED when the walker is
    // already slower than that.
    const double low = TURN_SPEED, high = std::max(speed, TURN_SPEED);
    const double cap = low + (high - low) * smoothstep01(k);
    double out = std::min(speed, cap);
    // Once the turn animation runs, the walker is carried on at TURN_SPEED or more even if the
    // requested speed is 0, so it cannot stop halfway round short of the junction, where the
    // rebase happens.
    if (turn_ && to_go < 0.6) out = std::max(out, TURN_SPEED);
    return out;
}

// Locks for every kind of junction, straight and undecided ones too, from 4.5 m before it, and for
// as long as a turn runs.
bool DayTurns::lean_locked() const {
    if (turn_) return true;
    const int j = next_junction();
    return j >= 0 && route_->junctions[static_cast<size_t>(j)].d - distance_() < LEAN_LOCK;
}

// Lists only streets whose field handle still resolves. After the crossing the taken street is
// missing, because rebase_() moves its field out of the strips.
std::vector<std::string> DayTurns::strip_streets(int j) const {
    std::vector<std::string> out;
    auto it = strips_.find(j);
    if (it != strips_.end())
        for (const auto& [street, field] : it->second)
            if (field.get()) out.push_back(street);
    return out;
}

GrassField* DayTurns::strip_field(int j, const std::string& street) const {
    auto it = strips_.find(j);
    if (it == strips_.end()) return nullptr;
    auto f = it->second.find(street);
    return f == it->second.end() ? nullptr : f->second.get();
}

GrassField* DayTurns::leaving_field() const { return leaving_.get(); }

// ---- Frame and discovery --------------------------------------------------------------------------

void DayTurns::apply_frame(bool snap) {
    if (DayWorld* world = director_ ? director_->day_world() : nullptr) world->set_frame(frame(), snap);
    hand_water_();
}

void DayTurns::discover() {
    if (!route_ || leg == seen_leg_) return;
    // Marked before the mode and run checks, so a leg that fails them is not tried again until the
    // leg changes or begin() resets the marker.
    seen_leg_ = leg;
    if (!director_ || director_->play_mode != "day") return;
    RunState* run = director_->run.get();
    if (!run) return;
    const RouteLeg& l = route_->legs[static_cast<size_t>(std::clamp(leg, 0, static_cast<int>(route_->legs.size()) - 1))];
    const VillageMap& map = *route_->map;
    run->see_street(l.street);
    for (const VillagePlace& p : map.places_on(l.street)) run->see_place(p.id);
    if (!l.from.empty()) {
        auto it = map.node_names.find(l.from);
        // Only junctions with a non-empty name count as places. The "node:" prefix marks the id as
        // a junction's.
        if (it != map.node_names.end() && !it->second.empty()) run->see_place("node:" + l.from);
    }
}

// ---- The step ----------------------------------------------------------------------------------------

void DayTurns::step(double delta) {
    if (!route_) return;
    const auto started = std::chrono::steady_clock::now();
    const double d = distance_();
    const int j = next_junction();
    // laid_ is kept apart from strips_ because a strip entry is erased after its junction, and an
    // attempt that found no free field must not be repeated every frame.
    if (j >= 0 && !laid_.count(j) && route_->junctions[static_cast<size_t>(j)].d - d <= FIELD_AHEAD) lay_strips_(j);
    retire_fields_(d);
    if (j >= 0 && !turn_) {
        const RouteJunction& jn = route_->junctions[static_cast<size_t>(j)];
        // Starts half a turn's walk early, 0.8 * 0.42 * 0.5 = 0.168 m before the junction, so at
        // TURN_SPEED the walker reaches the junction when the animation is half done. An undecided
        // junction waits for cross_() to start its turn.
        if (jn.turn != 0 && settled_(j) && d >= jn.d - TURN_SPEED * TURN_SEC * 0.5) {
            start_turn_(j, false);
            fill_strips_(j);
            dirty_ = true;
            if (director_) director_->on_turn_started();
        }
    }
    // Crosses at most one junction per step. If a long frame passes two, the second is crossed on
    // the next step.
    if (j >= 0 && d >= route_->junctions[static_cast<size_t>(j)].d) cross_(j);
    animate_(delta);
    // Prepares at most one junction per step, and none while a turn is running, to keep that work
    // out of the turn's frames.
    if (!turn_) {
        for (int i = std::max(leg, 0); i < static_cast<int>(route_->junctions.size()); ++i) {
            if (!route_->junctions[static_cast<size_t>(i)].ready) {
                route_->prepare(i);
                break;
            }
        }
    }
    // The distance is read again because the calls above notify the director. The view refreshes
    // on each new 2 m cell, or at once when something marked it dirty.
    const int64_t cell = static_cast<int64_t>(std::floor(distance_() / VIEW_STEP));
    if (cell != view_cell_ || dirty_) {
        view_cell_ = cell;
        show_chunks_();
    }
    if (turn_) {
        // Keeps the longest step seen during turns since begin(). The step that finishes a turn is
        // not counted, since turn_ is already empty by then.
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        last_turn_ms = std::max(last_turn_ms, ms);
    }
}

// `rebased` says whether the world is already in the new leg's frame. It is false for a turn begun
// before the junction and true for one begun at the crossing itself.
void DayTurns::start_turn_(int j, bool rebased) {
    Turn t;
    t.j = j;
    // Yaw runs opposite in sign to the route's turn: a turn of 1 gives -PI/2, and -1 gives PI/2.
    t.angle = -route_->junctions[static_cast<size_t>(j)].turn * PI / 2.0;
    t.rebased = rebased;
    turn_ = t;
}

void DayTurns::animate_(double delta) {
    if (!turn_) return;
    WalkRig* rig = director_ ? director_->rig : nullptr;
    Turn& t = *turn_;
    t.t += delta;
    const double p = std::clamp(t.t / TURN_SEC, 0.0, 1.0);
    const double eased = p * p * (3.0 - 2.0 * p);
    // After the rebase the new leg's direction is yaw 0, so the full angle is subtracted. For an
    // angle of -PI/2 crossed at the halfway point, the yaw goes from -PI/4 to PI/4 and then eases
    // to 0, while the walker's heading on the map does not jump.
    const double yaw = t.angle * eased - (t.rebased ? t.angle : 0.0);
    if (rig) rig->set_rotation(glm::vec3(0.0f, static_cast<float>(yaw), 0.0f));
    // Past this point the arms not taken can be shown shorter and the taken one at full depth. The
    // flag makes that view refresh happen once per turn.
    if (!t.capped && eased >= CAP_AT) {
        t.capped = true;
        dirty_ = true;
    }
    // The roll is zero at both ends and peaks at 3 degrees halfway, with its sign following the
    // turn's angle.
    if (rig) rig->turn_roll = std::sin(PI * p) * TURN_ROLL * (t.angle > 0.0 ? 1.0 : (t.angle < 0.0 ? -1.0 : 0.0));
    // A turn whose time is up but whose junction is not yet crossed holds its final yaw. Ending it
    // earlier would snap the walker back to the old leg's direction.
    if (p >= 1.0 && t.rebased) {
        if (rig) {
            rig->set_rotation(glm::vec3(0.0f));
            rig->turn_roll = 0.0;
        }
        turn_.reset();
        dirty_ = true;
        // fill_strips_() thinned this field while it was still the walked one, so it grows back to
        // full if it is still in view.
        if (GrassField* f = leaving_.get(); f && f->is_visible()) {
            f->set_share(1.0f, static_cast<float>(FILL_SEC));
        } else if (!leaving_.get()) {
            // No side strip took over (the pool ran dry): the walked field, thinned for the
            // turn, fills in again rather than staying thin for the rest of the day.
            DayWorld* world = director_ ? director_->day_world() : nullptr;
            if (GrassField* main = world ? world->get_grass() : nullptr) main->set_share(1.0f, static_cast<float>(FILL_SEC));
        }
        leaving_.reset();
        if (director_) director_->on_turn_finished();
    }
}

void DayTurns::cross_(int j) {
    const RouteJunction jn = route_->junctions[static_cast<size_t>(j)];
    // Must be taken before `leg` moves on, as it needs both the old and the new index.
    const Transform3D m = route_->rebase_xform(leg, leg + 1);
    last_turn = jn.turn;
    leg += 1;
    // A straight crossing moves on to the next leg without rebasing or counting a turn.
    if (!rotation_is_identity(m)) {
        rebase_(m, j);
        turns_made += 1;
        // No turn is running when the junction was still undecided on approach. Starting one
        // already rebased gives a first yaw of minus the angle, which is the old heading seen from
        // the new frame.
        if (!turn_) {
            start_turn_(j, true);
            if (director_) director_->on_turn_started();
        } else {
            turn_->rebased = true;
        }
    }
    if (WalkRig* rig = director_ ? director_->rig : nullptr) {
        rig->reset_lean();
        rig->lane_x = 0.0;
        // Puts the walker on the new leg's centre line, with z = -d and never short of the
        // junction, whatever its sideways position was on the old leg.
        rig->set_position(glm::vec3(0.0f, 0.0f, static_cast<float>(-std::max(distance_(), jn.d))));
    }
    if (director_) director_->on_junction_passed(j);
    dirty_ = true;
    hand_water_();
    discover();
}

// Rectangles are (min x, min y, max x, max y) on the map. The gap is measured to the segment's
// bounding box and is 0 where they overlap. For a segment from (0, 0) to (48, 0), the rectangle
// (10, 20, 30, 40) has a gap of 20 and is kept, while one starting at (60, 40) has about 41.8 and
// is dropped.
std::vector<glm::vec4> DayTurns::water_near(const std::vector<glm::vec4>& water, MapPoint a, MapPoint b) {
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    std::vector<std::pair<double, glm::vec4>> near;
    for (const glm::vec4& r : water) {
        const double dx = std::max({0.0, r.x - x1, x0 - r.z}), dy = std::max({0.0, r.y - y1, y0 - r.w});
        const double gap = std::hypot(dx, dy);
        if (gap <= WATER_NEAR) near.emplace_back(gap, r);
    }
    // A stable sort keeps rectangles with equal gaps in the map's order, so the same leg yields
    // the same list each time.
    std::stable_sort(near.begin(), near.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
    std::vector<glm::vec4> out;
    for (const auto& [gap, r] : near) out.push_back(r);
    return out;
}

// Every field, walked or laid aside, gets the water near the new leg.
void DayTurns::hand_water_() {
    DayWorld* world = director_ ? director_->day_world() : nullptr;
    if (!world || !route_) return;
    const RouteLeg& l = route_->legs[static_cast<size_t>(std::clamp(leg, 0, static_cast<int>(route_->legs.size()) - 1))];
    const std::vector<glm::vec4> rects = water_near(water_, l.origin, l.origin + as_point(l.dir) * (l.d1 - l.d0));
    for (GrassField* f : world->get_fields()) f->set_water(rects);
}

// Called after `leg` has moved on, so frame() is already the new leg's. The director's things and
// the world move by the same transform `m`, which keeps them in place relative to each other.
void DayTurns::rebase_(const Transform3D& m, int j) {
    if (director_) director_->rebase_things(m);
    DayWorld* world = director_ ? director_->day_world() : nullptr;
    if (world) {
        world->rebase(m);
        world->set_frame(frame(), false);
    }
    const RouteJunction& jn = route_->junctions[static_cast<size_t>(j)];
    auto it = strips_.find(j);
    if (world && it != strips_.end()) {
        auto s = it->second.find(jn.out);
        if (s != it->second.end() && s->second.get()) {
            GrassField* field = s->second.get();
            // Shortens the fill begun by fill_strips_(), and starts it for a turn that began only
            // at the crossing, where fill_strips_() did not run.
            field->set_share(1.0f, static_cast<float>(FILL_SEC * 0.5));
            GrassField* previous = world->make_main(field);
            // Taken out of the strips because it is now the main field. Left in, retire_fields_()
            // would release the grass underfoot 6 m later.
            it->second.erase(s);
            if (previous) {
                leaving_ = Handle<GrassField>(previous);
                // The old main field stays for another 6 m so that it does not vanish while the
                // walker can still see it.
                retire_.push_back({jn.d + FIELD_AFTER, Handle<GrassField>(previous)});
            }
        }
    }
    show_chunks_();
}

// ---- Side grass -----------------------------------------------------------------------------------------

void DayTurns::lay_strips_(int j) {
    laid_.insert(j);
    // Creates the junction's entry even if no field gets laid, so retire_fields_() still resets
    // the main field's settings after the junction.
    std::map<std::string, Handle<GrassField>>& laid = strips_[j];
    DayWorld* world = director_ ? director_->day_world() : nullptr;
    if (!world) return;
    const VillageMap& map = *route_->map;
    const RouteJunction& jn = route_->junctions[static_cast<size_t>(j)];
    const GridDir in_dir = route_->legs[static_cast<size_t>(j)].dir;
    const MapPoint node = map.node_pos(jn.node);
    const float dj = static_cast<float>(jn.d);
    for (const std::string& s : map.streets_at(jn.node)) {
        if (s == jn.in) continue;
        const GridDir arm = map.dir_from(s, jn.node);
        const int rel = VillageMap::turn_of(in_dir, arm);
        // Only the left and right arms get a side field, not the arm straight on or the one
        // leading back.
        if (rel != 1 && rel != -1) continue;
        GrassField* field = world->take_field();
        // The pool is empty, so the remaining arms go without grass. rebase_() and animate_() both
        // allow for a missing strip.
        if (!field) break;
        // The frame the arm would have as a leg starting here at distance jn.d. The pose goes from
        // that space to the map and on into the current leg's space, so the field can be addressed
        // in the arm's own walk coordinates, as the z of -dj - 8.5 below is.
        const Transform3D theirs = DayRoute::frame_of(node, arm, jn.d);
        const Transform3D pose = frame() * theirs.affine_inverse();
        field->clear_cuts();
        field->set_pose(pose);
        field->set_center(pose.xform(glm::vec3(0.0f, 0.0f, -dj - static_cast<float>(FIELD_FOCUS))));
        // The direction back along the incoming street, seen in the arm's frame. Only the sign of
        // its x is used, to tell which side of the arm the walker comes from.
        const glm::vec3 behind =
            theirs.basis.xform(glm::vec3(static_cast<float>(-in_dir.x), 0.0f, static_cast<float>(-in_dir.y)));
        const float sq = static_cast<float>(SQUARE), cover = static_cast<float>(BEHIND_COVER);
        const float x0 = behind.x > 0.0f ? -sq : -cover;
        const float x1 = behind.x > 0.0f ? cover : sq;
        // The rectangle is (min x, min z, width, depth). It spans the half of the square away from
        // the incoming street plus 0.4 m past the centre line. With dj = 40 and behind.x positive,
        // x runs from -3.6 to 0.4 and z from -43.6 to -36.4.
        field->set_yield(glm::vec4(x0, -dj - sq, x1 - x0, 2.0f * sq));
        field->set_share(static_cast<float>(SIDE_SHARE));
        laid[s] = Handle<GrassField>(field);
    }
    if (GrassField* main = world->get_grass()) main->set_cross_path(-dj);
}

// Starts the grass handover as the turn begins: the taken arm fills to full, the other arms fade
// out quickly, and the walked field thins to 0.7 over the turn. animate_() and rebase_() bring the
// remaining fields back to full.
void DayTurns::fill_strips_(int j) {
    DayWorld* world = director_ ? director_->day_world() : nullptr;
    const std::string& out = route_->junctions[static_cast<size_t>(j)].out;
    if (auto it = strips_.find(j); it != strips_.end())
        for (auto& [street, field] : it->second) {
            if (!field.get()) continue;
            if (street == out)
                field->set_share(1.0f, static_cast<float>(FILL_SEC));
            else
                field->set_share(0.0f, 0.12f);
        }
    if (GrassField* main = world ? world->get_grass() : nullptr)
        main->set_share(static_cast<float>(LEAVE_SHARE), static_cast<float>(TURN_SEC));
}

// Gives fields back to the pool once the walker is 6 m past their junction: first the old main
// fields, then the side strips that were not taken.
void DayTurns::retire_fields_(double d) {
    DayWorld* world = director_ ? director_->day_world() : nullptr;
    for (size_t i = 0; i < retire_.size();) {
        if (d >= retire_[i].d) {
            if (world) world->release_field(retire_[i].field.get());
            retire_.erase(retire_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    for (auto it = strips_.begin(); it != strips_.end();) {
        const int j = it->first;
        if (j < 0 || j >= static_cast<int>(route_->junctions.size()) ||
            route_->junctions[static_cast<size_t>(j)].d + FIELD_AFTER > d) {
            ++it;
            continue;
        }
        if (world) {
            for (auto& [street, field] : it->second) world->release_field(field.get());
            // The current main field may be a former strip that still carries the yield rectangle
            // from lay_strips_(), so that and the cross path are cleared once the junction is
            // behind.
            if (GrassField* main = world->get_grass()) {
                main->set_yield(glm::vec4(0.0f));
                main->set_cross_path(GrassField::NO_CROSS);
            }
        }
        it = strips_.erase(it);
    }
}

// ---- The chunk view ---------------------------------------------------------------------------------------

std::string DayTurns::chunk_key_(const std::string& street, int k) const {
    DayWorld* world = director_ ? director_->day_world() : nullptr;
    Street* s = world ? world->get_street() : nullptr;
    return s ? s->edge_chunk_key(street, k) : std::string();
}

void DayTurns::add_chunk_(std::vector<ChunkPlacement>& out, const std::string& street, int k) const {
    const std::string id = str_printf("e:%s:%d", street.c_str(), k);
    // The sections of chunk_list() overlap, so the first placement of an id wins and later ones
    // are dropped.
    for (const ChunkPlacement& c : out)
        if (c.id == id) return;
    const VillageStreet* s = route_->map->find_street(street);
    if (!s) return;
    // A street's chunks start 8 m from its first node, clear of the junction square, and are 16 m
    // long. Chunk 2 starts at 8 + 32 = 40 m.
    const MapPoint origin = route_->map->node_pos(s->from) + as_point(s->dir) * (8.0 + 16.0 * k);
    out.push_back({id, chunk_key_(street, k), VillageMap::chunk_xform(origin, s->dir)});
}

void DayTurns::add_square_(std::vector<ChunkPlacement>& out, const std::string& node) const {
    if (node.empty()) return;
    const std::string id = "j:" + node;
    for (const ChunkPlacement& c : out)
        if (c.id == id) return;
    out.push_back({id, "jn:" + node, route_->map->junction_xform(node)});
}

// Adds the streets leaving junction j, nearest chunk first. `dist` is how far off the junction is,
// and `straight_cap` limits how many chunks the arm straight on shows.
void DayTurns::add_arms_(std::vector<ChunkPlacement>& out, int j, double dist, int straight_cap) const {
    const VillageMap& map = *route_->map;
    const RouteJunction& jn = route_->junctions[static_cast<size_t>(j)];
    const GridDir in_dir = route_->legs[static_cast<size_t>(j)].dir;
    const bool capped = turn_ && turn_->capped;
    for (const std::string& s : map.streets_at(jn.node)) {
        const int rel = VillageMap::turn_of(in_dir, map.dir_from(s, jn.node));
        int depth = 2;
        if (rel == 0) depth = straight_cap;
        // The taken arm opens to 6 chunks only once the turn is capped. The next line still holds
        // an arm leading straight back at 2.
        if (s == jn.out && settled_(j) && capped) depth = 6;
        if (rel == 2) depth = 2;
        const VillageStreet* street = map.find_street(s);
        if (!street) continue;
        const int count = map.chunk_count(s);
        for (int k = 0; k < depth; ++k) {
            // Keeps the total reach near 96 m: the third chunk (k = 2) appears only when the
            // junction is within 96 - 32 = 64 m.
            if (dist > ARMS_AHEAD - 16.0 * k) break;
            // The street is shorter than the view, so the square at its far end closes it off.
            if (k >= count) {
                add_square_(out, map.other_end(s, jn.node));
                break;
            }
            // Chunks are numbered from the street's `from` node. Seen from the other end the order
            // flips, so in a street of 5 the nearest is chunk 4.
            add_chunk_(out, s, street->from == jn.node ? k : count - 1 - k);
        }
    }
}

std::vector<ChunkPlacement> DayTurns::chunk_list(double ahead) const {
    std::vector<ChunkPlacement> out;
    if (!route_ || route_->legs.empty()) return out;
    const VillageMap& map = *route_->map;
    const double d = distance_();
    const int cur_i = std::clamp(leg, 0, static_cast<int>(route_->legs.size()) - 1);
    const RouteLeg& cur = route_->legs[static_cast<size_t>(cur_i)];
    // 1. The span of the current street.
    if (const VillageStreet* s = map.find_street(cur.street)) {
        const MapPoint from = map.node_pos(s->from);
        const MapPoint dir = as_point(s->dir);
        const MapPoint walk = as_point(cur.dir);
        const int count = map.chunk_count(cur.street);
        for (int k = 0; k < count; ++k) {
            const MapPoint middle = from + dir * (8.0 + 16.0 * (k + 0.5));
            // Projecting onto the walking direction gives the chunk's distance along the route
            // even when the street is walked against its own direction. The chunk covers 8 m
            // either side of `at`, and is kept from 16 m behind the walker to the end of the leg.
            const double at = cur.d0 + glm::dot(middle - cur.origin, walk);
            if (at + 8.0 > d - SPAN_BEHIND && at - 8.0 < cur.d1) add_chunk_(out, cur.street, k);
        }
    }
    // 2. The square just passed.
    if (!cur.from.empty() && d - cur.d0 < KEEP_JUNCTION) add_square_(out, cur.from);
    // 3. Ahead.
    const int j = next_junction();
    const bool capped = turn_ && turn_->capped;
    if (j >= 0) {
        const RouteJunction& jn = route_->junctions[static_cast<size_t>(j)];
        // Looking ahead is done by shortening the distance to the junction, so the same limits
        // serve both the shown view and the early builds.
        const double dist = jn.d - d - ahead;
        if (dist <= SQUARE_AHEAD) add_square_(out, jn.node);
        if (dist <= ARMS_AHEAD) add_arms_(out, j, std::max(0.0, dist), capped ? 2 : 6);
        // Looking ahead: the whole street the walk turns into once the way there is settled,
        // which the view shows all at once when the leg begins.
        if (ahead > 0.0 && dist <= ARMS_AHEAD && (route_->options_at(j).empty() || jn.taken != 0)) {
            const int next = j + 1;
            if (next < static_cast<int>(route_->legs.size())) {
                const std::string& street = route_->legs[static_cast<size_t>(next)].street;
                const int count = map.chunk_count(street);
                for (int k = 0; k < count; ++k) add_chunk_(out, street, k);
            }
        }
    } else if (!cur.to.empty() && cur.d1 - d - ahead <= SQUARE_AHEAD) {
        add_square_(out, cur.to);
    }
    // 4. The arms just passed.
    if (leg > 0 && leg - 1 < static_cast<int>(route_->junctions.size()) && d - cur.d0 < KEEP_AFTER)
        add_arms_(out, leg - 1, turn_ ? 0.0 : ARMS_AHEAD, capped || !turn_ ? 2 : 6);
    return out;
}

// Different placements can share one key, so each key is listed once, in the order chunk_list()
// first meets it.
std::vector<std::string> DayTurns::soon_keys() const {
    std::vector<std::string> keys;
    for (const ChunkPlacement& c : chunk_list(SOON_AHEAD))
        if (std::find(keys.begin(), keys.end(), c.key) == keys.end()) keys.push_back(c.key);
    return keys;
}

void DayTurns::show_chunks_() {
    // Cleared even if no route or street is there to receive the view, so the flag does not
    // trigger a refresh on every step.
    dirty_ = false;
    if (!route_) return;
    DayWorld* world = director_ ? director_->day_world() : nullptr;
    if (Street* street = world ? world->get_street() : nullptr) {
        street->show_chunks(chunk_list());
        street->set_soon(soon_keys());
    }
}

RouteChunkInfo DayTurns::route_chunk(int64_t index) const {
    RouteChunkInfo info;
    if (!route_) return info;
    // The cell is judged by its middle: cell 2 covers 32 to 48 m and is looked up at 40 m.
    const double dm = 16.0 * static_cast<double>(index) + 8.0;
    const int li = route_->leg_index_at(dm);
    // If any junction between the current leg and this cell is still undecided, the street there
    // may yet change, so the cell is reported as pending rather than given a chunk.
    for (int i = std::max(leg, 0); i < li && i < static_cast<int>(route_->junctions.size()); ++i) {
        const RouteJunction& jn = route_->junctions[static_cast<size_t>(i)];
        if (!route_->options_at(i).empty() && jn.taken == 0) {
            info.pending = true;
            return info;
        }
    }
    const VillageMap& map = *route_->map;
    const std::string& s = route_->legs[static_cast<size_t>(li)].street;
    const VillageStreet* street = map.find_street(s);
    if (!street) return info;
    const MapPoint p = route_->map_point(dm);
    const MapPoint dir = as_point(street->dir);
    const MapPoint from = map.node_pos(street->from);
    // Measured from where the street's first chunk starts. A point 60 m from the `from` node gives
    // 52, which is chunk 3. Values outside the chunks lie in a junction square and return the
    // neutral info.
    const double along = glm::dot(p - from, dir) - 8.0;
    const int count = map.chunk_count(s);
    if (along < 0.0 || along >= count * 16.0) return info;
    const int k = static_cast<int>(std::floor(along / 16.0));
    const std::string key = chunk_key_(s, k);
    const size_t colon = key.find(':');
    // A usable key is a theme and a number joined by a colon, so "dacha:3" gives theme "dacha" and
    // variant 3. Keys with no colon, including the empty one when there is no street, and those
    // starting with "lm" return the neutral info.
    if (colon == std::string::npos || key.substr(0, colon) == "lm") return info;
    info.theme = key.substr(0, colon);
    info.variant = std::atoi(key.c_str() + colon + 1);
    info.xform = frame() * VillageMap::chunk_xform(from + dir * (8.0 + 16.0 * k), street->dir);
    return info;
}
