// polygon_2d.h: Polygon2D, a control that fills one polygon in a colour, times modulate.
// The points are in the parent control's coordinates (view units), wherever a container
// places this control, so a shape can stand out of its parent's box (a speech bubble's
// tail). Fewer than three points draw nothing. Lets the pointer through and asks for no
// size of its own. Main thread only.
#pragma once
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/control.h"

class Polygon2D : public Control {
public:
    Polygon2D();
    explicit Polygon2D(std::string name);
    const char* get_class_name() const override { return "Polygon2D"; }

    void set_polygon(std::vector<glm::vec2> points);
    const std::vector<glm::vec2>& get_polygon() const { return points_; }
    void set_color(glm::vec4 c);
    glm::vec4 get_color() const { return color_; }

protected:
    void on_draw(Canvas& canvas) override;

private:
    std::vector<glm::vec2> points_;
    glm::vec4 color_{1.0f};
};
