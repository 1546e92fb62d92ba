/*
 * Builds procedural meshes by appending to parallel vertex arrays and one index list. Primitives
 * work in builder space and send their corners through vertex(), which applies the transform and
 * stamps the current pen state on them, then join the corners through triangle(), which settles
 * the winding. The pen therefore has to be set before a primitive is called; a later change
 * touches only later vertices. Primitives that follow a spine also raise the shared pin as they
 * climb, so drawing order affects the clip points. Recolouring edits stored colours in place, and
 * commit() works out the remaining normals and copies everything out.
 */
#include "game/strike/plant_mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"

namespace {

constexpr float TAU = 6.28318530718f;
const glm::vec3 UP(0.0f, 1.0f, 0.0f);
const glm::vec3 RIGHT(1.0f, 0.0f, 0.0f);
const glm::vec3 FORWARD(0.0f, 0.0f, -1.0f);

// The fallback is returned as given, not normalised, so callers have to pass a vector that is
// already of unit length.
glm::vec3 safe_normalize(const glm::vec3& v, const glm::vec3& fallback) {
    const float l = glm::length(v);
    return l > 1e-12f ? v / l : fallback;
}

// The two early returns also cover e0 == e1, which becomes a hard step, so the division is reached
// only when e0 < x < e1. A quarter of the way in gives 0.0625 * 2.5 = 0.156.
float smoothstep01(float e0, float e1, float x) {
    if (x <= e0) return 0.0f;
    if (x >= e1) return 1.0f;
    const float s = (x - e0) / (e1 - e0);
    return s * s * (3.0f - 2.0f * s);
}

// fmod keeps the sign of its first argument, so a negative remainder is lifted by one turn: -1
// becomes about 5.283.
float wrap_tau(float a) {
    float r = std::fmod(a, TAU);
    if (r < 0.0f) r += TAU;
    return r;
}

// A frame (u, w) across a normal, as discs, rings and tubes start it.
void frame_across(const glm::vec3& n, glm::vec3& u, glm::vec3& w) {
    // n must be of unit length. Within about 26 degrees of the RIGHT axis the projection below
    // would leave little to normalise, so FORWARD takes over as the reference.
    const glm::vec3 ref = std::fabs(glm::dot(n, RIGHT)) < 0.9f ? RIGHT : FORWARD;
    u = safe_normalize(ref - n * glm::dot(ref, n), RIGHT);
    w = glm::cross(n, u);
}

// The axis must be of unit length; any other length would scale the result as well as turn it.
glm::vec3 rotate_about(const glm::vec3& v, const glm::vec3& axis, float angle) {
    // Rodrigues; right-hand rule.
    const float c = std::cos(angle), s = std::sin(angle);
    return v * c + glm::cross(axis, v) * s + axis * glm::dot(axis, v) * (1.0f - c);
}

}  // namespace

// Returns the new vertex's index. All five arrays gain one entry here and in copy_vertex(), which
// is what lets one index address them all.
int PlantMesh::vertex(const glm::vec3& q, const glm::vec4& col, float flutter) {
    const glm::vec3 p = apply(q);
    positions_.push_back(p);
    if (radial) {
        // Both ends are in mesh space, so the normal follows the transform. A vertex lying on
        // normal_from itself gets UP.
        normals_.push_back(safe_normalize(p - apply(normal_from), UP));
        uvs_.emplace_back(flutter, 1.0f);
    } else {
        // The zero normal is a placeholder; the v of 0 stored with it tells commit() to compute
        // the real one.
        normals_.emplace_back(0.0f);
        uvs_.emplace_back(flutter, 0.0f);
    }
    // The alpha passed in col is dropped in favour of thin, so colour maths in the primitives may
    // scale or blend alpha without any effect on the mesh.
    colors_.emplace_back(col.r, col.g, col.b, thin);
    // A vertex below the pin takes the pin as its clip point, and one level with it or higher
    // takes its own position. clip_point is used untransformed, so it has to be given in mesh
    // space, unlike the argument of pin_at().
    glm::vec3 clip = clip_fixed ? clip_point : (p.y < pin.y ? pin : p);
    custom_.emplace_back(clip, glow);
    return static_cast<int>(positions_.size()) - 1;
}

