// style_box.h: how a panel or a button state is painted behind its content. StyleBoxFlat is a
// filled rectangle with per-side border widths and colour, per-corner radii, an optional
// shadow, antialiased edges, and the content margins that containers and buttons keep inside
// it. StyleBoxEmpty paints nothing but still has margins. Sizes in canvas units.
// Shared through std::shared_ptr; a null style draws nothing and has no margins.
#pragma once
#include <array>
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/canvas_draw_list.h"

enum class Side { Left = 0, Top = 1, Right = 2, Bottom = 3 };
enum class Corner { TopLeft = 0, TopRight = 1, BottomRight = 2, BottomLeft = 3 };

class StyleBox {
public:
    virtual ~StyleBox() = default;
    virtual void draw(CanvasDrawList& list, const CanvasRect& rect) const = 0;

    // The room kept inside the box; a content margin below 0 falls back to the style's own
    // default (the border width for flat styles, 0 for empty ones).
    float get_margin(Side side) const;
    glm::vec2 get_minimum_size() const;
    void set_content_margin(Side side, float m) { content_margin_[static_cast<int>(side)] = m; }
    void set_content_margin_all(float m) { content_margin_.fill(m); }
    float get_content_margin(Side side) const { return content_margin_[static_cast<int>(side)]; }

protected:
    virtual float default_margin(Side) const { return 0.0f; }
    std::array<float, 4> content_margin_{-1.0f, -1.0f, -1.0f, -1.0f};
};

class StyleBoxEmpty : public StyleBox {
public:
    void draw(CanvasDrawList&, const CanvasRect&) const override {}
};

class StyleBoxFlat : public StyleBox {
public:
    glm::vec4 bg_color{0.6f, 0.6f, 0.6f, 1.0f};
    bool draw_center = true;
    std::array<float, 4> border_width{0, 0, 0, 0};  // by Side
    glm::vec4 border_color{0.8f, 0.8f, 0.8f, 1.0f};
    std::array<float, 4> corner_radius{0, 0, 0, 0};  // by Corner
    int corner_detail = 8;                            // segments per rounded corner
    glm::vec4 shadow_color{0.0f, 0.0f, 0.0f, 0.6f};
    float shadow_size = 0.0f;  // the shadow fades out over this distance
    glm::vec2 shadow_offset{0.0f};
    bool anti_aliased = true;

    void set_border_width_all(float w) { border_width.fill(w); }
    void set_corner_radius_all(float r) { corner_radius.fill(r); }
    void draw(CanvasDrawList& list, const CanvasRect& rect) const override;
    std::shared_ptr<StyleBoxFlat> duplicate() const { return std::make_shared<StyleBoxFlat>(*this); }

protected:
    float default_margin(Side side) const override { return border_width[static_cast<int>(side)]; }
};
