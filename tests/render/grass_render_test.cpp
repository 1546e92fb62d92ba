// The walked grass field drawn on llvmpipe, from the walker's eye in the day world's prefab: the
// grass shader compiles and reads every parameter the field sets, the verge shows grass beside a
// bare footpath, a mown swath shows and stays where it was cut while the window scrolls on, the
// mask goes up once a frame however many cuts came, a path, a yield and water thin it where they
// lie, and a zero share draws no tufts; the tufts' randoms reach the GPU exact and a share ending
// inside a clump stops at its tuft; the texture holds the mask after uploads of changed rows.
#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/render/internal/gl.h"
#include "engine/render/render_server.h"
#include "engine/scene/multi_mesh_instance_3d.h"
#include "game/world/day_world.h"
#include "game/world/grass_field.h"
#include "game/world/street.h"
#include "game/world/street_preview.h"
#include "game/world/walk_rig.h"
#include "tests/render/render_fixture.h"

namespace {

using GrassRender = RenderFixture;

constexpr int W = 270, H = 480;  // a phone held upright

float difference(const glm::vec4& a, const glm::vec4& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

struct Walk {
    SceneTree tree;
    StreetPreview* preview = nullptr;
    GrassField* grass = nullptr;
    WalkRig* walker = nullptr;
    explicit Walk(double progress) {
        preview = tree.get_root()->add_child(std::make_unique<StreetPreview>(progress));
        walker = preview->get_walker();
        grass = preview->get_world()->get_grass();
        walker->speed = 0.0;
        tree.process_frame(1.0 / 60.0);
    }
    void step_to(float z) {
        walker->set_position({walker->get_position().x, 0.0f, z});
        tree.process_frame(1.0 / 60.0);
    }
};

TEST_F(GrassRender, VergeMowsAndItsSwathStaysPutAsTheWindowScrolls) {
    LogCapture log;
    Walk walk(0.35);
    GrassField* g = walk.grass;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(log.count_containing("shaders/"), 0);
    const MaterialHandle m = g->get_material();
    for (const char* p : {"cut_mask", "field_size", "edge_fade", "path_half_width", "path_period", "tint",
                          "blade_area", "center", "center_uv", "yield_rect", "yield_on", "cross_z", "to_map",
                          "water_0", "water_5"})
        EXPECT_TRUE(server().material_has_param(m, p)) << p;
    EXPECT_GT(g->get_tuft_count(), 2000);
    EXPECT_TRUE(g->get_blades()->is_top_level());

    walk.step_to(0.0f);
    const GrabbedFrame before = render(W, H);
    keep(before, "grass_before");
    // The verge beside the path is lighter and greener than the dark ground the grass stands on.
    auto seen = [&](const glm::vec3& p) { return server().unproject_position(p, glm::vec2(W, H)); };
    const glm::vec4 verge = before.mean_around(seen({-1.4f, 0.0f, -5.0f}), 8);
    const glm::vec4 path = before.mean_around(seen({Street::path_x(-2.5f), 0.0f, -2.5f}), 8);
    EXPECT_GT(verge.g, verge.r);
    EXPECT_GT(verge.g, verge.b + 30.0f);
    EXPECT_GT(path.r, path.g) << "the footpath is left bare";

    // A broad swath across the left verge, from several cuts in one frame: one upload.
    const int uploads = g->get_upload_count();
    for (float z = -4.6f; z >= -6.4f; z -= 0.45f) g->cut_segment({-2.6f, 0.0f, z}, {-0.6f, 0.0f, z}, 0.5f);
    walk.tree.process_frame(1.0 / 60.0);
    EXPECT_EQ(g->get_upload_count(), uploads + 1);
    walk.tree.process_frame(1.0 / 60.0);
    EXPECT_EQ(g->get_upload_count(), uploads + 1) << "nothing changed, nothing sent";
    const GrabbedFrame cut = render(W, H);
    keep(cut, "grass_cut");
    const glm::vec2 swath = server().unproject_position({-1.1f, 0.0f, -5.5f}, glm::vec2(W, H));
    const glm::vec2 uncut = server().unproject_position({-1.1f, 0.0f, -9.5f}, glm::vec2(W, H));
    EXPECT_GT(difference(cut.mean_around(swath, 6), before.mean_around(swath, 6)), 20.0f);
    EXPECT_LT(difference(cut.mean_around(uncut, 4), before.mean_around(uncut, 4)), 6.0f);

    // Two metres on, the window has scrolled 26 texels; the swath lies nearer, where it was cut.
    walk.step_to(-2.0f);
    ASSERT_TRUE(g->is_cut_at({-1.1f, 0.0f, -5.5f}));
    const GrabbedFrame walked = render(W, H);
    keep(walked, "grass_walked");
    g->clear_cuts();
    walk.tree.process_frame(1.0 / 60.0);
    const GrabbedFrame walked_clean = render(W, H);
    const glm::vec2 swath_now = server().unproject_position({-1.1f, 0.0f, -5.5f}, glm::vec2(W, H));
    EXPECT_GT(swath_now.y, swath.y + 20.0f);
    EXPECT_GT(difference(walked.mean_around(swath_now, 6), walked_clean.mean_around(swath_now, 6)), 20.0f);

    // A crossing path and a yield rectangle each thin the grass where they lie, and only there.
    const GrabbedFrame plain = render(W, H);
    // Seen from the eye over the grass in front: look at the height of the tufts.
    const glm::vec2 crossing = server().unproject_position({-1.2f, 0.2f, -5.5f}, glm::vec2(W, H));
    const glm::vec2 yielding = server().unproject_position({0.9f, 0.2f, -7.0f}, glm::vec2(W, H));
    g->set_cross_path(-5.5f);
    g->set_yield({0.5f, -8.0f, 2.0f, 2.0f});
    const GrabbedFrame junction = render(W, H);
    keep(junction, "grass_junction");
    EXPECT_GT(difference(junction.mean_around(crossing, 5), plain.mean_around(crossing, 5)), 20.0f);
    EXPECT_GT(difference(junction.mean_around(yielding, 5), plain.mean_around(yielding, 5)), 20.0f);
    const glm::vec2 elsewhere = server().unproject_position({-1.2f, 0.2f, -9.5f}, glm::vec2(W, H));
    EXPECT_LT(difference(junction.mean_around(elsewhere, 4), plain.mean_around(elsewhere, 4)), 6.0f);
    g->set_cross_path(INFINITY);
    g->set_yield(glm::vec4(0.0f));

    // Water on the map (x, then the map's y along world z here) leaves no grass where it lies.
    g->set_water({{0.5f, -8.0f, 2.5f, -6.0f}});
    const GrabbedFrame wet = render(W, H);
    keep(wet, "grass_water");
    EXPECT_GT(difference(wet.mean_around(yielding, 5), plain.mean_around(yielding, 5)), 20.0f);
    EXPECT_LT(difference(wet.mean_around(elsewhere, 4), plain.mean_around(elsewhere, 4)), 6.0f);
    g->set_water({});

    // A zero share draws no tufts: far fewer triangles in the frame (whole clumps are sent).
    const int with_grass = server().get_stats().triangles;
    g->set_share(0.0f);
    render(W, H);
    EXPECT_EQ(with_grass - server().get_stats().triangles,
              GrassField::clumps_for(g->get_tuft_count()) * GrassField::CLUMP * GrassField::TUFT_TRIANGLES);
}

// The float texels as GL holds them (a float colour target: EXT_color_buffer_float).
std::vector<float> read_float_texture(unsigned name, int w, int h) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    std::vector<float> px;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        px.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, px.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return px;
}

// Clumps of tufts an instance: every tuft's randoms reach the GPU exact, in order, and a share
// that ends inside a clump stops at its own tuft, not at the clump's end.
TEST_F(GrassRender, ClumpsCarryEveryTuftsRandomsAndStopAtTheShare) {
    LogCapture log;
    Walk walk(0.35);
    GrassField* g = walk.grass;
    ASSERT_NE(g, nullptr);
    const int count = g->get_tuft_count();
    ASSERT_GT(count, 3 * GrassField::CLUMP);
    const int rows = (count + GrassField::RANDOMS_ROW - 1) / GrassField::RANDOMS_ROW;
    ASSERT_EQ(server().texture_get_size(g->get_randoms_texture()), glm::ivec2(GrassField::RANDOMS_ROW, rows));
    const std::vector<float> texels =
        read_float_texture(server().texture_get_gl_name(g->get_randoms_texture()), GrassField::RANDOMS_ROW, rows);
    ASSERT_FALSE(texels.empty());
    const std::vector<glm::vec4> want = GrassField::tuft_randoms(g->layout_seed, count);
    int wrong = 0;
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k) wrong += texels[static_cast<size_t>(i) * 4 + static_cast<size_t>(k)] != want[i][k];
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(server().multimesh_get_visible_count(g->get_multimesh()), GrassField::clumps_for(count));

