#include "game/ui/map_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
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

// A disc drawn over the names (or under one, where a name would hide it), canvas pixels.
struct Disc {
    glm::vec2 c;
    float r;
};

// One place a street name may take: a label's geometry, the fields that clash reads first.
struct Spot {
    glm::vec2 lo{0.0f}, hi{0.0f};  // the bounds of its box
    glm::vec2 u{1.0f, 0.0f};       // its reading direction on the canvas
    float em = 0.0f;
    bool upright = false;  // along a canvas axis
    float cost = 0.0f;
    std::array<glm::vec2, 4> box{};
    glm::vec2 local_lo{0.0f}, local_hi{0.0f};  // the label's room in its turned frame
    glm::vec2 origin{0.0f}, baseline{0.0f};
    float angle = 0.0f;
    float size = 0.0f;
    const VillageStreet* street = nullptr;

    // Sets the box from the origin, the angle and the local room.
    void place() {
        const Transform2D at = Transform2D::translation(origin) * Transform2D::rotation(angle);
        box = {at.xform(local_lo), at.xform({local_hi.x, local_lo.y}), at.xform(local_hi),
               at.xform({local_lo.x, local_hi.y})};
        lo = hi = box[0];
        for (glm::vec2 p : box) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    bool covers(const Disc& d) const {
        if (d.c.x + d.r <= lo.x || d.c.x - d.r >= hi.x || d.c.y + d.r <= lo.y || d.c.y - d.r >= hi.y) return false;
        const glm::vec2 p = d.c - origin;
        const glm::vec2 l{glm::dot(p, u), glm::dot(p, glm::vec2(-u.y, u.x))};
        return glm::length(l - glm::clamp(l, local_lo, local_hi)) < d.r;
    }
};

// The planning of street names (MapArt::street_labels).
constexpr float NAME_STEP_EM = 0.5f;       // between the places a name is tried at along its piece
constexpr float NAME_PAST_COST = 0.5f;     // a place's cost per em the name hangs past its piece's ends
constexpr float NAME_WORTH = 10.0f;        // a name written
constexpr float NAME_KNOWN_WORTH = 10.0f;  // more for a street drawn full
constexpr double NAME_WORTH_PER_M = 24.0;  // and one more per this much street
constexpr float NAME_FIRST_WORTH = 4.0f;   // and up to this much more the earlier it comes in the file
constexpr float NAME_COST_WORTH = 0.2f;    // less this share of its place's cost
constexpr int NAME_MOVES_PER_NAME = 30;    // moves of the search, per name
constexpr size_t NAME_CHAIN_TRIES = 48;    // places tried per name in the last chains

// Two names clash when their boxes overlap, or when they lie on one line (parallel, their
// bands across it overlapping) with less than NAME_GAP_EM of the larger size between their
// ends: names end to end read as one.
bool clash(const Spot& a, const Spot& b) {
    const float gap = MapArt::NAME_GAP_EM * std::max(a.em, b.em);
    if (a.hi.x + gap <= b.lo.x || b.hi.x + gap <= a.lo.x || a.hi.y + gap <= b.lo.y || b.hi.y + gap <= a.lo.y)
        return false;
    const bool parallel = std::fabs(a.u.x * b.u.y - a.u.y * b.u.x) <= 1e-3f;
    if (a.upright && b.upright) {  // on a north-up map the bounds are the boxes
        const glm::vec2 grow = parallel ? glm::abs(a.u) * gap : glm::vec2(0.0f);
        constexpr float eps = 1e-3f;
        return a.lo.x - grow.x < b.hi.x - eps && b.lo.x < a.hi.x + grow.x - eps && a.lo.y - grow.y < b.hi.y - eps &&
               b.lo.y < a.hi.y + grow.y - eps;
    }
    if (!parallel) return boxes_overlap(a.box, b.box);
    std::array<glm::vec2, 4> longer = a.box;
    longer[0] -= a.u * gap;
    longer[3] -= a.u * gap;
    longer[1] += a.u * gap;
    longer[2] += a.u * gap;
    return boxes_overlap(longer, b.box);
}

// A name and direction with the street pieces that may carry it, and the place it took.
struct NameJob {
    std::vector<const VillageStreet*> pieces;
    std::vector<Spot> spots;
    float weight = 0.0f;  // what writing it is worth
    glm::vec2 lo{0.0f}, hi{0.0f};  // where its places reach, grown by the gap
    std::vector<size_t> near;      // the names whose places may clash with its own
    bool first = false;            // placed by the first pass in street order: kept from then on
    int at = -1;
};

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
    for (const StreetLabel& l : street_labels(map, xf, opt))
        pen.text(opt.font, l.origin, l.angle, l.baseline, l.text, l.size, with_alpha(INK, l.known ? 1.0f : 0.62f),
                 static_cast<float>(std::max(8, static_cast<int>(l.size) / 3)), PAPER);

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
    const Font& font = *opt.font;
    const float w = street_width(scale_of(xf));
    const std::set<std::string> known_set =
        opt.known ? std::set<std::string>(opt.known->begin(), opt.known->end()) : std::set<std::string>{};

