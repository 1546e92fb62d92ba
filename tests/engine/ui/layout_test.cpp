// Layout of controls and containers, as tables of expected rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

// One child as a table row gives it. Only the minimum has to be written out: {{100, 50}} is a
// child of at least 100 x 50 that fills both axes.
struct Child {
    glm::vec2 min;
    int h_flags = size_flags::fill;
    int v_flags = size_flags::fill;
    // Counts only among expanding children. The first child of the "ratios 1:3" row also has ratio
    // 1, yet it keeps its 100.
    float ratio = 1.0f;
};

// Checks the four numbers one by one, so a failure names the value that is off, and what names the
// case. The tolerance leaves room for expected values rounded to two decimals, such as 3413.33.
void expect_rect(const Control* c, CanvasRect want, const std::string& what) {
    EXPECT_NEAR(c->get_position().x, want.position.x, 0.01f) << what;
    EXPECT_NEAR(c->get_position().y, want.position.y, 0.01f) << what;
    EXPECT_NEAR(c->get_size().x, want.size.x, 0.01f) << what;
    EXPECT_NEAR(c->get_size().y, want.size.y, 0.01f) << what;
}

// Adds one control per entry and returns them in the order of kids, so that result i can be
// matched with expected rectangle i. The box type is a parameter because box, grid, margin, centre
// and flow containers all use this helper.
template <class Box>
std::vector<Control*> fill(Box* box, const std::vector<Child>& kids) {
    std::vector<Control*> out;
    for (const Child& k : kids) {
        auto* c = box->template make_child<Control>();
        c->set_custom_minimum_size(k.min);
        c->set_h_size_flags(k.h_flags);
        c->set_v_size_flags(k.v_flags);
        c->set_stretch_ratio(k.ratio);
        out.push_back(c);
    }
    return out;
}

constexpr int ef = size_flags::expand_fill;

}  // namespace

// The rows show which rule goes first: gaps and children that do not expand come off the length,
// the rest is split by ratio, and a minimum beats a share.
TEST(Layout, BoxesShareFreeRoomByRatioAboveEachMinimum) {
    struct Case {
        const char* name;
        bool vertical;
        glm::vec2 size;
        std::vector<Child> kids;
        // One rectangle for each child, as the loop below indexes this list by child. Across a row
        // 200 high, a centred child of 40 starts at (200 - 40) / 2 = 80 and one of 30 at the end
        // starts at 170.
        std::vector<CanvasRect> want;
    };
    // In the first two rows 1000 - 2 * 10 - 100 leaves 880 for the expanding children. At 1:3 that
    // gives 220 and 660: the ratio divides the whole room, not only what is left above the
    // minimums. With a minimum of 500 the share of 220 is too small, so that child keeps 500 and
    // the other gets the remaining 380.
    const Case cases[] = {
        {"ratios 1:3",
         true,
         {400, 1000},
         {{{0, 100}}, {{0, 50}, ef, ef, 1}, {{0, 50}, ef, ef, 3}},
         {{{0, 0}, {400, 100}}, {{0, 110}, {400, 220}}, {{0, 340}, {400, 660}}}},
        {"a share below a minimum keeps the minimum",
         true,
         {400, 1000},
         {{{0, 100}}, {{0, 500}, ef, ef, 1}, {{0, 50}, ef, ef, 3}},
         {{{0, 0}, {400, 100}}, {{0, 110}, {400, 500}}, {{0, 620}, {400, 380}}}},
        {"no expand: packed at the start, cross axis shrinks",
         false,
         {600, 200},
         {{{100, 40}, size_flags::fill, size_flags::shrink_center}, {{50, 30}, size_flags::fill, size_flags::shrink_end}},
         {{{0, 80}, {100, 40}}, {{110, 170}, {50, 30}}}},
        {"room smaller than the minimums overflows, never shrinks a child",
         false,
         {100, 50},
         {{{80, 10}, ef}, {{80, 10}, ef}},
         {{{0, 0}, {80, 50}}, {{90, 0}, {80, 50}}}},
    };
    for (const Case& c : cases) {
        UiFixture f;
        BoxContainer* box = f.add<BoxContainer>(c.vertical);
        box->add_theme_constant_override("separation", 10);
        box->set_size(c.size);
        const auto kids = fill(box, c.kids);
        box->layout();
        for (size_t i = 0; i < kids.size(); ++i) expect_rect(kids[i], c.want[i], std::string(c.name) + " #" + std::to_string(i));
    }
}

