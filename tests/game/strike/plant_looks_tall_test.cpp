// Reed, fork bush and hogweed looks, counted from the committed mesh: each part of a plant is
// told apart by how it was drawn (radial leaves, flat red berries, glowing umbellet discs).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/strike/plant_kit.h"
#include "game/strike/plant_looks.h"

namespace {

float max_y(const MeshData& d) {
    float y = -1.0f;
    for (const glm::vec3& p : d.positions) y = std::max(y, p.y);
    return y;
}

template <class Pred>
int count_vertices(const MeshData& d, Pred pred) {
    int n = 0;
    for (size_t i = 0; i < d.positions.size(); ++i)
        if (pred(i)) ++n;
    return n;
}

// Vertices one leaf of `rows` rows adds (the count does not depend on its pose).
int leaf_vertices(int rows) {
    PlantMesh pm;
    PlantMesh::LeafSpec s;
    s.rows = rows;
    pm.leaf({0, 0, 0}, 0.0f, s);
    return pm.vertex_count();
}

}  // namespace

TEST(TallLooks, Reed) {
    PlantKit::_drop_all();
    PlantMesh ground;
    Random g(1);
    PlantKit::_ground(ground, 0.11f, g);
    const int ground_sheet = ground.vertex_count() - 10;  // all but the disc
    for (int v = 0; v < PlantKit::VARIANTS; ++v) {
        SCOPED_TRACE(v);
        const PlantKit::Look& r = PlantKit::look("reed", v);
        ASSERT_EQ(r.axis.size(), 7u);
        ASSERT_EQ(r.radii.size(), 7u);
        EXPECT_EQ(r.axis[5], glm::vec3(0.0f, 1.02f, 0.0f));
        EXPECT_EQ(r.axis[6], glm::vec3(0.0f, 1.5f, 0.0f));
        // Above the head's foot the cut rules find a stem tapering to the fine tip.
        EXPECT_NEAR(r.radius_at(1.02f), 0.007f, 1e-6f);
        EXPECT_NEAR(r.radius_at(1.5f), 0.004f, 1e-6f);
        EXPECT_TRUE(r.cut_face);
        EXPECT_FALSE(r.hollow);
        const float top = max_y(r.data);
        EXPECT_GE(top, 1.47f);
        EXPECT_LE(top, 1.5f + 1e-3f);  // the capped tip adds half a radius
        // The brown cigar: dark red-brown vertices only between 1.02 and 1.362 m.
        float lo = 10.0f, hi = -1.0f;
        for (size_t i = 0; i < r.data.positions.size(); ++i) {
            const glm::vec4 c = r.data.colors[i];
            if (c.r > 1.6f * c.g && c.r < 0.5f && c.a > 0.55f && c.a < 0.65f) {
                lo = std::min(lo, r.data.positions[i].y);
                hi = std::max(hi, r.data.positions[i].y);
            }
        }
        EXPECT_NEAR(lo, 1.02f, 1e-4f);
        EXPECT_NEAR(hi, 1.362f, 1e-4f);
        // Sheets are the ground's rays and the leaves.
        const int sheets = count_vertices(r.data, [&](size_t i) { return r.data.colors[i].a > 0.99f; }) - ground_sheet;
        const int per_leaf = leaf_vertices(7);
        EXPECT_EQ(sheets % per_leaf, 0);
        EXPECT_GE(sheets / per_leaf, 5);
        EXPECT_LE(sheets / per_leaf, 6);
    }
    PlantKit::_drop_all();
}

TEST(TallLooks, ForkBushHasThirtyFiveLeavesAndTwoBerries) {
    PlantKit::_drop_all();
    PlantMesh berry;
    berry.flat = true;
    berry.ball({0, 0, 0}, {0.045f, 0.04f, 0.045f}, {0.6f, 0.04f, 0.06f, 1.0f}, {0.95f, 0.14f, 0.1f, 1.0f}, 5, 3);
    for (int v = 0; v < PlantKit::VARIANTS; ++v) {
        SCOPED_TRACE(v);
        const PlantKit::Look& b = PlantKit::look("fork_bush", v);
        EXPECT_FALSE(b.cut_face) << "a cut bush shows no cut disc";
        EXPECT_EQ(b.axis.size(), 2u);
        EXPECT_FLOAT_EQ(b.height, 0.9f);
        // Leaves are the only parts lit as balls around their twig tips.
        const int leaves = count_vertices(b.data, [&](size_t i) { return b.data.uv0[i].y > 0.5f; });
        EXPECT_EQ(leaves, 35 * leaf_vertices(2));
        const int red = count_vertices(b.data, [&](size_t i) { return b.data.colors[i].r > 2.5f * b.data.colors[i].g; });
        EXPECT_EQ(red, 2 * berry.vertex_count());
    }
    PlantKit::_drop_all();
}

