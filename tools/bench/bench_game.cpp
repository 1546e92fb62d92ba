// bench_game: the whole game as the App runs it (engine/testing's harness, a fixed delta).
// - TimeToTitle: from the App's start (GL on llvmpipe, resources, the app-wide objects, the main
//   screen) through the warm-up until the title camera holds the view; wall milliseconds and
//   frames (the warm-up's own frames included).
// - GameFramePeak/0 and /1: one whole frame of a village day (day 5) at peak density (the game, the engine,
//   physics, mixing into the silent sink, scene and interface submission), headless without GL
//   and with GL on llvmpipe: the main thread's CPU time per frame (cpu_ms, its mean as
//   cpu_share_pct of the 16.7 ms frame) and the wall time (mean_ms, p99_ms; with GL it holds
//   llvmpipe's own drawing, which a GPU would do). With GL the counters draw_calls and triangles
//   are the busiest view's: the 16:9 day view in the thick of the crowd.
// - ResidentAfterDay: a whole story day (day 2) walked to its end without input (no burns), then the
//   resident and the peak resident memory of the process in MiB (headless, no GL).
// - MemoryDays: story days 1 to 5 in a row, each played to its end with seeded random swipes (no
//   burns) and through its evening back to the title, headless without GL: the heap's high-water (bytes the
//   allocator hands out, sampled every frame), the heap on the title after day 2 and after day 5
//   (their difference is growth from day to day), and the high-waters of the decoded sound the
//   mixer holds and of the decoded pictures the pages hold.
// - MemoryVillageDay: village day 5 with GL (llvmpipe, a 720 x 1280 phone window), from the title
//   to its end with the same swipes: what our code asks GL to hold (gl_bytes.h) at its most during the
//   day, by kind (buffers, textures, render buffers), what the day's start and first frame upload,
//   and the most any later frame uploads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <malloc.h>

#include "engine/audio/audio_server.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "engine/testing/harness.h"
#include "game/main/app_objects.h"
#include "game/main/main_screen.h"
#include "game/meta/prewarm.h"
#include "game/run/day_director.h"
#include "game/ui/evening_scene.h"
#include "game/ui/hero_face.h"
#include "game/ui/pause_panel.h"
#include "game/ui/village_map_page.h"
#include "tools/bench/bench_scenes.h"
#include "tools/bench/gl_bytes.h"

namespace {

using bench_scenes::crowd;
using bench_scenes::walk_day;

using Clock = std::chrono::steady_clock;
constexpr double FRAME_MS = 1000.0 / 60.0;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The calling thread's CPU time in milliseconds.
double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

HarnessOptions game_options(bool gl, bool warm_up) {
    HarnessOptions o;
    o.gl = gl;
    o.size = {1280, 720};
    o.res_root = BURY_BENCH_RES_DIR;
    o.audio_null = true;
    o.scene = [warm_up] {
        SceneTree& tree = engine_services().app->get_tree();
        auto warm = std::make_unique<Prewarm>();
        warm->run_without_display = warm_up;  // the harness has no display: warm up as a window would
        tree.add_app_object(std::move(warm));
        return make_main_screen(tree);
    };
    return o;
}

// kB of a /proc/self/status line ("VmRSS:", "VmHWM:"), 0 when unreadable.
double status_kb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size());
    return 0.0;
}

void BM_TimeToTitle(benchmark::State& state) {
    for (auto _ : state) {
        LogCapture quiet;
        const Clock::time_point t0 = Clock::now();
        Harness h(game_options(true, true));
        if (!h.ok()) {
            state.SkipWithError("the game did not start");
            return;
        }
        auto* main = h.find_as<MainScreen>("/root/Main");
        int frames = 0;
        while (frames < 600) {
            h.step(1);
            ++frames;
            Camera3D* camera = main ? main->get_title_camera() : nullptr;
            if (camera && camera->is_current() && main->state == MainScreen::State::Title) {
                const Prewarm* warm = h.tree().get_app_object<Prewarm>("Prewarm");
                if (!warm || warm->done) break;
            }
        }
        state.counters["title_ms"] = ms_since(t0);
        state.counters["frames"] = frames;
    }
}
BENCHMARK(BM_TimeToTitle)->Iterations(1);

