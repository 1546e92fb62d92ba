// The Input object is the only door from the backends to the game: held state, mouse
// emulation of touch and the action map must agree with what the backends send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"

namespace {

// Feeds hand-made events into an Input and checks both what it passes on and what state it holds
// afterwards. Routed installs itself as the router and stores the events in delivery order, so
// tests can compare type, index and position, including events that Input adds itself. The router
// lambda captures this, so a Routed must stay at its address and outlive the last event sent
// through its Input. Held state is queried directly, and just-pressed state also depends on
// end_frame being called between frames.
struct Routed {
    std::vector<InputEvent> events;
    explicit Routed(Input& input) {
        input.set_router([this](const InputEvent& e) { events.push_back(e); });
    }
};

}  // namespace

TEST(Input, TheMouseEmulatesFingerZeroAfterItsOwnEvent) {
    Input input;
    Routed routed(input);
    input.parse_event(InputEvent::mouse_button(MouseButton::Left, {10, 20}, true, 1));
    input.parse_event(InputEvent::mouse_motion({30, 20}, {20, 0}, 1));
    input.parse_event(InputEvent::mouse_button(MouseButton::Left, {40, 20}, false, 0));
    input.parse_event(InputEvent::mouse_motion({50, 20}, {10, 0}, 0));  // no button: no drag

    // Each left-button event is followed by its touch twin: press, drag, release. The final motion
    // has no button held and therefore no twin, which makes seven events out of four.
    const std::vector<InputEventType> want = {
        InputEventType::MouseButton, InputEventType::ScreenTouch, InputEventType::MouseMotion,
        InputEventType::ScreenDrag,  InputEventType::MouseButton, InputEventType::ScreenTouch,
        InputEventType::MouseMotion,
    };
    ASSERT_EQ(routed.events.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(routed.events[i].type, want[i]) << i;
    // Index 1 is the touch made from the press; the emulated flag tells it apart from a real
    // finger.
    EXPECT_TRUE(routed.events[1].emulated && routed.events[1].pressed && routed.events[1].index == 0);
    EXPECT_FLOAT_EQ(routed.events[3].position.x, 30.0f);
    EXPECT_FALSE(routed.events[5].pressed);
    EXPECT_FALSE(input.is_touch_pressed(0));
    EXPECT_EQ(input.get_mouse_position(), glm::vec2(50, 20));
}

TEST(Input, EmulationCanBeSwitchedOffAndIgnoresOtherButtonsAndRepeatedPresses) {
    Input input;
    Routed routed(input);
    input.parse_event(InputEvent::mouse_button(MouseButton::Right, {1, 1}, true, 2));
    input.parse_event(InputEvent::mouse_button(MouseButton::Left, {1, 1}, true, 3));
    input.parse_event(InputEvent::mouse_button(MouseButton::Left, {1, 1}, true, 3));  // a lost release
    // The right press makes no touch, and the second left press finds finger zero already down, so
    // three presses give one touch.
    int touches = 0;
    for (const auto& e : routed.events) touches += e.type == InputEventType::ScreenTouch;
    EXPECT_EQ(touches, 1);
    EXPECT_TRUE(input.is_mouse_button_pressed(MouseButton::Right));

    Input plain;
    plain.set_emulate_touch_from_mouse(false);
    Routed plain_routed(plain);
    plain.parse_event(InputEvent::mouse_button(MouseButton::Left, {1, 1}, true, 1));
    // With emulation off only the mouse event itself arrives, and no finger counts as held.
    ASSERT_EQ(plain_routed.events.size(), 1u);
    EXPECT_EQ(plain.get_touch_count(), 0);
}

TEST(Input, ActionsFollowTheirKeysAndJustPressedLastsOneFrame) {
    Input input;
    // These checks ask the event alone, with no Input involved. The names work without any bind
    // call, and both keys lead to the same action.
    EXPECT_TRUE(InputEvent::key_event(Key::Escape, true).is_action_pressed("ui_cancel"));
    EXPECT_TRUE(InputEvent::key_event(Key::Back, true).is_action_pressed("ui_cancel"));
    EXPECT_FALSE(InputEvent::key_event(Key::Escape, true, /*echo=*/true).is_action_pressed("ui_cancel"));
    EXPECT_FALSE(InputEvent::key_event(Key::Enter, true).is_action_pressed("ui_cancel"));
    EXPECT_TRUE(InputEvent::key_event(Key::Escape, false).is_action_released("ui_cancel"));

    input.parse_event(InputEvent::key_event(Key::Back, true));
    EXPECT_TRUE(input.is_action_pressed("ui_cancel"));
    EXPECT_TRUE(input.is_action_just_pressed("ui_cancel"));
    // Only the just-pressed state ends with the frame; the action stays held until the key is
    // released.
    input.end_frame();
    EXPECT_FALSE(input.is_action_just_pressed("ui_cancel"));
    // A key repeat arrives while the action is still held, so it must not count as a fresh press
    // in the new frame.
    input.parse_event(InputEvent::key_event(Key::Back, true, /*echo=*/true));
    EXPECT_FALSE(input.is_action_just_pressed("ui_cancel"));
    input.parse_event(InputEvent::key_event(Key::Back, false));
    EXPECT_FALSE(input.is_action_pressed("ui_cancel"));

    // Letter keys are their uppercase character codes cast to Key. An action that was never bound
    // simply reads as not pressed.
    input.get_input_map().bind("turn_left", static_cast<Key>('Q'));
    input.parse_event(InputEvent::key_event(static_cast<Key>('Q'), true));
    EXPECT_TRUE(input.is_action_pressed("turn_left"));
    EXPECT_FALSE(input.is_action_pressed("no_such_action"));
}

TEST(Input, ReleaseAllDeliversTheReleasesThatWillNeverCome) {
    Input input;
    Routed routed(input);
    input.parse_event(InputEvent::touch(0, {5, 5}, true));
    input.parse_event(InputEvent::touch(1, {9, 9}, true));
    input.parse_event(InputEvent::key_event(Key::Left, true));
    // Drops the three presses, so that the count below covers releases only.
    routed.events.clear();
    input.release_all();
    EXPECT_EQ(input.get_touch_count(), 0);
    EXPECT_FALSE(input.is_key_pressed(Key::Left));
    ASSERT_EQ(routed.events.size(), 3u);
    for (const auto& e : routed.events) EXPECT_FALSE(e.pressed);
    // The key release comes first, then the touches in index order. The touch release carries the
    // last known position of its finger, here x = 9 for finger one.
    EXPECT_EQ(routed.events[1].index, 0);
    EXPECT_FLOAT_EQ(routed.events[2].position.x, 9.0f);
}

TEST(Input, KeyNamesRoundTrip) {
    struct Case {
        const char* name;
        Key key;
    };
    const Case cases[] = {
        {"escape", Key::Escape}, {"a", static_cast<Key>('A')}, {"7", static_cast<Key>('7')},
        {"f12", Key::F12},       {"left", Key::Left},          {"back", Key::Back},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key_from_name(c.name), c.key) << c.name;
        EXPECT_EQ(key_name(c.key), c.name);
    }
    // Lookup accepts upper case and a short alias, whereas key_name gives back only the long
    // lowercase form, so this pair does not round trip.
    EXPECT_EQ(key_from_name("ESC"), Key::Escape);
    EXPECT_FALSE(key_from_name("").has_value());
    EXPECT_FALSE(key_from_name("ab").has_value());
}

TEST(Input, VibrationIsClampedAndANoOpWithoutAHook) {
    Input input;
    input.vibrate_handheld(30);  // nothing to call: must not crash
    std::vector<int> asked;
    input.set_vibrate_hook([&](int ms) { asked.push_back(ms); });
    // Zero and negative durations never reach the hook, 42 passes unchanged and 999999 is cut to
    // 5000, which leaves two calls out of four.
    input.vibrate_handheld(0);
    input.vibrate_handheld(-5);
    input.vibrate_handheld(42);
    input.vibrate_handheld(999999);
    EXPECT_EQ(asked, (std::vector<int>{42, 5000}));
}
