// The swipe-check half of StretchBuilder: planned items as capsules, the nominal walker on the
// lane, and the calming of the lane on wide screens.
#include <algorithm>
#include <cmath>

#include "game/run/stretch_builder.h"
#include "game/run/steady_math.h"
#include "game/world/walker_view.h"

namespace {

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Tries the distances in table order and returns the first that works, so 1.3 m wins over a nearer
// or farther one. For an item at d = 50 the walker stands at 48.7, then 48.9, 48.5 and so on; his
// x is read from the lane at each spot, which is how a calmed lane can change the answer. Nullopt
// means every distance failed.
std::optional<FoundSwipe> try_from_lane(const StretchItem& item, const Lane& lane, const std::vector<Capsule>& blockers,
                                        double reach, double near, ScreenSize size, double fov_deg, double yaw) {
    const Capsule target = StretchBuilder::thing_of(item);
    for (double dist : StretchBuilder::TRY_DISTS) {
        const double walker_d = item.d - dist;
        // The walk runs along negative z, so day distance d becomes z = -d, here as in thing_of;
        // the two must agree.
        const ViewPose cam =
            SwipeSolver::nominal_camera(glm::dvec3(StretchBuilder::lane_x_at(lane, walker_d), 0.0, -walker_d), yaw);
        std::optional<FoundSwipe> found =
            SwipeSolver::solve(cam, size, fov_deg, near, reach, target, blockers, StretchBuilder::SOLVER_MARGIN);
        if (found) {
            found->walker_d = walker_d;
            return found;
        }
    }
    return std::nullopt;
}

bool is_calm_target(const StretchItem& item) {
    return item.type == "weed" || item.type == "pickup" || item.type == "bush";
}

// A static list, so that calm_reaches can bind one reference to either this or the caller's items
// without a copy or a dangling temporary.
const std::vector<StretchItem>& no_items() {
    static const std::vector<StretchItem> none;
    return none;
}

}  // namespace

// The capsule stands upright at the item's x. Weeds and hazards take their size from the day
// table, pickups have fixed sizes, and other types, bushes included, keep the defaults: 0.3 m
// tall, radius 0.1.
Capsule StretchBuilder::thing_of(const StretchItem& item) {
    double bottom = 0.0, top = 0.3, radius = 0.1;
    if (item.type == "weed") {
        const day_table::Dims dims = day_table::weed_dims(item.kind);
        top = dims.top;
        radius = dims.radius;
    } else if (item.type == "hazard") {
        const day_table::Dims dims = day_table::hazard_dims(item.kind);
        top = dims.top;
        radius = dims.radius;
    } else if (item.type == "pickup") {
        if (starts_with(item.kind, "stick:")) {
            bottom = 0.05;
            top = 0.7;
            radius = 0.12;
        } else {
            bottom = 0.12;
            top = 0.38;
            radius = 0.14;
        }
    }
    Capsule c;
    c.a = glm::dvec3(item.x, bottom, -item.d);
    c.b = glm::dvec3(item.x, top, -item.d);
    c.radius = radius;
    c.kind = item.kind;
    return c;
}

std::vector<Capsule> StretchBuilder::blockers_of(const StretchItem& item, const std::vector<StretchItem>& items) {
    std::vector<Capsule> blockers;
    for (const StretchItem& other : items) {
        // The item is recognised by address, so a hazard must be passed as a reference into
        // `items`; a copy would count as its own blocker.
        if (&other == &item || other.type != "hazard") continue;
        if (std::abs(other.d - item.d) <= BLOCK_RANGE && std::abs(other.x - item.x) <= BLOCK_RANGE)
            blockers.push_back(thing_of(other));
    }
    return blockers;
}

std::optional<FoundSwipe> StretchBuilder::clear_swipe(const StretchItem& item, const Lane& lane,
                                                      const std::vector<StretchItem>& items, double reach, double near,
                                                      ScreenSize size, double fov_deg, double yaw) {
    return try_from_lane(item, lane, blockers_of(item, items), reach, near, size, fov_deg, yaw);
}

bool StretchBuilder::calm_reaches(const StretchItem& item, const Lane& lane, const Lane& calm,
                                  const std::vector<StretchItem>& items, double turn_deg) {
    const double tall_fov = walker_view::fov_for(CALM_TALL.width / CALM_TALL.height);
    // A target the plain lane cannot serve on a tall screen does not hold the calming back.
    if (!clear_swipe(item, lane, no_items(), DEFAULT_REACH, DEFAULT_NEAR, CALM_TALL, tall_fov)) return true;
    // Hazards count only if the plain lane already gets a swipe past them; otherwise calming would
    // be held to more than the plain lane achieves.
    const std::vector<StretchItem>& blockers = clear_swipe(item, lane, items) ? items : no_items();
    for (const ScreenSize& wide : CALM_WIDE)
        if (!clear_swipe(item, calm, blockers, DEFAULT_REACH, DEFAULT_NEAR, wide,
                         walker_view::fov_for(wide.width / wide.height)))
            return false;
    const double offset = item.x - lane_x_at(calm, item.d - STRIKE_DIST);
    const double side = offset > 0.0 ? 1.0 : offset < 0.0 ? -1.0 : 0.0;
    // The yaw's sign is opposite to the side the item lies on: for an item to the right and
    // turn_deg 30 the tries are 0, -15 and -30 degrees. One success is enough here, while the wide
    // screens above must all work unturned.
    for (double yaw_deg : {0.0, -side * turn_deg / 2.0, -side * turn_deg})
        if (clear_swipe(item, calm, blockers, DEFAULT_REACH, DEFAULT_NEAR, CALM_TALL, tall_fov,
                        steady::deg_to_rad(yaw_deg)))
            return true;
    return false;
}

// Each lane point keeps its own share of its sideways x, starting at `keep`: with 0.4 a point at x
// = 1.0 moves to 0.4. A pass builds the calm lane from the current shares, tests the targets
// against it and raises the shares around those that fail; the raises take effect in the next
// pass.
Lane StretchBuilder::calm_lane(const Lane& lane, const std::vector<StretchItem>& items, double keep, double turn_deg) {
    std::vector<double> scale(lane.size(), std::clamp(keep, 0.0, 1.0));
    for (int pass = 0; pass < 3; ++pass) {
        Lane calm = lane;
        for (size_t i = 0; i < calm.size(); ++i) calm[i].x *= scale[i];
        bool raised = false;
        for (const StretchItem& target : items) {
            if (!is_calm_target(target) || calm_reaches(target, lane, calm, items, turn_deg)) continue;
            for (size_t i = 0; i < lane.size(); ++i) {
                // Only points from 4 m before to 1 m after the target are raised: 46 to 51 for a
                // target at 50. Points already at full sway are skipped, so they cannot cause
                // another pass.
                if (lane[i].d < target.d - CALM_BEFORE || lane[i].d > target.d + CALM_AFTER || scale[i] >= 1.0) continue;
                // The first pass goes halfway to full sway, 0.4 to 0.7, and a second failing
                // target near the same point takes it on to 0.85. Later passes restore the sway
                // fully.
                scale[i] = pass == 0 ? (scale[i] + 1.0) / 2.0 : 1.0;
                raised = true;
            }
        }
        if (!raised) return calm;
    }
    // The last pass still raised something, so its calm lane is out of date; the plain lane is the
    // fallback.
    return lane;
}
