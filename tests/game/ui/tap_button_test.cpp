// The tap button's rules: one tap per physical tap for a finger, a mouse and emulated
// touches, the debounce and touch shadow on the millisecond clock, and the refusals.
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/audio_player.h"
#include "game/audio/sfx_bank.h"
#include "tests/game/audio/audio_rig.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"
#include "tests/game/ui/ui_fixture.h"

namespace {

// Feeds raw touch and mouse events to the interface root and counts how often a button's tapped
// signal fires. The fixture puts the clock on simulated time, so gaps between taps are set to the
// millisecond with wait_ms, apart from the frames that move game time. The button covers x 100 to
// 400 and y 100 to 250, which puts the first point within it and the second well outside. The last
// test uses an audio rig instead, to compare the sound with the signal.
constexpr glm::vec2 INSIDE{250, 170};
constexpr glm::vec2 OUTSIDE{700, 900};

// The emulated flag marks a touch that was made from a mouse event, so the button can tell it from
// a real finger.
InputEvent touch(glm::vec2 p, bool pressed, bool emulated = false) {
    InputEvent e = InputEvent::touch(0, p, pressed);
    e.emulated = emulated;
    return e;
}

InputEvent mouse(glm::vec2 p, bool pressed) {
    return InputEvent::mouse_button(MouseButton::Left, p, pressed, pressed ? 1 : 0);
}

// A button at (100, 100) sized 300 × 150 on a view of one unit per pixel, on the simulated clock.
struct TapFixture : UiFixture {
    // Borrowed: the scene tree owns the button once add_child has taken it.
    TapButton* button = nullptr;
    int taps = 0;
    TapFixture() {
        // Simulated time has to be on before the first tap, because wait_ms moves nothing but that
        // clock.
        clocks::use_simulated_time(1.7e9);
        clocks::advance_simulated(10.0);
        button = tree.get_root()->add_child(UiKit::button("Дальше"));
        button->set_position({100, 100});
        button->set_size({300, 150});
        button->tapped.connect(nullptr, [this] { ++taps; });
    }
    // The clock setting is global, so it is put back for the tests that run afterwards.
    ~TapFixture() { clocks::use_real_time(); }
    void wait_ms(int ms) { clocks::advance_simulated(ms / 1000.0); }
    // Presses and lifts with no time in between; a different second point makes it a slide.
    void finger(glm::vec2 down = INSIDE, glm::vec2 up = INSIDE) {
        ui->handle_event(touch(down, true));
        ui->handle_event(touch(up, false));
    }
    void click(glm::vec2 at = INSIDE) {
        ui->handle_event(mouse(at, true));
        ui->handle_event(mouse(at, false));
    }
    // A mouse click with the touches the input layer makes from it, in its order.
    void click_with_emulated_touch() {
        ui->handle_event(mouse(INSIDE, true));
        ui->handle_event(touch(INSIDE, true, true));
        ui->handle_event(mouse(INSIDE, false));
        ui->handle_event(touch(INSIDE, false, true));
    }
};

}  // namespace

TEST(TapButton, OnePhysicalTapIsOneTapWhateverThePointer) {
    {
        // A new fixture for each pointer kind keeps the debounce and touch shadow of one case from
        // swallowing the tap of the next.
        TapFixture f;
        f.finger();
        EXPECT_EQ(f.taps, 1) << "finger (and the click the platform raises for it)";
    }
    {
        TapFixture f;
        f.click();
        EXPECT_EQ(f.taps, 1) << "mouse";
    }
    {
        TapFixture f;
        // Two complete presses arrive interleaved here, one from the mouse and one from the touch,
        // and must add up to one tap.
        f.click_with_emulated_touch();
        EXPECT_EQ(f.taps, 1) << "mouse with emulated touches";
    }
    {
        TapFixture f;
        f.ui->handle_event(touch(INSIDE, true, true));
        f.ui->handle_event(touch(INSIDE, false, true));
        EXPECT_EQ(f.taps, 1) << "an emulated touch alone";
    }
}

TEST(TapButton, DebounceDropsQuickSecondTapsUntilReset) {
    struct Case {
        int gap_ms;
        bool reset;
        int taps;
    };
    // The limit is 250 ms inclusive: a gap of 249 is dropped and 250 counts. The last case has no
    // gap at all, so its second tap can pass only through the reset.
    const Case cases[] = {{200, false, 1}, {249, false, 1}, {250, false, 2}, {0, true, 2}};
    for (const Case& c : cases) {
        TapFixture f;
        f.finger();
        f.wait_ms(c.gap_ms);
        if (c.reset) f.button->reset_debounce();
        f.finger();
        EXPECT_EQ(f.taps, c.taps) << c.gap_ms << " ms, reset " << c.reset;
    }
}

