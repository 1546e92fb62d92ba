/*
 * Fills a polygon whose points are in the parent's coordinates: on_draw shifts the canvas back by
 * the control's position, fills, and clears the shift so that it does not carry over to later
 * drawing.
 */
#include "engine/ui/polygon_2d.h"

#include <utility>

Polygon2D::Polygon2D() { set_mouse_filter(MouseFilter::Ignore); }

Polygon2D::Polygon2D(std::string name) : Control(std::move(name)) { set_mouse_filter(MouseFilter::Ignore); }

void Polygon2D::set_polygon(std::vector<glm::vec2> points) {
    points_ = std::move(points);
    queue_redraw();
}

void Polygon2D::set_color(glm::vec4 c) {
    color_ = c;
    queue_redraw();
}

void Polygon2D::on_draw(Canvas& canvas) {
    if (points_.size() < 3) return;
    // Undo our own offset: the points are the parent's.
    canvas.draw_set_transform(-get_position());
    canvas.draw_polygon(points_, color_);
    canvas.draw_set_transform({0.0f, 0.0f});
}
