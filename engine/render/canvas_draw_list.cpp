/*
 * Turns 2D shapes, strokes and textured meshes into one vertex list, one index list and a row of
 * batches, each a run of indices with one texture and one clip. A shape first calls begin_batch,
 * which joins or opens a batch, then adds points with vertex(), which applies transform_, and
 * triangles with tri(), which counts them in the last batch; that order is required. Colours are
 * multiplied by modulate_ before packing. Rewinding to a mark drops what was added since, and
 * settle() records how much of the front of the lists stayed unchanged. append() joins a finished
 * list without transforming it again.
 */
#include "engine/render/canvas_draw_list.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/common.hpp>

#include "engine/render/canvas_geometry.h"

namespace {

constexpr float tau = 2.0f * std::numbers::pi_v<float>;

glm::vec2 perp(glm::vec2 d) { return {-d.y, d.x}; }

// A NaN length fails the comparison too, so it also gives the fallback.
glm::vec2 normalized_or(glm::vec2 v, glm::vec2 fallback) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 1e-12f ? v / len : fallback;
}

bool finite(glm::vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// No clip means unlimited: one missing clip leaves the other in force, and two give none.
std::optional<CanvasRect> combine_clip(const std::optional<CanvasRect>& a, const std::optional<CanvasRect>& b) {
    if (a && b) return a->intersection(*b);
    return a ? a : b;
}

}  // namespace

CanvasRect CanvasRect::intersection(const CanvasRect& o) const {
    const glm::vec2 lo = glm::max(position, o.position);
    const glm::vec2 hi = glm::min(end(), o.end());
    // Rectangles that do not meet give size 0, not a negative one: spans 0 to 10 and 20 to 30 give
    // position 20, size 0.
    return {lo, glm::max(hi - lo, glm::vec2(0.0f))};
}

// Red is the lowest byte and alpha the highest. Values are clamped to 0..1, as a modulate above 1
// can exceed it, and rounded: 0.5 gives 128.
uint32_t pack_color(glm::vec4 c) {
    auto byte = [](float v) -> uint32_t {
        if (!(v > 0.0f)) return 0;  // NaN too
        if (v >= 1.0f) return 255;
        return static_cast<uint32_t>(v * 255.0f + 0.5f);
    };
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
}

glm::vec4 unpack_color(uint32_t c) {
    return glm::vec4(c & 255u, (c >> 8) & 255u, (c >> 16) & 255u, (c >> 24) & 255u) / 255.0f;
}

// Starts at 1, so 0 is not handed out. The counter is a plain static without a lock.
uint64_t CanvasDrawList::next_identity() {
    static uint64_t last = 0;
    return ++last;
}

CanvasDrawList::Mark CanvasDrawList::mark() const {
    Mark m;
    m.vertices = vertices_.size();
    m.indices = indices_.size();
    m.batches = batches_.size();
    // The last batch is kept whole because later drawing may raise its index_count or give it a
    // texture, which cutting the list to its old length would not undo.
    if (!batches_.empty()) m.last = batches_.back();
    m.untextured = untextured_;
    return m;
}

void CanvasDrawList::rewind(const Mark& m) {
    // A mark beyond the present lists was outlived by a clear or a deeper rewind; it is ignored.
    if (m.vertices > vertices_.size() || m.indices > indices_.size() || m.batches > batches_.size()) return;
    vertices_.resize(m.vertices);
    indices_.resize(m.indices);
    batches_.resize(m.batches);
    if (!batches_.empty()) batches_.back() = m.last;
    untextured_ = m.untextured;
    // Remembers the lowest cut, since the list may grow back to its old length with different
    // contents.
    low_vertices_ = std::min(low_vertices_, m.vertices);
    low_indices_ = std::min(low_indices_, m.indices);
}

