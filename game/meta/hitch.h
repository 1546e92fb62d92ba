// hitch.h: Hitch, the opt-in frame-time diagnostics for tuning on slow phones and browsers.
// Off unless `--hitch` is among the user arguments (or, in the browser build, the page's
// query contains "hitch"); the switch is decided on the first question and kept for the
// run. When on, every frame of at least SLOW_FRAME_MS is logged as
// "HITCHMARK frame N ms [pieces]" with the timed pieces (begin/end) of at least PIECE_MS
// that fell into it, and every 5 s "HITCHMARK rate N frames a second, draw size (w, h)".
// The same switch unlocks the page switches `light`, `scale` and `nocap` (browser only).
// Class-level state, never instanced; main thread only. When off, begin() is one clock read
// and end() and frame() return at once.
// frame() runs once per frame, first thing in the sound bank's update (SfxBank::advance), also
// while the game is paused; nothing else calls it, so it is never made twice a frame.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Hitch {
public:
    static constexpr double SLOW_FRAME_MS = 60.0;
    static constexpr double PIECE_MS = 4.0;
    static constexpr int64_t RATE_EVERY_USEC = 5000000;

    Hitch() = delete;

    static bool on();
    // The monotonic clock in µs (also when off); hand it back to end().
    static int64_t begin();
    static void end(int64_t started, std::string_view what);
    static void frame();
    // frame() with the clock reading given (the tests' way in).
    static void frame_at(int64_t now_usec);

    // Page switches, each honoured only in the browser build while on() is true.
    static bool page_light();
    static bool page_nocap();
    // The `scale` parameter, limited to 0.1..1.0; nullopt when absent or not a finite number.
    static std::optional<double> page_scale();
    static std::optional<double> parse_scale(std::string_view text);

    // Tests: decide the switch (-1: undecided again) and forget the frame state.
    static void reset_for_testing(int switch_state = -1);
};
