// The plant mesh builder: vertex and triangle counts of the primitives, outward winding, the
// normals commit computes or keeps, clip points, and recolouring.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/random.h"
#include "game/strike/plant_mesh.h"

namespace {

const glm::vec4 GREEN(0.2f, 0.6f, 0.2f, 1.0f);

// The cross product takes c before b, so it points out of the side from which a, b, c run
// clockwise. Its length is twice the triangle's area, so a zero-area triangle gives a zero vector
// and fails the strict greater-than-zero checks below.
glm::vec3 face_of(const MeshData& m, int t) {
    const glm::vec3& a = m.positions[m.indices[t * 3]];
    const glm::vec3& b = m.positions[m.indices[t * 3 + 1]];
    const glm::vec3& c = m.positions[m.indices[t * 3 + 2]];
    return glm::cross(c - a, b - a);
}

glm::vec3 centroid_of(const MeshData& m, int t) {
    return (m.positions[m.indices[t * 3]] + m.positions[m.indices[t * 3 + 1]] + m.positions[m.indices[t * 3 + 2]]) / 3.0f;
}

// Every triangle's (c − a) × (b − a) points away from `centre` (projected on the xz plane when flat_axis).
void expect_outward(const MeshData& m, const glm::vec3& centre, bool vertical_axis) {
    for (int t = 0; t < m.triangle_count(); ++t) {
        // The direction from the centre stands in for "outside". That holds for shapes that bulge
        // around the point, such as the box and ball here, but not for hollow ones.
        glm::vec3 away = centroid_of(m, t) - centre;
        if (vertical_axis) away.y = 0.0f;
        EXPECT_GT(glm::dot(face_of(m, t), away), 0.0f) << "triangle " << t;
    }
}

}  // namespace

TEST(PlantMesh, EmptyBuilderCommitsNothing) {
    PlantMesh pm;
    EXPECT_TRUE(pm.is_empty());
    EXPECT_EQ(pm.vertex_count(), 0);
    EXPECT_EQ(pm.triangle_count(), 0);
    EXPECT_TRUE(pm.commit().positions.empty());
    // Too few points draw nothing either.
    pm.tube({{0, 0, 0}}, {0.1f}, {GREEN});
    pm.ribbon({{0, 0, 0}}, {0.1f}, {GREEN}, {1, 0, 0});
    // The two ends differ, but a length of 0.0001 is too short for the builder, so no vertex is
    // added.
    pm.spike({0, 0, 0}, {0, 0.0001f, 0}, 0.01f, GREEN, GREEN);
    EXPECT_EQ(pm.vertex_count(), 0);
}

TEST(PlantMesh, TubeCountsNormalsWindingAndCap) {
    struct Case {
        bool cap;
        int vertices, triangles;
    };
    // Two rings of 6 make 12 vertices, and their 6 side quads make 12 triangles. The cap adds one
    // tip vertex and a fan of 6, giving 13 and 18.
    for (const Case c : {Case{true, 13, 18}, Case{false, 12, 12}}) {
        PlantMesh pm;
        pm.tube({{0, 0, 0}, {0, 1, 0}}, {0.1f, 0.08f}, {GREEN, GREEN}, 6, c.cap);
        const MeshData m = pm.commit();
        ASSERT_EQ(static_cast<int>(m.positions.size()), c.vertices);
        ASSERT_EQ(m.triangle_count(), c.triangles);
        // The loop stops after the two rings: the cap's tip, vertex 12, lies on the axis, where
        // the radial direction has zero length and cannot be normalised.
        for (int i = 0; i < 12; ++i) {
            const glm::vec3 radial = glm::normalize(glm::vec3(m.positions[i].x, 0, m.positions[i].z));
            EXPECT_GT(glm::dot(m.normals[i], radial), 0.5f) << i;
            EXPECT_NEAR(glm::length(m.normals[i]), 1.0f, 1e-4f);
            // The taper from 0.1 to 0.08 over a length of 1 lifts a side normal by about 0.02.
            // Passing 0.05 therefore takes the cap's faces, which share these ring vertices.
            if (c.cap && i >= 6) {
                EXPECT_GT(m.normals[i].y, 0.05f) << "top ring tilts up with the cap";
            }
        }
        // Side triangles face away from the axis; cap triangles face up.
        for (int t = 0; t < m.triangle_count(); ++t) {
            // The index alone tells sides from cap, so this relies on the tube emitting its 12
            // side triangles first.
            if (t < 12) {
                glm::vec3 away = centroid_of(m, t);
                away.y = 0;
                EXPECT_GT(glm::dot(face_of(m, t), away), 0.0f) << t;
            } else {
                EXPECT_GT(face_of(m, t).y, 0.0f) << t;
            }
        }
        if (c.cap) {
            // The tip stands half the last radius above the end of the spine: 1 + 0.04 = 1.04.
            EXPECT_NEAR(m.positions[12].y, 1.0f + 0.08f * 0.5f, 1e-5f);
        }
    }
}