// Elements before settled_* are the same as at the previous settle. With 100 vertices then, a
// rewind to 60 and growth to 90, settled_vertices_ becomes 60 and the next round starts from 90.
void CanvasDrawList::settle() {
    settled_vertices_ = std::min(low_vertices_, vertices_.size());
    settled_indices_ = std::min(low_indices_, indices_.size());
    low_vertices_ = vertices_.size();
    low_indices_ = indices_.size();
    ++revision_;
}

void CanvasDrawList::clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    // Nothing survives a clear, so the next settle reports 0 kept. The drawing state below is
    // reset as well; set transform, modulate and clip after clearing.
    low_vertices_ = low_indices_ = 0;
    transform_ = {};
    modulate_ = glm::vec4(1.0f);
    clip_.reset();
}

// Returns the index the next vertex will get. Under an equal clip, untextured shapes join any
// batch and a texture joins its own or a white one. A rect, texture A, a rect and texture B thus
// make two batches: the first turns from white to A, and B opens the second.
uint32_t CanvasDrawList::begin_batch(const CanvasTexture* texture, const std::optional<CanvasRect>& clip) {
    const CanvasTexture* white = CanvasTexture::white();
    if (texture == white) texture = nullptr;
    untextured_ = texture == nullptr;
    if (!batches_.empty() && batches_.back().clip == clip) {
        CanvasBatch& last = batches_.back();
        if (!texture || last.texture == texture) return static_cast<uint32_t>(vertices_.size());
        if (last.texture == white) {
            last.texture = texture;  // only shapes so far: they draw under any texture
            return static_cast<uint32_t>(vertices_.size());
        }
    }
    // Starts at the present end of the indices. Since only the last batch grows, each batch stays
    // one unbroken run.
    batches_.push_back({texture ? texture : white, static_cast<uint32_t>(indices_.size()), 0, clip});
    return static_cast<uint32_t>(vertices_.size());
}

// The length of one pixel in local units: scale 2 gives 0.5. A scale near zero gives 1 instead of
// a huge value.
float CanvasDrawList::pixel() const {
    const float s = transform_.mean_scale();
    return s > 1e-6f ? 1.0f / s : 1.0f;
}

uint32_t CanvasDrawList::vertex(glm::vec2 local, uint32_t color, glm::vec2 uv) {
    CanvasVertex v;
    v.pos = transform_.xform(local);
    v.uv = uv;
    v.color = color;
    // Uses the flag set by the latest begin_batch. The mark is per vertex, which is what lets
    // shapes share a batch with a texture.
    v.sdf = untextured_ ? canvas_untextured : canvas_textured;
    vertices_.push_back(v);
    return static_cast<uint32_t>(vertices_.size() - 1);
}

void CanvasDrawList::tri(uint32_t a, uint32_t b, uint32_t c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
    // Needs an existing batch: back() on an empty vector is undefined.
    batches_.back().index_count += 3;
}

void CanvasDrawList::add_mesh(const CanvasTexture* texture, std::span<const CanvasVertex> verts,
                              std::span<const uint32_t> indices) {
    if (verts.empty() || indices.size() < 3) return;
    const uint32_t base = begin_batch(texture, clip_);
    const bool plain = modulate_ == glm::vec4(1.0f);
    for (CanvasVertex v : verts) {
        v.pos = transform_.xform(v.pos);
        // Only negative values are replaced; an sdf of zero or more passes through.
        if (untextured_ && v.sdf < 0.0f) v.sdf = canvas_untextured;
        if (!plain) {
            v.color = pack_color(unpack_color(v.color) * modulate_);
            v.outline = pack_color(unpack_color(v.outline) * modulate_);
        }
        vertices_.push_back(v);
    }
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        // Indices count from the start of verts. A triangle reaching outside is skipped alone, and
        // one or two left-over indices are ignored.
        if (indices[i] >= verts.size() || indices[i + 1] >= verts.size() || indices[i + 2] >= verts.size()) continue;
        tri(base + indices[i], base + indices[i + 1], base + indices[i + 2]);
    }
}