// The copy goes to the end of the arrays, so indices handed out earlier stay valid while a
// primitive is still joining its corners.
int PlantMesh::copy_vertex(int i) {
    positions_.push_back(positions_[i]);
    normals_.push_back(normals_[i]);
    colors_.push_back(colors_[i]);
    uvs_.push_back(uvs_[i]);
    custom_.push_back(custom_[i]);
    return static_cast<int>(positions_.size()) - 1;
}

// The corners may come in either order. The hint is a rough outward direction in mesh space, of
// which only the sign against the face matters, so it needs no unit length. Deciding after the
// transform keeps the winding right even under a mirroring xf.
void PlantMesh::triangle(int a, int b, int c, const glm::vec3& hint) {
    const glm::vec3 face = glm::cross(positions_[c] - positions_[a], positions_[b] - positions_[a]);
    // Primitives rely on this when a row or ring shrinks to a point, as at a leaf tip of zero
    // width or a lathe point of radius 0: of the quad's two triangles one has no area and is
    // dropped here.
    if (glm::dot(face, face) < 1e-14f) return;
    // With a = (0,0,0), b = (1,0,0), c = (0,1,0) the face is (0,0,-1); a hint of (0,0,1) gives -1,
    // so b and c trade places.
    if (glm::dot(face, hint) < 0.0f) std::swap(b, c);
    // Private corners keep commit() from averaging normals over neighbouring faces. The first
    // vertices stay in the arrays unreferenced, and a copied radial vertex keeps its given normal.
    if (flat) {
        a = copy_vertex(a);
        b = copy_vertex(b);
        c = copy_vertex(c);
    }
    indices_.push_back(static_cast<uint32_t>(a));
    indices_.push_back(static_cast<uint32_t>(b));
    indices_.push_back(static_cast<uint32_t>(c));
}

// The pin only ever rises here, and it carries over from one primitive to the next until pin_at()
// or pin_reset() sets it anew.
void PlantMesh::raise_pin(const glm::vec3& q) {
    const glm::vec3 p = apply(q);
    if (p.y > pin.y) pin = p;
}

MeshData PlantMesh::commit() const {
    MeshData out;
    if (indices_.empty()) return out;
    // Normals are summed in a copy, so the builder stays unchanged and can be drawn on and
    // committed again.
    std::vector<glm::vec3> normals = normals_;
    for (size_t i = 0; i < normals.size(); ++i)
        if (uvs_[i].y <= 0.5f) normals[i] = glm::vec3(0.0f);
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
        const uint32_t a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
        // Left unnormalised on purpose of weighting: the length is twice the triangle's area, so
        // large faces count for more in the sum.
        const glm::vec3 face = glm::cross(positions_[c] - positions_[a], positions_[b] - positions_[a]);
        for (uint32_t k : {a, b, c})
            if (uvs_[k].y <= 0.5f) normals[k] += face;
    }
    // Vertices that no triangle uses still hold a zero sum and end up with UP.
    for (glm::vec3& n : normals) n = safe_normalize(n, UP);
    out.positions = positions_;
    out.normals = std::move(normals);
    out.colors = colors_;
    out.uv0 = uvs_;
    out.custom = custom_;
    out.indices = indices_;
    return out;
}

// --- recolouring

void PlantMesh::shade_root(float up_to, float strength, float reach) {
    // Darkening is strongest at the foot and fades out by height up_to; distance from the y axis
    // weakens it to 40 percent at reach. With strength 0.45 the factor at y = 0 is 0.55 on the
    // axis and 1 - 0.45 * 0.4 = 0.82 at reach. The factor multiplies stored colours, so repeated
    // calls add up.
    for (size_t i = 0; i < positions_.size(); ++i) {
        const glm::vec3& p = positions_[i];
        const float axis_d = std::sqrt(p.x * p.x + p.z * p.z);
        const float k = 1.0f - strength * (1.0f - smoothstep01(0.0f, up_to, p.y)) *
                                   (1.0f - 0.6f * smoothstep01(0.0f, reach, axis_d));
        colors_[i].r *= k;
        colors_[i].g *= k;
        colors_[i].b *= k;
    }
}

