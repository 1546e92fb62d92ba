// The whole game booted headless as the player meets it: the title over the live street, the
// buttons the dump lists (a tap at a listed centre presses it), the screen states with their
// fades, the back chain, the shed's purchases as the evening's pockets show them after, focus
// loss, the stored settings applied before the title, and the slow-browser switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/platform/features.h"
#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "engine/testing/harness.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "game/ui/evening_scene.h"
#include "game/fx/stick_rig.h"
#include "game/main/app_objects.h"
#include "game/main/main_screen.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/strike/swipe_tracker.h"
#include "game/ui/tap_button.h"
#include "game/ui/daily_panel.h"
#include "game/ui/day_over_panel.h"
#include "game/ui/hud.h"
#include "game/ui/encounter_panel.h"
#include "game/ui/pause_panel.h"
#include "game/ui/shed_panel.h"
#include "game/voice/voice_director.h"
#include "game/ui/title_screen.h"
#include "game/ui/ui_kit.h"
#include "game/ui/village_map_page.h"
#include "game/world/walk_rig.h"
#include "tests/support/test_support.h"

namespace {

using State = MainScreen::State;

struct Game {
    explicit Game(HarnessOptions options = {}) : h(with_scene(std::move(options))) {
        main = h.find_as<MainScreen>("/root/Main");
        run = h.tree().get_app_object<RunState>("Run");
    }
    static HarnessOptions with_scene(HarnessOptions o) {
        o.scene = [] { return make_main_screen(engine_services().app->get_tree()); };
        if (o.res_root.empty()) o.res_root = test_res_dir();
        return o;
    }
    DayDirector& director() { return *main->director; }
    // Taps the centre of the first listed button whose text starts with `text` (or, with
    // `by_class`, whose class is `text`); false when the dump lists none.
    bool tap(const std::string& text, bool by_class = false) {
        const Dict buttons = h.dump()["buttons"];
        for (const Dict& b : buttons) {
            if (by_class ? b["class"] != text : b["text"].get<std::string>().rfind(text, 0) != 0) continue;
            const glm::vec2 size = h.app().get_window_size();
            const glm::vec2 centre(b["rect"][0].get<float>() + b["rect"][2].get<float>() / 2,
                                   b["rect"][1].get<float>() + b["rect"][3].get<float>() / 2);
            h.tap(centre / size);
            h.step_seconds(0.3);
            return true;
        }
        return false;
    }
    std::string screen() { return h.dump()["screen"].get<std::string>(); }
    void open_modes() {
        run->days_done = RunState::MODES_FROM_DAYS_DONE;
        main->title->set_day(main->next_day());
        h.step_seconds(0.6);  // the title refreshes its locked modes
    }
    Harness h;
    MainScreen* main = nullptr;
    RunState* run = nullptr;
};

// Tags as the browser build has them, for one test.
struct WebTags {
    WebTags() { Features::set_tags_override(std::vector<std::string>{"web"}); }
    ~WebTags() { Features::set_tags_override(std::nullopt); }
};

}  // namespace

