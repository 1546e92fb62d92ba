// The village map painter: known and faint streets, widths from the transform's scale, the
// garden lattice, the river band, street names, routes, places, people and the walker.
#include <gtest/gtest.h>

#include <cmath>

#include "game/ui/map_art.h"
#include "tests/game/ui/map_pen_recorder.h"
#include "tests/game/ui/ui_fixture.h"

namespace {

VillageMap cross() { return VillageMap::from_json(cross_village_json()); }

glm::vec4 alpha(glm::vec4 c, float a) { return {c.r, c.g, c.b, a}; }

bool near(glm::vec2 a, glm::vec2 b) { return glm::length(a - b) < 0.01f; }

// Lines drawn with exactly this width.
std::vector<PenOp> lines_of_width(const PenRecorder& pen, float w) {
    std::vector<PenOp> out;
    for (const PenOp& op : pen.of("line"))
        if (std::fabs(op.width - w) < 1e-4f) out.push_back(op);
    return out;
}

}  // namespace

TEST(MapArt, KnownStreetsAreFullAndTheRestFaint) {
    const VillageMap map = cross();
    const glm::vec4 faint = glm::mix(MapArt::PAPER, MapArt::FAINT_FILL, 0.5f);
    struct Case {
        std::optional<std::vector<std::string>> known;
        int full;  // of the five streets
    };
    const Case cases[] = {{std::nullopt, 5}, {std::vector<std::string>{}, 0}, {std::vector<std::string>{"east"}, 1}};
    for (const Case& c : cases) {
        PenRecorder pen;
        TownDrawOptions opt;
        opt.known = c.known;
        opt.names = true;
        opt.font = game_font().get();
        MapArt::draw_town(pen, map, Transform2D::scaling({2.0f, 2.0f}), opt);  // s 2: streets 18 px
        const auto casings = lines_of_width(pen, 22.0f);
        const auto fills = lines_of_width(pen, 18.0f);
        ASSERT_EQ(casings.size(), 5u);
        ASSERT_EQ(fills.size(), 5u);
        int full_casings = 0, full_fills = 0, faint_casings = 0, faint_fills = 0;
        for (const PenOp& op : casings) {
            full_casings += glm::length(op.color - MapArt::INK) < 0.01f;
            faint_casings += glm::length(op.color - alpha(MapArt::INK, 0.33f)) < 0.01f;
        }
        for (const PenOp& op : fills) {
            full_fills += glm::length(op.color - MapArt::PAPER) < 0.01f;
            faint_fills += glm::length(op.color - faint) < 0.01f;
        }
        EXPECT_EQ(full_casings, c.full);
        EXPECT_EQ(full_fills, c.full);
        EXPECT_EQ(faint_casings, 5 - c.full);
        EXPECT_EQ(faint_fills, 5 - c.full);
        for (const PenOp& t : pen.of("text"))
            EXPECT_NEAR(t.color.a, c.full == 5 || (c.full == 1 && t.points[0].x > 0.0f) ? 1.0f : 0.62f, 1e-4f)
                << t.text;
    }
}