    // What is drawn over the names, or is hidden under one: place icons, people, choice marks
    // as their discs, the caller's marks as boxes.
    std::vector<Disc> discs;
    for (const std::string& pid : map.place_ids) {
        const auto it = map.places.find(pid);
        if (it == map.places.end()) continue;
        if (opt.places && !listed(*opt.places, pid) && !opt.faint_places) continue;
        discs.push_back({xf.xform(to_f(it->second.pos)), opt.icon_px + 2.0f});
    }
    for (const MetMark& m : opt.met) discs.push_back({xf.xform(to_f(m.pos)), 0.8f * opt.icon_px + 2.5f});
    for (const MapPoint& q : opt.choices) discs.push_back({xf.xform(to_f(q)), 0.95f * w});

    // How far across a street the widest disc reaches from its centre line, and the widest
    // of the caller's marks too.
    float pin = 0.0f;
    for (const Disc& d : discs) pin = std::max(pin, d.r);
    float mark = pin;
    for (const auto& m : opt.marks)
        mark = std::max(mark, 0.5f * std::min(glm::length(m[1] - m[0]), glm::length(m[3] - m[0])));

    // Without a room, a name sticks out past the village's nodes no further than NAME_REACH_M
    // (or its middle place, if that is further), or slid names drift off the map.
    glm::vec2 village_lo{INFINITY}, village_hi{-INFINITY};
    for (const auto& [node, p] : map.nodes) {
        village_lo = glm::min(village_lo, xf.xform(to_f(p)));
        village_hi = glm::max(village_hi, xf.xform(to_f(p)));
    }
    auto sticks_out = [&](const Spot& s) {
        return glm::max(glm::max(village_lo - s.lo, s.hi - village_hi), glm::vec2(0.0f));
    };
    const float reach = static_cast<float>(NAME_REACH_M) * scale_of(xf);
    auto in_room = [&](const Spot& s, glm::vec2 middle_out) {
        if (opt.room) return glm::all(glm::greaterThanEqual(s.lo, (*opt.room)[0])) &&
                             glm::all(glm::lessThanEqual(s.hi, (*opt.room)[1]));
        return !glm::any(glm::greaterThan(sticks_out(s), glm::max(middle_out, glm::vec2(reach)) + 0.5f));
    };
    auto blocked = [&](const Spot& s) {
        for (const Disc& d : discs)
            if (s.covers(d)) return true;
        for (const auto& m : opt.marks)
            if (boxes_overlap(s.box, m)) return true;
        return false;
    };

    // Every name and direction once, in street order; its pieces in street order too.
    std::vector<NameJob> jobs;
    std::map<std::tuple<std::string, int, int>, size_t> job_of;
    for (const std::string& id : map.street_ids) {
        const VillageStreet* st = map.find_street(id);
        if (!st || !st->name || st->name->empty()) continue;
        const auto key = std::make_tuple(*st->name, st->dir.x, st->dir.y);
        auto [it, fresh] = job_of.try_emplace(key, jobs.size());
        if (fresh) jobs.emplace_back();
        NameJob& job = jobs[it->second];
        job.pieces.push_back(st);
        const bool known = !opt.known || known_set.count(id) > 0;
        job.weight = std::max(job.weight, NAME_WORTH + (known ? NAME_KNOWN_WORTH : 0.0f)) +
                     static_cast<float>(st->length / NAME_WORTH_PER_M);
    }
    for (size_t j = 0; j < jobs.size(); ++j)
        jobs[j].weight += NAME_FIRST_WORTH * (1.0f - static_cast<float>(j) / static_cast<float>(jobs.size()));

