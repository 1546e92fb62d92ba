// physics_shape.h: the collision shapes (sphere, box, cylinder, capsule, convex point set) and
// the pose that places them. Shapes are plain values: an object keeps copies of its own.
// Local frame: centred on the origin; cylinders and capsules stand along +y.
// Units: metres. A capsule's height is its full height, caps included (a capsule of radius r
// around the segment a..b has height |b - a| + 2r). A bad size (negative, not finite) gives one
// warning "PhysicsShape: ..." and a small valid shape.
#pragma once
#include <glm/glm.hpp>

#include <vector>

// A placement: basis columns are the local axes (rotation, optionally with scale), then origin.
struct PhysicsPose {
    glm::mat3 basis{1.0f};
    glm::vec3 origin{0.0f};

    glm::vec3 xform(const glm::vec3& p) const { return basis * p + origin; }
    PhysicsPose operator*(const PhysicsPose& local) const { return {basis * local.basis, xform(local.origin)}; }
    static PhysicsPose at(const glm::vec3& origin) { return {glm::mat3(1.0f), origin}; }
};

enum class ShapeType { Sphere, Box, Cylinder, Capsule, Convex };

struct PhysicsShape {
    ShapeType type = ShapeType::Sphere;
    float radius = 0.5f;              // sphere, cylinder, capsule
    float height = 1.0f;              // cylinder, capsule
    glm::vec3 half_extents{0.5f};     // box
    std::vector<glm::vec3> points;    // convex: the hull of these points

    static PhysicsShape sphere(float radius);
    static PhysicsShape box(const glm::vec3& half_extents);
    static PhysicsShape cylinder(float radius, float height);
    static PhysicsShape capsule(float radius, float height);
    static PhysicsShape convex(std::vector<glm::vec3> points);

    // The farthest point of the shape in `dir` (local frame; dir need not be unit).
    glm::vec3 support(const glm::vec3& dir) const;
    // The box around the shape in its own frame: min and max corners.
    void local_bounds(glm::vec3& lo, glm::vec3& hi) const;
};
