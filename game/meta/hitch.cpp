/*
 * Measures the time between successive frames and logs the slow ones together with the timed
 * pieces of work that ended in them, plus a frame rate now and then. It all runs on one shared
 * state: end() adds pieces, frame_at() prints and then clears them, so a piece is charged to the
 * frame interval that was open when it ended. on() settles the switch on its first call, and
 * end(), the frame calls and the page questions ask it before doing anything.
 */
#include "game/meta/hitch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/platform/app.h"
#include "engine/platform/browser_bridge.h"
#include "engine/platform/engine_services.h"
#include "engine/platform/environment.h"

namespace {

struct HitchState {
    int on = -1;  // -1 undecided, 0 off, 1 on
    int64_t last_frame = 0;
    std::vector<std::string> pieces;
    int64_t frames = 0;
    int64_t report_start = 0;
    bool have_last = false;
    bool have_report = false;
};

HitchState& state() {
    static HitchState s;
    return s;
}

int64_t now_usec() { return static_cast<int64_t>(clocks::ticks_usec()); }

}  // namespace

bool Hitch::on() {
    HitchState& s = state();
    // The sources are asked in turn, a later one when the earlier ones said no. The answer is
    // stored, so an argument that turns up afterwards changes nothing until reset_for_testing(-1).
    if (s.on < 0) {
        bool yes = Environment::has_user_arg("--hitch");
        // The running app's own copy of the arguments, for runs that did not hand them on.
        if (!yes) {
            if (App* app = engine_services().app) {
                const auto& args = app->get_config().user_args;
                yes = std::find(args.begin(), args.end(), "--hitch") != args.end();
            }
        }
        if (!yes && BrowserBridge::is_available()) yes = BrowserBridge::query_contains("hitch");
        s.on = yes ? 1 : 0;
    }
    return s.on == 1;
}

int64_t Hitch::begin() { return now_usec(); }

void Hitch::end(int64_t started, std::string_view what) {
    if (!on()) return;
    // PIECE_MS is tested before rounding: 3999 µs is 3.999 ms and dropped, while 4500 µs is kept
    // and logged as 5.
    const double ms = static_cast<double>(now_usec() - started) / 1000.0;
    // Rounded half away from zero, as every whole number the game shows.
    if (ms >= PIECE_MS) state().pieces.push_back(str_printf("%s %.0f", std::string(what).c_str(), std::round(ms)));
}

void Hitch::frame() {
    if (!on()) return;
    frame_at(now_usec());
}

void Hitch::frame_at(int64_t now) {
    if (!on()) return;
    HitchState& s = state();
    // The first frame has no predecessor; without the flag its gap would be counted from 0 and
    // logged as a huge one.
    if (s.have_last) {
        const double gap = static_cast<double>(now - s.last_frame) / 1000.0;
        if (gap >= SLOW_FRAME_MS) {
            std::string joined;
            for (const std::string& p : s.pieces) joined += (joined.empty() ? "" : ", ") + p;
            log_print(str_printf("HITCHMARK frame %.0f ms [%s]", std::round(gap), joined.c_str()));
        }
    }
    s.frames += 1;
    if (!s.have_report) {
        s.report_start = now;
        s.have_report = true;
    } else if (now - s.report_start >= RATE_EVERY_USEC) {
        // Divides by the time that really passed, which is at least RATE_EVERY_USEC here and so
        // never zero: 300 frames in 5000000 µs give 60.
        const double rate = static_cast<double>(s.frames) * 1e6 / static_cast<double>(now - s.report_start);
        int w = 0, h = 0;
        if (App* app = engine_services().app) {
            w = app->get_window_size().x;
            h = app->get_window_size().y;
        }
        log_print(str_printf("HITCHMARK rate %.0f frames a second, draw size (%d, %d)", std::round(rate), w, h));
        s.frames = 0;
        s.report_start = now;
    }
    s.last_frame = now;
    s.have_last = true;
    // Cleared after quick frames too, or their pieces would be blamed on a later slow one.
    s.pieces.clear();
}

bool Hitch::page_light() { return on() && BrowserBridge::is_available() && BrowserBridge::query_contains("light"); }

bool Hitch::page_nocap() { return on() && BrowserBridge::is_available() && BrowserBridge::query_contains("nocap"); }

std::optional<double> Hitch::page_scale() {
    if (!on() || !BrowserBridge::is_available()) return std::nullopt;
    const std::optional<std::string> text = BrowserBridge::get_query_param("scale");
    return text ? parse_scale(*text) : std::nullopt;
}

std::optional<double> Hitch::parse_scale(std::string_view text) {
    const std::string t(text);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The whole text must be a number: "0.5x" stops before the terminator and is refused, and so
    // are "nan" and "inf", which strtod accepts. Then "2" is limited to 1.0 and "-3" to 0.1.
    if (end == t.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return std::clamp(v, 0.1, 1.0);
}

void Hitch::reset_for_testing(int switch_state) { state() = HitchState{switch_state < 0 ? -1 : switch_state ? 1 : 0}; }
