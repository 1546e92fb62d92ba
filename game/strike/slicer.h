// slicer.h: the hit test of the stick. For now it holds the class-level wedge test, which the
// planner's swipe check shares so that a planned target is measured with the same geometry as
// a real strike; the node that sweeps swings through the world joins it here.
// Units: metres. Directions need not be unit length for the wedge test, but must not be
// parallel (a parallel pair is a miss).
#pragma once
#include <glm/vec3.hpp>

class Slicer {
public:
    static constexpr double HALF_THICKNESS = 0.02;  // half the wedge's thickness across the swing plane, m

    // The wedge between two eye rays d1, d2 from origin, between near and reach from the eye,
    // thickened by half_thickness, against the capsule a..b of the given radius.
    // Returns the share 0..1 along a..b at the middle of the part inside the wedge, or -1 for
    // a miss.
    static double wedge_hit(const glm::dvec3& origin, const glm::dvec3& d1, const glm::dvec3& d2, double near,
                            double reach, double half_thickness, const glm::dvec3& a, const glm::dvec3& b,
                            double radius);
    static float wedge_hit(const glm::vec3& origin, const glm::vec3& d1, const glm::vec3& d2, float near,
                           float reach, float half_thickness, const glm::vec3& a, const glm::vec3& b, float radius);
};
