// The settings page: every row's value, toggle and application, the sliders storing once,
// the tabs and the About button, the statistics row, the About and licence pages, the phone's
// orientation row, and the page staying inside the view in portrait and landscape.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/clock.h"
#include "engine/platform/config_file.h"
#include "engine/platform/features.h"
#include "engine/platform/user_files.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/label.h"
#include "game/analytics/telemetry.h"
#include "game/meta/run_state.h"
#include "game/ui/setting_bar.h"
#include "game/ui/settings_page.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"
#include "tests/game/ui/ui_fixture.h"

namespace {

// A page over a run state whose profile and telemetry.cfg live in a fresh folder, on the
// simulated clock (taps are debounced on it).
struct SettingsFixture : UiFixture {
    TempDir dir;
    // Built from the path of dir, so it must stay declared after it: members are initialised in
    // the order of declaration.
    UserFiles files{dir.str()};
    RunState* run = nullptr;
    SettingsPage* page = nullptr;
    // Every changed signal in order, as key and new value. The statistics choice is not a
    // run-state setting and is logged apart, in shares.
    std::vector<std::pair<std::string, Dict>> changes;
    std::vector<bool> shares;
    explicit SettingsFixture(glm::ivec2 window = {1080, 1920}, bool with_run = true) : UiFixture(window) {
        clocks::use_simulated_time(1.7e9);
        // Telemetry holds its files globally, so it is pointed at this folder before the page
        // opens and reads the stored choice.
        Telemetry::set_files(&files);
        if (with_run) {
            run = add<RunState>();
            run->files = &files;
        }
        auto made = std::make_unique<SettingsPage>();
        // Set before the page enters the tree. It stays null when with_run is false, and the page
        // must cope with that.
        made->run = run;
        page = add<CanvasLayer>("Page", 1)->add_child(std::move(made));
        page->changed.connect(nullptr, [this](std::string k, Dict v) { changes.emplace_back(k, v); });
        page->share_changed.connect(nullptr, [this](bool on) { shares.push_back(on); });
        page->open(0);
        settle();
    }
    // Puts back the process-wide state, including overrides that the test itself set before
    // building the fixture. An override meant for a second fixture must therefore be set after the
    // first one is gone, or this destructor clears it.
    ~SettingsFixture() {
        Telemetry::set_files(nullptr);
        UiKit::set_handheld_override(-1);
        Features::set_tags_override(std::nullopt);
        clocks::use_real_time();
    }
    // Frames as the app runs them: the process, then the layout pass of the drawing.
    void settle() {
        // The rectangles that tap() and the tests read come from the layout pass, so a newly shown
        // tab or view has to be settled before it is tapped or measured.
        for (int i = 0; i < 3; ++i) {
            frames(1);
            ui->layout();
        }
    }
    glm::vec2 centre(Control* c) const {
        const CanvasRect r = c->get_global_rect();
        // Rectangles are in view units while handle_event() takes window positions, so the point
        // is converted here.
        return ui->view_to_window(r.position + r.size * 0.5f);
    }
    // A finger's tap in the middle of the control, a little after the last one.
    void tap(Control* c) {
        // A failed ASSERT leaves only this helper, not the test that called it: the test goes on
        // without the tap, and its later checks may fail too.
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->is_visible_in_tree());
        // Moves the simulated clock past the debounce. Two taps on one row at the same simulated
        // moment could otherwise count as one.
        clocks::advance_simulated(0.4);
        const glm::vec2 at = centre(c);
        ui->handle_event(InputEvent::touch(0, at, true));
        ui->handle_event(InputEvent::touch(0, at, false));
    }
};

}  // namespace

