// The small drawn widgets: the finds' tables and icons, the star row's stars and geometry,
// and the charge ring's looks over time.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <glm/geometric.hpp>

#include "engine/ui/canvas.h"
#include "game/ui/charge_ring.h"
#include "game/ui/find_art.h"
#include "game/ui/star_row.h"
#include "game/ui/ui_kit.h"
#include "tests/game/ui/ui_fixture.h"

namespace {

// Compares red, green and blue and leaves alpha out, so a half-transparent vertex still counts as
// its colour. The small tolerance absorbs rounding in the packed vertex colours.
bool near_rgb(glm::vec4 a, glm::vec4 b, float eps = 0.01f) {
    return std::fabs(a.r - b.r) < eps && std::fabs(a.g - b.g) < eps && std::fabs(a.b - b.b) < eps;
}

// The extent of the vertices drawn in one colour (alpha above zero), in canvas pixels.
struct Extent {
    int count = 0;
    // Inverted bounds, so the first matching vertex sets both corners. While count is 0 they mean
    // nothing, which is why tests check count before reading them where a colour could be missing.
    glm::vec2 lo{1e9f}, hi{-1e9f};
};
Extent extent_of(const CanvasDrawList& list, glm::vec4 rgb) {
    Extent e;
    for (const CanvasVertex& v : list.vertices()) {
        const glm::vec4 c = unpack_color(v.color);
        // Nearly invisible vertices are skipped, or one of the same colour lying outside the
        // visible shape would widen the extent.
        if (c.a <= 0.01f || !near_rgb(c, rgb)) continue;
        ++e.count;
        e.lo = glm::min(e.lo, v.pos);
        e.hi = glm::max(e.hi, v.pos);
    }
    return e;
}

// Records what a canvas draw does, outside any control.
CanvasDrawList record(const std::function<void(Canvas&)>& draw) {
    CanvasDrawList list;
    // The default transform leaves coordinates as they are, so tests can compare vertices directly
    // with the centre and radius they passed to the draw call.
    Canvas canvas(list, Transform2D());
    draw(canvas);
    return list;
}

}  // namespace

TEST(FindArt, TablesAndIconsThatFitTheirCircle) {
    EXPECT_EQ(FindArt::NAMES.at("coin"), "Копейки");
    // Coins have a name but no entry in DOES, so a lookup there has to allow for a missing kind;
    // the other six kinds are in both tables.
    EXPECT_EQ(FindArt::DOES.count("coin"), 0u);
    for (const char* kind : {"tar", "soda", "kvass", "apple", "plantain", "water"}) {
        EXPECT_FALSE(FindArt::NAMES.at(kind).empty()) << kind;
        EXPECT_FALSE(FindArt::DOES.at(kind).empty()) << kind;
    }
    const glm::vec2 centre(200, 200);
    for (float radius : {38.0f, 76.0f}) {
        for (const char* kind : {"tar", "soda", "kvass", "apple", "plantain", "water", "coin"}) {
            const CanvasDrawList list = record([&](Canvas& c) { FindArt::draw(c, kind, centre, radius); });
            ASSERT_FALSE(list.empty()) << kind;
            float far = 0.0f;
            for (const CanvasVertex& v : list.vertices()) far = std::max(far, glm::length(v.pos - centre));
            // The allowance is 3% of the radius plus 1.5 pixels: at radius 38 a vertex may lie
            // 40.64 from the centre, at 76 it may lie 79.78. Two sizes show that the icon scales
            // with its radius.
            EXPECT_LE(far, radius * 1.03f + 1.5f) << kind << " at " << radius;
        }
    }
    // A kind outside the table: a grey disc of half the radius.
    const CanvasDrawList odd = record([&](Canvas& c) { FindArt::draw(c, "stick:ski_pole", centre, 38); });
    for (const CanvasVertex& v : odd.vertices()) {
        // Half of 38 is 19, with the same 1.5 pixels allowed for the edge.
        EXPECT_LE(glm::length(v.pos - centre), 19.0f + 1.5f);
        EXPECT_TRUE(near_rgb(unpack_color(v.color), {0.78f, 0.78f, 0.78f, 1}));
    }
}

