/*
 * Compares and combines boxes one axis at a time, using the minimum corner and get_end(). The
 * comparisons rely on sizes of zero or more.
 */
#include "engine/math/aabb.h"

#include <algorithm>
#include <limits>

bool AABB::has_point(const glm::vec3& p) const {
    const glm::vec3 end = get_end();
    return p.x >= position.x && p.y >= position.y && p.z >= position.z && p.x <= end.x && p.y <= end.y &&
           p.z <= end.z;
}

bool AABB::intersects(const AABB& o) const {
    const glm::vec3 end = get_end(), o_end = o.get_end();
    for (int i = 0; i < 3; ++i)
        if (position[i] >= o_end[i] || end[i] <= o.position[i]) return false;
    return true;
}

bool AABB::encloses(const AABB& o) const {
    const glm::vec3 end = get_end(), o_end = o.get_end();
    for (int i = 0; i < 3; ++i)
        if (o.position[i] < position[i] || o_end[i] > end[i]) return false;
    return true;
}

AABB AABB::merge(const AABB& o) const {
    return from_min_max(glm::min(position, o.position), glm::max(get_end(), o.get_end()));
}

AABB AABB::expand(const glm::vec3& p) const { return from_min_max(glm::min(position, p), glm::max(get_end(), p)); }

// The corner moves back by `by`, so the size needs twice that: 0..2 grown by 1 is -1..3, size 4.
AABB AABB::grow(float by) const { return AABB(position - glm::vec3(by), size + glm::vec3(2.0f * by)); }

std::optional<float> AABB::intersects_ray(const glm::vec3& from, const glm::vec3& dir) const {
    // Starting at 0 rejects boxes behind the origin and gives 0 for a start inside.
    float t_near = 0.0f;
    float t_far = std::numeric_limits<float>::max();
    const glm::vec3 end = get_end();
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these faces would divide by zero, so it only has to lie between them.
        if (dir[i] == 0.0f) {
            if (from[i] < position[i] || from[i] > end[i]) return std::nullopt;
            continue;
        }
        float t0 = (position[i] - from[i]) / dir[i];
        float t1 = (end[i] - from[i]) / dir[i];
        // With a negative direction the ray meets the maximum face first.
        if (t0 > t1) std::swap(t0, t1);
        t_near = std::max(t_near, t0);
        t_far = std::min(t_far, t1);
        // The spans must overlap on all axes: x inside for 1..2 and y for 3..4 is a miss.
        if (t_near > t_far) return std::nullopt;
    }
    return t_near;
}

bool AABB::intersects_segment(const glm::vec3& a, const glm::vec3& b) const {
    const std::optional<float> t = intersects_ray(a, b - a);
    return t.has_value() && *t <= 1.0f;
}