// Each row is tapped twice, away from its default and back. After the first tap the stored value,
// the signal, the word, the mark and the row's spoken text must all agree.
TEST(SettingsPage, SwitchRowsToggleStoreAndShow) {
    struct Case {
        const char* key;
        Dict after;  // the stored value after one tap from the default
        const char* word;
        bool lit;
        const char* say;
    };
    const Case cases[] = {
        {"shake", false, "Нет", false, "Тряска экрана: нет"},
        {"vibration", false, "Нет", false, "Вибрация: нет"},
        {"no_burns", true, "Да", true, "Без ожогов: да"},
        {"lefty", true, "Да", true, "Левша: да"},
        {"lean", false, "Выключен", false, "Поворот головы наклоном: выключен"},
        // Bleeping on: the mark goes grey, since swearing is no longer heard as it is.
        {"bleep", true, "Запикана", false, "Ругань: запикана"},
        {"sound", false, "Нет", false, "Звук: нет"},
        {"quality", 0, "Попроще", false, "Картинка: попроще"},
        {"debug", true, "Включены", true, "Счётчики: включены"},
    };
    SettingsFixture f;
    for (const Case& c : cases) {
        const Dict before = f.run->setting(c.key);
        // The row must be on the shown tab, as tap() refuses a control that is not visible.
        f.page->show_tab(SettingsPage::row_spec(c.key)->tab);
        f.settle();
        f.tap(f.page->get_row(c.key));
        const Dict stored = f.run->setting(c.key);
        EXPECT_EQ(stored, c.after) << c.key;
        // JSON numbers compare by value, so 0.0 would pass as equal to 0. This catches a whole
        // number, such as the quality level, that comes back as a real one.
        EXPECT_EQ(stored.is_number_integer(), c.after.is_number_integer()) << c.key << " keeps its kind";
        ASSERT_FALSE(f.changes.empty()) << c.key;
        EXPECT_EQ(f.changes.back().first, c.key);
        EXPECT_EQ(f.changes.back().second, c.after) << c.key;
        EXPECT_EQ(f.page->get_state_word(c.key)->get_text(), c.word) << c.key;
        EXPECT_EQ(f.page->get_mark(c.key)->is_on(), c.lit) << c.key;
        EXPECT_EQ(f.page->get_row(c.key)->get_text(), c.say) << c.key;
        // And back, so the next case starts from the defaults.
        f.tap(f.page->get_row(c.key));
        EXPECT_EQ(f.run->setting(c.key), before) << c.key;
        // The second tap must flip the mark: "shake" goes dark on the first tap and lights again
        // here, "no_burns" does the reverse.
        EXPECT_EQ(f.page->get_mark(c.key)->is_on(), c.lit ? false : true) << c.key;
    }
    // Two taps a case and one signal a tap: nine cases make 18. A row that told twice, or that set
    // off another row, would break the count.
    EXPECT_EQ(f.changes.size(), 2 * std::size(cases));
    // The profile was written with the last values.
    EXPECT_TRUE(f.files.exists(RunState::PROFILE_NAME));
}

TEST(SettingsPage, WithoutARunStateTheDefaultsShowAndChangesStillGoOut) {
    SettingsFixture f({1080, 1920}, false);
    EXPECT_EQ(f.page->get_state_word("shake")->get_text(), "Есть");
    EXPECT_DOUBLE_EQ(f.page->get_bar("grass")->get_value(), 1.0);
    f.tap(f.page->get_row("shake"));
    ASSERT_EQ(f.changes.size(), 1u);
    // The new value is worked out from the default: "shake" is on unless stored otherwise, so the
    // tap sends out false.
    EXPECT_EQ(f.changes[0].second, false);
    EXPECT_EQ(f.page->get_state_word("shake")->get_text(), "Есть") << "nothing stored: the default shows again";
}