TEST(FindArt, StarsAreGoldOrGreyWithAnInkOutline) {
    for (bool filled : {true, false}) {
        const CanvasDrawList list = record([&](Canvas& c) { FindArt::draw_star(c, {100, 100}, 50, filled); });
        const Extent fill = extent_of(list, filled ? FindArt::STAR_GOLD : FindArt::STAR_EMPTY);
        ASSERT_GT(fill.count, 0) << filled;
        // Centre y 100 less the radius 50; y grows downward, so the top corner has the smallest y.
        EXPECT_NEAR(fill.lo.y, 50.0f, 1.0f) << "the first corner straight up";
        EXPECT_EQ(extent_of(list, filled ? FindArt::STAR_EMPTY : FindArt::STAR_GOLD).count, 0);
        EXPECT_GT(extent_of(list, UiKit::INK).count, 0);
    }
}

TEST(StarRow, SetStarsClampsAndAsksForItsWidth) {
    struct Case {
        int filled, total;
        int got_filled, got_total;
    };
    // In {2, 0} the total is raised to 1 but the filled count comes out 0: it is limited by the
    // total asked for, not by the raised one, which would have given 1.
    const Case cases[] = {{5, 3, 3, 3}, {-1, 3, 0, 3}, {2, 0, 0, 1}, {2, 3, 2, 3}, {4, 5, 4, 5}};
    for (const Case& c : cases) {
        StarRow row;
        // The height has to be set first, because set_stars works out the width from it: 64 * 3 *
        // 1.15 = 220.8 for three stars.
        row.set_custom_minimum_size({0, 64});
        row.set_stars(c.filled, c.total);
        EXPECT_EQ(row.get_filled(), c.got_filled) << c.filled << "/" << c.total;
        EXPECT_EQ(row.get_total(), c.got_total) << c.filled << "/" << c.total;
        EXPECT_NEAR(row.get_custom_minimum_size().x, 64.0f * c.got_total * 1.15f, 1e-3f);
    }
}

TEST(StarRow, StarsStandCentredAndShrinkToTheWidth) {
    UiFixture f;
    auto* row = f.add<StarRow>();
    row->set_stars(2, 3);
    row->set_size({400, 64});
    StarRow::Layout l = row->layout_stars();
    EXPECT_FLOAT_EQ(l.h, 64.0f);
    EXPECT_NEAR(l.radius, 0.48f * 64.0f, 1e-4f);
    ASSERT_EQ(l.centres.size(), 3u);
    // One step is 1.15 heights, 64 * 1.15 = 73.6, so the middle star of three falls on half the
    // width, 400 / 2 = 200.
    EXPECT_NEAR(l.centres[1].x - l.centres[0].x, 73.6f, 1e-3f);
    EXPECT_NEAR(l.centres[1].x, 200.0f, 1e-3f) << "centred as a group";
    EXPECT_NEAR(l.centres[0].y, 32.0f, 1e-3f);

    // Two earned stars, then a grey one.
    const CanvasDrawList& list = f.ui->build_draw_list();
    const Extent gold = extent_of(list, FindArt::STAR_GOLD);
    const Extent grey = extent_of(list, FindArt::STAR_EMPTY);
    // The third star's left edge is 273.6 - 30.72 = 242.88 and the second's right edge 230.72.
    // Gold must end before the first value and grey begin after the second, so neither colour
    // reaches into the other's stars.
    EXPECT_LT(gold.hi.x, l.centres[2].x - l.radius);
    EXPECT_GT(grey.lo.x, l.centres[1].x + l.radius);

    row->set_size({150, 64});
    l = row->layout_stars();
    // Three stars need 3 * 1.15 = 3.45 heights. At full height that is 220.8, more than 150, so
    // the height drops to about 43.5.
    EXPECT_NEAR(l.h, 150.0f / 3.45f, 1e-3f);
    row->set_size({0, 64});
    // With no width there are no centres at all, so a caller must not index them unchecked.
    EXPECT_TRUE(row->layout_stars().centres.empty());
}

