// The data checker names each disagreement between the map and the day table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <set>

#include "engine/core/log.h"
#include "tests/game/run/village_fixture.h"
#include "tests/support/test_support.h"
#include "tools/check_data/data_checks.h"

namespace {

// Looks for a part of a message, so a test can pin the telling words without fixing the full
// sentence or its place in the list.
bool mentions(const std::vector<std::string>& lines, const std::string& needle) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

}  // namespace

TEST(DataChecks, NamesAStreetWithMoreRiverNearItThanTheGrassKeepsOutOf) {
    // A comb: eight river streets just north of one long street, their waters apart, so none
    // joins the next.
    OrderedDict nodes = {{"a", {{"x", 0}, {"y", 0}}}, {"b", {{"x", 688}, {"y", 0}}}};
    OrderedDict streets = OrderedDict::array({{{"id", "spine"}, {"from", "a"}, {"to", "b"}}});
    // The river streets stand 96 apart at x = 0 to 672, within the spine's 0 to 688, and run from
    // y = -20 to -68. Each starts at a node of its own and not on the spine.
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        nodes["t" + n] = {{"x", 96 * i}, {"y", -20}};
        nodes["u" + n] = {{"x", 96 * i}, {"y", -68}};
        streets.push_back({{"id", "r" + n}, {"from", "t" + n}, {"to", "u" + n}, {"theme", "river"}});
    }
    LogCapture log;
    const VillageMap m = VillageMap::from_json(
        {{"nodes", nodes}, {"streets", streets}, {"home", {{"street", "spine"}, {"at", 72}}}});
    EXPECT_TRUE(mentions(check_village(m), "street spine has 8 pieces of river water near it"));
    // The counterexample: an ordinary village must not set off this check.
    EXPECT_FALSE(mentions(check_village(lattice_village()), "pieces of river water"));
}

TEST(DataChecks, NamesEachProblemOfAMapAndATable) {
    OrderedDict j = lattice_village_json();
    // One street with a theme nobody knows is added to a sound lattice. The map still loads, so it
    // is the checker that has to name the theme.
    j["streets"].push_back({{"id", "odd"}, {"from", "n0_0"}, {"to", "n0_-48"}, {"theme", "swamp"}});
    LogCapture log;
    const VillageMap m = VillageMap::from_json(j);
    const std::vector<std::string> village = check_village(m);
    EXPECT_TRUE(mentions(village, "unknown theme swamp"));
    EXPECT_TRUE(mentions(village, "no street has the landmark boiler"));
    EXPECT_TRUE(mentions(village, "the boss street has no place boiler"));
    EXPECT_FALSE(mentions(village, "«ул. Ленина»")) << "the lattice has its side street";

    // The table asks for a neighbour and a theme that the map has nowhere, but does give a path
    // for houses, so that complaint must stay away.
    const OrderedDict days = {
        {"paths", {{"houses", OrderedDict::object()}}},
        {"days", {{{"village", true}, {"stretches", 4}, {"encounters", {"grandpa"}}, {"route_wants", {"swamp2"}}}}}};
    const std::vector<std::string> table = check_days_against_village(days, m);
    EXPECT_TRUE(mentions(table, "day 1: encounter grandpa is met on no street"));
    EXPECT_TRUE(mentions(table, "day 1: wished theme swamp2 is on no street"));
    EXPECT_FALSE(mentions(table, "no path for the map's way houses"));

    // The encounter list holds the kiosk alone, while the day table above asks for grandpa.
    const OrderedDict encounters = {{"encounters", OrderedDict::array({{{"id", "kiosk"}, {"npc", "kiosk"}}})}};
    EXPECT_TRUE(mentions(check_encounters(days, encounters), "no encounter grandpa"));
}