void CanvasDrawList::add_rect(const CanvasRect& rect, glm::vec4 color) {
    add_texture_rect(nullptr, rect, std::nullopt, color);
}

void CanvasDrawList::add_rect_outline(const CanvasRect& rect, glm::vec4 color, float width) {
    const glm::vec2 a = rect.position, b = rect.end();
    const glm::vec2 pts[] = {a, {b.x, a.y}, b, {a.x, b.y}};
    // The stroke is centred on the edge, so half the width lies outside the rect. Being closed, it
    // gets mitred, square corners.
    stroke(pts, color, width, false, true, false);
}

void CanvasDrawList::add_texture_rect(const CanvasTexture* texture, const CanvasRect& rect,
                                      std::optional<CanvasRect> uv_px, glm::vec4 color) {
    if (!finite(rect.position) || !finite(rect.size)) return;
    glm::vec2 uv0{0.0f}, uv1{1.0f};
    // uv_px is in texels: x 32 in a texture 128 wide gives 0.25. Without it, or for a texture of
    // size 0, the whole 0..1 range is used.
    if (texture && uv_px && texture->get_width() > 0 && texture->get_height() > 0) {
        uv0 = uv_px->position / texture->get_size();
        uv1 = uv_px->end() / texture->get_size();
    }
    const uint32_t c = pack_color(color * modulate_);
    begin_batch(texture, clip_);
    const glm::vec2 a = rect.position, b = rect.end();
    const uint32_t i0 = vertex(a, c, uv0), i1 = vertex({b.x, a.y}, c, {uv1.x, uv0.y});
    const uint32_t i2 = vertex(b, c, uv1), i3 = vertex({a.x, b.y}, c, {uv0.x, uv1.y});
    tri(i0, i1, i2);
    tri(i0, i2, i3);
}

void CanvasDrawList::add_line(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width, bool antialiased) {
    const glm::vec2 pts[] = {a, b};
    stroke(pts, color, width, antialiased, false, true);
}

void CanvasDrawList::add_dashed_line(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width, float dash,
                                     bool antialiased) {
    const glm::vec2 d = b - a;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Negated so that a NaN length is refused along with zero.
    if (!(len > 0.0f) || !std::isfinite(len)) return;
    if (!(dash > 0.0f)) dash = 2.0f;
    const glm::vec2 dir = d / len;
    // Dashes and gaps of equal length; the count is bounded so a tiny dash cannot flood the list.
    const float step = std::max(dash, len / 4096.0f);
    // Length 8 with dash 3 gives 0 to 3 and 6 to 8, the last one cut at the end. The lower bound
    // on step holds the count to about 2048 dashes.
    for (float t = 0.0f; t < len; t += 2.0f * step) {
        const glm::vec2 pts[] = {a + dir * t, a + dir * std::min(t + step, len)};
        stroke(pts, color, width, antialiased, false, false);
    }
}

void CanvasDrawList::add_polyline(std::span<const glm::vec2> points, glm::vec4 color, float width, bool antialiased,
                                  bool closed) {
    stroke(points, color, width, antialiased, closed, true);
}

void CanvasDrawList::add_arc(glm::vec2 center, float radius, float start_angle, float end_angle, int point_count,
                             glm::vec4 color, float width, bool antialiased) {
    if (!(radius > 0.0f) || !std::isfinite(radius) || !std::isfinite(start_angle) || !std::isfinite(end_angle)) return;
    const float sweep = end_angle - start_angle;
    // The tolerance lets a full turn with rounding error still count as closed.
    const bool full = std::fabs(sweep) >= tau - 1e-4f;
    if (point_count <= 1) {
        const float r_px = radius / pixel();
        // One segment for about every 5 pixels of arc: a full circle of radius 100 px is 628 long,
        // giving 125 segments and 126 points.
        point_count = std::clamp(static_cast<int>(std::fabs(sweep) * r_px / 5.0f), 8, 256) + 1;
    }
    point_count = std::min(point_count, 1024);
    std::vector<glm::vec2> pts;
    // On a full turn the last point would fall on the first, so it is left out and the closed
    // stroke joins the ends.
    const int n = full ? point_count - 1 : point_count;
    for (int i = 0; i < n; ++i) {
        const float a = start_angle + sweep * static_cast<float>(i) / static_cast<float>(point_count - 1);
        pts.push_back(center + radius * glm::vec2(std::cos(a), std::sin(a)));
    }
    // Arcs end square: a round cap would run past the angle asked for.
    stroke(pts, color, width, antialiased, full, false);
}