TEST(ChargeRing, ChargingDrawsTheShareClockwiseFromTheTop) {
    UiFixture f;
    auto* ring = f.add<ChargeRing>();
    EXPECT_FALSE(ring->is_showing());
    ring->begin({500, 800});
    EXPECT_TRUE(ring->is_showing());
    EXPECT_EQ(ring->at, glm::vec2(500, 800));
    ring->ratio = 0.02f;
    f.frames(1);
    EXPECT_TRUE(f.ui->build_draw_list().empty()) << "nothing at 0.02";

    ring->ratio = 0.5f;
    f.frames(1);
    const CanvasDrawList& list = f.ui->build_draw_list();
    const Extent fill = extent_of(list, ChargeRing::FILL_COLOR);
    const Extent track = extent_of(list, ChargeRing::TRACK_COLOR);
    // The stroke is centred on RADIUS, so its outer edge lies half a WIDTH further out.
    const float edge = ChargeRing::RADIUS + ChargeRing::WIDTH * 0.5f;
    ASSERT_GT(fill.count, 0);
    // The stroke begins at the top, x = 500, and may reach left by half its width at most. Drawn
    // the other way round, the half share would extend to 500 - edge instead.
    EXPECT_GT(fill.lo.x, 500.0f - ChargeRing::WIDTH * 0.5f - 1.5f) << "only the right half";
    EXPECT_NEAR(fill.hi.x, 500.0f + edge, 2.0f);
    EXPECT_NEAR(fill.lo.y, 800.0f - edge, 2.0f) << "from the top";
    EXPECT_NEAR(fill.hi.y, 800.0f + edge, 2.0f) << "down to the bottom";
    EXPECT_NEAR(track.lo.x, 500.0f - edge, 2.0f) << "the whole track behind it";

    ring->stop();
    EXPECT_FALSE(ring->is_showing());
    EXPECT_FALSE(ring->is_processing());
    EXPECT_FLOAT_EQ(ring->ratio, 0.0f);
}

TEST(ChargeRing, ChargedSwellsNearlyWhiteAndSettlesGold) {
    UiFixture f;
    auto* ring = f.add<ChargeRing>();
    ring->begin({300, 300});
    ring->stop();
    ring->charged();  // without a new begin: at the last begin's point
    EXPECT_TRUE(ring->ready_now);
    EXPECT_TRUE(ring->is_showing());
    EXPECT_FLOAT_EQ(ring->ratio, 1.0f);
    EXPECT_EQ(ring->at, glm::vec2(300, 300));
    // RADIUS is 96, and 96 * 1.35 = 129.6 at the moment of charging.
    EXPECT_NEAR(ring->ready_radius(), 129.6f, 1e-3f);
    EXPECT_TRUE(near_rgb(ring->ready_color(), {1, 1, 1, 1}));
    f.frames(1);
    EXPECT_LT(ring->ready_radius(), 129.6f);
    EXPECT_GT(ring->ready_radius(), 120.0f) << "nearly 35% larger just after";
    f.frames(13);  // 0.233 s
    EXPECT_FLOAT_EQ(ring->ready_radius(), ChargeRing::RADIUS);
    // Compared exactly: once settled, no trace of the white may remain in the colour.
    EXPECT_EQ(ring->ready_color(), ChargeRing::READY_COLOR);
    // The arrows' tips bob between 54 and 64 beyond the ring, to both sides.
    const Extent gold = extent_of(f.ui->build_draw_list(), ChargeRing::READY_COLOR);
    EXPECT_GE(gold.hi.x - 300.0f, 96.0f + 54.0f - 1.0f);
    EXPECT_LE(gold.hi.x - 300.0f, 96.0f + 64.0f + 1.5f);
    // The left and right arrows mirror each other at every point of the bob, so both sides are
    // measured in the same frame.
    EXPECT_NEAR(300.0f - gold.lo.x, gold.hi.x - 300.0f, 0.5f);
    ring->stop();
    EXPECT_FALSE(ring->ready_now);
}
