// The hero's painted faces on llvmpipe through the interface root: the picture fills the
// framed square (sky at the corner, skin on the forehead, the ink frame), and burn blotches
// redden the cheek. With BURY_RENDER_SHOTS set the frame is kept as faces.png.
#include <gtest/gtest.h>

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
