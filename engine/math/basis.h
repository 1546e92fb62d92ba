// basis.h: Basis, a 3x3 linear map (rotation and scale) whose columns are the local x, y and z
// axes, on glm::mat3. Angles are radians; Euler angles use the YXZ order (yaw, then pitch,
// then roll: R = Ry * Rx * Rz), so (0, a, 0) turns about y. Right-handed, y up, -z forward.
// "Global" operations (rotated, scaled) apply in the parent's frame (on the left); the
// "_local" ones in the basis' own frame (on the right). Plain value; any thread.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

struct Basis {
    glm::mat3 m{1.0f};  // m[0] = x axis, m[1] = y axis, m[2] = z axis

    Basis() = default;
    explicit Basis(const glm::mat3& mat) : m(mat) {}
    Basis(const glm::vec3& x, const glm::vec3& y, const glm::vec3& z) : m(x, y, z) {}
    // Rotation of `angle` about the unit `axis`.
    Basis(const glm::vec3& axis, float angle);
    explicit Basis(const glm::quat& q) : m(glm::mat3_cast(q)) {}

    static Basis from_euler(const glm::vec3& euler_yxz);
    static Basis from_scale(const glm::vec3& scale);
    // -z towards `direction`, y as close to `up` as it can be (both need not be unit).
    static Basis looking_at(const glm::vec3& direction, const glm::vec3& up = glm::vec3(0, 1, 0));

    glm::vec3 get_column(int i) const { return m[i]; }
    glm::vec3 xform(const glm::vec3& v) const { return m * v; }
    // The transpose applied: the inverse only for a rotation.
    glm::vec3 xform_inv(const glm::vec3& v) const { return glm::transpose(m) * v; }

    float determinant() const { return glm::determinant(m); }
    Basis inverse() const { return Basis(glm::inverse(m)); }
    Basis transposed() const { return Basis(glm::transpose(m)); }
    // Gram-Schmidt on x, then y, then z; keeps the handedness (a mirror stays a mirror).
    Basis orthonormalized() const;

    Basis rotated(const glm::vec3& axis, float angle) const { return Basis(axis, angle) * *this; }
    Basis rotated_local(const glm::vec3& axis, float angle) const { return *this * Basis(axis, angle); }
    Basis scaled(const glm::vec3& s) const { return from_scale(s) * *this; }
    Basis scaled_local(const glm::vec3& s) const { return *this * from_scale(s); }

    // Axis lengths, all negated when the basis mirrors (negative determinant).
    glm::vec3 get_scale() const;
    // The rotation left when get_scale() is divided out (a proper rotation, det +1).
    Basis get_rotation_basis() const;
    glm::vec3 get_euler() const;           // YXZ, of this basis taken as a pure rotation
    glm::vec3 get_rotation_euler() const;  // YXZ, of get_rotation_basis()
    glm::quat get_rotation_quaternion() const { return glm::quat_cast(get_rotation_basis().m); }

    bool is_equal_approx(const Basis& other, float epsilon = 1e-5f) const;
    Basis operator*(const Basis& other) const { return Basis(m * other.m); }
    bool operator==(const Basis& other) const { return m == other.m; }
    bool operator!=(const Basis& other) const { return m != other.m; }
};