// The children all have the fill flag, so their sizes show what each container hands out: grid and
// margin stretch them, centre and flow leave them at their minimum.
TEST(Layout, GridMarginCentreAndFlow) {
    UiFixture f;
    auto* grid = f.add<GridContainer>();
    grid->set_columns(2);
    grid->add_theme_constant_override("h_separation", 4);
    grid->add_theme_constant_override("v_separation", 6);
    const auto cells = fill(grid, {{{100, 50}}, {{200, 60}}, {{150, 40}}});
    // A column is as wide as its widest cell and a row as high as its tallest: max(100, 150) + 4 +
    // 200 = 354 and max(50, 60) + 6 + 40 = 106.
    EXPECT_EQ(grid->get_minimum_size(), glm::vec2(354, 106));
    grid->set_size({354, 106});
    grid->layout();
    expect_rect(cells[0], {{0, 0}, {150, 60}}, "grid 0");
    expect_rect(cells[1], {{154, 0}, {200, 60}}, "grid 1");
    expect_rect(cells[2], {{0, 66}, {150, 40}}, "grid 2");

    auto* margin = f.add<MarginContainer>();
    // The order is left, top, right, bottom. The minimum becomes 10 + 50 + 30 = 90 by 20 + 50 + 40
    // = 110, and at 500 x 400 the child gets 460 x 340.
    margin->set_margins(10, 20, 30, 40);
    const auto inner = fill(margin, {{{50, 50}}});
    EXPECT_EQ(margin->get_minimum_size(), glm::vec2(90, 110));
    margin->set_size({500, 400});
    margin->layout();
    expect_rect(inner[0], {{10, 20}, {460, 340}}, "margin");

    auto* centre = f.add<CenterContainer>();
    const auto mid = fill(centre, {{{100, 60}}});
    centre->set_size({500, 400});
    centre->layout();
    expect_rect(mid[0], {{200, 170}, {100, 60}}, "centre");

    auto* flow = f.add<FlowContainer>();
    flow->add_theme_constant_override("h_separation", 4);
    flow->add_theme_constant_override("v_separation", 8);
    const auto items = fill(flow, {{{200, 50}}, {{200, 50}}, {{200, 50}}, {{300, 70}}});
    // Two children take 200 + 4 + 200 = 404 of the 500, and a third would need 608, so it wraps.
    // The last one misses the second line by 4, as 200 + 4 + 300 is 504.
    flow->set_size({500, 10});
    flow->layout();
    expect_rect(items[1], {{204, 0}, {200, 50}}, "flow same line");
    expect_rect(items[2], {{0, 58}, {200, 50}}, "flow second line");
    expect_rect(items[3], {{0, 116}, {300, 70}}, "flow third line");
    // Asked after the layout because the height depends on the width: at 500 there are three
    // lines, 50 + 8 + 50 + 8 + 70 = 186. The width is that of the widest child.
    EXPECT_EQ(flow->get_minimum_size(), glm::vec2(300, 186));
}

