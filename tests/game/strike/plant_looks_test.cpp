// The kinds' own looks: built, stable per key, varied across variants, and shaped as the kinds are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/strike/plant_kit.h"
#include "engine/core/random.h"
#include "game/strike/plant_looks.h"

namespace {

const char* const RECIPE_KINDS[] = {"nettle", "grass_tuft", "dandelion", "burdock", "thistle", "reed", "fork_bush",
                                    "hogweed"};

float max_y(const PlantKit::Look& lk) {
    float y = -1.0f;
    for (const glm::vec3& p : lk.data.positions) y = std::max(y, p.y);
    return y;
}

bool yellow(const glm::vec4& c) { return c.r > 0.9f && c.g > 0.6f && c.b < 0.3f; }

// Yellow share of the vertices around the main head, straight above the foot.
float head_yellow_share(const PlantKit::Look& lk, float head_y) {
    int near = 0, yel = 0;
    for (size_t i = 0; i < lk.data.positions.size(); ++i) {
        const glm::vec3 p = lk.data.positions[i];
        if (std::hypot(p.x, p.z) > 0.12f || std::abs(p.y - head_y) > 0.08f) continue;
        ++near;
        if (yellow(lk.data.colors[i])) ++yel;
    }
    return near ? static_cast<float>(yel) / static_cast<float>(near) : 0.0f;
}

}  // namespace

TEST(PlantLooks, EachKindBuildsStablyAndVaries) {
    for (const char* kind : RECIPE_KINDS) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(plant_looks::has_recipe(kind));
        PlantKit::_drop_all();
        const PlantKit::Look& a = PlantKit::look(kind, 1);
        ASSERT_GT(a.triangles, 50);
        ASSERT_GE(a.data.positions.size(), 3u);
        const int tris = a.triangles;
        const std::vector<glm::vec3> first(a.data.positions.begin(), a.data.positions.begin() + 3);
        const glm::vec3 last = a.data.positions.back();
        // The stem queries follow the look's own axis, under its height.
        ASSERT_GE(a.axis.size(), 2u);
        EXPECT_EQ(a.axis.size(), a.radii.size());
        EXPECT_LE(a.axis.back().y, a.height);
        EXPECT_LE(max_y(a), a.height + 0.06f);
        // A fresh kit (another run) builds the same look for the same key.
        PlantKit::_drop_all();
        const PlantKit::Look& again = PlantKit::look(kind, 1);
        EXPECT_EQ(again.triangles, tris);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(again.data.positions[i], first[i]);
        EXPECT_EQ(again.data.positions.back(), last);
        // Another variant of the same parity is another plant.
        const PlantKit::Look& other = PlantKit::look(kind, 3);
        EXPECT_TRUE(other.triangles != tris || other.data.positions.back() != last);
    }
    PlantKit::_drop_all();
}

TEST(PlantLooks, KindShapes) {
    PlantKit::_drop_all();
    for (int v = 0; v < 10; ++v) {
        SCOPED_TRACE(v);
        const PlantKit::Look& d = PlantKit::look("dandelion", v);
        const bool flower = v % 2 == 1;
        const float h = flower ? 0.53f : 0.49f;
        EXPECT_FLOAT_EQ(d.axis.back().y, h);
        EXPECT_EQ(d.axis.back().x, 0.0f);
        EXPECT_EQ(d.axis.back().z, 0.0f);
        if (flower)
            EXPECT_GT(head_yellow_share(d, h + 0.02f), 0.5f) << "odd variants are yellow flowers";
        else
            EXPECT_LT(head_yellow_share(d, h + 0.02f), 0.05f) << "even variants are seed clocks";
        if (v < PlantKit::VARIANTS) {
            const PlantKit::Look& n = PlantKit::look("nettle", v);
            EXPECT_GE(n.axis.back().y, 1.32f);
            EXPECT_LE(n.axis.back().y, 1.34f);
            // Burrs never rise above the burdock's look height.
            EXPECT_LE(max_y(PlantKit::look("burdock", v)), 0.9f + 0.002f);
            EXPECT_LE(max_y(PlantKit::look("grass_tuft", v)), 0.4f);
            EXPECT_NEAR(PlantKit::look("thistle", v).axis.back().y, 0.885f, 1e-4f);
        }
    }
    PlantKit::_drop_all();
}

