// The plant look kit without a screen: cache keys and variants, the plain look, the stem
// queries, the cut face, and the recipe building blocks.
#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "game/strike/plant_kit.h"

namespace {

const glm::vec4 STEM(0.25f, 0.5f, 0.18f, 1.0f);
const glm::vec4 LEAF(0.2f, 0.42f, 0.14f, 1.0f);

}  // namespace

TEST(PlantKit, LookKeysWrapVariantsAndBuildOnce) {
    const int before = PlantKit::build_count();
    // This reference is read again at the end, after more looks have joined the cache, so a cached
    // look must stay where it is. The count on the next line also needs nettle/2 not to be cached
    // yet.
    const PlantKit::Look& a = PlantKit::look("nettle", 2);
    EXPECT_EQ(PlantKit::build_count(), before + 1);
    EXPECT_EQ(&PlantKit::look("nettle", 7), &a);
    // Nettles have five variants, so 7 wraps to 2 and -1 to 4; a bare C++ remainder would leave -1
    // negative. Dandelions have ten, so 13 meets 3 while 8 stays apart.
    EXPECT_EQ(&PlantKit::look("nettle", -1), &PlantKit::look("nettle", 4));
    EXPECT_EQ(&PlantKit::look("dandelion", 3), &PlantKit::look("dandelion", 13));
    EXPECT_NE(&PlantKit::look("dandelion", 3), &PlantKit::look("dandelion", 8));
    EXPECT_EQ(PlantKit::look_key("dandelion", -1), "dandelion/9");
    EXPECT_EQ(PlantKit::build_count(), before + 4);  // nettle/2, nettle/4, dandelion/3, dandelion/8
    // A kind without a look of its own still builds under its own key.
    EXPECT_FALSE(PlantKit::has_look("weed"));
    EXPECT_EQ(PlantKit::look("weed").kind, "weed");
    // The height is written with two decimals and the radius with three, so sizes that differ by
    // less share a look.
    EXPECT_EQ(PlantKit::hogweed_key(3.0f, 0.06f, -6), "hogweed/3.00/0.060/4");
    EXPECT_TRUE(PlantKit::hogweed(3.0f, 0.06f).hollow);
    // One key always yields one look.
    EXPECT_GT(a.triangles, 0);
    EXPECT_EQ(a.triangles, a.data.triangle_count());
}

TEST(PlantKit, WarmUpBuildsEveryOrdinaryLookOnce) {
    // The exact 35 below counts from zero, so dropping the looks must reset the build count as
    // well.
    PlantKit::_drop_all();
    PlantKit::warm_up();
    EXPECT_EQ(PlantKit::build_count(), 35);
    // Asking for looks that are already warm must build nothing: all ten dandelions and the last
    // reed are among the 35.
    for (int v = 0; v < 10; ++v) PlantKit::look("dandelion", v);
    PlantKit::look("reed", 4);
    PlantKit::warm_up();
    EXPECT_EQ(PlantKit::build_count(), 35) << "everything it builds stays cached";
    PlantKit::look("fork_bush");
    EXPECT_EQ(PlantKit::build_count(), 36) << "the fork bush is not warmed";
}

TEST(PlantKit, PlainLookKeysAndShape) {
    const int before = PlantKit::build_count();
    const PlantKit::Look& a = PlantKit::plain(1.401f, 0.018f, STEM, LEAF, true, 5);
    EXPECT_EQ(&PlantKit::plain(1.4049f, 0.018f, STEM, LEAF, true, 5), &a) << "heights alike to two decimals";
    // Only alpha differs from STEM, so a key made from red, green and blue alone would wrongly
    // return the first look.
    glm::vec4 faded = STEM;
    faded.a = 0.5f;
    EXPECT_NE(&PlantKit::plain(1.401f, 0.018f, faded, LEAF, true, 5), &a) << "alpha is in the key";
    EXPECT_EQ(PlantKit::build_count(), before + 2);
    // Colours are written as rounded hex bytes: 0.25 * 255 = 63.75 gives 64, or 40, and 0.18 * 255
    // = 45.9 gives 46, or 2e. Cutting off the fraction would give 3f and 2d.
    EXPECT_EQ(PlantKit::plain_key(1.4f, 0.018f, STEM, glm::vec4(1, 0, 0, 1), false, 3),
              "plain/1.40/0.018/40802eff/ff0000ff/false/3");
    EXPECT_EQ(a.kind, "plain");
    EXPECT_FLOAT_EQ(a.lean, 0.0f);
    ASSERT_EQ(a.axis.size(), 3u);
    // The stem narrows to half its foot radius at the top: 0.018 / 2.
    EXPECT_FLOAT_EQ(a.radii[2], 0.009f);
    // The tube (19 vertices) and 5 pairs of 4-row leaves (15 vertices each).
    EXPECT_EQ(a.data.positions.size(), 19u + 10u * 15u);
    // Leaves carry their node's height as the clip point at least, so a cut above a node takes them.
    const PlantKit::Look& bare = PlantKit::plain(1.0f, 0.02f, STEM, LEAF, false, 5);
    // With the leaf flag off only the tube's vertices remain, even with the same last argument as
    // above.
    EXPECT_EQ(bare.data.positions.size(), 19u);
}

