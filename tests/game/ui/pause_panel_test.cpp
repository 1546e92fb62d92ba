// The pause page: what going home costs in each mode, the menu and the warning, back()
// through the settings and the warning, the two signals at most once per opening, and the
// fade-in while the game is paused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ui/settings_page.h"
#include "game/ui/pause_panel.h"
#include "game/ui/tap_button.h"
#include "tests/game/ui/page_fixture.h"

namespace {

// Builds a pause page in a tree of its own and logs both of its signals in one list, so a test can
// compare the whole list and catch a missing, repeated or wrong signal at once. The tree owns the
// page; the pointer kept here only borrows it.
struct PauseRig : PageFixture {
    PausePanel* page = nullptr;
    std::vector<std::string> heard;
    explicit PauseRig(bool with_run = true) : PageFixture({1080, 1920}, with_run) {
        auto p = std::make_unique<PausePanel>();
        p->run = run;  // the main screen hands it over before the page enters the tree
        page = tree.get_root()->add_child(std::move(p));
        page->resumed.connect(nullptr, [this] { heard.push_back("resumed"); });
        page->home_pressed.connect(nullptr, [this] { heard.push_back("home"); });
    }
};

}  // namespace

// Each case gets a fresh rig, since the tap on the home button leaves the warning open. The text
// is checked twice: as loss_text() returns it and as the warning shows it after that tap.
TEST(PausePanel, LossTextByModeAndResumePoint) {
    struct Case {
        const char* what;
        bool with_run;
        std::string mode;
        // The stretch counts from 0 while the text counts from 1: a stored 2 reads as "участка 3".
        int day, resume_stretch;  // resume_stretch < 0: no resume point
        bool counted;
        int score;
        std::string text;
    };
    const Case cases[] = {
        {"zen", true, "zen", 0, -1, false, 0,
         "Всё, что ты срезал на пустыре, уже посчитано. Можно идти спокойно."},
        {"counted daily", true, "daily", 0, -1, true, 230,
         "Попытка засчитается такой, какая она сейчас: 230 очков. Сегодня в зачёт её уже не переиграть."},
        {"training daily", true, "daily", 0, -1, false, 230, "Это тренировка, она ни на что не влияет."},
        {"daily without a run state", false, "daily", 0, -1, false, 0, "Это тренировка, она ни на что не влияет."},
        {"day 2, first stretch", true, "day", 2, -1, false, 0,
         "День 2 не засчитается: очки за него в рекорды не пойдут, и завтра снова будет этот же день. Опыт, копейки и "
         "звёзды за пройденные участки останутся."},
        {"day 2, third stretch", true, "day", 2, 2, false, 0,
         "День 2 подождёт: на титуле будет «Продолжить день», с начала участка 3. Что набрано на этом участке, "
         "пропадёт, всё до него сохранено."},
        {"a day without a run state", false, "day", 0, -1, false, 0,
         "День 1 не засчитается: очки за него в рекорды не пойдут, и завтра снова будет этот же день. Опыт, копейки и "
         "звёзды за пройденные участки останутся."},
    };
    for (const Case& c : cases) {
        PauseRig rig(c.with_run);
        // Without a run state there is nothing to fill in, and the case's day, score and counted
        // flag go unused. The page then falls back to a training daily, or to day 1.
        if (rig.run) {
            rig.run->day_index = c.day;
            // The resume point names the same day as day_index, and its presence alone parts the
            // two "day 2" cases: one warns that the day is lost, the other that it waits.
            if (c.resume_stretch >= 0) rig.run->day_resume = Dict{{"day", c.day}, {"stretch", c.resume_stretch}};
            rig.run->daily_counted = c.counted;
            rig.run->score = c.score;
        }
        rig.page->open(c.mode);
        EXPECT_EQ(rig.page->loss_text(), c.text) << c.what;
        rig.tap(rig.page->get_home_button());
        EXPECT_EQ(rig.page->get_warning_text(), c.text) << c.what;
    }
}

