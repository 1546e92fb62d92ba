// sdf_paint.h: the painters' kit (face_gen, evening_gen): shapes as signed distance fields
// with exact antialiased edges and ink rims at any size, composited back to front onto an
// rgb canvas, and the JPEG writer. Header-only, for one host program each, which includes
// stb_image_write.h (with its implementation) before this header.
#pragma once
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

struct V {
    float x = 0, y = 0;
};
inline V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
inline V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
inline V operator*(V a, float s) { return {a.x * s, a.y * s}; }
inline float dot(V a, V b) { return a.x * b.x + a.y * b.y; }
inline float len(V a) { return std::sqrt(dot(a, a)); }
inline float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// The alpha defaults to 1, so a three-value colour is opaque; the canvas multiplies alpha by edge
// coverage when blending.
struct C {
    float r, g, b, a = 1.0f;
};
// Alpha comes from a alone, and t is not clamped, so values outside 0..1 extrapolate.
inline C mix(C a, C b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a}; }
inline C alpha(C c, float a) { return {c.r, c.g, c.b, a}; }

using Sdf = std::function<float(V)>;  // distance in picture units (0..1 across), < 0 inside

struct Box {
    float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
};

// d gives the distance and box bounds the area worth sampling. Canvas::fill never tests pixels
// beyond the box, so a box that is too small cuts the shape off. The builders below capture their
// inputs by value, so a shape stays valid after its arguments are gone.
struct Shape {
    Sdf d;
    Box box;
};

inline Box grow(Box b, float by) { return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by}; }
inline Box join(Box a, Box b) { return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)}; }