TEST(PlantMesh, TubeRibsAndPinAlongTheSpine) {
    PlantMesh pm;
    pm.tube({{0, 0, 0}, {0, 0.5f, 0}, {0, 1, 0}}, {0.1f, 0.1f, 0.1f}, {GREEN, GREEN, GREEN}, 6, false, 0.5f, 0.3f);
    const MeshData m = pm.commit();
    // Odd sides sit in by the rib share; the flutter weight grows along the tube.
    EXPECT_NEAR(glm::length(glm::vec2(m.positions[1].x, m.positions[1].z)), 0.05f, 1e-5f);
    EXPECT_NEAR(glm::length(glm::vec2(m.positions[2].x, m.positions[2].z)), 0.1f, 1e-5f);
    // Vertex 6 starts the middle ring, halfway up, so it gets 0.3 × 1/2 = 0.15; vertex 12 starts
    // the last ring and gets the full 0.3.
    EXPECT_FLOAT_EQ(m.uv0[6].x, 0.15f);
    EXPECT_FLOAT_EQ(m.uv0[12].x, 0.3f);
    // The tube leaves the pin at its last spine point, so the clip points of parts drawn next
    // follow the tube's end.
    EXPECT_FLOAT_EQ(pm.pin.y, 1.0f);
}

TEST(PlantMesh, BoxIsFacetedOverCopiedCorners) {
    PlantMesh pm;
    pm.box({1, 2, 3}, {0.2f, 0.4f, 0.6f}, GREEN);
    EXPECT_FALSE(pm.flat) << "box restores the caller's flat";
    const MeshData m = pm.commit();
    ASSERT_EQ(m.triangle_count(), 12);
    // 8 corners plus 12 triangles with 3 copied vertices each: 8 + 36 = 44.
    ASSERT_EQ(m.positions.size(), 44u);
    for (uint32_t i : m.indices) EXPECT_GE(i, 8u) << "the first 8 corners are not indexed";
    for (int t = 0; t < 12; ++t) {
        const glm::vec3 n = glm::normalize(face_of(m, t));
        // A corner shared between faces would average their normals; with its own copies, each
        // triangle keeps exactly its face normal.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(glm::dot(m.normals[m.indices[t * 3 + k]], n), 1.0f, 1e-4f);
    }
    expect_outward(m, {1, 2, 3}, false);
}

TEST(PlantMesh, BallWindsOutwardAndClampsTooFewRings) {
    Random rng(7);
    struct Case {
        int segs, rings;
        size_t vertices;
        int triangles;
    };
    // Below 2 rings or 3 segments the ball would not close: it is built at the minimum.
    for (const Case c : {Case{6, 4, 2 + 3 * 6, 36}, Case{2, 1, 2 + 1 * 3, 6}}) {
        PlantMesh pm;
        pm.ball({0, 1, 0}, {0.3f, 0.2f, 0.25f}, GREEN, GREEN, c.segs, c.rings, 0.1f, &rng);
        const MeshData m = pm.commit();
        // Two poles plus rings − 1 loops of segs vertices: 6 by 4 gives 2 + 18 = 20. The request
        // for 2 by 1 is raised to 3 by 2, giving 2 + 3 = 5 vertices and 6 triangles.
        EXPECT_EQ(m.positions.size(), c.vertices);
        EXPECT_EQ(m.triangle_count(), c.triangles);
        expect_outward(m, {0, 1, 0}, false);
    }
}

