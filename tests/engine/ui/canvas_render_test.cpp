// Frames drawn by the canvas on llvmpipe, checked by the colour of regions that must (or must
// not) be covered. The pictures are written beside the test binary for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/canvas_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/style_box.h"
#include "tests/engine/ui/gl_fixture.h"
#include "tests/support/test_support.h"

namespace {

const glm::vec4 ink(0.07f, 0.07f, 0.1f, 1.0f), paper(0.98f, 0.94f, 0.84f, 1.0f), gold(1.0f, 0.8f, 0.12f, 1.0f);
const glm::vec4 back(0.2f, 0.45f, 0.3f, 1.0f);

bool near(glm::vec4 a, glm::vec4 b, float tol = 0.04f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

std::vector<glm::vec2> star(glm::vec2 c, float r) {
    std::vector<glm::vec2> pts;
    for (int i = 0; i < 10; ++i) {
        const float a = -std::numbers::pi_v<float> / 2 + static_cast<float>(i) * std::numbers::pi_v<float> / 5;
        const float rr = i % 2 == 0 ? r : 0.45f * r;
        pts.push_back(c + rr * glm::vec2(std::cos(a), std::sin(a)));
    }
    return pts;
}

}  // namespace

TEST(CanvasRender, PanelStarAndOutlinedCyrillicText) {
    GlFixture gl(480, 320);
    if (!gl.ok()) GTEST_SKIP() << "no GLES 3.0 context";
    auto font = Font::load(test_res_dir() + "/fonts/game.ttf");
    ASSERT_TRUE(font);
    CanvasRenderer renderer;
    ASSERT_TRUE(renderer.init());

    CanvasDrawList list;
    Canvas canvas(list, Transform2D{});
    StyleBoxFlat panel;
    panel.bg_color = paper;
    panel.set_border_width_all(6);
    panel.border_color = ink;
    panel.set_corner_radius_all(30);
    canvas.draw_style_box(&panel, {{20, 20}, {220, 140}});
    const auto pts = star({360, 90}, 70);
    canvas.draw_polygon_outlined(pts, gold, ink, 4);
    canvas.draw_string(font.get(), {24, 250}, "Ёжик «ура» — да", 48, glm::vec4(1.0f), 8, ink);
    canvas.draw_line({20, 300}, {460, 300}, glm::vec4(1, 0, 0, 1), 6, true);

    gl.clear(back.r, back.g, back.b);
    renderer.draw(list, {480, 320});
    Image img = gl.read();
    GlFixture::save(img, "canvas_render");

    EXPECT_TRUE(near(img.get_pixel(130, 90), paper)) << "panel fill";
    EXPECT_TRUE(near(img.get_pixel(22, 90), ink)) << "left border";
    EXPECT_TRUE(near(img.get_pixel(130, 157), ink)) << "bottom border";
    EXPECT_TRUE(near(img.get_pixel(23, 23), back)) << "outside the rounded corner";
    EXPECT_TRUE(near(img.get_pixel(360, 95), gold)) << "star centre";
    EXPECT_TRUE(near(img.get_pixel(360, 21), ink, 0.15f) || near(img.get_pixel(360, 23), ink, 0.15f)) << "star tip outline";
    EXPECT_TRUE(near(img.get_pixel(300, 40), back)) << "between two arms";
    EXPECT_TRUE(near(img.get_pixel(240, 300), glm::vec4(1, 0, 0, 1))) << "thick line";

    // The text: white letters inside an ink outline, and nothing past its measured width.
    const float w = font->measure("Ёжик «ура» — да", 48);
    int white = 0, dark = 0, beyond = 0;
    for (int y = 200; y < 265; ++y) {
        for (int x = 0; x < 480; ++x) {
            const glm::vec4 p = img.get_pixel(x, y);
            if (x > 24 + w + 12) {
                beyond += !near(p, back);
                continue;
            }
            white += near(p, glm::vec4(1.0f));
            dark += near(p, ink, 0.08f);
        }
    }
    EXPECT_GT(white, 400);
    EXPECT_GT(dark, 400);
    EXPECT_EQ(beyond, 0);
    EXPECT_LE(renderer.get_draw_calls(), 3);  // shapes, glyphs, shapes
}

TEST(CanvasRender, ChangedPartsOfAPictureReachTheScreen) {
    GlFixture gl(64, 64);
    if (!gl.ok()) GTEST_SKIP() << "no GLES 3.0 context";
    CanvasRenderer renderer;
    ASSERT_TRUE(renderer.init());
    // An 8 × 8 picture drawn 8 pixels a texel, unfiltered, so each texel reads back exactly.
    struct Case {
        CanvasTextureFormat format;
        uint8_t before, after;  // one channel's value; RGBA cases set red only
    };
    const Case cases[] = {{CanvasTextureFormat::Rgba8, 40, 230}, {CanvasTextureFormat::R8, 0, 255}};
    for (const Case& c : cases) {
        const size_t channels = c.format == CanvasTextureFormat::R8 ? 1 : 4;
        std::vector<uint8_t> px(64 * channels, 255);
        for (size_t i = 0; i < 64; ++i) px[i * channels] = c.before;
        CanvasTexture tex(8, 8, c.format, px);
        tex.set_filter(false);
        const auto frame = [&] {
            CanvasDrawList list;
            Canvas canvas(list, Transform2D{});
            canvas.draw_texture_rect(&tex, {{0, 0}, {64, 64}});
            gl.clear(0, 0, 0);
            renderer.draw(list, {64, 64});
            return gl.read();
        };
        frame();
        // Two parts change (texels 1..2 × 1..2 and 6 × 5..6); a third is written but not marked,
        // so only the marked ones (and what lies between them) may reach the screen.
        auto& edit = tex.edit_pixels();
        const auto set = [&](int x, int y) { edit[static_cast<size_t>(y * 8 + x) * channels] = c.after; };
        set(1, 1), set(2, 1), set(1, 2), set(2, 2), set(6, 5), set(6, 6), set(0, 7);
        tex.mark_changed(1, 1, 2, 2);
        tex.mark_changed(6, 5, 1, 2);
        tex.mark_changed(5, 5, 9, 9);  // clipped to the picture
        const Image img = frame();
        const auto value = [&](int x, int y) { return img.get_pixel(x * 8 + 4, y * 8 + 4).r * 255.0f; };
        const float want_before = c.format == CanvasTextureFormat::R8 ? 0.0f : c.before;
        const float want_after = c.after;
        for (auto [x, y] : {std::pair{1, 1}, {2, 2}, {6, 5}, {6, 6}})
            EXPECT_NEAR(value(x, y), want_after, 3.0f) << "changed texel " << x << "," << y;
        for (auto [x, y] : {std::pair{0, 0}, {3, 3}, {7, 0}, {0, 7}})
            EXPECT_NEAR(value(x, y), want_before, 3.0f) << "kept texel " << x << "," << y;
        // A whole change after a part still sends the whole picture.
        std::vector<uint8_t> all = px;
        for (size_t i = 0; i < 64; ++i) all[i * channels] = c.after;
        tex.set_pixels(8, 8, c.format, all);
        EXPECT_NEAR(frame().get_pixel(4, 60).r * 255.0f, want_after, 3.0f);
    }
}

// A picture drawn far smaller than it is reads its mip levels: fine red and blue stripes come
// out an even purple, whether the levels are halved on our side (power-of-two sizes) or by GL.
TEST(CanvasRender, ShrunkPicturesAverageTheirTexels) {
    GlFixture gl(64, 64);
    if (!gl.ok()) GTEST_SKIP() << "no GLES 3.0 context";
    CanvasRenderer renderer;
    ASSERT_TRUE(renderer.init());
    for (glm::ivec2 size : {glm::ivec2{256, 256}, glm::ivec2{256, 64}, glm::ivec2{250, 250}}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        std::vector<uint8_t> px(static_cast<size_t>(size.x * size.y) * 4, 255);
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x) {
                uint8_t* p = &px[static_cast<size_t>(y * size.x + x) * 4];
                p[0] = x % 2 ? 0 : 255;
                p[1] = 0;
                p[2] = x % 2 ? 255 : 0;
            }
        CanvasTexture tex(size.x, size.y, CanvasTextureFormat::Rgba8, px);
        CanvasDrawList list;
        Canvas canvas(list, Transform2D{});
        canvas.draw_texture_rect(&tex, {{0, 0}, {16, 16}});
        gl.clear(0, 0, 0);
        renderer.draw(list, {64, 64});
        const Image img = gl.read();
        for (auto [x, y] : {std::pair{3, 3}, {8, 8}, {12, 5}}) {
            const glm::vec4 c = img.get_pixel(x, y) * 255.0f;
            EXPECT_NEAR(c.r, 128.0f, 12.0f) << x << "," << y;
            EXPECT_NEAR(c.b, 128.0f, 12.0f) << x << "," << y;
            EXPECT_LT(c.g, 6.0f);
        }
    }
}