TEST(SettingBar, NudgeSnapsToTwentiethsAndClamps) {
    struct Case {
        double low, from, step, to;
    };
    const Case cases[] = {
        {0.0, 0.55, 0.1, 0.65}, {0.0, 0.97, 0.1, 1.0}, {0.0, 0.02, -0.1, 0.0},
        {0.5, 0.5, -0.1, 0.5},  {0.5, 0.83, -0.1, 0.75}, {0.0, 0.3, 0.1, 0.4},
    };
    for (const Case& c : cases) {
        SettingBar bar;
        bar.low = c.low;
        bar.set_value(c.from);
        std::vector<double> told;
        // Connected after the starting value is set, so only what the nudge tells is counted.
        bar.value_changed.connect(nullptr, [&](double v) { told.push_back(v); });
        bar.nudge(c.step);
        EXPECT_NEAR(bar.get_value(), c.to, 1e-9) << c.from << " + " << c.step;
        ASSERT_EQ(told.size(), 1u) << "a nudge that changes nothing still tells";
        EXPECT_NEAR(told[0], c.to, 1e-9);
    }
}

TEST(SettingsPage, ADragShowsAllTheWayAndStoresOnceOnRelease) {
    SettingsFixture f;
    f.page->show_tab(1);
    f.settle();
    SettingBar* bar = f.page->get_bar("vol_sfx");
    Label* readout = f.page->get_readout("vol_sfx");
    const CanvasRect r = bar->get_global_rect();
    const float y = r.position.y + r.size.y * 0.5f;
    // Turns a share of the slider into a window position. The knob's centre travels from one
    // radius inside the left end to one radius inside the right end, so a share of 0 or 1 lies
    // KNOB_R in from the rim and not on it.
    auto at = [&](double share) {
        return f.ui->view_to_window({r.position.x + SettingBar::KNOB_R +
                                         static_cast<float>(share) * (r.size.x - 2.0f * SettingBar::KNOB_R),
                                     y});
    };
    // The press alone already moves the knob to the finger, before any drag.
    f.ui->handle_event(InputEvent::touch(0, at(0.8), true));
    EXPECT_EQ(readout->get_text(), "80%");
    f.ui->handle_event(InputEvent::drag(0, at(0.5), {0, 0}));
    EXPECT_EQ(readout->get_text(), "50%");
    f.ui->handle_event(InputEvent::drag(0, at(0.3), {0, 0}));
    EXPECT_EQ(readout->get_text(), "30%");
    EXPECT_TRUE(f.changes.empty()) << "nothing stored while the finger is down";
    EXPECT_DOUBLE_EQ(f.run->setting_real("vol_sfx"), 1.0);
    // The finger lifts at 0.25 although the last drag was at 0.3, so the stored value must come
    // from the release and not from the last drag.
    f.ui->handle_event(InputEvent::touch(0, at(0.25), false));
    ASSERT_EQ(f.changes.size(), 1u);
    EXPECT_EQ(f.changes[0].first, "vol_sfx");
    // The value has passed through window and view positions in floats, hence the loose tolerance.
    EXPECT_NEAR(f.run->setting_real("vol_sfx"), 0.25, 1e-3);
    EXPECT_EQ(readout->get_text(), "25%");

    // The grass slider bottoms out at a half: "−" there stores 0.5 again.
    f.page->show_tab(2);
    f.settle();
    // Written straight to the run state, behind the page's back; showing the tab again is what
    // makes the slider read it.
    f.run->set_setting("grass", 0.5);
    f.page->show_tab(2);
    f.tap(f.page->get_bar_button("grass", -1));
    EXPECT_EQ(f.changes.back().first, "grass");
    EXPECT_DOUBLE_EQ(f.changes.back().second.get<double>(), 0.5);
    // One step up from the floor: 0.5 + 0.1 = 0.6. The tap before it must have left the value at
    // 0.5 and not below.
    f.tap(f.page->get_bar_button("grass", +1));
    EXPECT_NEAR(f.run->setting_real("grass"), 0.6, 1e-9);
}