// Covers everything from that index to the current end, so a caller notes vertex_count() before
// drawing a part and tints right after it. Alpha is skipped because it holds thin.
void PlantMesh::tint_from(int from, const glm::vec4& mult) {
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < colors_.size(); ++i) {
        colors_[i].r *= mult.r;
        colors_[i].g *= mult.g;
        colors_[i].b *= mult.b;
    }
}

void PlantMesh::speckle(int from, const glm::vec4& col, float share, Random& rng, float amount) {
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < colors_.size(); ++i) {
        // One number is drawn per vertex whether or not it is hit, so the generator advances by
        // the vertex count. Flat copies are drawn for separately, and corners at one position can
        // differ in colour.
        if (rng.randf() < share) {
            glm::vec4& c = colors_[i];
            c.r += (col.r - c.r) * amount;
            c.g += (col.g - c.g) * amount;
            c.b += (col.b - c.b) * amount;
        }
    }
}

// --- primitives

void PlantMesh::tube(const std::vector<glm::vec3>& points, const std::vector<float>& radii,
                     const std::vector<glm::vec4>& colors, int sides, bool cap, float rib, float flutter) {
    const int count = static_cast<int>(points.size());
    if (count < 2 || static_cast<int>(radii.size()) < count || static_cast<int>(colors.size()) < count) return;
    sides = std::max(sides, 3);
    const glm::vec3 first_t = safe_normalize(points[1] - points[0], UP);
    const glm::vec3 ref = std::fabs(glm::dot(first_t, RIGHT)) < 0.9f ? RIGHT : FORWARD;
    // The starting frame follows the same rule as frame_across(), but only u is kept, because w is
    // rebuilt at every point.
    glm::vec3 u = safe_normalize(ref - first_t * glm::dot(ref, first_t), RIGHT);
    glm::vec3 tangent = first_t;
    const int base = vertex_count();
    for (int i = 0; i < count; ++i) {
        // The ends use their single segment, inner points the line between both neighbours. Where
        // those points coincide, the previous tangent is kept.
        if (i == 0) tangent = first_t;
        else if (i == count - 1) tangent = safe_normalize(points[i] - points[i - 1], tangent);
        else tangent = safe_normalize(points[i + 1] - points[i - 1], tangent);
        // Carrying u along and removing only its part along the new tangent keeps the rings from
        // spinning against each other; a fresh frame per point could jump and twist the tube.
        u = safe_normalize(u - tangent * glm::dot(u, tangent), u);
        const glm::vec3 w = glm::cross(tangent, u);
        // Raised before the ring is emitted, so that the ring's lower vertices already clip at
        // this spine point.
        raise_pin(points[i]);
        const float f = flutter * static_cast<float>(i) / static_cast<float>(count - 1);
        for (int j = 0; j < sides; ++j) {
            const float a = TAU * static_cast<float>(j) / static_cast<float>(sides);
            float r = radii[i];
            glm::vec4 col = colors[i];
            // Every second side is pulled in and darkened to form grooves: 6 sides give 3. An odd
            // count leaves two full sides next to each other where the ring closes.
            if (rib > 0.0f && (j % 2) == 1) {
                r *= (1.0f - rib);
                col = plant_color::darkened(col, rib * 0.7f);
            }
            vertex(points[i] + (u * std::cos(a) + w * std::sin(a)) * r, col, f);
        }
    }
    for (int i = 0; i + 1 < count; ++i) {
        const glm::vec3 mid = (apply(points[i]) + apply(points[i + 1])) * 0.5f;
        for (int j = 0; j < sides; ++j) {
            // The last side wraps to the ring's first vertex, so no seam vertices are needed.
            const int jn = (j + 1) % sides;
            const int a = base + i * sides + j, b = base + i * sides + jn;
            const int c = base + (i + 1) * sides + jn, d = base + (i + 1) * sides + j;
            const glm::vec3 hint = (positions_[a] + positions_[b] + positions_[c] + positions_[d]) * 0.25f - mid;
            quad(a, b, c, d, hint);
        }
    }
    if (cap) {
        const int last = count - 1;
        // The tangent still holds the last point's direction here. Only this end is closed; the
        // start stays open.
        const int tip = vertex(points[last] + tangent * radii[last] * 0.5f, colors[last], flutter);
        const glm::vec3 hint = apply_dir(tangent);
        for (int j = 0; j < sides; ++j)
            triangle(base + last * sides + j, base + last * sides + (j + 1) % sides, tip, hint);
    }
}

