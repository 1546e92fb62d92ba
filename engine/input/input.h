// input.h: the app-wide input object. It keeps what is held now (keys, fingers, mouse
// buttons), the named actions and their keys, the motion sensors and the vibration hook,
// and hands every event to the tree.
// The App creates one and registers it in engine_services(); backends call parse_event()
// from their event poll, at the start of a frame, on the main thread. Routing: each event is
// emitted on `event_received`, then offered to the tree's nodes (InputRouter); a node marks
// it handled with set_input_handled() and later nodes do not see it.
// Sensors are in m/s² in the device's frame (x right, y up, z out of the screen); a desktop
// has none and reads zero. Vibration is in milliseconds; only the web backend acts on it.
#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/signal.h"
#include "engine/input/input_event.h"

// Named actions and the keys that trigger them. Starts with the built-in ones:
// `ui_cancel` (Escape, the phone's back), `ui_accept` (Enter, Space), `ui_left`/`ui_right`
// (arrows, A/D).
class InputMap {
public:
    InputMap();
    void add_action(std::string_view action);
    void bind(std::string_view action, Key key);
    bool has_action(std::string_view action) const;
    bool event_is_action(const InputEvent& e, std::string_view action) const;
    const std::vector<Key>& keys_of(std::string_view action) const;
    std::vector<std::string> actions_of(Key key) const;

private:
    std::map<std::string, std::vector<Key>, std::less<>> actions_;
};

// The map the app's Input uses, or the built-in one when no app runs (tests of one node).
const InputMap& current_input_map();

class Input {
public:
    using EventHook = std::function<void(const InputEvent&)>;
    using VibrateHook = std::function<void(int msec)>;

    Input();

    // Main thread, from the backend's poll. Updates the held state, makes emulated
    // touches from the left mouse button when that is on, then routes the event(s).
    void parse_event(const InputEvent& e);
    // Where routed events go (the App points this at the tree); without one they stop here.
    void set_router(EventHook router) { router_ = std::move(router); }
    // Every event after the held state is updated and before the tree sees it.
    void set_event_listener(EventHook listener) { listener_ = std::move(listener); }
    // The same moment, for any number of listeners (the sound bank's unlock): every event,
    // whether or not a node handles it later.
    Signal<InputEvent> event_received;

    // Emulated touches: the left mouse button acts as finger 0 (on by default, like a phone).
    void set_emulate_touch_from_mouse(bool on) { emulate_touch_ = on; }
    bool is_emulating_touch_from_mouse() const { return emulate_touch_; }

    bool is_key_pressed(Key key) const { return keys_.count(key) > 0; }
    bool is_action_pressed(std::string_view action) const;
    // True during the frame in which the action's key went down (cleared by end_frame()).
    bool is_action_just_pressed(std::string_view action) const;
    bool is_mouse_button_pressed(MouseButton b) const { return (mouse_mask_ >> (static_cast<int>(b) - 1)) & 1; }
    int get_mouse_button_mask() const { return mouse_mask_; }
    glm::vec2 get_mouse_position() const { return mouse_position_; }
    bool is_touch_pressed(int index) const { return touches_.count(index) > 0; }
    int get_touch_count() const { return static_cast<int>(touches_.size()); }

    InputMap& get_input_map() { return map_; }
    const InputMap& get_input_map() const { return map_; }

    // Sensors, m/s². The gravity sensor reads zero where the device has none; callers fall
    // back to the accelerometer (which includes gravity).
    glm::vec3 get_gravity() const { return gravity_; }
    glm::vec3 get_accelerometer() const { return accelerometer_; }
    void set_sensors(glm::vec3 gravity, glm::vec3 accelerometer);

    // Vibrates the handheld for msec milliseconds (clamped to 0..5000); no-op without a hook.
    void vibrate_handheld(int msec);
    void set_vibrate_hook(VibrateHook hook) { vibrate_ = std::move(hook); }

    // Drops every held key, finger and button (focus lost: their releases will not come).
    void release_all();
    // End of frame: clears the just-pressed actions.
    void end_frame() { just_pressed_.clear(); }

private:
    void route(const InputEvent& e);

    InputMap map_;
    std::set<Key> keys_;
    std::set<std::string, std::less<>> just_pressed_;
    std::map<int, glm::vec2> touches_;
    int mouse_mask_ = 0;
    glm::vec2 mouse_position_{0.0f};
    bool emulate_touch_ = true;
    glm::vec3 gravity_{0.0f};
    glm::vec3 accelerometer_{0.0f};
    EventHook router_;
    EventHook listener_;
    VibrateHook vibrate_;
};