TEST(MainScreenScenario, OpensOnTheTitleOverTheStreetAndPlayStartsADay) {
    Game g({.size = {960, 540}, .gl = true});
    ASSERT_TRUE(g.h.ok());
    ASSERT_NE(g.main, nullptr);
    g.h.step(10);
    EXPECT_EQ(g.screen(), "TITLE");
    // The title camera looks over the walker with the hands hidden.
    Camera3D* title_camera = g.main->get_title_camera();
    ASSERT_NE(title_camera, nullptr);
    EXPECT_TRUE(title_camera->is_current());
    EXPECT_FLOAT_EQ(title_camera->get_fov(), 62.0f);
    StickRig* hands = g.director().rig->get_stick_rig();
    ASSERT_NE(hands, nullptr);
    EXPECT_FALSE(hands->is_visible());
    const FrameImage title_frame = g.h.grab();
    ASSERT_FALSE(title_frame.empty());
    EXPECT_GT(engine_services().render->get_stats().triangles, 1000) << "no street behind the title";

    // The dump lists Play with a rectangle inside the window; the title's drift moves the view.
    const Dict dump = g.h.dump();
    EXPECT_GT(dump["render"]["draw_calls"].get<int>(), 0);
    bool has_play = false;
    for (const Dict& b : dump["buttons"]) has_play |= b["text"].get<std::string>().rfind("Играть", 0) == 0;
    EXPECT_TRUE(has_play) << dump["buttons"].dump();
    const glm::vec3 before = title_camera->get_global_position();
    g.h.step_seconds(2.0);
    EXPECT_GT(glm::length(title_camera->get_global_position() - before), 0.001f) << "the title camera stands still";

    ASSERT_TRUE(g.tap("Играть"));
    EXPECT_EQ(g.screen(), "DAY");
    EXPECT_EQ(g.director().mode, DayDirector::Mode::Walk);
    EXPECT_EQ(g.director().day, 1);
    // Day 1 walks the village: its route shows first, and "Идём" sends him off.
    ASSERT_TRUE(g.main->map_page->is_preview());
    ASSERT_TRUE(g.tap("Идём")) << g.h.dump()["buttons"].dump();
    EXPECT_FALSE(g.main->map_page->is_visible());
    EXPECT_TRUE(g.director().rig->get_camera()->is_current());
    EXPECT_TRUE(hands->is_visible());
    // The title's buttons are gone from the list; the walker moves on.
    const Dict in_day = g.h.dump();
    for (const Dict& b : in_day["buttons"]) EXPECT_NE(b["text"].get<std::string>().rfind("Играть", 0), 0u);
    // The first swipe sets the walker going.
    const double d = g.director().distance;
    g.h.swipe({0.2f, 0.75f}, {0.8f, 0.65f}, 0.25);
    g.h.step_seconds(2.0);
    EXPECT_GT(g.director().distance, d);
    // The HUD's pause button, tapped where the dump lists it, pauses the day.
    ASSERT_TRUE(g.main->hud && g.main->hud->is_visible());
    ASSERT_TRUE(g.tap("HudPauseButton", true)) << g.h.dump()["buttons"].dump();
    EXPECT_TRUE(g.main->is_paused());
    ASSERT_TRUE(g.tap("Играть дальше")) << g.h.dump()["buttons"].dump();
    EXPECT_FALSE(g.main->is_paused());
}

TEST(MainScreenScenario, AWonStoryDayWalksHomeFadingToBlackThenTheTitleFadesIn) {
    Game g;
    ASSERT_TRUE(g.h.ok());
    g.main->manual_clock = true;
    g.main->start_day(1);
    g.main->step(1.0);  // past the fade in
    EXPECT_DOUBLE_EQ(g.main->get_fade_alpha(), 0.0);
    g.director().day_finished.emit();
    EXPECT_EQ(g.main->state, State::ToEvening);
    EXPECT_EQ(g.run->days_done, 1) << "the day was not closed as won";
    struct At {
        double t;
        double alpha;
    };
    double t = 0.0;
    for (const At& at : {At{1.7, 0.0}, At{2.15, 0.5}, At{2.55, 0.9444}}) {
        g.main->step(at.t - t);
        t = at.t;
        EXPECT_EQ(g.main->state, State::ToEvening) << at.t;
        EXPECT_NEAR(g.main->get_fade_alpha(), at.alpha, 1e-3) << at.t;
    }
    g.main->step(0.1);
    // Black: the evening opens on its first page and fades in; the summary is the won day's.
    EXPECT_EQ(g.main->state, State::Evening);
    ASSERT_TRUE(g.main->evening && g.main->evening->is_visible());
    EXPECT_EQ(g.main->evening->page, 0);
    EXPECT_EQ(g.main->evening->get_summary().day_index, 1);
    EXPECT_EQ(g.director().mode, DayDirector::Mode::Idle);
    // Back steps a page back; the last page's "Спать" finishes it and the title follows.
    g.main->evening->advance();
    g.main->go_back();
    EXPECT_EQ(g.main->evening->page, 0);
    for (int i = 0; i < 4; ++i) g.main->evening->advance();
    EXPECT_EQ(g.main->evening->page, EveningScene::PAGE_POCKETS);
    g.main->evening->advance();
    EXPECT_FALSE(g.main->evening->is_visible());
    EXPECT_EQ(g.main->state, State::Title);
    EXPECT_DOUBLE_EQ(g.main->get_fade_alpha(), 1.0);
    g.main->step(MainScreen::FADE_IN_SEC / 2);
    EXPECT_NEAR(g.main->get_fade_alpha(), 0.5, 1e-9);
    EXPECT_EQ(g.main->next_day(), 2);
}

