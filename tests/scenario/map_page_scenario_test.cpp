// The village map page in the booted game: its place among the pages, the day standing still
// under it, the preview's time, closing by back key and by the pause page, and the day map
// refused where it may not open.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/testing/harness.h"
#include "game/main/app_objects.h"
#include "game/main/main_screen.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/strike/swipe_tracker.h"
#include "game/ui/daily_panel.h"
#include "game/ui/day_over_panel.h"
#include "game/ui/hud.h"
#include "game/ui/village_minimap.h"
#include "game/ui/pause_panel.h"
#include "game/ui/title_screen.h"
#include "game/ui/village_map_page.h"
#include "tests/game/ui/fake_map_source.h"
#include "tests/support/test_support.h"

namespace {

struct Game {
    Game() : h(options()) {
        main = h.find_as<MainScreen>("/root/Main");
        run = h.tree().get_app_object<RunState>("Run");
    }
    static HarnessOptions options() {
        HarnessOptions o;
        o.scene = [] { return make_main_screen(engine_services().app->get_tree()); };
        o.res_root = test_res_dir();
        return o;
    }
    void back() {
        h.key(Key::Escape);
        h.step(3);
    }
    Harness h;
    MainScreen* main = nullptr;
    RunState* run = nullptr;
};

// A route the director does not have: the page reads it through a source of its own.
struct RoutedSource : FakeMapSource {
    DayDirector* dir = nullptr;
    DayDirector* director() const override { return dir; }
};

}  // namespace

TEST(MapPageScenario, ThePageHoldsTheDayAndClosesByBackPauseAndTime) {
    Game g;
    ASSERT_TRUE(g.h.ok());
    VillageMapPage* page = g.main->map_page;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->get_name(), "VillageMapPage");
    EXPECT_EQ(page->run, g.run);
    EXPECT_GT(page->get_index(), g.main->daily_panel->get_index());
    EXPECT_LT(page->get_index(), g.main->pause->get_index());
    EXPECT_FALSE(page->is_visible());

    // A straight day (day 2) has no route: no preview, and the minimap's tap opens nothing.
    g.main->start_day(2);
    g.h.step(3);
    EXPECT_FALSE(page->is_visible());
    g.main->hud->map_pressed.emit();
    EXPECT_FALSE(page->is_visible());

    g.h.swipe({0.2f, 0.75f}, {0.8f, 0.65f}, 0.25);
    g.h.step_seconds(1.5);
    const VillageMap map = VillageMap::from_json(cross_village_json());
    const DayRoute route = cross_route(map);
    auto src = std::make_shared<RoutedSource>();
    src->the_route = &route;
    src->dir = g.main->director;
    page->open_day(src);
    g.main->hud->hold_news("map", true);
    const double d = g.main->director->distance;
    g.h.step_seconds(1.0);
    EXPECT_DOUBLE_EQ(g.main->director->distance, d) << "the day stands still under the map";
    g.back();
    EXPECT_FALSE(page->is_visible());
    EXPECT_FALSE(g.main->is_paused()) << "back closes the map first";
    EXPECT_FALSE(g.main->hud->is_held("map")) << "closed releases the news";
    EXPECT_TRUE(g.main->director->tracker->is_touch_enabled());
    g.h.step_seconds(1.0);
    EXPECT_GT(g.main->director->distance, d);

    // The pause page closes the map before it opens.
    page->open_day(src);
    g.main->open_pause();
    EXPECT_FALSE(page->is_visible());
    EXPECT_TRUE(g.main->is_paused());
    g.main->close_pause();

    // The preview closes by itself after its 4 s of frames.
    page->open_preview(src);
    g.h.step_seconds(3.8);
    EXPECT_TRUE(page->is_preview());
    g.h.step_seconds(0.3);
    EXPECT_FALSE(page->is_visible());

    // The profile map over the title: back closes it, and only then asks to quit.
    g.main->pause->home_pressed.emit();
    ASSERT_EQ(g.main->state, MainScreen::State::Title);
    page->open_profile(g.run);
    g.back();
    EXPECT_FALSE(page->is_visible());
    EXPECT_FALSE(g.main->title->is_asking_quit());
}

TEST(MapPageScenario, AVillageDayOpensOnItsRouteAndTheMinimapOpensTheDayMap) {
    Game g;
    ASSERT_TRUE(g.h.ok());
    VillageMapPage* page = g.main->map_page;
    Hud* hud = g.main->hud;
    ASSERT_NE(hud, nullptr);
    g.main->start_day(1);  // day 1 walks the village
    ASSERT_NE(g.main->director->get_route(), nullptr);
    ASSERT_TRUE(page->is_preview());
    EXPECT_EQ(page->get_director(), g.main->director);
    EXPECT_TRUE(hud->is_held("map"));
    EXPECT_FALSE(g.main->director->tracker->is_touch_enabled());
    g.h.step_seconds(3.9);
    EXPECT_TRUE(page->is_preview());
    EXPECT_DOUBLE_EQ(g.main->director->distance, 0.0) << "the day waits for the preview";
    g.h.step_seconds(0.2);
    EXPECT_FALSE(page->is_visible());
    EXPECT_FALSE(hud->is_held("map"));
    EXPECT_TRUE(g.main->director->tracker->is_touch_enabled());

    // The minimap shows the route; its tap opens the day map while walking.
    g.h.step_seconds(0.5);
    EXPECT_TRUE(hud->get_minimap()->is_visible());
    EXPECT_NE(hud->get_minimap()->next_text(), "");
    ASSERT_EQ(g.main->director->mode, DayDirector::Mode::Walk);
    hud->map_pressed.emit();
    EXPECT_TRUE(page->is_visible());
    EXPECT_EQ(page->kind(), VillageMapPage::Kind::Day);
    EXPECT_TRUE(hud->is_held("map"));
    hud->map_pressed.emit();  // a second time while open changes nothing
    page->close();
    EXPECT_FALSE(hud->is_held("map"));

    // Nor does it open during a meeting.
    g.main->director->mode = DayDirector::Mode::Encounter;
    hud->map_pressed.emit();
    EXPECT_FALSE(page->is_visible());
    g.main->director->mode = DayDirector::Mode::Walk;

    // A retry after a loss starts the day again without the preview.
    g.run->day_lost.emit("no_stick");
    ASSERT_EQ(g.main->state, MainScreen::State::DayOver);
    g.main->day_over->retry_pressed.emit();
    EXPECT_EQ(g.main->state, MainScreen::State::Day);
    EXPECT_FALSE(page->is_visible());
}