// In every row the view is the window divided by the smaller of width / 1080 and height / 1920, so
// it covers at least 1080 x 1920 and gains room along the other axis. At 1280 x 720 the scale is
// 720 / 1920 = 0.375 and the view is 3413.33 wide.
TEST(Layout, AnchorsFollowTheViewAtEveryWindowSize) {
    struct Case {
        glm::ivec2 window;
        glm::vec2 view;
        glm::vec2 corner;  // top-left of a 100 x 50 control anchored bottom right, 20 inside
        glm::vec2 centre;  // top-left of a 200 x 100 control in the middle
    };
    const Case cases[] = {
        {{1080, 1920}, {1080, 1920}, {960, 1850}, {440, 910}},
        {{540, 960}, {1080, 1920}, {960, 1850}, {440, 910}},
        {{1280, 720}, {3413.33f, 1920}, {3293.33f, 1850}, {1606.67f, 910}},
        {{1920, 1080}, {3413.33f, 1920}, {3293.33f, 1850}, {1606.67f, 910}},
        {{1000, 1000}, {1920, 1920}, {1800, 1850}, {860, 910}},
    };
    for (const Case& c : cases) {
        UiFixture f(c.window);
        EXPECT_NEAR(f.ui->get_view_size().x, c.view.x, 0.01f);
        EXPECT_NEAR(f.ui->get_view_size().y, c.view.y, 0.01f);
        auto* corner = f.add<Control>();
        // Set before the preset, so the corner is worked out for the full 100 x 50: 1080 - 20 -
        // 100 = 960 and 1920 - 20 - 50 = 1850.
        corner->set_custom_minimum_size({100, 50});
        corner->set_anchors_and_offsets_preset(LayoutPreset::BottomRight, 20);
        auto* middle = f.add<Control>();
        middle->set_size({200, 100});
        middle->set_anchors_and_offsets_preset(LayoutPreset::Center);
        auto* full = f.add<Control>();
        full->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 10);
        f.ui->layout();
        const std::string at = std::to_string(c.window.x) + "x" + std::to_string(c.window.y);
        expect_rect(corner, {c.corner, {100, 50}}, "corner " + at);
        expect_rect(middle, {c.centre, {200, 100}}, "centre " + at);
        expect_rect(full, {{10, 10}, c.view - glm::vec2(20)}, "full " + at);
        // Moving the window keeps the anchoring.
        f.ui->set_window_size({c.window.y, c.window.x});
        f.ui->layout();
        // Read back, since swapping the window's sides changes the view in all rows but the square
        // one. 120 and 70 are the control's size plus the 20 it stays inside.
        const glm::vec2 v = f.ui->get_view_size();
        expect_rect(corner, {v - glm::vec2(120, 70), {100, 50}}, "corner turned " + at);
    }
}

// Each axis takes the larger of the size asked for and the minimum: 100 x 100 against 150 x 20
// gives 150 x 100. A later move must not bring the width of 100 back.
TEST(Layout, MinimumSizeGrowsAControlAndPositionKeepsSize) {
    UiFixture f;
    auto* c = f.add<Control>();
    c->set_position({30, 40});
    c->set_size({100, 100});
    c->set_custom_minimum_size({150, 20});
    f.ui->layout();
    expect_rect(c, {{30, 40}, {150, 100}}, "grown to the minimum width");
    c->set_position({5, 6});
    f.ui->layout();
    expect_rect(c, {{5, 6}, {150, 100}}, "moved");
    // Growing toward the start: the right edge stays.
    auto* left = f.add<Control>();
    left->set_position({500, 0});
    left->set_size({100, 10});
    // Begin on the horizontal axis holds the right edge at 500 + 100 = 600, so the extra 200 goes
    // to the left and x becomes 300.
    left->set_grow_direction(GrowDirection::Begin, GrowDirection::End);
    left->set_custom_minimum_size({300, 10});
    f.ui->layout();
    expect_rect(left, {{300, 0}, {300, 10}}, "grew to the left");
}

