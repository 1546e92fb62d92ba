/*
 * Turns the command line into options and plays the game without a window for a set number of
 * frames. parse_driver_args() checks the values and hands unknown arguments on to the game;
 * run_headless() reads the input script, starts an App and does its work in two frame hooks. The
 * frame-started hook adds up simulated time and feeds it to the InputScriptPlayer, and the
 * frame-drawn hook writes the PNGs. The dump is built after the run while the App still exists,
 * and the exit code joins the App's result with that of the grabs and the dump.
 */
#include "engine/testing/headless_driver.h"

#include <cmath>
#include <cstdlib>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/platform/app.h"
#include "engine/input/input.h"
#include "engine/platform/engine_services.h"
#include "engine/render/frame_grab.h"
#include "engine/resources/resources.h"
#include "engine/testing/input_script.h"
#include "engine/testing/state_dump.h"

namespace {

// Must stay readable by clocks::parse_iso_utc(), because parse_driver_args() dereferences the
// result unchecked. driver_usage() spells the same date out in its text.
constexpr const char* default_date = "1985-06-01T09:00:00Z";

// The whole string has to be used up by strtol, so "12x" and "" give nullopt rather than 12 and 0.
// The range is left to the caller.
std::optional<long> to_int(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (end != s.c_str() + s.size()) return std::nullopt;
    return v;
}

// The finite check matters to the callers: a NaN compares false both ways, so "nan" would slip
// through a test such as d <= 0 || d > 1.
std::optional<double> to_real(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

const char* driver_usage() {
    return "  --headless          run without a window, at a fixed delta (the flags below)\n"
           "  --frames N          frames to run (default 60)\n"
           "  --delta S           seconds a frame (default 1/60; 0 < S <= 1)\n"
           "  --user-dir DIR      the user data folder\n"
           "  --res DIR           the resource root\n"
           "  --input FILE        an input script (taps, swipes, keys); a malformed line exits with 2\n"
           "  --grab FRAME:PATH   after drawing frame FRAME, write it to PATH as PNG; repeatable\n"
           "  --dump PATH         the state dump as JSON at exit\n"
           "  --date ISO          the simulated clock's start (default 1985-06-01T09:00:00Z)\n"
           "  --size WxH          the viewport (default 960x540)\n"
           "  --audio null        mix the sound into a silent sink (bus peaks in the dump)\n"
           "  --count FROM:TO     under callgrind (--instr-atstart=no), count only frames FROM..TO\n"
           "  --draw-from N       with a grab, draw no frame before N\n";
}

// The first bad argument ends the parse. Checks that compare two flags wait until after the loop,
// so the flags can come in any order.
DriverArgs parse_driver_args(const std::vector<std::string>& args) {
    DriverArgs out;
    DriverOptions& o = out.options;
    // Set before the loop so that --date can overwrite it.
    o.start_unix = static_cast<double>(*clocks::parse_iso_utc(default_date));
    auto fail = [&](const std::string& why) {
        out.error = why;
        return out;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A new flag with a value has to be added here as well as to the chain below. If it is
        // missing here, both the flag and its value end up in user_args.
        const bool takes_value = a == "--frames" || a == "--delta" || a == "--user-dir" || a == "--res" || a == "--input" ||
                                 a == "--grab" || a == "--dump" || a == "--date" || a == "--size" || a == "--audio" ||
                                 a == "--count" || a == "--draw-from";
        if (a == "--headless") {
            o.headless = true;
            continue;
        }
        if (!takes_value) {
            o.user_args.push_back(a);
            continue;
        }
        // The next argument is taken as the value whatever it looks like: "--dump --headless"
        // makes "--headless" the dump path and does not turn headless on.
        if (i + 1 >= args.size()) return fail(a + " needs a value");
        const std::string& v = args[++i];
        if (a == "--frames") {
            const auto n = to_int(v);
            // The upper limit also keeps the cast to int in range.
            if (!n || *n < 1 || *n > 10000000) return fail("--frames needs a whole number of frames, got '" + v + "'");
            o.frames = static_cast<int>(*n);
        } else if (a == "--delta") {
            const auto d = to_real(v);
            if (!d || *d <= 0.0 || *d > 1.0) return fail("--delta needs seconds in (0, 1], got '" + v + "'");
            o.delta = *d;
        } else if (a == "--user-dir") {
            o.user_dir = v;
        } else if (a == "--res") {
            o.res_dir = v;
        } else if (a == "--input") {
            o.input_file = v;
        } else if (a == "--grab") {
            // Splits at the first colon, so the path may hold more of them: "30:C:/a.png" is frame
            // 30 and path "C:/a.png". With no colon, frame is empty and the test stops there,
            // before colon + 1 could wrap round to 0.
            const size_t colon = v.find(':');
            const auto frame = colon == std::string::npos ? std::nullopt : to_int(v.substr(0, colon));
            if (!frame || *frame < 1 || colon + 1 >= v.size()) return fail("--grab needs FRAME:PATH.png, got '" + v + "'");
            o.grabs.emplace_back(static_cast<int>(*frame), v.substr(colon + 1));
        } else if (a == "--count") {
            // Both ends are inclusive, and "5:5" counts a single frame.
            const size_t colon = v.find(':');
            const auto from = colon == std::string::npos ? std::nullopt : to_int(v.substr(0, colon));
            const auto to = colon == std::string::npos ? std::nullopt : to_int(v.substr(colon + 1));
            if (!from || !to || *from < 1 || *to < *from) return fail("--count needs FROM:TO frames, got '" + v + "'");
            o.count_from = static_cast<int>(*from);
            o.count_to = static_cast<int>(*to);
        } else if (a == "--draw-from") {
            const auto n = to_int(v);
            if (!n || *n < 1 || *n > 10000000) return fail("--draw-from needs a frame number, got '" + v + "'");
            o.draw_from = static_cast<int>(*n);
        } else if (a == "--dump") {
            o.dump_path = v;
        } else if (a == "--date") {
            const auto t = clocks::parse_iso_utc(v);
            if (!t) return fail("--date needs YYYY-MM-DDTHH:MM:SSZ, got '" + v + "'");
            o.start_unix = static_cast<double>(*t);
        } else if (a == "--audio") {
            if (v != "null") return fail("--audio takes only 'null', got '" + v + "'");
            o.audio_null = true;
        } else if (a == "--size") {
            // Splits at the first 'x'; in "960x540x2" the height would be "540x2", which to_int()
            // refuses.
            const size_t x = v.find('x');
            const auto w = x == std::string::npos ? std::nullopt : to_int(v.substr(0, x));
            const auto h = x == std::string::npos ? std::nullopt : to_int(v.substr(x + 1));
            if (!w || !h || *w < 16 || *h < 16 || *w > 8192 || *h > 8192) return fail("--size needs WxH, got '" + v + "'");
            o.size = {static_cast<int>(*w), static_cast<int>(*h)};
        }
    }
    // The frame count is final only now: "--grab 90:a.png --frames 120" passes, while the same
    // grab with the default 60 frames fails.
    for (const auto& [frame, path] : o.grabs) {
        if (frame > o.frames) {
            return fail(str_printf("--grab %d:%s is after the last frame (%d)", frame, path.c_str(), o.frames));
        }
    }
    // A frame that is not drawn has nothing to grab. The default draw_from of 0 lets every grab
    // pass, as grab frames start at 1.
    for (const auto& [frame, path] : o.grabs)
        if (frame < o.draw_from) return fail(str_printf("--grab %d:%s comes before --draw-from %d", frame, path.c_str(), o.draw_from));
    // Counting stops at the start of frame count_to + 1, so that frame has to run: with 60 frames,
    // 10:59 is accepted and 10:60 is not. Without --count, count_to is 0 and this never fails.
    if (o.count_to >= o.frames) return fail(str_printf("--count must end before the last frame (%d)", o.frames));
    return out;
}

int run_headless(const DriverOptions& options, const std::function<std::unique_ptr<Node>()>& main_scene) {
    // Warnings from the very start belong in the dump, before the app's own collector exists.
    std::vector<std::string> early_warnings;
    // Collecting ends as soon as the dump service exists, otherwise a warning could be listed
    // twice. The watcher holds a reference to early_warnings, so every way out of this function
    // has to remove it first.
    const int early = add_log_watcher([&](LogLevel level, std::string_view text) {
        if (level != LogLevel::Print && !engine_services().dump) early_warnings.emplace_back(text);
    });

    InputScriptPlayer player;
    if (!options.input_file.empty()) {
        // The script is read and parsed before the App is made, so a bad one ends with 2 without
        // starting the game.
        const std::optional<std::vector<uint8_t>> file = Resources::read_file_bytes(options.input_file);
        if (!file) {
            remove_log_watcher(early);
            log_error(str_printf("Driver: cannot read the input script %s", options.input_file.c_str()));
            return 2;
        }
        ScriptParseResult parsed = parse_input_script(std::string(file->begin(), file->end()));
        if (!parsed.ok()) {
            remove_log_watcher(early);
            log_error(str_printf("Driver: %s: %s", options.input_file.c_str(), parsed.error.c_str()));
            return 2;
        }
        player = InputScriptPlayer(std::move(parsed.actions));
    }

    AppConfig config;
    config.backend = BackendKind::Headless;
    config.window_size = options.size;
    // GL is asked for only when there are frames to grab; other runs do without drawing.
    config.want_gl = !options.grabs.empty();
    config.fixed_delta = options.delta;
    config.max_frames = options.frames;
    config.draw_from = options.draw_from;
    config.start_unix = options.start_unix;
    // The same value as the default seed in HarnessOptions.
    config.random_seed = 1985;
    config.user_dir = options.user_dir;
    config.res_root = options.res_dir;
    config.user_args = options.user_args;
    config.audio_null = options.audio_null;
    App app(config);
    const bool started = app.init();
    if (!started) {
        remove_log_watcher(early);
        return 1;
    }
    // From here the app's dump collects; hand it what came before.
    remove_log_watcher(early);
    // The watcher is gone, so this count is final.
    const size_t early_count = early_warnings.size();

    // The hooks below capture this, player and grabs_ok by reference, so all three have to live
    // until app.run() returns.
    double time = 0.0;
    app.add_frame_started_hook([&](uint64_t frame) {
        // The counted span runs from one frame's start to the start of the frame after it.
        if (options.count_from > 0 && frame == static_cast<uint64_t>(options.count_from)) CALLGRIND_START_INSTRUMENTATION;
        // The count_from test is needed here too: without --count, count_to + 1 is 1 and would
        // match the first frame.
        if (options.count_from > 0 && frame == static_cast<uint64_t>(options.count_to) + 1) CALLGRIND_STOP_INSTRUMENTATION;
        // Time moves on before the input is played, so a frame gets the actions due by its own
        // time. With a delta of 0.1, an action at 0.25 is sent in the third frame.
        time += app.get_real_delta();
        // The window size is read anew each frame, since the player turns viewport fractions into
        // pixels with it.
        player.advance(time, glm::vec2(app.get_window_size()),
                       [&](const InputEvent& e) { app.get_input().parse_event(e); });
    });
    // A failed grab does not stop the run; it only turns the exit code into 1 at the end.
    bool grabs_ok = true;
    app.add_frame_drawn_hook([&](uint64_t frame) {
        for (const auto& [at, path] : options.grabs) {
            // The search goes on after a match, so one frame can be written to several paths.
            if (static_cast<uint64_t>(at) != frame) continue;
            if (grab_frame_png(app.get_window_size(), path)) {
                log_print(str_printf("Driver: frame %d written to %s", at, path.c_str()));
            } else {
                grabs_ok = false;
            }
        }
    });
    // The run goes on without GL, so a requested dump is still written, but the exit code will be
    // 1.
    if (!app.has_gl() && !options.grabs.empty()) {
        log_warning("Driver: no GL, frames cannot be grabbed");
        grabs_ok = false;
    }
    // The scene is made only after init() has succeeded. An empty function leaves the App without
    // a main scene.
    if (main_scene) app.set_main_scene(main_scene());
    const int code = app.run();

    bool dump_ok = true;
    if (!options.dump_path.empty()) {
        StateDump* dump = engine_services().dump;
        if (dump) {
            Dict snapshot = dump->build(app);
            if (early_count) {
                // The early warnings are older than those in the snapshot, so they go first and
                // the joined list replaces the snapshot's own.
                Dict all = Dict::array();
                for (size_t i = 0; i < early_count; ++i) all.push_back(early_warnings[i]);
                for (const auto& w : snapshot["warnings"]) all.push_back(w);
                snapshot["warnings"] = std::move(all);
            }
            dump_ok = write_dump_text(snapshot, options.dump_path);
            if (!dump_ok) log_warning(str_printf("Driver: cannot write the dump %s", options.dump_path.c_str()));
        }
    }
    // The App's own non-zero code wins over a failed grab or dump.
    if (code != 0) return code;
    return grabs_ok && dump_ok ? 0 : 1;
}
