// The UI kit: the wide-screen rules, text picking, the data loader, the safe area, the
// widget factories and the page structure helpers.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_rect.h"
#include "game/meta/run_state.h"
#include "game/ui/page_holder.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"
#include "game/voice/voice_director.h"
#include "tests/game/ui/ui_fixture.h"

namespace {

// Restores the kit's class-level overrides after a test that sets them.
struct KitOverrides {
    // A handheld value of -1 and a negative first inset both mean "no override". Doing this in the
    // destructor covers a test that leaves early on a failed ASSERT.
    ~KitOverrides() {
        UiKit::set_handheld_override(-1);
        UiKit::set_safe_insets_override({-1.0f, 0.0f, 0.0f, 0.0f});
    }
};

// Gives null when the theme holds some other kind of style box under that name, so callers check
// the result before reading its fields.
const StyleBoxFlat* flat(const Control& c, const char* name) {
    return dynamic_cast<const StyleBoxFlat*>(c.get_theme_stylebox(name));
}

}  // namespace

TEST(UiKit, WideShareAndScale) {
    struct Case {
        glm::vec2 view;
        float share, scale;
    };
    // The share is (width / height - 1) / 0.35 held between 0 and 1: 1250 x 1000 gives 0.25 / 0.35
    // = 0.714. The scale is the share plus 0.5 but at least 1, so it starts to grow at a share of
    // 0.5, at 1175 x 1000. A height of zero counts as fully wide instead of dividing by it.
    const Case cases[] = {
        {{1920, 1080}, 1.0f, 1.5f},      {{1080, 1920}, 0.0f, 1.0f},    {{1440, 1080}, 0.952f, 1.452f},
        {{1250, 1000}, 0.714f, 1.214f},  {{1175, 1000}, 0.5f, 1.0f},    {{1170, 1000}, 0.486f, 1.0f},
        {{1000, 1000}, 0.0f, 1.0f},      {{500, 0}, 1.0f, 1.5f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(UiKit::wide_share(c.view), c.share, 0.001f) << c.view.x << "x" << c.view.y;
        EXPECT_NEAR(UiKit::wide_scale(c.view), c.scale, 0.001f) << c.view.x << "x" << c.view.y;
        EXPECT_FLOAT_EQ(UiKit::wide_scale_max(c.view), UiKit::wide_scale(c.view)) << "off phones";
    }
}

TEST(UiKit, APhoneMayGrowAPageToItsHeight) {
    KitOverrides restore;
    // 1 forces phone behaviour and 0 forces the opposite, whatever device runs the test.
    UiKit::set_handheld_override(1);
    EXPECT_TRUE(UiKit::is_handheld());
    EXPECT_NEAR(UiKit::wide_scale_max({2400, 1080}), 1.5f, 1e-4f) << "1080 / 1140 is smaller";
    // The page may grow to height / 1140 when that exceeds the usual scale: 1920 / 1140 is about
    // 1.68, above 1.5.
    EXPECT_NEAR(UiKit::wide_scale_max({4000, 1920}), 1920.0f / 1140.0f, 1e-4f);
    EXPECT_FLOAT_EQ(UiKit::wide_scale_max({1080, 2400}), 1.0f) << "a narrow page never grows";
    UiKit::set_handheld_override(0);
    EXPECT_FALSE(UiKit::is_handheld());
}

TEST(UiKit, PickChoosesTheTextToShow) {
    struct Case {
        Dict entry;
        bool bleep;
        std::string shown;
    };
    // An entry may be a plain value or an object. The bleep text is used only when asked for and
    // present, otherwise the plain text. An object with neither gives an empty string, and a
    // number is shown as its digits.
    const Case cases[] = {
        {"просто текст", true, "просто текст"},
        {{{"text", "Блин!"}, {"bleep", "Ой!"}}, true, "Ой!"},
        {{{"text", "Блин!"}, {"bleep", "Ой!"}}, false, "Блин!"},
        {{{"text", "Только так"}}, true, "Только так"},
        {Dict::object(), true, ""},
        {Dict::object(), false, ""},
        {7, false, "7"},
    };
    for (const Case& c : cases) EXPECT_EQ(UiKit::pick(c.entry, c.bleep), c.shown) << c.entry.dump();
    // The ordered dictionary type must follow the same rule.
    const OrderedDict ordered = {{"text", "Блин!"}, {"bleep", "Ой!"}};
    EXPECT_EQ(UiKit::pick(ordered, true), "Ой!");
}

TEST(UiKit, PickStarsOnlyThePlainTextUnderFilmCensoring) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "tools" / "film");
    write_text_file(dir.path() / "tools" / "film" / "stars.json", R"({"блин": "б**н"})");
    // The star list is looked up under the resource root, so the root has to be set before the
    // list is loaded.
    Resources::set_default_root(dir.str());
    ASSERT_TRUE(VoiceDirector::film_load_stars());
    const Dict entry = {{"text", "Блин, крапива!"}, {"bleep", "Блин-блинский!"}};
    // The list holds the word in lower case, yet the capitalised word matches and keeps its
    // capital.
    EXPECT_EQ(UiKit::pick(entry, false), "Б**н, крапива!");
    EXPECT_EQ(UiKit::pick(entry, true), "Блин-блинский!") << "the bleep text as stored";
    // A plain entry is not starred even though it contains a listed word; the stars apply to the
    // "text" field of an object.
    EXPECT_EQ(UiKit::pick(Dict("Блин"), false), "Блин") << "a plain entry as it is";
    // The star list and the root are global and would otherwise affect later tests.
    VoiceDirector::film_reset_for_testing();
    Resources::set_default_root("");
}