// The column has to hand its width to the labels before their heights, and then its own, can be
// settled. The checks follow that chain from line count to label height to column height.
TEST(Layout, WrappedLabelHeightsInAColumn) {
    UiFixture f;
    auto* col = f.add<VBoxContainer>();
    // With no gap the second label starts where the first one ends, and the column is the plain
    // sum of both.
    col->add_theme_constant_override("separation", 0);
    col->set_size({500, 10});
    auto* text = col->make_child<Label>("Квас из бочки: два ожога прошли. Чужое яблоко: все ожоги прошли.");
    text->set_autowrap(true);
    auto* cut = col->make_child<Label>("Подорожник приложил: один ожог прошёл. Вода без сиропа: один ожог прошёл.");
    cut->set_autowrap(true);
    cut->set_max_lines_visible(2);
    f.ui->layout();
    const float line = game_font()->get_height(46);
    EXPECT_GT(text->get_line_count(), 1);
    EXPECT_NEAR(text->get_size().y, line * static_cast<float>(text->get_line_count()), 0.01f);
    EXPECT_NEAR(text->get_size().y, text->get_text_height_at(500), 0.01f);
    EXPECT_EQ(cut->get_line_count(), 2);
    EXPECT_NEAR(cut->get_position().y, text->get_size().y, 0.01f);
    EXPECT_NEAR(col->get_size().y, text->get_size().y + 2 * line, 0.01f);
    // A narrower column re-wraps into more lines.
    const int before = text->get_line_count();
    col->set_size({300, 10});
    f.ui->layout();
    EXPECT_GT(text->get_line_count(), before);
    // An unwrapped label asks for its text's width.
    auto* one = f.add<Label>("Серёга");
    EXPECT_NEAR(one->get_minimum_size().x, game_font()->measure("Серёга", 46), 0.01f);
}