TEST(MapArt, WidthsComeFromTheTransformsScaleInPixels) {
    const VillageMap map = cross();
    struct Case {
        Transform2D xf;
        float w, dash;
    };
    // s is the length of the x axis whatever the turn; streets stay 4 px at the least.
    const Case cases[] = {
        {Transform2D::scaling({0.2f, 0.2f}), 4.0f, 6.0f},
        {Transform2D::scaling({1.0f, 1.0f}), 9.0f, 10.0f},
        {Transform2D::rotation(0.7f) * Transform2D::scaling({2.0f, 2.0f}), 18.0f, 20.0f},
    };
    for (const Case& c : cases) {
        for (bool bold : {false, true}) {
            PenRecorder pen;
            TownDrawOptions opt;
            opt.options = {"north", "no_such_street"};
            opt.done = {{0, 100}, {0, 0}};
            opt.plan = {{0, 0}, {0, -50}, {50, -50}};
            opt.bold_plan = bold;
            opt.choices = {{0, 0}};
            MapArt::draw_town(pen, map, c.xf, opt);
            const float w = c.w;
            EXPECT_EQ(lines_of_width(pen, w + 4.0f).size(), 5u) << w;
            EXPECT_EQ(lines_of_width(pen, w).size(), 5u) << w;
            const auto offer = pen.of("line", alpha(MapArt::OPTION, 0.85f));
            ASSERT_EQ(offer.size(), 1u) << "a street the map lacks is skipped";
            EXPECT_NEAR(offer[0].width, 0.55f * w, 1e-4f);
            const auto done = pen.of("polyline", MapArt::ROUTE);
            ASSERT_EQ(done.size(), 1u);
            EXPECT_NEAR(done[0].width, std::max(3.0f, 0.45f * w), 1e-4f);
            const auto dashes = pen.of("dashed");
            ASSERT_EQ(dashes.size(), 2u);
            for (const PenOp& d : dashes) {
                EXPECT_NEAR(d.width, bold ? std::max(2.0f, 0.5f * w) : std::max(2.0f, 0.32f * w), 1e-4f);
                EXPECT_NEAR(d.dash, c.dash, 1e-4f);
                EXPECT_LT(glm::length(d.color - (bold ? alpha(MapArt::ROUTE, 0.85f) : MapArt::PLAN)), 0.01f);
            }
            const auto rims = pen.of("disc", MapArt::INK);
            ASSERT_FALSE(rims.empty());
            EXPECT_NEAR(rims[0].radius, 0.95f * w, 1e-4f) << "the choice mark";
            ASSERT_EQ(pen.of("disc", MapArt::OPTION).size(), 1u);
            EXPECT_NEAR(pen.of("disc", MapArt::OPTION)[0].radius, 0.95f * w - 3.0f, 1e-4f);
            EXPECT_TRUE(pen.of("text").empty()) << "no font, no texts";
        }
    }
}

TEST(MapArt, GardenBlocksFillTheNodeLatticeShrunkElevenMetres) {
    PenRecorder pen;
    MapArt::draw_town(pen, cross(), Transform2D{});
    // x lines -200, -100, 0, 100 and y lines -100, 0, 100 give 3 × 2 cells.
    const auto blocks = pen.of("polygon", MapArt::GARDEN);
    ASSERT_EQ(blocks.size(), 6u);
    EXPECT_TRUE(near(blocks[0].points[0], {-189, -89}));
    EXPECT_TRUE(near(blocks[0].points[2], {-111, -11}));

    auto gardens_of = [](std::vector<std::pair<double, double>> nodes) {
        OrderedDict j = {{"nodes", OrderedDict::object()}, {"streets", OrderedDict::array()}};
        int i = 0;
        for (auto [x, y] : nodes) j["nodes"]["n" + std::to_string(i++)] = {{"x", x}, {"y", y}};
        PenRecorder p;
        MapArt::draw_town(p, VillageMap::from_json(j), Transform2D::rotation(1.0f));
        return p.of("polygon", MapArt::GARDEN).size();
    };
    EXPECT_EQ(gardens_of({{0, 0}, {0, 50}, {0, 100}}), 0u) << "one x value";
    EXPECT_EQ(gardens_of({{0, 0}, {22, 100}}), 0u) << "22 m across";
    EXPECT_EQ(gardens_of({{0, 0}, {23, 100}}), 1u);
    EXPECT_EQ(gardens_of({{0, 0}, {50, 0}, {50, 100}}), 1u) << "a cell no street bounds counts too";
}

