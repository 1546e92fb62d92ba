/*
 * Translates a control's draw calls into commands on a shared CanvasDrawList. The constructor sets
 * the control's transform on the list, and later transform calls replace it with that base
 * combined with a local one. Most draw methods then pass their coordinates on untouched and leave
 * the mapping to the list; the clip rectangle is the exception and is mapped here.
 */
#include "engine/ui/canvas.h"

#include <glm/common.hpp>

Canvas::Canvas(CanvasDrawList& list, const Transform2D& base) : list_(list), base_(base) { list_.set_transform(base); }

void Canvas::draw_set_transform(glm::vec2 position, float rotation, glm::vec2 scale) {
    // Scales first, then rotates, then moves: with no rotation, a scale of 2 and position (10, 5),
    // the point (1, 1) lands on (12, 7).
    draw_set_transform_matrix(Transform2D::translation(position) * Transform2D::rotation(rotation) *
                              Transform2D::scaling(scale));
}

// Starts from base_ each time, so local transforms do not pile up: a second call replaces the
// first.
void Canvas::draw_set_transform_matrix(const Transform2D& t) { list_.set_transform(base_ * t); }

void Canvas::draw_set_clip_rect(std::optional<CanvasRect> rect) {
    if (!rect) {
        list_.set_clip(std::nullopt);
        return;
    }
    const glm::vec2 p = rect->position, e = rect->end();
    // Uses base_ alone, which is why the local transform has no effect on the clip. All four
    // corners are needed because a turned rectangle can have its extremes at any of them: a 10 ×
    // 10 square turned by 45° has bounds about 14.1 wide.
    const glm::vec2 pts[4] = {base_.xform(p), base_.xform({e.x, p.y}), base_.xform(e), base_.xform({p.x, e.y})};
    glm::vec2 lo = pts[0], hi = pts[0];
    for (glm::vec2 q : pts) {
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    list_.set_clip(CanvasRect{lo, hi - lo});
}

void Canvas::draw_line(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width, bool antialiased) {
    list_.add_line(a, b, color, width, antialiased);
}

void Canvas::draw_dashed_line(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width, float dash, bool antialiased) {
    list_.add_dashed_line(a, b, color, width, dash, antialiased);
}

void Canvas::draw_polyline(std::span<const glm::vec2> points, glm::vec4 color, float width, bool antialiased) {
    list_.add_polyline(points, color, width, antialiased, false);
}

void Canvas::draw_closed_polyline(std::span<const glm::vec2> points, glm::vec4 color, float width, bool antialiased) {
    list_.add_polyline(points, color, width, antialiased, true);
}

void Canvas::draw_arc(glm::vec2 center, float radius, float start_angle, float end_angle, int point_count,
                      glm::vec4 color, float width, bool antialiased) {
    list_.add_arc(center, radius, start_angle, end_angle, point_count, color, width, antialiased);
}

void Canvas::draw_circle(glm::vec2 center, float radius, glm::vec4 color, bool antialiased) {
    list_.add_circle(center, radius, color, antialiased);
}

void Canvas::draw_polygon(std::span<const glm::vec2> points, glm::vec4 color) { list_.add_polygon(points, color); }

void Canvas::draw_colored_polygon(std::span<const glm::vec2> points, std::span<const glm::vec4> colors) {
    list_.add_colored_polygon(points, colors);
}

void Canvas::draw_polygon_outlined(std::span<const glm::vec2> points, glm::vec4 fill, glm::vec4 outline, float width) {
    list_.add_polygon(points, fill);
    // Drawn after the fill so that it lies on top of the edge. A width of zero or less means no
    // outline here, whereas the line methods pass their default of −1 on to the list.
    if (width > 0.0f && outline.a > 0.0f) list_.add_polyline(points, outline, width, true, true);
}

void Canvas::draw_rect(const CanvasRect& rect, glm::vec4 color, bool filled, float width) {
    if (filled)
        list_.add_rect(rect, color);
    else
        list_.add_rect_outline(rect, color, width);
}

void Canvas::draw_style_box(const StyleBox* style, const CanvasRect& rect) {
    // A null style draws nothing, so Button can pass a theme lookup straight in.
    if (style) style->draw(list_, rect);
}

void Canvas::draw_texture(const CanvasTexture* texture, glm::vec2 position, glm::vec4 modulate) {
    // Takes the texture's own size as the rectangle, so one texture pixel covers one unit before
    // the transform.
    if (texture) list_.add_texture_rect(texture, {position, texture->get_size()}, std::nullopt, modulate);
}

void Canvas::draw_texture_rect(const CanvasTexture* texture, const CanvasRect& rect, glm::vec4 modulate) {
    if (texture) list_.add_texture_rect(texture, rect, std::nullopt, modulate);
}

void Canvas::draw_texture_rect_region(const CanvasTexture* texture, const CanvasRect& rect, const CanvasRect& src,
                                      glm::vec4 modulate) {
    if (texture) list_.add_texture_rect(texture, rect, src, modulate);
}

void Canvas::draw_quad_strip(const CanvasTexture* texture, std::span<const glm::vec2> points,
                             std::span<const glm::vec2> uvs, std::span<const glm::vec4> colors) {
    // Unlike the texture rectangles above, a null texture is passed on to the list.
    list_.add_quad_strip(texture, points, uvs, colors);
}

void Canvas::draw_string(Font* font, glm::vec2 baseline, std::string_view text, float size, glm::vec4 color,
                         float outline_size, glm::vec4 outline_color) {
    if (font) font->draw_line(list_, text, size, baseline, color, outline_size, outline_color);
}

void Canvas::draw_string_in_rect(Font* font, const CanvasRect& rect, std::string_view text, float size, HAlign align,
                                 glm::vec4 color, float outline_size, glm::vec4 outline_color) {
    if (!font) return;
    const float w = font->measure(text, size);
    float x = rect.position.x;
    // Text wider than the box makes the offset negative: centred text spills over both sides,
    // right-aligned text over the left. Nothing here wraps or cuts it.
    if (align == HAlign::Center) x += (rect.size.x - w) * 0.5f;
    if (align == HAlign::Right) x += rect.size.x - w;
    // Centres the font's height, then goes down by the ascent to the baseline: a box at y = 10, 40
    // high, with font height 20 and ascent 15 gives 10 + 10 + 15 = 35. The height of the actual
    // letters plays no part, so different texts share a baseline.
    const float y = rect.position.y + (rect.size.y - font->get_height(size)) * 0.5f + font->get_ascent(size);
    font->draw_line(list_, text, size, {x, y}, color, outline_size, outline_color);
}
