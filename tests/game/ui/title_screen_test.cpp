// The title screen: its buttons by the player's progress and resume point, the mode
// subtitles with the daily countdown and its reset at midnight, the bleeped title, the
// signals of real taps, the quit question, and the layout scenes by class name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_registry.h"
#include "engine/platform/features.h"
#include "engine/ui/label.h"
#include "game/ui/hero_face.h"
#include "game/ui/settings_page.h"
#include "game/ui/tap_button.h"
#include "game/ui/title_screen.h"
#include "game/ui/ui_scenes.h"
#include "tests/game/ui/page_fixture.h"
#include "tests/game/ui/screen_fit.h"

namespace {

// Builds the title page over a chosen run state, window and offered day, then checks its texts,
// its button states and the signals that simulated taps raise. The rig creates the page only when
// build is called, so a test sets the progress first, and it logs the page's choice signals by
// name in one list, in order. Later tests check the layout scenes by class name and measure the
// mode tiles' text at several window sizes. The helper reads the opacity of a mode button's Box,
// which shows whether the mode is locked.
float box_alpha(const TapButton* mode_button) {
    return static_cast<const Control*>(mode_button->get_node("Box"))->get_modulate().a;
}

struct TitleRig : PageFixture {
    // Null until build is called; the tree owns the page.
    TitleScreen* title = nullptr;
    std::vector<std::string> heard;
    explicit TitleRig(bool with_run = true, glm::ivec2 window = {1080, 1920}) : PageFixture(window, with_run) {}
    // The page enters the tree after the profile is set, as the main screen's title does.
    void build(int day) {
        title = add<TitleScreen>();
        // The day is set once the page is already in the tree, so the page has to update its
        // buttons after entering.
        title->set_day(day);
        // Makes one handler per signal. Keeping the bare pointer is sound because the names passed
        // are string literals, which live as long as the program.
        auto note = [this](const char* what) { return [this, what] { heard.push_back(what); }; };
        title->start_pressed.connect(nullptr, note("start"));
        title->resume_pressed.connect(nullptr, note("resume"));
        title->zen_pressed.connect(nullptr, note("zen"));
        title->daily_pressed.connect(nullptr, note("daily"));
        title->shed_pressed.connect(nullptr, note("shed"));
        title->quit_confirmed.connect(nullptr, note("quit"));
        frames(2);
    }
};

}  // namespace

TEST(TitleScreen, ButtonsFollowProgressAndTheResumePoint) {
    // The first fields are the input and the rest what the page must show. A resume_day of 0 means
    // no resume point is written, and offered is the day passed to set_day.
    struct Case {
        const char* what;
        bool with_run;
        int days_done, resume_day, resume_stretch, offered;
        bool resume_shown;
        std::string resume_text, play_text;
        bool modes_open;
    };
    // Stretches are stored from 0 and shown from 1, so stretch 2 reads "участок 3". The play
    // button says "Заново" when the resume point is on the offered day (3 and 3) and "Играть" when
    // it is on another (3 and 4). An offered day of 0 drops the day line.
    const Case cases[] = {
        {"no run state", false, 0, 0, 0, 1, false, "", "Играть\nДень 1", false},
        {"fresh profile", true, 0, 0, 0, 1, false, "", "Играть\nДень 1", false},
        {"no day offered", true, 0, 0, 0, 0, false, "", "Играть", false},
        {"resume of the offered day", true, 2, 3, 2, 3, true, "Продолжить день 3, участок 3", "Заново\nДень 3", true},
        {"resume of another day", true, 3, 3, 0, 4, true, "Продолжить день 3, участок 1", "Играть\nДень 4", true},
    };
    for (const Case& c : cases) {
        TitleRig rig(c.with_run);
        // Without a run state the pointer is null, and the page must still build with its
        // defaults.
        if (rig.run) {
            rig.run->days_done = c.days_done;
            if (c.resume_day > 0) rig.run->day_resume = Dict{{"day", c.resume_day}, {"stretch", c.resume_stretch}};
        }
        rig.build(c.offered);
        TitleScreen& t = *rig.title;
        EXPECT_EQ(t.get_resume_button()->is_visible(), c.resume_shown) << c.what;
        if (c.resume_shown) {
            EXPECT_EQ(t.get_resume_button()->get_text(), c.resume_text) << c.what;
        }
        EXPECT_EQ(t.get_play_button()->get_text(), c.play_text) << c.what;
        EXPECT_EQ(t.get_zen_button()->is_disabled(), !c.modes_open) << c.what;
        EXPECT_EQ(t.get_daily_button()->is_disabled(), !c.modes_open) << c.what;
        // A locked mode is dimmed as well as disabled: its Box drops to 0.55 opacity.
        EXPECT_FLOAT_EQ(box_alpha(t.get_zen_button()), c.modes_open ? 1.0f : 0.55f) << c.what;
        EXPECT_FLOAT_EQ(box_alpha(t.get_daily_button()), c.modes_open ? 1.0f : 0.55f) << c.what;
        if (!c.modes_open) {
            EXPECT_EQ(t.get_zen_subtitle(), TitleScreen::LOCKED_HINT) << c.what;
            EXPECT_EQ(t.get_daily_subtitle(), TitleScreen::LOCKED_HINT) << c.what;
        }
        EXPECT_EQ(t.get_title_text(), "Бурьянобой") << c.what;
        EXPECT_EQ(t.get_face()->current(), "grin") << c.what;
    }
}

