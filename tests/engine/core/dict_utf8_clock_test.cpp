// Readers of stored data and text: every wrong shape must fall back, never throw.
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/dict.h"
#include "engine/core/log.h"
#include "engine/core/utf8.h"

// Runs good input with pinned results and broken input with pinned fallbacks through three small
// helper sets: typed access to JSON records, UTF-8 text handling, and calendar and clock
// functions. Each test stands alone and most are tables of cases walked by one loop, so a new edge
// case is usually one more row. The clock test is the one that switches shared process state, to
// simulated time, and it switches back before it ends.
TEST(Dict, TypedReadsFallBackOnWrongTypes) {
    const Dict d = Dict::parse(R"({"i": 7, "r": 3.9, "neg": -2.5, "s": "text", "b": true, "big": 1e300,
                                   "u": 18446744073709551615, "arr": [1], "obj": {"k": 1}})");
    struct Case {
        const char* key;
        int64_t as_int;
        double as_real;
        bool as_bool;
        std::string as_string;
    };
    // A -1 or an empty string marks a refused read, since those are the fallbacks passed below.
    // Reals read as integers drop the fraction toward zero (3.9 gives 3, -2.5 gives -2), and
    // values too large for int64 stop at INT64_MAX. Numbers and booleans don't convert into each
    // other.
    const Case cases[] = {
        {"i", 7, 7.0, false, ""},        {"r", 3, 3.9, false, ""},
        {"neg", -2, -2.5, false, ""},    {"s", -1, -1.0, false, "text"},
        {"b", -1, -1.0, true, ""},       {"missing", -1, -1.0, false, ""},
        {"arr", -1, -1.0, false, ""},    {"big", INT64_MAX, 1e300, false, ""},
        {"u", INT64_MAX, 1.8446744073709552e19, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dict::get_int(d, c.key, -1), c.as_int) << c.key;
        EXPECT_DOUBLE_EQ(dict::get_real(d, c.key, -1.0), c.as_real) << c.key;
        EXPECT_EQ(dict::get_bool(d, c.key, false), c.as_bool) << c.key;
        EXPECT_EQ(dict::get_string(d, c.key, ""), c.as_string) << c.key;
    }
    // The stored 7 is above the upper bound, so it comes back as 5.
    EXPECT_EQ(dict::get_int_clamped(d, "i", 0, 0, 5), 5);
    EXPECT_EQ(dict::get_object(d, "obj").size(), 1u);
    EXPECT_TRUE(dict::get_object(d, "arr").empty());
    EXPECT_EQ(dict::get_array(d, "arr").size(), 1u);
    const Dict not_object = Dict::array({1, 2});
    EXPECT_EQ(dict::get_int(not_object, "i", 4), 4) << "a non-object record reads as empty";
}

TEST(Dict, ParseWarnsOnceAndDumpsSortedOrInOrder) {
    LogCapture log;
    EXPECT_FALSE(dict::parse("{\"a\": ", "DayConfig", "data/days.json"));
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_EQ(log.warnings()[0], "DayConfig: data/days.json is not valid JSON");

    const auto sorted = dict::parse(R"({"b": 1, "a": 2})", "T", "x");
    const auto ordered = dict::parse_ordered(R"({"b": 1, "a": 2})", "T", "x");
    ASSERT_TRUE(sorted && ordered);
    EXPECT_EQ(dict::dump(*sorted), "{\n  \"a\": 2,\n  \"b\": 1\n}");
    EXPECT_EQ(dict::dump_compact(*ordered), R"({"b":1,"a":2})");
    // Sorting discards the original order, so converting back to ordered leaves "a" first.
    EXPECT_EQ(dict::dump_compact(dict::to_ordered(dict::to_sorted(*ordered))), R"({"a":2,"b":1})");
    // Bad UTF-8 inside a string is replaced on output, not thrown about.
    const Dict bad = {{"s", std::string("\xff\xfe")}};
    EXPECT_FALSE(dict::dump(bad).empty());
}

TEST(Utf8, CountsCutsAndMapsCase) {
    // Lengths and positions count code points: these six letters take twelve bytes.
    EXPECT_EQ(utf8::length("Серёга"), 6u);
    EXPECT_EQ(utf8::left("Серёга", 4), "Серё");
    EXPECT_EQ(utf8::substr("Бурьянобой", 3, 4), "ьяно");
    EXPECT_EQ(utf8::left("ab", 10), "ab");
    EXPECT_EQ(utf8::to_lower("ЁЖИК Hello"), "ёжик hello");
    EXPECT_EQ(utf8::to_upper("ёжик"), "ЁЖИК");
    // Broken input: a lone lead byte, a cut sequence, an overlong slash.
    EXPECT_EQ(utf8::length("\xd0"), 1u);
    // Each of the two leftover bytes becomes its own replacement character.
    EXPECT_EQ(utf8::decode("a\xe2\x82"), (std::u32string{U'a', utf8::replacement, utf8::replacement}));
    EXPECT_EQ(utf8::decode("\xc0\xaf")[0], utf8::replacement);
    EXPECT_TRUE(utf8::is_letter(U'ё'));
    EXPECT_FALSE(utf8::is_letter(U'—'));
}

TEST(Clock, CalendarRoundTripsAndSimulatedTimeAdvances) {
    struct Case {
        const char* iso;
        int64_t unix_seconds;
        int weekday;
    };
    // Weekdays count from Sunday as 0. Second -1 must land on the previous day, a Wednesday, so
    // day division has to round down.
    const Case cases[] = {
        {"1970-01-01T00:00:00Z", 0, 4},
        {"1985-06-01T09:00:00Z", 486464400, 6},
        {"2000-02-29T23:59:59Z", 951868799, 2},
        {"1969-12-31T23:59:59Z", -1, 3},
    };
    for (const Case& c : cases) {
        const auto t = clocks::parse_iso_utc(c.iso);
        ASSERT_TRUE(t) << c.iso;
        EXPECT_EQ(*t, c.unix_seconds) << c.iso;
        EXPECT_EQ(clocks::utc_from_unix(c.unix_seconds).weekday, c.weekday) << c.iso;
        EXPECT_EQ(clocks::date_key(c.unix_seconds), std::string(c.iso).substr(0, 10));
    }
    // 1985 has no 29 February, and a time without the final Z is refused too.
    for (const char* bad : {"1985-02-29T00:00:00Z", "1985-13-01", "yesterday", "1985-06-01T09:00:00", ""})
        EXPECT_FALSE(clocks::parse_iso_utc(bad)) << bad;
    EXPECT_EQ(clocks::day_number("1970-01-02"), 1);

    // Ticks start at zero here while unix time starts at the given second.
    clocks::use_simulated_time(486464400.0);
    clocks::advance_simulated(1.5);
    EXPECT_EQ(clocks::ticks_msec(), 1500u);
    EXPECT_DOUBLE_EQ(clocks::unix_time(), 486464401.5);
    // Simulated time would otherwise leak into later tests in the same process.
    clocks::use_real_time();
    EXPECT_GT(clocks::unix_time(), 1.7e9);
}