TEST(TallLooks, HogweedAtEveryHeightTheGameUses) {
    // Umbellet discs glow at 0.8: 7 vertices for the top umbel's hexagons, 6 for the arms' pentagons.
    struct Case {
        float h, r, hub;
        size_t points;
        int top_umbellets, arms, arm_umbellets;
    };
    const Case cases[] = {
        {3.0f, 0.06f, 2.7191f, 9, 12 + 6 + 1, 5, 7 + 1},  // the boss's trunk
        {3.0f, 0.07f, 2.7191f, 9, 12 + 6 + 1, 5, 7 + 1},  // the kit's own hogweed
        {2.5f, 0.05f, 2.2659f, 5, 9 + 4 + 1, 2, 5 + 1},   // 2.5 m is still small
        {2.0f, 0.03f, 1.8127f, 5, 9 + 4 + 1, 2, 5 + 1},
        {1.8f, 0.03f, 1.6315f, 5, 9 + 4 + 1, 2, 5 + 1},
        {1.6f, 0.03f, 1.4502f, 5, 9 + 4 + 1, 2, 5 + 1},
    };
    PlantKit::_drop_all();
    for (const Case& c : cases) {
        for (int v = 0; v < 2; ++v) {
            SCOPED_TRACE(testing::Message() << c.h << " m, r " << c.r << ", variant " << v);
            const PlantKit::Look& lk = PlantKit::hogweed(c.h, c.r, v);
            EXPECT_EQ(lk.kind, "hogweed");
            EXPECT_TRUE(lk.hollow);
            EXPECT_TRUE(lk.cut_face);
            EXPECT_FLOAT_EQ(lk.height, c.h);
            EXPECT_FLOAT_EQ(lk.lean, 0.8f * c.r);
            ASSERT_EQ(lk.axis.size(), c.points);
            EXPECT_NEAR(lk.axis.back().y, c.hub, 0.001f);
            EXPECT_EQ(lk.axis.back().x, 0.0f);
            EXPECT_FLOAT_EQ(lk.radii.front(), c.r);
            EXPECT_FLOAT_EQ(lk.radii.back(), 0.55f * c.r);
            EXPECT_FLOAT_EQ(lk.radii[2], 1.2f * (c.r + (0.55f * c.r - c.r) * 2.0f / (c.points - 1))) << "a swollen node";
            const int glowing = count_vertices(lk.data, [&](size_t i) { return std::abs(lk.data.custom[i].w - 0.8f) < 1e-4f; });
            EXPECT_EQ(glowing, c.top_umbellets * 7 + c.arms * c.arm_umbellets * 6);
            // The crown's dome stays about at the look's height.
            EXPECT_LE(max_y(lk.data), c.h + 0.02f);
            EXPECT_GE(max_y(lk.data), c.h - 0.05f);
        }
    }
    EXPECT_EQ(&PlantKit::look("hogweed"), &PlantKit::look("hogweed", 5));
    EXPECT_NEAR(PlantKit::look("hogweed").axis.back().y, 2.7191f, 0.001f);
    {
        LogCapture log;
        const PlantKit::Look& odd = PlantKit::hogweed(std::nanf(""), 0.03f);
        EXPECT_EQ(log.count_containing("PlantKit: hogweed of height"), 1);
        EXPECT_EQ(&odd, &PlantKit::hogweed(3.0f, 0.07f)) << "falls back to the 3 m look";
    }
    PlantKit::_drop_all();
}

TEST(TallLooks, EveryKindHasItsOwnRecipeAndOtherKindsAreNettles) {
    PlantKit::_drop_all();
    for (const std::string& kind : PlantKit::KINDS()) EXPECT_TRUE(plant_looks::has_recipe(kind)) << kind;
    EXPECT_FALSE(plant_looks::has_recipe("weed"));
    const PlantKit::Look& weed = PlantKit::look("weed", 2);
    EXPECT_EQ(weed.kind, "weed");
    // Drawn by the nettle recipe, from its own key's seed.
    EXPECT_FLOAT_EQ(weed.height, 1.4f);
    EXPECT_NE(weed.data.positions, PlantKit::look("nettle", 2).data.positions);
    EXPECT_GE(weed.axis.back().y, 1.32f);
    EXPECT_LE(weed.axis.back().y, 1.34f);
    PlantKit::_drop_all();
}