TEST(MainScreenScenario, ALostDayShowsTheDayOverPageAndRetryStartsTheSameDay) {
    Game g({.size = {540, 960}});  // a phone held upright
    ASSERT_TRUE(g.h.ok());
    g.run->days_done = 1;
    g.main->start_day(2);
    g.h.step_seconds(0.5);
    g.run->day_lost.emit("burns");
    EXPECT_EQ(g.screen(), "DAY_OVER");
    EXPECT_EQ(g.director().mode, DayDirector::Mode::Lost) << "the director hears the loss first";
    EXPECT_TRUE(g.main->day_over->is_visible());
    // The walker stands behind the page: the director is still stepped.
    g.h.step_seconds(0.5);
    EXPECT_EQ(g.director().mode, DayDirector::Mode::Lost);
    g.h.step_seconds(1.0);
    ASSERT_TRUE(g.tap("Ещё раз")) << g.h.dump()["buttons"].dump();
    EXPECT_EQ(g.screen(), "DAY");
    EXPECT_EQ(g.director().day, 2);
    EXPECT_EQ(g.director().mode, DayDirector::Mode::Walk);
    EXPECT_FALSE(g.main->day_over->is_visible());
}

TEST(MainScreenScenario, DailyRunsWonLostAndLeft) {
    enum class End { Won, Lost, Left };
    for (End end : {End::Won, End::Lost, End::Left}) {
        SCOPED_TRACE(static_cast<int>(end));
        Game g;
        ASSERT_TRUE(g.h.ok());
        g.main->manual_clock = true;
        g.run->days_done = 1;
        g.main->start_daily();
        ASSERT_EQ(g.main->state, State::Day);
        ASSERT_TRUE(g.director().is_daily());
        g.main->step(0.5);
        if (end == End::Won) g.director().day_finished.emit();
        if (end == End::Lost) g.run->day_lost.emit("burns");
        if (end == End::Left) {
            g.main->open_pause();
            ASSERT_TRUE(g.main->is_paused());
            g.main->pause->home_pressed.emit();
        }
        EXPECT_EQ(g.main->state, State::Daily);
        EXPECT_TRUE(g.main->daily_panel->is_visible());
        if (end == End::Left) {
            EXPECT_EQ(g.director().mode, DayDirector::Mode::Idle) << "a left run stops at once";
            continue;
        }
        EXPECT_FALSE(g.main->daily_summary.key.empty()) << "no fresh result on the page";
        g.main->step(2.5);
        EXPECT_NE(g.director().mode, DayDirector::Mode::Idle) << "stopped before 2.6 s";
        g.main->step(0.15);
        EXPECT_EQ(g.director().mode, DayDirector::Mode::Idle);
        // The page's back returns to the title.
        g.main->daily_panel->back_pressed.emit();
        EXPECT_EQ(g.main->state, State::Title);
    }
}

TEST(MainScreenScenario, PauseHomeEndsAFirstStretchButKeepsALaterOne) {
    for (int stretch : {0, 1}) {
        SCOPED_TRACE(stretch);
        Game g;
        ASSERT_TRUE(g.h.ok());
        g.main->day_preview = false;  // the route preview has tests of its own
        g.main->start_day(1);
        g.h.step_seconds(0.3);
        if (stretch > 0) {
            g.director().stretch = stretch;
            g.run->stretch_index = stretch;
            g.director().stretch_started.emit(stretch);  // the main screen saves the resume point
        }
        g.h.key(Key::Escape);
        g.h.step(3);
        ASSERT_TRUE(g.main->is_paused());
        const double d = g.director().distance;
        g.h.step_seconds(0.5);
        EXPECT_DOUBLE_EQ(g.director().distance, d) << "the director walked on under the pause page";
        g.main->pause->home_pressed.emit();
        EXPECT_EQ(g.main->state, State::Title);
        EXPECT_EQ(g.run->can_resume(), stretch > 0);
        EXPECT_EQ(g.run->days_done, 0);
        if (stretch > 0) {
            g.h.step_seconds(0.6);
            EXPECT_TRUE(g.main->title->get_resume_button()->is_visible_in_tree()) << "the title offers no resume";
            g.main->title->resume_pressed.emit();
            EXPECT_EQ(g.main->state, State::Day);
            EXPECT_EQ(g.director().stretch, 1);
        }
    }
}