TEST(DataChecks, NamesEachProblemOfTheEncounters) {
    // Two small builders: line makes a valid spoken line with the given id, and one wraps it in an
    // array, as the pools expect.
    const auto line = [](const std::string& id) { return OrderedDict{{"id", id}, {"text", "Строка."}}; };
    const auto one = [&](const std::string& id) { return OrderedDict::array({line(id)}); };
    // Planted here: a talk that uses a line it lacks, a drink at the wrong price, an answer with
    // an unknown outcome and a cost of -1, a greeting whose id belongs to the shared lines, and a
    // hail that repeats the talk's k_t. A cost below zero does not count as a free answer.
    const OrderedDict kiosk = {
        {"id", "kiosk"},
        {"npc", "kiosk"},
        {"talks", OrderedDict::array({{{"say", OrderedDict::array({line("k_t"), {{"use", "k_missing"}}})}}})},
        {"choices", OrderedDict::array({{{"id", "soda"}, {"text", "Газировку"}, {"outcome", "buy_soda"}, {"cost", 2}},
                                        {{"id", "odd"}, {"text", "Ну"}, {"outcome", "fly_away"}, {"cost", -1}}})},
        {"greets", one("day_start_1")},
        {"hails", one("k_t")},
        {"byes", one("k_b")}};
    // The farewell is named kiosk_c_soda although no kiosk line is written with that id: an
    // answer's spoken line is named from the encounter, "_c_" and the answer, so the two collide.
    // There are wins but no fails, and the answer without a cost counts as free.
    const OrderedDict garden = {{"id", "garden"},
                                {"npc", "gardener"},
                                {"lines", one("g_t")},
                                {"choices", OrderedDict::array({{{"id", "no"}, {"text", "Нет"}}})},
                                {"greets", one("g_g")},
                                {"hails", one("g_h")},
                                {"byes", one("kiosk_c_soda")},
                                {"wins", one("g_w")}};
    // Here grandpa is asked for through fixed_encounters, another place where the day table can
    // name an encounter.
    const OrderedDict days = {{"days", OrderedDict::array({{{"fixed_encounters", {{"1", "grandpa"}}}}})}};
    const OrderedDict lines = {{"day_start", OrderedDict::array({line("day_start_1")})}};
    // The file check says that recordings exist for names with k_t and for nothing else, so k_b is
    // reported and k_t is not.
    const std::vector<std::string> out = check_encounters(
        days, {{"encounters", OrderedDict::array({kiosk, garden, {{"npc", "dog"}}, {{"id", "geese"}, {"npc", "geese"}}})}},
        lines, [](const std::string& p) { return p.find("k_t") != std::string::npos; });
    const char* expected[] = {
        "kiosk: answer soda costs 2, but the drink costs 3",
        "kiosk: answer odd has the unknown outcome fly_away",
        "kiosk: answer odd costs less than nothing",
        "encounter kiosk has no answer that costs nothing",
        "kiosk: talks uses k_missing, which its lines lack",
        "kiosk: the line day_start_1 of greets repeats an id of data/lines_1985.json",
        "kiosk: the line k_t of",
        "garden: the line kiosk_c_soda of byes repeats an id of encounter kiosk",
        "garden: the neighbour kind gardener is no Npc kind",
        "encounter garden has no fails for its street event",
        "line k_b has no recording audio/vo/1985/k_b.ogg",
        "a record without an id",
        "no encounter grandpa named by the day table",
    };
    for (const char* e : expected) EXPECT_TRUE(mentions(out, e)) << e;
    // The remaining checks are for false alarms: correct parts of the same data must not be named.
    EXPECT_FALSE(mentions(out, "garden has no answer that costs nothing")) << "no cost is free";
    EXPECT_FALSE(mentions(out, "garden has no talk")) << "its own lines are its talk";
    EXPECT_FALSE(mentions(out, "geese")) << "the geese have no talk";
    EXPECT_FALSE(mentions(out, "k_t has no recording"));

    // The right key with the wrong shape, an object in place of an array, gets a message of its
    // own.
    EXPECT_TRUE(mentions(check_encounters(days, {{"encounters", OrderedDict::object()}}), "not an object with an array"));
    EXPECT_TRUE(check_encounters(days, OrderedDict()).empty()) << "an absent file is not checked";
}