TEST(MapArt, RiverBandLiesTwentyMetresLeftAndRunsOnPastOpenEnds) {
    // "r" runs north from an open end (one street) into a three-way node.
    const OrderedDict j = {
        {"nodes", {{"a", {{"x", 0}, {"y", 0}}}, {"b", {{"x", 0}, {"y", -100}}}, {"c", {{"x", 100}, {"y", -100}}},
                   {"d", {{"x", -100}, {"y", -100}}}}},
        {"streets",
         {{{"id", "r"}, {"from", "a"}, {"to", "b"}, {"theme", "river"}},
          {{"id", "x"}, {"from", "b"}, {"to", "c"}},
          {{"id", "y"}, {"from", "b"}, {"to", "d"}, {"theme", "river"}}}}};
    PenRecorder pen;
    MapArt::draw_town(pen, VillageMap::from_json(j), Transform2D::scaling({2.0f, 2.0f}));
    const auto bands = pen.of("line", MapArt::WATER);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_NEAR(bands[0].width, 52.0f, 1e-4f);
    // Walking north the left is west: x -20; the open south end runs on to y 40; b stays.
    EXPECT_TRUE(near(bands[0].points[0], glm::vec2(-20, 40) * 2.0f));
    EXPECT_TRUE(near(bands[0].points[1], glm::vec2(-20, -100) * 2.0f));
    // "y" runs west from b (kept) to d, an open end pushed 40 m on; its left is south.
    EXPECT_TRUE(near(bands[1].points[0], glm::vec2(0, -80) * 2.0f));
    EXPECT_TRUE(near(bands[1].points[1], glm::vec2(-140, -80) * 2.0f));
    const glm::vec4 bank{MapArt::WATER.r * 0.75f, MapArt::WATER.g * 0.75f, MapArt::WATER.b * 0.75f, 1.0f};
    const auto banks = pen.of("line", bank);
    ASSERT_EQ(banks.size(), 4u);
    EXPECT_NEAR(banks[0].width, 2.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(banks[0].points[0].x - banks[1].points[0].x), 52.0f, 1e-3f) << "13 m either side";
}

TEST(MapArt, StreetNamesOncePerNameAndDirectionAndNeverUpsideDown) {
    Font* font = game_font().get();
    ASSERT_NE(font, nullptr);
    PenRecorder pen;
    TownDrawOptions opt;
    opt.names = true;
    opt.font = font;
    opt.px = 44;
    // 4 px a metre: every name fits the middle of its piece.
    const Transform2D xf = Transform2D::scaling({4.0f, 4.0f});
    MapArt::draw_town(pen, cross(), xf, opt);
    // far_west repeats "ул. Ленина" westward: only "west" carries it; "east" runs the other way.
    EXPECT_EQ(pen.texts(), (std::vector<std::string>{"ул. Садовая", "ул. Ленина", "ул. Ленина", "ул. Мира"}));
    const auto labels = pen.of("text");
    const PenOp& west = labels[1];
    EXPECT_TRUE(near(west.points[0], {-200, 0})) << "the middle of its segment";
    EXPECT_NEAR(std::cos(west.angle), 1.0f, 1e-4f) << "a westward street reads left to right";
    EXPECT_NEAR(labels[2].angle, 0.0f, 1e-4f);
    EXPECT_NEAR(labels[3].angle, -1.5707963f, 1e-4f) << "northward: a quarter turn is kept";
    const float w = MapArt::street_width(4.0f);
    EXPECT_NEAR(west.baseline.y, -(w * 0.5f + 6.0f), 1e-4f);
    EXPECT_NEAR(west.baseline.x, -0.5f * font->measure("ул. Ленина", 44.0f), 1e-3f);
    EXPECT_NEAR(west.outline, 14.0f, 1e-4f) << "max(8, 44 / 3)";
    EXPECT_EQ(west.size, 44.0f);

    PenRecorder no_font;
    opt.font = nullptr;
    MapArt::draw_town(no_font, cross(), xf, opt);
    EXPECT_TRUE(no_font.of("text").empty());
}

