/*
 * Keeps one constant table of flag names and texts, and answers from it both what the help prints
 * and which words are refused, so the two cannot drift apart. At start-up `wants_help` sees the
 * whole command line before the driver parses it, while `unknown_flag` later gets just the words
 * the driver left over. Nothing here keeps state between calls.
 */
#include "game/main/command_line.h"

#include <cctype>
#include <string_view>

#include "engine/testing/headless_driver.h"

namespace {

// `name` is compared as a whole word and `what` is printed as it stands, so a flag's value is
// described inside the text ("N: ...") and is not checked here.
struct Flag {
    const char* name;
    const char* what;
};

// Every flag the game reads, with what it does.
constexpr Flag GAME_FLAGS[] = {
    {"--hitch", "frame-time diagnostics (HITCHMARK lines in the log)"},
    {"--prewarm", "the warm-up also without a display (headless and offscreen runs)"},
    {"--radiotest", "the street radios' test log"},
    {"--script", "a scripted run: usage statistics off (also -s, or a script file's name)"},
    {"-s", "as --script"},
    {"--director-day", "N: a story day walked by the director alone, no input"},
    {"--fork-label", "ID=TEXT: with --director-day, the sign of a fork's path"},
    {"--walk-speed", "X: with --director-day, walk at X m/s without slow-downs"},
    {"--street-preview", "the street alone under the day's sky"},
    {"--progress", "T: with --street-preview, the day's light 0..1"},
    {"--theme", "NAME: with --street-preview, the street's theme"},
    {"--village", "NODE: with --street-preview, a village junction of the map"},
    {"--arm", "STREET: with --village, the street looked along"},
    {"--stand", "M: with --village, metres off the junction"},
    {"--npc-gallery", "[KIND]: the neighbours, all or one kind on both sides"},
    {"--encounter-preview", "[ID]: one meeting's dialogue at its answers, before its neighbour"},
    {"--hud-preview", "MODE: the HUD over a walked day with scripted events"},
    {"--stick-preview", "the hands and the stick with one scripted swing"},
    {"--break-at", "S: with --stick-preview, the stick snaps then"},
    {"--swing-at", "S: with --stick-preview, the swing's start"},
    {"--swipe", "with --stick-preview, the swing's screen stroke"},
    {"--lefty", "with --stick-preview, the left hand"},
    {"--stub", "with --stick-preview, a stub"},
    {"--taped", "with --stick-preview, a taped stick"},
    {"--page-preview", "PAGE: one menu page over the street (title, quit, day_over, daily, pause, shed_shop, ...)"},
    {"--map-preview", "KIND: the village map page (profile, preview, day) or the minimap, over a sample route"},
    {"--settings-preview", "VIEW [N]: the settings page on one view"},
    {"--sound-preview", "SCENE LINE: a sound scene entered and one line said"},
    {"--grass-preview", "a walk whose swings mow the verge"},
    {"--card-gallery", "the cards, plates, skill buttons, faces and speech bubbles"},
    {"--face-gallery", "the hero's faces"},
    {"--evening-preview", "the evening after a story day with finds, sticks and points"},
    {"--evening-page", "N: with --evening-preview, the page 0..4 shown"},
    {"--ui-gallery", "the interface layer's example page"},
    {"--widget-gallery", "the game's interface kit on one page"},
    {"--plant-gallery", "a row of plain stalks, whole, cut and cracked"},
    {"--fx-preview", "every burst kind and two floating words"},
    {"--strike-preview", "a swing's flashes and the lens jokes"},
    {"--cut-preview", "a cut nettle and dandelions"},
    {"--help", "this text (also -h)"},
};

// The empty test comes first because the next one reads `a[0]`. "-0.5" and "-.5" pass by their
// second character; a lone "-" has none and counts as a flag. The cast matters because `isdigit`
// is undefined for negative `char` values, which UTF-8 bytes can be.
bool is_value(std::string_view a) {
    if (a.empty() || a[0] != '-' || a == "--") return true;
    // A negative number is a value: "-0.5", "-3".
    return a.size() > 1 && (std::isdigit(static_cast<unsigned char>(a[1])) || a[1] == '.');
}

}  // namespace

// Position does not matter: "--theme --help" asks for help too, even though the word stands where
// a value would.
bool CommandLine::wants_help(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

std::string CommandLine::usage() {
    std::string out = "Бурьянобой: buryanoboy [driver flags] [game flags]\n\nDriver flags:\n";
    out += driver_usage();
    out += "\nGame flags:\n";
    for (const Flag& f : GAME_FLAGS) {
        std::string name = f.name;
        // Pads short names to a 20-character column. The longest name now, "--encounter-preview",
        // has 19, so one space remains; a name of 20 or more would run straight into its text.
        if (name.size() < 20) name.resize(20, ' ');
        out += "  " + name + f.what + "\n";
    }
    return out;
}

// Words are judged one by one, without pairing values to flags. "--walk-speed -0.5" passes, but
// "--walk-speed=2" is returned as unknown because the match is exact.
std::optional<std::string> CommandLine::unknown_flag(const std::vector<std::string>& user_args) {
    for (const std::string& a : user_args) {
        if (is_value(a)) continue;
        bool known = false;
        for (const Flag& f : GAME_FLAGS) known = known || a == f.name;
        if (!known) return a;
    }
    return std::nullopt;
}
