#include "game/ui/map_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <tuple>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vector_relational.hpp>

#include "engine/ui/canvas.h"
#include "engine/ui/font.h"

namespace {

glm::vec2 to_f(MapPoint p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

glm::vec4 with_alpha(glm::vec4 c, float a) { return {c.r, c.g, c.b, c.a * a}; }

bool listed(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Draws a pictogram in units of u around a centre, every colour at one alpha.
struct Glyph {
    MapPen& pen;
    glm::vec2 c;
    float u;
    float alpha;

    glm::vec2 at(float x, float y) const { return c + glm::vec2(x, y) * u; }
    glm::vec4 col(glm::vec4 k) const { return with_alpha(k, alpha); }
    void rect(float x0, float y0, float x1, float y1, glm::vec4 k) const {
        const std::array<glm::vec2, 4> p{at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
        pen.polygon(p, col(k));
    }
    void poly(std::initializer_list<glm::vec2> unit_points, glm::vec4 k) const {
        std::vector<glm::vec2> p;
        for (glm::vec2 q : unit_points) p.push_back(at(q.x, q.y));
        pen.polygon(p, col(k));
    }
    void bar(float x0, float y0, float x1, float y1, float width_u, glm::vec4 k) const {
        pen.line(at(x0, y0), at(x1, y1), col(k), std::max(1.0f, width_u * u));
    }
    void dot(float x, float y, float r_u, glm::vec4 k) const { pen.disc(at(x, y), std::max(0.5f, r_u * u), col(k)); }
};

constexpr glm::vec4 ROOF_RED{0.8f, 0.2f, 0.14f, 1.0f};
constexpr glm::vec4 WALL_BROWN{0.58f, 0.38f, 0.22f, 1.0f};
constexpr glm::vec4 PALE_YELLOW{0.96f, 0.88f, 0.55f, 1.0f};
constexpr glm::vec4 BOOTH_BLUE{0.26f, 0.45f, 0.78f, 1.0f};
constexpr glm::vec4 PIPE_GREY{0.55f, 0.56f, 0.58f, 1.0f};
constexpr glm::vec4 BRICK{0.72f, 0.3f, 0.2f, 1.0f};
constexpr glm::vec4 CRANE_YELLOW{0.95f, 0.75f, 0.1f, 1.0f};
constexpr glm::vec4 CROWN_GREEN{0.3f, 0.6f, 0.25f, 1.0f};
constexpr glm::vec4 APPLE_RED{0.88f, 0.16f, 0.12f, 1.0f};
constexpr glm::vec4 GOOSE_WHITE{0.99f, 0.99f, 0.97f, 1.0f};
constexpr glm::vec4 BEAK_ORANGE{0.95f, 0.55f, 0.12f, 1.0f};
constexpr glm::vec4 RIVER_BLUE{0.25f, 0.5f, 0.85f, 1.0f};
constexpr glm::vec4 SLEEPER_BROWN{0.5f, 0.33f, 0.2f, 1.0f};
constexpr glm::vec4 WHITE{1.0f, 1.0f, 1.0f, 1.0f};

void pictogram(const Glyph& g, std::string_view icon) {
    const glm::vec4 ink = MapArt::INK;
    if (icon == "home") {
        g.poly({{-0.95f, -0.1f}, {0.0f, -0.95f}, {0.95f, -0.1f}}, ROOF_RED);
        g.rect(-0.68f, -0.12f, 0.68f, 0.85f, WALL_BROWN);
        g.rect(-0.18f, 0.3f, 0.18f, 0.85f, MapArt::PAPER);
    } else if (icon == "bench") {
        g.bar(-0.9f, -0.35f, 0.9f, -0.35f, 0.26f, ink);  // back
        g.bar(-0.9f, 0.15f, 0.9f, 0.15f, 0.3f, ink);     // seat
        g.bar(-0.65f, 0.15f, -0.65f, 0.8f, 0.16f, ink);
        g.bar(0.65f, 0.15f, 0.65f, 0.8f, 0.16f, ink);
    } else if (icon == "dk") {
        g.poly({{-0.95f, -0.42f}, {0.0f, -0.95f}, {0.95f, -0.42f}}, PALE_YELLOW);
        g.bar(-0.95f, -0.42f, 0.95f, -0.42f, 0.1f, ink);
        for (float x : {-0.66f, -0.22f, 0.22f, 0.66f}) g.bar(x, -0.32f, x, 0.62f, 0.17f, ink);
        g.bar(-0.95f, 0.76f, 0.95f, 0.76f, 0.2f, ink);
    } else if (icon == "kiosk") {
        g.poly({{-0.8f, -0.55f}, {0.0f, -0.95f}, {0.8f, -0.55f}}, BOOTH_BLUE);
        g.rect(-0.7f, -0.55f, 0.7f, 0.9f, BOOTH_BLUE);
        g.rect(-0.48f, -0.3f, 0.48f, 0.22f, MapArt::PAPER);
    } else if (icon == "pipe") {
        g.bar(-0.95f, -0.28f, 0.95f, -0.28f, 0.34f, PIPE_GREY);
        g.bar(-0.95f, 0.32f, 0.95f, 0.32f, 0.34f, PIPE_GREY);
    } else if (icon == "garage") {
        g.rect(-0.85f, -0.6f, 0.85f, 0.8f, BRICK);
        g.bar(0.0f, -0.45f, 0.0f, 0.8f, 0.12f, ink);
        g.bar(-0.85f, -0.45f, 0.85f, -0.45f, 0.1f, ink);
    } else if (icon == "crane") {
        g.bar(-0.45f, 0.95f, -0.45f, -0.85f, 0.2f, CRANE_YELLOW);  // mast
        g.bar(-0.75f, -0.78f, 0.95f, -0.78f, 0.18f, CRANE_YELLOW);  // jib
        g.bar(0.6f, -0.78f, 0.6f, 0.15f, 0.08f, ink);                // hook line
        g.bar(0.45f, 0.15f, 0.75f, 0.15f, 0.12f, ink);
    } else if (icon == "garden") {
        g.bar(0.0f, 0.2f, 0.0f, 0.95f, 0.22f, ink);  // trunk
        g.dot(0.0f, -0.22f, 0.7f, CROWN_GREEN);
        g.dot(0.28f, -0.05f, 0.2f, APPLE_RED);
    } else if (icon == "goose") {
        g.dot(0.12f, 0.42f, 0.52f, GOOSE_WHITE);                   // body
        g.bar(-0.3f, 0.3f, -0.42f, -0.55f, 0.22f, GOOSE_WHITE);    // neck
        g.dot(-0.42f, -0.62f, 0.2f, BEAK_ORANGE);                  // head
        g.poly({{0.5f, 0.2f}, {0.95f, 0.05f}, {0.7f, 0.5f}}, GOOSE_WHITE);  // tail
        g.bar(-0.25f, 0.42f, 0.5f, 0.42f, 0.05f, MapArt::INK * glm::vec4(1, 1, 1, 0.35f));
    } else if (icon == "river") {
        for (float y : {-0.3f, 0.35f}) {
            std::vector<glm::vec2> p;
            for (int i = 0; i < 7; ++i) {
                const float x = -0.95f + 1.9f * static_cast<float>(i) / 6.0f;
                p.push_back(g.at(x, y + 0.18f * std::sin(1.6f * static_cast<float>(i))));
            }
            g.pen.polyline(p, g.col(RIVER_BLUE), std::max(1.0f, 0.2f * g.u));
        }
    } else if (icon == "rail") {
        for (float x : {-0.66f, -0.22f, 0.22f, 0.66f}) g.bar(x, -0.6f, x, 0.6f, 0.2f, SLEEPER_BROWN);
        g.bar(-0.95f, -0.3f, 0.95f, -0.3f, 0.13f, ink);
        g.bar(-0.95f, 0.3f, 0.95f, 0.3f, 0.13f, ink);
    } else if (icon == "chimney") {
        g.poly({{-0.3f, -0.95f}, {0.3f, -0.95f}, {0.42f, 0.95f}, {-0.42f, 0.95f}}, BRICK);
        g.rect(-0.34f, -0.62f, 0.34f, -0.42f, WHITE);
    } else {
        g.dot(0.0f, 0.0f, 0.4f, ink);
    }
}

// Whether two convex quads share more than an edge (separating axes of their sides).
bool boxes_overlap(const std::array<glm::vec2, 4>& p, const std::array<glm::vec2, 4>& q) {
    for (const auto* shape : {&p, &q})
        for (size_t i = 0; i < 4; ++i) {
            const glm::vec2 e = (*shape)[(i + 1) % 4] - (*shape)[i];
            const glm::vec2 n{-e.y, e.x};
            float p_lo = INFINITY, p_hi = -INFINITY, q_lo = INFINITY, q_hi = -INFINITY;
            for (size_t j = 0; j < 4; ++j) {
                p_lo = std::min(p_lo, glm::dot(n, p[j]));
                p_hi = std::max(p_hi, glm::dot(n, p[j]));
                q_lo = std::min(q_lo, glm::dot(n, q[j]));
                q_hi = std::max(q_hi, glm::dot(n, q[j]));
            }
            const float eps = 1e-3f * glm::length(n);
            if (p_hi <= q_lo + eps || q_hi <= p_lo + eps) return false;
        }
    return true;
}

}  // namespace

// ---- The canvas pen -----------------------------------------------------------------------

void CanvasMapPen::line(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width) {
    canvas_.draw_line(a, b, color, width, true);
}

void CanvasMapPen::dashed(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width, float dash) {
    canvas_.draw_dashed_line(a, b, color, width, dash, true);
}

void CanvasMapPen::polyline(std::span<const glm::vec2> points, glm::vec4 color, float width) {
    canvas_.draw_polyline(points, color, width, true);
}

void CanvasMapPen::disc(glm::vec2 centre, float radius, glm::vec4 color) {
    canvas_.draw_circle(centre, radius, color, true);
}

void CanvasMapPen::polygon(std::span<const glm::vec2> points, glm::vec4 color) { canvas_.draw_polygon(points, color); }

void CanvasMapPen::text(Font* font, glm::vec2 origin, float angle, glm::vec2 baseline, std::string_view s, float size,
                        glm::vec4 color, float outline, glm::vec4 outline_color) {
    if (!font) return;
    canvas_.draw_set_transform(origin, angle);
    canvas_.draw_string(font, baseline, s, size, color, outline, outline_color);
    canvas_.draw_set_transform_matrix({});
}

// ---- MapArt -------------------------------------------------------------------------------

const MapArt::Person& MapArt::person(std::string_view who) {
    for (const Person& p : PEOPLE)
        if (who == p.id) return p;
    return UNKNOWN_PERSON;
}

float MapArt::scale_of(const Transform2D& xf) { return glm::length(xf.x); }

float MapArt::street_width(float s) { return std::max(4.0f, 9.0f * s); }

void MapArt::draw_town(Canvas& canvas, const VillageMap& map, const Transform2D& xf, const TownDrawOptions& opt) {
    CanvasMapPen pen(canvas);
    draw_town(pen, map, xf, opt);
}

void MapArt::draw_town(MapPen& pen, const VillageMap& map, const Transform2D& xf, const TownDrawOptions& opt) {
    const float s = scale_of(xf);
    const float w = street_width(s);
    auto px = [&xf](MapPoint p) { return xf.xform(to_f(p)); };
    const std::set<std::string> known_set =
        opt.known ? std::set<std::string>(opt.known->begin(), opt.known->end()) : std::set<std::string>{};
    auto known = [&](const std::string& id) { return !opt.known || known_set.count(id) > 0; };

    // 1. Garden blocks: the lattice cut by every node's x and y, each cell shrunk on all sides.
    std::vector<double> xs, ys;
    for (const auto& [id, p] : map.nodes) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    for (auto* v : {&xs, &ys}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            const double x0 = xs[i] + GARDEN_INSET_M, x1 = xs[i + 1] - GARDEN_INSET_M;
            const double y0 = ys[j] + GARDEN_INSET_M, y1 = ys[j + 1] - GARDEN_INSET_M;
            if (x1 <= x0 || y1 <= y0) continue;
            const std::array<glm::vec2, 4> cell{px({x0, y0}), px({x1, y0}), px({x1, y1}), px({x0, y1})};
            pen.polygon(cell, GARDEN);
        }

    // 2. The river: a band left of every river street, run on past the ends that lie open.
    const glm::vec4 bank{WATER.r * 0.75f, WATER.g * 0.75f, WATER.b * 0.75f, 1.0f};
    for (const std::string& id : map.street_ids) {
        const VillageStreet* st = map.find_street(id);
        if (!st || st->theme != "river") continue;
        MapPoint a = map.node_pos(st->from), b = map.node_pos(st->to);
        const double len = glm::length(b - a);
        if (len < 1e-9) continue;
        const MapPoint u = (b - a) / len;
        const MapPoint l{u.y, -u.x};
        if (map.streets_at(st->from).size() <= 2) a -= u * RIVER_RUN_M;
        if (map.streets_at(st->to).size() <= 2) b += u * RIVER_RUN_M;
        const MapPoint ca = a + l * RIVER_LEFT_M, cb = b + l * RIVER_LEFT_M;
        pen.line(px(ca), px(cb), WATER, static_cast<float>(RIVER_WIDE_M) * s);
        for (double side : {-0.5, 0.5}) {
            const MapPoint off = l * (side * RIVER_WIDE_M);
            pen.line(px(ca + off), px(cb + off), bank, 2.0f);
        }
    }

    // 3-4. Casings first, then fills, so crossings join without seams.
    for (const std::string& id : map.street_ids) {
        const VillageStreet* st = map.find_street(id);
        if (!st) continue;
        pen.line(px(map.node_pos(st->from)), px(map.node_pos(st->to)), with_alpha(INK, known(id) ? 1.0f : 0.33f),
                 w + 4.0f);
    }
    const glm::vec4 faint = glm::mix(PAPER, FAINT_FILL, 0.5f);
    for (const std::string& id : map.street_ids) {
        const VillageStreet* st = map.find_street(id);
        if (!st) continue;
        pen.line(px(map.node_pos(st->from)), px(map.node_pos(st->to)), known(id) ? PAPER : faint, w);
    }
    // 5. Joints.
    for (const auto& [id, p] : map.nodes) pen.disc(px(p), w * 0.5f, PAPER);

    // 6. Streets on offer.
    for (const std::string& id : opt.options)
        if (const VillageStreet* st = map.find_street(id))
            pen.line(px(map.node_pos(st->from)), px(map.node_pos(st->to)), with_alpha(OPTION, 0.85f), 0.55f * w);

    // 7. The route walked.
    if (opt.done.size() >= 2) {
        std::vector<glm::vec2> p;
        p.reserve(opt.done.size());
        for (const MapPoint& q : opt.done) p.push_back(px(q));
        pen.polyline(p, ROUTE, std::max(3.0f, 0.45f * w));
    }
    // 8. The route ahead, in dashes.
    const glm::vec4 plan_color = opt.bold_plan ? with_alpha(ROUTE, 0.85f) : PLAN;
    const float plan_w = opt.bold_plan ? std::max(2.0f, 0.5f * w) : std::max(2.0f, 0.32f * w);
    const float dash = std::max(6.0f, 10.0f * s);
    for (size_t i = 0; i + 1 < opt.plan.size(); ++i) pen.dashed(px(opt.plan[i]), px(opt.plan[i + 1]), plan_color, plan_w, dash);

    // 9. Choice marks.
    for (const MapPoint& q : opt.choices) {
        const glm::vec2 c = px(q);
        pen.disc(c, 0.95f * w, INK);
        pen.disc(c, 0.95f * w - 3.0f, OPTION);
        draw_centred(pen, opt.font, c, "?", static_cast<float>(opt.px), INK);
    }

    // 10. Street names.
    const float outline = static_cast<float>(std::max(8, opt.px / 3));
    for (const StreetLabel& l : street_labels(map, xf, opt))
        pen.text(opt.font, l.origin, l.angle, l.baseline, l.text, static_cast<float>(opt.px),
                 with_alpha(INK, l.known ? 1.0f : 0.62f), outline, PAPER);

    // 11. Place icons, in file order.
    for (const std::string& id : map.place_ids) {
        const auto it = map.places.find(id);
        if (it == map.places.end()) continue;
        const bool seen = !opt.places || listed(*opt.places, id);
        if (!seen && !opt.faint_places) continue;
        draw_icon(pen, it->second.icon, px(it->second.pos), opt.icon_px, seen ? 1.0f : 0.35f);
    }
    // 12. People met.
    for (const MetMark& m : opt.met) draw_person(pen, m.who, px(m.pos), 0.8f * opt.icon_px, opt.font);
}

std::vector<StreetLabel> MapArt::street_labels(const VillageMap& map, const Transform2D& xf,
                                               const TownDrawOptions& opt) {
    std::vector<StreetLabel> placed;
    if (!opt.names || !opt.font) return placed;
    const float w = street_width(scale_of(xf));
    const float size = static_cast<float>(opt.px);
    const float pad = 0.5f * static_cast<float>(std::max(8, opt.px / 3));
    const float ascent = opt.font->get_ascent(size), descent = opt.font->get_descent(size);
    const std::set<std::string> known_set =
        opt.known ? std::set<std::string>(opt.known->begin(), opt.known->end()) : std::set<std::string>{};
    // The village's nodes on the canvas: a slid label sticks out past them no further than
    // NAME_REACH_M (or its middle place, if that is further), or names drift off the map.
    glm::vec2 village_lo{INFINITY}, village_hi{-INFINITY};
    for (const auto& [node, p] : map.nodes) {
        village_lo = glm::min(village_lo, xf.xform(to_f(p)));
        village_hi = glm::max(village_hi, xf.xform(to_f(p)));
    }
    auto sticks_out = [&](const std::array<glm::vec2, 4>& box) {
        glm::vec2 out{0.0f};
        for (glm::vec2 c : box) out = glm::max(out, glm::max(village_lo - c, c - village_hi));
        return out;
    };
    const float reach = static_cast<float>(NAME_REACH_M) * scale_of(xf);
    // The place icons, the people met and the caller's marks drawn over the names: a name keeps clear of them
    // where its street has a free place, and only a name with none may lie over one.
    std::vector<std::array<glm::vec2, 4>> icons = opt.marks;
    for (const std::string& pid : map.place_ids) {
        const auto it = map.places.find(pid);
        if (it == map.places.end()) continue;
        if (opt.places && !listed(*opt.places, pid) && !opt.faint_places) continue;
        const glm::vec2 c = xf.xform(to_f(it->second.pos));
        const float r = opt.icon_px;
        icons.push_back({c + glm::vec2(-r, -r), c + glm::vec2(r, -r), c + glm::vec2(r, r), c + glm::vec2(-r, r)});
    }
    for (const MetMark& m : opt.met) {  // as draw_person rims them
        const glm::vec2 c = xf.xform(to_f(m.pos));
        const float r = 0.8f * opt.icon_px + 2.5f;
        icons.push_back({c + glm::vec2(-r, -r), c + glm::vec2(r, -r), c + glm::vec2(r, r), c + glm::vec2(-r, r)});
    }
    std::set<std::tuple<std::string, int, int>> written;
    for (const std::string& id : map.street_ids) {
        const VillageStreet* st = map.find_street(id);
        if (!st || !st->name || st->name->empty()) continue;
        if (written.count({*st->name, st->dir.x, st->dir.y})) continue;
        const glm::vec2 a = xf.xform(to_f(map.node_pos(st->from))), b = xf.xform(to_f(map.node_pos(st->to)));
        const float len = glm::length(b - a);
        if (!(len > 1e-4f)) continue;
        const glm::vec2 u = (b - a) / len;
        float angle = std::atan2(u.y, u.x);
        // A street along the screen's y axis sits at a quarter turn exactly and keeps it.
        constexpr float HALF = 3.14159265f;
        constexpr float QUARTER = 0.5f * HALF + 1e-4f;
        if (angle > QUARTER) angle -= HALF;
        else if (angle < -QUARTER) angle += HALF;
        const float tw = opt.font->measure(*st->name, size);
        StreetLabel label{.street = id,
                          .text = *st->name,
                          .known = !opt.known || known_set.count(id) > 0,
                          .angle = angle};
        // Slide along the piece in even steps, its centre kept off the joints at the ends, on
        // the usual side of the street and then on the other.
        constexpr int STEPS = 6;
        const float slack = std::max(0.0f, 0.5f * len - w);
        const float above = -(0.5f * w + 6.0f), below = 0.5f * w + 6.0f + ascent;
        bool fits = false;
        // Clear of icons and marks; then clear of the marks only: a name under the walker or
        // "Дом" would be hidden, so it waits for its next piece instead.
        for (int pass = 0; pass < 2 && !fits; ++pass) {
            for (const float side_y : {above, below}) {
                if (fits) break;
                label.baseline = {-0.5f * tw, side_y};
                const glm::vec2 lo = label.baseline + glm::vec2(-pad, -ascent - pad);
                const glm::vec2 hi = label.baseline + glm::vec2(tw + pad, descent + pad);
                glm::vec2 middle_out{0.0f};
                for (int i = 0; i <= 2 * STEPS && !fits; ++i) {
                    const int k = (i + 1) / 2 * (i % 2 ? 1 : -1);  // 0, 1, -1, 2, -2, ...
                    if (k != 0 && slack <= 0.0f) break;
                    label.origin = (a + b) * 0.5f + u * (slack * static_cast<float>(k) / STEPS);
                    const Transform2D at = Transform2D::translation(label.origin) * Transform2D::rotation(angle);
                    label.box = {at.xform(lo), at.xform({hi.x, lo.y}), at.xform(hi), at.xform({lo.x, hi.y})};
                    if (k == 0) middle_out = sticks_out(label.box);
                    else if (glm::any(glm::greaterThan(sticks_out(label.box), glm::max(middle_out, glm::vec2(reach)) + 0.5f)))
                        continue;
                    fits = std::none_of(placed.begin(), placed.end(),
                                        [&](const StreetLabel& other) { return boxes_overlap(label.box, other.box); });
                    auto clear_of = [&](size_t from, size_t to) {
                        for (size_t n = from; n < to; ++n)
                            if (boxes_overlap(label.box, icons[n])) return false;
                        return true;
                    };
                    if (fits && pass == 0) fits = clear_of(0, icons.size());
                    if (fits && pass == 1) fits = clear_of(0, opt.marks.size());
                }
            }
        }
        if (!fits) continue;
        written.insert({*st->name, st->dir.x, st->dir.y});
        placed.push_back(std::move(label));
    }
    return placed;
}

void MapArt::draw_walker(MapPen& pen, glm::vec2 at, float angle, float r) {
    const Transform2D turn = Transform2D::rotation(angle);
    const glm::vec2 dart[4] = {{0.0f, -r}, {0.72f * r, 0.75f * r}, {0.0f, 0.35f * r}, {-0.72f * r, 0.75f * r}};
    for (const auto& [grow, color] : {std::pair{1.28f, INK}, std::pair{1.0f, ROUTE}}) {
        std::array<glm::vec2, 4> p{};
        for (int i = 0; i < 4; ++i) p[static_cast<size_t>(i)] = at + turn.basis_xform(dart[i] * grow);
        pen.polygon(p, color);
    }
}

void MapArt::draw_person(MapPen& pen, std::string_view who, glm::vec2 at, float r, Font* font) {
    const Person& p = person(who);
    pen.disc(at, r + 2.5f, INK);
    pen.disc(at, r, p.color);
    const glm::vec4 letter = who == "geese" ? INK : glm::vec4(1.0f);
    draw_centred(pen, font, at, p.letter, static_cast<float>(static_cast<int>(1.3f * r)), letter);
}

void MapArt::draw_icon(MapPen& pen, std::string_view icon, glm::vec2 at, float r, float alpha) {
    pen.disc(at, r + 2.0f, with_alpha(INK, alpha));
    pen.disc(at, r, with_alpha(PAPER, alpha));
    pictogram(Glyph{pen, at, 0.62f * r, alpha}, icon);
}

void MapArt::draw_centred(MapPen& pen, Font* font, glm::vec2 at, std::string_view s, float size, glm::vec4 color) {
    if (!font || size <= 0.0f) return;
    const float tw = font->measure(s, size);
    const float th = font->get_height(size);
    pen.text(font, at, 0.0f, {-tw * 0.5f, 0.32f * th}, s, size, color);
}
