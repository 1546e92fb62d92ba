/*
 * Each helper works straight from its arguments and keeps no state. The two ray tests answer with
 * a parameter along the ray, so a caller gets the hit point as from + dir * t, and they give up
 * with nullopt as soon as one condition rules a hit out.
 */
#include "engine/math/geometry.h"

#include <cmath>

namespace geometry {

namespace {
constexpr float pi_f = 3.14159265358979f;
}

glm::vec3 closest_point_on_segment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Coincident ends would divide by zero below, so such a segment counts as the point a.
    if (len2 <= 0.0f) return a;
    const float t = glm::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

std::optional<float> ray_intersects_triangle(const glm::vec3& from, const glm::vec3& dir, const glm::vec3& a,
                                             const glm::vec3& b, const glm::vec3& c) {
    // Moller-Trumbore.
    const glm::vec3 e1 = b - a, e2 = c - a;
    const glm::vec3 h = glm::cross(dir, e2);
    const float det = glm::dot(e1, h);
    if (std::fabs(det) < 1e-9f) return std::nullopt;
    const float inv = 1.0f / det;
    const glm::vec3 s = from - a;
    const float u = inv * glm::dot(s, h);
    if (u < 0.0f || u > 1.0f) return std::nullopt;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = inv * glm::dot(dir, q);
    if (v < 0.0f || u + v > 1.0f) return std::nullopt;
    const float t = inv * glm::dot(e2, q);
    if (t < 0.0f) return std::nullopt;
    return t;
}

std::optional<float> ray_intersects_sphere(const glm::vec3& from, const glm::vec3& dir, const glm::vec3& center,
                                           float radius) {
    const glm::vec3 oc = from - center;
    const float b = glm::dot(oc, dir);
    const float c = glm::dot(oc, oc) - radius * radius;
    if (c <= 0.0f) return 0.0f;  // inside
    const float disc = b * b - c;
    // The start is outside here, so b > 0 means the ray points away from the sphere.
    if (b > 0.0f || disc < 0.0f) return std::nullopt;
    return -b - std::sqrt(disc);
}

float wrap_angle(float radians) {
    float a = std::fmod(radians + pi_f, 2.0f * pi_f);
    // fmod keeps the sign of its input, so a can be negative. The <= also sends 0 up to a full
    // turn, which makes an input of -pi come out as pi, the closed end of the range.
    if (a <= 0.0f) a += 2.0f * pi_f;
    return a - pi_f;
}

float angle_difference(float from, float to) { return wrap_angle(to - from); }

}  // namespace geometry
