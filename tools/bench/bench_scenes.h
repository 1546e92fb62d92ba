// Scenes the benchmarks share: bench_game (desktop) and web_frame (the browser build under node)
// measure the same play.
#pragma once

#include <random>

#include "engine/testing/harness.h"
#include "game/main/main_screen.h"
#include "game/run/day_director.h"
#include "game/run/stretch_plan.h"
#include "game/ui/evening_scene.h"
#include "game/ui/village_map_page.h"

namespace bench_scenes {

// A village day under way with the walker held still and 60 weeds, hazards and finds ahead.
inline void crowd(MainScreen& main, Harness& h) {
    DayDirector& dir = *main.director;
    dir.seed_override = 1985;
    dir.config_override = OrderedDict{{"walk_speed", 0.0}, {"no_burns", true}};
    main.start_day(5, false);  // the busiest village day before the boss
    h.step(2);
    const char* kinds[] = {"nettle", "grass_tuft", "dandelion", "burdock", "thistle", "nettle"};
    for (int i = 0; dir.live_weeds() < 60 && i < 400; ++i) {
        StretchItem item;
        item.type = "weed";
        item.kind = kinds[i % 6];
        item.d = dir.distance + 0.8 + 0.35 * i;
        item.x = -1.4 + 0.35 * (i % 9);
        item.cluster = i / 4;
        dir.spawn_item(item);
    }
    const char* others[][2] = {{"hazard", "stone"}, {"hazard", "rebar"}, {"pickup", "apple"},
                               {"pickup", "stick:hazel_switch"}, {"hazard", "flowers"}};
    for (int i = 0; i < 10; ++i) {
        StretchItem item;
        item.type = others[i % 5][0];
        item.kind = others[i % 5][1];
        item.d = dir.distance + 2.0 + 1.7 * i;
        item.x = (i % 2 ? 1.0 : -1.0) * 0.9;
        dir.spawn_item(item);
    }
    h.step(60);  // grown in, glows settled, the fade over
}

// Plays story day `day` from the title to its end and back to the title with a seeded random
// swipe now and then (as the soak does: a day walked without input waits at its weeds), closing
// any page a swipe opens; calls `each(in_evening)` after every frame; false when it did not get back.
template <class Each>
bool walk_day(Harness& h, MainScreen& main, int day, std::mt19937& rng, Each each) {
    main.director->config_override = OrderedDict{{"no_burns", true}};
    main.start_day(day, false);
    const auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    for (int frames = 0; main.state == MainScreen::State::Day && frames < 30000; ++frames) {
        if (main.map_page && main.map_page->is_visible() && !main.map_page->is_preview()) main.go_back();
        if (main.is_paused()) main.close_pause();
        if (h.input_done() && uniform(0.0f, 1.0f) < 0.25f)
            h.swipe({uniform(0.05f, 0.95f), uniform(0.3f, 0.9f)}, {uniform(0.05f, 0.95f), uniform(0.3f, 0.9f)},
                    uniform(0.08f, 0.3f));
        h.step(1);
        each(false);
    }
    for (int frames = 0; frames < 2000 && main.state != MainScreen::State::Title; ++frames) {
        if (main.state == MainScreen::State::Evening && main.evening && frames % 8 == 0) main.evening->advance();
        if (main.state == MainScreen::State::DayOver && frames > 30) main.go_back();
        h.step(1);
        each(main.state == MainScreen::State::Evening);
    }
    return main.state == MainScreen::State::Title;
}

}  // namespace bench_scenes