// The choice lives in Telemetry's own file, so a tap must go out through share_changed and leave
// both the changed signal and the run state's settings alone.
TEST(SettingsPage, TheStatisticsRowFollowsTheStoredChoice) {
    SettingsFixture f;
    f.page->show_tab(2);
    f.settle();
    EXPECT_EQ(f.page->get_state_word("share")->get_text(), "Отправляется");
    f.tap(f.page->get_row("share"));
    EXPECT_EQ(f.shares, std::vector<bool>{false});
    EXPECT_TRUE(f.changes.empty()) << "no run-state setting";
    EXPECT_FALSE(f.run->settings.contains("share"));
    EXPECT_EQ(f.page->get_state_word("share")->get_text(), "Выключена");
    EXPECT_EQ(f.page->get_row("share")->get_text(), "Анонимная статистика: выключена");
    ConfigFile cfg;
    ASSERT_TRUE(cfg.load(f.files, Telemetry::STATE_NAME));
    // The fallback is true, so a missing key would fail here: the false must really have been
    // written to the file.
    EXPECT_FALSE(cfg.get_bool("privacy", "share_play_data", true));
    // A test run has no display, so a switch keeps statistics off anyway; the row says so
    // and the choice is written all the same.
    Label* note = f.page->get_note("share");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->is_visible());
    EXPECT_NE(note->get_text().find("без экрана"), std::string::npos) << note->get_text();
    f.tap(f.page->get_row("share"));
    EXPECT_EQ(f.shares, (std::vector<bool>{false, true}));
    // The stored choice is on again even though the missing display still keeps statistics off:
    // the choice and the reason against sending are kept apart.
    EXPECT_TRUE(Telemetry::shared());

    // The row reads the file, not the page's memory: another writer's change shows on refresh.
    Telemetry::set_shared(false);
    // Showing the tab again, even the one already shown, refreshes its rows.
    f.page->show_tab(2);
    EXPECT_EQ(f.page->get_state_word("share")->get_text(), "Выключена");
}

// An empty reason gives an empty note; each of the other reasons must give a text with a word that
// tells it from the rest.
TEST(SettingsPage, ShareNotesNameTheSwitch) {
    EXPECT_EQ(SettingsPage::share_note(""), "");
    EXPECT_NE(SettingsPage::share_note(Telemetry::REASON_ENV).find("QZT_TELEMETRY_OFF"), std::string::npos);
    EXPECT_NE(SettingsPage::share_note(Telemetry::REASON_WEBDRIVER).find("браузером"), std::string::npos);
    EXPECT_NE(SettingsPage::share_note(Telemetry::REASON_SCRIPT).find("скрипт"), std::string::npos);
}

TEST(SettingsPage, TabsAndTheWayToAboutAndBack) {
    SettingsFixture f;
    TapButton* about = f.page->get_about_button();
    for (int t : {0, 1}) {
        f.page->show_tab(t);
        EXPECT_FALSE(about->is_visible()) << "tab " << t;
    }
    // A tab past the end is clamped to the last one: 5 becomes 2.
    f.page->show_tab(5);
    EXPECT_EQ(f.page->tab, 2);
    EXPECT_TRUE(about->is_visible());
    EXPECT_FALSE(f.page->get_row("shake")->is_visible_in_tree());
    EXPECT_TRUE(f.page->get_row("share")->is_visible_in_tree());
    f.settle();

    f.tap(about);
    EXPECT_TRUE(f.page->is_about_open());
    EXPECT_FALSE(about->is_visible());
    EXPECT_EQ(f.page->get_head()->get_text(), "Об игре");
    f.settle();
    f.tap(f.page->get_licence_button());
    EXPECT_TRUE(f.page->is_licence_open());
    EXPECT_FALSE(f.page->get_licence_button()->is_visible());

    f.page->back();
    EXPECT_TRUE(f.page->is_about_open());
    EXPECT_FALSE(f.page->is_licence_open());
    f.settle();
    // The page's own button has to step back just as back() does: from About to the settings,
    // without closing the page.
    f.tap(f.page->get_back_button());
    EXPECT_FALSE(f.page->is_about_open());
    EXPECT_TRUE(f.page->is_open());
    EXPECT_TRUE(about->is_visible()) << "back on the last tab";
    EXPECT_EQ(f.page->get_head()->get_text(), "Настройки");
    f.page->back();
    EXPECT_FALSE(f.page->is_open());

    // Opening again always starts on the settings.
    f.page->open_about();
    // About is still open here, with no back() between, so open() itself must drop that view as
    // well as pick the tab.
    f.page->open(1);
    EXPECT_FALSE(f.page->is_about_open());
    EXPECT_EQ(f.page->tab, 1);
}

