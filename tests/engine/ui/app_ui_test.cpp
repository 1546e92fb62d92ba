// The interface inside the running App: input is routed through the controls to the game,
// and the root draws over the frame.
#include <gtest/gtest.h>

#include <glm/vec3.hpp>

#include "engine/core/scene_tree.h"
#include "engine/testing/harness.h"
#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"

namespace {

const glm::vec4 accent(0.93f, 0.36f, 0.16f, 1);

std::unique_ptr<Node> page() {
    auto root = std::make_unique<Node>("Page");
    auto* b = root->make_child<Button>("Пуск");
    b->set_name("Start");
    b->set_position({100, 100});
    b->set_size({400, 200});
    auto style = std::make_shared<StyleBoxFlat>();
    style->bg_color = accent;
    b->add_theme_stylebox_override("normal", style);
    return root;
}

}  // namespace

TEST(AppUi, TapsReachButtonsAndTheRestReachesTheGame) {
    Harness h({.scene = page, .size = {960, 540}, .gl = true});
    ASSERT_TRUE(h.ok());
    auto* ui = h.tree().get_app_object<UiRoot>(UiRoot::app_name);
    ASSERT_NE(ui, nullptr);
    auto* start = h.find_as<Button>("/root/Page/Start");
    ASSERT_NE(start, nullptr);
    int clicks = 0, unhandled = 0;
    start->pressed.connect(nullptr, [&] { ++clicks; });
    ui->unhandled_input.connect(nullptr, [&](const InputEvent& e) { unhandled += e.type == InputEventType::ScreenTouch; });
    h.step(2);
    const glm::vec2 view = ui->get_view_size();  // the portrait design fitted: 1920 units tall
    EXPECT_NEAR(view.x, 1920.0f * 16.0f / 9.0f, 0.01f);
    EXPECT_EQ(view.y, 1920.0f);

    h.tap({300.0f / view.x, 200.0f / view.y});
    h.step_seconds(0.3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(unhandled, 0);
    h.tap({0.8f, 0.8f});
    h.step_seconds(0.3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(unhandled, 2) << "press and release";

    const FrameImage frame = h.grab();
    if (frame.empty()) GTEST_SKIP() << "no GL in this run";
    const auto px = [&](int x, int y) {
        const uint8_t* p = &frame.rgba[(static_cast<size_t>(y) * static_cast<size_t>(frame.size.x) + static_cast<size_t>(x)) * 4];
        return glm::vec3(p[0], p[1], p[2]) / 255.0f;
    };
    const glm::vec3 in = px(42, 37);  // window pixels: view (150, 130), beside the label
    EXPECT_NEAR(in.r, accent.r, 0.05f);
    EXPECT_NEAR(in.g, accent.g, 0.05f);
    EXPECT_NEAR(in.b, accent.b, 0.05f);
}

// A frame lays the interface out whether it draws or not: wrapped text in a column has its
// width and height after one frame without GL, as after a drawn one.
TEST(AppUi, AFrameLaysOutTheSameWithAndWithoutGl) {
    const char* words = "Квас из бочки: два ожога прошли. Чужое яблоко: все ожоги прошли.";
    auto column = [words] {
        auto root = std::make_unique<Node>("Page");
        auto* col = root->make_child<VBoxContainer>();
        col->set_name("Column");
        col->set_custom_minimum_size({600, 0});
        auto* text = col->make_child<Label>(words);
        text->set_name("Text");
        text->set_autowrap(true);
        return root;
    };
    for (const bool gl : {false, true}) {
        Harness h({.scene = column, .size = {960, 540}, .gl = gl});
        ASSERT_TRUE(h.ok());
        h.step(1);
        auto* text = h.find_as<Label>("/root/Page/Column/Text");
        ASSERT_NE(text, nullptr);
        EXPECT_NEAR(text->get_size().x, 600.0f, 0.01f) << "gl " << gl;
        EXPECT_NEAR(text->get_size().y, text->get_text_height_at(600.0f), 0.01f) << "gl " << gl;
        EXPECT_GT(text->get_line_count(), 1) << "gl " << gl;
    }
}