// A label looks for its own override first, then for a theme set above it, then for the default.
// Of the three labels, b stops at its override, a at the theme, and outside, which is not under
// page, gets the default of 46.
TEST(Layout, ThemeOverridesWinOverTheThemeAndTheDefault) {
    UiFixture f;
    auto* page = f.add<Control>();
    auto theme = std::make_shared<Theme>();
    theme->set_color("Label", "font_color", {0, 0, 1, 1});
    theme->set_font_size("Label", "font_size", 60);
    page->set_theme(theme);
    auto* a = page->make_child<Label>("а");
    auto* b = page->make_child<Label>("б");
    b->add_theme_color_override("font_color", {1, 0, 0, 1});
    b->add_theme_font_size_override("font_size", 80);
    auto* outside = f.add<Label>("в");
    EXPECT_EQ(a->get_theme_color("font_color"), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(a->get_theme_font_size(), 60);
    EXPECT_EQ(b->get_theme_color("font_color"), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(b->get_theme_font_size(), 80);
    EXPECT_EQ(outside->get_theme_font_size(), 46);
    b->remove_theme_font_size_override("font_size");
    // Removing the override uncovers the next level, the theme's 60, and not the default.
    EXPECT_EQ(b->get_theme_font_size(), 60);
    EXPECT_NE(a->get_theme_font(), nullptr);
}

// Up to the bigger font, the column's minimum is read after each change with no layout pass
// between. A change in a child therefore has to drop the cached value of the column above it as
// well.
TEST(Layout, CachedMinimumSizesFollowContentChanges) {
    UiFixture f;
    auto* col = f.add<VBoxContainer>();
    col->add_theme_constant_override("separation", 0);
    auto* label = col->make_child<Label>("Раж");
    const float line = game_font()->get_height(46);
    EXPECT_NEAR(col->get_combined_minimum_size().y, line, 0.01f);
    label->set_text("Раж\nещё строка");
    EXPECT_NEAR(col->get_combined_minimum_size().y, 2 * line, 0.01f) << "new text";
    auto* extra = col->make_child<Control>();
    extra->set_custom_minimum_size({0, 100});
    EXPECT_NEAR(col->get_combined_minimum_size().y, 2 * line + 100, 0.01f) << "a child added";
    extra->hide();
    EXPECT_NEAR(col->get_combined_minimum_size().y, 2 * line, 0.01f) << "a child hidden";
    extra->show();
    col->remove_child(extra);
    EXPECT_NEAR(col->get_combined_minimum_size().y, 2 * line, 0.01f) << "a child taken off";
    label->add_theme_font_size_override("font_size", 92);
    EXPECT_NEAR(col->get_combined_minimum_size().y, 2 * game_font()->get_height(92), 0.01f) << "a bigger font";
    // Wrapped text: the minimum height follows the width the column gives it.
    label->set_text("Вода без сиропа: один ожог прошёл.");
    label->set_autowrap(true);
    // The wrapped height is known only for a given width, so a pass runs before each reading.
    col->set_size({2000, 0});
    f.ui->layout();
    const float wide = col->get_combined_minimum_size().y;
    col->set_size({300, 0});
    f.ui->layout();
    EXPECT_GT(col->get_combined_minimum_size().y, wide);
    // The height asked for was 0, so the column's height now comes from its minimum alone.
    EXPECT_NEAR(col->get_size().y, col->get_combined_minimum_size().y, 0.01f);
}

// A column sized before any layout pass (a page fitted as it enters the tree) and one sized
// after a drawn frame end up with the same rectangles.
TEST(Layout, WrappedTextSizesTheSameBeforeAndAfterADrawnFrame) {
    struct Rects {
        CanvasRect col, label, button;
    };
    // Builds the page anew on each call, so the two runs differ only in the frame drawn before the
    // size is set. The rectangles leave by value because the fixture ends with the call.
    auto lay_out = [](bool drawn_first) {
        UiFixture f;
        auto* col = f.add<VBoxContainer>();
        col->set_custom_minimum_size({400, 0});
        auto* label = col->make_child<Label>("Квас из бочки: два ожога прошли. Чужое яблоко: все ожоги прошли.");
        label->set_autowrap(true);
        auto* button = col->make_child<Button>("Сарай и покупки, а потом спать");
        button->set_autowrap(true);
        if (drawn_first) f.ui->build_draw_list();
        col->set_size({400, 0});
        f.ui->layout();
        return Rects{col->get_rect(), label->get_rect(), button->get_rect()};
    };
    const Rects bare = lay_out(false), drawn = lay_out(true);
    const std::pair<CanvasRect, CanvasRect> pairs[] = {{bare.col, drawn.col}, {bare.label, drawn.label},
                                                       {bare.button, drawn.button}};
    const char* names[] = {"column", "label", "button"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(pairs[i].first.position.y, pairs[i].second.position.y, 0.01f) << names[i];
        EXPECT_NEAR(pairs[i].first.size.x, pairs[i].second.size.x, 0.01f) << names[i];
        EXPECT_NEAR(pairs[i].first.size.y, pairs[i].second.size.y, 0.01f) << names[i];
    }
    EXPECT_GT(drawn.button.size.y, game_font()->get_height(46)) << "the button's words wrap at 400";
    // Two equally wrong layouts would pass the comparisons above, so the height gets a bound of
    // its own. Text broken at almost no width would run to dozens of lines.
    EXPECT_LT(drawn.col.size.y, 600.0f) << "no letter per line";
}

// The pass lays out only what changed since the last one, and what it finds is what a full
// layout of every control finds.
TEST(Layout, APassLaysOutOnlyWhatChangedAndMatchesAFullLayout) {
    struct Page {
        UiFixture f;
        VBoxContainer* col = nullptr;
        HBoxContainer* row = nullptr;
        Label *title = nullptr, *wrapped = nullptr;
        Control *a = nullptr, *b = nullptr, *corner = nullptr;
        // The controls to compare, by index. A case that adds or removes a control must update
        // this list too, or the comparison would miss the new one or include one that has left the
        // page.
        std::vector<Control*> all;
        Page() {
            col = f.add<VBoxContainer>();
            col->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 40);
            title = col->make_child<Label>("Раж");
            row = col->make_child<HBoxContainer>();
            a = row->make_child<Control>();
            a->set_custom_minimum_size({120, 60});
            b = row->make_child<Control>();
            b->set_custom_minimum_size({200, 30});
            b->set_h_size_flags(size_flags::expand_fill);
            b->set_v_size_flags(size_flags::shrink_center);  // shorter than the row, and stays so
            wrapped = col->make_child<Label>("Вода без сиропа: один ожог прошёл.");
            wrapped->set_autowrap(true);
            // Another top-level control, anchored to a corner.
            corner = f.add<Control>();
            corner->set_anchors_and_offsets_preset(LayoutPreset::BottomRight, 10);
            corner->set_custom_minimum_size({100, 100});
            all = {col, title, row, a, b, wrapped, corner};
        }
        std::vector<CanvasRect> rects() const {
            std::vector<CanvasRect> out;
            for (const Control* c : all) out.push_back(c->get_global_rect());
            return out;
        }
    };
    struct Case {
        const char* name;
        std::function<void(Page&)> change;
    };
    const Case cases[] = {
        {"longer text", [](Page& p) { p.title->set_text("Раж\nи ещё одна строка"); }},
        {"wrapped text", [](Page& p) { p.wrapped->set_text("Квас из бочки: два ожога прошли. Чужое яблоко: все ожоги прошли."); }},
        {"a child hidden", [](Page& p) { p.a->hide(); }},
        {"children reordered", [](Page& p) { p.row->move_child(p.b, 0); }},
        {"alignment", [](Page& p) {
             // An expanding child uses up the free room of the row, so the alignment has something
             // to move only once b stops expanding.
             p.b->set_h_size_flags(size_flags::fill);
             p.row->set_alignment(BoxAlignment::End);
         }},
        {"a child added", [](Page& p) { p.all.push_back(p.row->make_child<Label>("Да")); }},
        {"a child taken off", [](Page& p) {
             p.all.erase(std::find(p.all.begin(), p.all.end(), p.a));
             p.row->remove_child(p.a);
         }},
        {"theme constant", [](Page& p) { p.col->add_theme_constant_override("separation", 50); }},
        {"minimum size", [](Page& p) { p.a->set_custom_minimum_size({300, 300}); }},
        {"window resized", [](Page& p) { p.f.ui->set_window_size({1920, 1080}); }},
        {"grow direction", [](Page& p) { p.corner->set_grow_direction(GrowDirection::Begin, GrowDirection::Begin); }},
    };
    for (const Case& c : cases) {
        Page p;
        p.f.ui->layout();
        // The count covers the latest pass only. The first pass settles the new page, so this one
        // must find nothing to do.
        p.f.ui->layout();
        EXPECT_EQ(p.f.ui->get_laid_out_count(), 0) << c.name << ": nothing changed";
        c.change(p);
        p.f.ui->layout();
        EXPECT_GT(p.f.ui->get_laid_out_count(), 0) << c.name;
        const std::vector<CanvasRect> incremental = p.rects();
        p.f.ui->layout();
        EXPECT_EQ(p.f.ui->get_laid_out_count(), 0) << c.name << ": settled in one layout";
        // The full layout, every control, twice.
        for (int pass = 0; pass < 2; ++pass)
            for (Control* top : {static_cast<Control*>(p.col), p.corner}) {
                // The anchors give the top control its rectangle and layout() then divides it, so
                // this order matters. The first round may give wrapped text a width that changes
                // its height, and the second works with that height.
                top->update_from_anchors();
                top->layout();
            }
        const std::vector<CanvasRect> full = p.rects();
        ASSERT_EQ(incremental.size(), full.size());
        for (size_t i = 0; i < full.size(); ++i) {
            // Exact equality, without the tolerance of expect_rect: a control the pass skipped
            // must hold the very numbers a full layout gives it.
            EXPECT_EQ(incremental[i].position, full[i].position) << c.name << ", control " << i;
            EXPECT_EQ(incremental[i].size, full[i].size) << c.name << ", control " << i;
        }
    }
}