// Returns the blade's tip in builder space. The pen's thin is changed for the stalk and the blade
// and put back at the end, while the pin stays raised.
glm::vec3 PlantMesh::leaf(const glm::vec3& base, float yaw, const LeafSpec& s) {
    const glm::vec3 out(std::cos(yaw), 0.0f, std::sin(yaw));
    const glm::vec3 side0 = safe_normalize(glm::cross(UP, out), RIGHT);
    const float saved_thin = thin;
    glm::vec3 start = base;
    if (s.petiole > 0.0f) {
        const glm::vec3 d0 = out * std::cos(s.pitch) + UP * std::sin(s.pitch);
        start = base + d0 * s.petiole;
        thin = 0.0f;
        tube({base, base + d0 * s.petiole * 0.5f, start},
             {s.petiole_radius, s.petiole_radius * 0.85f, s.petiole_radius * 0.7f},
             {s.petiole_col, s.petiole_col, plant_color::mix(s.petiole_col, s.col_rib, 0.5f)}, 3, false, 0.0f, 0.0f);
    }
    thin = 1.0f;
    // Each tooth takes two rows, a valley and a peak, and s.rows is then ignored: 5 teeth give 10
    // rows with peaks on the odd ones, so both ends are valleys.
    const int rows = std::max(s.teeth > 0 ? s.teeth * 2 : s.rows, 2);
    const int per_side = std::clamp(s.across, 1, 2);
    const int cols = 2 * per_side + 1;
    const float ds = s.length / static_cast<float>(rows);
    // Derived from place and direction instead of a random draw, so the same leaf always waves the
    // same way while neighbours differ.
    const float phase = wrap_tau(base.x * 31.7f + base.z * 17.3f + yaw);
    const int n_prof = static_cast<int>(s.profile.size());
    auto profile = [&](float t) {
        if (n_prof < 2) return 1.0f;
        const float x = t * static_cast<float>(n_prof - 1);
        // The clamp keeps i + 1 inside the profile at t = 1. With the default six entries t = 0.5
        // gives x = 2.5, so halfway between 1.0 and 0.85, or 0.925.
        const int i = std::clamp(static_cast<int>(std::floor(x)), 0, n_prof - 2);
        const float f = x - static_cast<float>(i);
        return s.profile[i] + (s.profile[i + 1] - s.profile[i]) * f;
    };

    // Kept in builder space for the saw pass, because positions_ is already transformed and
    // vertex() would apply xf a second time.
    struct Row {
        glm::vec3 centre, up;
        glm::vec3 margin_p[2];
        glm::vec4 margin_c[2];
        float margin_w[2];
    };
    std::vector<Row> rows_data(static_cast<size_t>(rows + 1));
    // Taken after the stalk is drawn, since the quads below count rows from the blade's first
    // vertex.
    const int base_index = vertex_count();
    glm::vec3 c = start;
    for (int r = 0; r <= rows; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rows);
        // The bend starts at zero, so the blade leaves the stalk in the stalk's own direction.
        // With the defaults the tip points at 0.3 - 0.8 = -0.5 radians.
        const float elev = s.pitch - s.droop * std::pow(t, s.droop_pow);
        const glm::vec3 d = out * std::cos(elev) + UP * std::sin(elev);
        glm::vec3 side = side0;
        glm::vec3 bup = safe_normalize(glm::cross(d, side), UP);
        if (s.twist != 0.0f) {
            side = rotate_about(side, d, s.twist * t);
            bup = rotate_about(bup, d, s.twist * t);
        }
        // Row 0 stays on the start point; each later row moves one equal step, so the midrib keeps
        // the full s.length however much it droops.
        if (r > 0) c += d * ds;
        raise_pin(c);
        const bool peak = s.teeth > 0 && (r % 2) == 1;
        float half = s.width * 0.5f * profile(t);
        if (s.teeth > 0 && !peak) half *= (1.0f - s.tooth_depth);
        const glm::vec4 row_col = plant_color::mix(s.col_base, s.col_tip, t);
        Row& row = rows_data[static_cast<size_t>(r)];
        row.centre = c;
        row.up = bup;
        for (int k = 0; k < cols; ++k) {
            const float a = static_cast<float>(k - per_side) / static_cast<float>(per_side);
            const float e = std::fabs(a);
            // The height uses the absolute offset, so a positive fold lifts both margins into a V
            // while the midrib stays on the centre line.
            glm::vec3 p = c + side * (a * half * std::cos(s.fold)) + bup * (e * half * std::sin(s.fold));
            if (s.wave > 0.0f) {
                const float phi = a < 0.0f ? 0.0f : 2.1f;
                // The squared offset leaves the midrib still and moves a half-way column by a
                // quarter. The differing phi puts the two margins out of step.
                p += bup * (s.wave * e * e * std::sin(t * s.wave_freq * TAU + phase + phi));
            }
            if (e > 0.99f) {
                if (peak) p += d * (ds * s.tooth_sweep);
                // Pulls the margins back past the base, by the full amount at t = 0, half of it at
                // t = 0.1 and nothing from t = 0.2.
                if (s.base_lobe > 0.0f && t < 0.2f) p -= d * (s.length * s.base_lobe * (1.0f - t / 0.2f));
            }
            glm::vec4 col;
            if (k == per_side) {
                col = plant_color::mix(row_col, s.col_rib, s.rib * (1.0f - 0.7f * t));
            } else {
                col = row_col * (1.0f + (s.edge_shade - 1.0f) * e);
                if (peak && e > 0.99f && s.col_spine.a > 0.0f)
                    col = plant_color::mix(col, glm::vec4(glm::vec3(s.col_spine), col.a), s.col_spine.a);
            }
            // Zero at the base, where the blade must stay joined, and full only at the tip's
            // margins; the midrib there gets 60 percent.
            const float w = s.flutter * std::pow(t, 1.5f) * (0.6f + 0.4f * e);
            vertex(p, col, w);
            if (k == 0 || k == cols - 1) {
                const int m = k == 0 ? 0 : 1;
                row.margin_p[m] = p;
                row.margin_c[m] = col;
                row.margin_w[m] = w;
            }
        }
    }
    for (int r = 0; r < rows; ++r) {
        const glm::vec3 hint = apply_dir(rows_data[static_cast<size_t>(r)].up);
        for (int k = 0; k < cols - 1; ++k) {
            const int a = base_index + r * cols + k;
            quad(a, a + 1, a + cols + 1, a + cols, hint);
        }
    }
    if (s.saw > 0.0f) {
        const int n = std::max(s.saw_per_row, 1);
        for (int r = 0; r < rows; ++r) {
            const Row& r0 = rows_data[static_cast<size_t>(r)];
            const Row& r1 = rows_data[static_cast<size_t>(r + 1)];
            const glm::vec3 hint = apply_dir(r0.up);
            for (int m = 0; m < 2; ++m) {
                for (int q = 0; q < n; ++q) {
                    const float f0 = static_cast<float>(q) / n, f1 = static_cast<float>(q + 1) / n;
                    // The tooth's point sits over this share of its foot: 0.75 leans it towards
                    // the leaf tip, 0.5 would make it symmetric.
                    const float fm = f0 + (f1 - f0) * s.saw_lean;
                    const glm::vec3 foot = glm::mix(r0.margin_p[m], r1.margin_p[m], fm);
                    const glm::vec3 away = foot - glm::mix(r0.centre, r1.centre, fm);
                    // Where the blade has no width there is no outward direction to divide by, so
                    // the tooth is left out.
                    const float al = glm::length(away);
                    if (al < 0.0001f) continue;
                    const int v0 = vertex(glm::mix(r0.margin_p[m], r1.margin_p[m], f0),
                                          plant_color::mix(r0.margin_c[m], r1.margin_c[m], f0),
                                          r0.margin_w[m] + (r1.margin_w[m] - r0.margin_w[m]) * f0);
                    const int v1 = vertex(glm::mix(r0.margin_p[m], r1.margin_p[m], f1),
                                          plant_color::mix(r0.margin_c[m], r1.margin_c[m], f1),
                                          r0.margin_w[m] + (r1.margin_w[m] - r0.margin_w[m]) * f1);
                    glm::vec4 tc = plant_color::mix(r0.margin_c[m], r1.margin_c[m], fm);
                    if (s.col_spine.a > 0.0f)
                        tc = plant_color::mix(tc, glm::vec4(glm::vec3(s.col_spine), tc.a), s.col_spine.a);
                    // Height grows with the local half width: with width 0.08 and al 0.04 it is
                    // saw * (0.012 + 0.028). Teeth have their own vertices, so they do not bend
                    // the blade's normals.
                    const int vt = vertex(foot + away / al * (s.saw * (s.width * 0.15f + al * 0.7f)), tc,
                                          r0.margin_w[m] + (r1.margin_w[m] - r0.margin_w[m]) * fm);
                    triangle(v0, v1, vt, hint);
                }
            }
        }
    }
    thin = saved_thin;
    return c;
}

