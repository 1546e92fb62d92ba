// gjk.h: exact distance and overlap between convex shapes (module-internal).
// Spheres and capsules are a point or a segment grown by a radius (the margin); GJK runs on
// those cores, so round shapes are exact too. Doubles throughout: touching contacts in a
// street a hundred metres long still resolve to a tenth of a millimetre.
#pragma once
#include "engine/physics/physics_shape.h"

#include <glm/glm.hpp>

namespace gjk {

struct Proxy {
    const PhysicsShape* shape = nullptr;
    glm::dmat3 basis{1.0};
    glm::dvec3 origin{0.0};
    double margin = 0.0;

    // The farthest core point in world direction d.
    glm::dvec3 support(const glm::dvec3& d) const;
};

Proxy make_proxy(const PhysicsShape& shape, const PhysicsPose& pose);
// A point as a proxy (for point queries and ray marching).
Proxy point_proxy(const glm::dvec3& p);

struct Result {
    double distance = 0.0;  // between the full shapes; 0 when they overlap
    glm::dvec3 on_a{0.0};   // closest points on the cores (equal-ish when overlapping)
    glm::dvec3 on_b{0.0};
    bool overlap = false;
};

// Shapes closer than `tolerance` count as overlapping: touching is a hit.
Result distance(const Proxy& a, const Proxy& b, double tolerance = 1e-5);

}  // namespace gjk
