// transform_3d.h: Transform3D, a Basis plus an origin: the placement of a node or a camera.
// xform(p) = basis * p + origin. a * b applies b first, then a (parent * local = global).
// "Global" operations (rotated, scaled, translated) act in the parent's frame; "_local" ones
// in the transform's own frame. Metres and radians. Plain value; any thread.
#pragma once
#include "engine/math/aabb.h"
#include "engine/math/basis.h"
#include "engine/math/plane.h"

#include <glm/glm.hpp>

struct Transform3D {
    Basis basis;
    glm::vec3 origin{0.0f};

    Transform3D() = default;
    Transform3D(const Basis& b, const glm::vec3& o) : basis(b), origin(o) {}
    explicit Transform3D(const glm::mat4& mat);
    static Transform3D from_translation(const glm::vec3& offset) { return Transform3D(Basis(), offset); }

    glm::vec3 xform(const glm::vec3& p) const { return basis.xform(p) + origin; }
    // Exact only for rotation + translation; use affine_inverse().xform otherwise.
    glm::vec3 xform_inv(const glm::vec3& p) const { return basis.xform_inv(p - origin); }
    // The box around the transformed corners.
    AABB xform(const AABB& box) const;
    Plane xform(const Plane& plane) const;

    // Inverse for rotation + translation (fast); affine_inverse for any invertible basis.
    Transform3D inverse() const;
    Transform3D affine_inverse() const;
    Transform3D orthonormalized() const { return Transform3D(basis.orthonormalized(), origin); }

    Transform3D rotated(const glm::vec3& axis, float angle) const;
    Transform3D rotated_local(const glm::vec3& axis, float angle) const;
    Transform3D scaled(const glm::vec3& s) const { return Transform3D(basis.scaled(s), origin * s); }
    Transform3D scaled_local(const glm::vec3& s) const { return Transform3D(basis.scaled_local(s), origin); }
    Transform3D translated(const glm::vec3& offset) const { return Transform3D(basis, origin + offset); }
    Transform3D translated_local(const glm::vec3& offset) const {
        return Transform3D(basis, origin + basis.xform(offset));
    }
    // Same origin, unit scale, -z towards `target` (a point), y as close to `up` as it can be.
    Transform3D looking_at(const glm::vec3& target, const glm::vec3& up = glm::vec3(0, 1, 0)) const;
    // Origins lerped, rotations slerped, scales lerped.
    Transform3D interpolate_with(const Transform3D& to, float weight) const;
    float determinant() const { return basis.determinant(); }

    glm::mat4 to_mat4() const;
    bool is_equal_approx(const Transform3D& other, float epsilon = 1e-5f) const;
    Transform3D operator*(const Transform3D& other) const {
        return Transform3D(basis * other.basis, xform(other.origin));
    }
    bool operator==(const Transform3D& other) const { return basis == other.basis && origin == other.origin; }
    bool operator!=(const Transform3D& other) const { return !(*this == other); }
};