void BM_GameFramePeak(benchmark::State& state) {
    const bool gl = state.range(0) != 0;
    LogCapture quiet;
    Harness h(game_options(gl, false));
    auto* main = h.find_as<MainScreen>("/root/Main");
    if (!h.ok() || !main || !main->director) {
        state.SkipWithError("the game did not start");
        return;
    }
    h.step(5);
    crowd(*main, h);
    std::vector<double> ms;
    double cpu = 0.0;
    int max_calls = 0, max_triangles = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        const double c0 = thread_cpu_ms();
        h.step(1);
        cpu += thread_cpu_ms() - c0;
        ms.push_back(ms_since(t0));
        if (RenderServer* rs = engine_services().render) {
            max_calls = std::max(max_calls, rs->get_stats().draw_calls);
            max_triangles = std::max(max_triangles, rs->get_stats().triangles);
        }
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0.0;
    for (double v : ms) sum += v;
    const double mean = ms.empty() ? 0.0 : sum / static_cast<double>(ms.size());
    state.counters["mean_ms"] = mean;
    state.counters["p99_ms"] = ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(ms.size() * 0.99))];
    const double cpu_mean = ms.empty() ? 0.0 : cpu / static_cast<double>(ms.size());
    state.counters["cpu_ms"] = cpu_mean;
    state.counters["cpu_share_pct"] = cpu_mean / FRAME_MS * 100.0;
    state.counters["weeds"] = main->director->live_weeds();
    state.counters["playing"] = main->director->is_playing() && main->state == MainScreen::State::Day;
    if (gl) {
        state.counters["draw_calls"] = max_calls;
        state.counters["triangles"] = max_triangles;
    }
}
BENCHMARK(BM_GameFramePeak)->Arg(0)->Iterations(600);
BENCHMARK(BM_GameFramePeak)->Arg(1)->Iterations(120);

void BM_ResidentAfterDay(benchmark::State& state) {
    for (auto _ : state) {
        LogCapture quiet;
        HarnessOptions o = game_options(false, false);
        o.delta = 0.05;
        Harness h(o);
        auto* main = h.find_as<MainScreen>("/root/Main");
        if (!h.ok() || !main || !main->director) {
            state.SkipWithError("the game did not start");
            return;
        }
        main->director->config_override = OrderedDict{{"no_burns", true}};
        main->start_day(2, false);
        int frames = 0;
        while (main->state == MainScreen::State::Day && frames < 12000) {
            h.step(10);
            frames += 10;
        }
        h.step(100);  // home and the evening
        state.counters["day_frames"] = frames;
        state.counters["rss_mib"] = status_kb("VmRSS:") / 1024.0;
        state.counters["peak_rss_mib"] = status_kb("VmHWM:") / 1024.0;
    }
}
BENCHMARK(BM_ResidentAfterDay)->Iterations(1);

constexpr double MIB = 1024.0 * 1024.0;

double heap_mib() { return static_cast<double>(mallinfo2().uordblks) / MIB; }

double sound_mib() {
    AudioServer* audio = AudioServer::get_singleton();
    return audio ? static_cast<double>(audio->get_cached_stream_bytes()) / MIB : 0.0;
}

void BM_MemoryDays(benchmark::State& state) {
    for (auto _ : state) {
        LogCapture quiet;
        HarnessOptions o = game_options(false, false);
        o.delta = 1.0 / 30.0;
        Harness h(o);
        auto* main = h.find_as<MainScreen>("/root/Main");
        if (!h.ok() || !main || !main->director) {
            state.SkipWithError("the game did not start");
            return;
        }
        h.step(5);
        std::mt19937 rng(1985);
        double heap_peak = heap_mib(), sound_peak = 0.0, pictures_peak = 0.0, after_day2 = 0.0;
        const auto each = [&](bool) {
            heap_peak = std::max(heap_peak, heap_mib());
            sound_peak = std::max(sound_peak, sound_mib());
            pictures_peak = std::max(pictures_peak, static_cast<double>(HeroFace::held_picture_bytes()) / MIB);
        };
        for (int day = 1; day <= 5; ++day) {
            if (!walk_day(h, *main, day, rng, each)) {
                state.SkipWithError("a day did not end on the title");
                return;
            }
            h.step(20);
            malloc_trim(0);
            if (day == 2) after_day2 = heap_mib();
        }
        state.counters["heap_peak_mib"] = heap_peak;
        state.counters["heap_after_day2_mib"] = after_day2;
        state.counters["heap_after_day5_mib"] = heap_mib();
        state.counters["sound_peak_mib"] = sound_peak;
        state.counters["sound_end_mib"] = sound_mib();
        state.counters["pictures_peak_mib"] = pictures_peak;
    }
}
BENCHMARK(BM_MemoryDays)->Iterations(1)->Unit(benchmark::kSecond);

