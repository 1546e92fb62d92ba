/*
 * Searches for a swipe by trying aim heights on the target in order and, at each one, the screen
 * angles in order. An aim point is projected to pixels, a segment is laid through it and cut to
 * the screen margins, and the segment is turned back into world rays. Neighbouring rays bound thin
 * wedges, which are tested first against the target and then against the blockers. The first
 * segment that passes is returned, so the order of the height and angle lists decides which swipe
 * wins. No state is kept between calls; swipe_hits runs the same ray test on a swipe the caller
 * already has.
 */
#include "game/run/swipe_solver.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "game/run/steady_math.h"
#include "game/strike/slicer.h"

namespace {

// A zero vector comes back unchanged, which avoids a division by zero and NaN components.
glm::dvec3 unit(const glm::dvec3& v) {
    const double len = std::sqrt(glm::dot(v, v));
    return len > 0.0 ? v / len : v;
}

// Rotation about the vertical axis, then a pitch about the sideways one (applied first).
glm::dmat3 yaw_pitch(double yaw, double pitch) {
    const double cy = steady::cos(yaw), sy = steady::sin(yaw);
    const double cp = steady::cos(pitch), sp = steady::sin(pitch);
    // glm takes columns here. The forward axis -z becomes (-sin yaw, 0, -cos yaw), so a positive
    // yaw swings the view toward -x, the left.
    const glm::dmat3 ry(glm::dvec3(cy, 0.0, -sy), glm::dvec3(0.0, 1.0, 0.0), glm::dvec3(sy, 0.0, cy));
    // Forward becomes (0, sin pitch, -cos pitch): a negative pitch looks down.
    const glm::dmat3 rx(glm::dvec3(1.0, 0.0, 0.0), glm::dvec3(0.0, cp, sp), glm::dvec3(0.0, -sp, cp));
    return ry * rx;
}

double tan_half(double fov_deg) { return steady::tan(steady::deg_to_rad(fov_deg) * 0.5); }

// The swipe's five rays, shared by the target and every blocker.
struct SwipeRays {
    glm::dvec3 rays[SwipeSolver::PIECES + 1];
};

SwipeRays rays_of(const ViewPose& cam, ScreenSize size, double fov_deg, const glm::dvec2& p1, const glm::dvec2& p2) {
    SwipeRays r;
    for (int i = 0; i <= SwipeSolver::PIECES; ++i) {
        // Steps are equal in pixels, t = 0, 0.25, 0.5, 0.75, 1, not in angle. The cast keeps the
        // division from being a whole-number one.
        const double t = static_cast<double>(i) / SwipeSolver::PIECES;
        r.rays[i] = SwipeSolver::ray_dir(cam, p1 + (p2 - p1) * t, size, fov_deg);
    }
    return r;
}

bool rays_hit(const ViewPose& cam, const SwipeRays& r, double near, double reach, const Capsule& thing, double grow) {
    // A negative grow can exceed the radius: 0.03 with grow -0.04 would give -0.01, and the floor
    // makes it 0.005.
    const double radius = std::max(0.005, thing.radius + grow);
    // PIECES wedges need PIECES + 1 rays, so i + 1 stays inside the array. A negative result from
    // wedge_hit counts as a miss.
    for (int i = 0; i < SwipeSolver::PIECES; ++i)
        if (Slicer::wedge_hit(cam.origin, r.rays[i], r.rays[i + 1], near, reach, Slicer::HALF_THICKNESS, thing.a,
                              thing.b, radius) >= 0.0)
            return true;
    return false;
}

// A screen direction by steady trigonometry, so a swipe is laid the same way everywhere.
glm::dvec2 screen_dir(double deg) {
    return glm::dvec2(steady::cos(steady::deg_to_rad(deg)), steady::sin(steady::deg_to_rad(deg)));
}

}  // namespace

ViewPose SwipeSolver::nominal_camera(const glm::dvec3& walker, double yaw) {
    ViewPose pose;
    pose.origin = walker + glm::dvec3(0.0, EYE_HEIGHT, 0.0);
    pose.basis = yaw_pitch(yaw, steady::deg_to_rad(PITCH_DEG));
    return pose;
}

glm::dvec3 SwipeSolver::ray_dir(const ViewPose& cam, const glm::dvec2& screen_pos, ScreenSize size, double fov_deg) {
    const double ty = tan_half(fov_deg);
    const double tx = ty * size.width / size.height;
    // Pixels map to -1..1 and then to the view plane one unit ahead. On a 1080 wide screen x = 540
    // gives 0 and x = 1080 gives tx; y is flipped because pixels grow downward.
    const glm::dvec3 local((2.0 * screen_pos.x / size.width - 1.0) * tx, (1.0 - 2.0 * screen_pos.y / size.height) * ty,
                           -1.0);
    return unit(cam.basis * local);
}