TEST(PausePanel, MenuWarningAndBack) {
    PauseRig rig;
    PausePanel& p = *rig.page;
    EXPECT_FALSE(p.is_open()) << "built hidden";
    // Neither call may emit before the first open(), or the game would get a resume for a pause
    // that never began.
    p.back();
    p.resume();
    EXPECT_TRUE(rig.heard.empty()) << "a hidden page does nothing";

    p.open("day");
    EXPECT_TRUE(p.is_open());
    EXPECT_FALSE(p.is_asking());
    EXPECT_EQ(p.get_head_text(), "Пауза");
    rig.tap(p.get_home_button());
    EXPECT_TRUE(p.is_asking());
    EXPECT_FALSE(p.get_home_button()->is_visible_in_tree()) << "the menu or the warning, never both";
    EXPECT_EQ(p.get_head_text(), "Уйти домой?");
    // From the warning, back() means "stay": it returns to the menu, and neither signal goes out.
    p.back();
    EXPECT_TRUE(p.is_open());
    EXPECT_FALSE(p.is_asking());
    EXPECT_EQ(p.get_head_text(), "Пауза");
    EXPECT_TRUE(rig.heard.empty());

    // The settings open on their licence view step back one view at a time.
    rig.tap(p.get_settings_button());
    SettingsPage& s = *p.get_settings();
    EXPECT_TRUE(s.is_visible());
    s.open_about();
    s.open_licence();
    // back() goes to the settings first while they are open. Three calls peel off the licence, the
    // About view and the settings in turn; only the fourth closes the pause page itself.
    p.back();
    EXPECT_TRUE(s.is_about_open());
    EXPECT_FALSE(s.is_licence_open());
    p.back();
    EXPECT_FALSE(s.is_about_open());
    EXPECT_TRUE(s.is_visible());
    p.back();
    EXPECT_FALSE(s.is_visible());
    EXPECT_TRUE(p.is_open());
    EXPECT_TRUE(rig.heard.empty());
    p.back();
    EXPECT_FALSE(p.is_open());
    // The page is closed by now, so this extra back() must not add a second "resumed".
    p.back();
    EXPECT_EQ(rig.heard, (std::vector<std::string>{"resumed"})) << "once per opening";

    struct Path {
        const char* what;
        // The buttons are held as pointers to the getters, so each one is fetched just before its
        // own tap, after the earlier taps have changed the view.
        std::vector<TapButton* (PausePanel::*)() const> taps;
        std::string heard;
    };
    const Path paths[] = {
        {"play on", {&PausePanel::get_play_on_button}, "resumed"},
        {"home, then no", {&PausePanel::get_home_button, &PausePanel::get_stay_button}, "resumed"},
        {"home, then yes", {&PausePanel::get_home_button, &PausePanel::get_go_home_button}, "home"},
    };
    for (const Path& path : paths) {
        rig.heard.clear();
        // The same page is opened again for every path, so this also proves that an opening which
        // ended in a signal does not silence the next one.
        p.open("zen");
        for (auto button : path.taps) rig.tap((p.*button)());
        EXPECT_FALSE(p.is_open()) << path.what;
        EXPECT_EQ(rig.heard, std::vector<std::string>{path.heard}) << path.what;
    }
}

TEST(PausePanel, OpensWhileTheGameIsPaused) {
    PauseRig rig;
    // The pause comes before open(), so the whole fade has to run in a paused tree. Were the page
    // to stop with the game, its alpha would not reach 1 in the frames below.
    rig.tree.set_paused(true);
    rig.page->open("day");
    rig.frames(12);
    EXPECT_FLOAT_EQ(rig.page->get_modulate().a, 1.0f) << "the fade runs while paused";
    // Input has to get through as well: a page that faded in but ignored taps would leave the
    // player stuck in the pause.
    rig.tap(rig.page->get_play_on_button());
    EXPECT_EQ(rig.heard, (std::vector<std::string>{"resumed"}));
}