TEST(MapArt, ANameThatWouldOverlapSlidesAlongItsStreetOrTakesItsOtherSide) {
    // Two eastward streets 10 px apart: the lower one's name cannot sit at its middle.
    const OrderedDict j = {
        {"nodes", {{"a", {{"x", 0}, {"y", 0}}}, {"b", {{"x", 400}, {"y", 0}}}, {"c", {{"x", 0}, {"y", 10}}},
                   {"d", {{"x", 400}, {"y", 10}}}, {"e", {{"x", 800}, {"y", 10}}}}},
        {"streets",
         {{{"id", "top"}, {"from", "a"}, {"to", "b"}, {"name", "ул. Верхняя"}},
          {{"id", "low"}, {"from", "c"}, {"to", "d"}, {"name", "ул. Нижняя"}},
          {{"id", "low2"}, {"from", "d"}, {"to", "e"}, {"name", "ул. Нижняя"}}}}};
    const VillageMap map = VillageMap::from_json(j);
    TownDrawOptions opt;
    opt.names = true;
    opt.font = game_font().get();
    struct Case {
        int px;
        const char* low_street;  // the piece that carries "ул. Нижняя"
        float min_x, max_x;      // where on it
    };
    const Case cases[] = {
        // No room above "low" short of sliding it off the end of its piece: under it, at its middle.
        {26, "low", 199.0f, 201.0f},
        {44, "low", 199.0f, 201.0f},
    };
    for (const Case& c : cases) {
        opt.px = c.px;
        const auto labels = MapArt::street_labels(map, Transform2D{}, opt);
        ASSERT_EQ(labels.size(), 2u) << c.px;
        EXPECT_EQ(labels[0].street, "top");
        EXPECT_TRUE(near(labels[0].origin, {200, 0})) << "the first comer keeps the middle";
        EXPECT_EQ(labels[1].street, c.low_street) << c.px;
        EXPECT_NEAR(labels[1].origin.y, 10.0f, 1e-3f) << "on its street's line";
        EXPECT_GT(labels[1].baseline.y, 0.0f) << "the other side of its street";
        EXPECT_GT(labels[1].origin.x, c.min_x) << c.px;
        EXPECT_LT(labels[1].origin.x, c.max_x) << c.px;
        // The boxes hold the letters and lie apart.
        const auto& t = labels[0].box;
        const auto& b = labels[1].box;
        const bool apart = b[0].x >= t[1].x || b[1].x <= t[0].x || b[0].y >= t[2].y || b[2].y <= t[0].y;
        EXPECT_TRUE(apart) << c.px;
        EXPECT_GT(t[1].x - t[0].x, opt.font->measure("ул. Верхняя", static_cast<float>(c.px)));
    }
}

// Names of two streets on one line, each at the middle of its piece, would nearly touch and
// read as one name: the second keeps an em clear along the line or takes the other side.
TEST(MapArt, NamesOnOneLineKeepAnEmBetweenThem) {
    for (const float length : {160.0f, 220.0f, 400.0f}) {
        const OrderedDict j = {
            {"nodes", {{"a", {{"x", 0}, {"y", 0}}}, {"b", {{"x", length}, {"y", 0}}}, {"c", {{"x", 2 * length}, {"y", 0}}}}},
            {"streets",
             {{{"id", "one"}, {"from", "a"}, {"to", "b"}, {"name", "ул. Гаражная"}},
              {{"id", "two"}, {"from", "b"}, {"to", "c"}, {"name", "ул. Школьная"}}}}};
        const VillageMap map = VillageMap::from_json(j);
        TownDrawOptions opt;
        opt.names = true;
        opt.font = game_font().get();
        opt.px = 30;
        const auto labels = MapArt::street_labels(map, Transform2D{}, opt);
        ASSERT_EQ(labels.size(), 2u) << length;
        const auto span = [](const StreetLabel& l) {
            float lo = INFINITY, hi = -INFINITY;
            for (glm::vec2 p : l.box) {
                lo = std::min(lo, p.x);
                hi = std::max(hi, p.x);
            }
            return std::pair{lo, hi};
        };
        if ((labels[0].baseline.y > 0.0f) != (labels[1].baseline.y > 0.0f)) continue;  // across the street from each other
        EXPECT_GE(span(labels[1]).first - span(labels[0]).second, MapArt::NAME_GAP_EM * 30.0f - 0.01f) << length;
    }
}