void BM_MemoryVillageDay(benchmark::State& state) {
    for (auto _ : state) {
        LogCapture quiet;
        HarnessOptions o = game_options(true, false);
        o.size = {720, 1280};
        o.delta = 1.0 / 30.0;
        Harness h(o);
        auto* main = h.find_as<MainScreen>("/root/Main");
        if (!h.ok() || !main || !main->director) {
            state.SkipWithError("the game did not start");
            return;
        }
        h.step(5);
        gl_bytes::take_uploaded();
        std::mt19937 rng(1985);
        main->director->config_override = OrderedDict{{"no_burns", true}};
        main->start_day(5, false);
        h.step(1);
        const double first_upload = static_cast<double>(gl_bytes::take_uploaded()) / MIB;
        gl_bytes::Totals most = gl_bytes::now();
        double upload_most = 0.0;
        std::vector<gl_bytes::TextureInfo> peak_textures = gl_bytes::textures();
        int frames = 0;
        const auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        for (; main->state == MainScreen::State::Day && frames < 30000; ++frames) {
            if (main->map_page && main->map_page->is_visible() && !main->map_page->is_preview()) main->go_back();
            if (main->is_paused()) main->close_pause();
            if (h.input_done() && uniform(0.0f, 1.0f) < 0.25f)
                h.swipe({uniform(0.05f, 0.95f), uniform(0.3f, 0.9f)}, {uniform(0.05f, 0.95f), uniform(0.3f, 0.9f)},
                        uniform(0.08f, 0.3f));
            h.step(1);
            const gl_bytes::Totals t = gl_bytes::now();
            most.buffers = std::max(most.buffers, t.buffers);
            if (t.textures > most.textures) peak_textures = gl_bytes::textures();
            most.textures = std::max(most.textures, t.textures);
            most.targets = std::max(most.targets, t.targets);
            most.uploaded = std::max(most.uploaded, t.all());  // here: the most alive at once
            upload_most = std::max(upload_most, static_cast<double>(gl_bytes::take_uploaded()) / MIB);
        }
        // What the textures were at their most, on stderr (stdout is the JSON lines).
        for (const gl_bytes::TextureInfo& t : peak_textures)
            std::fprintf(stderr, "texture %u: %dx%d %s%s %.3f MiB\n", t.name, t.width, t.height,
                         gl_bytes::format_name(t.internal_format).c_str(), t.mipmapped ? " mipmapped" : "",
                         static_cast<double>(t.bytes) / MIB);
        state.counters["gpu_peak_mib"] = static_cast<double>(most.uploaded) / MIB;
        state.counters["gpu_buffers_peak_mib"] = static_cast<double>(most.buffers) / MIB;
        state.counters["gpu_textures_peak_mib"] = static_cast<double>(most.textures) / MIB;
        state.counters["gpu_targets_peak_mib"] = static_cast<double>(most.targets) / MIB;
        state.counters["first_frame_upload_mib"] = first_upload;
        state.counters["frame_upload_most_mib"] = upload_most;
        state.counters["day_frames"] = frames;
        state.counters["sound_decode_most_us"] =
            AudioServer::get_singleton() ? static_cast<double>(AudioServer::get_singleton()->get_most_decode_us()) : 0.0;
    }
}
BENCHMARK(BM_MemoryVillageDay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