TEST(DataChecks, NamesEachProblemOfTheSoundManifest) {
    OrderedDict sounds = OrderedDict::object();
    // Start from a manifest where every sound the game plays has a valid looped entry, so that the
    // complaints come from the four entries changed below.
    for (const std::string& name : game_sounds()) sounds[name] = {{"n", 1}, {"loop", true}};
    sounds.erase("gunshot");
    // Three variants are promised and the files below hold the first and the third, so just coin_2
    // is missing. Radio is a known bus.
    sounds["coin"] = {{"n", 3}, {"bus", "Radio"}};
    sounds["rebar"] = {{"bus", "Loud"}};
    // Valid apart from the missing loop flag, which an ambient sound must have.
    sounds["amb_street"] = {{"n", 1}};
    const std::set<std::string> files = {"audio/sfx/coin_1.ogg", "audio/sfx/coin_3.ogg"};
    // The check answers from the set for coin files and says yes to any other path, keeping other
    // sounds out of the missing files.
    const std::vector<std::string> out =
        check_sounds({{"sounds", sounds}}, [&](const std::string& p) { return files.count(p) > 0 || p.find("coin") == std::string::npos; });
    EXPECT_TRUE(mentions(out, "no sound gunshot"));
    EXPECT_TRUE(mentions(out, "rebar plays on the unknown bus Loud"));
    EXPECT_TRUE(mentions(out, "amb_street is not a loop"));
    EXPECT_TRUE(mentions(out, "no file audio/sfx/coin_2.ogg"));
    EXPECT_FALSE(mentions(out, "coin_1")) << "present variants are not named";
    EXPECT_FALSE(mentions(out, "coin plays")) << "Radio is a bus";
    EXPECT_TRUE(mentions(check_sounds(OrderedDict::array(), {}), "\"sounds\" is not an object"));
}

TEST(DataChecks, NamesEachProblemOfTheVoiceLines) {
    LogCapture log;
    const VillageMap m = VillageMap::from_json(lattice_village_json());
    OrderedDict lines = OrderedDict::object();
    // Every event asked for on this map first gets one good line named after it, for example
    // zen_1. The faults are then put in one by one.
    for (const std::string& e : voice_events_asked(m)) lines[e] = {{{"id", e + "_1"}, {"text", "Ну, погнали!"}}};
    lines.erase("corner_left_river");
    lines["burn"] = {{{"id", "burn_1"}, {"text", "Ай, Блин!"}},
                     {{"id", "burn_2"}, {"text", "Ой, ЧЁРТ."}, {"bleep", "Ой, чёрт."}},
                     {{"id", "burn_3"}, {"text", "Ой!"}, {"bleep", "Ай!"}},
                     {{"text", "без имени"}},
                     "not a line"};
    // Three faults of naming: an id already used in another pool, a space in an id that becomes a
    // file name, and a speaker that is a display name and not an identifier.
    lines["miss"] = {{{"id", "burn_3"}, {"text", "Мимо!"}},
                     {{"id", "miss 2"}, {"text", "Мимо."}},
                     {{"id", "miss_3"}, {"text", "Мимо."}, {"speaker", "Баба Нюра"}}};
    // An event with an empty pool is reported just like one that is absent.
    lines["walk"] = OrderedDict::array();
    lines["odd"] = "not a pool";
    // The last entry has two faults, a capital letter and an empty starred form, and each gets its
    // own message.
    const OrderedDict stars = {{"блин", "б**н"}, {"чёрт", "ч**т"}, {"Хрен", ""}};
    // The set lists what is missing, one path of each kind: the plain recording, the bleeped one
    // with _b at the end, and the starred one under vo_beep. The check below says every other path
    // exists.
    const std::set<std::string> missing = {"audio/vo/1985/zen_1.ogg", "audio/vo/1985/burn_3_b.ogg",
                                           "audio/vo_beep/1985/burn_2.ogg"};
    const std::vector<std::string> out =
        check_lines(lines, stars, m, [&](const std::string& p) { return missing.count(p) == 0; });
    const char* expected[] = {
        "no lines for the event corner_left_river", "no lines for the event walk",
        "line burn_1 swears and has no bleep text", "line burn_2: the bleep text still holds чёрт",
        "event burn: line 4 has no id or no text", "event burn: line 5 has no id or no text",
        "line burn_3 of miss repeats an id of burn", "line miss 2: the id is no file name",
        "line miss_3: the speaker Баба Нюра is no identifier",
        "event odd is not an array of lines", "line zen_1 has no recording audio/vo/1985/zen_1.ogg",
        "line burn_3 has no bleeped recording", "line burn_2 has no starred recording audio/vo_beep/1985/burn_2.ogg",
        "Хрен has no starred form", "Хрен is not in lower case"};
    for (const char* e : expected) EXPECT_TRUE(mentions(out, e)) << e;
    EXPECT_FALSE(mentions(out, "corner_right_river")) << "both sides of every theme are asked, one is missing";
    EXPECT_FALSE(mentions(out, "line burn_3 swears"));
}

