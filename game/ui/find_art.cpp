/*
 * Draws small icons from circles, polygons, lines and arcs, and keeps two text tables keyed by the
 * same kind strings. draw() turns a centre and radius into a Grid, then hands it to one of the
 * helpers, whose coordinates are written for a radius of 38 and scaled on the way to the canvas.
 * The coin and star skip the grid and work straight from the radius. Nothing is kept between
 * calls, and within an icon the order of the calls decides what covers what.
 */
#include "game/ui/find_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/ui/canvas.h"
#include "game/ui/ui_kit.h"

// A coin has a name here but no entry in DOES, so a lookup there must allow for a miss.
// std::less<> lets find() take a string_view without building a string.
const std::map<std::string, std::string, std::less<>> FindArt::NAMES = {
    {"tar", "Гудрон"},   {"soda", "Газировка"},       {"kvass", "Квас"}, {"apple", "Яблоко"},
    {"plantain", "Подорожник"}, {"water", "Вода"}, {"coin", "Копейки"},
};

const std::map<std::string, std::string, std::less<>> FindArt::DOES = {
    {"tar", "Жуёт гудрон: минуту чистый срез выходит легче."},
    {"soda", "Газировка залпом: двадцать секунд бежит быстрее, и палку не отбрасывает."},
    {"kvass", "Квас из бочки: два ожога прошли."},
    {"apple", "Чужое яблоко: все ожоги прошли."},
    {"plantain", "Подорожник приложил: один ожог прошёл."},
    {"water", "Вода без сиропа: один ожог прошёл."},
};

