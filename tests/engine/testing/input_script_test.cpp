// The input script is what the headless driver and scenario tests speak; a misread line
// would silently test something else, so every verb and every refusal is pinned here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/testing/input_script.h"

namespace {

// Keeps a copy of each event, so the checks can look at them after advance has returned.
struct Recorded {
    std::vector<InputEvent> events;
    InputScriptPlayer::Emit sink() {
        // The callback holds a pointer to this object, so the recorder must stay in place and
        // alive for as long as the callback is used.
        return [this](const InputEvent& e) { events.push_back(e); };
    }
};

}  // namespace

TEST(InputScript, ParsesEveryVerb) {
    const char* text =
        "# a comment line\n"
        "\n"
        "0.5 tap 0.5 0.25\n"
        "1.0 swipe 0.2 0.7 0.8 0.3 0.25 1   # finger 1\n"
        "2 press 0 1\n"
        "2.1 drag 1 0 2\n"
        "2.2 release 2\n"
        "3 key Escape\n"
        "3 keydown left\n"
        "3.5 keyup left";
    const ScriptParseResult r = parse_input_script(text);
    ASSERT_TRUE(r.ok()) << r.error;
    // Ten lines of text less the comment and the blank one. The last line has no newline at its
    // end and still counts.
    ASSERT_EQ(r.actions.size(), 8u);
    EXPECT_EQ(r.actions[0].verb, ScriptVerb::Tap);
    EXPECT_DOUBLE_EQ(r.actions[0].time, 0.5);
    EXPECT_FLOAT_EQ(r.actions[0].from.y, 0.25f);
    EXPECT_EQ(r.actions[0].line, 3);
    EXPECT_EQ(r.actions[1].verb, ScriptVerb::Swipe);
    EXPECT_FLOAT_EQ(r.actions[1].to.x, 0.8f);
    EXPECT_DOUBLE_EQ(r.actions[1].duration, 0.25);
    // The finger is the optional last number; the "# finger 1" behind it is cut off and not read
    // as more arguments.
    EXPECT_EQ(r.actions[1].finger, 1);
    EXPECT_EQ(r.actions[3].finger, 2);
    EXPECT_EQ(r.actions[4].verb, ScriptVerb::Release);
    EXPECT_EQ(r.actions[5].key, Key::Escape);
    EXPECT_EQ(r.actions[6].verb, ScriptVerb::KeyDown);
    // Written "left" in the script, while Escape above is capitalised: both spellings find their
    // key.
    EXPECT_EQ(r.actions[6].key, Key::Left);
}

// The sort must be stable. b and c share time 1 and stay as written, while a, written first, moves
// to the end. Without that, a press and a release given the same time could swap.
TEST(InputScript, SortsByTimeKeepingTheOrderOfEqualTimes) {
    const ScriptParseResult r = parse_input_script("2 key a\n1 key b\n1 key c\n");
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.actions.size(), 3u);
    EXPECT_EQ(key_name(r.actions[0].key), "b");
    EXPECT_EQ(key_name(r.actions[1].key), "c");
    EXPECT_EQ(key_name(r.actions[2].key), "a");
}