TEST(DataChecks, NamesEachProblemOfTheEvenings) {
    // Builds a faultless page: five evenings, the number the checker wants, with ids from kind_1
    // to kind_5 and a remark that has a speaker and a voice.
    auto five = [](const std::string& kind) {
        OrderedDict list = OrderedDict::array();
        for (int i = 1; i <= 5; ++i)
            list.push_back({{"id", kind + "_" + std::to_string(i)}, {"text", "Ужин."}, {"bg_speaker", "Мама"},
                            {"bg", "Ешь!"}, {"bg_voice", "mama"}});
        return list;
    };
    OrderedDict evenings = {{"table", five("t")}, {"kitchen", five("k")}, {"bed", five("b")}};
    evenings["table"][0] = {{"id", "t_1"}, {"text", "Щи."}, {"bg_speaker", "Мама"}, {"bg", "Ешь!"}, {"bg_voice", "mama"}};
    // Two faults in one record: the id is taken by a day_start line, and a supper needs a spoken
    // remark.
    evenings["table"][1] = {{"id", "hello_1"}, {"text", "Чай."}};
    // This one earns three messages: the id has a space, the remark has no speaker, and without a
    // voice it is no spoken remark.
    evenings["table"][2] = {{"id", "t 3"}, {"text", "Хлеб."}, {"bg", "Ну?"}};
    evenings["kitchen"][0] = {{"text", "без имени"}};
    // Leaves four evenings on the page, one short.
    evenings["bed"].erase(4);
    const OrderedDict lines = {{"day_start", {{{"id", "hello_1"}, {"text", "Пошли!"}}}}};
    // One missing file of each kind: a remark's recording, an evening's own recording and a
    // picture.
    const std::set<std::string> missing = {"audio/vo/1985/t_1_bg.ogg", "audio/vo/1985/k_2.ogg", "art/evening/kitchen_4.jpg"};
    const std::vector<std::string> out =
        check_evenings(evenings, lines, [&](const std::string& p) { return missing.count(p) == 0; });
    const char* expected[] = {"evening hello_1 repeats an id", "evening t 3: the id is no file name",
                              "evening t 3 has a remark and nobody saying it", "an evening of kitchen has no id or no text",
                              "the page bed has not five evenings", "no recording of its remark audio/vo/1985/t_1_bg.ogg",
                              "evening k_2 has no recording", "no picture art/evening/kitchen_4.jpg",
                              "evening hello_1: a supper without a spoken remark",
                              "evening t 3: a supper without a spoken remark"};
    for (const char* e : expected) EXPECT_TRUE(mentions(out, e)) << e;
    // The count is pinned as well, so a message beyond the ten expected, a false alarm on a good
    // evening, fails the test.
    EXPECT_EQ(out.size(), std::size(expected));
    EXPECT_TRUE(check_evenings(OrderedDict(), lines, {}).empty()) << "an absent file is not checked";
}