// A place icon, or a mark the caller draws (the page's walker, its word "Дом"), where a name
// would sit: the name slides clear of it along its street; on a street too short to slide it,
// it stands a little further out, clear of an icon on the street's line; a mark too tall for
// that leaves it unwritten rather than hidden.
TEST(MapArt, ANameKeepsClearOfIconsAndMarksWhereItsStreetHasRoom) {
    struct Case {
        float length;  // of the street, px
        bool mark;     // the obstacle is a caller's mark, not a place icon
        bool written;  // the name is written
        bool clear;    // and ends clear of the obstacle
    };
    for (const Case& c : {Case{600.0f, false, true, true}, Case{150.0f, false, true, true},
                          Case{600.0f, true, true, true}, Case{150.0f, true, false, false}}) {
        OrderedDict j = {{"nodes", {{"a", {{"x", 0}, {"y", 0}}}, {"b", {{"x", c.length}, {"y", 0}}}}},
                         {"streets", {{{"id", "main"}, {"from", "a"}, {"to", "b"}, {"name", "ул. Садовая"}}}}};
        if (!c.mark)
            j["places"] = OrderedDict::array(
                {OrderedDict{{"id", "kiosk"}, {"street", "main"}, {"at", c.length * 0.5f}, {"icon", "kiosk"}}});
        const VillageMap map = VillageMap::from_json(j);
        ASSERT_EQ(map.place_ids.size(), c.mark ? 0u : 1u);
        TownDrawOptions opt;
        opt.names = true;
        opt.font = game_font().get();
        opt.px = 26;
        opt.icon_px = 22.0f;
        const glm::vec2 icon = c.mark ? glm::vec2(0.5f * c.length, 0.0f)
                                      : glm::vec2(static_cast<float>(map.places.at("kiosk").pos.x),
                                                  static_cast<float>(map.places.at("kiosk").pos.y));
        // Taller than the icon: a mark across the street's both sides.
        const float r = opt.icon_px, ry = c.mark ? 3.0f * r : r;
        if (c.mark) opt.marks.push_back({icon + glm::vec2(-r, -ry), icon + glm::vec2(r, -ry), icon + glm::vec2(r, ry), icon + glm::vec2(-r, ry)});
        const auto labels = MapArt::street_labels(map, Transform2D{}, opt);
        ASSERT_EQ(labels.size(), c.written ? 1u : 0u) << c.length << (c.mark ? " mark" : " icon");
        if (!c.written) continue;
        glm::vec2 lo{INFINITY}, hi{-INFINITY};
        for (glm::vec2 p : labels[0].box) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        const bool apart = hi.x <= icon.x - r || lo.x >= icon.x + r || hi.y <= icon.y - ry || lo.y >= icon.y + ry;
        EXPECT_EQ(apart, c.clear) << c.length << (c.mark ? " mark" : " icon");
    }
}

TEST(MapArt, RoutesOfOnePointDrawNothing) {
    PenRecorder pen;
    TownDrawOptions opt;
    opt.done = {{0, 0}};
    opt.plan = {{0, 0}};
    MapArt::draw_town(pen, cross(), Transform2D{}, opt);
    EXPECT_TRUE(pen.of("polyline").empty());
    EXPECT_TRUE(pen.of("dashed").empty());
}