TEST(TitleScreen, ModeSubtitlesFollowTheRunStateEveryHalfSecond) {
    TitleRig rig;
    // One finished day is enough to open both modes, which otherwise show the locked hint.
    rig.run->days_done = 1;
    rig.build(2);
    TitleScreen& t = *rig.title;
    EXPECT_EQ(t.get_zen_subtitle(), "Трава, ветер и тишина.");
    EXPECT_EQ(t.get_daily_subtitle(), "Одна попытка в зачёт.");

    rig.run->zen_cuts_total = 57;
    DailyRecord today;
    today.score = 412;
    // The record is filed under today's key, so it stops counting as today's once the key changes.
    rig.run->daily[rig.run->today_key()] = today;
    // The page reads the run state on a timer, so the new numbers appear only after the interval
    // has passed.
    rig.frames(31);  // just past 0.5 s
    EXPECT_EQ(t.get_zen_subtitle(), "Срезано: 57");
    // The timer stands at 2 h 0 min 30 s, so the jump below, to 2 h 0 min 31 s after the page's
    // start time, lands past midnight.
    EXPECT_EQ(t.get_daily_subtitle(), "Сегодня: 412\nНовый через 02:00:30");

    // After UTC midnight today's record is yesterday's, and the page says so within 0.5 s.
    rig.run->now_override = PAGE_NOW + 2 * 3600 + 31;
    rig.frames(31);
    // The old record is still in the map, but under yesterday's key, so the page offers a new
    // attempt.
    EXPECT_EQ(t.get_daily_subtitle(), "Одна попытка в зачёт.");

    // Hidden, the page stops refreshing; the game's pause does not stop it.
    t.hide();
    rig.run->zen_cuts_total = 60;
    // 40 frames are about 0.67 s, longer than one interval, so an unchanged text means that
    // refreshing has stopped, not that it is not yet due.
    rig.frames(40);
    EXPECT_EQ(t.get_zen_subtitle(), "Срезано: 57");
    t.show();
    rig.tree.set_paused(true);
    rig.frames(40);
    EXPECT_EQ(t.get_zen_subtitle(), "Срезано: 60");
}