TEST(UiKit, FindVoiceOnlyInsideTheTree) {
    UiFixture f;
    auto* page = f.add<Control>();
    EXPECT_EQ(UiKit::find_voice(page), nullptr);
    LogCapture quiet;
    auto* voice = f.tree.add_app_object(std::make_unique<VoiceDirector>());
    EXPECT_EQ(UiKit::find_voice(page), voice);
    // The voice exists by now, but this control was never added to the tree, so there is no path
    // to it.
    Control loose;
    EXPECT_EQ(UiKit::find_voice(&loose), nullptr);
}

TEST(UiKit, RussianPluralOfPoints) {
    struct Case {
        long long n;
        const char* form;
    };
    // The last two digits decide first: 11 to 14 take the third form, so 111 and 112 do too.
    // Otherwise the last digit does: 1 takes the first form, 2 to 4 the second, the rest the
    // third. The sign is ignored, so -12 goes as 12.
    const Case cases[] = {{0, "очков"},  {1, "очко"},    {2, "очка"},   {4, "очка"},    {5, "очков"},
                          {11, "очков"}, {12, "очков"},  {14, "очков"}, {21, "очко"},   {22, "очка"},
                          {25, "очков"}, {101, "очко"},  {111, "очков"}, {112, "очков"}, {1002, "очка"},
                          {-1, "очко"},  {-12, "очков"}};
    for (const Case& c : cases) EXPECT_EQ(UiKit::plural(c.n, "очко", "очка", "очков"), c.form) << c.n;
}

TEST(UiKit, LoadJsonGivesAnObjectOrAnEmptyOneWithOneLine) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "data");
    write_text_file(dir.path() / "data" / "ok.json", R"({"b": 1, "a": [1, 2]})");
    write_text_file(dir.path() / "data" / "list.json", "[1, 2, 3]");
    write_text_file(dir.path() / "data" / "bad.json", "{ not json");
    Resources::set_default_root(dir.str());
    {
        LogCapture log;
        const OrderedDict ok = UiKit::load_json("data/ok.json");
        ASSERT_EQ(ok.size(), 2u);
        // "b" stands first in the file; a dictionary sorted by key would start with "a".
        EXPECT_EQ(ok.begin().key(), "b") << "file order kept";
        EXPECT_EQ(ok["a"].size(), 2u);
        EXPECT_TRUE(log.lines().empty());
    }
    struct Case {
        const char* path;
        LogLevel level;
        const char* line;
    };
    // A missing file is just a warning. Valid JSON of the wrong kind and text that does not parse
    // are both errors, and share one message.
    const Case cases[] = {
        {"data/missing.json", LogLevel::Warning, "UiKit: no file data/missing.json"},
        {"data/list.json", LogLevel::Error, "UiKit: data/list.json is not a JSON object"},
        {"data/bad.json", LogLevel::Error, "UiKit: data/bad.json is not a JSON object"},
    };
    for (const Case& c : cases) {
        // A new capture per case, so the count of one line below belongs to this file alone.
        LogCapture log;
        const OrderedDict got = UiKit::load_json(c.path);
        EXPECT_TRUE(got.is_object() && got.empty()) << c.path;
        // Must hold before the entry at index 0 is read.
        ASSERT_EQ(log.lines().size(), 1u) << c.path;
        EXPECT_EQ(log.lines()[0].level, c.level) << c.path;
        EXPECT_EQ(log.lines()[0].text, c.line);
    }
    Resources::set_default_root("");
}

