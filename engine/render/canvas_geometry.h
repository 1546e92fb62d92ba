// canvas_geometry.h: the 2D geometry helpers the canvas draws with: polygon triangulation by
// ear clipping, and polygon queries. Pure functions on points; no GL, any thread.
// Coordinates are in any one unit; orientation may be either way round.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

namespace canvas_geometry {

// Triangles (three indices each, into `points`) covering a simple polygon, convex or
// concave, wound either way. Repeated points (consecutive, or the last equal to the first)
// and collinear runs are tolerated. A polygon of fewer than three distinct points or of zero
// area gives no triangles. A self-crossing outline still gives triangles (never loops
// forever) but their cover is not meaningful.
std::vector<uint32_t> triangulate(std::span<const glm::vec2> points);

// Twice the signed area; positive when the points run clockwise on a y-down screen.
float signed_area2(std::span<const glm::vec2> points);
bool point_in_polygon(std::span<const glm::vec2> polygon, glm::vec2 p);

}  // namespace canvas_geometry
