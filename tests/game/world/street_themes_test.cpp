// The theme streets beyond the dacha one: every theme key builds the same twice, the slogans
// span the lengths they are painted to, the radio spots of the sound layer stand on their props,
// and a few counted structures.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "game/world/street.h"
#include "game/world/street_preview.h"

namespace {

struct Box {
    glm::vec3 lo{1e9f}, hi{-1e9f};
    void add(const glm::vec3& p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Inside, or at most `above` over the top.
    bool holds(const glm::vec3& p, float above = 0.0f) const {
        return p.x >= lo.x && p.x <= hi.x && p.z >= lo.z && p.z <= hi.z && p.y >= lo.y && p.y <= hi.y + above;
    }
};

Box bounds(const MeshKit& k) {
    Box b;
    for (const glm::vec3& p : k.data().positions) b.add(p);
    return b;
}

TEST(StreetThemes, EveryKeyBuildsTheSameTwice) {
    const Street a, b;
    for (const std::string& theme : Street::THEMES()) {
        for (int v = 0; v < Street::VARIANTS; ++v) {
            SCOPED_TRACE(Street::chunk_key(theme, v));
            MeshKit x, y;
            a.build_chunk_kit(theme, v, x);
            b.build_chunk_kit(theme, v, y);
            EXPECT_GT(x.triangle_count(), 1500);
            EXPECT_EQ(x.data().positions, y.data().positions);
            EXPECT_EQ(x.data().colors, y.data().colors);
            EXPECT_EQ(x.data().uv0, y.data().uv0);
            EXPECT_EQ(x.xf, Transform3D());
            EXPECT_EQ(x.flag, glm::vec2(0.0f));
        }
    }
}

// The extent along z of the vertices standing in the plane x = plane.
float span_in_plane(const MeshKit& k, float plane) {
    float lo = 1e9f, hi = -1e9f;
    for (const glm::vec3& p : k.data().positions)
        if (std::fabs(p.x - plane) < 1e-3f) {
            lo = std::min(lo, p.z);
            hi = std::max(hi, p.z);
        }
    return hi - lo;
}

TEST(StreetThemes, SlogansSpanTheirPaintedLengths) {
    const Street s;
    struct Case {
        const char* theme;
        int variant;
        float plane;  // the letters' plane across the street
        float length, px;
    };
    const Case cases[] = {
        {"construction", 1, -2.588f, 9.075f, 0.075f},  // the hoarding, 12 mm before its boards
        {"construction", 4, -2.588f, 4.575f, 0.075f},
        {"construction", 5, 18.0f - 5.63f, 9.085f, 0.115f},  // the block's band, its front 5.5 m out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Street::chunk_key(c.theme, c.variant));
        MeshKit k;
        s.build_chunk_kit(c.theme, c.variant, k);
        // Every slogan ends in "!", whose ink is the middle column of its last cell.
        EXPECT_NEAR(span_in_plane(k, c.plane), c.length - 2.0f * c.px, 2e-3f);
    }
}

TEST(StreetThemes, RadioSpotsStandOnTheirProps) {
    Street s;
    struct Case {
        const char* prop;
        std::function<void(MeshKit&, Random&)> build;
        glm::vec3 spot;
    };
    const Case cases[] = {
        {"construction 2 cabin", [&s](MeshKit& k, Random& r) { s._cabin(k, r, {-6.6f, 0, -4.4f}, -1); },
         {-6.0f, 1.3f, -4.4f}},
        {"garages 5 open garage", [&s](MeshKit& k, Random& r) { s._garage(k, r, -1, -6.0f, 3.88f, true, 57); },
         {-4.2f, 1.0f, -6.0f}},
        {"garages 4 yard car", [&s](MeshKit& k, Random& r) { s._car(k, r, {5.6f, 0, -6.0f}, Street::_face_road(1)); },
         {4.8f, 0.9f, -6.0f}},
        {"river 1 boat", [&s](MeshKit& k, Random& r) { s._boat(k, r, {-4.7f, -0.1f, -12.6f}, 0.5f, false); },
         {-4.7f, 0.5f, -12.6f}},
        {"garages 3 yard car", [&s](MeshKit& k, Random& r) { s._car(k, r, {-5.6f, 0, -10.0f}, Street::_face_road(-1)); },
         {-4.8f, 0.9f, -10.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prop);
        MeshKit k;
        Random rng(1);
        c.build(k, rng);
        EXPECT_TRUE(bounds(k).holds(c.spot, 0.2f));
    }
}

TEST(StreetThemes, BarrierSectionsAndPosts) {
    struct Case {
        float length;
        int sections, posts;
    };
    const Street::Color post = Street::darkened(Street::C_WOOD_GREY, 0.2f);
    for (const Case& c : {Case{10.67f, 4, 5}, Case{8.0f, 3, 4}}) {
        SCOPED_TRACE(c.length);
        MeshKit k;
        Random rng(2);
        Street::_barrier(k, rng, 1, -2.67f, -2.67f - c.length);
        int post_vertices = 0;
        for (const glm::vec4& col : k.data().colors)
            if (glm::length(col - post) < 1e-5f) ++post_vertices;
        EXPECT_EQ(post_vertices / 30, c.posts);
        // Two rails of five two-triangle stripes a section.
        EXPECT_EQ((k.triangle_count() - 10 * c.posts) / 20, c.sections);
    }
}

TEST(StreetThemes, GarageRowsAndTheirFencedSide) {
    // Variants 1, 3 and 5 fence the right side (six concrete footings) instead of garages.
    const Street s;
    const Street::Color footing = Street::darkened(Street::C_CONCRETE, 0.12f);
    for (int v = 0; v < Street::VARIANTS; ++v) {
        SCOPED_TRACE(v);
        MeshKit k;
        s.build_chunk_kit("garages", v, k);
        int left = 0, right = 0;
        const MeshData& d = k.data();
        for (size_t i = 0; i < d.positions.size(); ++i)
            if (glm::length(d.colors[i] - footing) < 1e-5f) (d.positions[i].x < 0 ? left : right)++;
        EXPECT_EQ(left, 0);
        EXPECT_EQ(right, v % 2 == 1 ? 6 * 30 : 0);
    }
}

TEST(StreetThemes, RiverFencesAndTheBucketOnTheStage) {
    const Street s;
    // A 16 m rail run: nine posts (a capped five-sided post, then two four-sided rails from the
    // second on), its end rails exactly at 0.98 and 0.55 so that runs join.
    MeshKit rail;
    Random rng(8);
    Street::_rail(rail, rng, 1, 0.0f, -16.0f);
    EXPECT_EQ(rail.triangle_count(), 9 * 20 + 8 * 16);
    for (const glm::vec3 end : {glm::vec3(2.35f, 0.98f, 0), glm::vec3(2.35f, 0.55f, 0), glm::vec3(2.35f, 0.98f, -16),
                                glm::vec3(2.35f, 0.55f, -16)}) {
        int around = 0;
        for (const glm::vec3& p : rail.data().positions)
            if (std::fabs(p.z - end.z) < 1e-4f && glm::length(p - end) < 0.0301f && glm::length(p - end) > 0.025f)
                ++around;
        EXPECT_GE(around, 4) << end.y << " " << end.z;
    }
    // Variants 3 and 4 have only the low picket fence; the others the rail fence at 2.35.
    for (int v = 0; v < Street::VARIANTS; ++v) {
        SCOPED_TRACE(v);
        MeshKit k;
        s.build_chunk_kit("river", v, k);
        int at_rail = 0;
        for (const glm::vec3& p : k.data().positions)
            if (std::fabs(p.x - 2.35f) < 0.1f && p.y < 1.3f) ++at_rail;
        EXPECT_EQ(at_rail > 0, v != 3 && v != 4);
        if (v != 5) continue;
        // The radio at the bucket on the stage of variant 5.
        Box bucket;
        const glm::vec4 zinc(0.7f, 0.74f, 0.76f, 1.0f);
        for (size_t i = 0; i < k.data().positions.size(); ++i)
            if (glm::length(k.data().colors[i] - zinc) < 1e-5f) bucket.add(k.data().positions[i]);
        EXPECT_TRUE(bucket.holds({-5.9f, 0.6f, -6.3f}, 0.2f));
    }
}

TEST(StreetThemes, PreviewSetsItsThemeAtOnce) {
    struct Case {
        std::vector<std::string> args;
        const char* shown;
        int warnings;
    };
    const Case cases[] = {
        {{"--street-preview", "--theme", "river"}, "river", 0},
        {{"--street-preview"}, "dacha", 0},
        {{"--street-preview", "--theme", "meadow"}, "dacha", 1},  // "Street: unknown theme meadow"
        {{"--street-preview", "--theme"}, "dacha", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        LogCapture log;
        SceneTree tree;
        StreetPreview* preview = tree.get_root()->add_child(StreetPreview::from_args(c.args));
        tree.process_frame(1.0 / 60.0);
        ASSERT_NE(preview->get_street(), nullptr);
        EXPECT_EQ(preview->get_street()->get_theme_at(-20.0f), c.shown);
        EXPECT_EQ(preview->get_street()->get_slot(0).key.rfind(std::string(c.shown) + ":", 0), 0u);
        EXPECT_EQ(log.count_containing("Street"), c.warnings);
    }
}

}  // namespace
