/*
 * Carries boxes, planes and other transforms through a basis and an origin. The methods return new
 * values and leave the transform as it was, so calls can be chained. They differ mainly in whether
 * the origin goes through the added map too, and in whether the basis may hold scale.
 */
#include "engine/math/transform_3d.h"

#include <cmath>

Transform3D::Transform3D(const glm::mat4& mat) : basis(glm::mat3(mat)), origin(mat[3]) {}

AABB Transform3D::xform(const AABB& box) const {
    // Arvo's method: each output axis is the sum of the extreme contributions.
    AABB out;
    // Both corners start at the origin because translation shifts the box without resizing it. The
    // loop then adds the smaller and the larger product per entry: an entry of -2 over the range 1
    // to 3 gives -2 and -6, so -6 goes to min_p and -2 to max_p.
    glm::vec3 min_p = origin, max_p = origin;
    const glm::vec3 lo = box.position, hi = box.position + box.size;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            const float a = basis.m[c][r] * lo[c], b = basis.m[c][r] * hi[c];
            min_p[r] += a < b ? a : b;
            max_p[r] += a < b ? b : a;
        }
    out.position = min_p;
    out.size = max_p - min_p;
    return out;
}

Plane Transform3D::xform(const Plane& plane) const {
    // normal * d is a point on the plane only while the normal has unit length; the new d is
    // rebuilt from where that point lands.
    const glm::vec3 point = xform(plane.normal * plane.d);
    // Normals go through the inverse transpose (differs from the basis under non-uniform scale).
    const glm::vec3 normal = glm::normalize(glm::transpose(glm::inverse(basis.m)) * plane.normal);
    return Plane(normal, point);
}

Transform3D Transform3D::inverse() const {
    // Undoing basis * p + origin gives b * p - b * origin, so the origin has to pass through the
    // inverted basis as well.
    const Basis b = basis.transposed();
    return Transform3D(b, b.xform(-origin));
}

Transform3D Transform3D::affine_inverse() const {
    const Basis b = basis.inverse();
    return Transform3D(b, b.xform(-origin));
}

Transform3D Transform3D::rotated(const glm::vec3& axis, float angle) const {
    const Basis r(axis, angle);
    return Transform3D(r * basis, r.xform(origin));
}

Transform3D Transform3D::rotated_local(const glm::vec3& axis, float angle) const {
    return Transform3D(basis * Basis(axis, angle), origin);
}

Transform3D Transform3D::looking_at(const glm::vec3& target, const glm::vec3& up) const {
    return Transform3D(Basis::looking_at(target - origin, up), origin);
}

Transform3D Transform3D::interpolate_with(const Transform3D& to, float weight) const {
    // Scale is taken out first so that the slerp works on pure rotations.
    const glm::quat q = glm::slerp(basis.get_rotation_quaternion(), to.basis.get_rotation_quaternion(), weight);
    const glm::vec3 s = glm::mix(basis.get_scale(), to.basis.get_scale(), weight);
    Basis b(q);
    // A mirrored scale (negative axes) was folded out of the rotation; put it back.
    return Transform3D(b.scaled_local(s), glm::mix(origin, to.origin, weight));
}

glm::mat4 Transform3D::to_mat4() const {
    glm::mat4 out(basis.m);
    out[3] = glm::vec4(origin, 1.0f);
    return out;
}

bool Transform3D::is_equal_approx(const Transform3D& other, float epsilon) const {
    return basis.is_equal_approx(other.basis, epsilon) && std::fabs(origin.x - other.origin.x) <= epsilon &&
           std::fabs(origin.y - other.origin.y) <= epsilon && std::fabs(origin.z - other.origin.z) <= epsilon;
}