void CanvasDrawList::add_circle(glm::vec2 center, float radius, glm::vec4 color, bool antialiased) {
    if (!(radius > 0.0f) || !std::isfinite(radius) || !finite(center)) return;
    const float px = pixel();
    const int n = std::clamp(static_cast<int>(tau * radius / px / 5.0f), 12, 192);
    const uint32_t c = pack_color(color * modulate_);
    // Keeps the red, green and blue, so the edge fades in alpha alone and does not darken.
    const uint32_t clear = pack_color(glm::vec4(color.r, color.g, color.b, 0.0f) * modulate_);
    begin_batch(nullptr, clip_);
    // The solid part ends half a pixel inside the radius and the fade half a pixel outside: radius
    // 10 px is solid to 9.5 and gone at 10.5.
    const float r = antialiased ? std::max(radius - 0.5f * px, 0.0f) : radius;
    const uint32_t mid = vertex(center, c);
    const uint32_t first = static_cast<uint32_t>(vertices_.size());
    for (int i = 0; i < n; ++i) {
        const float a = tau * static_cast<float>(i) / static_cast<float>(n);
        const glm::vec2 dir(std::cos(a), std::sin(a));
        vertex(center + dir * r, c);
        if (antialiased) vertex(center + dir * (r + px), clear);
    }
    // With antialiasing the ring alternates solid and clear vertices, so solid point i is at first
    // + 2i and its clear partner one after it.
    const uint32_t stride = antialiased ? 2 : 1;
    for (int i = 0; i < n; ++i) {
        const uint32_t a = first + stride * static_cast<uint32_t>(i);
        const uint32_t b = first + stride * static_cast<uint32_t>((i + 1) % n);
        tri(mid, a, b);
        if (antialiased) {
            tri(a, a + 1, b + 1);
            tri(a, b + 1, b);
        }
    }
}

void CanvasDrawList::add_polygon(std::span<const glm::vec2> points, glm::vec4 color) {
    const glm::vec4 colors[] = {color};
    add_colored_polygon(points, colors);
}

void CanvasDrawList::add_colored_polygon(std::span<const glm::vec2> points, std::span<const glm::vec4> colors,
                                         const CanvasTexture* texture, std::span<const glm::vec2> uvs) {
    if (points.size() < 3 || colors.empty()) return;
    // Done before begin_batch, so an outline that yields no triangles leaves no empty batch
    // behind.
    const std::vector<uint32_t> idx = canvas_geometry::triangulate(points);
    if (idx.empty()) return;
    const uint32_t base = begin_batch(texture, clip_);
    // With fewer colours than points, the first colour fills the whole polygon; with fewer uvs,
    // every point samples the texture's middle.
    const bool per_point = colors.size() >= points.size();
    const bool has_uv = uvs.size() >= points.size();
    for (size_t i = 0; i < points.size(); ++i)
        vertex(points[i], pack_color((per_point ? colors[i] : colors[0]) * modulate_),
               has_uv ? uvs[i] : glm::vec2(0.5f));
    for (size_t i = 0; i < idx.size(); i += 3) tri(base + idx[i], base + idx[i + 1], base + idx[i + 2]);
}