// The first argument of a call whose text starts right after its "(": up to the first comma or
// closing parenthesis outside nested ones.
// The event literals of the say() calls on one line of code: the double-quoted snake_case
// words of each call's first argument ("x" in `say("x", true)`, both in `say(c ? "a" : "b")`).
// Plain string scanning: <regex> trips a false uninitialised warning of g++ 12 under asan.
static std::vector<std::string> said_events(const std::string& line) {
    std::vector<std::string> out;
    // The search goes on right after the last "say(" and not after the whole call, so a call
    // nested in another's argument is found too.
    for (size_t at = line.find("say("); at != std::string::npos; at = line.find("say(", at + 4)) {
        // A letter, digit or underscore just before means a longer name such as may_say(, while
        // x.say( passes. The cast is needed because isalnum is undefined for negative char values,
        // which the bytes of Cyrillic text can be.
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(line[at - 1])) || line[at - 1] == '_')) continue;
        int depth = 0;
        size_t end = at + 4;
        for (; end < line.size(); ++end) {
            const char c = line[end];
            // At depth 0 a comma or closing parenthesis ends the first argument; inside is_daily()
            // the depth is 1, so that parenthesis doesn't. If the line runs out first, the rest of
            // it is taken.
            if ((c == ',' || c == ')') && depth == 0) break;
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        }
        const std::string arg = line.substr(at + 4, end - at - 4);
        for (size_t q = arg.find('"'); q != std::string::npos; q = arg.find('"', q + 1)) {
            const size_t close = arg.find('"', q + 1);
            // An opening quote with no partner: the literal is not complete on this line, so stop
            // here.
            if (close == std::string::npos) break;
            const std::string word = arg.substr(q + 1, close - q - 1);
            // Keeps out empty strings and anything with capitals, spaces or Cyrillic, which would
            // be spoken text and not the name of an event.
            const bool snake = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
            if (snake) out.push_back(word);
            // Jump to the closing quote, so that the next search finds an opening one and not the
            // end of this word.
            q = close;
        }
    }
    return out;
}

// Every voice event a literal in the game's code asks for (`say("...")`) is one the checker
// demands lines for, so a new remark in code cannot ship without lines.
TEST(DataChecks, KnowsEveryVoiceEventTheCodeAsksFor) {
    // One line with a nested call, both arms of a choice, a second argument and a second call:
    // three events in the order they are written.
    EXPECT_EQ(said_events(R"(say(is_daily() ? "daily_end_fail" : "day_end_fail", true); x.say("zen"))"),
              (std::vector<std::string>{"daily_end_fail", "day_end_fail", "zen"}));
    // Nothing may come out: the event is a variable, "force" lies in the second argument, and
    // may_say is another function.
    EXPECT_TRUE(said_events(R"(return say(event, dict::get_bool(ctx, "force", false)); may_say("x"))").empty());
    LogCapture log;
    const std::vector<std::string> asked = voice_events_asked(VillageMap::from_json(lattice_village_json()));
    const std::set<std::string> known(asked.begin(), asked.end());
    // Counted so that the test cannot pass by finding no files or no calls at all.
    int literals = 0;
    // Reads the sources themselves while the test runs, so the source folder has to be there and
    // not just the built program.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test_source_dir() + "/game")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            for (const std::string& event : said_events(line)) {
                ++literals;
                EXPECT_TRUE(known.count(event)) << event << " in " << entry.path().filename();
            }
    }
    EXPECT_GT(literals, 3) << "the scan found the director's own requests";
}