void PlantMesh::ribbon(const std::vector<glm::vec3>& points, const std::vector<float>& widths,
                       const std::vector<glm::vec4>& colors, const glm::vec3& side, float flutter) {
    const int count = static_cast<int>(points.size());
    // Every point needs a width and a colour; short lists draw nothing, and the check comes before
    // any pen state changes.
    if (count < 2 || static_cast<int>(widths.size()) < count || static_cast<int>(colors.size()) < count) return;
    const float saved_thin = thin;
    thin = 1.0f;
    const int base = vertex_count();
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count - 1);
        raise_pin(points[i]);
        // The side vector is not normalised, so its length scales the width. Flutter grows with t
        // squared, which keeps the lower part stiff.
        vertex(points[i] - side * widths[i] * 0.5f, colors[i], flutter * t * t);
        vertex(points[i] + side * widths[i] * 0.5f, colors[i], flutter * t * t);
    }
    for (int i = 0; i + 1 < count; ++i) {
        const glm::vec3 hint = apply_dir(glm::cross(points[i + 1] - points[i], side));
        // The corners run around the outline, left, right, then upper right and upper left, as
        // quad() splits along its first and third corner.
        quad(base + 2 * i, base + 2 * i + 1, base + 2 * i + 3, base + 2 * i + 2, hint);
    }
    thin = saved_thin;
}

