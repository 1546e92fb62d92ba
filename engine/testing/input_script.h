// input_script.h: timed input for headless runs and scenario tests: touches, swipes, taps
// and keys, from a plain-text script or added by code, played into the Input object as
// the simulated clock passes each action's time.
//
// Script format, one action a line; '#' starts a comment; blank lines are skipped.
// Times are seconds from the start of the run; positions are fractions of the viewport
// (0..1, x right, y down); finger indices are 0..9 and default to 0.
//   0.5  tap 0.5 0.5 [finger]              press, then release 0.05 s later
//   1.0  swipe 0.2 0.7 0.8 0.3 0.25 [finger] press at the first point, drag each frame, release
//                                           at the second point after the duration (0 < d <= 10 s)
//   2.0  press 0.5 0.5 [finger]
//   2.1  drag 0.6 0.5 [finger]
//   2.2  release [finger]                  where that finger last was
//   3.0  key escape                        press, then release 0.05 s later
//   3.0  keydown left / keyup left
// Actions are played in time order; equal times keep the script's order.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/input_event.h"

enum class ScriptVerb { Tap, Swipe, Press, Drag, Release, Key, KeyDown, KeyUp };

struct ScriptAction {
    double time = 0.0;  // seconds
    ScriptVerb verb = ScriptVerb::Tap;
    glm::vec2 from{0.0f};  // viewport fractions
    glm::vec2 to{0.0f};
    double duration = 0.0;  // swipe only, seconds
    int finger = 0;
    Key key = Key::None;
    int line = 0;  // 1-based line of the script; 0 when added by code
};

struct ScriptParseResult {
    std::vector<ScriptAction> actions;
    // Set on the first malformed line: "line 3: swipe needs 5 numbers ..." for the message.
    std::optional<int> error_line;
    std::string error;

    bool ok() const { return !error_line.has_value(); }
};

// Parses a whole script; stops at the first malformed line and says which.
ScriptParseResult parse_input_script(std::string_view text);

// Plays actions into an event sink as time passes. Positions become pixels of the
// viewport given at each advance, so a resize between actions is followed.
class InputScriptPlayer {
public:
    using Emit = std::function<void(const InputEvent&)>;

    InputScriptPlayer() = default;
    explicit InputScriptPlayer(std::vector<ScriptAction> actions);

    // Adds an action (kept in time order after those with an equal time).
    void add(const ScriptAction& action);
    // Sends every event due at or before `now` (seconds), then the in-between drags of
    // running swipes.
    void advance(double now, glm::vec2 viewport, const Emit& emit);
    // Nothing left to send: every action played and every swipe ended.
    bool is_finished() const;
    // Actions held, the ones not yet played and any played ones not yet dropped.
    size_t held_actions() const { return pending_.size(); }

private:
    struct Swipe {
        ScriptAction action;
        glm::vec2 last{0.0f};
    };
    struct Release {
        double time;
        ScriptAction action;  // the tap or key that still has to be let go
    };

    void start(const ScriptAction& a, glm::vec2 viewport, const Emit& emit);

    std::vector<ScriptAction> pending_;  // sorted by time
    size_t next_ = 0;
    std::vector<Swipe> swipes_;
    std::vector<Release> releases_;
    std::map<int, glm::vec2> finger_at_;  // pixels
};