TEST(UiKit, SafeInsetsAreViewUnitsClampedToAFifth) {
    KitOverrides restore;
    UiFixture f({540, 960});  // two view units per window pixel
    auto* page = f.add<Control>();
    Control loose;
    UiKit::set_safe_insets_override({10.0f, 288.0f, 0.0f, 20.0f});  // top: 30% of the height
    // The override is in window pixels and the result in view units, twice as many here. Left: 10
    // becomes 20. Top: 288 becomes 576, over a fifth of the 1920-unit height, so it is cut to 384.
    const std::array<float, 4> in = UiKit::safe_insets(page);
    EXPECT_FLOAT_EQ(in[0], 20.0f);
    EXPECT_FLOAT_EQ(in[1], 0.2f * 1920.0f);
    EXPECT_FLOAT_EQ(in[2], 0.0f);
    EXPECT_FLOAT_EQ(in[3], 40.0f);
    EXPECT_EQ(UiKit::safe_insets(&loose), (std::array<float, 4>{0, 0, 0, 0})) << "outside the tree";
    // A negative first value drops the override, and off phones the insets are then zero.
    UiKit::set_safe_insets_override({-1.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(UiKit::safe_insets(page), (std::array<float, 4>{0, 0, 0, 0})) << "off phones";
}

TEST(UiKit, FindRunOnlyInsideTheTree) {
    UiFixture f;
    auto* page = f.add<Control>();
    Control loose;
    EXPECT_EQ(UiKit::find_run(page), nullptr) << "no Run yet";
    LogCapture quiet;
    auto* run = f.tree.add_app_object(std::make_unique<RunState>());
    EXPECT_EQ(UiKit::find_run(page), run);
    EXPECT_EQ(UiKit::find_run(&loose), nullptr);
    // A null node is a valid argument and gives null, so callers need no check of their own.
    EXPECT_EQ(UiKit::find_run(nullptr), nullptr);
}

TEST(UiKit, LabelsOutlinesAndButtons) {
    EXPECT_EQ(UiKit::outline_for(30), 8);
    // Small text shares one outline width: 30 and 44 both get 8, while 64 gets 12.
    EXPECT_EQ(UiKit::outline_for(44), 8);
    EXPECT_EQ(UiKit::outline_for(64), 12);
    auto o = UiKit::outlined("Грядобой!", 64);
    EXPECT_FLOAT_EQ(o->get_theme_constant("outline_size"), 12.0f);
    EXPECT_EQ(o->get_theme_color("font_outline_color"), UiKit::INK);
    // Outlined text stays on its own lines, while a plain label wraps to its width.
    EXPECT_FALSE(o->has_autowrap());
    auto l = UiKit::label("Текст");
    EXPECT_TRUE(l->has_autowrap());
    // A label must ignore the pointer, or it would take touches meant for the control it lies on.
    EXPECT_EQ(l->get_mouse_filter(), MouseFilter::Ignore);
    EXPECT_FLOAT_EQ(l->get_theme_font_size(), UiKit::BODY_PX);

    // The requested height of 80 is raised to the smallest size allowed for a tap target.
    EXPECT_FLOAT_EQ(UiKit::button("Да", UiKit::ACCENT, 52, 80)->get_custom_minimum_size().y, UiKit::TAP_MIN);
    EXPECT_FLOAT_EQ(UiKit::button("Да")->get_custom_minimum_size().y, 150.0f);

    // Ink on light colours, white on dark ones; no focus frame.
    struct Case {
        glm::vec4 bg;
        glm::vec4 text;
    };
    const Case cases[] = {{UiKit::PAPER, UiKit::INK},  {UiKit::PAPER_DARK, UiKit::INK}, {UiKit::ON_DARK, UiKit::INK},
                          {UiKit::ACCENT, UiKit::WHITE}, {UiKit::GREEN, UiKit::WHITE},   {UiKit::NIGHT, UiKit::WHITE}};
    for (const Case& c : cases) {
        auto b = UiKit::button("Кнопка", c.bg);
        EXPECT_EQ(b->get_theme_color("font_color"), c.text);
        EXPECT_FLOAT_EQ(b->get_theme_color("font_disabled_color").a, 0.45f);
        const StyleBoxFlat* normal = flat(*b, "normal");
        ASSERT_NE(normal, nullptr);
        EXPECT_EQ(normal->bg_color, c.bg);
        EXPECT_FLOAT_EQ(normal->corner_radius[0], 30.0f);
        EXPECT_FLOAT_EQ(normal->get_margin(Side::Left), 24.0f);
        EXPECT_FLOAT_EQ(flat(*b, "hover")->border_width[0], 8.0f);
        // Pressing must not lighten the button. The tiny margin lets an equal green value pass.
        EXPECT_LT(flat(*b, "pressed")->bg_color.g, c.bg.g + 1e-6f);
        EXPECT_EQ(flat(*b, "focus"), nullptr);
        EXPECT_EQ(b->get_focus_mode(), FocusMode::None);
    }
}

TEST(UiKit, TabsPickOneAndAnIndexOutsidePaintsAllPaper) {
    UiFixture f;
    std::vector<int> picked;
    auto* row = f.tree.get_root()->add_child(UiKit::tabs({"Палки", "Лавка", "Навыки"}, [&](int i) { picked.push_back(i); }));
    ASSERT_EQ(row->get_child_count(), 3);
    auto* second = dynamic_cast<TapButton*>(row->get_child(1));
    // Fires the signal directly, so neither the pointer nor the debounce plays a part in this
    // test.
    second->tapped.emit();
    EXPECT_EQ(picked, std::vector<int>{1});
    // Looks the style up again at each call, since pick_tab repaints the buttons.
    auto bg = [&](int i) { return flat(*dynamic_cast<Control*>(row->get_child(i)), "normal")->bg_color; };
    UiKit::pick_tab(row, 2);
    EXPECT_EQ(bg(0), UiKit::PAPER);
    EXPECT_EQ(bg(2), UiKit::ACCENT);
    // The repainted tab needs its own vertical margin; a fresh style with the ordinary button
    // margins would change the height of the row.
    EXPECT_FLOAT_EQ(flat(*dynamic_cast<Control*>(row->get_child(2)), "normal")->get_margin(Side::Top), 18.0f);
    // Index 5 is outside the three tabs. It must not fail, but leave no tab picked.
    UiKit::pick_tab(row, 5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bg(i), UiKit::PAPER) << i;
}

TEST(UiKit, SplitStacksWhileNarrowAndMoveWhenWideFollowsTheHolder) {
    UiFixture f({1000, 1000});
    auto* page = f.add<Control>();
    // The page fills the view, so its shape follows the window; the layout call then gives it a
    // size before the column is built.
    page->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    f.ui->layout();
    VBoxContainer* col = UiKit::column(page);
    PageHolder* holder = UiKit::holder_of(col);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->get_name(), "Column");
    const auto [left, right] = UiKit::split(col, 32, 2.0f);
    auto* split = dynamic_cast<BoxContainer*>(col->get_node("Split"));
    ASSERT_NE(split, nullptr);
    EXPECT_TRUE(split->is_vertical());
    // The ratio passed to split goes to the left part.
    EXPECT_FLOAT_EQ(left->get_stretch_ratio(), 2.0f);
    auto* part = left->make_child<Control>("Part");
    // The third argument is the parent for a wide page and the fourth the one for a narrow page.
    // The page is narrow now, so the part stays on the left.
    UiKit::move_when_wide({part}, holder, right, left);
    EXPECT_EQ(part->get_parent(), left);
    EXPECT_FALSE(UiKit::is_wide_page(part));

    f.ui->set_window_size({1200, 1000});  // share 0.571
    // A new window size reaches the holder through the layout pass, which is when the split turns
    // and the part changes parent.
    f.ui->layout();
    EXPECT_TRUE(UiKit::is_wide_page(part));
    EXPECT_FALSE(split->is_vertical());
    EXPECT_EQ(part->get_parent(), right);
    f.ui->set_window_size({1000, 1000});
    f.ui->layout();
    EXPECT_TRUE(split->is_vertical());
    // Going narrow again must undo both changes, so the part does not stay on the side it was
    // moved to.
    EXPECT_EQ(part->get_parent(), left);
}

TEST(UiKit, ClearTakesChildrenOffNowAndFreesThemAtTheFrameEnd) {
    UiFixture f;
    auto* box = f.add<VBoxContainer>();
    auto* child = box->make_child<Label>("a");
    box->make_child<Label>("b");
    // The handle reports when the label is gone; the raw pointer would dangle once the label is
    // freed.
    Handle<Label> watch(child);
    UiKit::clear(box);
    EXPECT_EQ(box->get_child_count(), 0);
    // Late freeing lets a button's own handler clear the box that holds it without destroying the
    // button in the middle of its signal.
    EXPECT_TRUE(watch) << "alive until the frame ends";
    f.frames(1);
    EXPECT_FALSE(watch);
}

TEST(UiKit, PopAndFadeInSettleOnGameTime) {
    UiFixture f;
    auto* c = f.add<Control>();
    c->set_size({200, 100});
    UiKit::pop(c);
    // The pivot is the centre, half of 200 x 100, so that the control grows evenly. It is taken
    // from the size, which therefore has to be set before pop.
    EXPECT_EQ(c->get_pivot_offset(), glm::vec2(100, 50));
    EXPECT_FLOAT_EQ(c->get_scale().x, 1.25f);
    // Runs alongside the pop: one changes scale and the other opacity, so neither disturbs the
    // other.
    UiKit::fade_in(c);
    EXPECT_FLOAT_EQ(c->get_modulate().a, 0.0f);
    // 30 frames are half a second, by which both must have reached their resting values exactly.
    f.frames(30);
    EXPECT_FLOAT_EQ(c->get_scale().x, 1.0f);
    EXPECT_FLOAT_EQ(c->get_modulate().a, 1.0f);
}
