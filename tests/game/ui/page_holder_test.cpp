// Fitting a page column: narrow and wide views, a narrowed column, phones growing a page as
// far as its content fits, the safe area, and the wide flag's announcements.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/containers.h"
#include "game/ui/page_holder.h"
#include "game/ui/ui_kit.h"
#include "tests/game/ui/ui_fixture.h"

namespace {

struct PageFixture : UiFixture {
    Control* page = nullptr;
    VBoxContainer* col = nullptr;
    PageHolder* holder = nullptr;
    std::vector<bool> announced;
    // `design`: the UiRoot's design size (its default keeps 1080 units on the short side).
    explicit PageFixture(glm::ivec2 window, float max_width = UiKit::WIDE_COLUMN_W,
                         glm::vec2 design = {1080, 1080})
        : UiFixture(window) {
        ui->set_design_size(design);
        page = add<Control>("Page");
        page->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        ui->layout();
        // Built as UiKit::column builds it, but heard from before it enters the tree.
        auto made = std::make_unique<PageHolder>();
        holder = made.get();
        holder->set_name("Column");
        holder->max_width = max_width;
        holder->wide_changed.connect(nullptr, [this](bool w) { announced.push_back(w); });
        col = holder->make_child<VBoxContainer>();
        page->add_child(std::move(made));
        ui->layout();
    }
    ~PageFixture() {
        UiKit::set_handheld_override(-1);
        UiKit::set_safe_insets_override({-1.0f, 0.0f, 0.0f, 0.0f});
    }
    void resize(glm::ivec2 window) {
        ui->set_window_size(window);
        ui->layout();
    }
};

}  // namespace

TEST(PageHolder, FitsNarrowAndWideViews) {
    struct Case {
        glm::ivec2 window;
        float max_width;
        float scale, width, x, height;
        std::vector<bool> announced;
    };
    const Case cases[] = {
        // Portrait: the whole narrow column at the left edge, nothing announced.
        {{1080, 1920}, UiKit::WIDE_COLUMN_W, 1.0f, 1080.0f, 0.0f, 1920.0f, {}},
        // 16:9: the box is the view / 1.5 (1280 × 720); the column 94% of it, 3% either side.
        {{1920, 1080}, UiKit::WIDE_COLUMN_W, 1.5f, 1203.2f, 57.6f, 720.0f, {true}},
        // The same with a narrowed column: 760 units, 1140 on screen, centred.
        {{1920, 1080}, 760.0f, 1.5f, 760.0f, 390.0f, 720.0f, {true}},
        // 4:3: the column is limited by the box and fills it.
        {{1440, 1080}, UiKit::WIDE_COLUMN_W, 1.4524f, 1440.0f / 1.4524f, 0.0f, 1080.0f / 1.4524f, {true}},
    };
    for (const Case& c : cases) {
        PageFixture f(c.window, c.max_width);
        const std::string what = std::to_string(c.window.x) + "x" + std::to_string(c.window.y);
        EXPECT_NEAR(f.holder->page_scale(), c.scale, 1e-3f) << what;
        EXPECT_NEAR(f.holder->get_scale().x, c.scale, 1e-3f) << what;
        EXPECT_NEAR(f.holder->get_size().x, c.width, 0.5f) << what;
        EXPECT_NEAR(f.holder->get_position().x, c.x, 0.5f) << what;
        EXPECT_NEAR(f.holder->get_position().y, 0.0f, 1e-3f) << what;
        EXPECT_NEAR(f.holder->get_size().y, c.height, 0.5f) << what;
        EXPECT_EQ(f.announced, c.announced) << what;
        EXPECT_EQ(f.holder->is_wide(), !c.announced.empty()) << what;
    }
}