TEST(TapButton, AClickInATouchsShadowIsIgnored) {
    TapFixture f;
    f.finger();
    // 500 ms is beyond the 250 ms debounce, so it must be the touch's shadow that refuses this
    // click.
    f.wait_ms(500);
    f.click();
    EXPECT_EQ(f.taps, 1) << "500 ms after the touch";
    // This click comes 200 ms after the refused one, less than the debounce, yet it counts: a
    // refused click does not restart the debounce.
    f.wait_ms(200);
    f.click();
    EXPECT_EQ(f.taps, 2) << "700 ms after the touch";
}

TEST(TapButton, RefusedTapsGiveNothing) {
    {
        TapFixture f;
        f.finger(INSIDE, OUTSIDE);
        EXPECT_EQ(f.taps, 0) << "slid off before lifting";
        // A second's wait rules out the debounce and the shadow, leaving the release outside as
        // the reason for the refusal.
        f.wait_ms(1000);
        f.ui->handle_event(mouse(INSIDE, true));
        f.ui->handle_event(mouse(OUTSIDE, false));
        EXPECT_EQ(f.taps, 0) << "mouse released outside";
    }
    {
        TapFixture f;
        f.button->set_disabled(true);
        f.finger();
        f.wait_ms(1000);
        f.click();
        EXPECT_EQ(f.taps, 0) << "disabled";
    }
    {
        TapFixture f;
        f.ui->handle_event(touch(INSIDE, true));
        f.button->hide();
        f.ui->handle_event(touch(INSIDE, false));
        f.button->show();
        // A second lift after the button is shown again must not complete the old press.
        f.ui->handle_event(touch(INSIDE, false));
        EXPECT_EQ(f.taps, 0) << "hidden between press and release";
    }
    {
        TapFixture f;
        f.ui->handle_event(touch(INSIDE, true));
        f.button->set_disabled(true);
        f.ui->handle_event(touch(INSIDE, false));
        EXPECT_EQ(f.taps, 0) << "disabled between press and release";
    }
}

TEST(TapButton, SlowMotionDoesNotStretchTheDebounce) {
    TapFixture f;
    f.tree.set_time_scale(0.1);
    f.finger();
    f.wait_ms(300);
    // Game time gains about 5 ms here (3 frames at a tenth of the speed) while the clock gains 300
    // ms. A debounce on game time would drop the second tap.
    f.frames(3);
    f.finger();
    EXPECT_EQ(f.taps, 2);
}

TEST(TapButton, EveryAcceptedTapSoundsUiTapOnceBeforeTapped) {
    audio_rig::Rig rig(audio_rig::Files{{"data/sfx.json", R"({"sounds": {"ui_tap": {"n": 1}}})"}});
    ASSERT_TRUE(rig.h->ok());
    SceneTree& tree = rig.h->tree();
    auto made = std::make_unique<SfxBank>();
    made->set_stream_source(audio_rig::tones({{"audio/sfx/ui_tap_1.ogg", 5.0}}));
    SfxBank* bank = tree.add_app_object(std::move(made));
    // Counts the pool players sounding at this moment; a slot without a player is skipped.
    auto playing = [bank] {
        int n = 0;
        for (int i = 0; i < SfxBank::POOL_SIZE; ++i)
            if (AudioPlayer* p = bank->get_pool_player(i); p && p->is_playing()) ++n;
        return n;
    };
    UiRoot* ui = tree.get_app_object<UiRoot>(UiRoot::app_name);
    ASSERT_NE(ui, nullptr);
    TapButton* b = tree.get_root()->add_child(UiKit::button("Дальше"));
    b->set_position({100, 100});
    b->set_size({300, 150});
    std::vector<int> heard_at_tap;
    // The count is taken inside the handler, so a sound started after the signal would be missed
    // and the first entry would be 0.
    b->tapped.connect(nullptr, [&] { heard_at_tap.push_back(playing()); });
    // Events carry window positions, so the view point is converted before use.
    const glm::vec2 at = ui->view_to_window({250, 170});
    auto tap = [&] {
        ui->handle_event(touch(at, true));
        ui->handle_event(touch(at, false));
    };
    tap();
    rig.h->step(6);  // 0.1 s: dropped by the debounce, so no sound either
    tap();
    // With the 6 frames before it this makes 0.4 s since the first tap, past the debounce.
    rig.h->step(18);
    tap();
    b->set_disabled(true);
    // Another 0.3 s, so that the disabled state, not the debounce, is what refuses the last tap.
    rig.h->step(18);
    tap();
    EXPECT_EQ(heard_at_tap, (std::vector<int>{1, 2})) << "each tap's sound already started when it is heard";
    // Still two: the disabled tap made no sound, and the first two are still playing.
    EXPECT_EQ(playing(), 2);
}