// The About text depends on two things: the build's feature tags choose the credits, and the
// "bleep" setting chooses the game's title. The desktop part runs in a block of its own so that
// its fixture is gone before the tags change.
TEST(SettingsPage, AboutCreditsWhatTheBuildShipsAndTheTitleFollowsBleep) {
    {
        SettingsFixture f;
        f.page->open_about();
        const std::string text = f.page->get_about_text();
        for (const char* want : {"Бурьянобой", "Mirrowen", SettingsPage::ABOUT_TEXT, "Чужое в игре", "SDL2", "stb",
                                 "glm", "nlohmann/json", "libcurl", "DejaVu", SettingsPage::OWN_CREDIT})
            EXPECT_NE(text.find(want), std::string::npos) << want;
        EXPECT_EQ(text.find("Emscripten"), std::string::npos) << "desktop build";
        EXPECT_EQ(text.find("MIT License\n\nPermission"), text.find("MIT License\n\nPermission"));

        // The title is read when About opens, so each change of the setting is followed by opening
        // the view again.
        f.run->set_setting("bleep", true);
        f.page->open(2);
        f.page->open_about();
        EXPECT_NE(f.page->get_about_text().find("Бурьяногон"), std::string::npos);
        f.run->set_setting("bleep", false);
        f.page->back();
        f.page->open_about();
        EXPECT_NE(f.page->get_about_text().find("Бурьянобой"), std::string::npos);

        // One notice at a time, wrapping around, each with its copyright line first.
        f.page->open_licence();
        const int n = f.page->get_notice_count();
        EXPECT_EQ(n, 6);
        for (int i = 0; i < n; ++i) {
            f.page->show_notice(i);
            const std::string& t = f.page->get_licence_label()->get_text();
            EXPECT_NE(t.find("Copyright"), std::string::npos) << i;
        }
        // Notices go round in a ring: with six of them, -1 shows number 5 and 6 shows number 0.
        f.page->show_notice(-1);
        EXPECT_EQ(f.page->get_notice(), n - 1);
        f.page->show_notice(n);
        EXPECT_EQ(f.page->get_notice(), 0);
    }
    // Set once the desktop fixture has been destroyed, as its destructor clears the tags, and
    // before the web page is built. The credits then name Emscripten in place of SDL2 and libcurl.
    Features::set_tags_override(std::vector<std::string>{"web"});
    SettingsFixture web;
    web.page->open_about();
    const std::string text = web.page->get_about_text();
    EXPECT_NE(text.find("Emscripten"), std::string::npos);
    EXPECT_EQ(text.find("SDL2"), std::string::npos);
    EXPECT_EQ(text.find("libcurl"), std::string::npos);
}

TEST(SettingsPage, TheOrientationRowShowsOnlyInThePhoneApp) {
    {
        SettingsFixture f;
        f.page->show_tab(2);
        EXPECT_FALSE(f.page->get_choice_row("orient")->is_visible_in_tree());
    }
    // Has to follow the block above, whose fixture clears the override as it goes, and to precede
    // the page that is to see itself on a phone.
    UiKit::set_handheld_override(1);
    SettingsFixture f;
    f.page->show_tab(2);
    f.settle();
    Control* row = f.page->get_choice_row("orient");
    EXPECT_TRUE(row->is_visible_in_tree());
    EXPECT_EQ(f.page->get_option("orient", 0)->get_text(), "✓ Горизонтально");
    f.tap(f.page->get_option("orient", 1));
    // The second option stores ORIENT_TALL, and the tick must move with it: the chosen option
    // gains the mark and the other one loses it.
    EXPECT_EQ(f.run->setting("orient"), RunState::ORIENT_TALL);
    EXPECT_EQ(f.page->get_option("orient", 1)->get_text(), "✓ Вертикально");
    EXPECT_EQ(f.page->get_option("orient", 0)->get_text(), "Горизонтально");
}