TEST(PageHolder, TurningTheViewAnnouncesEachSwitchOnce) {
    PageFixture f({1000, 1000});
    f.resize({1200, 1000});  // share 0.571
    f.resize({1300, 1000});
    f.resize({1000, 1000});
    EXPECT_EQ(f.announced, (std::vector<bool>{true, false}));
    f.announced.clear();
    f.resize({1174, 1000});
    EXPECT_FALSE(f.holder->is_wide());
    f.resize({1175, 1000});
    EXPECT_TRUE(f.holder->is_wide()) << "wide from a ratio of 1.175";
    // Just wide the column would be 1.6 times the narrow one, but the box is narrower.
    f.resize({1180, 1000});
    EXPECT_TRUE(f.holder->is_wide());
    EXPECT_NEAR(f.holder->get_size().x, f.ui->get_view_size().x / f.holder->page_scale(), 0.5f);
}

TEST(PageHolder, APhonePageGrowsOnlyAsFarAsItsContentFitsAndShrinksToFit) {
    UiKit::set_handheld_override(1);
    // A view 1920 units high (scale 1.5, phone maximum 1920 / 1140); the default design size
    // keeps landscape views 1080 high, where the phone maximum never passes 1.5.
    PageFixture f({4000, 1920}, UiKit::WIDE_COLUMN_W, {1920, 1920});
    auto* content = f.col->make_child<Control>("Content");
    struct Case {
        float content_h, scale;
    };
    // Content plus the margins (96) against the room's height of 1920: taller than the room at
    // 1.5, it shrinks to fit, down to 0.8 of 1.5.
    const Case cases[] = {{1100, 1920.0f / 1196.0f}, {1300, 1920.0f / 1396.0f}, {3000, 1.2f},
                          {0, 1920.0f / 1140.0f},    {1000, 1920.0f / 1140.0f}};
    for (const Case& c : cases) {
        content->set_custom_minimum_size({0, c.content_h});
        f.frames(1);  // the refit runs once at the end of the frame
        EXPECT_NEAR(f.holder->page_scale(), c.scale, 1e-3f) << c.content_h;
    }
}

TEST(PageHolder, KeepsToTheSafeAreaAndThePhonesEdges) {
    UiKit::set_handheld_override(1);
    UiKit::set_safe_insets_override({120.0f, 40.0f, 0.0f, 0.0f});
    PageFixture f({2400, 1080});  // scale 1.5 (1080 / 1140 is smaller)
    // Room: 120 from the left, 2% (48) from the right, 40 from the top: 2232 × 1040.
    const float k = 1.5f;
    const float width = 2232.0f / k * 0.94f;
    EXPECT_NEAR(f.holder->page_scale(), k, 1e-4f);
    EXPECT_NEAR(f.holder->get_size().x, width, 0.5f);
    EXPECT_NEAR(f.holder->get_position().x, 120.0f + (2232.0f - width * k) / 2.0f, 0.5f);
    EXPECT_NEAR(f.holder->get_position().y, 40.0f, 1e-3f);
    EXPECT_NEAR(f.holder->get_size().y, 1040.0f / k, 0.5f);
}

TEST(PageHolder, AShrunkContentLetsATallHolderBackToTheRoom) {
    PageFixture f({1080, 1920});
    auto* content = f.col->make_child<Control>("Content");
    content->set_custom_minimum_size({0, 3000});
    f.frames(1);
    f.ui->layout();
    EXPECT_GT(f.holder->get_size().y, 3000.0f);
    content->set_custom_minimum_size({0, 100});
    f.frames(1);
    EXPECT_NEAR(f.holder->get_size().y, 1920.0f, 0.5f);
}

TEST(PageHolder, APhonePageFitsAgainWhenItIsShown) {
    UiKit::set_handheld_override(1);
    PageFixture f({1080, 1920});
    EXPECT_NEAR(f.holder->get_position().y, 0.0f, 1e-3f);
    f.page->hide();
    UiKit::set_safe_insets_override({0.0f, 90.0f, 0.0f, 0.0f});  // a notch appeared meanwhile
    f.page->show();
    EXPECT_NEAR(f.holder->get_position().y, 90.0f, 1e-3f) << "showing the page refits it";
    UiKit::set_handheld_override(0);
    f.page->hide();
    UiKit::set_safe_insets_override({0.0f, 30.0f, 0.0f, 0.0f});
    f.page->show();
    EXPECT_NEAR(f.holder->get_position().y, 90.0f, 1e-3f) << "off phones showing changes nothing";
}