namespace {

// draw() divides the wanted radius by this, so a radius of 19 gives a scale of 0.5. Changing it
// resizes every icon drawn through Grid.
constexpr float GRID_R = 38.0f;  // the icons' design radius
constexpr float PI = 3.14159265f;

// Points and widths on the design grid, placed at the icon's centre and scale.
struct Grid {
    glm::vec2 c;
    float s;
    // The offset is scaled before the centre is added: with c (100, 100) and s 0.5, the point
    // (-13, 8) lands at (93.5, 104). Positive y goes down.
    glm::vec2 p(float x, float y) const { return c + glm::vec2(x, y) * s; }
    float w(float width) const { return width * s; }
};

// Keeps the order of the points, which callers list around the outline so that neighbours join up.
std::vector<glm::vec2> placed(const Grid& g, std::initializer_list<glm::vec2> pts) {
    std::vector<glm::vec2> out;
    out.reserve(pts.size());
    for (glm::vec2 q : pts) out.push_back(g.p(q.x, q.y));
    return out;
}

// Each lump is a lighter circle with a pitch circle 1.5 smaller on top, which leaves a thin rim.
// The second lump is drawn whole after the first and overlaps it.
void draw_tar(Canvas& cv, const Grid& g) {
    const glm::vec4 pitch{0.08f, 0.08f, 0.09f, 1.0f};
    const glm::vec4 edge{0.2f, 0.2f, 0.22f, 1.0f};
    // Two lumps, each a big blob with a smaller one on its shoulder.
    cv.draw_circle(g.p(-13, 8), g.w(16), edge);
    cv.draw_circle(g.p(-13, 8), g.w(14.5f), pitch);
    cv.draw_circle(g.p(-18, -2), g.w(9), pitch);
    cv.draw_circle(g.p(13, 6), g.w(18), edge);
    cv.draw_circle(g.p(13, 6), g.w(16.5f), pitch);
    cv.draw_circle(g.p(19, -6), g.w(9), pitch);
    cv.draw_circle(g.p(8, -3), g.w(4.5f), {0.78f, 0.78f, 0.8f, 1.0f});
}

void draw_glass(Canvas& cv, const Grid& g, glm::vec4 drink, bool bubbles) {
    const float top = -30.0f, bottom = 30.0f, top_half = 21.0f, bottom_half = 15.0f;
    // Half the glass's width at height y, linear from 21 at the top to 15 at the bottom. At the
    // drink's level, y = -10, it gives 21 - 6 * 20 / 60 = 19, so the drink is 16 to each side
    // after the wall is taken off.
    auto half_at = [&](float y) { return top_half + (bottom_half - top_half) * (y - top) / (bottom - top); };
    const std::vector<glm::vec2> glass =
        placed(g, {{-top_half, top}, {top_half, top}, {bottom_half, bottom}, {-bottom_half, bottom}});
    cv.draw_polygon(glass, {1.0f, 1.0f, 1.0f, 0.92f});
    // The drink from about a third of the height down, inside the glass's wall.
    const float level = top + (bottom - top) / 3.0f, wall = 3.0f;
    const std::vector<glm::vec2> fill = placed(g, {{-half_at(level) + wall, level},
                                                   {half_at(level) - wall, level},
                                                   {bottom_half - wall, bottom - wall},
                                                   {-bottom_half + wall, bottom - wall}});
    cv.draw_polygon(fill, drink);
    if (bubbles) {
        const glm::vec4 white{1.0f, 1.0f, 1.0f, 0.95f};
        // The bubbles sit at y 8, 17 and 0, all below the drink's surface at -10. Moving the level
        // down means moving them too.
        cv.draw_circle(g.p(-6, 8), g.w(2.6f), white);
        cv.draw_circle(g.p(5, 17), g.w(2.2f), white);
        cv.draw_circle(g.p(7, 0), g.w(2.0f), white);
    }
    // The outline comes last so the body and the drink don't paint over it.
    cv.draw_closed_polyline(glass, UiKit::INK, g.w(2.5f), true);
}

void draw_kvass(Canvas& cv, const Grid& g) {
    const glm::vec4 amber{0.78f, 0.47f, 0.1f, 1.0f};
    const glm::vec4 light{0.93f, 0.68f, 0.3f, 1.0f};
    const glm::vec4 cream{1.0f, 0.95f, 0.82f, 1.0f};
    // The right half of a circle, from straight up to straight down. It is drawn before the mug so
    // the mug and its outline lie over the handle where they meet.
    cv.draw_arc(g.p(15, 6), g.w(11), -PI * 0.5f, PI * 0.5f, 16, light, g.w(6), true);
    const std::vector<glm::vec2> mug = placed(g, {{-19, -16}, {15, -16}, {13, 30}, {-17, 30}});
    cv.draw_polygon(mug, amber);
    cv.draw_closed_polyline(mug, UiKit::INK, g.w(2.5f), true);
    cv.draw_line(g.p(-9, -8), g.p(-8, 24), {1.0f, 0.8f, 0.45f, 0.7f}, g.w(3), true);
    // The foam goes on after the outline, to hide most of the mug's top edge at y = -16.
    cv.draw_circle(g.p(-8, -19), g.w(10), cream);
    cv.draw_circle(g.p(7, -20), g.w(9), cream);
}

void draw_apple(Canvas& cv, const Grid& g) {
    const glm::vec4 red{0.84f, 0.12f, 0.1f, 1.0f};
    cv.draw_line(g.p(0, -14), g.p(3, -30), {0.42f, 0.25f, 0.1f, 1.0f}, g.w(4), true);
    cv.draw_polygon(placed(g, {{3, -24}, {10, -31}, {22, -29}, {14, -21}}), {0.3f, 0.66f, 0.24f, 1.0f});
    // The two side circles cross at about y = -14 on the middle line, which makes the notch where
    // the stem starts. The third circle fills the gap between them below and reaches down to y =
    // 32.
    cv.draw_circle(g.p(-9, 5), g.w(21), red);
    cv.draw_circle(g.p(9, 5), g.w(21), red);
    cv.draw_circle(g.p(0, 10), g.w(22), red);
    cv.draw_circle(g.p(-11, -4), g.w(6), {1.0f, 0.6f, 0.2f, 1.0f});
}

void draw_plantain(Canvas& cv, const Grid& g) {
    const glm::vec4 leaf{0.28f, 0.6f, 0.24f, 1.0f};
    const glm::vec4 vein{0.58f, 0.82f, 0.42f, 1.0f};
    const glm::vec2 base(0.0f, 26.0f);
    const float length = 46.0f, half_w = 9.5f;
    // Angles are in radians from upright. The outer leaves end near (36, -3), about 36 from the
    // centre, so a longer leaf or a wider angle soon leaves the 38 circle.
    for (float angle : {-0.9f, -0.3f, 0.3f, 0.9f}) {
        // Upright is -y; the angle turns the leaf to the right.
        const glm::vec2 up(std::sin(angle), -std::cos(angle));
        // A unit vector at right angles to the leaf; for an upright leaf it is (1, 0).
        const glm::vec2 side(-up.y, up.x);
        std::vector<glm::vec2> outline;
        constexpr int N = 8;
        // Up one edge from base to tip. The sine makes the width 0 at both ends and the full 9.5
        // at t = 0.5.
        for (int i = 0; i <= N; ++i) {
            const float t = static_cast<float>(i) / N;
            const glm::vec2 q = base + up * (length * t) + side * (half_w * std::sin(PI * t));
            outline.push_back(g.p(q.x, q.y));
        }
        // Back down the other edge, skipping i = 8 and i = 0: tip and base are already in the
        // outline, and repeating them would add duplicate points. The outline has 9 + 7 = 16
        // points.
        for (int i = N - 1; i > 0; --i) {
            const float t = static_cast<float>(i) / N;
            const glm::vec2 q = base + up * (length * t) - side * (half_w * std::sin(PI * t));
            outline.push_back(g.p(q.x, q.y));
        }
        cv.draw_polygon(outline, leaf);
        const glm::vec2 tip = base + up * (length * 0.85f);
        cv.draw_line(g.p(base.x, base.y), g.p(tip.x, tip.y), vein, g.w(2), true);
    }
}

}  // namespace