TEST(MapArt, PlacesNotSeenAreFaintOrLeftOut) {
    const VillageMap map = cross();
    struct Case {
        std::optional<std::vector<std::string>> places;
        bool faint_places;
        std::vector<float> alphas;  // of the place rims, in file order
    };
    const Case cases[] = {
        {std::nullopt, true, {1.0f, 1.0f, 1.0f}},
        {std::vector<std::string>{"kiosk"}, true, {0.35f, 1.0f, 0.35f}},
        {std::vector<std::string>{"kiosk"}, false, {1.0f}},
    };
    for (const Case& c : cases) {
        PenRecorder pen;
        TownDrawOptions opt;
        opt.places = c.places;
        opt.faint_places = c.faint_places;
        opt.icon_px = 20.0f;
        MapArt::draw_town(pen, map, Transform2D{}, opt);
        std::vector<float> rims;
        for (const PenOp& d : pen.of("disc"))
            if (std::fabs(d.radius - 22.0f) < 1e-4f) rims.push_back(d.color.a);
        ASSERT_EQ(rims.size(), c.alphas.size());
        for (size_t i = 0; i < rims.size(); ++i) EXPECT_NEAR(rims[i], c.alphas[i], 1e-4f);
    }
    // An icon outside the table gets one small ink dot inside its paper disc.
    PenRecorder pen;
    MapArt::draw_icon(pen, "nothing_known", {10, 10}, 20.0f, 0.5f);
    ASSERT_EQ(pen.ops.size(), 3u);
    EXPECT_NEAR(pen.ops[2].radius, 0.4f * 0.62f * 20.0f, 1e-4f);
    EXPECT_LT(glm::length(pen.ops[2].color - alpha(MapArt::INK, 0.5f)), 0.01f);
    // Every known icon draws a pictogram over its ground, every colour at the alpha.
    for (const char* icon : MapArt::ICONS) {
        PenRecorder p;
        MapArt::draw_icon(p, icon, {0, 0}, 20.0f, 0.35f);
        EXPECT_GT(p.ops.size(), 3u) << icon;
        for (const PenOp& op : p.ops) EXPECT_LE(op.color.a, 0.35f + 1e-4f) << icon;
    }
}

TEST(MapArt, PeopleMarksByEncounterId) {
    Font* font = game_font().get();
    struct Case {
        const char* who;
        const char* letter;
        glm::vec4 disc;
        glm::vec4 ink;
    };
    const Case cases[] = {
        {"kiosk", "З", {0.85f, 0.45f, 0.2f, 1.0f}, glm::vec4(1.0f)},
        {"geese", "Г", {0.95f, 0.95f, 0.9f, 1.0f}, MapArt::INK},
        {"stranger", "?", {0.6f, 0.6f, 0.6f, 1.0f}, glm::vec4(1.0f)},
    };
    for (const Case& c : cases) {
        PenRecorder pen;
        MapArt::draw_person(pen, c.who, {50, 50}, 16.0f, font);
        ASSERT_EQ(pen.ops.size(), 3u) << c.who;
        EXPECT_NEAR(pen.ops[0].radius, 18.5f, 1e-4f);
        EXPECT_LT(glm::length(pen.ops[1].color - c.disc), 0.01f) << c.who;
        EXPECT_EQ(pen.ops[2].text, c.letter);
        EXPECT_EQ(pen.ops[2].size, 20.0f) << "int(1.3 r)";
        EXPECT_LT(glm::length(pen.ops[2].color - c.ink), 0.01f) << c.who;
        EXPECT_NEAR(pen.ops[2].baseline.y, 0.32f * font->get_height(20.0f), 1e-4f);
    }
    PenRecorder no_font;
    MapArt::draw_person(no_font, "kiosk", {0, 0}, 16.0f, nullptr);
    EXPECT_EQ(no_font.ops.size(), 2u) << "the discs stay without a font";
}

TEST(MapArt, WalkerDartPointsByItsAngleClockwise) {
    PenRecorder pen;
    MapArt::draw_walker(pen, {100, 100}, 1.5707963f, 10.0f);
    const auto darts = pen.of("polygon");
    ASSERT_EQ(darts.size(), 2u);
    EXPECT_LT(glm::length(darts[0].color - MapArt::INK), 0.01f) << "the rim first";
    EXPECT_LT(glm::length(darts[1].color - MapArt::ROUTE), 0.01f);
    EXPECT_TRUE(near(darts[1].points[0], {110, 100})) << "a quarter turn points the tip east";
    EXPECT_TRUE(near(darts[0].points[0], {112.8f, 100})) << "the rim is 1.28 times the dart";
    EXPECT_TRUE(near(darts[1].points[2], {96.5f, 100})) << "the notch";
}

TEST(MapArt, AnEmptyMapDrawsNothing) {
    PenRecorder pen;
    TownDrawOptions opt;
    opt.names = true;
    opt.font = game_font().get();
    MapArt::draw_town(pen, VillageMap{}, Transform2D{}, opt);
    EXPECT_TRUE(pen.ops.empty());
}
