// The street's scenery kit and the dacha chunks: how many generator steps each builder takes
// (a later builder's look depends on it), the counted structure of fences, walls and houses,
// the tag and placement every builder leaves, and the dacha layouts' fixed pieces.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "game/world/street.h"

namespace {

using Color = Street::Color;

// Generator steps from `before` to `after` (-1 when not reached within a bound).
int steps_between(Random before, const Random& after) {
    for (int n = 0; n < 100000; ++n) {
        if (before.get_state() == after.get_state()) return n;
        before.next_u32();
    }
    return -1;
}

bool same_color(const glm::vec4& a, const Color& b) { return glm::length(a - b) < 1e-5f; }

// Vertices of the triangles of one exact colour.
std::vector<glm::vec3> vertices_in(const MeshKit& k, const Color& c) {
    std::vector<glm::vec3> out;
    const MeshData& d = k.data();
    for (size_t i = 0; i < d.positions.size(); ++i)
        if (same_color(d.colors[i], c)) out.push_back(d.positions[i]);
    return out;
}

glm::vec3 mean(const std::vector<glm::vec3>& v) {
    glm::vec3 sum(0.0f);
    for (const glm::vec3& p : v) sum += p;
    return v.empty() ? sum : sum / static_cast<float>(v.size());
}

int triangles_tagged(const MeshKit& k, int kind) {
    int n = 0;
    const MeshData& d = k.data();
    for (size_t i = 0; i < d.uv0.size(); i += 3)
        if (d.uv0[i].x == static_cast<float>(kind)) ++n;
    return n;
}

TEST(StreetKit, EachBuilderTakesItsFixedNumberOfDraws) {
    const Street s;
    const glm::vec3 o(0.0f), out(0, 0, 1);
    struct Case {
        const char* name;
        std::function<void(MeshKit&, Random&)> build;
        int draws;
    };
    const Case cases[] = {
        {"birch", [](MeshKit& k, Random& r) { Street::_birch(k, r, {4, 0, -5}); }, 181},
        {"sunflower", [](MeshKit& k, Random& r) { Street::_sunflower(k, r, 1, -5); }, 4},
        {"puddle", [](MeshKit& k, Random& r) { Street::_puddle(k, r, {1, 0, -4}, 0.35f); }, 19},
        {"bench", [](MeshKit& k, Random& r) { Street::_bench(k, r, -1, -5.0f, -6.3f); }, 8},
        {"heap", [](MeshKit& k, Random& r) { Street::_heap(k, r, {0, 0, -3}, 1.0f, 0.8f, Street::C_SAND); }, 47},
        {"slab", [&s](MeshKit& k, Random& r) { s._slab(k, r, {-2.2f, 0, -6}, 0.04f); }, 1},
        {"bush r 0.6", [](MeshKit& k, Random& r) { Street::_bush(k, r, {4, 0, -3}, 0.6f); }, 5},
        {"bush r 0.61", [](MeshKit& k, Random& r) { Street::_bush(k, r, {4, 0, -3}, 0.61f); }, 11},
        {"clump", [](MeshKit& k, Random& r) { Street::_clump(k, r, {0, 1, 0}, {1, 0.7f, 1}, Street::C_LEAF, Street::C_WHITE); }, 5},
        {"tuft", [&](MeshKit& k, Random& r) { Street::_tuft(k, r, o, out, 0.4f); }, 21},
        {"burdock", [&](MeshKit& k, Random& r) { Street::_burdock(k, r, o, out, 0.5f); }, 17},
        {"bricks x3", [](MeshKit& k, Random& r) { Street::_bricks(k, r, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, Street::C_BRICK, 3); }, 15},
        {"bricks x0", [](MeshKit& k, Random& r) { Street::_bricks(k, r, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, Street::C_BRICK, 0); }, 0},
        {"window", [](MeshKit& k, Random& r) { Street::_window(k, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, 0.3f, 0.3f, r); }, 1},
        {"carved window", [](MeshKit& k, Random& r) { Street::_window_carved(k, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, 0.38f, 0.5f, r, Street::C_WHITE, Street::C_RED); }, 1},
        // One draw per log: a 2.4 m wall has 10 logs in front and 9 at the ends, 2.9 m 12 and 11.
        {"logs 2.4 front", [](MeshKit& k, Random& r) { Street::_log_wall(k, r, {-3, 0, 2}, {3, 0, 2}, 0.4f, 2.4f, Street::C_WOOD, 0.0f); }, 10},
        {"logs 2.4 end", [](MeshKit& k, Random& r) { Street::_log_wall(k, r, {3, 0, 2}, {3, 0, -2}, 0.4f, 2.4f, Street::C_WOOD, 0.11f); }, 9},
        {"logs 2.9 front", [](MeshKit& k, Random& r) { Street::_log_wall(k, r, {-3, 0, 2}, {3, 0, 2}, 0.4f, 2.9f, Street::C_WOOD, 0.0f); }, 12},
        {"logs 2.9 end", [](MeshKit& k, Random& r) { Street::_log_wall(k, r, {3, 0, 2}, {3, 0, -2}, 0.4f, 2.9f, Street::C_WOOD, 0.11f); }, 11},
        {"short fence", [](MeshKit& k, Random& r) { Street::_fence_wood(k, r, 1, 0.0f, -0.19f, Street::C_WOOD); }, 0},
        {"kvass barrel", [&s](MeshKit& k, Random&) { s._kvass_barrel(k, {3.9f, 0, -6.3f}, 1); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint64_t seed : {1u, 77u}) {
            Random rng(seed);
            const Random before = rng;
            MeshKit k;
            c.build(k, rng);
            EXPECT_EQ(steps_between(before, rng), c.draws);
        }
    }
}

TEST(StreetKit, FencesCountTheirPostsPicketsAndPanels) {
    const Color rail = Street::darkened(Street::C_WOOD_GREY, 0.3f);
    struct Wood {
        float length;
        int posts, places;
    };
    for (const Wood& c : {Wood{16.0f, 7, 86}, Wood{2.0f, 2, 10}}) {
        SCOPED_TRACE(c.length);
        MeshKit k;
        Random rng(5);
        Street::_fence_wood(k, rng, 1, 0.0f, -c.length, Street::FENCE_COLORS()[0]);
        // Two rails and the posts are rail-coloured boxes of ten triangles.
        EXPECT_EQ(static_cast<int>(vertices_in(k, rail).size()) / 30 - 2, c.posts);
        // Every picket (two boards and their points, six triangles after the rails and posts)
        // stands on its place z = −(i + 0.5)·0.185; none beyond the last place.
        std::set<int> places;
        const std::vector<glm::vec3>& v = k.data().positions;
        const size_t first = vertices_in(k, rail).size();
        ASSERT_EQ((v.size() - first) % 18, 0u);
        for (size_t i = first; i < v.size(); i += 18) {
            const float z = mean(std::vector<glm::vec3>(v.begin() + static_cast<long>(i), v.begin() + static_cast<long>(i) + 18)).z;
            const float place = -z / 0.185f - 0.5f;
            EXPECT_NEAR(place, std::round(place), 0.45f);
            places.insert(static_cast<int>(std::round(place)));
        }
        EXPECT_EQ(*places.begin(), 0);
        EXPECT_LE(*places.rbegin(), c.places - 1);
        EXPECT_GE(static_cast<int>(places.size()), c.places * 9 / 10);  // a few go missing
    }

    const Color footing = Street::darkened(Street::C_CONCRETE, 0.12f);
    struct Concrete {
        float length;
        int panels;
    };
    for (const Concrete& c : {Concrete{16.0f, 6}, Concrete{3.9f, 2}, Concrete{1.0f, 1}}) {
        SCOPED_TRACE(c.length);
        MeshKit k;
        Random rng(3);
        const Random before = rng;
        Street::_fence_concrete(k, rng, -1, 0.0f, -c.length);
        std::vector<glm::vec3> feet = vertices_in(k, footing);
        ASSERT_EQ(static_cast<int>(feet.size()), c.panels * 30);  // a footing even under a missing panel
        // Each footing sits at its panel's near end: the first at −0.02, then one panel length on.
        const float panel = c.length / static_cast<float>(c.panels);
        for (int i = 0; i < c.panels; ++i) {
            const std::vector<glm::vec3> one(feet.begin() + 30 * i, feet.begin() + 30 * (i + 1));
            EXPECT_NEAR(mean(one).z, -0.02f - panel * static_cast<float>(i), 1e-4f);
            EXPECT_NEAR(mean(one).x, -(Street::FENCE_X + 0.05f), 1e-4f);
        }
        // A standing panel is a box and 32 relief facets and takes three draws; a missing one
        // leaves its footing and takes one.
        const int standing = (k.triangle_count() - 10 * c.panels) / 42;
        EXPECT_EQ(k.triangle_count(), 10 * c.panels + 42 * standing);
        EXPECT_EQ(steps_between(before, rng), 3 * standing + (c.panels - standing));
    }
}

// A house's draws begin with its length: seeds whose first draw gives the length wanted.
uint64_t seed_for_length(float lo, float hi) {
    for (uint64_t seed = 1; seed < 100000; ++seed) {
        Random r(seed);
        const double w = r.randf_range(5.0, 6.6);
        if (w >= lo && w < hi) return seed;
    }
    return 0;
}

TEST(StreetKit, HouseWindowsPorchAndLeftState) {
    const Street s;
    struct Case {
        float lo, hi;
        int front_windows;
    };
    for (const Case& c : {Case{5.75f, 5.8f, 2}, Case{5.8f, 5.85f, 3}}) {
        const uint64_t seed = seed_for_length(c.lo, c.hi);
        ASSERT_NE(seed, 0u);
        for (int side : {-1, 1}) {
            SCOPED_TRACE(testing::Message() << c.lo << " side " << side);
            MeshKit k;
            k.flag = {3.0f, 0.5f};
            k.xf = Transform3D(Basis(), {0, 0, 5});
            Random rng(seed);
            s._house(k, rng, side, -8.0f);
            // Panes: the front ones, two ends and two gables, each two triangles.
            EXPECT_EQ(triangles_tagged(k, Street::KIND_WINDOW) / 2 - 4, c.front_windows);
            // The porch step stands at the end toward chunk +z, behind the fence on its side.
            const glm::vec3 step = mean(vertices_in(k, Street::C_WOOD_GREY));
            EXPECT_GT(step.z, -8.0f + 2.0f);
            EXPECT_GT(step.x * static_cast<float>(side), Street::FENCE_X + 2.0f);
            EXPECT_EQ(k.xf, s.get_base());
            EXPECT_EQ(k.flag, glm::vec2(0.0f));
        }
    }
}

TEST(StreetKit, BuildersLeaveTheTagAndPlacementTheyPromise) {
    Street s;
    const Transform3D moved(Basis(glm::vec3(0, 1, 0), 0.5f), {1, 0, -2});
    s.set_base(moved);
    const glm::vec2 window_tag(static_cast<float>(Street::KIND_WINDOW), 0.3f), plain(0.0f);
    const Transform3D entry(Basis(), {0.5f, 0, -1});
    enum class Left { Kept, Plain };
    struct Case {
        const char* name;
        std::function<void(MeshKit&, Random&)> build;
        Left tag;
        bool homes;  // ends at the street's base rather than at the placement it found
    };
    const glm::vec3 o(0.0f), out(0, 0, 1), up(0, 1, 0), right(1, 0, 0);
    const Case cases[] = {
        {"clump", [](MeshKit& k, Random& r) { Street::_clump(k, r, {0, 1, 0}, {1, 1, 1}, Street::C_LEAF, Street::C_WHITE); }, Left::Kept, false},
        {"bush", [](MeshKit& k, Random& r) { Street::_bush(k, r, {0, 0, 0}, 0.9f); }, Left::Kept, false},
        {"tuft", [&](MeshKit& k, Random& r) { Street::_tuft(k, r, o, out, 0.4f); }, Left::Kept, false},
        {"burdock", [&](MeshKit& k, Random& r) { Street::_burdock(k, r, o, out, 0.5f); }, Left::Kept, false},
        {"sunflower", [](MeshKit& k, Random& r) { Street::_sunflower(k, r, -1, -3); }, Left::Kept, false},
        {"fence", [](MeshKit& k, Random& r) { Street::_fence_wood(k, r, 1, 0, -4, Street::C_WOOD); }, Left::Kept, false},
        {"birch", [](MeshKit& k, Random& r) { Street::_birch(k, r, {4, 0, -4}); }, Left::Plain, false},
        {"window", [&](MeshKit& k, Random& r) { Street::_window(k, o, right, up, 0.3f, 0.3f, r); }, Left::Plain, false},
        {"carved", [&](MeshKit& k, Random& r) { Street::_window_carved(k, o, right, up, 0.3f, 0.3f, r, Street::C_WHITE, Street::C_RED); }, Left::Plain, false},
        {"pump", [](MeshKit& k, Random&) { Street::_pump(k, {2.2f, 0, -4.5f}); }, Left::Plain, false},
        {"puddle", [](MeshKit& k, Random& r) { Street::_puddle(k, r, {1.9f, 0, -4.5f}, 0.35f); }, Left::Plain, false},
        {"house", [&s](MeshKit& k, Random& r) { s._house(k, r, 1, -8); }, Left::Plain, true},
        {"kvass barrel", [&s](MeshKit& k, Random&) { s._kvass_barrel(k, {3.9f, 0, -6.3f}, 1); }, Left::Plain, true},
        {"phone booth", [&s](MeshKit& k, Random&) { s._phone_booth(k, {-3.25f, 0, -7.2f}, -1); }, Left::Plain, true},
        {"slab", [&s](MeshKit& k, Random& r) { s._slab(k, r, {-2.2f, 0, -6}, 0.04f); }, Left::Plain, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshKit k;
        k.xf = entry;
        k.flag = window_tag;
        Random rng(9);
        c.build(k, rng);
        EXPECT_GT(k.triangle_count(), 0);
        EXPECT_EQ(k.flag, c.tag == Left::Kept ? window_tag : plain);
        EXPECT_TRUE(k.xf.is_equal_approx(c.homes ? moved : entry));
    }
}

TEST(StreetKit, PuddleAndPumpTagOnlyTheirWater) {
    MeshKit k;
    Random rng(4);
    Street::_pump(k, {2.2f, 0, -4.5f});
    Street::_puddle(k, rng, {1.9f, 0, -4.5f}, 0.35f);
    const MeshData& d = k.data();
    int bucket = 0, puddle = 0;
    for (size_t i = 0; i < d.uv0.size(); i += 3) {
        if (d.uv0[i].x != static_cast<float>(Street::KIND_WATER)) {
            EXPECT_EQ(d.uv0[i], glm::vec2(0.0f));
            continue;
        }
        EXPECT_TRUE(same_color(d.colors[i], Street::C_METAL));
        if (d.uv0[i].y == 0.6f) ++bucket;
        else ++puddle;
    }
    EXPECT_EQ(bucket, 7);
    EXPECT_EQ(puddle, 8);  // the water fan; the mud ring stays plain
}

TEST(StreetKit, PrismConeAndTyreStack) {
    MeshKit cone;
    Street::_prism_x(cone, 0.0f, 1.0f, 1.0f, 0.5f, 0.0f, Street::C_KVASS);
    EXPECT_EQ(cone.triangle_count(), 8);  // the side triangles alone
    MeshKit prism;
    Street::_prism_x(prism, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f, Street::C_KVASS);
    // One face looks straight up, r·cos(π/8) above the axis.
    float top = 0.0f;
    for (const glm::vec3& p : prism.data().positions) top = std::max(top, p.y);
    EXPECT_NEAR(top, 1.0f + 0.5f * std::cos(3.14159265f / 8.0f), 1e-5f);

    for (int count : {1, 3}) {
        MeshKit k;
        Street::_tyres(k, {0, 0, -2}, count);
        // Each tyre two open 8-sided bands; the tread ring and the hole on the top tyre only.
        EXPECT_EQ(k.triangle_count(), count * 32 + 16 + 8);
        const std::vector<glm::vec3> hole = vertices_in(k, Street::darkened(Street::C_DARK, 0.3f));
        ASSERT_FALSE(hole.empty());
        EXPECT_NEAR(mean(hole).y, 0.02f + 0.2f * static_cast<float>(count - 1) + 0.1f, 1e-4f);
    }
}

// --- The dacha chunks.

MeshKit build(const Street& s, int variant) {
    MeshKit k;
    s.build_chunk_kit("dacha", variant, k);
    return k;
}

TEST(DachaChunk, EveryLayoutBuildsTheSameTwice) {
    const Street a, b;
    for (int v = 0; v < Street::VARIANTS; ++v) {
        SCOPED_TRACE(v);
        const MeshKit x = build(a, v), y = build(b, v);
        EXPECT_GT(x.triangle_count(), 3000);
        EXPECT_EQ(x.data().positions, y.data().positions);
        EXPECT_EQ(x.data().normals, y.data().normals);
        EXPECT_EQ(x.data().colors, y.data().colors);
        EXPECT_EQ(x.data().uv0, y.data().uv0);
        EXPECT_EQ(x.xf, Transform3D());
    }
}

// Scenery below 2 m standing on the fence line of `side` between z_hi and z_lo (not ground marks).
int fence_line_vertices(const MeshKit& k, int side, float z_hi, float z_lo) {
    int n = 0;
    const MeshData& d = k.data();
    for (size_t i = 0; i < d.positions.size(); ++i) {
        const glm::vec3& p = d.positions[i];
        if (d.uv0[i].x == static_cast<float>(Street::KIND_GROUND) || p.y > 2.0f) continue;
        const float x = p.x * static_cast<float>(side);
        if (x > 2.5f && x < 2.7f && p.z < z_hi && p.z > z_lo) ++n;
    }
    return n;
}

// Houses stand on a plinth of this colour, a box of ten triangles.
std::vector<float> house_sides(const MeshKit& k) {
    const std::vector<glm::vec3> v = vertices_in(k, Street::darkened(Street::C_CONCRETE, 0.2f));
    std::vector<float> out;
    for (size_t i = 0; i + 30 <= v.size(); i += 30)
        out.push_back(mean(std::vector<glm::vec3>(v.begin() + static_cast<long>(i), v.begin() + static_cast<long>(i) + 30)).x);
    return out;
}

TEST(DachaChunk, SetPiecesStandWhereTheRadiosExpectThem) {
    const Street s;
    // Variant 0: the kvass barrel in a gap of the right fence, the radio spot on its axis.
    const MeshKit v0 = build(s, 0);
    EXPECT_EQ(fence_line_vertices(v0, 1, -4.65f, -9.55f), 0);
    EXPECT_GT(fence_line_vertices(v0, 1, -0.1f, -4.5f), 0);
    EXPECT_GT(fence_line_vertices(v0, 1, -9.7f, -15.9f), 0);
    const std::vector<glm::vec3> tank = vertices_in(v0, Street::C_KVASS);
    ASSERT_FALSE(tank.empty());
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const glm::vec3& p : tank) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const glm::vec3 radio(3.9f, 1.0f, -6.3f);
    EXPECT_TRUE(glm::all(glm::lessThan(lo, radio)) && glm::all(glm::lessThan(radio, hi)));
    for (float x : house_sides(v0)) EXPECT_LT(x, 0.0f);  // no house beside the barrel
    // The trodden patch, never turned: x 2.7..5.1, z −4.1..−8.5.
    const std::vector<glm::vec3> patch = vertices_in(v0, Street::darkened(Street::C_DIRT, 0.08f));
    ASSERT_FALSE(patch.empty());
    EXPECT_NEAR(mean(patch).x, 3.9f, 1e-4f);
    EXPECT_NEAR(mean(patch).z, -6.3f, 1e-4f);

    // Variant 1: the booth in the left fence's gap.
    const MeshKit v1 = build(s, 1);
    EXPECT_EQ(fence_line_vertices(v1, -1, -6.25f, -8.15f), 0);
    const glm::vec3 footing = mean(vertices_in(v1, Street::darkened(Street::C_CONCRETE, 0.15f)));
    EXPECT_NEAR(footing.x, -3.25f, 0.01f);
    EXPECT_NEAR(footing.z, -7.2f, 0.01f);
    for (float x : house_sides(v1)) EXPECT_GT(x, 0.0f);

    // Variant 5: a house on either side.
    std::vector<float> sides = house_sides(build(s, 5));
    std::sort(sides.begin(), sides.end());
    ASSERT_EQ(sides.size(), 2u);
    EXPECT_LT(sides[0], -Street::FENCE_X - 2.0f);
    EXPECT_GT(sides[1], Street::FENCE_X + 2.0f);
}

TEST(DachaChunk, TheStreetInstallsItsComposerAndStubsReplaceIt) {
    Street s;
    MeshKit odd, stubbed;
    s.build_chunk_kit("meadow", 3, odd);
    EXPECT_GT(odd.triangle_count(), 3000);  // built by the dacha composer
    s.set_composer("dacha", [](MeshKit&, Random&, int) {});
    s.build_chunk_kit("dacha", 3, stubbed);
    MeshKit bare;
    s._footpath(bare);
    s._pole(bare);
    EXPECT_EQ(stubbed.triangle_count(), bare.triangle_count());
}

}  // namespace