TEST(PlantMesh, DiscRingAndLatheWindAlongTheirOutside) {
    PlantMesh pm;
    // The disc has a middle and 7 rim vertices, and makes triangles 0 to 6; the ring's two loops
    // of 8 follow. The loops below split the mesh at triangle 7, so the drawing order matters.
    pm.disc({0, 0, 0}, {0, 0, 1}, 0.1f, GREEN, GREEN, 7);
    pm.ring({0, 0, 0}, {1, 0, 0}, 0.05f, 0.1f, GREEN, GREEN, 8);
    const MeshData m = pm.commit();
    EXPECT_EQ(m.positions.size(), 8u + 16u);
    for (int t = 0; t < 7; ++t) EXPECT_GT(face_of(m, t).z, 0.0f);
    for (int t = 7; t < m.triangle_count(); ++t) EXPECT_GT(face_of(m, t).x, 0.0f);

    PlantMesh vase;
    // Each profile pair is a radius and a height. The last two share height 0.4 while the radius
    // shrinks to 0, which closes the top with a flat lid.
    vase.lathe({0, 0, 0}, {{0.1f, 0.0f}, {0.15f, 0.2f}, {0.05f, 0.4f}, {0.0f, 0.4f}}, {GREEN, GREEN, GREEN, GREEN}, 8);
    const MeshData v = vase.commit();
    for (int t = 0; t < v.triangle_count(); ++t) {
        const glm::vec3 c = centroid_of(v, t);
        // Lid centroids lie at 0.4, while the band below reaches at most (0.4 + 0.4 + 0.2) / 3 =
        // 0.333, so the threshold separates them cleanly.
        if (c.y > 0.399f) {
            EXPECT_GT(face_of(v, t).y, 0.0f) << "the closing top faces up";
        } else {
            EXPECT_GT(glm::dot(face_of(v, t), glm::vec3(c.x, 0, c.z)), 0.0f) << t;
        }
    }
}

TEST(PlantMesh, LeafRowsAcrossAndTeeth) {
    struct Case {
        int rows, across, teeth;
        int row_count, cols;
    };
    // A single row is raised to 2, and 3 teeth force 6 rows whatever rows says, two per tooth. The
    // vertex counts are 3 × 3 = 9, 5 × 5 = 25 and 7 × 3 = 21.
    for (const Case c : {Case{1, 1, 0, 2, 3}, Case{4, 3, 0, 4, 5}, Case{8, 1, 3, 6, 3}}) {
        PlantMesh pm;
        PlantMesh::LeafSpec s;
        s.rows = c.rows;
        s.across = c.across;
        s.teeth = c.teeth;
        s.profile = {1.0f};  // flat width so that only the teeth change it
        s.fold = 0.0f;
        s.droop = 0.0f;
        s.pitch = 0.0f;
        const glm::vec3 tip = pm.leaf({0, 0.5f, 0}, 0.0f, s);
        // With no pitch or droop, a leaf at yaw 0 runs straight along x, so the tip lies a full
        // length out and the width lies along z.
        EXPECT_NEAR(tip.x, s.length, 1e-5f);
        EXPECT_FLOAT_EQ(pm.thin, 0.0f) << "leaf restores thin";
        const MeshData m = pm.commit();
        ASSERT_EQ(static_cast<int>(m.positions.size()), (c.row_count + 1) * c.cols);
        EXPECT_EQ(m.triangle_count(), 2 * c.row_count * (c.cols - 1));
        for (const glm::vec4& col : m.colors) EXPECT_FLOAT_EQ(col.a, 1.0f) << "blades are sheets";
        if (c.teeth > 0) {
            for (int r = 0; r <= c.row_count; ++r) {
                // Column 0 is one edge of the blade, so its z is the half width: 0.04 at the teeth
                // on rows 1, 3 and 5, and 0.028 in the notches between.
                const float half = std::fabs(m.positions[r * c.cols].z);
                EXPECT_NEAR(half, r % 2 == 1 ? 0.04f : 0.04f * 0.7f, 1e-5f) << "row " << r;
            }
        }
        // Blades face up (pitch 0, no fold).
        for (int t = 0; t < m.triangle_count(); ++t) EXPECT_GT(face_of(m, t).y, 0.0f);
    }
}

TEST(PlantMesh, LeafStalkAndSawTeethAddTheirVertices) {
    PlantMesh pm;
    PlantMesh::LeafSpec s;
    s.rows = 3;
    s.profile = {1.0f};  // no zero-width rows, whose triangles would drop out
    s.petiole = 0.03f;
    s.saw = 0.2f;
    pm.leaf({0, 0, 0}, 1.0f, s);
    // The stalk adds 9 vertices, the blade 4 rows of 3, and the saw one separate triangle per row
    // on each side: 9 + 12 + 18 = 39.
    EXPECT_EQ(pm.vertex_count(), 9 + 4 * 3 + 3 * 2 * 3);
    EXPECT_EQ(pm.triangle_count(), 12 + 2 * 3 * 2 + 2 * 3);
}