TEST(TitleScreen, TheSwearingSwitchSwitchesTheTitleAndTheSettingSignals) {
    TitleRig rig;
    rig.build(1);
    TitleScreen& t = *rig.title;
    // The three signals share one list so that their order relative to each other is checked, not
    // just that they fired.
    std::vector<std::string> order;
    t.setting_changed.connect(nullptr, [&](const std::string& key, const Dict&) { order.push_back("setting " + key); });
    t.bleep_changed.connect(nullptr, [&](bool on) { order.push_back(on ? "bleep on" : "bleep off"); });
    t.quality_changed.connect(nullptr, [&](int level) { order.push_back("quality " + std::to_string(level)); });

    // Taps on the hosted settings page's rows: it stores the value, then tells its host.
    t.open_settings();
    rig.tap(t.get_settings()->get_row("bleep"));
    // Turning the bleep on swaps the title at once, with no frames run by the test in between; the
    // second tap swaps it back.
    EXPECT_EQ(t.get_title_text(), "Бурьяногон");
    EXPECT_TRUE(t.bleep());
    rig.tap(t.get_settings()->get_row("bleep"));
    EXPECT_EQ(t.get_title_text(), "Бурьянобой");
    // The quality row and the volume bar sit on different tabs, so the tab is switched before each
    // tap.
    t.get_settings()->show_tab(2);
    rig.tap(t.get_settings()->get_row("quality"));
    t.get_settings()->show_tab(1);
    rig.tap(t.get_settings()->get_bar_button("vol_sfx", -1));
    // The general setting signal comes before the specific one. The effects volume has no signal
    // of its own among these three, so it leaves a single entry.
    EXPECT_EQ(order, (std::vector<std::string>{"setting bleep", "bleep on", "setting bleep", "bleep off",
                                               "setting quality", "quality 0", "setting vol_sfx"}));
    EXPECT_EQ(t.quality(), 0);

    // With no run state to read, the getters must fall back to fixed defaults: bleep and debug
    // off, sound and lean on, quality 1.
    TitleRig bare(false);
    bare.build(1);
    EXPECT_FALSE(bare.title->bleep());
    EXPECT_TRUE(bare.title->sound());
    EXPECT_TRUE(bare.title->lean());
    EXPECT_FALSE(bare.title->debug());
    EXPECT_EQ(bare.title->quality(), 1);
}

TEST(TitleScreen, TapsEmitTheChoices) {
    // An upright and a wide window, since the taps have to find their buttons in both layouts.
    for (glm::ivec2 window : {glm::ivec2(1080, 1920), glm::ivec2(1920, 1080)}) {
        TitleRig rig(true, window);
        // Opens the zen and daily modes; the resume point on the next line brings up the resume
        // button. Without these, three of the five taps would raise nothing.
        rig.run->days_done = 1;
        rig.run->day_resume = Dict{{"day", 2}, {"stretch", 1}};
        rig.build(2);
        TitleScreen& t = *rig.title;
        rig.tap(t.get_play_button());
        rig.tap(t.get_resume_button());
        rig.tap(t.get_shed_button());
        rig.tap(t.get_zen_button());
        rig.tap(t.get_daily_button());
        // The exact list also shows that no tap raised a second signal or reached a neighbouring
        // button.
        EXPECT_EQ(rig.heard, (std::vector<std::string>{"start", "resume", "shed", "zen", "daily"})) << window.x;
        rig.tap(t.get_settings_button());
        EXPECT_TRUE(t.get_settings()->is_visible()) << window.x;
    }

    // No finished day here, so both modes are locked.
    TitleRig locked;
    locked.build(1);
    locked.tap(locked.title->get_zen_button());
    locked.tap(locked.title->get_daily_button());
    EXPECT_TRUE(locked.heard.empty()) << "locked modes take no tap";
}

TEST(TitleScreen, TheQuitQuestion) {
    TitleRig rig;
    rig.build(1);
    TitleScreen& t = *rig.title;
    EXPECT_FALSE(t.is_asking_quit());
    t.ask_quit();
    EXPECT_TRUE(t.is_asking_quit());
    // Taps where the settings button lies while the question is open; the question must take the
    // tap.
    rig.tap(t.get_settings_button());
    EXPECT_FALSE(t.get_settings()->is_visible()) << "the question covers the page";
    rig.tap(t.get_quit_stay_button());
    EXPECT_FALSE(t.is_asking_quit());
    EXPECT_TRUE(rig.heard.empty());

    t.ask_quit();
    // Closes the question from code, as the stay button does by tap.
    t.close_quit();
    EXPECT_FALSE(t.is_asking_quit());

    t.ask_quit();
    // Twelve frames are 0.2 s, by which time the fade must be complete.
    rig.frames(12);
    EXPECT_FLOAT_EQ(t.get_quit_layer()->get_modulate().a, 1.0f) << "faded in";
    rig.tap(t.get_quit_yes_button());
    EXPECT_FALSE(t.is_asking_quit());
    // One entry for the whole test: staying and close_quit raised nothing, and "yes" raised its
    // signal once.
    EXPECT_EQ(rig.heard, (std::vector<std::string>{"quit"}));

    // The tag override is global, so it is lifted right after the one call it is meant for; the
    // check then reads the state that call left behind.
    Features::set_tags_override(std::vector<std::string>{"web"});
    t.ask_quit();
    Features::set_tags_override(std::nullopt);
    EXPECT_FALSE(t.is_asking_quit()) << "never in the browser build";
}

