/*
 * Plans a day's walk as a chain of streets on the village map and turns a walked distance into a
 * street, a map point or a world transform. make() finds a walk by search, lay() turns it into
 * legs and junctions, and decide_choices() marks where a second way may be offered. That second
 * way is worked out on demand by prepare(), and choose() lays the route anew from the chosen
 * junction on. Junction i lies between legs i and i + 1, and much of the code relies on these
 * shared indices. Random draws are seeded from the seed, the day, a tag and the choices so far, so
 * the same inputs repeat the same draws.
 */
#include "game/run/day_route.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/log.h"

namespace {

// Junction visits allowed in one pass of the search; it bounds the time spent on a map where few
// walks fit.
constexpr int search_budget = 4000;
constexpr double fit_m = 0.5;  // a walk fits its need within this many metres

MapPoint as_point(GridDir d) { return {static_cast<double>(d.x), static_cast<double>(d.y)}; }

// Fisher-Yates from the last position down to the second, each swapped with 0..i.
template <typename T>
void shuffle_in_place(std::vector<T>& v, Random& rng) {
    // The test comes before the decrement, so an empty or one-element list is left alone and draws
    // nothing from rng.
    for (size_t i = v.size(); i-- > 1;) std::swap(v[i], v[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(i)))]);
}

size_t count_of(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<size_t>(std::count(v.begin(), v.end(), s));
}

}  // namespace

// State shared by all levels of one dfs pass. used holds every street walked so far, including
// those before the search, while walk holds just the new ones; both grow and shrink together.
// search() fills the first three fields by position, so their order matters.
struct DayRoute::Search {
    Random& rng;
    Walk used;
    bool wished_order = false;
    int budget = search_budget;
    Walk walk;
    std::vector<Walk> found;
};

// Gives each purpose its own generator, so extra draws for one tag do not shift another's. A
// recorded choice changes the seed of every later call.
Random DayRoute::rng_for(std::initializer_list<HashItem> tag) const {
    // Brackets keep the tag and the choices apart in the hashed list.
    std::vector<HashItem> items{seed_value, day, "route", "("};
    items.insert(items.end(), tag.begin(), tag.end());
    items.push_back(")");
    for (const std::string& c : choices_made) items.push_back(c);
    return Random(stable_hash(items));
}

// Tries both ends of the home street, or the fixed tutorial way, and lays the best walk found. If
// none fits, any_walk supplies a plain one, so that a village with a home street still gets a
// route.
DayRoute DayRoute::make(const VillageMap& village, int day_index, double total_m, int64_t seed,
                        const RouteRules& rules) {
    DayRoute r;
    r.map = &village;
    r.day = day_index;
    r.length = total_m;
    r.seed_value = seed;
    r.boss = rules.boss;
    r.tutorial = rules.tutorial;
    r.want_themes = rules.want;
    const VillageStreet* home = village.find_street(village.home_street);
    // The result has no legs; the queries by distance check for that and return defaults.
    if (!home) return r;  // no home street: nothing to walk; the director walks straight

    Random rng = r.rng_for({"start"});
    // A home street whose dir is not NORTH is taken to point the other way, so its from end counts
    // as the north one.
    const std::string north = home->dir == VillageMap::NORTH ? home->to : home->from;
    const std::string south = north == home->to ? home->from : home->to;
    std::vector<std::string> ways{north, south};
    // The order matters: without wished themes the first end that yields a walk is taken, and this
    // toss decides which is tried first.
    if (rng.randf() < 0.5) ways = {south, north};

    std::optional<Walk> walk;
    if (r.tutorial) {
        r.first_node_ = north;
        Walk t = r.tutorial_walk(north, rng);
        if (!t.empty()) walk = std::move(t);
    } else {
        // Starts below any possible score, so a walk with a negative total can still win.
        double best = -1e300;
        for (const std::string& end : ways) {
            const Walk used{home->id};
            // The first leg and the tail into the last street are taken off, because the search
            // has to fill just the whole streets between them.
            std::optional<Walk> found =
                r.search(end, home->id, total_m - LAST_TAIL - FIRST_LEG, used, rng);
            if (!found) continue;
            const double s = r.score(*found, end, used);
            if (s > best) {
                best = s;
                walk = std::move(found);
                r.first_node_ = end;
            }
            // With wished themes both ends are searched and compared by score, as one side of the
            // village may reach a theme the other misses.
            if (r.want_themes.empty()) break;
        }
    }
    if (!walk) {
        log_warning(str_printf("DayRoute: no walk of %d m from home (day %d, seed %lld)",
                               static_cast<int>(std::round(total_m)), day_index, static_cast<long long>(seed)));
        r.first_node_ = ways[0];
        walk = r.any_walk(ways[0], home->id, total_m - FIRST_LEG + 200.0);
    }
    r.lay(*walk);
    r.decide_choices(0);
    return r;
}

