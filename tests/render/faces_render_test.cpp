// The hero's painted faces on llvmpipe through the interface root: the picture fills the
// framed square (sky at the corner, skin on the forehead, the ink frame), and burn blotches
// redden the cheek; a face shown every picture keeps only its last few uploaded. With
// BURY_RENDER_SHOTS set the frame is kept as faces.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/font.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui_root.h"
#include "game/ui/hero_face.h"
#include "game/ui/ui_kit.h"
#include "tests/render/render_fixture.h"
#include "tests/support/test_support.h"

class FacesRender : public RenderFixture {};

TEST_F(FacesRender, PicturesFillTheFrameAndBlotchesRedden) {
    HeroFace::clear_cache_for_testing();
    SceneTree tree;
    UiRoot* ui = tree.add_app_object(std::make_unique<UiRoot>());
    ui->set_design_size({1080.0f, 1080.0f});  // a short side of 1080 keeps the drawing large
    ui->set_window_size({640, 480});  // view 1440 × 1080 (the fixture's window)
    auto* layer = tree.get_root()->make_child<CanvasLayer>("Page", 1);
    auto* back = layer->make_child<ColorRect>(UiKit::PAPER_DARK);
    back->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    auto add = [&](float x, const char* base, int burns) {
        auto* f = layer->make_child<HeroFace>();
        f->glances = false;
        f->set_position({x, 100});
        f->set_size({400, 400});
        f->set_base(base);
        f->set_burns(burns);
        return f;
    };
    add(60, "grin", 0);
    add(520, "grin", 6);
    for (int i = 0; i < 20; ++i) tree.process_frame(1.0 / 60.0);  // the first pop has settled
    ui->layout();

    const GrabbedFrame frame = render(640, 480);
    keep(frame, "faces");
    // A point of a face's picture square, as fractions of the area inside the frame.
    auto px = [&](float x, glm::vec2 at) {
        const float frame_w = 0.032f * 400.0f;
        const glm::vec2 area = glm::vec2(x, 100) + glm::vec2(frame_w * 0.5f);
        return frame.mean_around(ui->view_to_window(area + at * (400.0f - frame_w)), 1) / 255.0f;
    };
    const glm::vec4 sky = px(60, {0.04f, 0.04f});
    EXPECT_GT(sky.b, sky.r + 0.2f) << "the picture's sky in the corner";
    const glm::vec4 brow = px(60, {0.5f, 0.38f});
    EXPECT_GT(brow.r, 0.85f);
    EXPECT_GT(brow.r, brow.g + 0.08f);
    EXPECT_GT(brow.g, brow.b + 0.05f) << "skin between the brows";
    const glm::vec4 ink = px(60, {0.008f, 0.5f});
    EXPECT_LT(ink.r + ink.g + ink.b, 0.6f) << "the ink frame";

    const glm::vec4 clean = px(60, {0.30f, 0.60f});
    const glm::vec4 burnt = px(520, {0.30f, 0.60f});
    EXPECT_LT(burnt.g, clean.g - 0.08f) << "the first blotch reddens the left cheek";
    EXPECT_NEAR(burnt.r, clean.r, 0.12f);
    HeroFace::clear_cache_for_testing();
}

