// The grass field's cut mask and tuft counts, on the CPU (no render server): the mask's size,
// the profile of one cut and its lean ring, how cuts combine, the window's scrolling and
// wrap-around, and the drawn share.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "game/world/grass_field.h"

namespace {

// Default field: 20 m, 256 texels of 0.078125 m, window centred on the origin.
constexpr float TEXEL = 20.0f / 256.0f;

struct Texel {
    int r, g, b;
    glm::vec2 push() const { return {(g - 128) / 127.0f, (b - 128) / 127.0f}; }
};

Texel texel_at(const GrassField& f, int ix, int iz) {
    const int n = f.get_mask_size();
    const int col = ((ix % n) + n) % n, row = ((iz % n) + n) % n;
    const auto* p = &f.get_mask_bytes()[(static_cast<size_t>(row) * n + col) * 4];
    return {p[0], p[1], p[2]};
}

glm::vec3 texel_centre(int ix, int iz) { return {(ix + 0.5f) * TEXEL, 0.0f, (iz + 0.5f) * TEXEL}; }

std::unique_ptr<GrassField> field_at_origin() {
    auto f = std::make_unique<GrassField>();
    f->set_center({0.0f, 0.0f, 0.0f});
    return f;
}

TEST(GrassField, MaskSizeIsClampedAndEven) {
    struct Case { int setting, size; };
    const Case cases[] = {{256, 256}, {255, 254}, {7, 16}, {4096, 1024}, {17, 16}};
    for (const Case& c : cases) {
        GrassField f;
        f.mask_resolution = c.setting;
        f.clear_cuts();
        EXPECT_EQ(f.get_mask_size(), c.size) << c.setting;
        EXPECT_EQ(f.get_mask_bytes().size(), static_cast<size_t>(c.size) * c.size * 4) << c.setting;
        // Every texel starts empty: no cut, no push, opaque.
        const std::vector<uint8_t>& m = f.get_mask_bytes();
        EXPECT_EQ(m[0], 0);
        EXPECT_EQ(m[1], 128);
        EXPECT_EQ(m[2], 128);
        EXPECT_EQ(m[m.size() - 1], 255);
    }
}

TEST(GrassField, OneCutMowsToItsRadiusWithASoftEdgeAndLeansARingBeside) {
    // A cut along z whose line lies exactly 0.22 m left of texel column 0's centre.
    auto f = field_at_origin();
    const float x = texel_centre(0, 0).x - 0.22f;
    f->cut_segment({x, 0.0f, -1.0f}, {x, 0.0f, 1.0f}, 0.22f);
    EXPECT_TRUE(f->is_mask_dirty());

    const Texel edge = texel_at(*f, 0, 0);
    EXPECT_EQ(edge.r, 127) << "exactly at the radius: half, not yet cut";
    EXPECT_FALSE(f->is_cut_at(texel_centre(0, 0)));

    float farthest_full = 0.0f, nearest_uncut = 1e9f, farthest_push = 0.0f;
    for (int ix = -16; ix <= 16; ++ix) {
        const Texel t = texel_at(*f, ix, 0);
        const float d = std::abs(texel_centre(ix, 0).x - x);
        if (t.r == 255) farthest_full = std::max(farthest_full, d);
        if (t.r == 0) nearest_uncut = std::min(nearest_uncut, d);
        const glm::vec2 push = t.push();
        if (glm::length(push) > 0.0f) {
            farthest_push = std::max(farthest_push, d);
            // Away from the cut line, sideways only.
            EXPECT_EQ(push.x > 0.0f, texel_centre(ix, 0).x > x) << ix;
            EXPECT_EQ(t.b, 128) << ix;
        }
        if (d < 0.22f - 2 * TEXEL) {
            EXPECT_EQ(glm::length(push), 0.0f) << "deep inside: no lean " << ix;
        }
    }
    EXPECT_LE(farthest_full, 0.181f);
    EXPECT_GT(farthest_full, 0.181f - TEXEL);
    EXPECT_GE(nearest_uncut, 0.22f + TEXEL / 2 - 1e-4f);
    EXPECT_LT(farthest_push, 0.52f);
    EXPECT_GT(farthest_push, 0.52f - TEXEL);

    // A length-0 segment cuts a disc; the cut share counts texels with R > 127.
    auto disc = field_at_origin();
    disc->cut_segment({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.5f);
    const float area = 3.14159265f * 0.5f * 0.5f / (TEXEL * TEXEL) / (256.0f * 256.0f);
    EXPECT_NEAR(disc->cut_fraction(), area, area * 0.1f);
    EXPECT_TRUE(disc->is_cut_at({0.3f, 0.0f, -0.3f}));
    EXPECT_FALSE(disc->is_cut_at({0.4f, 0.0f, -0.4f}));
}

TEST(GrassField, LaterCutsNeverLowerTheCutOrWeakenALean) {
    auto f = field_at_origin();
    f->cut_segment({-0.5f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, 0.5f);
    const std::vector<uint8_t> before = f->get_mask_bytes();
    // A narrow cut through the middle of the wide one: its ring lies inside the mown ground.
    f->cut_segment({0.0f, 0.0f, -0.6f}, {0.0f, 0.0f, 0.6f}, 0.1f);
    const std::vector<uint8_t>& after = f->get_mask_bytes();
    bool inner_took_push = false;
    for (size_t i = 0; i < before.size(); i += 4) {
        EXPECT_GE(after[i], before[i]) << "R lowered at " << i / 4;
        const glm::vec2 pb((before[i + 1] - 128) / 127.0f, (before[i + 2] - 128) / 127.0f);
        const glm::vec2 pa((after[i + 1] - 128) / 127.0f, (after[i + 2] - 128) / 127.0f);
        EXPECT_GE(glm::length(pa) + 1e-6f, glm::length(pb)) << "push weakened at " << i / 4;
        if (before[i] == 255 && glm::length(pb) == 0.0f && glm::length(pa) > 0.0f) inner_took_push = true;
    }
    EXPECT_TRUE(inner_took_push) << "mown ground with no lean takes the narrower cut's ring";
}

TEST(GrassField, CutsOutsideTheWindowAndAnAliasedSlotCountForNothing) {
    auto f = field_at_origin();
    f->cut_segment({0.0f, 0.0f, -15.0f}, {1.0f, 0.0f, -14.0f}, 0.7f);  // the window ends at -10
    EXPECT_FALSE(f->is_mask_dirty());
    EXPECT_EQ(f->cut_fraction(), 0.0f);

    // Far from the origin, on negative indices: the slots wrap without going negative.
    auto far = std::make_unique<GrassField>();
    far->set_center({-333.3f, 0.0f, -1234.5f});
    const glm::vec3 at(-333.0f, 0.0f, -1236.0f);
    far->cut_segment(at, at, 0.3f);
    EXPECT_TRUE(far->is_cut_at(at));
    // One patch length on the same slot lies outside the window: not cut there.
    EXPECT_FALSE(far->is_cut_at(at + glm::vec3(0.0f, 0.0f, 20.0f)));
    EXPECT_FALSE(far->is_cut_at(at + glm::vec3(-20.0f, 0.0f, 0.0f)));
    // Through a turned pose the same world point is found again.
    auto turned = std::make_unique<GrassField>();
    turned->set_pose(Transform3D(Basis::from_euler(glm::vec3(0.0f, 1.2f, 0.0f)), glm::vec3(5.0f, 0.0f, -7.0f)));
    turned->set_center({5.0f, 0.0f, -7.0f});
    turned->cut_segment({6.0f, 0.0f, -8.0f}, {6.5f, 0.0f, -8.0f}, 0.25f);
    EXPECT_TRUE(turned->is_cut_at({6.25f, 0.0f, -8.0f}));
    EXPECT_FALSE(turned->is_cut_at({6.25f, 0.0f, -8.6f}));
}

TEST(GrassField, ScrollingClearsOnlyWrittenRowsAndSwathsStayPut) {
    // A walk over grass never cut clears nothing.
    auto clean = field_at_origin();
    for (int i = 1; i <= 40; ++i) clean->follow_walker({0.0f, 0.0f, 8.5f - 0.05f * static_cast<float>(i)});
    EXPECT_FALSE(clean->is_mask_dirty());

    auto f = std::make_unique<GrassField>();
    f->follow_walker({0.0f, 0.0f, 0.0f});  // centre 8.5 m ahead: the window spans z -18.5..1.5
    EXPECT_NEAR(f->get_center().z, -8.5f, TEXEL / 2);
    const glm::ivec2 start = f->get_center_index();
    // A move that keeps the nearest texel corner changes nothing.
    f->follow_walker({0.0f, 0.0f, -TEXEL * 0.3f});
    EXPECT_EQ(f->get_center_index(), start);

    const glm::vec3 behind(0.0f, 0.0f, 1.0f);  // near the window's rear edge
    const glm::vec3 ahead(0.5f, 0.0f, -6.0f);
    f->cut_segment(behind - glm::vec3(0.5f, 0, 0), behind + glm::vec3(0.5f, 0, 0), 0.22f);
    f->cut_segment(ahead, ahead, 0.22f);
    ASSERT_TRUE(f->is_cut_at(behind));
    ASSERT_TRUE(f->is_cut_at(ahead));
    // Walk 2 m: the rows behind leave (their slots now hold ground 18 m ahead, cleared); the
    // swath ahead stays where it was made.
    f->follow_walker({0.0f, 0.0f, -2.0f});
    EXPECT_EQ(f->get_center_index().y, -134);  // nearest corner to -10.5 m
    EXPECT_EQ(start.y, -109);
    EXPECT_FALSE(f->is_cut_at(behind));
    EXPECT_FALSE(f->is_cut_at(behind + glm::vec3(0.0f, 0.0f, -20.0f))) << "the reused slot came clean";
    EXPECT_TRUE(f->is_cut_at(ahead));
    // A jump beyond the mask's size clears everything written, rows and columns.
    f->follow_x = true;
    f->follow_walker({-50.0f, 0.0f, -500.0f});
    EXPECT_EQ(f->cut_fraction(), 0.0f);
    for (size_t i = 0; i < f->get_mask_bytes().size(); i += 4) {
        ASSERT_EQ(f->get_mask_bytes()[i + 1], 128);
        ASSERT_EQ(f->get_mask_bytes()[i + 2], 128);
    }
    // clear_cuts empties a mask at once, wherever the window is.
    f->cut_segment({-50.0f, 0.0f, -506.0f}, {-49.0f, 0.0f, -506.0f}, 0.6f);
    EXPECT_GT(f->cut_fraction(), 0.0f);
    f->clear_cuts();
    EXPECT_EQ(f->cut_fraction(), 0.0f);
}

TEST(GrassField, TuftCountShareAndStripWidth) {
    SceneTree tree;
    auto* f = tree.get_root()->add_child(std::make_unique<GrassField>());
    struct Case { float density; glm::vec2 area; int tufts; };
    const Case cases[] = {{10.0f, {0, 0}, 4000}, {60.0f, {0, 0}, 24000}, {60.0f, {30, 30}, 24000},
                          {-3.0f, {0, 0}, 0},    {12.5f, {4.0f, 20}, 1000}};
    for (const Case& c : cases) {
        f->blade_area = c.area;
        f->set_density(c.density);
        EXPECT_EQ(f->get_tuft_count(), c.tufts) << c.density;
        EXPECT_EQ(f->get_triangle_count(), 6 * c.tufts) << c.density;
    }

    f->blade_area = {0, 0};
    f->set_density(10.0f);
    f->set_share(0.5f);
    EXPECT_EQ(f->get_drawn_count(), 2000);
    f->set_share(0.9995f);
    EXPECT_EQ(f->get_drawn_count(), 4000);
    f->set_share(1.0f);
    f->set_share(0.0f, 0.12f);
    for (int i = 0; i < 6; ++i) tree.process_frame(0.01);
    EXPECT_NEAR(f->get_share(), 0.5f, 1e-4f);
    for (int i = 0; i < 7; ++i) tree.process_frame(0.01);
    EXPECT_EQ(f->get_share(), 0.0f);
    EXPECT_EQ(f->get_drawn_count(), 0);

    struct Width { float asked, strip; };
    for (const Width& w : {Width{0.5f, 1.0f}, Width{30.0f, 20.0f}, Width{5.2f, 5.2f}}) {
        f->set_blade_width(w.asked);
        EXPECT_FLOAT_EQ(f->get_blade_width(), w.strip) << w.asked;
        EXPECT_FLOAT_EQ(f->blade_area.y, 20.0f) << "the depth stays";
    }
    const int rebuilds = f->get_rebuild_count();
    f->set_blade_width(5.2f);
    EXPECT_EQ(f->get_rebuild_count(), rebuilds) << "the same width rebuilds nothing";
}

TEST(GrassField, TuftMeshAndLayout) {
    const MeshData m = GrassField::tuft_mesh(0.38f, 0.05f);
    ASSERT_EQ(m.positions.size(), 10u);
    EXPECT_EQ(m.triangle_count(), 6);
    float top = 0.0f, second_top = 0.0f;
    for (size_t i = 0; i < 5; ++i) top = std::max(top, m.positions[i].y);
    for (size_t i = 5; i < 10; ++i) second_top = std::max(second_top, m.positions[i].y);
    EXPECT_FLOAT_EQ(top, 0.38f);
    EXPECT_FLOAT_EQ(second_top, 0.38f * 0.8f);
    // The first blade's tip leans 0.1 × h toward +z at the offset (-0.012, 0).
    EXPECT_NEAR(m.positions[4].x, -0.012f, 1e-6f);
    EXPECT_NEAR(m.positions[4].z, 0.038f, 1e-6f);
    EXPECT_EQ(m.uv0[4], glm::vec2(0.0f, 1.0f));
    for (const glm::vec3& n : m.normals) EXPECT_EQ(n, glm::vec3(0.0f, 1.0f, 0.0f));

    // One seed, one layout: every field and every rebuild shares it.
    const std::vector<glm::vec4> a = GrassField::tuft_randoms(1985, 500);
    EXPECT_EQ(a, GrassField::tuft_randoms(1985, 500));
    EXPECT_NE(a, GrassField::tuft_randoms(7, 500));
    for (const glm::vec4& r : a)
        for (int k = 0; k < 4; ++k) ASSERT_TRUE(r[k] >= 0.0f && r[k] < 1.0f);
}

}  // namespace
