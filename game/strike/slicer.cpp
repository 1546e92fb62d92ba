#include "game/strike/slicer.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

double Slicer::wedge_hit(const glm::dvec3& origin, const glm::dvec3& d1, const glm::dvec3& d2, double near,
                         double reach, double half_thickness, const glm::dvec3& a, const glm::dvec3& b,
                         double radius) {
    glm::dvec3 n = glm::cross(d1, d2);
    const double n2 = glm::dot(n, n);
    if (n2 < 1e-10) return -1.0;
    n /= std::sqrt(n2);
    double t0 = 0.0;
    double t1 = 1.0;

    // Across the swing plane: the slab of the wedge's thickness, widened by the radius.
    const double slab = half_thickness + radius;
    const glm::dvec3 ra = a - origin;
    const glm::dvec3 rb = b - origin;
    const double sa = glm::dot(n, ra);
    const double sb = glm::dot(n, rb);
    const double ds = sb - sa;
    if (std::abs(ds) < 1e-7) {
        if (std::abs(sa) > slab) return -1.0;
    } else {
        const double ta = (-slab - sa) / ds;
        const double tb = (slab - sa) / ds;
        t0 = std::max(t0, std::min(ta, tb));
        t1 = std::min(t1, std::max(ta, tb));
        if (t0 > t1) return -1.0;
    }

    // In the swing plane: the quadrilateral between near and reach along both rays.
    const glm::dvec3 sum = d1 + d2;
    const double sum_len = std::sqrt(glm::dot(sum, sum));
    if (sum_len <= 0.0) return -1.0;
    const glm::dvec3 u = sum / sum_len;
    const glm::dvec3 v = glm::cross(n, u);
    auto flat = [&](const glm::dvec3& p) { return glm::dvec2(glm::dot(p, u), glm::dot(p, v)); };
    const glm::dvec2 pa = flat(ra);
    const glm::dvec2 pb = flat(rb);
    const glm::dvec2 e1 = flat(d1);
    const glm::dvec2 e2 = flat(d2);
    const glm::dvec2 corners[4] = {e1 * near, e1 * reach, e2 * reach, e2 * near};
    const glm::dvec2 centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25;
    const glm::dvec2 along = pb - pa;
    for (int i = 0; i < 4; ++i) {
        const glm::dvec2& c0 = corners[i];
        const glm::dvec2& c1 = corners[(i + 1) % 4];
        const glm::dvec2 edge = c1 - c0;
        const double len = std::sqrt(glm::dot(edge, edge));
        if (len < 1e-6) continue;
        glm::dvec2 normal(-edge.y / len, edge.x / len);
        if (glm::dot(normal, centre - c0) < 0.0) normal = -normal;
        const double f0 = glm::dot(normal, pa - c0) + radius;
        const double df = glm::dot(normal, along);
        if (std::abs(df) < 1e-7) {
            if (f0 < 0.0) return -1.0;
            continue;
        }
        const double tc = -f0 / df;
        if (df > 0.0)
            t0 = std::max(t0, tc);
        else
            t1 = std::min(t1, tc);
        if (t0 > t1) return -1.0;
    }
    return (t0 + t1) * 0.5;
}

float Slicer::wedge_hit(const glm::vec3& origin, const glm::vec3& d1, const glm::vec3& d2, float near, float reach,
                        float half_thickness, const glm::vec3& a, const glm::vec3& b, float radius) {
    return static_cast<float>(wedge_hit(glm::dvec3(origin), glm::dvec3(d1), glm::dvec3(d2), double(near),
                                        double(reach), double(half_thickness), glm::dvec3(a), glm::dvec3(b),
                                        double(radius)));
}

glm::vec3 Slicer::ray_dir(glm::vec2 screen_pos) const {
    if (const Camera3D* cam = get_camera()) return cam->project_ray_normal(screen_pos);
    return glm::vec3(0.0f, 0.0f, -1.0f);
}

void Slicer::begin_swipe() { bounced_ = false; }

void Slicer::slice_world(const glm::vec3&, const glm::vec3&, double, const glm::vec3&) {}
