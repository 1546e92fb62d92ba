// ConfigFile: a hand-edited or half-written settings file must load what it can, typed reads
// fall back on wrong types, and a load-change-save keeps every other writer's entries.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/config_file.h"
#include "engine/platform/user_files.h"
#include "tests/support/test_support.h"

TEST(ConfigFile, LoadsWhatItCanFromGarbage) {
    LogCapture log;
    ConfigFile config;
    config.parse(
        "top = 1\n"
        "; a comment\n"
        "# another\n"
        "[privacy]\r\n"
        "share_play_data = false\r\n"
        "garbage line\n"
        "[broken\n"
        "=no key\n"
        "\x01\xff\xfe binary\n"
        "[telemetry]\n"
        "install_id=  0123456789abcdef0123456789abcdef  \n"
        "sessions=3\n"
        "sessions=4\n"  // the last one wins
        "note = a=b\n",
        "telemetry.cfg");
    EXPECT_EQ(log.count_containing("ConfigFile: skipped 4 bad line(s) in telemetry.cfg (first: line 6)"), 1);
    // One summary for the whole file, not one warning per bad line.
    EXPECT_EQ(log.warnings().size(), 1u);
    // Entries before the first header belong to the section with the empty name.
    EXPECT_EQ(config.get_int("", "top", 0), 1);
    // The default is the opposite of the stored value, so a leftover carriage return that spoiled
    // the word would show up as true.
    EXPECT_FALSE(config.get_bool("privacy", "share_play_data", true));
    EXPECT_EQ(config.get_string("telemetry", "install_id"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(config.get_int("telemetry", "sessions", 0), 4);
    EXPECT_EQ(config.get_string("telemetry", "note"), "a=b");
    EXPECT_EQ(config.get_sections(), (std::vector<std::string>{"", "privacy", "telemetry"}));
    EXPECT_FALSE(config.has_key("telemetry", "missing"));
    EXPECT_TRUE(config.get_keys("nowhere").empty());
}

TEST(ConfigFile, TypedReadsFallBackOnWrongText) {
    struct Case {
        const char* text;
        int64_t as_int;
        double as_real;
        int as_bool;  // -1: the default (here: true)
    };
    // Integer reads cut toward zero, so -2.5 gives -2, and clamp what is too large to INT64_MAX.
    // Infinity clamps as an integer but falls back as a real, and nan falls back in both. Text
    // with a numeric start such as "12abc" is refused as a whole. Booleans accept words in either
    // case plus 1 and 0, but no other number.
    const Case cases[] = {
        {"42", 42, 42.0, -1},
        {"-7", -7, -7.0, -1},
        {"3.9", 3, 3.9, -1},
        {"-2.5", -2, -2.5, -1},
        {"1e300", INT64_MAX, 1e300, -1},
        {"99999999999999999999", INT64_MAX, 1e20, -1},
        {"12abc", -1, -1.0, -1},
        {"", -1, -1.0, -1},
        {"nan", -1, -1.0, -1},
        {"inf", INT64_MAX, -1.0, -1},
        {"true", -1, -1.0, 1},
        {"FALSE", -1, -1.0, 0},
        {"yes", -1, -1.0, 1},
        {"off", -1, -1.0, 0},
        {"1", 1, 1.0, 1},
        {"0", 0, 0.0, 0},
        {"maybe", -1, -1.0, -1},
    };
    for (const Case& c : cases) {
        ConfigFile config;
        // Stores the text directly, without going through the parser, so only the typed reads are
        // at work here.
        config.set_string("s", "k", c.text);
        EXPECT_EQ(config.get_int("s", "k", -1), c.as_int) << c.text;
        EXPECT_DOUBLE_EQ(config.get_real("s", "k", -1.0), c.as_real) << c.text;
        EXPECT_EQ(config.get_bool("s", "k", true), c.as_bool == -1 ? true : c.as_bool == 1) << c.text;
    }
    ConfigFile config;
    EXPECT_EQ(config.get_int("s", "missing", 5), 5);
    EXPECT_EQ(config.get_string("s", "missing", "d"), "d");
}

namespace {

std::string key_of(size_t i) {
    std::string key = "k";
    key += std::to_string(i);
    return key;
}

}  // namespace

TEST(ConfigFile, AwkwardValuesSurviveARoundTrip) {
    // Written bare, many of these would change meaning: edge spaces would be trimmed, a line break
    // would split the entry, and others could pass for a comment or a header. The one with a NUL
    // needs its length of 8 spelled out, since a plain C string would end after "nul".
    const std::string values[] = {"plain",     "  edge spaces  ", "say \"hi\"", "two\nlines\r\n", "semi;colon",
                                  "#hash",     "back\\slash\\",   "a=b=c",      "",                "\"",
                                  "[section]", "привет, мир", "tab\there", std::string("nul\0byte", 8), "bell\x07"};
    ConfigFile config;
    for (size_t i = 0; i < std::size(values); ++i) config.set_string("texts", key_of(i), values[i]);
    config.set_real("nums", "tenth", 0.1);
    config.set_real("nums", "third", 1.0 / 3.0);
    // Its digits without the sign exceed INT64_MAX by one, so a reader that parses the number
    // first and negates it afterwards would overflow.
    config.set_int("nums", "big", INT64_MIN);

    ConfigFile back;
    LogCapture log;
    back.parse(config.to_text());
    EXPECT_TRUE(log.warnings().empty());
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(back.get_string("texts", key_of(i)), values[i]) << i;
    // Reals are written in a short form that still reads back to the same double: 0.1 stays "0.1",
    // and the third below must match exactly.
    EXPECT_EQ(back.get_string("nums", "tenth"), "0.1");
    EXPECT_EQ(back.get_real("nums", "third"), 1.0 / 3.0);
    EXPECT_EQ(back.get_int("nums", "big"), INT64_MIN);
}

TEST(ConfigFile, RefusesKeysThatCannotBeWrittenBack) {
    LogCapture log;
    ConfigFile config;
    // Each of these would come back as something else: "a=b" would split at its first "=",
    // ";comment" would be skipped, " padded" would lose its space, and "]" or a line break would
    // end the header early.
    const std::pair<const char*, const char*> refused[] = {
        {"ok", ""}, {"ok", "a=b"}, {"ok", "a\nb"}, {"ok", ";comment"}, {"ok", " padded"},
        {"a]b", "k"}, {"a\nb", "k"}, {"[x", "k"},
    };
    for (const auto& [section, key] : refused) EXPECT_FALSE(config.set_int(section, key, 1)) << section << "/" << key;
    EXPECT_EQ(log.count_containing("ConfigFile: refused the key"), static_cast<int>(std::size(refused)));
    // A refused key must not leave an empty section behind either.
    EXPECT_EQ(config.to_text(), "");
}

TEST(ConfigFile, TwoWritersKeepEachOthersKeys) {
    TempDir tmp;
    UserFiles files(tmp.str());
    ConfigFile missing;
    // A missing file reports false but leaves an object that answers with defaults and can be
    // filled and saved. The session writer below depends on this, as no file exists at its first
    // load.
    EXPECT_FALSE(missing.load(files, "telemetry.cfg"));
    EXPECT_TRUE(missing.get_bool("privacy", "share_play_data", true));

    // The session writer, then the player's choice, each loading first and changing only its keys.
    ConfigFile session;
    session.load(files, "telemetry.cfg");
    session.set_string("telemetry", "install_id", "0123456789abcdef0123456789abcdef");
    session.set_int("telemetry", "sessions", 1);
    ASSERT_TRUE(session.save(files, "telemetry.cfg"));

    ConfigFile choice;
    ASSERT_TRUE(choice.load(files, "telemetry.cfg"));
    choice.set_bool("privacy", "share_play_data", false);
    ASSERT_TRUE(choice.save(files, "telemetry.cfg"));

    // A fresh object that loads again after the choice was saved. Saving the older session object
    // instead would write its entries without the privacy section and so lose the player's choice.
    ConfigFile again;
    ASSERT_TRUE(again.load(files, "telemetry.cfg"));
    again.set_int("telemetry", "sessions", 2);
    ASSERT_TRUE(again.save(files, "telemetry.cfg"));

    // Sections appear in the order they were first added, not sorted, with a blank line between
    // them. A changed value such as sessions keeps its place.
    EXPECT_EQ(read_text_file(tmp.path() / "telemetry.cfg"),
              "[telemetry]\n"
              "install_id=0123456789abcdef0123456789abcdef\n"
              "sessions=2\n"
              "\n"
              "[privacy]\n"
              "share_play_data=false\n");
}

TEST(ConfigFile, RandomBytesParseAndSettleAfterOneRoundTrip) {
    // Whatever a damaged file holds, what we write back must read back as the same entries.
    Random rng(1985);
    // Mostly characters that mean something to the format, so random strings often form headers,
    // quotes, escapes and broken lines. The last two bytes are valid UTF-8 only side by side, so
    // broken sequences turn up as well.
    const char alphabet[] = "[]=;#\"\\ \t\r\nab\x01\xd0\x9f";
    LogCapture log;
    for (int round = 0; round < 300; ++round) {
        std::string junk;
        const int length = static_cast<int>(rng.randi_range(0, 200));
        // sizeof counts the closing NUL, so the last real character is at sizeof - 2, and that is
        // the upper bound drawn here.
        for (int i = 0; i < length; ++i) junk += alphabet[rng.randi_range(0, sizeof alphabet - 2)];
        ConfigFile first;
        first.parse(junk);
        ConfigFile second;
        second.parse(first.to_text());
        EXPECT_EQ(second.to_text(), first.to_text()) << round;
        // Equal texts alone are not enough: an entry the writer dropped would be missing from
        // both. Going through the first object's own entries catches that.
        for (const std::string& section : first.get_sections())
            for (const std::string& key : first.get_keys(section))
                EXPECT_EQ(second.get_value(section, key), first.get_value(section, key)) << round;
    }
}