    // Shares as drawn tuft counts: the instances sent are the clumps they touch.
    const auto share_of = [&](int drawn) { return (static_cast<float>(drawn) + 0.5f) / static_cast<float>(count); };
    struct Case { int drawn, clumps; };
    const int c = GrassField::CLUMP;
    for (const Case& k : {Case{0, 0}, Case{1, 1}, Case{c, 1}, Case{c + 1, 2}, Case{3 * c - 1, 3}}) {
        g->set_share(share_of(k.drawn));
        ASSERT_EQ(g->get_drawn_count(), k.drawn);
        EXPECT_EQ(server().multimesh_get_visible_count(g->get_multimesh()), k.clumps) << k.drawn;
    }
    // The same three clumps sent, the last one's tufts past the share left out.
    g->set_share(share_of(2 * c + 1));
    const GrabbedFrame short_clump = render(W, H);
    g->set_share(share_of(3 * c));
    const GrabbedFrame whole_clump = render(W, H);
    EXPECT_NE(short_clump.rgba, whole_clump.rgba);
    g->set_share(share_of(2 * c + 1));
    EXPECT_EQ(render(W, H).rgba, short_clump.rgba);
    EXPECT_EQ(log.count_containing("RenderServer"), 0);
}

// The cut mask's texture as GL holds it, row 0 first (as the mask stores it).
std::vector<uint8_t> read_texture(unsigned name, int size) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    std::vector<uint8_t> px(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return px;
}

