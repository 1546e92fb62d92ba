// The planning half of StretchBuilder: one stretch's weeds, hazards, finds and found sticks,
// and the lane through them. Every random choice is drawn from the plan's own generator in a
// fixed order, so equal arguments give equal plans.
#include "game/run/stretch_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/stable_hash.h"
#include "game/run/daily_seed.h"

namespace {

// Plans one stretch from a seed: a lane of points, weeds in clusters along it, then hazards and
// pickups around those clusters. build sets the span and budget, lays the clusters, drops weeds
// out of reach, and then lets PlanBuilder try spots for the rest, keeping a hazard only if nearby
// targets can still be swiped. All steps share one generator, so adding, removing or moving a draw
// changes everything planned after it. lane_x_at reads the lane between its points, verify checks
// a finished plan, and daily_plan calls build with a date's config and seed.
struct Cluster {
    int id = 0;
    double x = 0.0;
    double da = 0.0;
    double db = 0.0;
};

// Half away from zero, the game's rounding.
int64_t round_half_away(double v) { return static_cast<int64_t>(v < 0.0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// sqrt, not hypot: hypot is not correctly rounded in every C library.
double planar_distance(const StretchItem& a, double x, double d) {
    const double dx = a.x - x, dd = a.d - d;
    return std::sqrt(dx * dx + dd * dd);
}

// Items that take no room are ignored, and a distance equal to apart already counts as crowded.
bool crowded(const std::vector<StretchItem>& items, double x, double d, double apart) {
    for (const StretchItem& other : items)
        if (other.takes_room() && planar_distance(other, x, d) <= apart) return true;
    return false;
}

// The weighted pick: a draw only when some weight is positive; otherwise the fallback.
std::string pick(Random& rng, const WeightTable& table, const char* fallback) {
    double total = 0.0;
    for (const auto& [kind, w] : table) total += std::max(0.0, w);
    if (total <= 0.0) return fallback;
    // Walks the table until the roll is used up: with weights a 1 and b 3, a draw of 0.5 gives 2,
    // a leaves 1, b leaves -2, so b is taken. Table order therefore matters for equal plans.
    double roll = rng.randf() * total;
    for (const auto& [kind, w] : table) {
        roll -= std::max(0.0, w);
        // Strictly below zero, so an entry with no weight is passed over even when the roll is
        // exactly 0.
        if (roll < 0.0) return kind;
    }
    // Reached when rounding leaves a little of the roll after the last entry.
    return table.back().first;
}

// The way's additions are summed onto the day's weights (nettle 3 plus 1 gives 4), and new kinds
// go to the end. A kind named in theme_only then stays only if its list holds this theme; a value
// that is not a list removes it everywhere. The result may be empty, and pick then falls back to
// nettle.
WeightTable mix_for(const DayConfig& cfg, const PathConfig& path, const std::string& theme) {
    WeightTable mix = weight_table(cfg, "mix");
    for (const auto& added : weight_table(path, "mix_add")) {
        auto it = std::find_if(mix.begin(), mix.end(), [&](const auto& e) { return e.first == added.first; });
        if (it == mix.end())
            mix.push_back(added);
        else
            it->second += added.second;
    }
    const OrderedDict& only = cfg.get_object("theme_only");
    for (auto it = only.begin(); it != only.end(); ++it) {
        bool allowed = false;
        if (it.value().is_array())
            for (const OrderedDict& t : it.value())
                if (t.is_string() && t.get<std::string>() == theme) allowed = true;
        if (allowed) continue;
        mix.erase(std::remove_if(mix.begin(), mix.end(), [&](const auto& e) { return e.first == it.key(); }),
                  mix.end());
    }
    return mix;
}

// The way's table replaces the day's rather than adding to it. The result is not empty: stone
// steps in when no table is given or when taking out rebar leaves nothing.
WeightTable hazard_weights(const DayConfig& cfg, const PathConfig& path, const std::string& theme) {
    WeightTable table;
    if (path.has("hazard_kinds"))
        table = weight_table(path, "hazard_kinds");
    else if (cfg.has("hazard_kinds"))
        table = weight_table(cfg, "hazard_kinds");
    else
        table = {{"stone", 1.0}};
    if (!day_table::allows_rebar(theme))
        table.erase(std::remove_if(table.begin(), table.end(), [](const auto& e) { return e.first == "rebar"; }),
                    table.end());
    if (table.empty()) table = {{"stone", 1.0}};
    return table;
}

// A target can be swiped from the lane with every hazard of the plan (and a candidate) in the way.
bool reachable(const StretchItem& item, const Lane& lane, const std::vector<StretchItem>& items) {
    return StretchBuilder::clear_swipe(item, lane, items).has_value();
}

// An empty list for clear_swipe, to ask whether an item is within reach with no hazard in the way.
const std::vector<StretchItem>& no_items() {
    static const std::vector<StretchItem> none;
    return none;
}

class PlanBuilder {
public:
    // Holds references to build's plan and generator, so placing items continues the same sequence
    // of draws.
    PlanBuilder(StretchPlan& plan, Random& rng) : plan_(plan), rng_(rng) {}

    // The cluster's weeds still in the plan, in the order they were planned.
    std::vector<const StretchItem*> live_members(const Cluster& c) const {
        // The pointers lead into plan_.items and are void once an item is added.
        std::vector<const StretchItem*> out;
        for (const StretchItem& item : plan_.items)
            if (item.type == "weed" && item.cluster == c.id) out.push_back(&item);
        return out;
    }

    // Unfair: some weed or pickup close by can no longer be cut with the candidate in place.
    bool fair_with(const StretchItem& hazard) {
        // Tests on a copy with the candidate last, so the loop stops one short and does not test
        // the hazard itself. A scripted weed nearby that was out of reach already also turns the
        // hazard down.
        std::vector<StretchItem> with = plan_.items;
        with.push_back(hazard);
        for (size_t i = 0; i + 1 < with.size(); ++i) {
            const StretchItem& t = with[i];
            if (t.type != "weed" && t.type != "pickup") continue;
            // Targets beyond BLOCK_RANGE on either axis are taken as unaffected, which saves the
            // costlier swipe test.
            if (std::abs(t.d - hazard.d) > StretchBuilder::BLOCK_RANGE ||
                std::abs(t.x - hazard.x) > StretchBuilder::BLOCK_RANGE)
                continue;
            if (!reachable(t, plan_.lane, with)) return false;
        }
        return true;
    }

    void place_hazard(const Cluster& c, const std::string& kind) {
        std::vector<const StretchItem*> anchors;
        const std::vector<const StretchItem*> members = live_members(c);
        for (const StretchItem* m : members)
            if (m->kind == "nettle") anchors.push_back(m);
        // Nettles draw the hazards; a cluster without any uses all its weeds, and one emptied by
        // the reach test gets no hazard.
        if (anchors.empty()) anchors = members;
        if (anchors.empty()) return;
        // Copy the anchors' positions: adding the hazard moves the item list.
        std::vector<std::pair<double, double>> spots;
        for (const StretchItem* a : anchors) spots.emplace_back(a->x, a->d);
        // Up to ten tries, each with the same four draws: anchor, side, dx, dd. If all fail, the
        // hazard is left out and the plan simply has one fewer.
        for (int attempt = 0; attempt < 10; ++attempt) {
            const auto& [ax, ad] = spots[static_cast<size_t>(rng_.randi_range(0, static_cast<int64_t>(spots.size()) - 1))];
            const double side = rng_.randf() < 0.5 ? -1.0 : 1.0;
            double dx, dd, apart;
            if (kind == "stone") {
                // A stone lies close beside its weed and a little before it: from a weed at x 0.4,
                // d 20, side -1 with draws 0.2 and -0.1 gives x 0.2, d 19.9. Other kinds lie
                // wider, before or behind.
                dx = side * rng_.randf_range(0.18, 0.3);
                dd = rng_.randf_range(-0.25, -0.05);
                apart = 0.2;
            } else {
                dx = side * rng_.randf_range(0.3, 0.42);
                dd = rng_.randf_range(-0.15, 0.15);
                apart = 0.3;
            }
            StretchItem h;
            h.type = "hazard";
            h.kind = kind;
            h.cluster = c.id;
            h.x = std::clamp(ax + dx, -1.7, 1.7);
            h.d = ad + dd;
            if (crowded(plan_.items, h.x, h.d, apart) || !fair_with(h)) continue;
            plan_.items.push_back(std::move(h));
            return;
        }
    }

    void place_pickup(const Cluster& c, const std::string& kind) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            StretchItem p;
            p.type = "pickup";
            p.kind = kind;
            p.cluster = c.id;
            p.x = c.x + rng_.randf_range(-0.3, 0.3);
            // Pickups lie 0.35 to 0.6 m before the cluster's first edge. The reach test includes
            // the hazards in the plan, which is why build places hazards first. After eight failed
            // tries there is no pickup.
            p.d = c.da - rng_.randf_range(0.35, 0.6);
            if (crowded(plan_.items, p.x, p.d, 0.3) || !reachable(p, plan_.lane, plan_.items)) continue;
            plan_.items.push_back(std::move(p));
            return;
        }
    }

private:
    StretchPlan& plan_;
    Random& rng_;
};

}  // namespace

