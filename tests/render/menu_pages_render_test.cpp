// The title screen and the daily page drawn on llvmpipe through the interface root, on a
// portrait phone view: the yellow title, the accent Play button, the dimmed locked mode
// buttons, and today's highlighted table row, checked by the colours of regions. With
// BURY_RENDER_SHOTS set the frames are kept as title_page.png and daily_page.png.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/font.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui_root.h"
#include "game/meta/run_state.h"
#include "game/ui/daily_panel.h"
#include "game/ui/tap_button.h"
#include "game/ui/title_screen.h"
#include "game/ui/ui_kit.h"
#include "tests/render/render_fixture.h"
#include "tests/support/test_support.h"

namespace {

// A 1080 × 1920 view; the fixture's window is 640 × 480, so the frame fits inside it.
constexpr glm::ivec2 WINDOW{270, 480};

struct PageStage {
    SceneTree tree;
    UiRoot* ui = nullptr;
    RunState* run = nullptr;
    CanvasLayer* layer = nullptr;
    PageStage() {
        Theme::set_default_font(Font::load(test_res_dir() + "/fonts/game.ttf"));
        ui = tree.add_app_object(std::make_unique<UiRoot>());
        ui->set_window_size(WINDOW);
        run = tree.add_app_object(std::make_unique<RunState>());
        run->now_override = 1783288770;  // 2026-07-05 21:59:30 UTC
        layer = tree.get_root()->make_child<CanvasLayer>("Pages", 1);
        layer->make_child<ColorRect>(UiKit::NIGHT)->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    }
    void settle() {
        for (int i = 0; i < 30; ++i) tree.process_frame(1.0 / 60.0);  // fades and pops are done
        ui->layout();
    }
    // A window pixel at a share of a control's global rectangle.
    glm::vec2 at(const Control* c, float fx, float fy) const {
        const CanvasRect r = c->get_global_rect();
        return ui->view_to_window(r.position + r.size * glm::vec2(fx, fy));
    }
};

bool near(glm::vec4 got, glm::vec4 want, float tol = 0.06f) {
    return std::fabs(got.r / 255.0f - want.r) <= tol && std::fabs(got.g / 255.0f - want.g) <= tol &&
           std::fabs(got.b / 255.0f - want.b) <= tol;
}

}  // namespace

class MenuPagesRender : public RenderFixture {};

TEST_F(MenuPagesRender, TitleShowsItsYellowTitleAndButtonsByProgress) {
    PageStage stage;
    auto* title = stage.layer->make_child<TitleScreen>();
    title->set_day(1);
    stage.settle();
    const GrabbedFrame frame = render(WINDOW.x, WINDOW.y);
    keep(frame, "title_page");

    const Control* text = static_cast<const Control*>(title->find_child("Title"));
    ASSERT_NE(text, nullptr);
    const CanvasRect r = text->get_global_rect();
    const glm::vec2 lo = stage.ui->view_to_window(r.position), hi = stage.ui->view_to_window(r.position + r.size);
    EXPECT_GT(frame.coverage(lo.x / WINDOW.x, lo.y / WINDOW.y, hi.x / WINDOW.x, hi.y / WINDOW.y,
                             glm::vec3(255, 219, 51), 40),
              0.08f)
        << "the title's yellow letters";

    auto px = [&](const Control* c, float fx, float fy) { return frame.mean_around(stage.at(c, fx, fy), 1); };
    EXPECT_TRUE(near(px(title->get_play_button(), 0.08f, 0.5f), UiKit::ACCENT)) << "Play";
    // Locked: the disabled look, 60% of the way to grey, not the open light green.
    EXPECT_TRUE(near(px(title->get_zen_button(), 0.04f, 0.5f), {0.596f, 0.644f, 0.54f, 1}, 0.08f)) << "Zen locked";
    EXPECT_FALSE(near(px(title->get_zen_button(), 0.04f, 0.5f), {0.74f, 0.86f, 0.6f, 1}, 0.05f));
}

TEST_F(MenuPagesRender, DailyTableMarksTodaysRow) {
    PageStage stage;
    auto* daily = stage.layer->make_child<DailyPanel>();
    daily->present(stage.run);
    stage.settle();
    const GrabbedFrame frame = render(WINDOW.x, WINDOW.y);
    keep(frame, "daily_page");

    const Control* rows = static_cast<const Control*>(daily->find_child("Rows"));
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->get_child_count(), 14);
    const Control* today = static_cast<const Control*>(rows->get_child(0));
    const Control* yesterday = static_cast<const Control*>(rows->get_child(1));
    EXPECT_TRUE(near(frame.mean_around(stage.at(today, 0.5f, 0.1f), 0), DailyPanel::TODAY_BG)) << "today's strip";
    EXPECT_TRUE(near(frame.mean_around(stage.at(yesterday, 0.5f, 0.1f), 0), UiKit::PAPER)) << "no strip";
}