glm::dvec3 SwipeSolver::project(const ViewPose& cam, const glm::dvec3& world, ScreenSize size, double fov_deg) {
    const glm::dvec3 rel = world - cam.origin;
    // The basis columns are orthonormal, so dotting with them undoes the rotation without a matrix
    // inverse.
    const glm::dvec3 local(glm::dot(rel, cam.basis[0]), glm::dot(rel, cam.basis[1]), glm::dot(rel, cam.basis[2]));
    const double depth = -local.z;
    // The zero depth is the signal solve tests for; it also keeps the divisions below away from
    // zero.
    if (depth <= 0.0001) return glm::dvec3(0.0);
    const double ty = tan_half(fov_deg);
    const double tx = ty * size.width / size.height;
    return glm::dvec3((local.x / depth / tx + 1.0) * 0.5 * size.width, (1.0 - local.y / depth / ty) * 0.5 * size.height,
                      depth);
}

std::vector<double> SwipeSolver::angles_for(const std::string& kind) {
    std::vector<double> first;
    if (kind == "nettle" || kind == "burdock" || kind == "hogweed")
        first = {45, 135};
    else if (kind == "dandelion")
        first = {0};
    else if (kind == "thistle")
        first = {45, 135, 0, 15, 165};
    else
        first = {0, 45, 135};
    // The remaining angles follow in table order, so a preference changes the order but drops
    // none. Thistle ends with ten, as 15 and 165 are not in the table. Exact comparison works
    // because the values are whole numbers.
    for (double a : ALL_ANGLES)
        if (std::find(first.begin(), first.end(), a) == first.end()) first.push_back(a);
    return first;
}

std::vector<double> SwipeSolver::heights_for(const std::string& kind) {
    if (kind == "dandelion") return {0.88, 0.3, 0.55};
    if (kind == "reed") return {0.82, 0.3, 0.55};
    if (kind == "grass_tuft" || kind == "stone") return {0.5, 0.9, 0.1};
    return {std::begin(DEFAULT_HEIGHTS), std::end(DEFAULT_HEIGHTS)};
}

bool SwipeSolver::swipe_hits(const ViewPose& cam, ScreenSize size, double fov_deg, double near, double reach,
                             const glm::dvec2& p1, const glm::dvec2& p2, const Capsule& thing, double grow) {
    return rays_hit(cam, rays_of(cam, size, fov_deg, p1, p2), near, reach, thing, grow);
}

std::optional<FoundSwipe> SwipeSolver::solve(const ViewPose& cam, ScreenSize size, double fov_deg, double near,
                                             double reach, const Capsule& target,
                                             const std::vector<Capsule>& blockers, double shrink) {
    const std::vector<double> angles = angles_for(target.kind);
    // At 1080 x 2400 this is 216 px each way from the aim, with margins of 21.6 and 48 px.
    const double half = HALF_LEN_SH * size.height;
    const double mx = EDGE_MARGIN * size.width;
    const double my = EDGE_MARGIN * size.height;
    for (double h : heights_for(target.kind)) {
        const glm::dvec3 aim = target.a + (target.b - target.a) * h;
        const glm::dvec3 to_aim = aim - cam.origin;
        const double dist = std::sqrt(glm::dot(to_aim, to_aim));
        if (dist < near || dist > reach) continue;
        const glm::dvec3 p = project(cam, aim, size, fov_deg);
        if (p.z <= 0.0) continue;
        // An aim outside the margins is skipped, since clamping the ends would pull the swipe away
        // from it.
        if (p.x < mx || p.x > size.width - mx || p.y < my || p.y > size.height - my) continue;
        const glm::dvec2 centre(p.x, p.y);
        for (double angle : angles) {
            const glm::dvec2 u = screen_dir(angle);
            auto inside = [&](glm::dvec2 q) {
                return glm::dvec2(std::clamp(q.x, mx, size.width - mx), std::clamp(q.y, my, size.height - my));
            };
            const glm::dvec2 p1 = inside(centre - u * half);
            const glm::dvec2 p2 = inside(centre + u * half);
            const glm::dvec2 span = p2 - p1;
            // Clamping can shorten a swipe. On a screen 200 px wide and 2400 high a level one
            // keeps at most 192 px, under the 216 required, and is dropped.
            if (std::sqrt(glm::dot(span, span)) < half) continue;
            const SwipeRays rays = rays_of(cam, size, fov_deg, p1, p2);
            // Shrink works as clearance on both sides: at 0.02, a target of radius 0.10 is tested
            // as 0.08 and a blocker of 0.10 as 0.12.
            if (!rays_hit(cam, rays, near, reach, target, -shrink)) continue;
            bool blocked = false;
            // The list must not contain the target itself, as nothing here skips it.
            for (const Capsule& blocker : blockers)
                if (rays_hit(cam, rays, near, reach, blocker, shrink)) {
                    blocked = true;
                    break;
                }
            if (blocked) continue;
            FoundSwipe found;
            found.p1 = p1;
            found.p2 = p2;
            found.angle = angle;
            found.at = h;
            return found;
        }
    }
    return std::nullopt;
}
