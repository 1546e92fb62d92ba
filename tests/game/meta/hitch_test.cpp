// The frame-time diagnostics: slow frames with their pieces, the rate line, the switch and
// the page's scale.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/environment.h"
#include "engine/testing/harness.h"
#include "game/main/app_objects.h"
#include "game/meta/hitch.h"

namespace {

// Gives Hitch chosen microsecond timestamps and compares the lines it logs. Work is timed with
// begin and end, and frame_at prints the pieces if the frame was slow. Hitch's state outlives a
// test, so each test that changes the switch resets it, with HitchOn doing so through its
// destructor. LogCapture gathers the log and hitch_lines keeps the lines that start with the
// marker.
std::vector<std::string> hitch_lines(const LogCapture& capture) {
    std::vector<std::string> out;
    for (const LogCapture::Line& line : capture.lines())
        if (line.text.rfind("HITCHMARK", 0) == 0) out.push_back(line.text);
    return out;
}

struct HitchOn {
    // An argument of 1 forces the switch on and 0 forces it off; with none, the program's
    // arguments decide again.
    HitchOn() { Hitch::reset_for_testing(1); }
    ~HitchOn() { Hitch::reset_for_testing(); }
};

}  // namespace

TEST(Hitch, SlowFramesAndTheirPieces) {
    HitchOn on;
    LogCapture capture;
    Hitch::frame_at(1000000);  // the first frame never prints
    Hitch::frame_at(1059000);  // 59 ms
    EXPECT_TRUE(hitch_lines(capture).empty());
    // The limit is inclusive: 1119000 - 1059000 is exactly 60 ms.
    Hitch::frame_at(1119000);  // 60 ms
    EXPECT_EQ(hitch_lines(capture), (std::vector<std::string>{"HITCHMARK frame 60 ms []"}));
    capture.clear();

    // A piece of a frame that was not slow is dropped at the next frame.
    Hitch::end(Hitch::begin() - 10000, "weed nettle");
    Hitch::frame_at(1130000);
    // Pieces under 4 ms are left out. At 3.9 ms this one has 0.1 ms to spare for the real time
    // between the two calls.
    Hitch::end(Hitch::begin() - 3900, "weed tiny");
    Hitch::end(Hitch::begin() - 12000, "street a:b");
    Hitch::end(Hitch::begin() - 4000, "sound hit");
    Hitch::frame_at(1230000);
    EXPECT_EQ(hitch_lines(capture), (std::vector<std::string>{"HITCHMARK frame 100 ms [street a:b 12, sound hit 4]"}));
    capture.clear();
    Hitch::frame_at(1292500);  // 62.5 ms: half rounds away from zero
    EXPECT_EQ(hitch_lines(capture), (std::vector<std::string>{"HITCHMARK frame 63 ms []"}));
}

TEST(Hitch, RateLineEveryFiveSeconds) {
    HitchOn on;
    LogCapture capture;
    int64_t t = 0;
    // 301 calls make 300 intervals, 5000100 microseconds, just past five seconds; 299 intervals
    // would fall short.
    for (int i = 0; i < 301; ++i, t += 16667) Hitch::frame_at(t);
    ASSERT_EQ(hitch_lines(capture).size(), 1u);
    EXPECT_EQ(hitch_lines(capture)[0], "HITCHMARK rate 60 frames a second, draw size (0, 0)");
    for (int i = 0; i < 299; ++i, t += 16667) Hitch::frame_at(t);
    EXPECT_EQ(hitch_lines(capture).size(), 1u);
    // The 300th interval since the last rate line, so the second one is due.
    Hitch::frame_at(t);
    EXPECT_EQ(hitch_lines(capture).size(), 2u);
}

TEST(Hitch, OffDoesNothing) {
    Hitch::reset_for_testing(0);
    LogCapture capture;
    Hitch::frame_at(0);
    // Neither a long piece nor the half-second frame after it may print.
    Hitch::end(Hitch::begin() - 100000, "weed x");
    Hitch::frame_at(500000);
    EXPECT_TRUE(hitch_lines(capture).empty());
    EXPECT_FALSE(Hitch::page_light());
    Hitch::reset_for_testing();
}

TEST(Hitch, SwitchFromTheArgumentsOnly) {
    Hitch::reset_for_testing();
    Environment::set_user_args({"--hitch"});
    EXPECT_TRUE(Hitch::on());
    // Outside the browser the page's switches never count.
    EXPECT_FALSE(Hitch::page_light());
    EXPECT_FALSE(Hitch::page_nocap());
    EXPECT_FALSE(Hitch::page_scale());
    // The switch is read afresh after a reset, so this comes before the next arguments are tried.
    Hitch::reset_for_testing();
    Environment::set_user_args({"hitch"});
    EXPECT_FALSE(Hitch::on());
    // The arguments are shared by the process and must not reach later tests.
    Environment::set_user_args({});
    Hitch::reset_for_testing();
}

TEST(Hitch, ScaleIsParsedAndLimited) {
    struct Case {
        const char* text;
        std::optional<double> scale;
    };
    // Numbers are held to 0.1 to 1, but the whole text must parse to a finite value. "1e999"
    // overflows a double, so it is refused rather than limited to 1.
    for (const Case& c : std::vector<Case>{{"0.5", 0.5},
                                           {"2", 1.0},
                                           {"0.01", 0.1},
                                           {"-3", 0.1},
                                           {"", std::nullopt},
                                           {"abc", std::nullopt},
                                           {"0.5x", std::nullopt},
                                           {"nan", std::nullopt},
                                           {"inf", std::nullopt},
                                           {"1e999", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Hitch::parse_scale(c.text), c.scale);
    }
}

TEST(Hitch, TheSoundBankTicksItOnceAFrameAlsoWhilePaused) {
    HitchOn on;
    LogCapture capture;
    Harness h({.size = {320, 200}});
    ASSERT_TRUE(h.ok());
    make_app_objects(h.tree());
    // Paused before any step, so the ticks must come from something that runs during a pause.
    h.tree().set_paused(true);
    // Enough frames for one rate line but not two.
    h.step(310);
    const std::vector<std::string> lines = hitch_lines(capture);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "HITCHMARK rate 60 frames a second, draw size (320, 200)");
}
