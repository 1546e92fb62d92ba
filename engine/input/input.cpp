/*
 * Keeps what is held now and turns key presses into named actions. parse_event() updates the held
 * state first and then calls route(), so a receiver that queries this object finds the event
 * already applied. A left-button event may then pass through parse_event() once more as an
 * emulated touch, after the mouse event itself was routed. Just-pressed actions gather in a set
 * until end_frame() empties it, so that call has to come after the frame's queries.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/platform/engine_services.h"

namespace {

// Works for 'A'..'Z' and '0'..'9', whose Key values are their ASCII codes; a lower-case letter
// would match no key.
constexpr Key letter(char c) { return static_cast<Key>(c); }

}  // namespace

InputMap::InputMap() {
    bind("ui_cancel", Key::Escape);
    bind("ui_cancel", Key::Back);
    bind("ui_accept", Key::Enter);
    bind("ui_accept", Key::Space);
    bind("ui_left", Key::Left);
    bind("ui_left", letter('A'));
    bind("ui_right", Key::Right);
    bind("ui_right", letter('D'));
}

void InputMap::add_action(std::string_view action) {
    if (!has_action(action)) actions_.emplace(std::string(action), std::vector<Key>{});
}

void InputMap::bind(std::string_view action, Key key) {
    add_action(action);
    // add_action() has just made sure the entry exists, so the result of find() needs no check.
    // Binding the same key twice leaves one entry.
    auto& keys = actions_.find(action)->second;
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

bool InputMap::has_action(std::string_view action) const { return actions_.find(action) != actions_.end(); }

bool InputMap::event_is_action(const InputEvent& e, std::string_view action) const {
    if (e.type != InputEventType::Key) return false;
    const auto& keys = keys_of(action);
    return std::find(keys.begin(), keys.end(), e.key) != keys.end();
}

std::vector<std::string> InputMap::actions_of(Key key) const {
    std::vector<std::string> out;
    for (const auto& [name, keys] : actions_) {
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) out.push_back(name);
    }
    return out;
}

const std::vector<Key>& InputMap::keys_of(std::string_view action) const {
    // Static, so the reference returned for an unknown action stays valid after the call; callers
    // then loop over nothing.
    static const std::vector<Key> none;
    auto it = actions_.find(action);
    return it == actions_.end() ? none : it->second;
}

const InputMap& current_input_map() {
    static const InputMap built_in;
    const Input* input = engine_services().input;
    return input ? input->get_input_map() : built_in;
}

Input::Input() = default;

void Input::parse_event(const InputEvent& e) {
    switch (e.type) {
        case InputEventType::Key:
            if (e.pressed) {
                // Only the change from up to down counts, so this test must come before the insert
                // below, which would make the key look held already.
                if (!e.echo && keys_.count(e.key) == 0) {
                    for (const std::string& action : map_.actions_of(e.key)) just_pressed_.insert(action);
                }
                keys_.insert(e.key);
            } else {
                // just_pressed_ is left alone, so a key pressed and released within one frame
                // still reports its action as just pressed.
                keys_.erase(e.key);
            }
            break;
        case InputEventType::ScreenTouch:
            if (e.pressed) {
                touches_[e.index] = e.position;
            } else {
                touches_.erase(e.index);
            }
            break;
        case InputEventType::ScreenDrag:
            // A drag of a finger that is not down must not create a touch; the event is still
            // routed.
            if (touches_.count(e.index)) touches_[e.index] = e.position;
            break;
        case InputEventType::MouseButton: {
            mouse_position_ = e.position;
            const int bit = 1 << (static_cast<int>(e.button) - 1);
            mouse_mask_ = e.pressed ? (mouse_mask_ | bit) : (mouse_mask_ & ~bit);
            break;
        }
        case InputEventType::MouseMotion:
            mouse_position_ = e.position;
            // The whole mask is replaced, so a motion event also corrects the state after a lost
            // button event.
            mouse_mask_ = e.button_mask;
            break;
    }
    route(e);

    if (!emulate_touch_ || e.emulated) return;
    if (e.type == InputEventType::MouseButton && e.button == MouseButton::Left) {
        // A second press without a release (a lost event) is not a second finger.
        if (e.pressed == is_touch_pressed(0)) return;
        InputEvent t = InputEvent::touch(0, e.position, e.pressed);
        t.emulated = true;
        t.time_usec = e.time_usec;
        parse_event(t);
    } else if (e.type == InputEventType::MouseMotion && (e.button_mask & 1) && is_touch_pressed(0)) {
        InputEvent d = InputEvent::drag(0, e.position, e.relative);
        d.emulated = true;
        d.time_usec = e.time_usec;
        parse_event(d);
    }
}

void Input::route(const InputEvent& e) {
    if (listener_) listener_(e);
    event_received.emit(e);
    if (router_) router_(e);
}

bool Input::is_action_pressed(std::string_view action) const {
    for (Key k : map_.keys_of(action)) {
        if (is_key_pressed(k)) return true;
    }
    return false;
}

bool Input::is_action_just_pressed(std::string_view action) const {
    return just_pressed_.find(action) != just_pressed_.end();
}

void Input::set_sensors(glm::vec3 gravity, glm::vec3 accelerometer) {
    gravity_ = gravity;
    accelerometer_ = accelerometer;
}

void Input::vibrate_handheld(int msec) {
    // Zero and negative times never reach the hook, and longer ones are cut: 8000 becomes 5000.
    if (msec <= 0 || !vibrate_) return;
    vibrate_(std::min(msec, 5000));
}

void Input::release_all() {
    // Releases are delivered, so a swipe in progress ends instead of hanging.
    const std::vector<Key> keys(keys_.begin(), keys_.end());
    for (Key k : keys) parse_event(InputEvent::key_event(k, false));
    std::vector<std::pair<int, glm::vec2>> touches(touches_.begin(), touches_.end());
    for (const auto& [index, pos] : touches) {
        InputEvent t = InputEvent::touch(index, pos, false);
        parse_event(t);
    }
    // Mouse buttons are cleared directly, with no release event. Clearing touches_ as well removes
    // any finger a receiver put down during the loop above.
    mouse_mask_ = 0;
    touches_.clear();
}
