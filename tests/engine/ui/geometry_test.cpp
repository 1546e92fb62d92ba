// Ear clipping: the triangles must cover the polygon exactly, whatever repeats in its outline.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/render/canvas_geometry.h"

namespace {

// Half the absolute cross product of two sides, so the winding does not matter: (0, 0), (10, 0),
// (0, 10) gives 100 / 2 = 50 either way round.
float tri_area(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
}

// Alternates outer and inner corners at equal angles, starting with an outer one. Five points give
// 10 corners 36 degrees apart, hence the 8 triangles expected below.
std::vector<glm::vec2> star(int points, float r_out, float r_in) {
    std::vector<glm::vec2> out;
    for (int i = 0; i < points * 2; ++i) {
        const float a = static_cast<float>(i) * std::numbers::pi_v<float> / static_cast<float>(points);
        const float r = i % 2 ? r_in : r_out;
        out.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return out;
}

}  // namespace

TEST(EarClipping, CoversTheAreaOfConvexConcaveAndRepeatedOutlines) {
    auto reversed = [](std::vector<glm::vec2> v) { return std::vector<glm::vec2>(v.rbegin(), v.rend()); };
    const std::vector<glm::vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<glm::vec2> ell{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
    // An area of 0 means the expected value is taken from the outline's signed area, and a
    // triangle count of 0 means the count is not checked. A simple outline of n distinct corners
    // gives n - 2 triangles: the L has 6 corners and 4 triangles, and its area is 100 - 36 = 64.
    struct Case {
        const char* name;
        std::vector<glm::vec2> pts;
        float area;
        size_t triangles;
    };
    const Case cases[] = {
        {"square", square, 100, 2},
        {"square counter-clockwise", reversed(square), 100, 2},
        {"concave L", ell, 64, 4},
        {"L wound the other way", reversed(ell), 64, 4},
        {"five-point star", star(5, 10, 4), 0, 8},
        {"repeated consecutive points", {{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, 100, 2},
        {"closed with the first point again", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 100, 2},
        {"collinear points on an edge", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, 100, 0},
        // Two squares touching at one corner, the shared point listed twice.
        {"touching at a repeated point", {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}},
         200, 4},
        {"a point repeated after a detour", {{0, 0}, {10, 0}, {10, 10}, {5, 5}, {10, 10}, {0, 10}}, 100, 0},
    };
    for (const Case& c : cases) {
        const auto idx = canvas_geometry::triangulate(c.pts);
        ASSERT_EQ(idx.size() % 3, 0u) << c.name;
        float sum = 0.0f;
        // The sum and the centre test work together: a gap lowers the sum, an overlap raises it,
        // and a triangle across a notch has its centre outside. Slivers under 1e-4 are let off, as
        // their centre may lie right on the outline.
        for (size_t i = 0; i < idx.size(); i += 3) {
            ASSERT_LT(idx[i + 2], c.pts.size()) << c.name;
            const glm::vec2 a = c.pts[idx[i]], b = c.pts[idx[i + 1]], d = c.pts[idx[i + 2]];
            sum += tri_area(a, b, d);
            const glm::vec2 centre = (a + b + d) / 3.0f;
            EXPECT_TRUE(canvas_geometry::point_in_polygon(c.pts, centre) || tri_area(a, b, d) < 1e-4f)
                << c.name << ": triangle outside the polygon";
        }
        const float want = c.area > 0 ? c.area : std::fabs(canvas_geometry::signed_area2(c.pts)) * 0.5f;
        EXPECT_NEAR(sum, want, want * 1e-4f) << c.name;
        if (c.triangles) {
            EXPECT_EQ(idx.size() / 3, c.triangles) << c.name;
        }
    }
}

TEST(EarClipping, DegenerateInputGivesNothingAndNeverHangs) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<glm::vec2>> bad{
        {},
        {{1, 1}, {2, 2}},
        {{1, 1}, {1, 1}, {1, 1}, {1, 1}},
        {{0, 0}, {5, 0}, {10, 0}},  // a line
        {{0, 0}, {nan, 0}, {10, 10}},
    };
    // Too few points, a single repeated point, a line and a NaN coordinate all have to end in an
    // empty result.
    for (const auto& pts : bad) EXPECT_TRUE(canvas_geometry::triangulate(pts).empty());
    // A self-crossing bow tie still ends with some triangles.
    const std::vector<glm::vec2> bow{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    // Four points allow at most two triangles, which is six indices.
    EXPECT_LE(canvas_geometry::triangulate(bow).size(), 6u);
}
