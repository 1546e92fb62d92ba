// aabb.h: AABB, an axis-aligned box as a corner (position, the minimum) and a size (>= 0 on
// each axis for a proper box). Metres. Plain value; any thread.
#pragma once
#include <glm/glm.hpp>

#include <optional>

struct AABB {
    glm::vec3 position{0.0f};
    glm::vec3 size{0.0f};

    AABB() = default;
    AABB(const glm::vec3& pos, const glm::vec3& sz) : position(pos), size(sz) {}
    static AABB from_min_max(const glm::vec3& lo, const glm::vec3& hi) { return AABB(lo, hi - lo); }

    glm::vec3 get_end() const { return position + size; }
    glm::vec3 get_center() const { return position + size * 0.5f; }
    float get_volume() const { return size.x * size.y * size.z; }
    bool has_volume() const { return size.x > 0.0f && size.y > 0.0f && size.z > 0.0f; }

    // Faces count as inside.
    bool has_point(const glm::vec3& p) const;
    // Overlap with positive volume (touching faces do not intersect).
    bool intersects(const AABB& other) const;
    bool encloses(const AABB& other) const;
    // The smallest box holding both.
    AABB merge(const AABB& other) const;
    // The box grown to hold `p`.
    AABB expand(const glm::vec3& p) const;
    // Grown by `by` on every side (negative shrinks).
    AABB grow(float by) const;
    // Entry distance along the ray (0 when starting inside), or nothing; `dir` need not be unit
    // and the distance is in units of `dir`.
    std::optional<float> intersects_ray(const glm::vec3& from, const glm::vec3& dir) const;
    bool intersects_segment(const glm::vec3& a, const glm::vec3& b) const;
};