// Picks a side turn at the north end into a street of the given name, then a final street at its
// far end, by preference another side turn. An empty result means the map offers no such way, and
// make() falls back.
DayRoute::Walk DayRoute::tutorial_walk(const std::string& north, Random& rng) const {
    // dir_from looks from the node into the street; the opposite is the heading of a walker
    // arriving at the node along it.
    const GridDir arrive = map->dir_from(map->home_street, north).opposite();
    Walk sides;
    for (const std::string& s : map->streets_at(north)) {
        const int t = VillageMap::turn_of(arrive, map->dir_from(s, north));
        if ((t == 1 || t == -1) && map->name_of(s) == "ул. Ленина") sides.push_back(s);
    }
    if (sides.empty()) return {};
    const std::string side = sides[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(sides.size()) - 1))];
    const std::string far = map->other_end(side, north);
    const GridDir along = map->dir_from(side, north);
    Walk finals;
    for (const std::string& s : map->streets_at(far)) {
        if (s == side) continue;
        const int t = VillageMap::turn_of(along, map->dir_from(s, far));
        if (t == 1 || t == -1) finals.push_back(s);
    }
    // No side turn at the far end: any street but the one just walked will do, straight on
    // included.
    if (finals.empty())
        for (const std::string& s : map->streets_at(far))
            if (s != side) finals.push_back(s);
    if (finals.empty()) return {};  // a side street into a dead end: the plain walk takes over
    return {side, finals[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(finals.size()) - 1))]};
}

// Gathers walks whose whole streets add up to left, within fit_m, and picks one by score with some
// chance. used is a copy that both passes start from, so streets walked earlier count as repeats.
std::optional<DayRoute::Walk> DayRoute::search(const std::string& node, const std::string& came, double left,
                                               Walk used, Random& rng) const {
    std::vector<Walk> found;
    // With wished themes a second pass tries the exits nearest to them first. It has its own
    // budget and solution limit, so the random pass cannot use them up.
    for (int pass = 0; pass < (want_themes.empty() ? 1 : 2); ++pass) {
        Search s{rng, used, pass == 1};
        dfs(s, node, came, left);
        found.insert(found.end(), s.found.begin(), s.found.end());
    }
    if (found.empty()) return std::nullopt;
    size_t best = 0;
    double best_score = -1e300;
    for (size_t i = 0; i < found.size(); ++i) {
        // The random bonus lets walks less than 6 points apart change places. A wished theme is
        // worth 14, so between otherwise equal walks it still decides.
        const double s = score(found[i], node, used) + rng.randf_range(0.0, 6.0);
        if (s > best_score) {
            best_score = s;
            best = i;
        }
    }
    return found[best];
}

