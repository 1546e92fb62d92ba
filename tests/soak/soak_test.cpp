// The long run: the whole game booted headless (no GL, so leak checks stay on under asan)
// plays story days, dailies and zen walks one after another with random swipes, as a player
// who never stops would. Between runs, back on the title, nothing may pile up: the count of
// live objects, the pools (falling tops, bursts, the sound bank's players) and, once the
// content has been met, the memory the game holds.
// Memory is counted less the caches that keep what was once loaded (sounds, small files).
// What the game meets for the first time (a story day, a path at a fork, a daily's mix) stays
// loaded, so held memory climbs in steps over the first dozen days and then stays flat, where
// a leak climbs every day: runs of 20 days or more check that their second half adds no more
// than the allocator's slack. Shorter runs (CI) rely on the object and pool counts and on
// LeakSanitizer at exit.
// BURY_SOAK_DAYS sets the number of story days (3 unless set, about two minutes under asan;
// 100 for the long run).
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/audio_server.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/resources/resources.h"
#include "engine/testing/harness.h"
#include "game/audio/sfx_bank.h"
#include "game/fx/fx_bank.h"
#include "game/main/app_objects.h"
#include "game/main/main_screen.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/strike/severed_tops.h"
#include "game/ui/daily_panel.h"
#include "game/ui/evening_scene.h"
#include "game/ui/pause_panel.h"
#include "game/ui/village_map_page.h"
#include "tests/support/test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define BURY_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BURY_SOAK_ASAN 1
#endif
#endif
#ifdef BURY_SOAK_ASAN
extern "C" void __sanitizer_purge_allocator();
extern "C" size_t __sanitizer_get_current_allocated_bytes();
// A small quarantine: asan's default 256 MB of freed memory walks the allocator through fresh
// pages, and what a day's churn touched stays resident, asan's own memory that the resident
// check would count as the game's. 16 MB still holds a day's recent frees for use-after-free.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
#endif