StretchPlan StretchBuilder::build(const DayConfig& cfg, int index, double d0, int64_t seed_value,
                                  const BuildOptions& opts) {
    const int part = opts.part;
    const int64_t day = cfg.get_int("day", 0);
    // The part is hashed only for a split stretch, so a whole one depends on seed, day and index
    // alone, and the two parts differ from each other.
    const uint64_t seed = part == 0 ? stable_hash({seed_value, day, index}) : stable_hash({seed_value, day, index, part});
    Random rng(seed);

    // 1. The span and the empty plan.
    const double full = cfg.get_real("stretch_m", 48.0);
    const double from_d = opts.from_d.value_or(d0);
    const double to_d = opts.to_d.value_or(d0 + full);
    const double corner = opts.corner;
    const std::string theme = opts.theme.empty() ? theme_for(cfg, index) : opts.theme;
    const PathConfig& path = opts.path;
    double lane_x = opts.lane_x;

    StretchPlan plan;
    plan.index = index;
    plan.d0 = from_d;
    plan.length = to_d - from_d;
    plan.seed = seed_value;
    plan.theme = theme;

    // 2. Free room at both ends.
    double start = from_d + (part == 2 ? 1.5 : HEAD_ROOM);
    const double finish = to_d - (part == 1 ? 1.0 : TAIL_ROOM);

    // 3. A part 2 begins in the middle of the road at the junction.
    if (part == 2) {
        // Both points have x 0, so the lane runs straight from the junction to the start of this
        // part. Without a corner they coincide, which lane_x_at copes with.
        plan.lane.push_back({corner >= 0.0 ? corner : from_d, 0.0});
        plan.lane.push_back({from_d, 0.0});
        lane_x = 0.0;
    }

    // 4. Hazards per stretch.
    const double route_mult = cfg.get_real("route_mult", 1.0);
    double hazards = cfg.get_real("hazards", 0.0) * path.get_real("hazards_mult", 1.0) * route_mult;

    // 5. Gifts.
    const bool tutorial_day = cfg.get_bool("tutorial", false);
    bool want_stick = opts.force_stick || path.get_bool("stick", false);
    bool want_find = false;
    // Early tutorial stretches and part 2 make no gift draws; a forced stick or one owed by the
    // way still stands. The defaults give a stick in one stretch of 4 and a find in one of 3.
    if (!(tutorial_day && index < 3) && part != 2) {
        if (rng.chance(1.0 / std::max(1.0, cfg.get_real("stick_every", 4.0)))) want_stick = true;
        want_find = rng.chance(1.0 / std::max(1.0, cfg.get_real("find_every", 3.0)));
    }
    const bool no_pickups = cfg.get_bool("no_pickups", false);
    // Cancelled after the draws, so weeds and hazards come out the same with or without pickups.
    if (no_pickups) want_stick = want_find = false;

    // 6. The tutorial's script.
    if (tutorial_day && part != 2) {
        const double end = tutorial(plan, index);
        if (end > 0.0) {
            // Random clusters begin 2.5 m past the scripted part, and the lane goes on from its
            // last point.
            start = end + 2.5;
            lane_x = plan.lane.back().x;
        }
        if (index == 0 || index == 1) hazards = 0.0;
    }

    // 7. How many weeds.
    const double usable = finish - start;
    const double density = path.get_real("density", 1.0) * route_mult;
    const double full_usable = std::max(1.0, full - 10.0);
    // Usable length as a part of a full stretch's, zero when the ends leave no room. The weed
    // count scales with it, so short parts are not overfilled.
    const double share = std::max(0.0, usable) / full_usable;
    const double p = part == 0 ? 1.0 : 1.2;
    const double targets_per_min = cfg.get_real("targets_per_min", 20.0);
    // With the defaults, a full share and density 1 this is 20 * 65 / 60 = 21.67, so 22 weeds.
    const int64_t targets = std::max<int64_t>(
        0, round_half_away(targets_per_min * cfg.get_real("stretch_sec", 65.0) / 60.0 * density * share * p));
    if (part != 0) hazards *= std::clamp(share * 1.2, 0.0, 1.0);

    // 8. The weed mix of this stretch.
    const WeightTable mix = mix_for(cfg, path, theme);

    // 9. Cluster sizes, merged down to what the usable length holds.
    const int64_t size_max = static_cast<int64_t>(targets_per_min) >= 40 ? 6 : 5;
    std::vector<int64_t> sizes;
    for (int64_t remaining = targets; remaining > 0;) {
        // Sizes are drawn until the targets are used up; the last cluster takes what is left and
        // may hold a single weed.
        const int64_t size = std::min(remaining, rng.randi_range(2, size_max));
        sizes.push_back(size);
        remaining -= size;
    }
    // One cluster per 3.2 m, but at least one: 38 m holds 11. Surplus clusters are folded into
    // random others, which keeps the total; the cap of 8 members below may still cut it.
    const size_t max_clusters = static_cast<size_t>(std::max(1.0, std::floor(usable / 3.2)));
    while (sizes.size() > max_clusters) {
        const int64_t last = sizes.back();
        sizes.pop_back();
        sizes[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(sizes.size()) - 1))] += last;
    }

    // 10-11. Clusters along the stretch, the lane swinging toward each.
    const double slot = usable / std::max<double>(1.0, static_cast<double>(sizes.size()));
    double prev_end = plan.lane.empty() ? from_d - 10.0 : plan.lane.back().d;
    std::vector<Cluster> clusters;
    for (size_t c = 0; c < sizes.size(); ++c) {
        const int64_t members = std::min<int64_t>(sizes[c], 8);
        // Five members give 0.5 + 0.9 = 1.4 m. The upper bound leaves room for the gap to the next
        // slot and is itself held at 0.6, so the clamp's limits cannot cross.
        const double depth =
            std::clamp(0.5 + 0.18 * static_cast<double>(members), 0.6, std::max(0.6, slot - CLUSTER_GAP - 0.1));
        const double da = start + static_cast<double>(c) * slot +
                          rng.randf_range(0.0, std::max(0.0, slot - depth - CLUSTER_GAP));
        const double db = da + depth;
        const double room = std::max(0.0, (da - LANE_LEAD) - prev_end);
        // Limits the sideways swing by the distance there is to make it: 1 m of room allows 0.8 m
        // either way, 1.5 m or more allows 1.2, and none keeps the lane straight.
        const double shift = std::min(1.2, 0.8 * room);
        const double cx = std::clamp(lane_x + rng.randf_range(-shift, shift), -LANE_LIMIT, LANE_LIMIT);
        // The 0.01 keeps lane points in rising d, which lane_x_at relies on. The lane then holds
        // cx through the cluster until LANE_TRAIL before its end.
        plan.lane.push_back({std::max(da - LANE_LEAD, prev_end + 0.01), cx});
        plan.lane.push_back({db - LANE_TRAIL, cx});
        prev_end = db - LANE_TRAIL;
        lane_x = cx;

        Cluster cluster;
        cluster.id = index * 100 + 20 + static_cast<int>(c);
        cluster.x = cx;
        cluster.da = da;
        cluster.db = db;
        for (int64_t m = 0; m < members; ++m) {
            // The kind is drawn once and only the place is retried, so crowding does not shift the
            // mix. After twelve crowded tries the weed is left out.
            const std::string kind = pick(rng, mix, "nettle");
            for (int attempt = 0; attempt < 12; ++attempt) {
                StretchItem weed;
                weed.type = "weed";
                weed.kind = kind;
                weed.cluster = cluster.id;
                weed.x = cx + rng.randf_range(-CLUSTER_HALF_WIDTH, CLUSTER_HALF_WIDTH);
                weed.d = rng.randf_range(da, db);
                weed.variant = static_cast<int>(rng.randi_range(0, 1));
                if (crowded(plan.items, weed.x, weed.d, 0.24)) continue;
                plan.items.push_back(std::move(weed));
                break;
            }
        }
        clusters.push_back(std::move(cluster));
    }

    // 12. Drop what no swipe from the lane can reach (scripted items stay by design).
    for (size_t i = plan.items.size(); i-- > 0;) {
        const StretchItem& item = plan.items[i];
        if (item.type != "weed" || item.scripted) continue;
        if (!clear_swipe(item, plan.lane, no_items())) plan.items.erase(plan.items.begin() + static_cast<long>(i));
    }

    PlanBuilder helper(plan, rng);

    // 13. Hazards beside the clusters' weeds.
    const double whole = std::floor(hazards);
    int64_t hazard_count = static_cast<int64_t>(whole);
    // The fraction becomes a chance: 2.3 gives two hazards and a third in 30% of plans. The draw
    // is made even for zero hazards.
    if (rng.randf() < hazards - whole) ++hazard_count;
    const WeightTable hazard_kinds = hazard_weights(cfg, path, theme);
    std::vector<size_t> order(clusters.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Shuffles the cluster order, which the next loop goes round in turn: five hazards on three
    // clusters spread as 2, 2 and 1.
    for (size_t i = order.size(); i-- > 1;)
        std::swap(order[i], order[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(i)))]);
    const double gnome_chance = cfg.get_real("gnome_chance", 0.06);
    for (int64_t h = 0; h < hazard_count && !clusters.empty(); ++h) {
        const Cluster& c = clusters[order[static_cast<size_t>(h) % order.size()]];
        std::string kind = pick(rng, hazard_kinds, "stone");
        // A gnome replaces the kind already picked, even when the hazard table does not list it.
        if (rng.chance(gnome_chance)) kind = "gnome";
        helper.place_hazard(c, kind);
    }

    // 14. A found stick.
    if (want_stick && !clusters.empty()) {
        // The way's own stick table counts only when the way promises a stick; otherwise the day's
        // is used.
        const WeightTable sticks = path.get_bool("stick", false) && path.has("found_sticks")
                                       ? weight_table(path, "found_sticks")
                                       : cfg.has("found_sticks") ? weight_table(cfg, "found_sticks")
                                                                 : WeightTable{{"hazel_switch", 1.0}};
        const std::string kind = "stick:" + pick(rng, sticks, "hazel_switch");
        const Cluster& c = clusters[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(clusters.size()) - 1))];
        helper.place_pickup(c, kind);
    }

    // 15. A find: the way's own at the first cluster, else a random one.
    const std::string path_find = path.get_string("find");
    // The way's find takes the place of the random one, so at most one find is tried per stretch.
    if (!path_find.empty() && !no_pickups && !clusters.empty()) {
        helper.place_pickup(clusters.front(), path_find);
    } else if (want_find && !clusters.empty()) {
        const Cluster& c = clusters[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(clusters.size()) - 1))];
        const WeightTable finds = cfg.has("finds") ? weight_table(cfg, "finds") : WeightTable{{"apple", 1.0}};
        helper.place_pickup(c, pick(rng, finds, "apple"));
    }

    // 16. The lane's tail: back to the middle before a fork or a village corner.
    if (opts.fork) {
        // The lane eases to the middle over the last 3.2 m, or less if the last cluster ends
        // later.
        plan.lane.push_back({std::max(from_d + plan.length - 3.2, prev_end + 0.01), 0.0});
        plan.lane.push_back({from_d + plan.length, 0.0});
    } else if (part == 1 && corner >= 0.0) {
        plan.lane.push_back({std::max(to_d - 0.5, prev_end + 0.01), 0.0});
        plan.lane.push_back({corner, 0.0});
    }

    // 17. In order of distance.
    std::stable_sort(plan.items.begin(), plan.items.end(),
                     [](const StretchItem& a, const StretchItem& b) { return a.d < b.d; });
    return plan;
}

