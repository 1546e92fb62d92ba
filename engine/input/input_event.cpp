/*
 * Builds input events, prints them, converts keys to and from names, and places an event's age on
 * the clock's timeline. The factories start from a default InputEvent and set the fields their
 * type uses, so time_usec stays 0 until the caller fills it in. The action tests ask
 * current_input_map(), so their answers follow the bindings of the registered Input. key_name()
 * and key_from_name() read one table, so an entry added there works in both directions.
 */
#include "engine/input/input_event.h"

#include <algorithm>
#include <cctype>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/input/input.h"

namespace {

struct NamedKey {
    Key key;
    const char* name;
};

// Names must be lower case, because key_from_name() lowers its input before comparing. Letters and
// digits are absent since their codes convert directly.
constexpr NamedKey named_keys[] = {
    {Key::Escape, "escape"}, {Key::Enter, "enter"},   {Key::Space, "space"}, {Key::Tab, "tab"},
    {Key::Backspace, "backspace"}, {Key::Left, "left"}, {Key::Right, "right"}, {Key::Up, "up"},
    {Key::Down, "down"},     {Key::Shift, "shift"},   {Key::Ctrl, "ctrl"},   {Key::Alt, "alt"},
    {Key::Back, "back"},     {Key::F1, "f1"},         {Key::F2, "f2"},       {Key::F3, "f3"},
    {Key::F4, "f4"},         {Key::F5, "f5"},         {Key::F6, "f6"},       {Key::F7, "f7"},
    {Key::F8, "f8"},         {Key::F9, "f9"},         {Key::F10, "f10"},     {Key::F11, "f11"},
    {Key::F12, "f12"},
};

}  // namespace

uint64_t input_time_from_age(double age_seconds) {
    const uint64_t now = clocks::ticks_usec();
    // A queue older than a few seconds means the two clocks disagree, not a real delay.
    const double age = age_seconds > 0.0 && age_seconds < 5.0 ? age_seconds : 0.0;
    // Limited to now so the unsigned subtraction cannot wrap: with now at 200000 and an age of 0.5
    // s (500000 µs), back is 200000 and the result is 1. The cast is in range because age is below
    // 5 here; a NaN fails both comparisons above and becomes 0.
    const uint64_t back = std::min(now, static_cast<uint64_t>(age * 1e6));
    return std::max<uint64_t>(now - back, 1);
}

InputEvent InputEvent::touch(int index, glm::vec2 position, bool pressed) {
    InputEvent e;
    e.type = InputEventType::ScreenTouch;
    e.index = index;
    e.position = position;
    e.pressed = pressed;
    return e;
}

InputEvent InputEvent::drag(int index, glm::vec2 position, glm::vec2 relative) {
    InputEvent e;
    e.type = InputEventType::ScreenDrag;
    e.index = index;
    e.position = position;
    e.relative = relative;
    // A drag exists only while the finger is down, so it reads as pressed.
    e.pressed = true;
    return e;
}

InputEvent InputEvent::mouse_button(MouseButton button, glm::vec2 position, bool pressed, int mask) {
    InputEvent e;
    e.type = InputEventType::MouseButton;
    e.button = button;
    e.position = position;
    e.pressed = pressed;
    e.button_mask = mask;
    return e;
}

InputEvent InputEvent::mouse_motion(glm::vec2 position, glm::vec2 relative, int mask) {
    InputEvent e;
    e.type = InputEventType::MouseMotion;
    e.position = position;
    e.relative = relative;
    e.button_mask = mask;
    return e;
}

InputEvent InputEvent::key_event(Key key, bool pressed, bool echo) {
    InputEvent e;
    e.type = InputEventType::Key;
    e.key = key;
    e.pressed = pressed;
    e.echo = echo;
    return e;
}

bool InputEvent::is_action_pressed(std::string_view action) const {
    // Judges this one event, not the held state that Input::is_action_pressed() reports. An
    // unknown action has no keys and gives false.
    return type == InputEventType::Key && pressed && !echo && current_input_map().event_is_action(*this, action);
}

bool InputEvent::is_action_released(std::string_view action) const {
    return type == InputEventType::Key && !pressed && current_input_map().event_is_action(*this, action);
}

std::string InputEvent::describe() const {
    switch (type) {
        case InputEventType::ScreenTouch:
            return str_printf("touch %d %s (%.0f, %.0f)%s", index, pressed ? "press" : "release", position.x,
                              position.y, emulated ? " emulated" : "");
        case InputEventType::ScreenDrag:
            return str_printf("drag %d (%.0f, %.0f)", index, position.x, position.y);
        case InputEventType::MouseButton:
            return str_printf("mouse %d %s (%.0f, %.0f)", static_cast<int>(button), pressed ? "press" : "release",
                              position.x, position.y);
        case InputEventType::MouseMotion:
            return str_printf("motion (%.0f, %.0f)", position.x, position.y);
        case InputEventType::Key:
            // The temporary string from key_name() lives until the full expression ends, so its
            // c_str() is valid during the call. A key without a name prints as an empty one.
            return str_printf("key %s %s", key_name(key).c_str(), pressed ? "press" : "release");
    }
    // Reached only when type holds a value outside the enum.
    return "?";
}

std::string key_name(Key key) {
    const int code = static_cast<int>(key);
    // The range test comes before the cast to char, since the named keys start at 0x1000 and would
    // be truncated.
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) {
        return std::string(1, static_cast<char>(std::tolower(code)));
    }
    for (const NamedKey& k : named_keys) {
        if (k.key == key) return k.name;
    }
    return "";
}

std::optional<Key> key_from_name(std::string_view name) {
    std::string lower;
    // std::tolower() is undefined for negative values other than EOF, which a plain char above
    // 0x7F can be; hence the unsigned cast.
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.size() == 1) {
        const char c = lower[0];
        // Key stores capitals, so 'q' becomes 113 - 97 + 65 = 81, 'Q'.
        if (c >= 'a' && c <= 'z') return static_cast<Key>(c - 'a' + 'A');
        if (c >= '0' && c <= '9') return static_cast<Key>(c);
    }
    // Accepted as input only: key_name() answers "escape" and "enter" for these keys.
    if (lower == "esc") return Key::Escape;
    if (lower == "return") return Key::Enter;
    for (const NamedKey& k : named_keys) {
        if (lower == k.name) return k.key;
    }
    return std::nullopt;
}
