// canvas_draw_list.h: the recorded 2D drawing of one frame (or of one control, cached until it
// asks to redraw): triangles in final canvas coordinates, grouped into batches that share a
// texture and a clip rectangle. The primitives here are what draw hooks call through the UI's
// Canvas: lines and polylines with width (antialiased by a one-pixel fringe), dashed lines,
// arcs, circles, convex and concave polygons, rectangles, textures and regions with a colour
// multiply, textured strips with per-vertex colour, and raw meshes (glyph quads come as meshes).
// Main thread only; no GL here (CanvasRenderer draws a list). Points are in the units of the
// current transform's input; widths too. Colours are RGBA in 0..1, multiplied by the modulate.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/canvas_texture.h"
#include "engine/render/canvas_transform.h"

// One vertex as the canvas shader reads it. `sdf` = -1: texture × colour; -2: colour only
// (untextured shapes, which therefore join any batch); >= 0: a glyph from a distance-field
// atlas, the value being the outline width in distance units (0 = none), `outline` its colour.
struct CanvasVertex {
    glm::vec2 pos{0.0f};
    glm::vec2 uv{0.0f};
    uint32_t color = 0xffffffffu;
    uint32_t outline = 0;
    float sdf = -1.0f;
};

struct CanvasRect {
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};
    glm::vec2 end() const { return position + size; }
    bool has_point(glm::vec2 p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x && p.y < position.y + size.y;
    }
    CanvasRect intersection(const CanvasRect& o) const;
    bool operator==(const CanvasRect&) const = default;
};

constexpr float canvas_textured = -1.0f;
constexpr float canvas_untextured = -2.0f;

// A run of triangles drawn with one call. Untextured shapes need no texture, so they join the
// batch before them whatever its texture: a page of panels and text is one batch per atlas.
struct CanvasBatch {
    const CanvasTexture* texture = nullptr;  // white while the batch holds only shapes
    uint32_t first_index = 0;
    uint32_t index_count = 0;
    std::optional<CanvasRect> clip;  // in final canvas coordinates
};

uint32_t pack_color(glm::vec4 c);
glm::vec4 unpack_color(uint32_t c);

class CanvasDrawList {
public:
    void clear();
    bool empty() const { return indices_.empty(); }

    // State applied to everything added after it.
    void set_transform(const Transform2D& t) { transform_ = t; }
    const Transform2D& get_transform() const { return transform_; }
    void set_modulate(glm::vec4 m) { modulate_ = m; }
    glm::vec4 get_modulate() const { return modulate_; }
    // Clip in final canvas coordinates (nullopt: none).
    void set_clip(std::optional<CanvasRect> clip) { clip_ = clip; }

    // Raw triangles: `verts` positions go through the transform, colours through the modulate.
    void add_mesh(const CanvasTexture* texture, std::span<const CanvasVertex> verts, std::span<const uint32_t> indices);

    void add_rect(const CanvasRect& rect, glm::vec4 color);
    void add_rect_outline(const CanvasRect& rect, glm::vec4 color, float width);
    // `uv` is the region in texture pixels (nullopt: the whole texture).
    void add_texture_rect(const CanvasTexture* texture, const CanvasRect& rect, std::optional<CanvasRect> uv_px,
                          glm::vec4 color);
    void add_line(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width = 1.0f, bool antialiased = true);
    void add_dashed_line(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width, float dash, bool antialiased = true);
    // A width <= 0 draws a thin one-pixel line. Round caps; mitred joins up to twice the width.
    void add_polyline(std::span<const glm::vec2> points, glm::vec4 color, float width = 1.0f, bool antialiased = true,
                      bool closed = false);
    // Angles in radians (y down, so increasing angles turn clockwise on screen).
    void add_arc(glm::vec2 center, float radius, float start_angle, float end_angle, int point_count, glm::vec4 color,
                 float width = 1.0f, bool antialiased = true);
    void add_circle(glm::vec2 center, float radius, glm::vec4 color, bool antialiased = true);
    // Filled polygon, convex or concave (ear clipped), one colour or one per point.
    void add_polygon(std::span<const glm::vec2> points, glm::vec4 color);
    void add_colored_polygon(std::span<const glm::vec2> points, std::span<const glm::vec4> colors,
                             const CanvasTexture* texture = nullptr, std::span<const glm::vec2> uvs = {});
    // A strip of quads: points and uvs come in pairs (left, right) along the strip; colours
    // per point (so alpha can fade along it). uvs are 0..1 over the texture.
    void add_quad_strip(const CanvasTexture* texture, std::span<const glm::vec2> points, std::span<const glm::vec2> uvs,
                        std::span<const glm::vec4> colors);

    // Appends another list recorded in final coordinates, its colours multiplied by
    // `modulate` and its batches clipped to `clip` on top of their own.
    void append(const CanvasDrawList& other, glm::vec4 modulate, std::optional<CanvasRect> clip);

    // A point to come back to: rewind() drops what was added after it and keeps what came before.
    struct Mark {
        size_t vertices = 0, indices = 0, batches = 0;
        CanvasBatch last;  // the batch then last, which later additions may have joined
        bool untextured = true;
    };
    Mark mark() const;
    void rewind(const Mark& m);

    // For a renderer that keeps this list's buffers between frames: settle() closes a
    // revision; the vertices and indices in front of the settled counts were not touched in
    // it (what follows them is new). A list never settled stays at revision 0.
    void settle();
    uint64_t get_revision() const { return revision_; }
    uint64_t get_identity() const { return identity_; }
    size_t get_settled_vertices() const { return settled_vertices_; }
    size_t get_settled_indices() const { return settled_indices_; }

    const std::vector<CanvasVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<CanvasBatch>& batches() const { return batches_; }

private:
    uint32_t begin_batch(const CanvasTexture* texture, const std::optional<CanvasRect>& clip);
    // One pixel of the final canvas, in the transform's input units.
    float pixel() const;
    uint32_t vertex(glm::vec2 local, uint32_t color, glm::vec2 uv = {0.5f, 0.5f});
    void tri(uint32_t a, uint32_t b, uint32_t c);
    void stroke(std::span<const glm::vec2> points, glm::vec4 color, float width, bool antialiased, bool closed,
                bool round_caps);

    std::vector<CanvasVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<CanvasBatch> batches_;
    Transform2D transform_;
    glm::vec4 modulate_{1.0f};
    std::optional<CanvasRect> clip_;
    bool untextured_ = true;  // the primitive being added samples no texture
    // The fewest vertices and indices the list held since the last settle().
    size_t low_vertices_ = 0, low_indices_ = 0;
    size_t settled_vertices_ = 0, settled_indices_ = 0;
    uint64_t revision_ = 0;
    uint64_t identity_ = next_identity();
    static uint64_t next_identity();
};