void PlantMesh::spike(const glm::vec3& base, const glm::vec3& tip, float width, const glm::vec4& col_base,
                      const glm::vec4& col_tip, float flutter) {
    const glm::vec3 d = tip - base;
    // Shorter than about 0.0003 counts as nothing, which also protects the normalise below.
    if (glm::dot(d, d) < 1e-7f) return;
    const glm::vec3 dn = glm::normalize(d);
    const glm::vec3 ref = std::fabs(glm::dot(dn, UP)) < 0.9f ? UP : RIGHT;
    glm::vec3 side = safe_normalize(glm::cross(d, ref), RIGHT);
    // Turns the flat triangle about its own axis by an angle taken from its position, so a cluster
    // does not face one way yet comes out the same on every build.
    side = rotate_about(side, dn, wrap_tau(base.x * 91.0f + base.y * 57.0f + tip.z * 73.0f));
    const float saved_thin = thin;
    thin = 1.0f;
    const int a = vertex(base - side * width * 0.5f, col_base, 0.0f);
    const int b = vertex(base + side * width * 0.5f, col_base, 0.0f);
    const int c = vertex(tip, col_tip, flutter);
    triangle(a, b, c, apply_dir(glm::cross(d, side)));
    thin = saved_thin;
}

void PlantMesh::ball(const glm::vec3& centre, const glm::vec3& radius, const glm::vec4& col_bottom,
                     const glm::vec4& col_top, int segs, int rings, float rough, Random* rng) {
    // Fewer rings or segments would not close a solid.
    rings = std::max(rings, 2);
    segs = std::max(segs, 3);
    const float PI = TAU * 0.5f;
    const int bottom = vertex(centre - glm::vec3(0.0f, radius.y, 0.0f), col_bottom, 0.0f);
    const int first_ring = vertex_count();
    for (int r = 1; r < rings; ++r) {
        // Rings lie between the poles only: with 4 rings the latitudes are -45, 0 and 45 degrees,
        // and the poles are single vertices.
        const float lat = PI * static_cast<float>(r) / static_cast<float>(rings) - PI * 0.5f;
        const glm::vec4 col = plant_color::mix(col_bottom, col_top, static_cast<float>(r) / static_cast<float>(rings));
        for (int j = 0; j < segs; ++j) {
            float lon = TAU * static_cast<float>(j) / static_cast<float>(segs);
            // Even rings are turned by half a segment, so the corners are staggered instead of
            // lining up in columns.
            if (r % 2 == 0) lon += TAU * 0.5f / static_cast<float>(segs);
            glm::vec3 dir(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
            float k = 1.0f;
            // Only ring vertices are roughened, and the generator is left untouched when rough is
            // 0.
            if (rough > 0.0f && rng) k = 1.0f + static_cast<float>(rng->randf_range(-rough, rough));
            vertex(centre + dir * radius * k, col, 0.0f);
        }
    }
    const int top = vertex(centre + glm::vec3(0.0f, radius.y, 0.0f), col_top, 0.0f);
    const glm::vec3 mc = apply(centre);
    // Ring numbers start at 1 and j wraps, so j + 1 closes the ring. With 2 rings both caps share
    // ring 1 and the band loop below has nothing to do.
    auto rv = [&](int r, int j) { return first_ring + (r - 1) * segs + ((j % segs) + segs) % segs; };
    for (int j = 0; j < segs; ++j) {
        const int a = rv(1, j), b = rv(1, j + 1);
        triangle(bottom, a, b, (positions_[a] + positions_[b]) * 0.5f - mc);
        const int c = rv(rings - 1, j), d = rv(rings - 1, j + 1);
        triangle(top, c, d, (positions_[c] + positions_[d]) * 0.5f - mc);
    }
    for (int r = 1; r + 1 < rings; ++r) {
        for (int j = 0; j < segs; ++j) {
            const int a = rv(r, j), b = rv(r, j + 1), c = rv(r + 1, j + 1), d = rv(r + 1, j);
            quad(a, b, c, d, (positions_[a] + positions_[c]) * 0.5f - mc);
        }
    }
}

void PlantMesh::lathe(const glm::vec3& centre, const std::vector<glm::vec2>& profile,
                      const std::vector<glm::vec4>& colors, int sides) {
    const int count = static_cast<int>(profile.size());
    if (count < 2 || static_cast<int>(colors.size()) < count) return;
    sides = std::max(sides, 3);
    const int base = vertex_count();
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < sides; ++j) {
            const float a = TAU * static_cast<float>(j) / static_cast<float>(sides);
            // A profile point is a radius in x and a height above the centre in y.
            vertex(centre + glm::vec3(std::cos(a) * profile[i].x, profile[i].y, std::sin(a) * profile[i].x), colors[i], 0.0f);
        }
    }
    const glm::vec3 up_m = safe_normalize(apply_dir(UP), UP);
    for (int i = 0; i + 1 < count; ++i) {
        glm::vec3 hint;
        const bool flat_step = std::fabs(profile[i].y - profile[i + 1].y) < 0.0001f;
        const glm::vec3 mid_axis = apply(centre + glm::vec3(0.0f, (profile[i].y + profile[i + 1].y) * 0.5f, 0.0f));
        for (int j = 0; j < sides; ++j) {
            const int jn = (j + 1) % sides;
            const int a = base + i * sides + j, b = base + i * sides + jn;
            const int c = base + (i + 1) * sides + jn, d = base + (i + 1) * sides + j;
            if (flat_step) {
                // On a level step the outward direction lies in the face and says nothing about
                // its side, so up or down is chosen. For (0,0), (1,0), (1,1), (0,1) the first step
                // faces down, as a base, and the last faces up, as a lid.
                const bool up = (i + 1 == count - 1) || (i > 0 && profile[i - 1].y < profile[i].y);
                hint = up ? up_m : -up_m;
            } else {
                // Where the radius shrinks to the next point the hint tilts up, and where it grows
                // it tilts down.
                hint = (positions_[a] + positions_[b] + positions_[c] + positions_[d]) * 0.25f - mid_axis +
                       up_m * (profile[i].x - profile[i + 1].x);
            }
            quad(a, b, c, d, hint);
        }
    }
}