    // The places each name may take, cheapest first: the middle of its first piece above the
    // street; then slid along the piece, then its other side, then later pieces, and last a
    // smaller size, never below NAME_MIN_PX.
    constexpr float HALF = 3.14159265f;
    constexpr float QUARTER = 0.5f * HALF + 1e-4f;  // a street along the screen's y axis keeps its quarter turn
    std::vector<float> sizes{static_cast<float>(opt.px)};
    for (int s = opt.px - 2; s > NAME_MIN_PX; s -= 2) sizes.push_back(static_cast<float>(s));
    if (opt.px > NAME_MIN_PX) sizes.push_back(static_cast<float>(NAME_MIN_PX));
    for (NameJob& job : jobs) {
        for (size_t si = 0; si < sizes.size(); ++si) {
            const float size = sizes[si];
            const float pad = 0.5f * static_cast<float>(std::max(8, static_cast<int>(size) / 3));
            const float ascent = font.get_ascent(size), descent = font.get_descent(size);
            for (size_t pi = 0; pi < job.pieces.size(); ++pi) {
                const VillageStreet* st = job.pieces[pi];
                const glm::vec2 a = xf.xform(to_f(map.node_pos(st->from))), b = xf.xform(to_f(map.node_pos(st->to)));
                const float len = glm::length(b - a);
                if (!(len > 1e-4f)) continue;
                const glm::vec2 along = (b - a) / len;
                float angle = std::atan2(along.y, along.x);
                if (angle > QUARTER) angle -= HALF;
                else if (angle < -QUARTER) angle += HALF;
                const float tw = font.measure(*st->name, size);
                // Its centre stays on the piece.
                const float slack = 0.5f * len;
                const float step = std::max(2.0f, NAME_STEP_EM * size);
                const int steps = static_cast<int>(slack / step);
                // Beside the street as drawn, or a little further out, clear of a pin or of a
                // mark on the street's line: a short street with a pin at its middle has no
                // room otherwise. Above, below, then each further out.
                const float beside = 0.5f * w + 6.0f;
                const float offsets[6] = {-beside,
                                          beside + ascent,
                                          -std::max(beside, pin + descent + pad),
                                          std::max(beside, pin + pad) + ascent,
                                          -std::max(beside, mark + descent + pad),
                                          std::max(beside, mark + pad) + ascent};
                for (int side = 0; side < 6; ++side) {
                    if (side >= 2 && std::fabs(offsets[side] - offsets[side - 2]) < 0.5f) continue;
                    Spot s;
                    s.street = st;
                    s.angle = angle;
                    s.size = size;
                    s.baseline = {-0.5f * tw, offsets[side]};
                    s.local_lo = s.baseline + glm::vec2(-pad, -ascent - pad);
                    s.local_hi = s.baseline + glm::vec2(tw + pad, descent + pad);
                    s.u = {std::cos(angle), std::sin(angle)};
                    s.upright = std::fabs(s.u.x * s.u.y) < 1e-5f;
                    s.em = size;
                    glm::vec2 middle_out{0.0f};
                    for (int i = 0; i <= 2 * steps; ++i) {
                        const int k = (i + 1) / 2 * (i % 2 ? 1 : -1);  // 0, 1, -1, 2, -2, ...
                        const float t = step * static_cast<float>(k);
                        s.origin = (a + b) * 0.5f + along * t;
                        s.place();
                        if (k == 0) middle_out = sticks_out(s);
                        if (!in_room(s, middle_out) || blocked(s)) continue;
                        // A name hanging past its piece's ends lies across the junctions there.
                        const float past = std::max(0.0f, 0.5f * tw + std::fabs(t) - 0.5f * len);
                        s.cost = 2.0f * static_cast<float>(si) + 3.0f * static_cast<float>(pi) +
                                 static_cast<float>(side) + (slack > 0.0f ? std::fabs(t) / slack : 0.0f) +
                                 NAME_PAST_COST * past / size;
                        job.spots.push_back(s);
                    }
                }
            }
        }
        std::stable_sort(job.spots.begin(), job.spots.end(),
                         [](const Spot& p, const Spot& q) { return p.cost < q.cost; });
    }

