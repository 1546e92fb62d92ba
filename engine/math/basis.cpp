/*
 * Builds rotation and scale matrices and takes them apart again. m[c] is column c, the image of
 * axis c, and angles are in radians. from_euler() and get_euler() must agree on the order Ry * Rx
 * * Rz. get_euler() expects a pure rotation, so get_rotation_euler() removes scale and mirroring
 * first.
 */
#include "engine/math/basis.h"

#include <cmath>

namespace {
constexpr float pi_f = 3.14159265358979f;
constexpr float cmp_epsilon = 1e-5f;
}  // namespace

Basis::Basis(const glm::vec3& axis, float angle) {
    // The axis must not be zero, as it is divided by its length. A quarter turn about z takes x to
    // y.
    const glm::vec3 a = glm::normalize(axis);
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    m[0] = glm::vec3(t * a.x * a.x + c, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y);
    m[1] = glm::vec3(t * a.x * a.y - s * a.z, t * a.y * a.y + c, t * a.y * a.z + s * a.x);
    m[2] = glm::vec3(t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, t * a.z * a.z + c);
}

Basis Basis::from_euler(const glm::vec3& e) {
    const Basis rx(glm::vec3(1, 0, 0), e.x);
    const Basis ry(glm::vec3(0, 1, 0), e.y);
    const Basis rz(glm::vec3(0, 0, 1), e.z);
    return ry * rx * rz;
}

Basis Basis::from_scale(const glm::vec3& s) {
    Basis b;
    b.m = glm::mat3(s.x, 0, 0, 0, s.y, 0, 0, 0, s.z);
    return b;
}

Basis Basis::looking_at(const glm::vec3& direction, const glm::vec3& up) {
    // The view runs along -z: direction (0, 0, -1) with up (0, 1, 0) gives the identity.
    const glm::vec3 z = -glm::normalize(direction);
    glm::vec3 x = glm::cross(up, z);
    if (glm::dot(x, x) < 1e-12f) x = glm::cross(glm::vec3(1, 0, 0), z);  // up parallel to the view
    if (glm::dot(x, x) < 1e-12f) x = glm::cross(glm::vec3(0, 0, 1), z);
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    return Basis(x, y, z);
}

Basis Basis::orthonormalized() const {
    glm::vec3 x = glm::normalize(m[0]);
    // Gram-Schmidt: x keeps its direction, while y and z lose their parts along the earlier axes.
    glm::vec3 y = m[1] - x * glm::dot(x, m[1]);
    y = glm::normalize(y);
    glm::vec3 z = m[2] - x * glm::dot(x, m[2]) - y * glm::dot(y, m[2]);
    z = glm::normalize(z);
    return Basis(x, y, z);
}

glm::vec3 Basis::get_scale() const {
    // A mirror's sign goes on all three axes, so a scale of (-2, 3, 4) reads as (-2, -3, -4);
    // get_rotation_basis() negates its matrix to match.
    const float sign = determinant() < 0.0f ? -1.0f : 1.0f;
    return sign * glm::vec3(glm::length(m[0]), glm::length(m[1]), glm::length(m[2]));
}

Basis Basis::get_rotation_basis() const {
    Basis r = orthonormalized();
    if (r.determinant() < 0.0f) r.m = -r.m;  // fold the mirror into the scale's sign
    return r;
}

glm::vec3 Basis::get_euler() const {
    // rows[r][c] is m[c][r]. R = Ry Rx Rz: row 1, column 2 holds -sin(x).
    const float m12 = m[2][1];
    glm::vec3 e;
    if (m12 < 1.0f - cmp_epsilon) {
        // Near either limit cos(x) nears 0 and the atan2 arguments below vanish with it, so yaw
        // and roll cannot be told apart.
        if (m12 > -(1.0f - cmp_epsilon)) {
            e.x = std::asin(-m12);
            e.y = std::atan2(m[2][0], m[2][2]);
            e.z = std::atan2(m[0][1], m[1][1]);
        } else {  // looking straight down the y axis: roll folds into yaw
            e.x = pi_f * 0.5f;
            // This yields y - z: angles of 90, 30 and 10 degrees read back as 90, 20 and 0. At -90
            // the sum y + z is found instead, 40.
            e.y = std::atan2(m[1][0], m[0][0]);
            e.z = 0.0f;
        }
    } else {
        e.x = -pi_f * 0.5f;
        e.y = -std::atan2(m[1][0], m[0][0]);
        e.z = 0.0f;
    }
    return e;
}

glm::vec3 Basis::get_rotation_euler() const { return get_rotation_basis().get_euler(); }

bool Basis::is_equal_approx(const Basis& other, float epsilon) const {
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            if (std::fabs(m[c][r] - other.m[c][r]) > epsilon) return false;
    return true;
}