void CanvasDrawList::add_quad_strip(const CanvasTexture* texture, std::span<const glm::vec2> points,
                                    std::span<const glm::vec2> uvs, std::span<const glm::vec4> colors) {
    // Points come in pairs across the strip, and an odd last one is dropped: 7 points become 6 and
    // give two quads.
    const size_t n = points.size() & ~size_t(1);
    if (n < 4) return;
    const uint32_t base = begin_batch(texture, clip_);
    for (size_t i = 0; i < n; ++i) {
        // When colours run out the last one repeats; with none at all the strip is white.
        const glm::vec4 c = colors.empty() ? glm::vec4(1.0f) : colors[std::min(i, colors.size() - 1)];
        vertex(points[i], pack_color(c * modulate_), i < uvs.size() ? uvs[i] : glm::vec2(0.5f));
    }
    for (uint32_t i = 0; i + 3 < n; i += 2) {
        // The first quad is points 0, 1, 3 and 0, 3, 2, the next starts at 2, so neighbours share
        // a pair.
        tri(base + i, base + i + 1, base + i + 3);
        tri(base + i, base + i + 3, base + i + 2);
    }
}

// Positions are copied as they are: this list's transform_, modulate_ and clip_ play no part, only
// the two arguments do.
void CanvasDrawList::append(const CanvasDrawList& other, glm::vec4 modulate, std::optional<CanvasRect> clip) {
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    const bool plain = modulate == glm::vec4(1.0f);
    vertices_.reserve(vertices_.size() + other.vertices_.size());
    for (CanvasVertex v : other.vertices_) {
        if (!plain) {
            v.color = pack_color(unpack_color(v.color) * modulate);
            v.outline = pack_color(unpack_color(v.outline) * modulate);
        }
        vertices_.push_back(v);
    }
    for (const CanvasBatch& b : other.batches_) {
        // The other list's vertices already say whether they sample; only the batch joins.
        begin_batch(b.texture, combine_clip(b.clip, clip));
        // Each index moves up by the number of vertices already here: with 40 present, index 3
        // becomes 43. Copying batch by batch keeps the drawing order.
        for (uint32_t i = 0; i < b.index_count; ++i) indices_.push_back(base + other.indices_[b.first_index + i]);
        batches_.back().index_count += b.index_count;
    }
}