// A HUD face shown every picture in turn keeps only the last few on the GPU; one shown again
// after it was let go goes up from its kept pixels and looks as it did the first time (the
// shaking ones aside).
TEST_F(FacesRender, AFaceKeepsItsLastPicturesUploadedAndShowsEachRightAgain) {
    HeroFace::clear_cache_for_testing();
    SceneTree tree;
    UiRoot* ui = tree.add_app_object(std::make_unique<UiRoot>());
    ui->set_design_size({1080.0f, 1080.0f});
    ui->set_window_size({640, 480});
    auto* layer = tree.get_root()->make_child<CanvasLayer>("Page", 1);
    auto* f = layer->make_child<HeroFace>();
    f->glances = false;
    f->set_position({100, 100});
    f->set_size({400, 400});
    f->hold_every_picture();
    const size_t one = static_cast<size_t>(HeroFace::FACE_PX) * HeroFace::FACE_PX * 4;
    const size_t all = HeroFace::EXPRESSIONS.size() + HeroFace::EXTRA_PICTURES.size();
    EXPECT_EQ(HeroFace::held_picture_bytes(), all * one) << "every picture decoded up front";

    // Each picture as the HUD brings it on: an expression, an extra one with a timed
    // expression, the itchy stand-ins from three burns.
    struct Shown {
        std::string picture;
        std::function<void()> show;
    };
    std::vector<Shown> order;
    for (const char* e : HeroFace::EXPRESSIONS)
        order.push_back({e, [f, e] { f->set_burns(0), f->set_base(e); }});
    order.push_back({"laugh", [f] { f->set_base("idle"), f->show_for("grin", 60.0, "laugh"); }});
    order.push_back({"wow", [f] { f->show_for("grin", 60.0, "wow"); }});
    order.push_back({"itchy", [f] { f->show_for("idle", 0.05), f->set_burns(3); }});
    order.push_back({"itchy_pain", [f] { f->set_base("pain"); }});
    ASSERT_EQ(order.size(), all);

    // A 5 × 5 grid of the picture inside the frame, sampled on the window.
    auto sample = [&] {
        for (int i = 0; i < 20; ++i) tree.process_frame(1.0 / 60.0);  // the pop has settled
        ui->layout();
        const GrabbedFrame frame = render(640, 480);
        std::vector<glm::vec4> out;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                out.push_back(frame.mean_around(ui->view_to_window(glm::vec2(150.0f + 75.0f * x, 150.0f + 75.0f * y)), 1));
        return out;
    };
    std::map<std::string, std::vector<glm::vec4>> first;
    for (int round = 0; round < 2; ++round) {
        for (const Shown& s : order) {
            SCOPED_TRACE(s.picture + (round ? " again" : ""));
            s.show();
            const std::vector<glm::vec4> seen = sample();
            ASSERT_EQ(f->picture(), s.picture);
            const std::shared_ptr<CanvasTexture> tex = HeroFace::texture_of(s.picture);
            ASSERT_NE(tex, nullptr);
            ASSERT_FALSE(f->get_uploaded().empty());
            EXPECT_EQ(f->get_uploaded().front(), tex.get()) << "the picture drawn is the one asked for";
            EXPECT_NE(tex->gl_name, 0u);
            EXPECT_LE(f->get_uploaded().size(), HeroFace::GPU_PICTURES);
            EXPECT_LE(HeroFace::uploaded_picture_bytes(), HeroFace::GPU_PICTURES * (one + one / 3));
            if (round == 0) {
                first[s.picture] = seen;
                continue;
            }
            // Pain, rage and chewing shake with the clock: not the same frame twice.
            const std::string now = f->current();
            if (now == "pain" || now == "rage" || now == "chew") continue;
            for (size_t i = 0; i < seen.size(); ++i)
                EXPECT_NEAR(glm::length(seen[i] - first[s.picture][i]), 0.0f, 2.0f) << "point " << i;
        }
    }
    // The pictures look unlike one another on the grid, so the comparison above tells them apart.
    int unlike = 0;
    for (size_t i = 1; i < order.size(); ++i) {
        const std::vector<glm::vec4>& a = first[order[i - 1].picture];
        const std::vector<glm::vec4>& b = first[order[i].picture];
        float most = 0.0f;
        for (size_t k = 0; k < a.size(); ++k) most = std::max(most, glm::length(a[k] - b[k]));
        unlike += most > 12.0f;
    }
    EXPECT_GE(unlike, 6);
    // Hidden, it keeps the pixels and nothing on the GPU; shown again, what it draws goes up.
    const size_t held = HeroFace::held_picture_bytes();
    f->hide();
    tree.process_frame(1.0 / 60.0);
    EXPECT_EQ(HeroFace::uploaded_picture_bytes(), 0u);
    EXPECT_EQ(HeroFace::held_picture_bytes(), held);
    f->show();
    sample();
    EXPECT_EQ(HeroFace::uploaded_picture_bytes(), one + one / 3);
    f->release_pictures();
    f->queue_free();
    tree.process_frame(1.0 / 60.0);
    EXPECT_EQ(HeroFace::held_picture_bytes(), 0u) << "let go: freed";
    HeroFace::clear_cache_for_testing();
}