namespace {

// The recipes drawn straight into a builder, before the kit darkens the foot, so the parts can be
// told apart by their own colours and flutter weights.
struct Drawn {
    PlantMesh pm;
    PlantKit::Look lk;
    MeshData data;
};

Drawn draw(void (*recipe)(PlantMesh&, PlantKit::Look&, Random&), uint64_t seed) {
    Drawn d;
    Random rng(seed);
    recipe(d.pm, d.lk, rng);
    d.data = d.pm.commit();
    return d;
}

int with_color(const MeshData& m, glm::vec3 c) {
    int n = 0;
    for (const glm::vec4& v : m.colors) n += glm::length(glm::vec3(v) - c) < 1e-6f ? 1 : 0;
    return n;
}

int with_weight(const MeshData& m, float w) {
    int n = 0;
    for (const glm::vec2& uv : m.uv0) n += std::abs(uv.x - w) < 1e-5f ? 1 : 0;
    return n;
}

}  // namespace

TEST(PlantLooks, PartsOfEachRecipe) {
    bool seen_one = false, seen_two = false;
    for (uint64_t seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(seed);
        // Nettle: a leaf's tip is the one midrib vertex of weight 0.6; a hanging string's free end
        // weighs 0.9; each stem's tube starts with one ring of its foot colour.
        const Drawn n = draw(plant_looks::nettle, seed);
        const int stems = with_color(n.data, {0.56f, 0.36f, 0.46f}) / 4;
        const int strings = with_weight(n.data, 0.9f) / 2;
        const int leaves = with_weight(n.data, 0.6f);
        ASSERT_TRUE(stems == 2 || stems == 3);
        if (stems == 3) {
            seen_two = true;
            EXPECT_EQ(strings, 4 * 3) << "7 main pairs, of which 3 carry strings";
            EXPECT_EQ(leaves, 2 * (7 + 3 + 2) + 2 + 1 + 1);
        } else {
            seen_one = true;
            EXPECT_EQ(strings, 4 * 4) << "8 main pairs, of which 4 carry strings";
            EXPECT_EQ(leaves, 2 * (8 + 5) + 2 + 1);
        }

        // Grass: the ground (46 vertices), blades of 15 and seed stalks of 21; the last blade, the
        // innermost, is 0.36 m along its midrib at pitch 1.47 and droop 0.55.
        const Drawn g = draw(plant_looks::grass_tuft, seed);
        int blades = -1, stalks = -1;
        for (int b = 19; b <= 22; ++b)
            for (int s = 2; s <= 3; ++s)
                if (46 + 15 * b + 21 * s == g.pm.vertex_count()) blades = b, stalks = s;
        ASSERT_GT(blades, 0);
        EXPECT_GE(stalks, 2);
        const int first = 46 + 15 * (blades - 1);
        float along = 0.0f;
        for (int r = 0; r < 4; ++r)
            along += glm::length(g.data.positions[first + 3 * (r + 1) + 1] - g.data.positions[first + 3 * r + 1]);
        EXPECT_NEAR(along, 0.36f, 1e-5f);
        const glm::vec3 span = g.data.positions[first + 4] - g.data.positions[first + 1];
        EXPECT_NEAR(std::asin(span.y / glm::length(span)), 1.47f - 0.55f * std::pow(0.25f, 1.7f), 1e-4f);

        // Burdock: six burrs (one bottom pole each), 4 or 5 stalked big leaves (two rings of the
        // stalk colour each) and 2 upper leaves.
        const Drawn b = draw(plant_looks::burdock, seed);
        EXPECT_EQ(with_color(b.data, {0.36f, 0.46f, 0.22f}), 6);
        const int big = with_color(b.data, {0.6f, 0.34f, 0.36f}) / 6;
        EXPECT_TRUE(big == 4 || big == 5) << big;
        EXPECT_EQ(with_weight(b.data, 0.6f), big + 2);

        // Thistle: 3 wings of 8 two-point pieces, each with one spine point; 8 leaves (tip weight
        // 0.5 × 0.6) and 3 heads (one cup each).
        const Drawn t = draw(plant_looks::thistle, seed);
        EXPECT_EQ(with_color(t.data, {0.88f, 0.92f, 0.72f}), 24 * 2);
        EXPECT_EQ(with_weight(t.data, 0.3f), 8);
        EXPECT_EQ(with_color(t.data, {0.3f, 0.46f, 0.34f}), 3);
    }
    EXPECT_TRUE(seen_one && seen_two) << "both nettle forms drawn";
}
