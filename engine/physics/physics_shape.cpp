/*
 * Builds the collision shapes and answers the geometric question asked of them: which point lies
 * farthest in a direction. The factories clean their input first, so support can divide, subtract
 * and index without checking sizes again. Bounds come from support too, so a new shape type needs
 * only its case there.
 */
#include "engine/physics/physics_shape.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float min_size = 0.001f;

// Zero passes as valid and is raised to min_size without a warning; negative, infinite and NaN
// values warn and give the fallback.
float checked(float value, float fallback, const char* what) {
    if (std::isfinite(value) && value >= 0.0f) return std::max(value, min_size);
    log_warning(str_printf("PhysicsShape: %s %g is not a size, using %g", what, static_cast<double>(value),
                           static_cast<double>(fallback)));
    return fallback;
}

}  // namespace

PhysicsShape PhysicsShape::sphere(float radius) {
    PhysicsShape s;
    s.type = ShapeType::Sphere;
    s.radius = checked(radius, 0.5f, "sphere radius");
    return s;
}

PhysicsShape PhysicsShape::box(const glm::vec3& half_extents) {
    PhysicsShape s;
    s.type = ShapeType::Box;
    for (int i = 0; i < 3; ++i) s.half_extents[i] = checked(half_extents[i], 0.5f, "box half extent");
    return s;
}

PhysicsShape PhysicsShape::cylinder(float radius, float height) {
    PhysicsShape s;
    s.type = ShapeType::Cylinder;
    s.radius = checked(radius, 0.5f, "cylinder radius");
    s.height = checked(height, 1.0f, "cylinder height");
    return s;
}

PhysicsShape PhysicsShape::capsule(float radius, float height) {
    PhysicsShape s;
    s.type = ShapeType::Capsule;
    s.radius = checked(radius, 0.5f, "capsule radius");
    // The caps alone take up 2 * radius, so a shorter height is raised: radius 0.5 with height 0.6
    // becomes height 1, a plain sphere. Without this the half segment in support would go negative
    // and swap the cap centres.
    s.height = std::max(checked(height, 1.0f, "capsule height"), 2.0f * s.radius);
    return s;
}

PhysicsShape PhysicsShape::convex(std::vector<glm::vec3> points) {
    PhysicsShape s;
    s.type = ShapeType::Convex;
    points.erase(std::remove_if(points.begin(), points.end(),
                                [](const glm::vec3& p) {
                                    return !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z);
                                }),
                 points.end());
    // Tested after the filter, since dropping non-finite points can empty the list, and support
    // reads points[0] unconditionally.
    if (points.empty()) {
        log_warning("PhysicsShape: a convex shape without points, using a point at its origin");
        points.push_back(glm::vec3(0.0f));
    }
    s.points = std::move(points);
    return s;
}

glm::vec3 PhysicsShape::support(const glm::vec3& d) const {
    switch (type) {
        case ShapeType::Sphere: {
            const float len = glm::length(d);
            // A near-zero direction has no farthest point, so any surface point serves and the
            // division is avoided.
            return len > 1e-12f ? d * (radius / len) : glm::vec3(radius, 0, 0);
        }
        case ShapeType::Box:
            return {d.x >= 0 ? half_extents.x : -half_extents.x, d.y >= 0 ? half_extents.y : -half_extents.y,
                    d.z >= 0 ? half_extents.z : -half_extents.z};
        case ShapeType::Cylinder: {
            const float h = glm::length(glm::vec2(d.x, d.z));
            const float hh = height * 0.5f;
            glm::vec3 p(0.0f, d.y >= 0 ? hh : -hh, 0.0f);
            // For a vertical direction the whole cap ties, so its centre is returned. Otherwise
            // the rim: radius 0.5, height 2 and d (3, 5, 4) give (0.3, 1, 0.4).
            if (h > 1e-12f) {
                p.x = d.x * radius / h;
                p.z = d.z * radius / h;
            }
            return p;
        }
        case ShapeType::Capsule: {
            const float len = glm::length(d);
            const float hh = height * 0.5f - radius;
            glm::vec3 p(0.0f, d.y >= 0 ? hh : -hh, 0.0f);
            if (len > 1e-12f) p += d * (radius / len);
            return p;
        }
        case ShapeType::Convex: {
            size_t best = 0;
            float best_dot = glm::dot(points[0], d);
            for (size_t i = 1; i < points.size(); ++i) {
                const float v = glm::dot(points[i], d);
                // On ties the earliest point wins.
                if (v > best_dot) {
                    best_dot = v;
                    best = i;
                }
            }
            return points[best];
        }
    }
    return glm::vec3(0.0f);
}

// Probes both ways along each axis, so a convex set away from the origin gets its true, off-centre
// box.
void PhysicsShape::local_bounds(glm::vec3& lo, glm::vec3& hi) const {
    for (int i = 0; i < 3; ++i) {
        glm::vec3 axis(0.0f);
        axis[i] = 1.0f;
        hi[i] = support(axis)[i];
        lo[i] = support(-axis)[i];
    }
}