TEST(PlantKit, StemQueries) {
    PlantKit::Look lk;
    // With no axis at all the stem counts as straight and upright, so the height comes back over
    // the origin.
    EXPECT_EQ(lk.axis_at(0.7f), glm::vec3(0, 0.7f, 0));
    lk.axis = {{0, 0, 0}, {0.1f, 1, 0}, {0.1f, 2, 0.2f}};
    lk.radii = {0.04f, 0.02f};
    // Interpolating the two radii would give 0.03 here; a list that does not match the axis is not
    // interpolated.
    EXPECT_FLOAT_EQ(lk.radius_at(0.5f), 0.015f) << "a radius list shorter than the axis";
    lk.radii = {0.04f, 0.02f, 0.01f};
    EXPECT_NEAR(lk.radius_at(0.5f), 0.03f, 1e-6f);
    EXPECT_NEAR(lk.radius_at(1.5f), 0.015f, 1e-6f);
    EXPECT_NEAR(lk.axis_at(1.5f).z, 0.1f, 1e-6f);
    EXPECT_EQ(lk.axis_at(-1.0f), glm::vec3(0, -1.0f, 0)) << "below the foot: the foot's x, z";
    EXPECT_EQ(lk.axis_at(3.0f), glm::vec3(0.1f, 3.0f, 0.2f)) << "above the top: the top's x, z";
}

TEST(PlantKit, CutFaceHollowOrPlain) {
    const glm::vec3 centre(0, 1, 0), n = glm::normalize(glm::vec3(0.3f, 1, 0));
    const MeshData hollow = PlantKit::cut_face_data(centre, n, 0.05f, true);
    EXPECT_EQ(hollow.positions.size(), 9u + 16u);
    const MeshData plain = PlantKit::cut_face_data(centre, n, 0.05f, false);
    // An assert, so the loops below do not run on a face of the wrong size.
    ASSERT_EQ(plain.positions.size(), 8u);
    for (const glm::vec4& c : plain.custom) {
        // Every vertex carries the same clip point, so the face is clipped or kept as one piece.
        EXPECT_NEAR(glm::distance(glm::vec3(c), centre - n * 0.02f), 0.0f, 1e-6f) << "clipped as 2 cm below";
        EXPECT_FLOAT_EQ(c.w, 0.35f);
    }
    for (int t = 0; t < plain.triangle_count(); ++t) {
        const glm::vec3& a = plain.positions[plain.indices[t * 3]];
        const glm::vec3& b = plain.positions[plain.indices[t * 3 + 1]];
        const glm::vec3& c = plain.positions[plain.indices[t * 3 + 2]];
        // The edges are crossed in reverse, c before b, so a positive result means the corners run
        // clockwise when seen from the side the normal points to.
        EXPECT_GT(glm::dot(glm::cross(c - a, b - a), n), 0.0f) << "faces along the cut's normal";
    }
}

TEST(PlantKit, BuildingBlocks) {
    EXPECT_EQ(PlantKit::_taper(1, 0.3f, 0.1f), std::vector<float>{0.3f}) << "one value is the start, not 0/0";
    EXPECT_TRUE(PlantKit::_taper(0, 0.3f, 0.1f).empty());
    const std::vector<float> t = PlantKit::_taper(3, 1.0f, 0.0f, 2.0f);
    ASSERT_EQ(t.size(), 3u);
    // The last argument is an exponent on the way along: halfway, 0.5 squared is 0.25, so 1 has
    // fallen to 0.75 and not to 0.5.
    EXPECT_FLOAT_EQ(t[1], 0.75f);
    EXPECT_EQ(PlantKit::_fade(3, STEM, LEAF)[2], LEAF);
    EXPECT_GT(PlantKit::_ball_dir(0, 20).y, 0.9f);
    EXPECT_NEAR(glm::length(PlantKit::_ball_dir(7, 20)), 1.0f, 1e-5f);
    // Two generators with one seed, since a second path from the same generator would continue its
    // sequence and differ.
    Random a(11), b(11);
    const std::vector<glm::vec3> p = PlantKit::_stem_path(1.0f, 5, 0.05f, a);
    EXPECT_EQ(p, PlantKit::_stem_path(1.0f, 5, 0.05f, b));
    EXPECT_EQ(p.front(), glm::vec3(0.0f));
    EXPECT_NEAR(p.back().y, 1.0f, 1e-6f);
    EXPECT_NEAR(PlantKit::_on_path(p, 0.5f).y, 0.5f, 1e-6f);
    // Red at 0.99 can be pushed past 1 by a variation this strong, so it must be clamped. The
    // alpha of 0.3 is not carried over: the result is opaque.
    const glm::vec4 v = PlantKit::_vary({0.99f, 0.5f, 0.1f, 0.3f}, a, 0.5f);
    EXPECT_LE(v.r, 1.0f);
    EXPECT_FLOAT_EQ(v.a, 1.0f);
}