TEST(MainScreenScenario, AnOpenDialogueHidesTheMinimapKeepsSwipesOffAndEndsWhenTheDayIsLeft) {
    Game g;
    ASSERT_TRUE(g.h.ok());
    ASSERT_NE(g.main->encounter, nullptr);
    ASSERT_NE(g.main->hud, nullptr);
    EXPECT_EQ(g.director().encounter_panel.get(), g.main->encounter) << "the director keeps the page";
    ASSERT_TRUE(g.main->encounter->has_encounter("kiosk")) << "the shipped encounters are read";
    g.main->start_day(1);
    g.h.step_seconds(0.3);
    EXPECT_FALSE(g.main->hud->minimap_hidden);
    g.main->encounter->present("kiosk");
    g.h.step(2);
    EXPECT_TRUE(g.main->hud->minimap_hidden);
    g.main->open_pause();
    g.h.step(2);
    g.main->pause->resume();
    g.h.step(2);
    EXPECT_FALSE(g.director().tracker->is_touch_enabled()) << "no swipes until the dialogue is answered";
    g.main->open_pause();
    g.h.step(2);
    g.main->pause->home_pressed.emit();
    EXPECT_EQ(g.main->state, State::Title);
    EXPECT_FALSE(g.main->encounter->is_open());
    EXPECT_FALSE(g.main->encounter->is_visible());
    const VoiceDirector* voice = g.h.tree().get_app_object<VoiceDirector>("Voice");
    ASSERT_NE(voice, nullptr);
    EXPECT_FALSE(voice->hold);
}

TEST(MainScreenScenario, TheBackChainInEveryState) {
    Game g;
    ASSERT_TRUE(g.h.ok());
    auto back = [&] {
        g.h.key(Key::Escape);
        g.h.step(3);
    };
    // The title asks whether to quit; a second back closes the question.
    back();
    EXPECT_TRUE(g.main->title->is_asking_quit());
    back();
    EXPECT_FALSE(g.main->title->is_asking_quit());
    EXPECT_FALSE(g.h.app().is_quitting());
    // A day: its route preview closes first, then back pauses, back again resumes.
    g.main->start_day(1);
    g.h.step(3);
    ASSERT_TRUE(g.main->map_page->is_preview());
    back();
    EXPECT_FALSE(g.main->map_page->is_visible());
    EXPECT_FALSE(g.main->is_paused());
    back();
    EXPECT_TRUE(g.main->is_paused());
    EXPECT_EQ(g.main->state, State::Day);
    back();
    EXPECT_FALSE(g.main->is_paused());
    EXPECT_TRUE(g.director().tracker->is_touch_enabled()) << "touch stayed off after the pause";
    // The day-over page goes back to the title.
    g.run->day_lost.emit("no_stick");
    ASSERT_EQ(g.main->state, State::DayOver);
    back();
    EXPECT_EQ(g.main->state, State::Title);
    // So does the daily page.
    g.open_modes();
    g.main->open_daily();
    ASSERT_EQ(g.main->state, State::Daily);
    back();
    EXPECT_EQ(g.main->state, State::Title);
    EXPECT_TRUE(g.main->title->is_visible());
    // The quit question, answered yes, quits.
    back();
    ASSERT_TRUE(g.main->title->is_asking_quit());
    g.main->title->quit_confirmed.emit();
    EXPECT_TRUE(g.h.app().is_quitting());
}