void CanvasDrawList::stroke(std::span<const glm::vec2> in, glm::vec4 color, float width, bool antialiased,
                            bool closed, bool round_caps) {
    std::vector<glm::vec2> pts;
    pts.reserve(in.size());
    for (glm::vec2 p : in) {
        // One NaN or infinite point drops the whole stroke.
        if (!finite(p)) return;
        // Repeated points are dropped because a segment without length has no direction to build a
        // normal from.
        if (pts.empty() || std::fabs(p.x - pts.back().x) + std::fabs(p.y - pts.back().y) > 1e-5f) pts.push_back(p);
    }
    // A closed outline that repeats its first point at the end would otherwise get an empty
    // closing segment.
    if (closed && pts.size() > 2 && std::fabs(pts.front().x - pts.back().x) + std::fabs(pts.front().y - pts.back().y) <= 1e-5f)
        pts.pop_back();
    if (pts.size() < 2 || !std::isfinite(width)) return;
    // Two points cannot enclose anything, so they are drawn as an open line.
    if (pts.size() < 3) closed = false;
    round_caps = round_caps && !closed;

    const float px = pixel();
    float half = width * 0.5f;
    if (width <= px) {
        // Thinner than a pixel: one pixel wide, fainter.
        color.a *= width > 0.0f ? width / px : 1.0f;
        half = px * 0.5f;
    }
    const float fringe = antialiased ? px : 0.0f;
    // The fade straddles the true edge: at 4 px wide, half is 2, the solid part reaches 1.5 and
    // the clear edge 2.5.
    const float core = antialiased ? std::max(half - 0.5f * px, 0.0f) : half;
    const uint32_t c = pack_color(color * modulate_);
    const uint32_t clear = pack_color(glm::vec4(color.r, color.g, color.b, 0.0f) * modulate_);

    const size_t n = pts.size();
    const size_t segs = closed ? n : n - 1;
    std::vector<glm::vec2> dirs(segs);
    for (size_t i = 0; i < segs; ++i) dirs[i] = normalized_or(pts[(i + 1) % n] - pts[i], {1.0f, 0.0f});

    begin_batch(nullptr, clip_);
    const uint32_t first = static_cast<uint32_t>(vertices_.size());
    // Per point the order is solid left and right, then clear left and right (offsets 0 to 3); the
    // triangles below rely on it.
    const uint32_t stride = antialiased ? 4 : 2;
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 normal;
        float len = 1.0f;
        if (!closed && i == 0) {
            normal = perp(dirs[0]);
        } else if (!closed && i == n - 1) {
            normal = perp(dirs[segs - 1]);
        } else {
            // Adding segs before subtracting 1 keeps the unsigned index from wrapping at point 0
            // of a closed stroke.
            const glm::vec2 n0 = perp(dirs[(i + segs - 1) % segs]), n1 = perp(dirs[i % segs]);
            normal = normalized_or(n0 + n1, n1);
            const float d = normal.x * n1.x + normal.y * n1.y;
            // d is the cosine of half the bend. A right angle gives 0.707 and length 1.414, which
            // keeps the edges parallel; from 120 degrees on the limit of 2 applies. A line folding
            // straight back has normals that cancel, so it uses n1 with length 1.
            len = d > 0.5f ? 1.0f / d : 2.0f;  // mitre, limited to twice the width
        }
        const glm::vec2 p = pts[i];
        vertex(p + normal * core * len, c);
        vertex(p - normal * core * len, c);
        if (antialiased) {
            vertex(p + normal * (core + fringe) * len, clear);
            vertex(p - normal * (core + fringe) * len, clear);
        }
    }
    for (size_t i = 0; i < segs; ++i) {
        const uint32_t a = first + stride * static_cast<uint32_t>(i);
        const uint32_t b = first + stride * static_cast<uint32_t>((i + 1) % n);
        // Two triangles fill the core of the segment; with antialiasing, two more on each side
        // fade from solid to clear.
        tri(a, b, b + 1);
        tri(a, b + 1, a + 1);
        if (antialiased) {
            tri(a + 2, b + 2, b);
            tri(a + 2, b, a);
            tri(a + 1, b + 1, b + 3);
            tri(a + 1, b + 3, a + 3);
        }
    }
    if (!round_caps) return;
    // Half-disc caps behind the first point and ahead of the last.
    const int steps = std::clamp(static_cast<int>(half / px), 3, 16);
    for (int end = 0; end < 2; ++end) {
        const glm::vec2 p = end == 0 ? pts[0] : pts[n - 1];
        // Both caps point away from the line, so they do not cover its body, where a translucent
        // colour would be blended twice.
        const glm::vec2 dir = end == 0 ? -dirs[0] : dirs[segs - 1];
        const glm::vec2 nrm = perp(dir);
        const uint32_t mid = vertex(p, c);
        const uint32_t ring = static_cast<uint32_t>(vertices_.size());
        for (int k = 0; k <= steps; ++k) {
            const float a = std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(steps);
            // The angle runs from 0 to pi, from one edge of the stroke through dir to the other,
            // so the cap's ends meet the stroke's corners. That takes steps + 1 ring points for
            // steps wedges.
            const glm::vec2 d = nrm * std::cos(a) + dir * std::sin(a);
            vertex(p + d * core, c);
            if (antialiased) vertex(p + d * (core + fringe), clear);
        }
        const uint32_t rs = antialiased ? 2 : 1;
        for (int k = 0; k < steps; ++k) {
            const uint32_t a = ring + rs * static_cast<uint32_t>(k), b = a + rs;
            tri(mid, a, b);
            if (antialiased) {
                tri(a, a + 1, b + 1);
                tri(a, b + 1, b);
            }
        }
    }
}
