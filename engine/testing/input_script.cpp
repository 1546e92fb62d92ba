/*
 * Reads a plain-text input script into timed actions and plays them as input events while a clock
 * moves on. parse_input_script() splits the text into lines and words, checks each line with
 * parse_line() and sorts the result by time. InputScriptPlayer keeps the coming actions in
 * pending_, and advance() starts those that are due. Actions that last longer leave an entry in
 * swipes_ or releases_, which the same or a later advance() finishes. Positions stay viewport
 * fractions until an event is sent, while finger_at_ remembers the last pixels of a finger for
 * later drags and releases.
 */
#include "engine/testing/input_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"

namespace {

// Shared by taps and keys: both are let go this long after the action's own time.
constexpr double tap_hold_sec = 0.05;
constexpr double max_swipe_sec = 10.0;
// Inclusive, so there are ten fingers. The message in LineParser::finger() spells the range out.
constexpr int max_finger = 9;

// Runs of blanks never give empty words. Carriage returns count as blanks, so in a file with CRLF
// line ends the last word is "release" and not "release" plus a stray character that verb_from()
// would not know.
std::vector<std::string> split_words(std::string_view line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) out.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// Takes the word only as a whole and only when finite, so "0.5s", "nan" and "inf" are refused
// before a range check sees them.
std::optional<double> to_number(const std::string& word) {
    if (word.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Reads arguments by their index in words and keeps the reason for a failure in error. It needs at
// least two words, or arg_count() would wrap round, and fraction() needs its index to exist;
// parse_line() checks both first.
struct LineParser {
    const std::vector<std::string>& words;
    std::string error;

    // words[0] is the time, words[1] the verb; arguments start at 2.
    size_t arg_count() const { return words.size() - 2; }

    bool fraction(size_t i, float& out) {
        const auto v = to_number(words[i]);
        if (!v || *v < 0.0 || *v > 1.0) {
            error = "'" + words[i] + "' is not a viewport fraction (0..1)";
            return false;
        }
        out = static_cast<float>(*v);
        return true;
    }

    bool finger(size_t i, int& out) {
        if (i >= words.size()) return true;  // optional, default 0
        const auto v = to_number(words[i]);
        // The floor test refuses "1.5", and the range is checked before the cast to int.
        if (!v || *v != std::floor(*v) || *v < 0 || *v > max_finger) {
            error = "'" + words[i] + "' is not a finger index (0..9)";
            return false;
        }
        out = static_cast<int>(*v);
        return true;
    }
};

// Names have to match exactly, lower case included.
std::optional<ScriptVerb> verb_from(const std::string& w) {
    static const std::pair<const char*, ScriptVerb> verbs[] = {
        {"tap", ScriptVerb::Tap},         {"swipe", ScriptVerb::Swipe},     {"press", ScriptVerb::Press},
        {"drag", ScriptVerb::Drag},       {"release", ScriptVerb::Release}, {"key", ScriptVerb::Key},
        {"keydown", ScriptVerb::KeyDown}, {"keyup", ScriptVerb::KeyUp},
    };
    for (const auto& [name, verb] : verbs) {
        if (w == name) return verb;
    }
    return std::nullopt;
}

// Parses one non-empty line into `a`; returns the reason when it is malformed.
std::string parse_line(const std::vector<std::string>& words, ScriptAction& a) {
    // On an error the action may be half filled, so the caller must drop it.
    const auto time = to_number(words[0]);
    if (!time || *time < 0.0) return "'" + words[0] + "' is not a time in seconds";
    a.time = *time;
    if (words.size() < 2) return "no action after the time";
    const auto verb = verb_from(words[1]);
    if (!verb) return "unknown action '" + words[1] + "'";
    a.verb = *verb;
    LineParser p{words, {}};
    const size_t n = p.arg_count();
    // The checks on p run left to right and stop at the first failure, which has set p.error; the
    // empty usage text passed below is therefore not what the reader sees.
    auto fail = [&](const char* usage) { return p.error.empty() ? std::string(usage) : p.error; };
    switch (a.verb) {
        case ScriptVerb::Tap:
        case ScriptVerb::Press:
        case ScriptVerb::Drag:
            // In "0.5 tap 0.5 0.5 1" n is 3: x and y are words 2 and 3, and the optional finger is
            // word 4.
            if (n < 2 || n > 3) return words[1] + " needs x y [finger]";
            if (!p.fraction(2, a.from.x) || !p.fraction(3, a.from.y) || !p.finger(4, a.finger)) return fail("");
            a.to = a.from;
            return {};
        case ScriptVerb::Swipe: {
            // In "1.0 swipe 0.2 0.7 0.8 0.3 0.25" n is 5: the points are words 2 to 5, the
            // duration is word 6 and the optional finger is word 7.
            if (n < 5 || n > 6) return "swipe needs x0 y0 x1 y1 seconds [finger]";
            if (!p.fraction(2, a.from.x) || !p.fraction(3, a.from.y) || !p.fraction(4, a.to.x) ||
                !p.fraction(5, a.to.y) || !p.finger(7, a.finger)) {
                return fail("");
            }
            const auto d = to_number(words[6]);
            // Zero has to be refused because advance() divides by the duration.
            if (!d || *d <= 0.0 || *d > max_swipe_sec) return "'" + words[6] + "' is not a swipe duration (0..10 s)";
            a.duration = *d;
            return {};
        }
        case ScriptVerb::Release:
            if (n > 1) return "release needs [finger]";
            if (!p.finger(2, a.finger)) return fail("");
            return {};
        case ScriptVerb::Key:
        case ScriptVerb::KeyDown:
        case ScriptVerb::KeyUp: {
            if (n != 1) return words[1] + " needs one key name";
            const auto key = key_from_name(words[2]);
            if (!key) return "unknown key '" + words[2] + "'";
            a.key = *key;
            return {};
        }
    }
    return "unknown action";
}

}  // namespace

ScriptParseResult parse_input_script(std::string_view text) {
    ScriptParseResult result;
    int line_no = 0;
    size_t pos = 0;
    // The <= lets an empty text or the empty piece after a final newline go through as one blank
    // line, which adds no action.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        // A comment can start anywhere in a line, even inside a word.
        const size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        const auto words = split_words(line);
        if (words.empty()) {
            if (end == text.size()) break;
            continue;
        }
        ScriptAction a;
        // Blank and comment lines are counted too, so the number matches the one an editor shows.
        a.line = line_no;
        const std::string why = parse_line(words, a);
        if (!why.empty()) {
            // A script is taken whole or not at all: the good lines before the bad one are dropped
            // as well.
            result.actions.clear();
            result.error_line = line_no;
            result.error = str_printf("line %d: %s", line_no, why.c_str());
            return result;
        }
        result.actions.push_back(a);
        if (end == text.size()) break;
    }
    // Lines may be written in any time order. The sort has to be stable so that a press and a drag
    // at the same time stay in that order.
    std::stable_sort(result.actions.begin(), result.actions.end(),
                     [](const ScriptAction& x, const ScriptAction& y) { return x.time < y.time; });
    return result;
}

// Goes through add(), so the list given need not be sorted.
InputScriptPlayer::InputScriptPlayer(std::vector<ScriptAction> actions) {
    for (const ScriptAction& a : actions) add(a);
}

// Searches only the part not yet played, which is sorted. An action whose time has already passed
// thus lands at next_ or later, never among the played ones, and goes out at the next advance().
void InputScriptPlayer::add(const ScriptAction& action) {
    auto at = std::upper_bound(pending_.begin() + static_cast<std::ptrdiff_t>(next_), pending_.end(), action.time,
                               [](double t, const ScriptAction& a) { return t < a.time; });
    pending_.insert(at, action);
}

bool InputScriptPlayer::is_finished() const {
    // Swipes and releases outlast their place in pending_, so all three lists have to be empty or
    // played. A finger still held by a plain press does not count as unfinished.
    return next_ >= pending_.size() && swipes_.empty() && releases_.empty();
}

void InputScriptPlayer::start(const ScriptAction& a, glm::vec2 viewport, const Emit& emit) {
    const glm::vec2 at = a.from * viewport;
    switch (a.verb) {
        case ScriptVerb::Tap:
            emit(InputEvent::touch(a.finger, at, true));
            finger_at_[a.finger] = at;
            // Counted from the action's time, not from the frame that played it: a tap at 1.0 is
            // due for release at 1.05. If that frame's time is already past 1.05, press and
            // release go out in the same advance().
            releases_.push_back({a.time + tap_hold_sec, a});
            break;
        case ScriptVerb::Press:
            emit(InputEvent::touch(a.finger, at, true));
            finger_at_[a.finger] = at;
            break;
        case ScriptVerb::Drag: {
            auto it = finger_at_.find(a.finger);
            // A finger with no known position drags from the target itself, so the relative
            // movement is zero.
            const glm::vec2 before = it == finger_at_.end() ? at : it->second;
            emit(InputEvent::drag(a.finger, at, at - before));
            finger_at_[a.finger] = at;
            break;
        }
        case ScriptVerb::Release: {
            auto it = finger_at_.find(a.finger);
            // A finger that has had no position yet is released at the viewport's top left corner.
            emit(InputEvent::touch(a.finger, it == finger_at_.end() ? glm::vec2(0.0f) : it->second, false));
            break;
        }
        case ScriptVerb::Swipe:
            emit(InputEvent::touch(a.finger, at, true));
            finger_at_[a.finger] = at;
            // The swipe remembers the press point, so its first drag is measured from there.
            swipes_.push_back({a, at});
            break;
        case ScriptVerb::Key:
            emit(InputEvent::key_event(a.key, true));
            releases_.push_back({a.time + tap_hold_sec, a});
            break;
        case ScriptVerb::KeyDown:
            emit(InputEvent::key_event(a.key, true));
            break;
        case ScriptVerb::KeyUp:
            emit(InputEvent::key_event(a.key, false));
            break;
    }
}

// The steps run in this order so that an action started now can also get its first drag or its
// release in the same call.
void InputScriptPlayer::advance(double now, glm::vec2 viewport, const Emit& emit) {
    while (next_ < pending_.size() && pending_[next_].time <= now) {
        // A copy, with next_ already moved on, so the action stays valid if emit adds input and
        // pending_ moves in memory.
        const ScriptAction a = pending_[next_++];
        start(a, viewport, emit);
    }
    // Played actions go: a run that keeps adding input (a soak of a hundred days) holds only
    // what is still to come. The prefix is cut once it is most of the list, so the moves stay
    // cheap when a whole script was given up front.
    if (next_ == pending_.size()) {
        pending_.clear();
        next_ = 0;
    } else if (next_ >= 64 && next_ * 2 >= pending_.size()) {
        // With 100 actions the cut comes once 64 are played and moves at most 36; with 1000 it
        // waits until 500 are played.
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(next_));
        next_ = 0;
    }
    // Running swipes: one drag a frame along the line, the release at the end point.
    for (size_t i = 0; i < swipes_.size();) {
        Swipe& s = swipes_[i];
        // A swipe from 1.0 lasting 0.25 is at t = 0.5 when now is 1.125. The clamp keeps a late
        // frame from running past the end point.
        const double t = std::clamp((now - s.action.time) / s.action.duration, 0.0, 1.0);
        const glm::vec2 at = (s.action.from + (s.action.to - s.action.from) * static_cast<float>(t)) * viewport;
        // No drag is sent without movement, so a swipe between two equal points gives only a press
        // and a release.
        if (t > 0.0 && at != s.last) {
            emit(InputEvent::drag(s.action.finger, at, at - s.last));
            s.last = at;
            finger_at_[s.action.finger] = at;
        }
        // The last drag has gone out above, so the finger is at the end point before it lifts. A
        // swipe shorter than a frame still gives press, drag and release.
        if (t >= 1.0) {
            emit(InputEvent::touch(s.action.finger, at, false));
            // The next swipe moves into slot i, so i stays as it is, and s must not be used after
            // this.
            swipes_.erase(swipes_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (size_t i = 0; i < releases_.size();) {
        const Release& r = releases_[i];
        // The list is not kept sorted by time, so an entry that is not yet due is stepped over and
        // the search goes on.
        if (r.time > now) {
            ++i;
            continue;
        }
        if (r.action.verb == ScriptVerb::Key) {
            emit(InputEvent::key_event(r.action.key, false));
        } else {
            // Only taps and keys are put in this list. A tap is let go where it was pressed,
            // worked out again from the current viewport.
            emit(InputEvent::touch(r.action.finger, r.action.from * viewport, false));
        }
        releases_.erase(releases_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
