// MeshKit: triangle counts of the primitives, facing and winding under plain and mirrored
// placements, per-corner colours that survive a reversed half, and the letter grid.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "game/world/mesh_kit.h"

namespace {

const glm::vec4 grey(0.5f, 0.5f, 0.5f, 1.0f);

// Every stored triangle is clockwise seen from the side its normal points to, and its normal
// agrees with its corners.
void expect_faces_consistent(const MeshKit& k) {
    const MeshData& d = k.data();
    for (size_t i = 0; i + 2 < d.positions.size(); i += 3) {
        const glm::vec3 n = glm::cross(d.positions[i + 2] - d.positions[i], d.positions[i + 1] - d.positions[i]);
        const glm::vec3 avg = d.normals[i] + d.normals[i + 1] + d.normals[i + 2];
        EXPECT_GT(glm::dot(n, avg), 0.0f) << "triangle " << i / 3;
    }
}

// Normals point away from `center` (for closed convex shapes).
void expect_outward(const MeshKit& k, const glm::vec3& center) {
    const MeshData& d = k.data();
    for (size_t i = 0; i + 2 < d.positions.size(); i += 3) {
        const glm::vec3 mid = (d.positions[i] + d.positions[i + 1] + d.positions[i + 2]) / 3.0f;
        EXPECT_GT(glm::dot(d.normals[i], mid - center), 0.0f) << "triangle " << i / 3;
    }
}

struct CountCase {
    const char* name;
    std::function<void(MeshKit&)> build;
    int triangles;
    bool closed;  // check outward normals about the origin
};

TEST(MeshKit, PrimitiveTriangleCountsWindingAndOutwardNormals) {
    const glm::vec3 o(0.0f), up(0, 1, 0);
    const CountCase cases[] = {
        {"empty", [](MeshKit&) {}, 0, false},
        {"box", [&](MeshKit& k) { k.box(o, {1, 2, 3}, grey); }, 10, false},
        {"box with bottom", [&](MeshKit& k) { k.box(o, {1, 2, 3}, grey, 0.7f, true); }, 12, true},
        {"cyl 6 caps", [&](MeshKit& k) { k.cyl(-up, up, 0.5f, 0.3f, grey); }, 24, true},
        {"cyl 6 no caps", [&](MeshKit& k) { k.cyl(-up, up, 0.5f, 0.3f, grey, 6, false); }, 12, false},
        {"cone with base", [&](MeshKit& k) { k.cyl(-up, up, 0.5f, 0.0f, grey); }, 12, true},
        {"smooth cyl", [&](MeshKit& k) { k.smooth = true; k.cyl(-up, up, 0.5f, 0.5f, grey); }, 24, true},
        {"rod", [&](MeshKit& k) { k.rod(-up, up, 0.1f, grey); }, 6, false},
        {"zero-length rod", [&](MeshKit& k) { k.rod(up, up, 0.1f, grey); }, 0, false},
        {"disc", [&](MeshKit& k) { k.disc(o, up, 1.0f, grey); }, 8, false},
        {"ring", [&](MeshKit& k) { k.ring(o, up, 0.5f, 1.0f, grey); }, 16, false},
        {"ball 6x4", [&](MeshKit& k) { k.ball(o, {1, 2, 1}, grey); }, 36, true},
        {"smooth ball 6x4", [&](MeshKit& k) { k.smooth = true; k.ball(o, {1, 2, 1}, grey); }, 36, true},
        {"ball 6x2", [&](MeshKit& k) { k.ball(o, {1, 1, 1}, grey, 6, 2); }, 12, true},
        {"ball 6x1", [&](MeshKit& k) { k.ball(o, {1, 1, 1}, grey, 6, 1); }, 0, false},
        {"roof", [&](MeshKit& k) { k.roof(o, {4, 1.5f, 3}, grey, grey, 0.4f); }, 8, false},
        {"degenerate tri", [&](MeshKit& k) { k.tri(o, up, up * 2.0f, grey, {0, 0, 1}); }, 0, false},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshKit k;
        c.build(k);
        EXPECT_EQ(k.triangle_count(), c.triangles);
        EXPECT_EQ(k.data().normals.size(), k.data().positions.size());
        EXPECT_EQ(k.data().uv0.size(), k.data().positions.size());
        expect_faces_consistent(k);
        if (c.closed) expect_outward(k, o);
    }
}

TEST(MeshKit, RectFacesItsSideEvenUnderAMirror) {
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "plain");
        MeshKit k;
        if (mirrored) k.xf.basis = Basis::from_scale({-1, 1, 1});
        k.flag = {3.0f, 0.55f};
        k.rect({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, grey);
        ASSERT_EQ(k.triangle_count(), 2);
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_NEAR(k.data().normals[i].z, 1.0f, 1e-6f);
            EXPECT_EQ(k.data().uv0[i], glm::vec2(3.0f, 0.55f));
        }
        expect_faces_consistent(k);
        // Clockwise seen from +z: the signed area in the xy plane is negative.
        const auto& p = k.data().positions;
        const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
        EXPECT_LT(area, 0.0f);
    }
}

