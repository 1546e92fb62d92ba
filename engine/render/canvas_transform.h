// canvas_transform.h: the 2D affine transform of the interface layer (columns x, y and the
// origin, like a 2x3 matrix). Units are whatever the canvas is in: view units for controls,
// window pixels once the view scale is applied. Angles in radians, clockwise on screen (y down).
#pragma once
#include <cmath>

#include <glm/vec2.hpp>

struct Transform2D {
    glm::vec2 x{1.0f, 0.0f};
    glm::vec2 y{0.0f, 1.0f};
    glm::vec2 origin{0.0f, 0.0f};

    static Transform2D translation(glm::vec2 t) { return {{1, 0}, {0, 1}, t}; }
    static Transform2D scaling(glm::vec2 s) { return {{s.x, 0}, {0, s.y}, {0, 0}}; }
    static Transform2D rotation(float radians) {
        const float c = std::cos(radians), s = std::sin(radians);
        return {{c, s}, {-s, c}, {0, 0}};
    }

    glm::vec2 xform(glm::vec2 p) const { return x * p.x + y * p.y + origin; }
    glm::vec2 basis_xform(glm::vec2 v) const { return x * v.x + y * v.y; }
    float determinant() const { return x.x * y.y - x.y * y.x; }
    // Mean linear scale, for sizing antialias fringes and curve segments.
    float mean_scale() const { return std::sqrt(std::fabs(determinant())); }
    bool is_axis_aligned() const { return x.y == 0.0f && y.x == 0.0f; }
    bool operator==(const Transform2D&) const = default;

    // (a * b).xform(p) == a.xform(b.xform(p))
    Transform2D operator*(const Transform2D& b) const { return {basis_xform(b.x), basis_xform(b.y), xform(b.origin)}; }

    // The inverse; a singular transform (zero scale) gives the identity.
    Transform2D affine_inverse() const {
        const float det = determinant();
        if (std::fabs(det) < 1e-12f) return {};
        const float inv = 1.0f / det;
        Transform2D r{{y.y * inv, -x.y * inv}, {-y.x * inv, x.x * inv}, {0, 0}};
        r.origin = -r.basis_xform(origin);
        return r;
    }
};
