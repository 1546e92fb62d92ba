// input_event.h: one input event as the backends deliver it and the tree receives it.
// Positions are window pixels, x right and y down, origin at the top left. A touch carries
// its finger index (0 for the first finger, and for the mouse when it emulates a touch).
// Keys are the game's own small key set; backends map their codes to it, and the names
// ("escape", "left", "a") are what input scripts and tests use.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

enum class InputEventType {
    ScreenTouch,  // a finger pressed or lifted (`pressed`)
    ScreenDrag,   // a pressed finger moved
    MouseButton,  // a mouse button pressed or released
    MouseMotion,  // the mouse moved (buttons held in `button_mask`)
    Key,          // a key pressed or released; `echo` on auto-repeat
};

enum class Key : int {
    None = 0,
    // Letters and digits keep their ASCII codes ('A'..'Z', '0'..'9').
    Escape = 0x1000,
    Enter,
    Space,
    Tab,
    Backspace,
    Left,
    Right,
    Up,
    Down,
    Shift,
    Ctrl,
    Alt,
    Back,  // the phone's system back button
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

enum class MouseButton : int { None = 0, Left = 1, Right = 2, Middle = 3, WheelUp = 4, WheelDown = 5 };

struct InputEvent {
    InputEventType type = InputEventType::MouseMotion;
    glm::vec2 position{0.0f};
    glm::vec2 relative{0.0f};  // drag and motion: change since the last event, pixels
    int index = 0;             // touch and drag: finger index
    bool pressed = false;      // touch, mouse button, key
    bool emulated = false;     // a touch made from the mouse
    MouseButton button = MouseButton::None;
    int button_mask = 0;  // bit (button - 1) set for every held mouse button
    Key key = Key::None;
    bool echo = false;
    // When the platform saw the event, on the clocks::ticks_usec() timeline; 0 when the backend
    // cannot say (receivers then take the time they handle it). Events a slow frame delivers
    // together keep their own spacing through this.
    uint64_t time_usec = 0;

    static InputEvent touch(int index, glm::vec2 position, bool pressed);
    static InputEvent drag(int index, glm::vec2 position, glm::vec2 relative);
    static InputEvent mouse_button(MouseButton button, glm::vec2 position, bool pressed, int mask);
    static InputEvent mouse_motion(glm::vec2 position, glm::vec2 relative, int mask);
    static InputEvent key_event(Key key, bool pressed, bool echo = false);

    bool is_touch() const { return type == InputEventType::ScreenTouch || type == InputEventType::ScreenDrag; }
    bool is_key_press(Key k) const { return type == InputEventType::Key && key == k && pressed; }
    // True when this is a press (not an echo) of a key bound to the action.
    bool is_action_pressed(std::string_view action) const;
    bool is_action_released(std::string_view action) const;
    // "touch 0 press (120, 300)", for logs and test messages.
    std::string describe() const;
};

// The clocks::ticks_usec() time of an event the platform saw age_seconds ago (negative and
// absurd ages, from clocks that disagree, count as now); never 0, so it always reads as known.
uint64_t input_time_from_age(double age_seconds);

// The lower-case key name ("escape", "a", "7", "f5"), or "" for None.
std::string key_name(Key key);
// The key for a name, case-insensitive; nullopt for an unknown name.
std::optional<Key> key_from_name(std::string_view name);
