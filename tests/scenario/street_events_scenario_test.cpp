// The street events as the player meets them, in the whole game booted headless: each event
// forced at the first stretch's end (config_override fixed_encounters) on an otherwise empty
// street and played to its banner and result: the geese chase passed clean, the garden raid
// won with one real swipe through the three nettles, the quiet walk past the watchman.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/scene/camera_3d.h"
#include "engine/testing/harness.h"
#include "game/main/app_objects.h"
#include "game/main/main_screen.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/street_events.h"
#include "game/strike/slicer.h"
#include "game/strike/weed_stalk.h"
#include "game/ui/encounter_panel.h"
#include "game/ui/hero_face.h"
#include "game/ui/hud.h"
#include "game/ui/tap_button.h"
#include "game/world/walk_rig.h"
#include "tests/support/test_support.h"

namespace {

using Results = std::vector<std::pair<std::string, std::string>>;

struct Game {
    Harness h;
    MainScreen* main = nullptr;
    RunState* run = nullptr;
    Results finished;
    std::vector<std::string> banners;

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
    DayDirector& dir() { return *main->director; }
    StreetEvents* events() { return dir().get_events(); }
    // Day 2 with `id` met at the end of its first stretch, nothing else in the street.
    bool start(const std::string& id) {
        if (!h.ok() || !main) return false;
        h.step_seconds(0.5);
        DayDirector& d = dir();
        d.config_override["fixed_encounters"] = OrderedDict{{"1", id}};
        for (const char* key : {"targets_per_min", "hazards", "fork_every"}) d.config_override[key] = 0;
        d.config_override["no_pickups"] = true;
        d.config_override["no_burns"] = true;
        d.config_override["encounters"] = OrderedDict::array();
        main->start_day(2);
        StreetEvents* ev = events();
        if (!ev) return false;
        ev->finished.connect(nullptr, [this](std::string e, std::string r) { finished.emplace_back(e, r); });
        return true;
    }
    // Steps until cond holds (false after `limit` seconds), noting every banner shown.
    template <class F>
    bool until(F cond, double limit) {
        for (int i = 0; i < static_cast<int>(limit * 60.0); ++i) {
            if (cond()) return true;
            h.step(1);
            const std::string b = events() ? events()->banner_text() : std::string();
            if (!b.empty() && (banners.empty() || banners.back() != b)) banners.push_back(b);
        }
        return cond();
    }
    // The window pixel whose eye ray (the slicer's own) points nearest at a world point: the
    // camera's projection needs a drawn frame, the ray does not.
    glm::vec2 window_point(const glm::vec3& p) {
        Slicer* s = dir().slicer;
        const glm::vec3 want = glm::normalize(p - dir().rig->get_camera()->get_global_position());
        const glm::vec2 size = h.app().get_window_size();
        glm::vec2 best(0.0f);
        float score = -2.0f;
        for (float y = 0.0f; y < size.y; y += 4.0f)
            for (float x = 0.0f; x < size.x; x += 4.0f) {
                const float c = glm::dot(s->ray_dir({x, y}), want);
                if (c > score) {
                    score = c;
                    best = {x, y};
                }
            }
        return best;
    }
    bool saw(const std::string& banner) const {
        return std::find(banners.begin(), banners.end(), banner) != banners.end();
    }
    // Taps the dialogue's answer with that outcome, as the player would.
    bool answer(const std::string& outcome) {
        EncounterPanel* panel = main->encounter;
        if (!panel || !until([&] { return panel->is_choosing(); }, 120.0)) return false;
        const std::vector<std::string> outcomes = panel->shown_outcomes();
        const auto it = std::find(outcomes.begin(), outcomes.end(), outcome);
        if (it == outcomes.end()) return false;
        TapButton* button = panel->get_buttons()[static_cast<size_t>(it - outcomes.begin())];
        h.step_seconds(0.3);  // the answers fade in
        // Through the button's own signal, as the panel tests do: headless, with no frame
        // drawn, the answers' column is laid out below the window.
        button->tapped.emit();
        return until([&] { return !panel->is_open(); }, 10.0);
    }
};

}  // namespace

TEST(StreetEventsScenario, TheGeeseChaseTheHeroPastThePondAndHeGetsAwayClean) {
    Game g;
    ASSERT_TRUE(g.start("geese"));
    ASSERT_NE(g.events()->get_pond(), nullptr);
    const int coins = g.run->coins;
    ASSERT_TRUE(g.until([&] { return g.events()->fleeing; }, 80.0));
    const double from = g.dir().distance;
    ASSERT_TRUE(g.until([&] { return !g.finished.empty(); }, 30.0));
    EXPECT_TRUE(g.saw("Гуси! Руби на бегу!"));
    EXPECT_EQ(g.finished, (Results{{"geese", "clean"}}));
    EXPECT_NEAR(g.dir().distance - from, 20.0, 0.1);
    EXPECT_GE(g.run->coins, coins + 4);
    EXPECT_EQ(g.main->hud->get_face()->current(), "grin");
}

TEST(StreetEventsScenario, OneSwipeThroughTheThreeNettlesWinsTheGardenRaid) {
    Game g;
    ASSERT_TRUE(g.start("garden"));
    ASSERT_NE(g.events()->get_owner(), nullptr);
    ASSERT_TRUE(g.answer("raid_garden"));
    EXPECT_EQ(g.dir().mode, DayDirector::Mode::Garden);
    ASSERT_TRUE(g.until([&] { return g.events()->raid == StreetEvents::Raid::On; }, 5.0));
    g.h.step_seconds(0.3);  // the look settles on the hole
    EXPECT_TRUE(g.saw("Все три — одним махом!"));

    // One swipe across the whole view at the nettles' mid height, begun well clear of them so
    // the stick is up to speed when it meets the first.
    Camera3D* cam = g.dir().rig->get_camera();
    ASSERT_NE(cam, nullptr);
    float y = 0.0f;
    for (const Handle<WeedStalk>& n : g.events()->get_nettles()) {
        WeedStalk* w = n.get();
        ASSERT_NE(w, nullptr);
        y += g.window_point(w->base_point() + w->up_dir() * static_cast<float>(w->height * 0.4)).y / 3.0f;
    }
    const float at = y / static_cast<float>(g.h.app().get_window_size().y);
    g.h.swipe({0.99f, at}, {0.01f, at}, 0.2);
    ASSERT_TRUE(g.until([&] { return !g.finished.empty(); }, 3.0));
    EXPECT_EQ(g.finished, (Results{{"garden", "won"}}));
    for (const Handle<WeedStalk>& n : g.events()->get_nettles())
        EXPECT_TRUE(n.get() && n.get()->remaining_segments() < n.get()->segment_count);
    ASSERT_TRUE(g.until([&] { return g.dir().mode == DayDirector::Mode::Walk; }, 3.0));
}

TEST(StreetEventsScenario, TheQuietWalkPastTheWatchmanPaysItsBonus) {
    Game g;
    ASSERT_TRUE(g.start("watchman"));
    ASSERT_TRUE(g.answer("go_quiet"));
    EXPECT_TRUE(g.events()->quiet);
    EXPECT_TRUE(g.until([&] { return !g.events()->banner_text().empty(); }, 1.0));
    const int score = g.run->score;
    ASSERT_TRUE(g.until([&] { return !g.finished.empty(); }, 30.0));
    EXPECT_TRUE(g.saw("Тсс! Не греми."));
    EXPECT_EQ(g.finished, (Results{{"watchman", "won"}}));
    EXPECT_EQ(g.run->score, score + 30);
}