TEST(MainScreenScenario, TheShedFromTheTitleTheEveningAndTheMorning) {
    Game g;
    ASSERT_TRUE(g.h.ok());
    g.h.step(3);
    ShedPanel* shed = g.main->shed;
    ASSERT_NE(shed, nullptr);
    // The title's shed button opens the hero tab; the back key closes it over the title.
    ASSERT_TRUE(g.tap("Сарай и карманы")) << g.h.dump()["buttons"].dump();
    EXPECT_TRUE(shed->is_visible());
    EXPECT_EQ(shed->get_kind(), ShedPanel::Kind::VIEW);
    EXPECT_EQ(shed->get_tab(), ShedPanel::TAB_HERO);
    // Its map button opens the profile map over it; the back key closes the map, then the shed.
    ASSERT_TRUE(g.tap("Карта посёлка")) << g.h.dump()["buttons"].dump();
    ASSERT_NE(g.main->map_page, nullptr);
    EXPECT_TRUE(g.main->map_page->is_visible());
    EXPECT_EQ(g.main->map_page->kind(), VillageMapPage::Kind::Profile);
    g.h.key(Key::Escape);
    g.h.step(3);
    EXPECT_FALSE(g.main->map_page->is_visible());
    EXPECT_TRUE(shed->is_visible());
    g.h.key(Key::Escape);
    g.h.step(3);
    EXPECT_FALSE(shed->is_visible());
    EXPECT_FALSE(g.main->title->is_asking_quit()) << "the back key went past the shed";
    EXPECT_EQ(g.screen(), "TITLE");

    // With a second stick in the shed, Play asks which one first; "Назад" starts nothing.
    g.run->shed.push_back(g.run->stick_ids().back());
    ASSERT_TRUE(g.tap("Играть"));
    EXPECT_EQ(g.screen(), "TITLE");
    EXPECT_TRUE(shed->is_visible());
    EXPECT_EQ(shed->get_kind(), ShedPanel::Kind::MORNING);
    ASSERT_TRUE(g.tap("Назад")) << g.h.dump()["buttons"].dump();
    EXPECT_EQ(g.screen(), "TITLE");
    EXPECT_EQ(g.director().mode, DayDirector::Mode::Idle);
    EXPECT_TRUE(g.main->title->is_visible());
    // The stick tapped in the morning is the one the day starts with.
    ASSERT_TRUE(g.tap("Играть"));
    const std::string other = g.run->shed.back();
    ASSERT_TRUE(g.tap("StickCard", true));  // the topmost listed card: the last in the shed
    EXPECT_EQ(g.run->carried(), other);
    ASSERT_TRUE(g.tap("Идём")) << g.h.dump()["buttons"].dump();
    EXPECT_EQ(g.screen(), "DAY");
    EXPECT_FALSE(shed->is_visible());
    EXPECT_EQ(g.director().day, 1);
    EXPECT_EQ(g.run->stick_id(), other);

    // From the evening the shed opens on the shop; the back key returns to the evening.
    g.main->manual_clock = true;
    g.director().day_finished.emit();
    g.main->step(MainScreen::HOME_SEC + 0.1);
    ASSERT_EQ(g.main->state, State::Evening);
    g.main->evening->shed_pressed.emit();
    EXPECT_TRUE(shed->is_visible());
    EXPECT_EQ(shed->get_tab(), ShedPanel::TAB_SHOP);
    g.main->go_back();
    EXPECT_FALSE(shed->is_visible());
    EXPECT_EQ(g.main->state, State::Evening);
    // Opened again and left open, the title that follows the evening hides it.
    g.main->evening->shed_pressed.emit();
    g.main->evening->finished.emit();
    EXPECT_EQ(g.main->state, State::Title);
    EXPECT_FALSE(shed->is_visible());
    // Outside the title and the evening the shed stays shut.
    g.main->start_day(2);
    g.main->open_shed();
    EXPECT_FALSE(shed->is_visible());
}

namespace {

// Day 1 won and its evening opened on the pockets: he brought a stick home and held the
// neighbour's one today too, so the pockets offer both, the first (`kept`) kept.
void pockets_with_two_sticks(Game& g, std::string& kept, std::string& offer) {
    g.main->manual_clock = true;
    g.main->start_day(1);
    g.director().day_finished.emit();
    g.main->step(MainScreen::HOME_SEC + 0.1);
    ASSERT_EQ(g.main->state, State::Evening);
    for (const std::string& id : g.run->stick_ids())
        if (std::find(g.run->shed.begin(), g.run->shed.end(), id) == g.run->shed.end()) kept = id;
    g.run->day_sticks = {kept};
    ASSERT_TRUE(g.run->keep_stick(kept));
    offer = g.run->stick_offer();
    ASSERT_FALSE(offer.empty());
    g.run->day_sticks = {offer, kept};
    for (int i = 0; i < 4; ++i) g.main->evening->advance();
    ASSERT_EQ(g.main->evening->page, EveningScene::PAGE_POCKETS);
}

}  // namespace