// Beyond either end the lane keeps its end value; between two points x follows a smooth curve.
// From x 0 at d 10 to x 1 at d 14, d 11 gives t 0.25 and x 0.156. Points must be in rising d.
double StretchBuilder::lane_x_at(const Lane& lane, double d) {
    if (lane.empty()) return 0.0;
    if (d <= lane.front().d) return lane.front().x;
    if (d > lane.back().d) return lane.back().x;
    size_t i = 1;
    while (i < lane.size() && lane[i].d < d) ++i;
    if (i >= lane.size()) return lane.back().x;
    const LanePoint& a = lane[i - 1];
    const LanePoint& b = lane[i];
    const double gap = b.d - a.d;
    // Two points at the same d would divide by zero; the later one wins.
    if (gap < 0.0001) return b.x;
    const double t = std::clamp((d - a.d) / gap, 0.0, 1.0);
    return a.x + (b.x - a.x) * (t * t * (3.0 - 2.0 * t));
}

// Returns one text per problem, and an empty list for a sound plan. Scripted items are judged like
// the rest, although build keeps them without a reach test.
std::vector<std::string> StretchBuilder::verify(const StretchPlan& plan) {
    std::vector<std::string> problems;
    for (size_t i = 0; i < plan.items.size(); ++i) {
        const StretchItem& item = plan.items[i];
        if (!item.takes_room()) continue;
        const char* kind = item.kind.c_str();
        // Hazards and pickups may lie 0.2 m further out than weeds.
        const double limit = item.type == "weed" ? MAX_X : MAX_X + 0.2;
        if (std::abs(item.x) > limit + 0.0001) problems.push_back(str_printf("%s at x %.2f is off the road", kind, item.x));
        if (item.d < plan.d0 || item.d > plan.d0 + plan.length)
            problems.push_back(str_printf("%s at d %.2f is outside its stretch", kind, item.d));
        if (i > 0 && plan.items[i - 1].d > item.d + 0.0001) problems.push_back("items are not sorted by distance");
        // Each pair is compared once, from the later item.
        for (size_t j = 0; j < i; ++j) {
            const StretchItem& other = plan.items[j];
            if (other.takes_room() && planar_distance(other, item.x, item.d) <= 0.15)
                problems.push_back(str_printf("%s and %s stand in one place at d %.2f", other.kind.c_str(), kind, item.d));
        }
        if (item.type == "hazard") continue;
        // Tested first without hazards and then with them, so the text tells an item out of reach
        // from one that is blocked.
        if (!clear_swipe(item, plan.lane, no_items()))
            problems.push_back(str_printf("%s at (%.2f, %.2f) cannot be reached", kind, item.x, item.d));
        else if (!clear_swipe(item, plan.lane, plan.items))
            problems.push_back(str_printf("%s at (%.2f, %.2f) is blocked by a hazard", kind, item.x, item.d));
    }
    return problems;
}

// Plans stretch 0 from distance 0 with no fork. Config and seed both come from the date key, so
// the same table and key give the same plan.
StretchPlan StretchBuilder::daily_plan(const OrderedDict& table, std::string_view date_key) {
    BuildOptions opts;
    opts.fork = false;
    opts.lane_x = 0.0;
    return build(daily_config(table, date_key), 0, 0.0, daily_seed(date_key), opts);
}
