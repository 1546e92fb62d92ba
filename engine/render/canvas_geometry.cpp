/*
 * Cuts a polygon outline into index triangles and answers area and containment questions about it.
 * triangulate() first builds a ring of indices without repeated points, takes the winding from
 * signed_area2(), then walks the ring cutting off one corner at a time until three are left. The
 * corner tests all rest on the sign of one cross product. Nothing is kept between calls.
 */
#include "engine/render/canvas_geometry.h"

#include <cmath>

#include <glm/common.hpp>

namespace canvas_geometry {
namespace {

// Twice the signed area of triangle o, a, b. For (0,0), (1,0), (0,1) it gives 1; swapping the last
// two points gives -1.
float cross(glm::vec2 o, glm::vec2 a, glm::vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool same_point(glm::vec2 a, glm::vec2 b, float eps) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }

// Strictly inside or on an edge of triangle abc (wound positively); the corners themselves
// do not count, so a polygon that touches itself at a repeated point can still be clipped.
bool blocks_ear(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 p, float eps) {
    if (same_point(p, a, eps) || same_point(p, b, eps) || same_point(p, c, eps)) return false;
    // The three signs agree only for a positively wound triangle, so the caller swaps two corners
    // of a negative one first.
    return cross(a, b, p) >= 0.0f && cross(b, c, p) >= 0.0f && cross(c, a, p) >= 0.0f;
}

}  // namespace

float signed_area2(std::span<const glm::vec2> points) {
    float a = 0.0f;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        // The modulo joins the last point back to the first. A unit square adds 0, 1, 1 and 0,
        // giving 2.
        const glm::vec2 p = points[i], q = points[(i + 1) % n];
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

bool point_in_polygon(std::span<const glm::vec2> polygon, glm::vec2 p) {
    bool inside = false;
    const size_t n = polygon.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const glm::vec2 a = polygon[i], b = polygon[j];
        // Even-odd rule: each edge crossed to the right of p flips the answer. The two y tests
        // differ only when a.y and b.y do, so the division never meets zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

std::vector<uint32_t> triangulate(std::span<const glm::vec2> points) {
    std::vector<uint32_t> out;
    if (points.size() < 3) return out;

    // A tolerance relative to the polygon's extent, so view units and pixels both work.
    glm::vec2 lo = points[0], hi = points[0];
    for (glm::vec2 p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const float extent = std::fmax(hi.x - lo.x, hi.y - lo.y);
    const float eps = extent * 1e-6f;

    std::vector<uint32_t> ring;
    ring.reserve(points.size());
    for (uint32_t i = 0; i < points.size(); ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return out;
        // Compared with the last point kept, not the last one read, so a run of tiny steps still
        // yields a point once it has moved far enough.
        if (!ring.empty() && same_point(points[ring.back()], points[i], eps)) continue;
        ring.push_back(i);
    }
    while (ring.size() > 1 && same_point(points[ring.front()], points[ring.back()], eps)) ring.pop_back();
    if (ring.size() < 3) return out;

    std::vector<glm::vec2> ring_points;
    ring_points.reserve(ring.size());
    for (uint32_t i : ring) ring_points.push_back(points[i]);
    const float area = signed_area2(ring_points);
    if (std::fabs(area) <= eps * eps) return out;
    // Multiplying by this makes a convex corner's turn positive whichever way the outline is
    // wound.
    const float sign = area > 0.0f ? 1.0f : -1.0f;
    const float area_eps = std::fabs(area) * 1e-7f;

    out.reserve((ring.size() - 2) * 3);
    size_t misses = 0;
    size_t i = 0;
    while (ring.size() > 3) {
        const size_t n = ring.size();
        const size_t ip = (i + n - 1) % n, in = (i + 1) % n;
        glm::vec2 a = points[ring[ip]], b = points[ring[i]], c = points[ring[in]];
        const float turn = cross(a, b, c) * sign;
        bool ear = false;
        if (turn <= area_eps) {
            // A collinear corner adds no area: drop it without a triangle.
            if (std::fabs(turn) <= area_eps) {
                ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
                if (i >= ring.size()) i = 0;
                misses = 0;
                continue;
            }
        } else {
            ear = true;
            // Only the local copies are swapped; the indices written below stay in ring order, so
            // triangles cut from convex corners keep the outline's winding.
            if (sign < 0.0f) std::swap(a, c);
            for (size_t k = 0; k < n && ear; ++k) {
                if (k == ip || k == i || k == in) continue;
                if (blocks_ear(a, b, c, points[ring[k]], eps)) ear = false;
            }
        }
        // After a full lap without an ear (a crossing outline), clip anyway so it ends.
        if (ear || misses >= n) {
            out.push_back(ring[ip]);
            out.push_back(ring[i]);
            out.push_back(ring[in]);
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            // After the erase, i already names the next corner; it wraps only when the last one
            // was removed.
            if (i >= ring.size()) i = 0;
            misses = 0;
        } else {
            i = (i + 1) % n;
            ++misses;
        }
    }
    if (ring.size() == 3 && std::fabs(cross(points[ring[0]], points[ring[1]], points[ring[2]])) > area_eps) {
        out.push_back(ring[0]);
        out.push_back(ring[1]);
        out.push_back(ring[2]);
    }
    return out;
}

}  // namespace canvas_geometry