TEST(UiScenes, TheTitleAndDayOverLayoutsAreTheirPagesFoundByClassName) {
    SceneRegistry scenes;
    register_ui_scenes(scenes);
    PageFixture rig;
    std::vector<std::string> added;
    // Connected before the pages are added, or their entry would be missed. The signal also
    // reports other nodes, hence the filter on the two class names.
    rig.tree.node_added.connect(nullptr, [&](Node* n) {
        const std::string name = n->get_class_name();
        if (name == "TitleScreen" || name == "DayOverPanel") added.push_back(name);
    });
    for (const char* path : {"scenes/ui/title", "scenes/ui/day_over"}) {
        std::unique_ptr<Node> page = scenes.instantiate(path);
        ASSERT_NE(page, nullptr) << path;
        // The scene holds just the root. The page builds its contents on entering the tree, which
        // is why "Quit" can be found at the end of the test but not here.
        EXPECT_EQ(page->get_child_count(), 0) << path << " is a bare root";
        // Ownership passes to the root, so the local pointer is empty afterwards.
        rig.tree.get_root()->add_child(std::move(page));
    }
    EXPECT_EQ(added, (std::vector<std::string>{"TitleScreen", "DayOverPanel"}));
    EXPECT_NE(rig.tree.get_root()->find_child_by_class("TitleScreen")->find_child("Quit"), nullptr);
}

// The mode tiles hold their lines clear of the rim at every size, the daily's four lines
// (score and timer, wrapped on a phone held upright) too; every text is inside the view.
TEST(TitleScreen, TheModeTilesHoldTheirLinesAtEverySize) {
    for (const glm::ivec2 window : {glm::ivec2{720, 1280}, glm::ivec2{1080, 1920}, glm::ivec2{1280, 720},
                                    glm::ivec2{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        TitleRig rig(true, window);
        rig.run->days_done = 1;
        // The cut count and the record bring up the longer subtitles, the daily one with both
        // score and timer.
        rig.run->zen_cuts_total = 57;
        DailyRecord today;
        today.score = 412;
        rig.run->daily[rig.run->today_key()] = today;
        rig.build(2);
        for (int i = 0; i < 2; ++i) {  // two refreshes, each after a frame's layout
            rig.ui->layout();
            rig.frames(31);
        }
        // The last refresh may have changed texts, so the page is laid out once more before it is
        // measured.
        rig.ui->layout();
        const std::vector<std::string> faults = screen_fit::text_faults(*rig.title, rig.ui->get_view_size());
        EXPECT_TRUE(faults.empty()) << screen_fit::joined(faults);
        for (const TapButton* tile : {rig.title->get_zen_button(), rig.title->get_daily_button()}) {
            // The rectangle inside the tile's rim. It is in global units, so the 6-unit rim is
            // scaled too: at a scale of 1.5 the pad is 9, and the width loses 18, 9 on either
            // side.
            CanvasRect inner = tile->get_global_rect();
            const float pad = 6.0f * tile->get_global_transform().mean_scale();  // the rim
            inner.position += pad;
            inner.size -= 2.0f * pad;
            for (int i = 0; i < tile->find_child("Box", false)->get_child_count(); ++i) {
                const auto* line = dynamic_cast<const Label*>(tile->find_child("Box", false)->get_child(i));
                // Children that are not labels, and labels with no text, have no line to measure.
                if (!line || line->get_text().empty()) continue;
                EXPECT_TRUE(screen_fit::inside(screen_fit::text_rect(*line), inner, 0.0f))
                    << "'" << line->get_text() << "' " << screen_fit::describe(screen_fit::text_rect(*line)) << " in "
                    << screen_fit::describe(inner);
            }
        }
    }
}