// --- primitives ---
inline Shape circle(V c, float r) {
    return {[=](V p) { return len(p - c) - r; }, {c.x - r, c.y - r, c.x + r, c.y + r}};
}
// Ellipse (close approximation, good for edges).
inline Shape ellipse(V c, V r) {
    return {[=](V p) {
                V q = p - c;
                // k0 is 1 on the outline, and k1 turns it into a distance. With r = {0.2, 0.1} and
                // q = {0.4, 0}, k0 is 2 and k1 is 10, giving 2 * 1 / 10 = 0.2.
                const float k0 = len({q.x / r.x, q.y / r.y});
                const float k1 = len({q.x / (r.x * r.x), q.y / (r.y * r.y)});
                // At the centre both terms vanish; this avoids 0/0 and returns the depth to the
                // nearest edge.
                if (k1 < 1e-6f) return -std::min(r.x, r.y);
                return k0 * (k0 - 1.0f) / k1;
            },
            {c.x - r.x, c.y - r.y, c.x + r.x, c.y + r.y}};
}
// Distance from p to the segment a-b. t reports how far along the nearest point lies, which stroke
// needs for its width; a zero-length segment gives t = 0 and the distance to a.
inline float seg_dist(V p, V a, V b, float& t) {
    V pa = p - a, ba = b - a;
    const float l2 = dot(ba, ba);
    t = l2 > 0 ? clamp01(dot(pa, ba) / l2) : 0.0f;
    return len(pa - ba * t);
}
// Needs at least one point. The last point joins back to the first, and either winding works
// because the sign comes from counting crossings.
inline Shape polygon(std::vector<V> v) {
    // The inverted box is the neutral start for join: the first point replaces all four sides.
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (V q : v) b = join(b, {q.x, q.y, q.x, q.y});
    return {[v](V p) {
                float d = dot(p - v[0], p - v[0]);
                float s = 1.0f;
                for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
                    V e = v[j] - v[i], w = p - v[i];
                    V bb = w - e * clamp01(dot(w, e) / dot(e, e));
                    // Squared distances are compared so that only one square root is taken, at the
                    // end.
                    d = std::min(d, dot(bb, bb));
                    // Each edge crossed by a horizontal ray from p flips the sign, so an odd count
                    // means inside. Pairing >= with < makes a vertex level with p count for only
                    // one of its two edges.
                    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
                }
                return s * std::sqrt(d);
            },
            b};
}
// Catmull-Rom through points: closed or open, `n` samples per span.
inline std::vector<V> spline(const std::vector<V>& pts, bool closed, int n = 10) {
    std::vector<V> out;
    const int m = static_cast<int>(pts.size());
    auto at = [&](int i) {
        // The second modulo handles negative indices: i = -1 with m = 5 gives 4. Open curves
        // repeat their end points instead.
        if (closed) return pts[static_cast<size_t>((i % m + m) % m)];
        return pts[static_cast<size_t>(std::clamp(i, 0, m - 1))];
    };
    const int spans = closed ? m : m - 1;
    for (int i = 0; i < spans; ++i) {
        V p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        // t stops short of 1 because the next span starts at that point. Four points with n = 10
        // give 40 samples closed, or 31 open with the final point added below.
        for (int k = 0; k < n; ++k) {
            const float t = static_cast<float>(k) / n, t2 = t * t, t3 = t2 * t;
            out.push_back((p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
                           (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
                          0.5f);
        }
    }
    if (!closed) out.push_back(pts.back());
    return out;
}
inline Shape blob(const std::vector<V>& pts) { return polygon(spline(pts, true)); }
// A stroke along a smooth open curve, its width running from w0 to w1 (and fatter in the
// middle by `belly`).
inline Shape stroke(const std::vector<V>& pts, float w0, float w1, float belly = 0.0f) {
    std::vector<V> line = pts.size() > 2 ? spline(pts, false) : pts;
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (V q : line) b = join(b, {q.x, q.y, q.x, q.y});
    // Widths are full widths and the ink reaches only half of that from the line, so growing the
    // box by wmax leaves room to spare.
    const float wmax = std::max(w0, w1) + belly;
    const size_t n = line.size() - 1;
    return {[=](V p) {
                float best = 1e9f;
                for (size_t i = 0; i < n; ++i) {
                    float t = 0;
                    const float d = seg_dist(p, line[i], line[i + 1], t);
                    // u advances evenly per segment, not by length, so unevenly spaced points
                    // stretch or squeeze the taper.
                    const float u = (static_cast<float>(i) + t) / static_cast<float>(n);
                    const float w = w0 + (w1 - w0) * u + belly * std::sin(3.14159f * u);
                    // The width is subtracted before taking the minimum, since a thicker segment
                    // farther away can still be the one covering p.
                    best = std::min(best, d - 0.5f * w);
                }
                return best;
            },
            grow(b, wmax)};
}
inline Shape line2(V a, V b, float w) { return stroke({a, b}, w, w); }

inline Shape unite(Shape a, Shape b, float k = 0.0f) {
    return {[=](V p) {
                const float da = a.d(p), db = b.d(p);
                // k = 0 must leave here, as the blend divides by k. Otherwise the joint fills out
                // where the distances are close: da = db = 0.01 with k = 0.04 gives h = 0.5 and
                // 0.01 - 0.01 = 0, on the edge. Once they differ by k or more, the result is the
                // plain minimum.
                if (k <= 0) return std::min(da, db);
                const float h = clamp01(0.5f + 0.5f * (db - da) / k);
                return db + (da - db) * h - k * h * (1 - h);
            },
            join(a.box, b.box)};
}
// Removing b can only shrink a, so a's box still bounds the result; the same holds for inter.
inline Shape cut(Shape a, Shape b) {
    return {[=](V p) { return std::max(a.d(p), -b.d(p)); }, a.box};
}
inline Shape inter(Shape a, Shape b) {
    return {[=](V p) { return std::max(a.d(p), b.d(p)); }, a.box};
}
inline Shape expand(Shape a, float by) {
    return {[=](V p) { return a.d(p) - by; }, grow(a.box, by)};
}
inline Shape moved(Shape a, V by) {
    // The sample point moves backwards while the box moves forwards.
    return {[=](V p) { return a.d(p - by); }, {a.box.x0 + by.x, a.box.y0 + by.y, a.box.x1 + by.x, a.box.y1 + by.y}};
}

// --- the canvas ---
// Picture units run 0..1 across the width (and 0..h/w down); pixels are rgb floats.
struct Canvas {
    int w, h;
    std::vector<float> px;  // rgb
    V origin{0, 0};         // added to every shape's position while set: a group moved as one
    explicit Canvas(int size) : Canvas(size, size) {}
    // The canvas starts white.
    Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width * height * 3), 1.0f) {}

    // Fills the shape (inside `clip` when given) with colour(p); `soft` widens the edge.
    void fill(const Shape& s, const std::function<C(V)>& color, const Shape* clip = nullptr, float soft = 1.0f) {
        const float unit = 1.0f / static_cast<float>(w);
        const float pad = soft * unit * 2.0f;
        const int x0 = std::max(0, static_cast<int>((s.box.x0 + origin.x - pad) * w) - 1);
        // Vertical positions scale by w too, because picture units are measured in widths.
        const int y0 = std::max(0, static_cast<int>((s.box.y0 + origin.y - pad) * w) - 1);
        const int x1 = std::min(w - 1, static_cast<int>((s.box.x1 + origin.x + pad) * w) + 1);
        const int y1 = std::min(h - 1, static_cast<int>((s.box.y1 + origin.y + pad) * w) + 1);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                // Samples the pixel centre, then takes off origin, so shape, clip and colour
                // function all see the group's own coordinates and a gradient moves with its
                // group.
                const V p = V{(static_cast<float>(x) + 0.5f) * unit, (static_cast<float>(y) + 0.5f) * unit} - origin;
                // Coverage is half on the outline and fades to zero half a pixel outside when soft
                // is 1; soft = 4 spreads that ramp over four pixels. The clip edge below stays one
                // pixel wide.
                float cov = clamp01(0.5f - s.d(p) / (unit * soft));
                if (cov <= 0.0f) continue;
                if (clip) cov *= clamp01(0.5f - clip->d(p) / unit);
                if (cov <= 0.0f) continue;
                const C c = color(p);
                const float a = cov * c.a;
                float* q = &px[(static_cast<size_t>(y) * w + x) * 3];
                q[0] += (c.r - q[0]) * a;
                q[1] += (c.g - q[1]) * a;
                q[2] += (c.b - q[2]) * a;
            }
        }
    }
    void fill(const Shape& s, C c, const Shape* clip = nullptr, float soft = 1.0f) {
        fill(s, [c](V) { return c; }, clip, soft);
    }
    // A shape with an ink rim of `rim` outside it.
    void inked(const Shape& s, C c, C ink, float rim, const Shape* clip = nullptr) {
        // Ink goes first, under the whole shape, so the fill's antialiased edge blends into ink
        // and not the background. A translucent c therefore shows ink through it.
        fill(expand(s, rim), ink, clip);
        fill(s, c, clip);
    }
    std::vector<unsigned char> bytes() const {
        std::vector<unsigned char> out(px.size());
        // Values are clamped only here, and adding 0.5 rounds to nearest: 0.5 becomes 128.
        for (size_t i = 0; i < px.size(); ++i) out[i] = static_cast<unsigned char>(clamp01(px[i]) * 255.0f + 0.5f);
        return out;
    }
};

// A shape covering everything (a background to fill with a gradient).
inline Shape everywhere() { return {[](V) { return -1.0f; }, {0, 0, 1, 4}}; }

// Returns false when the stb writer reports failure.
inline bool write_jpg(const std::string& path, const Canvas& cv, int quality = 90) {
    const std::vector<unsigned char> b = cv.bytes();
    return stbi_write_jpg(path.c_str(), cv.w, cv.h, 3, b.data(), quality) != 0;
}

}  // namespace