void PlantMesh::box(const glm::vec3& centre, const glm::vec3& size, const glm::vec4& col, const glm::mat3& basis) {
    const bool saved_flat = flat;
    // Each corner belongs to three faces, and shared vertices would round the edges in commit(). A
    // box thus stores 8 corners plus 36 copies.
    flat = true;
    const int base = vertex_count();
    for (int k = 0; k < 8; ++k) {
        // Bits 0, 1 and 2 of k choose the x, y and z side; the face table lists these numbers in
        // order around each face.
        const glm::vec3 s((k & 1) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f, (k & 4) ? 0.5f : -0.5f);
        vertex(centre + basis * (s * size), col, 0.0f);
    }
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    const glm::vec3 mc = apply(centre);
    for (const auto& f : faces) {
        glm::vec3 fc(0.0f);
        for (int i = 0; i < 4; ++i) fc += positions_[base + f[i]];
        quad(base + f[0], base + f[1], base + f[2], base + f[3], fc * 0.25f - mc);
    }
    flat = saved_flat;
}

void PlantMesh::disc(const glm::vec3& centre, const glm::vec3& normal, float radius, const glm::vec4& col_mid,
                     const glm::vec4& col_rim, int sides, float dome) {
    sides = std::max(sides, 3);
    const glm::vec3 n = safe_normalize(normal, UP);
    glm::vec3 u, w;
    frame_across(n, u, w);
    // The rim has to follow directly after this vertex, since the fan below finds it at mid + 1 +
    // j. A dome above 0 lifts the middle into a low cone.
    const int mid = vertex(centre + n * dome, col_mid, 0.0f);
    for (int j = 0; j < sides; ++j) {
        const float a = TAU * static_cast<float>(j) / static_cast<float>(sides);
        vertex(centre + (u * std::cos(a) + w * std::sin(a)) * radius, col_rim, 0.0f);
    }
    const glm::vec3 hint = apply_dir(n);
    for (int j = 0; j < sides; ++j) triangle(mid, mid + 1 + j, mid + 1 + (j + 1) % sides, hint);
}

void PlantMesh::ring(const glm::vec3& centre, const glm::vec3& normal, float inner, float outer,
                     const glm::vec4& col_in, const glm::vec4& col_out, int sides) {
    sides = std::max(sides, 3);
    const glm::vec3 n = safe_normalize(normal, UP);
    glm::vec3 u, w;
    frame_across(n, u, w);
    const int base = vertex_count();
    for (int j = 0; j < sides; ++j) {
        const float a = TAU * static_cast<float>(j) / static_cast<float>(sides);
        const glm::vec3 dir = u * std::cos(a) + w * std::sin(a);
        // Inner and outer vertices alternate, so the even offsets from base are the inner edge and
        // the odd ones the outer.
        vertex(centre + dir * inner, col_in, 0.0f);
        vertex(centre + dir * outer, col_out, 0.0f);
    }
    const glm::vec3 hint = apply_dir(n);
    for (int j = 0; j < sides; ++j) {
        const int jn = (j + 1) % sides;
        quad(base + 2 * j, base + 2 * j + 1, base + 2 * jn + 1, base + 2 * jn, hint);
    }
}
