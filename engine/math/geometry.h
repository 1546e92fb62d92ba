// geometry.h: small geometry helpers on glm: closest points, ray against triangle and sphere,
// angle wrapping. Metres and radians. Pure functions; any thread.
#pragma once
#include <glm/glm.hpp>

#include <optional>

namespace geometry {

glm::vec3 closest_point_on_segment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b);
// Distance along `dir` (in units of dir) to the triangle, either face; nothing on a miss.
std::optional<float> ray_intersects_triangle(const glm::vec3& from, const glm::vec3& dir, const glm::vec3& a,
                                             const glm::vec3& b, const glm::vec3& c);
// Distance along the unit `dir` to the sphere's surface (0 when starting inside); nothing on a miss.
std::optional<float> ray_intersects_sphere(const glm::vec3& from, const glm::vec3& dir, const glm::vec3& center,
                                           float radius);
// Angle in (-pi, pi].
float wrap_angle(float radians);
// The shortest signed turn from `from` to `to`, in (-pi, pi].
float angle_difference(float from, float to);

}  // namespace geometry
