/*
 * Builds planes and intersects them with rays and segments; both tests solve for the crossing with
 * the sign flipped, so a crossing ahead of the start has a negative dist.
 */
#include "engine/math/plane.h"

#include <cmath>

namespace {
constexpr float cmp_epsilon = 1e-5f;
}

Plane::Plane(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    normal = glm::normalize(glm::cross(a - c, a - b));
    d = glm::dot(normal, a);
}

bool Plane::has_point(const glm::vec3& p, float tolerance) const { return std::fabs(distance_to(p)) <= tolerance; }

Plane Plane::normalized() const {
    const float len = glm::length(normal);
    if (len == 0.0f) return Plane(glm::vec3(0.0f), 0.0f);
    return Plane(normal / len, d / len);
}

std::optional<glm::vec3> Plane::intersects_ray(const glm::vec3& from, const glm::vec3& dir) const {
    const float den = glm::dot(normal, dir);
    if (std::fabs(den) <= cmp_epsilon) return std::nullopt;
    // With the plane y = 0, from (0, 5, 0) and dir (0, -1, 0), den is -1 and dist is -5, so from -
    // dir * dist gives the origin.
    const float dist = (glm::dot(normal, from) - d) / den;
    if (dist > cmp_epsilon) return std::nullopt;  // the plane lies behind the ray
    return from - dir * dist;
}

std::optional<glm::vec3> Plane::intersects_segment(const glm::vec3& a, const glm::vec3& b) const {
    const glm::vec3 seg = b - a;
    const float den = glm::dot(normal, seg);
    if (std::fabs(den) <= cmp_epsilon) return std::nullopt;
    const float dist = (glm::dot(normal, a) - d) / den;
    // seg spans the whole segment, so crossings between the ends run from 0 at a to -1 at b, with
    // a little slack on both sides.
    if (dist < -1.0f - cmp_epsilon || dist > cmp_epsilon) return std::nullopt;
    return a - seg * dist;
}