TEST(PlantMesh, ClipPointsFollowThePin) {
    PlantMesh pm;
    pm.pin_at({0, 0.5f, 0});
    pm.disc({0, 0.2f, 0}, {0, 1, 0}, 0.1f, GREEN, GREEN, 3);  // below the pin
    pm.disc({0, 0.8f, 0}, {0, 1, 0}, 0.1f, GREEN, GREEN, 3);  // above it
    pm.xf = glm::mat4(1.0f);
    pm.xf[3] = glm::vec4(5, 5, 5, 1);
    // The fixed clip point overrides the pin and is taken as given: moved by xf it would come out
    // as (6, 7, 8).
    pm.clip_fixed = true;
    pm.clip_point = {1, 2, 3};
    pm.disc({0, 0, 0}, {0, 1, 0}, 0.1f, GREEN, GREEN, 3);
    const MeshData m = pm.commit();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(glm::vec3(m.custom[i]), glm::vec3(0, 0.5f, 0));
    for (int i = 4; i < 8; ++i) EXPECT_EQ(glm::vec3(m.custom[i]), m.positions[i]);
    for (int i = 8; i < 12; ++i) EXPECT_EQ(glm::vec3(m.custom[i]), glm::vec3(1, 2, 3));

    // A leaf rising from a pinned node and drooping below it carries the highest point on its way.
    PlantMesh leafy;
    PlantMesh::LeafSpec s;
    s.pitch = 0.6f;
    s.droop = 2.2f;
    leafy.pin_at({0, 1, 0});
    leafy.leaf({0, 1, 0}, 0, s);
    const MeshData l = leafy.commit();
    // The droop carries the tip below the node, yet no clip point may sink under the node's height
    // of 1.
    for (size_t i = 0; i < l.positions.size(); ++i) EXPECT_GE(l.custom[i].y, 1.0f);
}

TEST(PlantMesh, RadialNormalsAreKept) {
    PlantMesh pm;
    // These must be set before drawing. The disc shows that commit keeps the normals: computed
    // ones would point along x, while radial ones lie in the disc's plane.
    pm.radial = true;
    pm.normal_from = {0, 1, 0};
    pm.ball({0, 1, 0}, {0.2f, 0.2f, 0.2f}, GREEN, GREEN);
    pm.disc({0, 1, 0}, {1, 0, 0}, 0.1f, GREEN, GREEN, 4);  // its middle lies at normal_from
    const MeshData m = pm.commit();
    for (size_t i = 0; i < m.positions.size(); ++i) {
        EXPECT_FLOAT_EQ(m.uv0[i].y, 1.0f);
        const glm::vec3 d = m.positions[i] - glm::vec3(0, 1, 0);
        const glm::vec3 want = glm::length(d) < 1e-6f ? glm::vec3(0, 1, 0) : glm::normalize(d);
        EXPECT_NEAR(glm::distance(m.normals[i], want), 0.0f, 1e-5f) << i;
    }
}

TEST(PlantMesh, RecolouringAndSpeckleDraws) {
    PlantMesh pm;
    pm.disc({0, 0, 0}, {0, 1, 0}, 0.1f, GREEN, GREEN, 5);
    const int from = pm.vertex_count();
    pm.disc({0, 1, 0}, {0, 1, 0}, 0.1f, GREEN, GREEN, 5);
    // The tint multiplies colours from the given vertex on, so the first disc's 6 vertices stay
    // untouched.
    pm.tint_from(from, {0.5f, 1.0f, 2.0f, 1.0f});
    EXPECT_FLOAT_EQ(pm.colors()[0].r, GREEN.r);
    EXPECT_FLOAT_EQ(pm.colors()[from].r, GREEN.r * 0.5f);
    EXPECT_FLOAT_EQ(pm.colors()[from].b, GREEN.b * 2.0f);

    Random a(3), b(3);
    const std::vector<glm::vec4> before = pm.colors();
    // A chance of 0 recolours nothing but must still use up the draws; otherwise changing the
    // chance would shift every later random choice of the same seed.
    pm.speckle(from, {1, 0, 0, 1}, 0.0f, a);
    EXPECT_EQ(pm.colors(), before);
    for (int i = from; i < pm.vertex_count(); ++i) b.randf();
    EXPECT_EQ(a.get_state(), b.get_state()) << "one draw per vertex from `from` on";

    // The foot darkens most on the axis; the top stays as it was.
    pm.shade_root(0.2f, 0.5f, 0.25f);
    // Vertex 0 belongs to the disc at height 0 and takes the full factor: 0.6 × 0.5 = 0.3. The
    // second disc, at height 1, is out of the shading's reach.
    EXPECT_NEAR(pm.colors()[0].g, GREEN.g * 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(pm.colors()[from].g, before[from].g);
}
