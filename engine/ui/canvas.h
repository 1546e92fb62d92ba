// canvas.h: what a control's draw hook draws with. Coordinates are the control's own (origin
// at its top-left corner, view units); the canvas carries the control's full 2D transform, so
// scale, rotation and the view scale come free. draw_set_transform adds a local transform
// for what follows (rotated text, a drawn icon at a centre); draw_set_clip_rect cuts what
// follows to a rectangle of the control's own. Colours RGBA 0..1.
// A Canvas only lives for one draw call; main thread only.
#pragma once
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/canvas_draw_list.h"
#include "engine/ui/font.h"
#include "engine/ui/style_box.h"

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

class Canvas {
public:
    // `base` is the control's transform into canvas pixels.
    Canvas(CanvasDrawList& list, const Transform2D& base);
    CanvasDrawList& get_list() { return list_; }

    // Local transform on top of the control's (identity to undo).
    void draw_set_transform(glm::vec2 position, float rotation = 0.0f, glm::vec2 scale = {1.0f, 1.0f});
    void draw_set_transform_matrix(const Transform2D& t);
    // Clips what follows to `rect`, in the control's own coordinates (a turned control clips
    // to the rectangle's bounds on screen); nullopt lifts it. The local transform does not
    // move it. Clipping ancestors still clip on top.
    void draw_set_clip_rect(std::optional<CanvasRect> rect);

    void draw_line(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width = -1.0f, bool antialiased = false);
    void draw_dashed_line(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width = -1.0f, float dash = 2.0f,
                          bool antialiased = false);
    void draw_polyline(std::span<const glm::vec2> points, glm::vec4 color, float width = -1.0f, bool antialiased = false);
    void draw_closed_polyline(std::span<const glm::vec2> points, glm::vec4 color, float width = -1.0f,
                              bool antialiased = false);
    void draw_arc(glm::vec2 center, float radius, float start_angle, float end_angle, int point_count, glm::vec4 color,
                  float width = -1.0f, bool antialiased = false);
    void draw_circle(glm::vec2 center, float radius, glm::vec4 color, bool antialiased = true);
    void draw_polygon(std::span<const glm::vec2> points, glm::vec4 color);
    void draw_colored_polygon(std::span<const glm::vec2> points, std::span<const glm::vec4> colors);
    // A filled polygon with an outline of `width` around it.
    void draw_polygon_outlined(std::span<const glm::vec2> points, glm::vec4 fill, glm::vec4 outline, float width);
    void draw_rect(const CanvasRect& rect, glm::vec4 color, bool filled = true, float width = -1.0f);
    void draw_style_box(const StyleBox* style, const CanvasRect& rect);
    void draw_texture(const CanvasTexture* texture, glm::vec2 position, glm::vec4 modulate = glm::vec4(1.0f));
    void draw_texture_rect(const CanvasTexture* texture, const CanvasRect& rect, glm::vec4 modulate = glm::vec4(1.0f));
    // `src` in texture pixels.
    void draw_texture_rect_region(const CanvasTexture* texture, const CanvasRect& rect, const CanvasRect& src,
                                  glm::vec4 modulate = glm::vec4(1.0f));
    // Pairs of points (left, right) along a strip with uvs 0..1 and a colour per point.
    void draw_quad_strip(const CanvasTexture* texture, std::span<const glm::vec2> points, std::span<const glm::vec2> uvs,
                         std::span<const glm::vec4> colors);

    // One line of text with its baseline starting at `baseline`; the outline extends
    // `outline_size` units past the letters.
    void draw_string(Font* font, glm::vec2 baseline, std::string_view text, float size, glm::vec4 color,
                     float outline_size = 0.0f, glm::vec4 outline_color = {0, 0, 0, 1});
    // One line aligned in a box (vertically centred on the font's height).
    void draw_string_in_rect(Font* font, const CanvasRect& rect, std::string_view text, float size, HAlign align,
                             glm::vec4 color, float outline_size = 0.0f, glm::vec4 outline_color = {0, 0, 0, 1});

private:
    CanvasDrawList& list_;
    Transform2D base_;
};