// Goes depth first through the streets leaving node, with left metres still to fill. It stops when
// the budget runs out or enough walks are found.
void DayRoute::dfs(Search& s, const std::string& node, const std::string& came, double left) const {
    if (s.budget <= 0 || s.found.size() >= MAX_SOLUTIONS) return;
    --s.budget;
    const GridDir arrive = map->dir_from(came, node).opposite();
    Walk exits = map->streets_at(node);
    shuffle_in_place(exits, s.rng);
    if (s.wished_order) {
        std::vector<std::pair<double, std::string>> ranked;
        for (const std::string& e : exits) ranked.emplace_back(wish_rank(e, node), e);
        // A stable sort after the shuffle: exits of equal rank keep their random order.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < exits.size(); ++i) exits[i] = ranked[i].second;
    }
    const auto turns_back = [&](const std::string& e) {
        return VillageMap::turn_of(arrive, map->dir_from(e, node)) == 2;
    };
    // The need is filled, so each allowed exit ends one walk. This last street is entered for the
    // tail alone, so its length, repeats and a dead end do not matter here. On a boss day it has
    // to be BOSS_STREET.
    if (left <= fit_m) {
        for (const std::string& e : exits) {
            if (e == came || turns_back(e) || (boss && e != BOSS_STREET)) continue;
            Walk w = s.walk;
            w.push_back(e);
            s.found.push_back(std::move(w));
        }
        return;
    }
    if (boss) {
        const VillageStreet* b = map->find_street(BOSS_STREET);
        const MapPoint delta = b ? map->node_pos(b->from) - map->node_pos(node) : MapPoint{};
        // Streets follow the grid, so the way to the boss street's from end is at least the sum of
        // both offsets. With 300 m left and offsets of 200 and 150 m the branch is dropped, as
        // 300.5 is less than 350.
        if (left + fit_m < std::abs(delta.x) + std::abs(delta.y)) return;
    }
    for (const std::string& e : exits) {
        if (e == came || turns_back(e)) continue;
        const double len = map->length_of(e);
        const std::string far = map->other_end(e, node);
        // A street may overshoot by fit_m: with 100 m left, one of 100.4 m is taken and leaves
        // -0.4, which counts as filled. A street can occur twice at most, earlier legs included.
        if (len > left + fit_m || is_dead_end(e, far) || count_of(s.used, e) >= 2) continue;
        s.walk.push_back(e);
        s.used.push_back(e);
        dfs(s, far, e, left - len);
        // Both lists are restored before the limit check, so they are back in their old state on
        // every way out.
        s.walk.pop_back();
        s.used.pop_back();
        if (s.found.size() >= MAX_SOLUTIONS || s.budget <= 0) return;
    }
}

bool DayRoute::is_dead_end(const std::string& street, const std::string& far) const {
    for (const std::string& s : map->streets_at(far))
        if (s != street) return false;
    return true;
}

// Lower is better: 0 for a street with a wished theme, otherwise 1 plus the distance from its far
// end to the nearest end of a wished street. At 80 m that is 81. The added 1 keeps a street that
// merely touches a wished one behind it; 100000 means the map has none.
double DayRoute::wish_rank(const std::string& street, const std::string& node) const {
    const std::string theme = map->theme_of(street);
    if (std::find(want_themes.begin(), want_themes.end(), theme) != want_themes.end()) return 0.0;
    const MapPoint far = map->node_pos(map->other_end(street, node));
    double nearest = -1.0;
    for (const std::string& id : map->street_ids) {
        const VillageStreet& s = map->streets.at(id);
        if (std::find(want_themes.begin(), want_themes.end(), s.theme) == want_themes.end()) continue;
        for (const std::string& end : {s.from, s.to}) {
            const double dist = glm::length(map->node_pos(end) - far);
            if (nearest < 0.0 || dist < nearest) nearest = dist;
        }
    }
    return nearest < 0.0 ? 100000.0 : 1.0 + nearest;
}

// Each repeated street costs 10, each different theme brings 1.5, and each wished theme 14,
// counted once however often it occurs. A walk A, B, A over two unwished themes gets 3 - 10 = -7
// before the bonus for its ending.
double DayRoute::score(const Walk& walk, const std::string& node, const Walk& used) const {
    double total = 0.0;
    std::set<std::string> themes;
    for (size_t i = 0; i < walk.size(); ++i) {
        const bool earlier = std::find(walk.begin(), walk.begin() + static_cast<long>(i), walk[i]) != walk.begin() + static_cast<long>(i);
        if (earlier || count_of(used, walk[i]) > 0) total -= 10.0;
        themes.insert(map->theme_of(walk[i]));
    }
    total += 1.5 * static_cast<double>(themes.size());
    for (const std::string& t : themes)
        if (std::find(want_themes.begin(), want_themes.end(), t) != want_themes.end()) total += 14.0;
    // Boss walks end in a fixed street, so the ending is rated on other days alone: 6 points if
    // the tail leads nearer to home, 1 if the street is a dead end.
    if (!boss && !walk.empty()) {
        std::string s = node;
        // Follows the walk to the node where its last street begins.
        for (size_t i = 0; i + 1 < walk.size(); ++i) s = map->other_end(walk[i], s);
        const std::string& last = walk.back();
        const MapPoint start = map->node_pos(s);
        const MapPoint end = start + as_point(map->dir_from(last, s)) * LAST_TAIL;
        const MapPoint home = map->home_pos();
        if (glm::length(end - home) < glm::length(start - home)) total += 6.0;
        if (is_dead_end(last, map->other_end(last, s))) total += 1.0;
    }
    return total;
}