TEST(MainScreenScenario, WhatTheShedSellsShowsInTheEveningsPocketsOnTheWayBack) {
    Game g({.size = {960, 540}, .gl = true});  // drawn, as a player sees it
    ASSERT_TRUE(g.h.ok());
    std::string kept, offer;
    ASSERT_NO_FATAL_FAILURE(pockets_with_two_sticks(g, kept, offer));
    EveningScene& evening = *g.main->evening;
    g.run->coins = 60;
    evening.refresh_pockets();
    g.h.step(3);  // drawn frames lay the page out
    const std::string earned = " За день заработано " + std::to_string(evening.get_summary().coins_earned) + ".";
    EXPECT_EQ(evening.purse_text(), "В копилке 60 коп." + earned);
    EXPECT_NE(evening.get_keep_card(offer), nullptr);
    EXPECT_NE(evening.get_keep_card(kept), nullptr);

    ASSERT_TRUE(g.tap("Сарай и покупки")) << g.h.dump()["buttons"].dump();
    ASSERT_EQ(g.main->shed->get_tab(), ShedPanel::TAB_SHOP);
    ASSERT_TRUE(g.tap("Купить пластырь")) << g.h.dump()["buttons"].dump();
    ASSERT_TRUE(g.tap("Купить в сарай")) << g.h.dump()["buttons"].dump();
    EXPECT_EQ(g.run->coins, 5);
    EXPECT_EQ(g.run->plasters, 1);
    EXPECT_NE(g.main->shed->plaster_text().find("Куплено на завтра: 1 из 2."), std::string::npos);
    ASSERT_TRUE(g.tap("Серёга"));
    EXPECT_EQ(g.main->shed->purse_text(), "В копилке 5 коп. Их тратят у тёти Зины в ларьке.");

    // Back on the pockets: the purse is the lowered one and the bought stick is in the shed,
    // no longer one to keep; the page still works.
    ASSERT_TRUE(g.tap("Назад")) << g.h.dump()["buttons"].dump();
    ASSERT_FALSE(g.main->shed->is_visible());
    EXPECT_EQ(evening.page, EveningScene::PAGE_POCKETS);
    EXPECT_EQ(evening.purse_text(), "В копилке 5 коп." + earned);
    EXPECT_EQ(evening.get_keep_card(offer), nullptr);
    EXPECT_NE(evening.get_keep_card(kept), nullptr);
    EXPECT_EQ(evening.keep_text(), "Эту палку он унёс домой, в сарай. Завтра её можно взять с собой.");
    ASSERT_TRUE(g.tap("Спать"));
    EXPECT_EQ(g.main->state, State::Title);
}

// Nothing drawn, as a tap or the dump finds it: the pockets page with two sticks to keep
// fits a landscape window, both buttons on it.
TEST(MainScreenScenario, TheEveningsPocketsFitTheWindowWithoutADrawnFrame) {
    Game g({.size = {1280, 720}});
    ASSERT_TRUE(g.h.ok());
    std::string kept, offer;
    ASSERT_NO_FATAL_FAILURE(pockets_with_two_sticks(g, kept, offer));
    EveningScene& evening = *g.main->evening;
    ASSERT_NE(evening.get_keep_card(offer), nullptr);
    g.h.step(3);
    const Dict buttons = g.h.dump()["buttons"];
    for (const char* text : {"Сарай и покупки", "Спать"}) {
        const Dict* found = nullptr;
        for (const Dict& b : buttons)
            if (b["text"].get<std::string>() == text) found = &b;
        ASSERT_NE(found, nullptr) << text << " is off the window: " << buttons.dump();
        const Dict& rect = (*found)["rect"];
        EXPECT_GE(rect[1].get<float>(), 0.0f) << text;
        EXPECT_LE(rect[1].get<float>() + rect[3].get<float>(), 720.0f) << text;
        EXPECT_LE(rect[0].get<float>() + rect[2].get<float>(), 1280.0f) << text;
    }
}