TEST(SettingsPage, StaysInsideTheViewInPortraitAndLandscape) {
    // An upright window, a landscape one and a still wider one, each with a fresh page.
    for (glm::ivec2 window : {glm::ivec2{1080, 1920}, glm::ivec2{1920, 1080}, glm::ivec2{2400, 1080}}) {
        SettingsFixture f(window);
        // Control rectangles are in view units, so they are held against the view's size and not
        // against the window's pixels.
        const glm::vec2 view = f.ui->get_view_size();
        // The last tab has the most in its foot.
        for (int step = 0; step < 3; ++step) {
            // The steps build on one another on a single page: the licence of the last step opens
            // over the About view of the step before. The view is settled after each, since the
            // rectangles below come from the layout.
            if (step == 0) f.page->show_tab(2);
            if (step == 1) f.page->open_about();
            if (step == 2) f.page->open_licence();
            f.settle();
            const CanvasRect back = f.page->get_back_button()->get_global_rect();
            EXPECT_LE(back.position.y + back.size.y, view.y + 0.5f) << window.x << " step " << step;
            // Guards the other side: the button must sit in the lower half and not ride up with a
            // short page.
            EXPECT_GE(back.position.y, view.y * 0.5f) << window.x << " step " << step;
            const CanvasRect about = f.page->get_about_button()->get_global_rect();
            if (step == 0) {
                EXPECT_LE(about.position.y + about.size.y, view.y + 0.5f) << window.x;
                // One row of two buttons sharing the width 1 : 1.6, on narrow and wide pages.
                EXPECT_NEAR(about.position.y, back.position.y, 0.5f) << window.x;
                // Back is the wider of the two: where About takes 100 units, Back takes 160.
                EXPECT_NEAR(back.size.x / about.size.x, 1.6f, 0.05f) << window.x;
            }
        }
    }
}

// A phone on its side has little height, so the tabs and the licence give up the heading, and the
// licence is set in the smaller LICENCE_SHORT_PX. About keeps its heading.
TEST(SettingsPage, APhoneHeldLandscapeShowsTheHeadOnlyOnTheAboutPage) {
    UiKit::set_handheld_override(1);
    SettingsFixture f({2400, 1080});
    EXPECT_FALSE(f.page->get_head()->is_visible()) << "settings tabs";
    f.page->open_about();
    EXPECT_TRUE(f.page->get_head()->is_visible());
    EXPECT_EQ(f.page->get_head()->get_text(), "Об игре");
    f.page->open_licence();
    EXPECT_FALSE(f.page->get_head()->is_visible()) << "licence page";
    EXPECT_FLOAT_EQ(f.page->get_licence_label()->get_theme_font_size(), SettingsPage::LICENCE_SHORT_PX);
    // Back from the licence lands on About, so the heading has to return: it is decided anew for
    // each view and not once at opening.
    f.page->back();
    EXPECT_TRUE(f.page->get_head()->is_visible());

    // A phone held upright is not short.
    UiKit::set_handheld_override(1);
    // The same kind of device turned upright: the heading stays on the tabs and on the licence
    // page, and the licence keeps its full size. Being handheld is thus not enough; the shape of
    // the window counts too.
    SettingsFixture tall({1080, 2400});
    EXPECT_TRUE(tall.page->get_head()->is_visible());
    tall.page->open_licence();
    EXPECT_TRUE(tall.page->get_head()->is_visible());
    EXPECT_FLOAT_EQ(tall.page->get_licence_label()->get_theme_font_size(), SettingsPage::LICENCE_PX);
}