TEST(InputScript, RefusesMalformedLinesNamingTheLine) {
    struct Case {
        const char* text;
        int line;
        const char* reason;  // part of the message
    };
    // The line is the one at fault, not the count of actions so far: the poke row has two blank
    // lines first and reports 3. The nan row matters because ordering comparisons with NaN are
    // false, so a bare "less than zero" check would let it through as a time.
    const Case cases[] = {
        {"tap 0.5 0.5", 1, "not a time"},
        {"0.1 tap 0.5 0.5\n-1 tap 0.5 0.5", 2, "not a time"},
        {"0.1\n", 1, "no action"},
        {"\n\n0.1 poke 0.5 0.5", 3, "unknown action 'poke'"},
        {"0.1 tap 0.5", 1, "tap needs x y"},
        {"0.1 tap 0.5 0.5 1 2", 1, "tap needs x y"},
        {"0.1 tap 1.5 0.5", 1, "'1.5' is not a viewport fraction"},
        {"0.1 tap 0.5 abc", 1, "'abc' is not a viewport fraction"},
        {"0.1 tap 0.5 0.5 12", 1, "not a finger index"},
        {"0.1 tap 0.5 0.5 1.5", 1, "not a finger index"},
        {"0.1 swipe 0.1 0.1 0.9 0.9", 1, "swipe needs"},
        {"0.1 swipe 0.1 0.1 0.9 0.9 0", 1, "not a swipe duration"},
        {"0.1 swipe 0.1 0.1 0.9 0.9 11", 1, "not a swipe duration"},
        {"0.1 release 0 1", 1, "release needs"},
        {"0.1 key", 1, "needs one key name"},
        {"0.1 key hyperspace", 1, "unknown key 'hyperspace'"},
        {"nan tap 0.5 0.5", 1, "not a time"},
    };
    for (const Case& c : cases) {
        const ScriptParseResult r = parse_input_script(c.text);
        // An assert, since the next line dereferences error_line, which a successful parse has no
        // reason to fill.
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(*r.error_line, c.line) << c.text;
        EXPECT_NE(r.error.find("line " + std::to_string(c.line) + ":"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.text << " -> " << r.error;
        // One bad line refuses the whole script: the second row starts with a good tap, and even
        // that is not handed out.
        EXPECT_TRUE(r.actions.empty());
    }
}

TEST(InputScriptPlayer, SwipeIsAPressDragsAlongTheLineAndAReleaseAtTheEnd) {
    const ScriptParseResult r = parse_input_script("0.1 swipe 0.0 0.5 1.0 0.5 0.1\n");
    ASSERT_TRUE(r.ok());
    InputScriptPlayer player(r.actions);
    Recorded rec;
    const glm::vec2 viewport(200.0f, 100.0f);
    // advance takes the time since the start, not a delta. Twenty frames reach 0.33 s, well past
    // the swipe's end at 0.1 + 0.1 = 0.2 s.
    for (int frame = 1; frame <= 20; ++frame) player.advance(frame / 60.0, viewport, rec.sink());
    EXPECT_TRUE(player.is_finished());
    // A press, at least two drags and a release. The exact number of drags depends on the frame
    // rate and is left open; the check also keeps front() and back() off an empty vector.
    ASSERT_GE(rec.events.size(), 4u);
    EXPECT_EQ(rec.events.front().type, InputEventType::ScreenTouch);
    EXPECT_TRUE(rec.events.front().pressed);
    EXPECT_FLOAT_EQ(rec.events.front().position.x, 0.0f);
    // Script positions are fractions and events are in pixels: 0.5 of a height of 100 is 50.
    EXPECT_FLOAT_EQ(rec.events.front().position.y, 50.0f);
    float last_x = 0.0f;
    // Everything between the first and the last event must be a drag strictly further right than
    // the one before, so a repeated position fails too. Writing i + 1 < size avoids subtracting
    // from an unsigned number.
    for (size_t i = 1; i + 1 < rec.events.size(); ++i) {
        ASSERT_EQ(rec.events[i].type, InputEventType::ScreenDrag);
        EXPECT_GT(rec.events[i].position.x, last_x);
        last_x = rec.events[i].position.x;
    }
    const InputEvent& end = rec.events.back();
    EXPECT_EQ(end.type, InputEventType::ScreenTouch);
    EXPECT_FALSE(end.pressed);
    // The release sits on the end point itself, 1.0 * 200, and not where the last drag happened to
    // be.
    EXPECT_FLOAT_EQ(end.position.x, 200.0f);
}

TEST(InputScriptPlayer, TapsAndKeysReleaseAfterAShortHoldAndReleaseGoesWhereTheFingerWas) {
    const ScriptParseResult r =
        parse_input_script("0 tap 0.5 0.5\n0 key space\n0.2 press 0.1 0.1 3\n0.3 drag 0.4 0.2 3\n0.4 release 3\n");
    ASSERT_TRUE(r.ok());
    InputScriptPlayer player(r.actions);
    Recorded rec;
    const glm::vec2 viewport(100.0f, 100.0f);
    // An action due exactly now is played, so time 0 already brings both presses.
    player.advance(0.0, viewport, rec.sink());
    ASSERT_EQ(rec.events.size(), 2u);  // tap press and key press, nothing released yet
    // By 0.1 s both holds are over and the releases come in the order of the presses; the next
    // press is not due until 0.2.
    player.advance(0.1, viewport, rec.sink());
    ASSERT_EQ(rec.events.size(), 4u);
    EXPECT_EQ(rec.events[2].type, InputEventType::ScreenTouch);
    EXPECT_FALSE(rec.events[2].pressed);
    EXPECT_TRUE(rec.events[3].type == InputEventType::Key && !rec.events[3].pressed);
    // One long step over three due actions plays them all, in order: 4 + 3 = 7 events.
    player.advance(1.0, viewport, rec.sink());
    ASSERT_EQ(rec.events.size(), 7u);
    EXPECT_EQ(rec.events[5].type, InputEventType::ScreenDrag);
    // Relative movement is in pixels as well: (0.4 - 0.1) * 100 = 30.
    EXPECT_FLOAT_EQ(rec.events[5].relative.x, 30.0f);
    EXPECT_EQ(rec.events[6].index, 3);
    EXPECT_FALSE(rec.events[6].pressed);
    // The release line names a finger and no place, so the player has to remember the last drag:
    // 0.4 * 100 = 40.
    EXPECT_FLOAT_EQ(rec.events[6].position.x, 40.0f);
    EXPECT_TRUE(player.is_finished());
}

// A soak adds a swipe whenever the last one ended, for hours: what was played must not pile up,
// and a long script given up front sheds its played part as it goes, playing every action.
TEST(InputScriptPlayer, PlayedActionsAreDroppedSoEndlessInputStaysBounded) {
    const glm::vec2 viewport(100.0f, 100.0f);
    int presses = 0, releases = 0;
    const InputScriptPlayer::Emit count = [&](const InputEvent& e) {
        // The conditional picks one of the two counters itself, not its value, so the increment
        // lands in the right one. Drags are not counted.
        if (e.type == InputEventType::ScreenTouch) ++(e.pressed ? presses : releases);
    };
    {
        InputScriptPlayer player;
        size_t most = 0;
        int swipes = 0;
        // 60 * 600 frames are ten minutes of simulated time.
        for (int frame = 1; frame <= 60 * 600; ++frame) {
            const double now = frame / 60.0;
            // A player with no actions counts as finished, so the first frame adds the first
            // swipe. It is added before advance and due now, so it can start in the same frame.
            if (player.is_finished()) {
                player.add({.time = now, .verb = ScriptVerb::Swipe, .from = {0.2f, 0.5f}, .to = {0.8f, 0.5f},
                            .duration = 0.1});
                ++swipes;
            }
            player.advance(now, viewport, count);
            // Measured after each frame, so a pile that builds up and is cleared later would still
            // show.
            most = std::max(most, player.held_actions());
        }
        // A 0.1 s swipe takes 6 frames; even with two more before the next one, 36000 / 8 gives
        // 4500.
        EXPECT_GT(swipes, 4000);
        EXPECT_LE(most, 1u);
        EXPECT_EQ(presses, swipes);
        // The last swipe may still be under way when the loop stops, hence one release fewer.
        EXPECT_GE(releases, swipes - 1);
    }
    // The callback counts into these same variables, so they start again from zero for the second
    // player.
    presses = releases = 0;
    std::vector<ScriptAction> taps;
    for (int i = 0; i < 10000; ++i) taps.push_back({.time = i * 0.1, .verb = ScriptVerb::Tap, .from = {0.5f, 0.5f}});
    InputScriptPlayer player(taps);
    EXPECT_EQ(player.held_actions(), 10000u);
    for (int frame = 1; frame <= 60 * 500; ++frame) player.advance(frame / 60.0, viewport, count);
    // At 500 s the taps up to that time, one each 0.1 s, have been played. The extra 64 leaves
    // room for played ones that have not been dropped yet.
    EXPECT_LE(player.held_actions(), 5000u + 64u);  // half the taps are still to come
    // The last tap is due at 999.9 s, so running to 1001 s leaves time for its release.
    for (int frame = 60 * 500 + 1; frame <= 60 * 1001; ++frame) player.advance(frame / 60.0, viewport, count);
    EXPECT_TRUE(player.is_finished());
    EXPECT_EQ(player.held_actions(), 0u);
    // Exactly one press and one release per tap: dropping the played part neither skipped an
    // action nor played one twice.
    EXPECT_EQ(presses, 10000);
    EXPECT_EQ(releases, 10000);
}
