// The village's junction and landmark chunks: what a junction holds for each shape of node (arms,
// closed mouths and their themes, corners and plates, the river), the geometry that has to meet
// the streets' own chunks (fence lines, wires, the lamp), the name plates' labels, and the five
// landmark chunks.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/run/village_map.h"
#include "game/world/street.h"

namespace {

struct StreetDef {
    const char* id;
    const char* from;
    const char* to;
    const char* theme;
    const char* name = nullptr;
};

// A junction "x" at the origin with neighbours "n", "e", "s", "w" 48 m away; the streets given
// in file order.
VillageMap cross_village(const std::vector<StreetDef>& defs) {
    OrderedDict nodes = {{"x", {{"x", 0}, {"y", 0}}},
                         {"n", {{"x", 0}, {"y", -48}}},
                         {"e", {{"x", 48}, {"y", 0}}},
                         {"s", {{"x", 0}, {"y", 48}}},
                         {"w", {{"x", -48}, {"y", 0}}}};
    OrderedDict streets = OrderedDict::array();
    for (const StreetDef& d : defs) {
        OrderedDict s = {{"id", d.id}, {"from", d.from}, {"to", d.to}, {"theme", d.theme}};
        if (d.name) s["name"] = d.name;
        streets.push_back(s);
    }
    return VillageMap::from_json({{"nodes", nodes}, {"streets", streets}});
}

const Street::JunctionPlan::Arm& arm_of(const Street::JunctionPlan& p, const std::string& key) {
    for (const auto& a : p.arms)
        if (a.key == key) return a;
    static const Street::JunctionPlan::Arm none;
    return none;
}

bool same_colour(const glm::vec4& a, const glm::vec4& b) { return glm::length(a - b) < 1e-4f; }

int vertices_coloured(const MeshKit& k, const glm::vec4& colour) {
    int n = 0;
    for (const glm::vec4& c : k.data().colors) n += same_colour(c, colour);
    return n;
}

const glm::vec4 plate_blue{0.16f, 0.3f, 0.62f, 1.0f};

TEST(StreetJunction, PlansForEveryShapeOfNode) {
    struct ArmWant {
        const char* key;
        const char* theme;  // "" for an open gap
        bool fence_left, fence_right, closed;
    };
    struct CornerWant {
        bool skipped;
        const char* theme;
        const char* plate1;
        const char* plate2;
    };
    struct Case {
        const char* name;
        std::vector<StreetDef> streets;
        ArmWant arms[4];
        CornerWant corners[4];  // n–e, e–s, s–w, w–n
        const char* lamp;
    };
    const Case cases[] = {
        {"four dacha streets",
         {{"sn", "x", "n", "dacha"}, {"se", "x", "e", "dacha"}, {"ss", "s", "x", "dacha"}, {"sw", "w", "x", "dacha"}},
         {{"n", "dacha", true, true, false}, {"e", "dacha", true, true, false},
          {"s", "dacha", true, true, false}, {"w", "dacha", true, true, false}},
         {{false, "dacha", "sn", "se"}, {false, "dacha", "se", "ss"}, {false, "dacha", "ss", "sw"},
          {false, "dacha", "sw", "sn"}},
         "n"},
        // The west mouth takes the theme of the last street across it in the map's order (the
        // north one, though the south one is listed first); corners take their second key's.
        {"a T with the west closed",
         {{"ts", "s", "x", "garages"}, {"tn", "x", "n", "construction"}, {"te", "x", "e", "dacha"}},
         {{"n", "construction", true, true, false}, {"e", "dacha", true, true, false},
          {"s", "garages", true, true, false}, {"w", "construction", false, false, true}},
         {{false, "dacha", "tn", "te"}, {false, "garages", "te", "ts"}, {false, "garages", "ts", ""},
          {false, "construction", "tn", ""}},
         "n"},
        {"a dead end",
         {{"de", "e", "x", "garages"}},
         {{"n", "garages", false, false, true}, {"e", "garages", true, true, false},
          {"s", "garages", false, false, true}, {"w", "garages", false, false, true}},
         {{false, "garages", "de", ""}, {false, "garages", "de", ""}, {false, "dacha", "", ""},
          {false, "dacha", "", ""}},
         "e"},
        // North-running river through the node, its water to the west, a lane to the east.
        {"a river running through",
         {{"ra", "s", "x", "river"}, {"rb", "x", "n", "river"}, {"land", "x", "e", "dacha"}},
         {{"n", "river", false, false, false}, {"e", "dacha", true, true, false},
          {"s", "river", false, false, false}, {"w", "", false, false, false}},
         {{false, "dacha", "rb", "land"}, {false, "dacha", "land", "ra"}, {true, "", "", ""}, {true, "", "", ""}},
         "n"},
        {"a river ending here",
         {{"re", "s", "x", "river"}, {"land", "x", "e", "garages"}},
         {{"n", "", false, false, false}, {"e", "garages", true, true, false},
          {"s", "river", false, false, false}, {"w", "", false, false, false}},
         {{false, "garages", "land", ""}, {false, "garages", "land", "re"}, {true, "", "", ""}, {true, "", "", ""}},
         "e"},
        // East-running river, water to the north: only the land-side mouth closes, in river.
        {"a river as the only arm",
         {{"ro", "x", "e", "river"}},
         {{"n", "", false, false, false}, {"e", "river", false, false, false},
          {"s", "river", false, false, true}, {"w", "", false, false, false}},
         {{true, "", "", ""}, {false, "dacha", "ro", ""}, {false, "dacha", "", ""}, {true, "", "", ""}},
         "e"},
        // The first river in n, e, s, w order (the north one) shapes the crossing; the east one
        // gets no bank and no fence.
        {"two river arms at a right angle",
         {{"r1", "x", "e", "river"}, {"r2", "x", "n", "river"}},
         {{"n", "river", false, false, false}, {"e", "river", false, false, false},
          {"s", "", false, false, false}, {"w", "", false, false, false}},
         {{false, "dacha", "r2", "r1"}, {false, "dacha", "r1", ""}, {true, "", "", ""}, {true, "", "", ""}},
         "n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VillageMap map = cross_village(c.streets);
        Street s;
        s.set_village(&map);
        const Street::JunctionPlan plan = s.plan_junction("x");
        for (const ArmWant& want : c.arms) {
            SCOPED_TRACE(want.key);
            const auto& a = arm_of(plan, want.key);
            EXPECT_EQ(a.theme, want.theme);
            EXPECT_EQ(a.fence[0], want.fence_left);
            EXPECT_EQ(a.fence[1], want.fence_right);
            EXPECT_EQ(a.closed, want.closed);
        }
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(plan.corners[i].k1 + plan.corners[i].k2);
            EXPECT_EQ(plan.corners[i].skipped, c.corners[i].skipped);
            EXPECT_EQ(plan.corners[i].theme, c.corners[i].theme);
            EXPECT_EQ(plan.corners[i].plate1, c.corners[i].plate1);
            EXPECT_EQ(plan.corners[i].plate2, c.corners[i].plate2);
        }
        EXPECT_EQ(plan.lamp_key, c.lamp);
    }

    // The right-angle pair: the first river in n, e, s, w order shapes the crossing.
    const VillageMap bend = cross_village({{"r1", "x", "e", "river"}, {"r2", "x", "n", "river"}});
    Street s;
    s.set_village(&bend);
    const Street::JunctionPlan plan = s.plan_junction("x");
    EXPECT_EQ(plan.river_dir, glm::vec3(0, 0, -1));
    EXPECT_EQ(plan.water, glm::vec3(-1, 0, 0));
    // A node the map lacks: four closed dacha mouths, no plate and no lamp.
    const Street::JunctionPlan lost = s.plan_junction("nowhere");
    for (const auto& a : lost.arms) EXPECT_TRUE(a.closed && a.theme == "dacha");
    for (const auto& corner : lost.corners) EXPECT_TRUE(corner.plate1.empty() && corner.theme == "dacha");
    EXPECT_TRUE(lost.lamp_key.empty());
}

TEST(StreetJunction, GeometryMeetsTheStreetsOwnChunks) {
    const VillageMap map = cross_village(
        {{"sn", "x", "n", "garages"}, {"se", "x", "e", "dacha"}, {"ss", "s", "x", "dacha"}, {"sw", "w", "x", "dacha"}});
    Street s;
    s.set_village(&map);
    MeshKit k;
    s.build_junction_kit("x", k);
    EXPECT_EQ(s.get_base(), Transform3D());
    MeshKit again;
    s.build_junction_kit("x", again);
    EXPECT_EQ(again.data().positions, k.data().positions);

    // Eight plates, on four posts.
    EXPECT_EQ(vertices_coloured(k, plate_blue), 8 * 6);
    // One lamp, on the north arm's pole: the node is that street's from end, so the pole stands
    // 3.05 m east of the arm and the lamp 1 m back toward it.
    glm::vec3 lamp(0.0f);
    int lamp_vertices = 0;
    for (size_t i = 0; i < k.data().uv0.size(); ++i)
        if (k.data().uv0[i].x == static_cast<float>(Street::KIND_LAMP)) {
            lamp += k.data().positions[i];
            ++lamp_vertices;
        }
    ASSERT_EQ(lamp_vertices, 3 * (7 + 5 * (2 * 3 - 2)));
    lamp /= static_cast<float>(lamp_vertices);
    EXPECT_NEAR(lamp.x, 2.05f, 0.05f);
    EXPECT_NEAR(lamp.z, -11.25f, 0.05f);
    EXPECT_NEAR(lamp.y, 5.82f, 0.1f);
    // Wires end on every edge where the street's own wires do: 3.05 ± 0.5 m to the right of its
    // from–to direction, 5.86 m up.
    const struct {
        glm::vec3 end;
    } wire_ends[] = {{{3.55f, 5.86f, -16.0f}}, {{2.55f, 5.86f, -16.0f}},  // sn leaves north
                     {{8.0f, 5.86f, -8.0f + 3.55f}},                        // se leaves east
                     {{3.55f, 5.86f, 0.0f}},                                // ss arrives from the south
                     {{-8.0f, 5.86f, -8.0f + 3.55f}}};                      // sw arrives from the west
    for (const auto& w : wire_ends) {
        float best = 1e9f;
        for (const glm::vec3& p : k.data().positions) best = std::fmin(best, glm::length(p - w.end));
        EXPECT_LT(best, 0.05f) << w.end.x << " " << w.end.z;
    }
    // The garage arm's concrete fence stands on the 2.6 m lines, not 2.65 m as on its own chunks.
    float widest = 0.0f, narrowest = 1e9f;
    for (const glm::vec3& p : k.data().positions)
        if (p.z < -11.0f && p.z > -15.6f && p.y > 0.5f && p.y < 2.2f && std::fabs(p.x) > 2.3f && std::fabs(p.x) < 2.8f) {
            widest = std::fmax(widest, std::fabs(p.x));
            narrowest = std::fmin(narrowest, std::fabs(p.x));
        }
    EXPECT_LT(widest, 2.685f);  // a panel's slight turn included; 2.7 and more on its own chunks
    EXPECT_GT(narrowest, 2.4f);
    // The closed mouths' fences stand across the square only where a street is missing.
    const auto fence_across_west_mouth = [](const MeshKit& kit) {
        for (const glm::vec3& p : kit.data().positions)
            if (std::fabs(p.x + 2.6f) < 0.2f && p.z < -5.8f && p.z > -10.2f && p.y > 0.3f && p.y < 1.2f) return true;
        return false;
    };
    EXPECT_FALSE(fence_across_west_mouth(k));
    const VillageMap tee = cross_village({{"sn", "x", "n", "dacha"}, {"se", "x", "e", "dacha"}, {"ss", "s", "x", "dacha"}});
    s.set_village(&tee);
    MeshKit closed;
    s.build_junction_kit("x", closed);
    EXPECT_TRUE(fence_across_west_mouth(closed));
}

TEST(StreetJunction, RiverBanksRunOnPastAnEnd) {
    Street s;
    // One bank piece's open water, measured on its own.
    MeshKit one;
    Random rng(3);
    s._river_bank(one, rng, 0);
    int per_piece = 0;
    for (const glm::vec2& f : one.data().uv0) per_piece += f == glm::vec2(Street::KIND_WATER, 0.55f);
    ASSERT_GT(per_piece, 0);
    struct Case {
        std::vector<StreetDef> streets;
        int pieces;
    };
    const Case cases[] = {
        {{{"ra", "s", "x", "river"}, {"rb", "x", "n", "river"}}, 1},
        {{{"re", "s", "x", "river"}, {"land", "x", "e", "dacha"}}, 3},
        {{{"ro", "x", "e", "river"}}, 3},
    };
    for (const Case& c : cases) {
        const VillageMap map = cross_village(c.streets);
        s.set_village(&map);
        MeshKit k;
        s.build_junction_kit("x", k);
        int water = 0;
        for (const glm::vec2& f : k.data().uv0) water += f == glm::vec2(Street::KIND_WATER, 0.55f);
        EXPECT_EQ(water, c.pieces * per_piece) << c.streets[0].id;
        EXPECT_EQ(s.get_base(), Transform3D());
    }
}

// A river coming down from the north that turns west at "x": its water east, then south, both on
// the outside of the bend, as at the shipped map's bends.
TEST(StreetJunction, RiverTurnsRoundABend) {
    const VillageMap map = cross_village({{"down", "n", "x", "river"}, {"west", "x", "w", "river"}});
    Street s;
    s.set_village(&map);
    const Street::JunctionPlan plan = s.plan_junction("x");
    EXPECT_EQ(plan.water, glm::vec3(1, 0, 0));
    EXPECT_EQ(plan.bend_water, glm::vec3(0, 0, 1));
    for (const auto& corner : plan.corners) EXPECT_EQ(corner.skipped, corner.k1 != "w") << corner.k1 << corner.k2;

    // Map points (x east, y south of the node): the second river's water inside and below the
    // square, the outer corner, and both rivers beside the square; then the land and the paths.
    const glm::vec2 wet[] = {{-4, 20}, {-6, 6}, {6, 6}, {30, 30}, {60, 60}, {20, -4}, {-20, 10}};
    const glm::vec2 dry[] = {{-5, -5}, {0, 0}, {0, -20}, {-20, 0}, {-2, 2}, {2, -2}};
    const std::vector<glm::vec4> rects = s.village_water();
    const auto in_rects = [&rects](const glm::vec2& p) {
        for (const glm::vec4& r : rects)
            if (p.x >= r.x && p.x <= r.z && p.y >= r.y && p.y <= r.w) return true;
        return false;
    };
    for (const glm::vec2& p : wet) EXPECT_TRUE(in_rects(p)) << "grass in the water at " << p.x << " " << p.y;
    for (const glm::vec2& p : dry) EXPECT_FALSE(in_rects(p)) << "no grass on land at " << p.x << " " << p.y;

    // The junction's own water covers the points of the square and the bend beyond it (the
    // junction frame's centre is (0, 0, -8), +z south).
    MeshKit k;
    s.build_junction_kit("x", k);
    EXPECT_EQ(s.get_base(), Transform3D());
    const auto& pos = k.data().positions;
    const auto& flag = k.data().uv0;
    const auto open_water = [&](const glm::vec2& p) {
        const auto side = [](glm::vec2 a, glm::vec2 b, glm::vec2 c) {
            return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        };
        for (size_t i = 0; i + 2 < pos.size(); i += 3) {
            if (flag[i] != glm::vec2(Street::KIND_WATER, 0.55f)) continue;
            const auto flat = [&](size_t v) { return glm::vec2(pos[v].x, pos[v].z + 8.0f); };
            const glm::vec2 a = flat(i), b = flat(i + 1), c = flat(i + 2);
            const float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
            if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return true;
        }
        return false;
    };
    for (const glm::vec2& p : {glm::vec2(-4, 20), glm::vec2(-6, 6), glm::vec2(6, 6), glm::vec2(30, 30),
                               glm::vec2(60, 60), glm::vec2(20, -4)})
        EXPECT_TRUE(open_water(p)) << "no water at " << p.x << " " << p.y;
    EXPECT_FALSE(open_water({-5, -5}));
    // Neither river ends here: no shore, rail or willow of a river running on stands in the
    // other's water below the square.
    int standing = 0;
    for (const glm::vec3& p : pos)
        standing += p.x > -8.0f && p.x < 3.0f && p.z + 8.0f > 12.0f && p.z + 8.0f < 40.0f && p.y > 0.3f;
    EXPECT_EQ(standing, 0);
}

TEST(StreetJunction, PlatesReadTheNameInCapitals) {
    struct Case {
        const char* name;
        const char* label;
    };
    const Case cases[] = {
        {"«Заря»", "ЗАРЯ"},
        {"ул. Молодёжная", "УЛ. МОЛОДЁЖНАЯ"},
        {"Почтовый пер.", "ПОЧТОВЫЙ ПЕР."},
    };
    for (const Case& c : cases) EXPECT_EQ(Street::plate_label(c.name), c.label);
    // Every letter of the shipped names has a glyph, Ё included; the space is the only gap.
    EXPECT_NE(MeshKit::glyph(U'Ё'), nullptr);

    // On a dead end the two posts beside the arm carry one plate each, as wide as "ЗАРЯ".
    const VillageMap map = cross_village({{"z", "x", "e", "dacha", "«Заря»"}});
    Street s;
    s.set_village(&map);
    MeshKit k;
    s.build_junction_kit("x", k);
    EXPECT_EQ(vertices_coloured(k, plate_blue), 2 * 6);
    const float half = (MeshKit::text_width("ЗАРЯ", 0.017f) + 0.1f) / 2.0f - 0.02f;
    float lo = 1e9f, hi = -1e9f;
    int first = -1;
    for (size_t i = 0; i < k.data().colors.size(); ++i) {
        if (!same_colour(k.data().colors[i], plate_blue)) continue;
        if (first < 0) first = static_cast<int>(i);
        if (static_cast<int>(i) >= first + 6) break;  // the first plate only
        lo = std::fmin(lo, k.data().positions[i].x);
        hi = std::fmax(hi, k.data().positions[i].x);
    }
    EXPECT_NEAR(hi - lo, 2.0f * half, 1e-4f);  // the plate runs along the east arm
}

TEST(StreetLandmark, FiveChunksInsideTheirBox) {
    struct Case {
        const char* name;
        bool pole;
    };
    const Case cases[] = {{"home", true}, {"dk", true}, {"crossing", false}, {"boiler", true},
                          {"pond", false}, {"", false}};
    Street s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshKit k, again;
        s.build_landmark_kit(c.name, k);
        s.build_landmark_kit(c.name, again);
        EXPECT_EQ(k.data().positions, again.data().positions);
        // The street's pole hands its wires on at the chunk's near end.
        float wire = 1e9f;
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const glm::vec3& p : k.data().positions) {
            wire = std::fmin(wire, glm::length(p - glm::vec3(3.55f, 5.86f, 0.0f)));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        EXPECT_EQ(wire < 0.02f, c.pole);
        // Everything stays inside the fixed culling box of a chunk.
        EXPECT_GE(lo.x, -90.0f);
        EXPECT_LE(hi.x, 90.0f);
        EXPECT_GE(lo.y, -1.0f);
        EXPECT_LE(hi.y, 41.0f);
        EXPECT_GE(lo.z, -30.0f);
        EXPECT_LE(hi.z, 14.0f);
        const std::string name = c.name;
        if (name == "crossing") {
            EXPECT_LT(lo.x, -69.0f);
            EXPECT_GT(hi.x, 69.0f);
        }
        if (name == "boiler") {
            EXPECT_LT(lo.x, -29.0f);  // the heating main
            EXPECT_LT(lo.z, -21.5f);  // the chimney beyond the chunk's end
            EXPECT_GT(hi.y, 27.0f);
        }
        if (name == "dk") {
            EXPECT_GT(hi.y, 17.5f);  // the spire and its ornament
        }
    }
    // Two field names are seeded apart.
    MeshKit pond, meadow;
    s.build_landmark_kit("pond", pond);
    s.build_landmark_kit("meadow", meadow);
    EXPECT_NE(pond.data().positions, meadow.data().positions);
    // The landmark chunks' windows carry a phase each: eight at the house of culture, four at the
    // boiler house.
    for (const auto& [name, windows] : {std::pair<const char*, int>{"dk", 8}, {"boiler", 4}}) {
        MeshKit k;
        s.build_landmark_kit(name, k);
        int panes = 0;
        for (const glm::vec2& f : k.data().uv0) panes += f.x == static_cast<float>(Street::KIND_WINDOW);
        EXPECT_EQ(panes, windows * 6) << name;
    }
}

}  // namespace