// Makes a walk without search or chance: at each node the first street other than the one just
// walked, turning back in a dead end. The cap of 40 streets ends the loop even if the lengths add
// up too slowly.
DayRoute::Walk DayRoute::any_walk(const std::string& node, const std::string& came, double need) const {
    Walk walk;
    std::string at = node, last = came;
    double total = 0.0;
    while (total < need && walk.size() < 40) {
        const Walk here = map->streets_at(at);
        if (here.empty()) break;
        // The street just walked only when nothing else leaves here.
        std::string next = last;
        for (const std::string& s : here)
            if (s != last) {
                next = s;
                break;
            }
        walk.push_back(next);
        total += map->length_of(next);
        at = map->other_end(next, at);
        last = next;
    }
    return walk;
}

// Replaces all legs and junctions, so what was stored in the old junctions is lost; choose() saves
// what it needs first. The walk must not contain the home street's first leg, which is added here.
void DayRoute::lay(const Walk& walk) {
    legs.clear();
    junctions.clear();
    RouteLeg first;
    first.street = map->home_street;
    first.to = first_node_;
    first.dir = map->dir_from(map->home_street, first_node_).opposite();
    first.d0 = 0.0;
    first.d1 = FIRST_LEG;
    // The first leg starts at the home itself, somewhere along the street, so it has no from node
    // and its length is FIRST_LEG.
    first.origin = map->home_pos();
    legs.push_back(first);
    std::string n = first_node_;
    double d = FIRST_LEG;
    for (const std::string& street : walk) {
        RouteJunction j;
        j.node = n;
        j.d = d;
        j.in = legs.back().street;
        j.out = street;
        j.turn = VillageMap::turn_of(legs.back().dir, map->dir_from(street, n));
        junctions.push_back(j);
        RouteLeg leg;
        leg.street = street;
        leg.from = n;
        leg.to = map->other_end(street, n);
        leg.dir = map->dir_from(street, n);
        leg.d0 = d;
        // The whole street counts, also for the last leg, although the day ends LAST_TAIL into it.
        leg.d1 = d + map->length_of(street);
        leg.origin = map->node_pos(n);
        legs.push_back(leg);
        d = leg.d1;
        n = leg.to;
    }
}

// Sets afresh which junctions from f on may offer a choice, and drops their prepared ways, which
// may no longer fit. From 0 these are junctions 1, 3, 5; after a choice at 1, f is 2 and they are
// 3, 5, 7. The tutorial offers one, at the first junction.
void DayRoute::decide_choices(int f) {
    for (int i = std::max(f, 0); i < static_cast<int>(junctions.size()); ++i) {
        RouteJunction& j = junctions[static_cast<size_t>(i)];
        j.options.clear();
        j.alt_walk.clear();
        j.ready = false;
        if (j.taken != 0)
            j.due = false;
        else if (tutorial)
            j.due = i == 0;
        else
            j.due = i >= 1 && (i - f) % 2 == 1;
    }
}

// Finishes the day's length from junction i if the walker leaves by out. The walk returned begins
// with out, so it can follow legs 1 to i directly; nullopt means that way cannot be finished.
std::optional<DayRoute::Walk> DayRoute::completion(int i, const std::string& out) {
    const RouteJunction& j = junctions[static_cast<size_t>(i)];
    const double left = length - LAST_TAIL - j.d;
    if (left <= fit_m) {
        if (boss && out != BOSS_STREET) return std::nullopt;
        return Walk{out};
    }
    const double len = map->length_of(out);
    const std::string far = map->other_end(out, j.node);
    if (len > left + fit_m || is_dead_end(out, far)) return std::nullopt;
    Walk used;
    // Legs 0 to i are walked already, and a later street that repeats one of them has to cost
    // points.
    for (int k = 0; k <= i && k < static_cast<int>(legs.size()); ++k) used.push_back(legs[static_cast<size_t>(k)].street);
    used.push_back(out);
    Random rng = rng_for({"completion", i, out});
    std::optional<Walk> rest = search(far, out, left - len, used, rng);
    if (!rest) return std::nullopt;
    Walk w{out};
    w.insert(w.end(), rest->begin(), rest->end());
    return w;
}