// A river street's water and far bank reach 90 m to its left: at a junction they must not land on
// the street the walker comes by (the far bank's tree clumps then hang over the walk after a turn).
TEST(DataChecks, NamesARiverStreetWhoseWaterCoversAnotherStreet) {
    // Water lies to the left of the walking direction, so the same street can drown its neighbour
    // or spare it depending on which end is named first.
    struct Case {
        const char* from;
        const char* to;
        bool drowned;
    };
    const Case cases[] = {
        {"j", "w", true},   // walking west the water lies south, over the home street
        {"w", "j", false},  // walking east it lies north, away from the village
    };
    for (const Case& c : cases) {
        OrderedDict j = tee_village_json();
        // Street 1 of this village is west. Swapping its two ends turns the water to the other
        // side without moving the street.
        j["streets"][1]["from"] = c.from;
        j["streets"][1]["to"] = c.to;
        j["streets"][1]["theme"] = "river";
        const std::vector<std::string> village = check_village(VillageMap::from_json(j));
        EXPECT_EQ(mentions(village, "river street west lays its water and far bank over street home"), c.drowned)
            << c.from << " -> " << c.to;
        // Checked in both directions: a street that goes on in the same line lies neither to the
        // left nor to the right.
        EXPECT_FALSE(mentions(village, "over street east")) << "a street in line with the river stays dry";
    }
}

// A font cut down too far is caught: each missing character once per font, with the file and
// the text that needs it; keys (ids) and line breaks need no glyph.
TEST(DataChecks, NamesEachCharacterAFontLacks) {
    // Has ASCII and the block from U+0410 to U+044F. Ё (U+0401) and ё (U+0451) lie outside that
    // block, which makes them easy to lose when a font is cut down.
    const FontGlyphs no_yo{"fonts/cut.ttf", [](char32_t cp) { return cp < 0x80 || (cp >= 0x410 && cp <= 0x44F); }};
    const FontGlyphs full{"fonts/full.ttf", [](char32_t) { return true; }};
    // The ё in the key ёж_id needs no glyph, nor does the line break. The value texts use ё twice,
    // which must still give one message.
    const std::vector<TextFile> texts = {
        {"data/a.json", dict::try_parse_ordered(R"({"ёж_id": [{"text": "Ёлки\nи ёлки"}, {"n": 3}], "b": "ещё"})").value_or(OrderedDict())},
        {"data/b.json", dict::try_parse_ordered(R"({"x": "№ 5"})").value_or(OrderedDict())},
    };
    // A null lookup stands for a font that could not be opened; it gets one message for the whole
    // font and not one for every character.
    const std::vector<std::string> out = check_glyphs(texts, {no_yo, full, {"fonts/gone.ttf", nullptr}});
    // An assertion, because the lines below index into the list. Four are due: Ё, ё and № for the
    // cut font, one for the missing font, and none for the full one.
    ASSERT_EQ(out.size(), 4u) << ::testing::PrintToString(out);
    EXPECT_EQ(out[0], "fonts/cut.ttf: no glyph for U+0401, which data/a.json needs in \"Ёлки\nи ёлки\"");
    EXPECT_NE(out[1].find("U+0451"), std::string::npos);
    EXPECT_NE(out[2].find("U+2116, which data/b.json"), std::string::npos);
    EXPECT_EQ(out[3], "fonts/gone.ttf: the font is missing or not a font");
}

// The game's tree ships none of the tests' files; the film list's folder is the game's own.
TEST(DataChecks, NamesEachTestFileInTheShippedTree) {
    // Near misses stand beside real ones: testament_1.ogg merely begins with "test", and
    // tools/film is allowed while tools/gen is not.
    const std::vector<std::string> files = {
        "data/days_1985.json",         "tools/film/stars.json",    "audio/sfx/testament_1.ogg",
        "audio/test/tone_stereo.ogg",  "data/selftest_broken.json", "tools/gen/notes.json",
        "test/a.json",                 "art/face/idle.jpg",
    };
    const std::vector<std::string> out = check_shipped_files(files);
    ASSERT_EQ(out.size(), 4u) << ::testing::PrintToString(out);
    // rfind with position 0 can match only at the start, so this counts the messages that begin
    // with the path. Exactly one is wanted for each, which together with the size of 4 leaves no
    // room for the good files.
    for (const char* bad : {"audio/test/tone_stereo.ogg", "data/selftest_broken.json", "tools/gen/notes.json", "test/a.json"})
        EXPECT_EQ(std::count_if(out.begin(), out.end(), [&](const std::string& p) { return p.rfind(std::string(bad) + ":", 0) == 0; }), 1)
            << bad;
}