TEST(MainScreenScenario, TheBrowserBuildNeverAsksToQuit) {
    WebTags web;
    Game g;
    ASSERT_TRUE(g.h.ok());
    g.h.key(Key::Escape);
    g.h.step(3);
    EXPECT_FALSE(g.main->title->is_asking_quit());
    EXPECT_EQ(g.main->state, State::Title);
}

TEST(MainScreenScenario, FocusLossPausesADayButNotTheTitle) {
    Game g;
    ASSERT_TRUE(g.h.ok());
    g.h.step(2);
    g.h.app().focus_lost.emit();
    EXPECT_FALSE(g.main->is_paused());
    EXPECT_EQ(g.main->state, State::Title);
    g.main->start_day(1);
    g.h.step(2);
    g.h.app().focus_lost.emit();
    EXPECT_TRUE(g.main->is_paused());
    EXPECT_FALSE(g.director().tracker->is_touch_enabled());
    // The system's back request walks the same chain: it resumes.
    g.h.app().back_requested.emit();
    EXPECT_FALSE(g.main->is_paused());
}

TEST(MainScreenScenario, StoredSettingsApplyBeforeTheTitleAndChangesReachTheDirector) {
    TempDir dir;
    write_text_file(dir.path() / "profile.json",
                    R"({"format": 10, "settings": {"quality": 0, "lean": false, "debug": true}})");
    Game g({.user_dir = dir.str()});
    ASSERT_TRUE(g.h.ok());
    EXPECT_EQ(g.main->state, State::Title);
    const double light = g.director().grass_density();
    EXPECT_FALSE(g.director().lean_enabled);
    EXPECT_TRUE(g.main->debug_label->is_visible());
    g.h.step_seconds(0.5);
    EXPECT_NE(g.main->debug_label->get_text().find("кадров в секунду"), std::string::npos);
    // In the bottom corner, whole and clear of the HUD's top strip and the title's words.
    const glm::vec2 view = g.h.tree().get_app_object<UiRoot>(UiRoot::app_name)->get_view_size();
    const glm::vec2 at = g.main->debug_label->get_position(), size = g.main->debug_label->get_size();
    EXPECT_GE(at.x, 0.0f);
    EXPECT_LE(at.x + size.x, view.x);
    EXPECT_GT(at.y, 0.75f * view.y);
    EXPECT_LE(at.y + size.y, view.y);
    EXPECT_GE(size.y, 3.0f * UiKit::SMALL_PX);
    // Later changes arrive at once.
    g.run->set_setting("quality", 1);
    EXPECT_DOUBLE_EQ(g.director().grass_density(), light * 2.0);
    g.run->set_setting("debug", false);
    EXPECT_FALSE(g.main->debug_label->is_visible());
    g.run->set_setting("lean", true);
    EXPECT_TRUE(g.director().lean_enabled);
}

TEST(MainScreenScenario, ASlowBrowserGetsTheLighterPictureOnce) {
    WebTags web;
    Game g;
    ASSERT_TRUE(g.h.ok());
    g.main->manual_clock = true;
    const double dt = 1.0 / 40.0;
    // Not in the title.
    for (int i = 0; i < 200; ++i) g.main->watch_speed(dt, 40.0);
    EXPECT_FALSE(g.main->is_light_forced());
    g.main->start_day(1);
    g.main->step(0.1);
    const double full = g.director().grass_density();
    // Each fast second takes two slow ones back: 2 s slow, 1 s fast, then 2.9 s slow is short.
    for (int i = 0; i < 80; ++i) g.main->watch_speed(dt, 40.0);
    for (int i = 0; i < 60; ++i) g.main->watch_speed(1.0 / 60.0, 60.0);
    for (int i = 0; i < 116; ++i) g.main->watch_speed(dt, 40.0);
    EXPECT_FALSE(g.main->is_light_forced());
    for (int i = 0; i < 8; ++i) g.main->watch_speed(dt, 40.0);
    EXPECT_TRUE(g.main->is_light_forced());
    EXPECT_DOUBLE_EQ(g.director().grass_density(), full * 0.5);
    // Once only: the setting still sets its own level afterwards, and the watch stays off.
    g.run->set_setting("quality", 0);
    g.run->set_setting("quality", 1);
    for (int i = 0; i < 200; ++i) g.main->watch_speed(dt, 40.0);
    EXPECT_DOUBLE_EQ(g.director().grass_density(), full);
}
