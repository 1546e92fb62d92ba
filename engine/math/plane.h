// plane.h: Plane, the points p with dot(normal, p) == d; normal is unit length. Positive
// distances are on the side the normal points to ("over"). Metres. Plain value; any thread.
#pragma once
#include <glm/glm.hpp>

#include <optional>

struct Plane {
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float d = 0.0f;

    Plane() = default;
    Plane(const glm::vec3& n, float dist) : normal(n), d(dist) {}
    Plane(const glm::vec3& n, const glm::vec3& point) : normal(n), d(glm::dot(n, point)) {}
    // Through three points; the normal follows clockwise winding seen from its side.
    Plane(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);

    float distance_to(const glm::vec3& p) const { return glm::dot(normal, p) - d; }
    bool is_point_over(const glm::vec3& p) const { return distance_to(p) > 0.0f; }
    bool has_point(const glm::vec3& p, float tolerance = 1e-5f) const;
    glm::vec3 project(const glm::vec3& p) const { return p - normal * distance_to(p); }
    glm::vec3 get_center() const { return normal * d; }
    Plane normalized() const;

    // Where the ray from `from` along `dir` meets the plane (from either side); nothing when
    // parallel or when the plane lies behind the ray's start.
    std::optional<glm::vec3> intersects_ray(const glm::vec3& from, const glm::vec3& dir) const;
    // Where segment a-b crosses the plane, if it does.
    std::optional<glm::vec3> intersects_segment(const glm::vec3& a, const glm::vec3& b) const;
};