void FindArt::draw(Canvas& canvas, std::string_view kind, glm::vec2 centre, float radius) {
    // Kinds are matched by exact, case-sensitive text below. A new kind needs its branch here as
    // well as its table entries.
    const Grid g{centre, radius / GRID_R};
    if (kind == "tar") {
        draw_tar(canvas, g);
    } else if (kind == "soda") {
        draw_glass(canvas, g, {0.95f, 0.34f, 0.45f, 1.0f}, true);
    } else if (kind == "water") {
        draw_glass(canvas, g, {0.62f, 0.82f, 0.96f, 1.0f}, false);
    } else if (kind == "kvass") {
        draw_kvass(canvas, g);
    } else if (kind == "apple") {
        draw_apple(canvas, g);
    } else if (kind == "plantain") {
        draw_plantain(canvas, g);
    } else if (kind == "coin") {
        // The coin takes canvas units, not the grid, so it gets the centre and radius directly, at
        // three quarters of the icon's size.
        draw_coin(canvas, centre, radius * 0.75f);
    } else {
        canvas.draw_circle(centre, radius * 0.5f, {0.78f, 0.78f, 0.78f, 1.0f});
    }
}

void FindArt::draw_coin(Canvas& canvas, glm::vec2 centre, float radius) {
    canvas.draw_circle(centre, radius, {0.36f, 0.2f, 0.08f, 1.0f});
    canvas.draw_circle(centre, radius * 0.84f, {0.96f, 0.76f, 0.22f, 1.0f});
    // The ring's width is a tenth of the radius but at least 1.5, so it stays visible on small
    // coins; the minimum applies below a radius of 15.
    canvas.draw_arc(centre, radius * 0.62f, 0.0f, 2.0f * PI, 32, {0.74f, 0.53f, 0.1f, 1.0f},
                    std::max(1.5f, 0.1f * radius), true);
}

void FindArt::draw_star(Canvas& canvas, glm::vec2 centre, float radius, bool filled) {
    std::array<glm::vec2, 10> pts{};
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, starting at -90 degrees, which is up because y grows
        // downwards. Even corners are the points and odd ones the notches: a radius of 20 gives 20
        // and 9 in turn.
        const float a = -PI * 0.5f + static_cast<float>(i) * PI / 5.0f;
        const float r = (i % 2 == 0) ? radius : radius * 0.45f;
        pts[static_cast<size_t>(i)] = centre + glm::vec2(std::cos(a), std::sin(a)) * r;
    }
    canvas.draw_polygon(pts, filled ? STAR_GOLD : STAR_EMPTY);
    canvas.draw_closed_polyline(pts, UiKit::INK, std::max(2.0f, 0.12f * radius), true);
}