TEST_F(GrassRender, TheTextureHoldsTheMaskAfterUploadsOfChangedRows) {
    Walk walk(0.35);
    GrassField* g = walk.grass;
    ASSERT_NE(g, nullptr);
    const unsigned name = server().texture_get_gl_name(g->get_cut_mask());
    ASSERT_NE(name, 0u);
    const int n = g->get_mask_size();
    // Cuts either side of the wrap of the mask's rows (the walk starts near index 0), then the
    // window scrolling on clears the rows it enters, then a cut after the scroll: each frame
    // sends only its changed rows, and what GL holds is the mask, byte for byte.
    const float steps[][2] = {{-0.3f, 0.3f}, {-6.0f, -5.0f}, {-9.0f, -8.5f}};
    for (int k = 0; k < 3; ++k) {
        g->cut_segment({-1.5f, 0.0f, steps[k][0]}, {-0.5f, 0.0f, steps[k][1]}, 0.4f);
        g->cut_segment({0.5f, 0.0f, steps[k][1] - 1.0f}, {1.5f, 0.0f, steps[k][1] - 1.0f}, 0.2f);
        walk.tree.process_frame(1.0 / 60.0);
        EXPECT_FALSE(g->is_mask_dirty());
        EXPECT_EQ(read_texture(name, n), g->get_mask_bytes()) << "after cut " << k;
        walk.step_to(-3.0f * static_cast<float>(k + 1));
        walk.tree.process_frame(1.0 / 60.0);
        EXPECT_EQ(read_texture(name, n), g->get_mask_bytes()) << "after scroll " << k;
    }
    g->clear_cuts();
    walk.tree.process_frame(1.0 / 60.0);
    EXPECT_EQ(read_texture(name, n), g->get_mask_bytes());
    EXPECT_EQ(server().take_gl_error_count(), 0u);
}

}  // namespace
