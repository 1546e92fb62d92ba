/*
 * Finds the closest points of two convex shapes by searching their difference set, the points a -
 * b, for the one nearest the origin. distance() asks both proxies for support points in opposite
 * directions, adds their difference to a simplex and lets solve() cut that down to the part
 * nearest the origin; point_of() then gives the next search vector. The loop ends when no closer
 * point turns up, the origin is enclosed or the iterations run out. Radii stay out of the search
 * and are subtracted at the end.
 */
#include "engine/physics/internal/gjk.h"

#include <cmath>

namespace gjk {

namespace {

// A support point of the difference set together with the two core points it came from, which lets
// the final weights rebuild the closest point on each shape.
struct Vertex {
    glm::dvec3 w, a, b;  // w = a - b
};

// Only the first n entries count. After a successful solve() the weights are positive, add up to 1
// and number at most three.
struct Simplex {
    Vertex v[4];
    double lambda[4] = {0, 0, 0, 0};
    int n = 0;
};

glm::dvec3 to_d(const glm::vec3& v) { return glm::dvec3(v.x, v.y, v.z); }

// Keeps the vertices with weight, in order.
void compact(Simplex& s) {
    // Copying in place works because k never passes i.
    int k = 0;
    for (int i = 0; i < s.n; ++i) {
        if (s.lambda[i] > 0.0) {
            s.v[k] = s.v[i];
            s.lambda[k] = s.lambda[i];
            ++k;
        }
    }
    s.n = k;
}

// Closest point to the origin on segment / triangle, as weights (Ericson's region tests).
void closest_segment(const glm::dvec3& a, const glm::dvec3& b, double* l) {
    const glm::dvec3 ab = b - a;
    const double denom = glm::dot(ab, ab);
    // Coincident ends give t = 0, which picks a instead of dividing by zero.
    double t = denom > 0.0 ? -glm::dot(a, ab) / denom : 0.0;
    if (t <= 0.0) {
        l[0] = 1, l[1] = 0;
    } else if (t >= 1.0) {
        l[0] = 0, l[1] = 1;
    } else {
        l[0] = 1.0 - t, l[1] = t;
    }
}

void closest_triangle(const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& c, double* l) {
    const glm::dvec3 ab = b - a, ac = c - a, ap = -a;
    const double d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) {
        l[0] = 1, l[1] = 0, l[2] = 0;
        return;
    }
    const glm::dvec3 bp = -b;
    const double d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) {
        l[0] = 0, l[1] = 1, l[2] = 0;
        return;
    }
    // vc, vb and va are the unscaled barycentric weights of c, b and a. One at or below zero puts
    // the origin's projection on or beyond the opposite edge, and the two sign tests beside it
    // confirm that the nearest point lies between that edge's ends.
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        const double v = d1 / (d1 - d3);
        l[0] = 1 - v, l[1] = v, l[2] = 0;
        return;
    }
    const glm::dvec3 cp = -c;
    const double d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) {
        l[0] = 0, l[1] = 0, l[2] = 1;
        return;
    }
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        const double w = d2 / (d2 - d6);
        l[0] = 1 - w, l[1] = 0, l[2] = w;
        return;
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        l[0] = 0, l[1] = 1 - w, l[2] = w;
        return;
    }
    const double sum = va + vb + vc;
    if (!(std::abs(sum) > 0.0)) {  // degenerate: fall back to the best edge
        closest_segment(a, b, l);
        l[2] = 0;
        return;
    }
    const double denom = 1.0 / sum;
    const double v = vb * denom, w = vc * denom;
    l[0] = 1 - v - w, l[1] = v, l[2] = w;
}

glm::dvec3 point_of(const Simplex& s) {
    glm::dvec3 p(0.0);
    for (int i = 0; i < s.n; ++i) p += s.v[i].w * s.lambda[i];
    return p;
}