namespace {

using State = MainScreen::State;

int soak_days() {
    const char* env = std::getenv("BURY_SOAK_DAYS");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 3;
}

// Resident memory in KiB, after handing freed memory back (asan's quarantine included), so
// what is counted is what the game still holds.
long resident_kib() {
#ifdef BURY_SOAK_ASAN
    __sanitizer_purge_allocator();
#else
    malloc_trim(0);
#endif
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

// Objects in a subtree, the node included.
int subtree_objects(const Node* node) {
    int n = 1;
    for (int i = 0; i < node->get_child_count(); ++i) n += subtree_objects(node->get_child(i));
    return n;
}

// Counts warnings without keeping them (a capture would itself grow over a long run).
struct WarningCounter {
    int count = 0;
    int id = add_log_watcher([this](LogLevel level, std::string_view) { count += level == LogLevel::Warning; });
    WarningCounter() { set_log_quiet(true); }
    ~WarningCounter() {
        remove_log_watcher(id);
        set_log_quiet(false);
    }
};

// Bytes the program has allocated and not freed, in KiB.
long heap_kib() {
#ifdef BURY_SOAK_ASAN
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return static_cast<long>(mallinfo2().uordblks / 1024);
#endif
}

struct Sample {
    int objects = 0;  // outside the falling tops' pool, which makes its bodies as it first needs them
    int tops = 0;
    int emitters = 0;
    int players = 0;        // the sound bank's pool
    int server_players = 0;  // every player the mixer has
    long kib = 0;
    long heap = 0;
    long cache_kib = 0;  // sounds and small files kept once loaded: they grow with what was met, not with time
    long held_kib() const { return kib - cache_kib; }
    long held_heap_kib() const { return heap - cache_kib; }
};

struct Soak {
    Harness h{with_scene()};
    MainScreen* main = nullptr;
    RunState* run = nullptr;
    std::mt19937 rng{1985};
    int swipes = 0;

    static HarnessOptions with_scene() {
        HarnessOptions o;
        o.scene = [] { return make_main_screen(engine_services().app->get_tree()); };
        o.res_root = test_res_dir();
        o.delta = 1.0 / 30.0;
        return o;
    }
    Soak() {
        main = h.find_as<MainScreen>("/root/Main");
        run = h.tree().get_app_object<RunState>("Run");
    }
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

    // Plays on with a random swipe now and then until `done` or `max_seconds`. A swipe that
    // lands on the minimap or the pause button opens a page the day waits behind: the player
    // closes it again.
    template <class Done>
    bool play(double max_seconds, Done done) {
        const double until = h.time() + max_seconds;
        while (h.time() < until) {
            if (done()) return true;
            if (main->map_page && main->map_page->is_visible() && !main->map_page->is_preview()) main->go_back();
            if (main->is_paused() && main->state == State::Day) main->close_pause();
            if (h.input_done() && uniform(0.0f, 1.0f) < 0.25f) {
                const glm::vec2 from(uniform(0.05f, 0.95f), uniform(0.3f, 0.9f));
                const glm::vec2 to(uniform(0.05f, 0.95f), uniform(0.3f, 0.9f));
                h.swipe(from, to, uniform(0.08f, 0.3f));
                ++swipes;
            }
            h.step(1);
        }
        return done();
    }
    void settle() { h.step_seconds(3.0); }  // bursts and falling tops run out

    Sample sample() {
        Sample s;
        s.objects = Object::live_count();
        if (auto* tops = SeveredTops::get_for(&h.tree())) {
            s.tops = tops->body_count();
            s.objects -= subtree_objects(tops);
        }
        if (auto* fx = h.tree().get_app_object<FxBank>("Fx")) s.emitters = fx->get_active_emitters();
        if (auto* sfx = h.tree().get_app_object<SfxBank>("Sfx"))
            while (sfx->get_pool_player(s.players)) ++s.players;
        s.kib = resident_kib();
        s.heap = heap_kib();
        if (AudioServer* audio = AudioServer::get_singleton()) s.server_players = audio->get_player_count();
        size_t cached = Resources::get().get_cached_bytes();
        if (AudioServer* audio = AudioServer::get_singleton()) cached += audio->get_cached_stream_bytes();
        s.cache_kib = static_cast<long>(cached / 1024);
        return s;
    }
};

}  // namespace

TEST(Soak, DaysDailiesAndZenWalksLeaveNothingBehind) {
    WarningCounter warnings;
    Soak s;
    ASSERT_TRUE(s.h.ok());
    ASSERT_NE(s.main, nullptr);
    ASSERT_NE(s.run, nullptr);
    const int days = soak_days();
    std::vector<Sample> samples;
    int won = 0, lost = 0;
    for (int day = 1; day <= days; ++day) {
        SCOPED_TRACE("day " + std::to_string(day));
        // The story day, to the walk home or the loss.
        ASSERT_EQ(s.main->state, State::Title);
        const int story_day = s.main->next_day();
        s.main->start_day(story_day);
        ASSERT_TRUE(s.play(900.0, [&] { return s.main->state != State::Day; }))
            << "the day did not end in 900 s, at " << s.main->director->distance << " m in "
            << DayDirector::mode_name(s.main->director->mode) << ", paused " << s.main->is_paused() << " "
            << s.h.dump()["director"].dump();
        if (s.main->state == State::DayOver) {
            ++lost;
            s.h.step_seconds(1.0);
            s.main->go_back();
        } else {
            ++won;
            ASSERT_TRUE(s.play(10.0, [&] { return s.main->state == State::Evening; }));
            for (int page = 0; page < 12 && s.main->state == State::Evening; ++page) {
                s.main->evening->advance();
                s.h.step_seconds(0.2);
            }
        }
        ASSERT_TRUE(s.play(5.0, [&] { return s.main->state == State::Title; }))
            << MainScreen::state_name(s.main->state);
        // Today's daily, once the modes are open; the clock then moves on a day.
        if (s.run->modes_open()) {
            s.main->start_daily();
            ASSERT_EQ(s.main->state, State::Day);
            ASSERT_TRUE(s.play(900.0, [&] { return s.main->state != State::Day; }));
            s.h.step_seconds(3.0);
            if (s.main->state == State::Daily) s.main->daily_panel->back_pressed.emit();
            ASSERT_TRUE(s.play(5.0, [&] { return s.main->state == State::Title; }))
                << MainScreen::state_name(s.main->state);
            // A zen walk, left through the pause page.
            s.main->start_zen();
            s.play(20.0, [] { return false; });
            s.main->open_pause();
            s.main->pause->home_pressed.emit();
            ASSERT_TRUE(s.play(5.0, [&] { return s.main->state == State::Title; }))
                << MainScreen::state_name(s.main->state);
        }
        clocks::advance_simulated(24.0 * 3600.0);
        s.settle();
        samples.push_back(s.sample());
        const Sample& now = samples.back();
        std::printf("soak day %d (story day %d): %d objects, %d tops, %d emitters, %d+%d players, %ld KiB resident, "
                    "%ld KiB heap, %ld KiB cached, %d swipes, %d warnings\n",
                    day, story_day, now.objects, now.tops, now.emitters, now.players, now.server_players,
                    now.kib, now.heap, now.cache_kib, s.swipes, warnings.count);
        std::fflush(stdout);
    }
    std::printf("soak: %d days won, %d lost\n", won, lost);
    ASSERT_GE(samples.size(), 3u);
    // What stands on the title differs with the day last played and how it ended (a won and a
    // lost day leave some 15 objects apart, over and over): the ceiling is the most the first
    // half of the run left, at least the first two days (the second has had a daily and a zen
    // walk too), plus that swing.
    const size_t half = std::max<size_t>(2, samples.size() / 2);
    int object_ceiling = 0, player_ceiling = 0;
    for (size_t i = 0; i < half; ++i) {
        object_ceiling = std::max(object_ceiling, samples[i].objects);
        player_ceiling = std::max(player_ceiling, samples[i].server_players);
    }
    for (size_t i = 1; i < samples.size(); ++i) {
        SCOPED_TRACE("after day " + std::to_string(i + 1));
        EXPECT_LE(samples[i].tops, SeveredTops::MAX_ALIVE) << "the falling tops' pool passed its cap";
        EXPECT_EQ(samples[i].emitters, 0) << "bursts still running on the title";
        EXPECT_LE(samples[i].players, samples[i - 1].players) << "the sound bank's pool grew";
    }
    object_ceiling += 16;
    for (size_t i = half; i < samples.size(); ++i) {
        SCOPED_TRACE("after day " + std::to_string(i + 1));
        EXPECT_LE(samples[i].objects, object_ceiling) << "live objects grew";
        EXPECT_LE(samples[i].server_players, player_ceiling) << "the mixer's players grew";
    }
    if (samples.size() >= 20) {
        const Sample& mid = samples[samples.size() / 2 - 1];
        const Sample& end = samples.back();
        EXPECT_LE(end.held_heap_kib() - mid.held_heap_kib(), 2048) << "the heap grew over the second half";
        EXPECT_LE(end.held_kib() - mid.held_kib(), 4096) << "resident memory grew over the second half";
    }
}
