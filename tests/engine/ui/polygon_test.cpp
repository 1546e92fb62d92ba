// Polygon2D: its points are its parent's coordinates wherever a container puts it, it
// needs three points, and it takes its colour times modulate.
#include <gtest/gtest.h>

#include "engine/ui/containers.h"
#include "engine/ui/polygon_2d.h"
#include "tests/engine/ui/ui_fixture.h"

// A margin container at (100, 200) moves the polygon's own position by its margins, and the drawn
// vertices must not follow that move. Points from -20 to 10 across and 0 to 30 down have to come
// out at 80 to 110 and 200 to 230, partly outside the panel.
TEST(Polygon2D, DrawsInItsParentsCoordinatesWhereverItIsPlaced) {
    UiFixture f;
    auto* panel = f.add<MarginContainer>();
    panel->set_margins(30, 20, 30, 20);
    panel->set_position({100, 200});
    panel->set_size({400, 100});
    auto* poly = panel->make_child<Polygon2D>("Tail");
    poly->set_color({1, 0, 0, 1});
    poly->set_self_modulate({1, 1, 1, 0.5f});
    poly->set_polygon({{-20, 10}, {10, 0}, {10, 30}});
    f.ui->layout();
    // With the polygon left at zero, its own coordinates and its parent's would agree, and the
    // bounds below would prove nothing.
    ASSERT_NE(poly->get_position(), glm::vec2(0.0f)) << "the container moved it";
    const CanvasDrawList& list = f.ui->build_draw_list();
    ASSERT_FALSE(list.empty());
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const CanvasVertex& v : list.vertices()) {
        lo = glm::min(lo, v.pos);
        hi = glm::max(hi, v.pos);
        const glm::vec4 c = unpack_color(v.color);
        EXPECT_NEAR(c.r, 1.0f, 0.01f);
        EXPECT_LE(c.a, 0.51f);
    }
    EXPECT_NEAR(lo.x, 80.0f, 1.5f) << "out of the panel's box on the left";
    EXPECT_NEAR(lo.y, 200.0f, 1.5f);
    EXPECT_NEAR(hi.x, 110.0f, 1.5f);
    EXPECT_NEAR(hi.y, 230.0f, 1.5f);
    EXPECT_EQ(poly->get_mouse_filter(), MouseFilter::Ignore);

    poly->set_polygon({{0, 0}, {10, 0}});
    EXPECT_TRUE(f.ui->build_draw_list().empty()) << "two points are no polygon";
}