    // The names whose places can clash at all: their places' bounds, grown by the gap, meet.
    for (NameJob& job : jobs) {
        job.lo = glm::vec2(INFINITY);
        job.hi = glm::vec2(-INFINITY);
        for (const Spot& s : job.spots) {
            job.lo = glm::min(job.lo, s.lo - NAME_GAP_EM * s.em);
            job.hi = glm::max(job.hi, s.hi + NAME_GAP_EM * s.em);
        }
    }
    for (size_t j = 0; j < jobs.size(); ++j)
        for (size_t o = 0; o < jobs.size(); ++o)
            if (o != j && glm::all(glm::lessThan(jobs[j].lo, jobs[o].hi)) && glm::all(glm::lessThan(jobs[o].lo, jobs[j].hi)))
                jobs[j].near.push_back(o);

    // Each name takes its cheapest place clear of the names already placed, in street order.
    auto clashes = [&](const Spot& s, size_t o) {
        return jobs[o].at >= 0 && clash(s, jobs[o].spots[static_cast<size_t>(jobs[o].at)]);
    };
    // The placed names that place n of name j would clash with.
    auto in_the_way = [&](size_t j, size_t n, std::vector<size_t>* out) {
        out->clear();
        for (size_t o : jobs[j].near)
            if (clashes(jobs[j].spots[n], o)) out->push_back(o);
    };
    auto take_cheapest = [&](size_t j) {
        // The name that stopped one place mostly stops the next: it is asked first.
        size_t last = jobs.size();
        for (size_t n = 0; n < jobs[j].spots.size(); ++n) {
            const Spot& s = jobs[j].spots[n];
            if (last < jobs.size() && clashes(s, last)) continue;
            last = jobs.size();
            for (size_t o : jobs[j].near)
                if (clashes(s, o)) {
                    last = o;
                    break;
                }
            if (last < jobs.size()) continue;
            jobs[j].at = static_cast<int>(n);
            return true;
        }
        return false;
    };
    for (size_t j = 0; j < jobs.size(); ++j) jobs[j].first = take_cheapest(j);