void DayRoute::prepare(int i) {
    if (i < 0 || i >= static_cast<int>(junctions.size())) return;
    RouteJunction& j = junctions[static_cast<size_t>(i)];
    if (j.ready) return;
    // Set before the work, so a junction without a second way is not searched again at each call.
    j.ready = true;
    if (!j.due || j.taken != 0) return;
    Random rng = rng_for({"alt", i});
    Walk candidates = map->streets_at(j.node);
    shuffle_in_place(candidates, rng);
    const GridDir arrive = legs[static_cast<size_t>(i)].dir;
    for (const std::string& s : candidates) {
        if (s == j.in || s == j.out) continue;
        const int t = VillageMap::turn_of(arrive, map->dir_from(s, j.node));
        if (t == 2) continue;
        std::optional<Walk> walk = completion(i, s);
        if (!walk) continue;
        RouteJunction& jj = junctions[static_cast<size_t>(i)];
        const int out_turn = VillageMap::turn_of(arrive, map->dir_from(jj.out, jj.node));
        // Sorted by turn value, lower first: turns -1 and 0 give the -1 street as options[0].
        // choose() depends on the position, as it records options[0] as -1 and the other as 1.
        jj.options = t < out_turn ? Walk{s, jj.out} : Walk{jj.out, s};
        jj.alt_walk = std::move(*walk);
        return;
    }
}

void DayRoute::prepare_all() {
    for (int i = 0; i < static_cast<int>(junctions.size()); ++i) prepare(i);
}

// Prepares the junction first, so the first call may cost a search. An empty list means there is
// nothing to choose here.
std::vector<std::string> DayRoute::options_at(int i) {
    if (i < 0 || i >= static_cast<int>(junctions.size())) return {};
    prepare(i);
    return junctions[static_cast<size_t>(i)].options;
}

// Returns true if the route was laid anew and false if the legs stay as they were, for instance
// when the planned street is chosen. In that case the later junctions keep their options.
bool DayRoute::choose(int i, const std::string& out) {
    if (i < 0 || i >= static_cast<int>(junctions.size())) return false;
    RouteJunction& j = junctions[static_cast<size_t>(i)];
    j.taken = !j.options.empty() && out == j.options[0] ? -1 : 1;
    // Recorded also when the planned street is taken, so the seeds of later draws depend on every
    // choice.
    choices_made.push_back(out);
    if (out == j.out) return false;
    std::optional<Walk> tail;
    // Uses the walk prepared with the offer, because a new search would draw from another seed now
    // that the choice is recorded.
    if (!j.alt_walk.empty() && j.alt_walk.front() == out)
        tail = j.alt_walk;
    else
        tail = completion(i, out);
    if (!tail) return false;

    std::vector<std::pair<int, Walk>> kept;
    for (int k = 0; k <= i; ++k) kept.emplace_back(junctions[static_cast<size_t>(k)].taken, junctions[static_cast<size_t>(k)].options);
    Walk walk;
    // Starts at 1, since lay() adds the home leg itself.
    for (int k = 1; k <= i; ++k) walk.push_back(legs[static_cast<size_t>(k)].street);
    walk.insert(walk.end(), tail->begin(), tail->end());
    // Clears junctions, so the reference j is invalid from here on.
    lay(walk);
    for (int k = 0; k <= i && k < static_cast<int>(junctions.size()); ++k) {
        junctions[static_cast<size_t>(k)].taken = kept[static_cast<size_t>(k)].first;
        junctions[static_cast<size_t>(k)].options = kept[static_cast<size_t>(k)].second;
    }
    // Starts after the chosen junction, so the options just restored are not cleared.
    decide_choices(i + 1);
    return true;
}

// Counts junctions whose options have been worked out, so prepare_all() has to run first for the
// count of the whole route.
int DayRoute::choice_count() const {
    int n = 0;
    for (const RouteJunction& j : junctions)
        if (!j.options.empty()) ++n;
    return n;
}