// Reduces the simplex to the feature nearest the origin. Returns false when the origin is
// inside the tetrahedron (the cores overlap).
bool solve(Simplex& s) {
    switch (s.n) {
        case 1:
            s.lambda[0] = 1.0;
            break;
        case 2:
            closest_segment(s.v[0].w, s.v[1].w, s.lambda);
            break;
        case 3:
            closest_triangle(s.v[0].w, s.v[1].w, s.v[2].w, s.lambda);
            break;
        case 4: {
            // Each row names a face by three vertices and then the vertex opposite, which tells on
            // which side of the face the interior lies.
            static const int faces[4][4] = {{0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 3, 1}, {1, 2, 3, 0}};
            double best = -1.0;
            Simplex best_s;
            bool outside_any = false;
            for (const auto& f : faces) {
                const glm::dvec3 &a = s.v[f[0]].w, &b = s.v[f[1]].w, &c = s.v[f[2]].w, &d = s.v[f[3]].w;
                const glm::dvec3 n = glm::cross(b - a, c - a);
                const double side_origin = glm::dot(-a, n);
                const double side_other = glm::dot(d - a, n);
                // The origin lies beyond this face (or the tetrahedron is flat here).
                if (side_origin * side_other < 0.0 || side_other == 0.0) {
                    outside_any = true;
                    Simplex t;
                    t.n = 3;
                    t.v[0] = s.v[f[0]];
                    t.v[1] = s.v[f[1]];
                    t.v[2] = s.v[f[2]];
                    closest_triangle(a, b, c, t.lambda);
                    const glm::dvec3 p = point_of(t);
                    const double dd = glm::dot(p, p);
                    if (best < 0.0 || dd < best) {
                        best = dd;
                        best_s = t;
                    }
                }
            }
            // The origin is on the inner side of all four faces, or on a face itself. The weights
            // stay as they were before the call.
            if (!outside_any) return false;
            s = best_s;
            break;
        }
        default:
            break;
    }
    compact(s);
    return true;
}

}  // namespace

glm::dvec3 Proxy::support(const glm::dvec3& d) const {
    if (!shape) return origin;
    // The x that maximises dot(d, basis * x) also maximises dot(transpose(basis) * d, x), so the
    // transpose is right even when the basis holds scale; the inverse would not be.
    const glm::dvec3 local_dir = glm::transpose(basis) * d;
    glm::dvec3 local(0.0);
    switch (shape->type) {
        case ShapeType::Sphere:
            break;
        case ShapeType::Capsule: {
            const double hh = shape->height * 0.5 - shape->radius;
            local.y = local_dir.y >= 0.0 ? hh : -hh;
            break;
        }
        default:
            local = to_d(shape->support(glm::vec3(local_dir)));
            break;
    }
    return basis * local + origin;
}

Proxy make_proxy(const PhysicsShape& shape, const PhysicsPose& pose) {
    Proxy p;
    // The proxy keeps only the address, so the shape must outlive it.
    p.shape = &shape;
    p.basis = glm::dmat3(pose.basis);
    p.origin = to_d(pose.origin);
    if (shape.type == ShapeType::Sphere || shape.type == ShapeType::Capsule) {
        // Under scale the radius grows with the longest axis (exact for uniform scale).
        double s = 0.0;
        for (int i = 0; i < 3; ++i) s = std::max(s, glm::length(p.basis[i]));
        p.margin = shape.radius * s;
    }
    return p;
}

Proxy point_proxy(const glm::dvec3& point) {
    Proxy p;
    p.origin = point;
    return p;
}

Result distance(const Proxy& a, const Proxy& b, double tolerance) {
    Result result;
    Simplex s;
    // The origins give a first guess at the direction; when they coincide, an arbitrary axis
    // stands in, because a zero vector gives the search nowhere to go.
    glm::dvec3 v = a.origin - b.origin;
    if (glm::dot(v, v) < 1e-24) v = glm::dvec3(1, 0, 0);
    bool inside = false;
    for (int iter = 0; iter < 64; ++iter) {
        Vertex vert;
        vert.a = a.support(-v);
        vert.b = b.support(v);
        vert.w = vert.a - vert.b;
        const double vv = glm::dot(v, v);
        if (s.n > 0) {
            // No progress toward the origin: v is the answer.
            if (vv - glm::dot(v, vert.w) <= 1e-12 * vv + 1e-18) break;
            // A vertex already held would flatten the simplex without bringing it closer.
            bool repeat = false;
            for (int i = 0; i < s.n; ++i)
                if (glm::dot(s.v[i].w - vert.w, s.v[i].w - vert.w) < 1e-24) repeat = true;
            if (repeat) break;
        }
        // solve() leaves at most three vertices, so this index stays within the four slots.
        s.v[s.n] = vert;
        s.lambda[s.n] = 0.0;
        ++s.n;
        if (!solve(s)) {
            inside = true;
            break;
        }
        v = point_of(s);
        if (glm::dot(v, v) < 1e-20) {
            inside = true;
            break;
        }
    }
    glm::dvec3 pa(0.0), pb(0.0);
    for (int i = 0; i < s.n; ++i) {
        pa += s.v[i].a * s.lambda[i];
        pb += s.v[i].b * s.lambda[i];
    }
    result.on_a = pa;
    result.on_b = pb;
    const double core = inside ? 0.0 : glm::length(v);
    // Cores 1.0 apart with margins 0.3 and 0.2 leave a distance of 0.5. A gap within the tolerance
    // counts as overlap and its distance is set to 0, so the two fields never disagree.
    result.distance = std::max(0.0, core - a.margin - b.margin);
    result.overlap = core <= a.margin + b.margin + tolerance;
    if (result.overlap) result.distance = 0.0;
    return result;
}

}  // namespace gjk
