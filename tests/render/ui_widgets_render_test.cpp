// The game's drawn widgets on llvmpipe through the interface root: a star row, a settled
// ready charge ring, a swipe trail and a coin over a night backdrop, checked by the colour
// of regions. With BURY_RENDER_SHOTS set the frame is kept as ui_widgets.png.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/font.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui_root.h"
#include "game/ui/charge_ring.h"
#include "game/ui/find_art.h"
#include "game/ui/star_row.h"
#include "game/ui/swipe_line.h"
#include "game/ui/ui_kit.h"
#include "tests/render/render_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Places stars, a coin, a charge ring and a swipe trail over a dark backdrop, renders one frame
// and compares sampled spots with the expected colours. The coin is only a drawing function, so
// this control wraps it, centred, with half the height as its radius. Positions are written in
// view units and go through view_to_window, both to feed the ring and the trail and to find the
// pixels to sample.
class CoinMark : public Control {
protected:
    void on_draw(Canvas& c) override { FindArt::draw_coin(c, get_size() * 0.5f, get_size().y * 0.5f); }
};

// 0..255 frame colour against a 0..1 colour.
bool near(glm::vec4 got, glm::vec4 want, float tol = 0.06f) {
    // Alpha is not compared; the default tolerance is about 15 of 255 levels.
    return std::fabs(got.r / 255.0f - want.r) <= tol && std::fabs(got.g / 255.0f - want.g) <= tol &&
           std::fabs(got.b / 255.0f - want.b) <= tol;
}

}  // namespace

class UiWidgetsRender : public RenderFixture {};

TEST_F(UiWidgetsRender, StarsRingTrailAndCoinShowTheirColours) {
    Theme::set_default_font(Font::load(test_res_dir() + "/fonts/game.ttf"));
    SceneTree tree;
    UiRoot* ui = tree.add_app_object(std::make_unique<UiRoot>());
    ui->set_design_size({1080.0f, 1080.0f});  // a short side of 1080 keeps the drawing large
    // The 480-pixel side maps to 1080, so one window pixel spans 2.25 view units. Both sizes must
    // be set before the first view_to_window below.
    ui->set_window_size({640, 480});  // view 1440 × 1080 (the fixture's window)
    auto* layer = tree.get_root()->make_child<CanvasLayer>("Page", 1);
    auto* back = layer->make_child<ColorRect>(UiKit::NIGHT);
    back->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    auto* stars = layer->make_child<StarRow>();
    stars->set_position({100, 100});
    stars->set_size({600, 160});
    stars->set_stars(2, 3);
    auto* coin = layer->make_child<CoinMark>();
    coin->set_position({800, 100});
    coin->set_size({160, 160});
    auto* marks = tree.get_root()->make_child<CanvasLayer>("Marks", 2);
    auto* ring = marks->make_child<ChargeRing>();
    auto* trail = marks->make_child<SwipeLine>();
    ring->begin(ui->view_to_window({540, 600}));
    ring->charged();
    trail->begin(ui->view_to_window({100, 900}));
    trail->add(ui->view_to_window({500, 900}));
    trail->add(ui->view_to_window({900, 900}));
    // Twenty steps make a third of a second; the ring is sampled at exactly RADIUS, so it has to
    // be at its resting size.
    for (int i = 0; i < 20; ++i) tree.process_frame(1.0 / 60.0);  // the swell has settled
    ui->layout();

    const GrabbedFrame frame = render(640, 480);
    keep(frame, "ui_widgets");
    auto px = [&](glm::vec2 view) { return frame.mean_around(ui->view_to_window(view), 1); };

    const StarRow::Layout l = stars->layout_stars();
    // The checks below index three centres, so a wrong count must stop the test here.
    ASSERT_EQ(l.centres.size(), 3u);
    // Centres are relative to the row, so its position (100, 100) is added back.
    EXPECT_TRUE(near(px(glm::vec2(100, 100) + l.centres[0]), FindArt::STAR_GOLD)) << "first star earned";
    EXPECT_TRUE(near(px(glm::vec2(100, 100) + l.centres[1]), FindArt::STAR_GOLD)) << "second star earned";
    EXPECT_TRUE(near(px(glm::vec2(100, 100) + l.centres[2]), FindArt::STAR_EMPTY)) << "third star grey";
    EXPECT_TRUE(near(px({100 + l.centres[0].x, 100 + l.centres[0].y - l.radius * 0.7f}), FindArt::STAR_GOLD))
        << "the star's top arm";

    EXPECT_TRUE(near(px({540 + ChargeRing::RADIUS, 600}), ChargeRing::READY_COLOR)) << "the ready ring, settled";
    EXPECT_TRUE(near(px({540 - ChargeRing::RADIUS, 600}), ChargeRing::READY_COLOR));
    EXPECT_TRUE(near(px({540, 600}), UiKit::NIGHT)) << "the ring's inside";
    // The sample is at x = 684, which is 144 view units or 64 window pixels right of the ring's
    // centre.
    EXPECT_TRUE(near(px({540 + 96 + 54 - 6, 600}), ChargeRing::READY_COLOR, 0.12f)) << "the right arrow";

    // Radius 0 here, not the 1 that px uses, keeps the trail's edges out of the core's colour.
    const glm::vec4 on_trail = frame.mean_around(ui->view_to_window({500, 900}), 0);
    EXPECT_GT(on_trail.r / 255.0f, 0.8f) << "the warm white core";
    EXPECT_GT(on_trail.r, on_trail.b) << "warm, not blue";
    EXPECT_TRUE(near(px({500, 960}), UiKit::NIGHT)) << "beside the trail";

    EXPECT_TRUE(near(px({880, 180}), {0.96f, 0.76f, 0.22f, 1})) << "the coin's gold face";
    // The coin's centre is (880, 180) and its radius 80, so its top edge is at y = 100. This spot
    // lies 3 units inside, little more than one window pixel, and gets a looser tolerance.
    EXPECT_TRUE(near(px({880, 103}), {0.36f, 0.2f, 0.08f, 1}, 0.1f)) << "the coin's dark rim";
}
