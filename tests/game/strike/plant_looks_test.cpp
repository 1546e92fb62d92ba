// The kinds' own looks: built, stable per key, varied across variants, and shaped as the kinds are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/strike/plant_kit.h"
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