TEST(MeshKit, TriFacingAlongItsPlaneKeepsThePassedOrder) {
    MeshKit k;
    const glm::vec3 a(0, 0, 0), b(0, 1, 0), c(1, 0, 0);
    k.tri(a, b, c, grey, {1, 0, 0});
    k.tri(a, b, c, grey, {0, 0, -1});  // the other side: reversed
    ASSERT_EQ(k.triangle_count(), 2);
    EXPECT_EQ(k.data().positions[1], b);
    EXPECT_EQ(k.data().positions[2], c);
    EXPECT_EQ(k.data().positions[4], c);
    EXPECT_NEAR(k.data().normals[3].z, -1.0f, 1e-6f);
}

TEST(MeshKit, QuadColorsStayAtTheirCorners) {
    const glm::vec4 ca(1, 0, 0, 1), cb(0, 1, 0, 1), cc(0, 0, 1, 1), cd(1, 1, 0, 1);
    const glm::vec3 a(0, 0, 0), b(0, 0, -1), c(1, 0, -1), d(1, 0, 0);
    auto colour_at = [](const MeshKit& k, const glm::vec3& p, size_t v) {
        EXPECT_EQ(k.data().positions[v], p);
        return k.data().colors[v];
    };
    {
        // a, b, c run counter-clockwise seen from above, so facing up reverses both halves.
        MeshKit k;
        k.xf.origin = {5, 0, 0};
        k.quad_colors(a, b, c, d, ca, cb, cc, cd, {0, 1, 0});
        ASSERT_EQ(k.triangle_count(), 2);
        for (size_t v = 0; v < 6; ++v) {
            const glm::vec3 p = k.data().positions[v] - glm::vec3(5, 0, 0);
            const glm::vec4 want = p == a ? ca : p == b ? cb : p == c ? cc : cd;
            EXPECT_EQ(colour_at(k, k.data().positions[v], v), want) << v;
            EXPECT_NEAR(k.data().normals[v].y, 1.0f, 1e-6f);
        }
    }
    {
        // The first half collapses (b on a); the second is still coloured per corner.
        MeshKit k;
        k.quad_colors(a, a, c, d, ca, cb, cc, cd, {0, 1, 0});
        ASSERT_EQ(k.triangle_count(), 1);
        for (size_t v = 0; v < 3; ++v) {
            const glm::vec3 p = k.data().positions[v];
            EXPECT_EQ(k.data().colors[v], p == a ? ca : p == c ? cc : cd) << v;
        }
    }
}

TEST(MeshKit, FrustumFrameFollowsTheReferenceAxis) {
    // Along +x the frame's x axis comes from (0, 0, 1): the first corner sits at +y.
    MeshKit k;
    k.cyl({0, 0, 0}, {1, 0, 0}, 1.0f, 1.0f, grey, 4, false);
    EXPECT_NEAR(k.data().positions[0].y, 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(k.data().positions[0].z) + std::fabs(k.data().positions[0].y), 1.0f, 1e-5f);
    // Upright: the first corner lies on +x.
    MeshKit u;
    u.cyl({0, 0, 0}, {0, 1, 0}, 1.0f, 1.0f, grey, 4, false);
    EXPECT_NEAR(u.data().positions[0].x, 1.0f, 1e-5f);
}

TEST(MeshKit, TextAdvancesAndWidthsByCodePoint) {
    struct Case {
        std::string s;
        float advance_px;  // of text()
        int quads;
    };
    const Case cases[] = {
        {"КВАС", 24.0f, -1}, {"Т", 6.0f, 7}, {"-", 6.0f, 1}, {" ", 4.0f, 0}, {"к", 4.0f, 0},
        {"", 0.0f, 0},       {"Щ", 4.0f, 0}, {"1985!", 30.0f, -1},
        {"Ё", 6.0f, 7},  // two dots over a squat Е, inside the 5 × 7 cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        MeshKit k;
        const float px = 0.1f;
        EXPECT_NEAR(k.text(c.s, {0, 2, 0}, {1, 0, 0}, {0, 1, 0}, px, grey), c.advance_px * px, 1e-5f);
        EXPECT_NEAR(MeshKit::text_width(c.s, px), (c.advance_px - 1.0f) * px, 1e-5f);
        if (c.quads >= 0) {
            EXPECT_EQ(k.triangle_count(), 2 * c.quads);
        }
        expect_faces_consistent(k);
        for (const glm::vec3& n : k.data().normals) EXPECT_NEAR(n.z, 1.0f, 1e-6f);
    }
    EXPECT_EQ(MeshKit::glyphs().size(), 44u);
    EXPECT_EQ(MeshKit::glyph(U'Щ'), nullptr);
    // Letters stand below the origin and to its right: "Т"'s top bar spans 0..5 px at the top row.
    MeshKit k;
    k.text("Т", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0f, grey);
    float min_y = 1e9f, max_x = -1e9f;
    for (const glm::vec3& p : k.data().positions) {
        min_y = std::fmin(min_y, p.y);
        max_x = std::fmax(max_x, p.x);
    }
    EXPECT_NEAR(min_y, -7.0f, 1e-5f);
    EXPECT_NEAR(max_x, 5.0f, 1e-5f);
}

}  // namespace