// Exactly at a junction the leg that begins there is chosen. A distance before the start gives 0,
// one past the end the last leg.
int DayRoute::leg_index_at(double d) const {
    int found = 0;
    for (int i = 0; i < static_cast<int>(legs.size()); ++i)
        if (legs[static_cast<size_t>(i)].d0 <= d + 0.0001) found = i;
    return found;
}

RouteLeg DayRoute::leg_at(double d) const { return legs.empty() ? RouteLeg{} : legs[static_cast<size_t>(leg_index_at(d))]; }

std::string DayRoute::street_at(double d) const { return legs.empty() ? std::string() : leg_at(d).street; }

std::string DayRoute::way_at(double d) const { return map ? map->way_of(street_at(d)) : std::string("houses"); }

// A junction right at d still counts as ahead; -1 means none is left.
int DayRoute::junction_index_after(double d) const {
    for (int i = 0; i < static_cast<int>(junctions.size()); ++i)
        if (junctions[static_cast<size_t>(i)].d >= d - 0.0001) return i;
    return -1;
}

// The junction within one metre of d on either side, or -1.
int DayRoute::junction_index_at(double d) const {
    for (int i = 0; i < static_cast<int>(junctions.size()); ++i)
        if (std::abs(junctions[static_cast<size_t>(i)].d - d) <= 1.0) return i;
    return -1;
}

MapPoint DayRoute::map_point(double d, double x) const {
    if (legs.empty()) return {0.0, 0.0};
    const RouteLeg& leg = legs[static_cast<size_t>(leg_index_at(d))];
    const MapPoint dir = as_point(leg.dir);
    // A quarter turn of the heading: for (0, -1) it gives (1, 0), so a positive x lies to the
    // walker's right.
    const MapPoint right{-dir.y, dir.x};
    return leg.origin + dir * (d - leg.d0) + right * x;
}

GridDir DayRoute::map_dir(double d) const { return legs.empty() ? VillageMap::NORTH : leg_at(d).dir; }

std::vector<std::string> DayRoute::street_list() const {
    std::vector<std::string> out;
    for (const RouteLeg& leg : legs) out.push_back(leg.street);
    return out;
}

// Both ends plus the corners strictly between them, so an end that falls on a junction is not
// doubled. The range is cut to the route, and an empty one gives no points.
std::vector<MapPoint> DayRoute::polyline(double d_from, double d_to) const {
    const double a = std::max(0.0, d_from);
    const double b = std::min(d_to, length + LAST_TAIL);
    if (b <= a) return {};
    std::vector<MapPoint> out{map_point(a)};
    for (const RouteJunction& j : junctions)
        if (j.d > a && j.d < b && map) out.push_back(map->node_pos(j.node));
    out.push_back(map_point(b));
    return out;
}

// Maps village coordinates into the straight walk of one leg: turned by the leg's heading, with
// its origin moved to z = -d0. A leg that starts at 50 m has its first point at (0, 0, -50), in
// line with the walked distance.
Transform3D DayRoute::frame_of(MapPoint origin, GridDir dir, double d0) {
    const Basis turn(glm::vec3(0.0f, 1.0f, 0.0f), static_cast<float>(-VillageMap::yaw_of(dir)));
    const glm::vec3 at(static_cast<float>(origin.x), 0.0f, static_cast<float>(origin.y));
    return Transform3D(turn, glm::vec3(0.0f, 0.0f, static_cast<float>(-d0)) - turn.xform(at));
}

Transform3D DayRoute::frame(int i) const {
    if (legs.empty()) return Transform3D();
    const RouteLeg& leg = legs[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(legs.size()) - 1))];
    return frame_of(leg.origin, leg.dir, leg.d0);
}

// Goes from one leg's frame back to the map and into another's, so things placed for the first
// keep their spot in the village.
Transform3D DayRoute::rebase_xform(int from, int to) const { return frame(to) * frame(from).inverse(); }

// Moves a thing set out along its own leg at distance d into the frame of the current leg. On the
// same leg it changes nothing beyond rounding.
Transform3D DayRoute::place_xform(double d, int current) const {
    return frame(current) * frame(leg_index_at(d)).inverse();
}
