// A small interface drawn through the interface root on llvmpipe: a rounded, bordered panel,
// buttons in each state, outlined Cyrillic text, a drawn star and a picture; checked by the
// colour of regions. The frame is written beside the test binary (ui_render.png).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/render/canvas_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "tests/engine/ui/gl_fixture.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

// Builds a panel with text, buttons and a star, plus a separate picture, puts the buttons into
// different states through input events, draws one frame and reads it back. The checks then sample
// single pixels at places worked out from the laid-out rectangles. Layout has to come before the
// events and the samples, since both are aimed by those rectangles. Positions are in view units,
// twice the window's pixels, and go through view_to_window before they touch an event or the
// image.
const glm::vec4 ink(0.07f, 0.07f, 0.1f, 1), paper(0.98f, 0.94f, 0.84f, 1), gold(1, 0.8f, 0.12f, 1);
const glm::vec4 back(0.3f, 0.5f, 0.75f, 1);

// Compares red, green and blue one by one and ignores alpha.
bool near(glm::vec4 a, glm::vec4 b, float tol = 0.05f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

class Star : public Control {
protected:
    // Ten corners alternate between the full radius and 0.45 of it. The walk starts at -90
    // degrees, which is straight up because y grows downwards, and turns 36 degrees a step. At the
    // test's height of 240 the radius is 120, so the outline is 0.12 * 120 = 14.4 units wide.
    void on_draw(Canvas& canvas) override {
        std::vector<glm::vec2> pts;
        const glm::vec2 c = get_size() * 0.5f;
        const float r = std::min(c.x, c.y);
        for (int i = 0; i < 10; ++i) {
            const float a = -std::numbers::pi_v<float> / 2 + static_cast<float>(i) * std::numbers::pi_v<float> / 5;
            pts.push_back(c + (i % 2 ? 0.45f * r : r) * glm::vec2(std::cos(a), std::sin(a)));
        }
        canvas.draw_polygon_outlined(pts, gold, ink, std::max(2.0f, 0.12f * r));
    }
};

// Each call makes a separate style. The sample points below depend on its radius of 30, border of
// 6 and margin of 28.
std::shared_ptr<StyleBoxFlat> box(glm::vec4 bg) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = bg;
    s->set_corner_radius_all(30);
    s->set_border_width_all(6);
    s->border_color = ink;
    s->set_content_margin_all(28);
    return s;
}

}  // namespace

