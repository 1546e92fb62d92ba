/*
 * Works out the margins of a style and paints flat boxes as triangle meshes. StyleBoxFlat::draw
 * traces outlines with rounded_outline, then hands them to fill_convex for solid areas and to
 * fill_ring for bands such as borders and fades. All outlines in one draw use the same detail,
 * which gives them equal point counts and lets bands join them index by index. Painting goes from
 * back to front: shadow, centre, border, then the antialiasing fringe.
 */
#include "engine/ui/style_box.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <glm/common.hpp>

float StyleBox::get_margin(Side side) const {
    const float m = content_margin_[static_cast<int>(side)];
    // Only a negative value means unset, so an explicit 0 removes the margin even from a style
    // with a border.
    return m >= 0.0f ? m : default_margin(side);
}

glm::vec2 StyleBox::get_minimum_size() const {
    return {get_margin(Side::Left) + get_margin(Side::Right), get_margin(Side::Top) + get_margin(Side::Bottom)};
}

namespace {

// Points of a rounded rectangle, corner by corner (top-left first, clockwise on screen), each
// corner with the same count so two outlines can be stitched point to point. Radii per corner
// may be elliptic (rx, ry). Also gives each point's outward direction.
void rounded_outline(const CanvasRect& r, const std::array<glm::vec2, 4>& radii, int detail,
                     std::vector<glm::vec2>& pts, std::vector<glm::vec2>& normals) {
    // Yields 4 * (detail + 1) points, 36 at a detail of 8. A detail of 0 would divide by zero
    // below, so callers must pass at least 1.
    pts.clear();
    normals.clear();
    const glm::vec2 a = r.position, b = r.end();
    const glm::vec2 corners[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
    const glm::vec2 inward[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    // Angles grow clockwise because y points down. The top-left corner starts at pi, pointing
    // left, and sweeps a quarter turn to 1.5 pi, pointing up; the other corners carry on from
    // there.
    const float start[4] = {std::numbers::pi_v<float>, 1.5f * std::numbers::pi_v<float>, 0.0f,
                            0.5f * std::numbers::pi_v<float>};
    for (int c = 0; c < 4; ++c) {
        const glm::vec2 rad = radii[static_cast<size_t>(c)];
        const glm::vec2 centre = corners[c] + inward[c] * rad;
        // Both ends of the arc are included. With a radius of 0 the points all fall on the corner
        // itself, yet their directions still fan out, so a fringe or shadow grown from a square
        // corner comes out rounded.
        for (int i = 0; i <= detail; ++i) {
            const float t = start[c] + 0.5f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(detail);
            const glm::vec2 dir(std::cos(t), std::sin(t));
            pts.push_back(centre + dir * rad);
            normals.push_back(dir);
        }
    }
}

// Keeps red, green and blue, so a fade towards this colour changes in alpha alone and does not
// darken on the way.
glm::vec4 clear_of(glm::vec4 c) { return {c.r, c.g, c.b, 0.0f}; }

// Fills the outline as a fan (it is convex) and, when `fringe` > 0, adds a ring fading to
// clear `fringe` outward.
void fill_convex(CanvasDrawList& list, const std::vector<glm::vec2>& pts, const std::vector<glm::vec2>& normals,
                 glm::vec4 color, float fringe) {
    std::vector<CanvasVertex> v;
    std::vector<uint32_t> idx;
    const uint32_t n = static_cast<uint32_t>(pts.size());
    glm::vec2 mid(0.0f);
    // The average of the points of a convex outline lies inside it, which makes it a sound hub for
    // the fan. The outline must not be empty, since the sum is divided by n.
    for (glm::vec2 p : pts) mid += p;
    mid /= static_cast<float>(n);
    const uint32_t c = pack_color(color), cc = pack_color(clear_of(color));
    v.push_back({mid, {0.5f, 0.5f}, c});
    for (uint32_t i = 0; i < n; ++i) v.push_back({pts[i], {0.5f, 0.5f}, c});
    for (uint32_t i = 0; i < n; ++i) {
        // Vertex 0 is the hub and the outline takes 1 to n. The modulo closes the shape: with 36
        // points the last triangle is 0, 36, 1.
        idx.insert(idx.end(), {0u, 1 + i, 1 + (i + 1) % n});
    }
    if (fringe > 0.0f) {
        for (uint32_t i = 0; i < n; ++i) v.push_back({pts[i] + normals[i] * fringe, {0.5f, 0.5f}, cc});
        for (uint32_t i = 0; i < n; ++i) {
            // The fringe vertices follow the outline from 1 + n on, in the same order, so adding n
            // to an outline index gives its outer partner.
            const uint32_t a = 1 + i, b = 1 + (i + 1) % n, a2 = 1 + n + i, b2 = 1 + n + (i + 1) % n;
            idx.insert(idx.end(), {a, a2, b2, a, b2, b});
        }
    }
    list.add_mesh(nullptr, v, idx);
}

// The band between two stitched outlines, in one colour.
void fill_ring(CanvasDrawList& list, const std::vector<glm::vec2>& outer, const std::vector<glm::vec2>& inner,
               glm::vec4 outer_color, glm::vec4 inner_color) {
    std::vector<CanvasVertex> v;
    std::vector<uint32_t> idx;
    const uint32_t n = static_cast<uint32_t>(outer.size());
    const uint32_t oc = pack_color(outer_color), ic = pack_color(inner_color);
    // Outer points take indices 0 to n - 1 and inner ones n to 2n - 1. Both lists must have the
    // same length, as n comes from the outer one alone.
    for (uint32_t i = 0; i < n; ++i) v.push_back({outer[i], {0.5f, 0.5f}, oc});
    for (uint32_t i = 0; i < n; ++i) v.push_back({inner[i], {0.5f, 0.5f}, ic});
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t a = i, b = (i + 1) % n, a2 = n + i, b2 = n + (i + 1) % n;
        idx.insert(idx.end(), {a, b, b2, a, b2, a2});
    }
    list.add_mesh(nullptr, v, idx);
}

}  // namespace

void StyleBoxFlat::draw(CanvasDrawList& list, const CanvasRect& rect) const {
    // The negated tests turn away NaN sizes as well as zero and negative ones.
    if (!(rect.size.x > 0.0f) || !(rect.size.y > 0.0f)) return;
    const int detail = std::clamp(corner_detail, 1, 32);
    // Radii never exceed half a side, so opposite corners cannot cross.
    const float limit = 0.5f * std::min(rect.size.x, rect.size.y);
    std::array<glm::vec2, 4> outer_r;
    for (size_t c = 0; c < 4; ++c) {
        const float r = std::clamp(corner_radius[c], 0.0f, limit);
        outer_r[c] = glm::vec2(r);
    }
    // The fringe has to be one unit wide after the list's transform, so it is divided by the
    // scale: at a mean scale of 2 it is 0.5 units here. A scale near zero falls back to 1 to avoid
    // a huge fringe.
    const float px = [&] {
        const float s = list.get_transform().mean_scale();
        return s > 1e-6f ? 1.0f / s : 1.0f;
    }();
    const float fringe = anti_aliased ? px : 0.0f;
    std::vector<glm::vec2> outer, normals, inner, inner_normals;

    // With neither size nor offset the shadow would lie exactly behind the box, so it is skipped.
    if (shadow_color.a > 0.0f && (shadow_size > 0.0f || shadow_offset != glm::vec2(0.0f))) {
        CanvasRect sr{rect.position + shadow_offset, rect.size};
        rounded_outline(sr, outer_r, detail, outer, normals);
        std::vector<glm::vec2> grown(outer.size());
        for (size_t i = 0; i < outer.size(); ++i) grown[i] = outer[i] + normals[i] * std::max(shadow_size, 0.0f);
        // The solid part needs no fringe, because the ring from full colour to clear softens its
        // edge when the shadow has a size.
        fill_convex(list, outer, normals, shadow_color, 0.0f);
        if (shadow_size > 0.0f) fill_ring(list, grown, outer, clear_of(shadow_color), shadow_color);
    }

    // The shadow pass used these two vectors for its shifted outline, so they are filled again for
    // the box itself.
    rounded_outline(rect, outer_r, detail, outer, normals);
    const float bl = std::max(border_width[0], 0.0f), bt = std::max(border_width[1], 0.0f);
    const float br = std::max(border_width[2], 0.0f), bb = std::max(border_width[3], 0.0f);
    const bool has_border = (bl + bt + br + bb) > 0.0f && border_color.a > 0.0f;
    if (!has_border) {
        if (draw_center) fill_convex(list, outer, normals, bg_color, fringe);
        return;
    }
    CanvasRect in{rect.position + glm::vec2(bl, bt), rect.size - glm::vec2(bl + br, bt + bb)};
    // Borders wider than the box would give a negative inner size; it becomes 0, and the centre
    // fill below is then skipped.
    in.size = glm::max(in.size, glm::vec2(0.0f));
    const float side_x[4] = {bl, br, br, bl}, side_y[4] = {bt, bt, bb, bb};
    std::array<glm::vec2, 4> inner_r;
    for (size_t c = 0; c < 4; ++c)
        inner_r[c] = glm::max(outer_r[c] - glm::vec2(side_x[c], side_y[c]), glm::vec2(0.0f));
    // Taking the border widths off the radii keeps both arcs around one centre. A radius of 12
    // with left 4 and top 2 leaves (8, 10), and 4 + 8 and 2 + 10 lead back to (12, 12). Where a
    // border is wider than the radius, the clamp to 0 makes that inner corner square.
    rounded_outline(in, inner_r, detail, inner, inner_normals);
    // No fringe here, since the border ring meets this edge exactly.
    if (draw_center && in.size.x > 0.0f && in.size.y > 0.0f) fill_convex(list, inner, inner_normals, bg_color, 0.0f);
    fill_ring(list, outer, inner, border_color, border_color);
    if (fringe > 0.0f) {
        std::vector<glm::vec2> grown(outer.size());
        for (size_t i = 0; i < outer.size(); ++i) grown[i] = outer[i] + normals[i] * fringe;
        fill_ring(list, grown, outer, clear_of(border_color), border_color);
    }
}