    // Then a seeded annealing search over the places, so a crowded map loses as few names as
    // it can: a move puts one name on another of its places, lifts the names it clashes with
    // and lets each of them take its cheapest free place again. A name is worth its weight (a
    // known street's and a long street's more) less a little of its place's cost.
    auto worth = [&](size_t j, int at) {
        return at < 0 ? 0.0f : jobs[j].weight - NAME_COST_WORTH * jobs[j].spots[static_cast<size_t>(at)].cost;
    };
    auto total = [&] {
        float sum = 0.0f;
        for (size_t j = 0; j < jobs.size(); ++j) sum += worth(j, jobs[j].at);
        return sum;
    };
    float now = total(), best_total = now;
    std::vector<int> best;
    for (const NameJob& job : jobs) best.push_back(job.at);
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    auto random01 = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return static_cast<float>(seed >> 40) / static_cast<float>(1ull << 24);
    };
    const bool any_left = std::any_of(jobs.begin(), jobs.end(), [](const NameJob& job) { return job.at < 0; });
    const int moves = any_left ? NAME_MOVES_PER_NAME * static_cast<int>(jobs.size()) : 0;
    std::vector<size_t> lifted, left, around;
    std::vector<int> before;
    for (int move = 0; move < moves; ++move) {
        const float temperature = 4.0f * std::pow(0.002f, static_cast<float>(move) / static_cast<float>(moves));
        // Half the moves go to a name left out, the others to its neighbours: moves far from
        // any name left out win nothing.
        left.clear();
        around.clear();
        for (size_t o = 0; o < jobs.size(); ++o)
            if (jobs[o].at < 0 && !jobs[o].spots.empty()) {
                left.push_back(o);
                around.insert(around.end(), jobs[o].near.begin(), jobs[o].near.end());
            }
        if (left.empty()) break;  // all written: nothing left to win
        const std::vector<size_t>& pool = random01() < 0.5f || around.empty() ? left : around;
        const size_t j = pool[std::min(pool.size() - 1, static_cast<size_t>(random01() * static_cast<float>(pool.size())))];
        if (jobs[j].spots.empty()) continue;
        // Cheap places are tried more often than dear ones.
        const float r = random01();
        const int n = static_cast<int>(std::min(jobs[j].spots.size() - 1,
                                                static_cast<size_t>(r * r * static_cast<float>(jobs[j].spots.size()))));
        if (n == jobs[j].at) continue;
        before.clear();
        for (const NameJob& job : jobs) before.push_back(job.at);
        in_the_way(j, static_cast<size_t>(n), &lifted);
        for (size_t o : lifted) jobs[o].at = -1;
        jobs[j].at = n;
        for (size_t o : lifted) take_cheapest(o);
        bool kept = true;
        for (size_t o : lifted) kept = kept && (jobs[o].at >= 0 || !jobs[o].first);
        const float next = total();
        if (kept && (next >= now || random01() < std::exp((next - now) / temperature))) {
            now = next;
            if (now > best_total + 1e-4f) {
                best_total = now;
                for (size_t o = 0; o < jobs.size(); ++o) best[o] = jobs[o].at;
            }
        } else {
            for (size_t o = 0; o < jobs.size(); ++o) jobs[o].at = before[o];
        }
    }
    for (size_t j = 0; j < jobs.size(); ++j) jobs[j].at = best[j];

    // Last, each name still left out tries its places once more, moving the one or two names
    // in the way, each of which may in turn move one more: chains the search rarely walks.
    std::vector<size_t> blocking;
    auto reinsert = [&](size_t o, size_t keep) {
        if (take_cheapest(o)) return true;
        const size_t tries = std::min<size_t>(jobs[o].spots.size(), NAME_CHAIN_TRIES);
        for (size_t n = 0; n < tries; ++n) {
            in_the_way(o, n, &blocking);
            if (blocking.size() != 1 || blocking[0] == keep) continue;
            const size_t in_way = blocking[0];
            const int was = jobs[in_way].at;
            jobs[in_way].at = -1;
            jobs[o].at = static_cast<int>(n);
            if (take_cheapest(in_way)) return true;
            jobs[o].at = -1;
            jobs[in_way].at = was;
        }
        return false;
    };
    for (size_t j = 0; j < jobs.size(); ++j) {
        if (jobs[j].at >= 0 || take_cheapest(j)) continue;
        const size_t tries = std::min<size_t>(jobs[j].spots.size(), NAME_CHAIN_TRIES);
        for (size_t n = 0; n < tries && jobs[j].at < 0; ++n) {
            in_the_way(j, n, &lifted);
            if (lifted.empty() || lifted.size() > 2) continue;
            before.clear();
            for (const NameJob& job : jobs) before.push_back(job.at);
            for (size_t o : lifted) jobs[o].at = -1;
            jobs[j].at = static_cast<int>(n);
            bool all = true;
            for (size_t o : lifted) all = all && reinsert(o, j);
            if (!all)
                for (size_t o = 0; o < jobs.size(); ++o) jobs[o].at = before[o];
        }
    }

    for (NameJob& job : jobs) {
        if (job.at < 0) continue;
        const Spot& s = job.spots[static_cast<size_t>(job.at)];
        placed.push_back({.street = s.street->id,
                          .text = *s.street->name,
                          .known = !opt.known || known_set.count(s.street->id) > 0,
                          .origin = s.origin,
                          .angle = s.angle,
                          .size = s.size,
                          .baseline = s.baseline,
                          .box = s.box});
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