TEST(UiRender, PanelButtonsTextStarAndPicture) {
    GlFixture gl(540, 960);
    if (!gl.ok()) GTEST_SKIP() << "no GLES 3.0 context";
    UiFixture f({540, 960});  // view 1080 x 1920 at half scale
    CanvasRenderer renderer;
    // The renderer needs a current GL context, so it is set up only after the fixture has proved
    // to have one.
    ASSERT_TRUE(renderer.init());

    auto* panel = f.add<PanelContainer>();
    panel->add_theme_stylebox_override("panel", box(paper));
    panel->set_position({60, 60});
    // Only the width is fixed; the height of 0 leaves the panel to grow with its column.
    panel->set_custom_minimum_size({960, 0});
    auto* col = panel->make_child<VBoxContainer>();
    col->add_theme_constant_override("separation", 24);
    auto* title = col->make_child<Label>("Бурьянобой — «лето»");
    title->add_theme_font_size_override("font_size", 72);
    title->add_theme_constant_override("outline_size", 12);
    title->add_theme_color_override("font_color", glm::vec4(1));
    title->add_theme_color_override("font_outline_color", ink);
    title->set_horizontal_alignment(HAlign::Center);
    auto* body = col->make_child<Label>("Жуёт гудрон: минуту чистый срез выходит легче.");
    body->set_autowrap(true);
    body->add_theme_color_override("font_color", ink);
    auto* row = col->make_child<HBoxContainer>();
    row->add_theme_constant_override("separation", 16);
    std::vector<Button*> buttons;
    for (const char* text : {"Да", "Нет", "Ещё", "Всё"}) {
        auto* b = row->make_child<Button>(text);
        b->set_h_size_flags(size_flags::expand_fill);
        b->set_custom_minimum_size({0, 150});
        b->add_theme_stylebox_override("normal", box({0.93f, 0.36f, 0.16f, 1}));
        b->add_theme_stylebox_override("hover", box({0.94f, 0.42f, 0.25f, 1}));
        b->add_theme_stylebox_override("pressed", box({0.76f, 0.3f, 0.13f, 1}));
        b->add_theme_stylebox_override("disabled", box({0.67f, 0.44f, 0.36f, 1}));
        buttons.push_back(b);
    }
    auto* star = col->make_child<Star>();
    star->set_custom_minimum_size({0, 240});
    Image pic(2, 2, {0.22f, 0.62f, 0.3f, 1});
    // Only the bottom-right texel is red, so a flipped or mirrored picture fails the two picture
    // checks.
    pic.set_pixel(1, 1, {0.86f, 0.16f, 0.14f, 1});
    auto* picture = f.add<TextureRect>();
    picture->set_texture(pic.to_texture());
    picture->set_expand_mode(TextureRect::ExpandMode::IgnoreSize);
    // Unfiltered, each texel becomes a flat block of 200 x 200 units, so samples well inside a
    // block show the pure colour.
    picture->get_texture()->set_filter(false);
    picture->set_position({60, 1500});
    picture->set_size({400, 400});

    f.ui->layout();
    // Hover the second, hold the third down, disable the fourth.
    const glm::vec2 b1 = buttons[1]->get_global_rect().position + glm::vec2(20);
    const glm::vec2 b2 = buttons[2]->get_global_rect().position + glm::vec2(20);
    f.ui->handle_event(InputEvent::mouse_motion(f.ui->view_to_window(b1), {0, 0}, 0));
    // The press comes from a finger and is not released before the draw, so the third button stays
    // down while the mouse still hovers over the second.
    f.ui->handle_event(InputEvent::touch(0, f.ui->view_to_window(b2), true));
    buttons[3]->set_disabled(true);

    gl.clear(back.r, back.g, back.b);
    f.ui->draw(renderer);
    Image img = gl.read();
    GlFixture::save(img, "ui_render");

    auto px = [&](glm::vec2 view) {
        const glm::vec2 w = f.ui->view_to_window(view);
        return img.get_pixel(static_cast<int>(w.x), static_cast<int>(w.y));
    };
    const CanvasRect pr = panel->get_global_rect();
    // Three units in is the middle of the 6 unit border.
    EXPECT_TRUE(near(px(pr.position + glm::vec2(3, pr.size.y * 0.5f)), ink)) << "panel border";
    // The corner's circle is centred at (30, 30); from (2, 2) that is about 39.6 units away,
    // beyond the radius of 30.
    EXPECT_TRUE(near(px(pr.position + glm::vec2(2, 2)), back)) << "outside the rounded corner";
    // Twenty units in is past the border but still within the 28 unit margin, where no child
    // draws.
    EXPECT_TRUE(near(px(pr.position + glm::vec2(20, pr.size.y - 20)), paper)) << "panel fill";
    const CanvasRect sr = star->get_global_rect();
    EXPECT_TRUE(near(px(sr.position + sr.size * 0.5f), gold)) << "star centre";
    // This point is inside the star's bounding square but outside its polygon, so it tells a star
    // from a filled box.
    EXPECT_TRUE(near(px(sr.position + glm::vec2(sr.size.x * 0.5f - 110, 10)), paper)) << "beside the star's top arm";
    const glm::vec4 states[4] = {{0.93f, 0.36f, 0.16f, 1}, {0.94f, 0.42f, 0.25f, 1}, {0.76f, 0.3f, 0.13f, 1},
                                 {0.67f, 0.44f, 0.36f, 1}};
    for (int i = 0; i < 4; ++i) {
        const CanvasRect br = buttons[static_cast<size_t>(i)]->get_global_rect();
        // At x = 20 the sample is left of the text, which starts after the 28 unit margin. The
        // tighter tolerance keeps states apart: normal and hover differ by 0.09 in blue, so two
        // bands of 0.03 cannot overlap.
        EXPECT_TRUE(near(px(br.position + glm::vec2(20, 30)), states[i], 0.03f)) << "button state " << i;
    }
    EXPECT_TRUE(near(px({120, 1560}), {0.22f, 0.62f, 0.3f, 1})) << "picture, top-left texel";
    EXPECT_TRUE(near(px({400, 1850}), {0.86f, 0.16f, 0.14f, 1})) << "picture, bottom-right texel";
    // Outlined title: white letters and ink outline inside its box.
    const CanvasRect tr = title->get_global_rect();
    int white = 0, dark = 0;
    // Two view units are one window pixel at half scale, so the scan visits neighbouring pixels
    // without repeats.
    for (float y = tr.position.y; y < tr.end().y; y += 2)
        for (float x = tr.position.x; x < tr.end().x; x += 2) {
            // The panel's paper colour is not counted as white: its blue of 0.84 is 0.16 short of
            // 1, over the 0.05 tolerance.
            white += near(px({x, y}), glm::vec4(1));
            dark += near(px({x, y}), ink, 0.1f);
        }
    EXPECT_GT(white, 150);
    EXPECT_GT(dark, 150);
    // Bounds the batching of the whole frame, which can break while every pixel is still right.
    EXPECT_LE(renderer.get_draw_calls(), 12);
}
