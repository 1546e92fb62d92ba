// The day table: merging a day's, a mode's and a daily run's configuration, the themes of the
// stretches, bad tables, and the shipped table's shape.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "game/run/daily_seed.h"
#include "game/run/stretch_builder.h"
#include "tests/support/test_support.h"

namespace {

// Parses the text directly, so these tests need no file or Resources; "test" is the name passed
// along with the text.
OrderedDict table_of(const char* text) { return StretchBuilder::parse_table(text, "test"); }

// The values are picked to clash with what the merge must enforce. Day 3 carries its own `paths`
// and a `day` of 99, which have to be dropped, and both modes set keys that the mode itself
// overrides. A forced value can therefore be told from one that merely passed through.
const char* const three_days = R"({
  "common": {"stretch_sec": 50.0, "walk_speed": 1.2},
  "days": [
    {"targets_per_min": 10},
    {"finds": {"kvass": 1}, "stretches": 6},
    {"walk_speed": 0.8, "paths": {"own": {}}, "day": 99, "mix": {"reed": 1}}
  ],
  "paths": {"river": {"theme": "river"}, "gardens": {"find": "apple"}},
  "modes": {
    "zen": {"hazards": 3, "no_burns": false, "stretches": 5, "themes": ["dacha"], "hazard_kinds": {"rebar": 1}},
    "daily": {"themes": ["garages", "construction", "river"], "encounters": ["kiosk"], "no_pickups": false}
  }
})";

}  // namespace

// Day numbers start at 1. Precedence rises from the built-ins through the common block to the
// day's own entry, and each expectation below pins one of those sources.
TEST(DayTable, MergesADayOverTheCommonBlock) {
    const OrderedDict table = table_of(three_days);
    EXPECT_EQ(StretchBuilder::day_count(table), 3);

    const DayConfig first = StretchBuilder::day_config(table, 1);
    EXPECT_EQ(first.get_real("stretch_sec", 0), 50.0);     // common over the built-ins
    EXPECT_EQ(first.get_real("stretch_m", 0), 48.0);       // built-in
    EXPECT_EQ(first.get_int("targets_per_min", 0), 10);    // the day's own
    EXPECT_EQ(first.get_int("stretches", 0), 4);           // added where absent
    EXPECT_EQ(first.get_names("themes"), std::vector<std::string>{"dacha"});
    // Comparing the compact dump checks the order of the keys as well as their values.
    EXPECT_EQ(dict::dump_compact(first.get_object("mix")), R"({"grass_tuft":4,"nettle":5})");
    EXPECT_EQ(dict::dump_compact(first.get_object("hazard_kinds")), R"({"stone":1})");
    EXPECT_EQ(dict::dump_compact(first.get_object("finds")), R"({"apple":2,"plantain":3,"tar":2})");

    // A day's table replaces the built-in one whole.
    const DayConfig second = StretchBuilder::day_config(table, 2);
    // The built-in apple, plantain and tar are gone: objects are swapped whole, not merged key by
    // key.
    EXPECT_EQ(dict::dump_compact(second.get_object("finds")), R"({"kvass":1})");
    EXPECT_EQ(second.get_int("stretches", 0), 6);

    // Beyond the table the last day is used, with the asked number; a day's own `paths` and
    // `day` never survive; the table's paths keep their file order.
    const DayConfig fifth = StretchBuilder::day_config(table, 5);
    // Day 5 of a three-day table takes day 3's values, such as walk_speed 0.8, but reports 5,
    // neither 3 nor the 99 in its entry.
    EXPECT_EQ(fifth.get_int("day", 0), 5);
    EXPECT_EQ(fifth.get_real("walk_speed", 0), 0.8);
    EXPECT_EQ(dict::dump_compact(fifth.get_object("paths")), R"({"river":{"theme":"river"},"gardens":{"find":"apple"}})");
    // Day 0 is held at the first entry, whose targets_per_min is 10.
    EXPECT_EQ(StretchBuilder::day_config(table, 0).get_int("targets_per_min", 0), 10);

    // Nothing a reader does to one configuration reaches the next.
    DayConfig edited = StretchBuilder::day_config(table, 1);
    // If the configuration shared its objects with the table, this edit would empty the finds of
    // the next day 1 read; all three built-in finds must still be there.
    edited.set("finds", OrderedDict::object());
    EXPECT_EQ(StretchBuilder::day_config(table, 1).get_object("finds").size(), 3u);
}

// The fallbacks passed to the getters mostly differ from the expected values, so a key that was
// left out fails here instead of passing by luck.
TEST(DayTable, ModesForceTheirKeys) {
    const OrderedDict table = table_of(three_days);
    const DayConfig zen = StretchBuilder::mode_config(table, "zen");
    // The zen block asks for 3 hazards and the fallback is -1, so only a forced zero passes.
    EXPECT_EQ(zen.get_real("hazards", -1), 0.0);
    EXPECT_TRUE(zen.get_bool("no_burns", false));
    EXPECT_EQ(zen.get_real("gnome_chance", -1), 0.0);
    EXPECT_TRUE(zen.get_object("hazard_kinds").empty());
    // Keys that zen does not force still come from its block: 5 stretches, where a mode without
    // that key gets 1.
    EXPECT_EQ(zen.get_int("stretches", 0), 5);
    EXPECT_EQ(zen.get_names("themes"), std::vector<std::string>{"dacha"});
    EXPECT_EQ(zen.get_string("mode"), "zen");
    EXPECT_EQ(zen.get_int("day", -1), 0);
    // Neither the common block nor zen sets this, so 40 is the built-in; the 10 of day 1 must not
    // leak into a mode.
    EXPECT_EQ(zen.get_int("targets_per_min", 0), 40);
    // The common block applies to modes as well as to days.
    EXPECT_EQ(zen.get_real("walk_speed", 0), 1.2);

    const DayConfig daily = StretchBuilder::mode_config(table, "daily");
    // The daily block lists a kiosk and allows pickups; both are overridden, and the table's two
    // paths are dropped too.
    EXPECT_TRUE(daily.get_array("encounters").empty());
    EXPECT_TRUE(daily.get_bool("no_pickups", false));
    EXPECT_TRUE(daily.get_object("paths").empty());
    EXPECT_FALSE(daily.get_bool("boss", true));
    EXPECT_FALSE(daily.get_bool("tutorial", true));
    // Unlike zen, the daily run keeps the built-in hazard kinds.
    EXPECT_EQ(dict::dump_compact(daily.get_object("hazard_kinds")), R"({"stone":1})");
    // The daily block names no stretches, so this is the mode default of 1, not the 4 a day gets.
    EXPECT_EQ(daily.get_int("stretches", 0), 1);

    // Without a modes block: the merge defaults.
    const DayConfig bare = StretchBuilder::mode_config(table_of("{}"), "zen");
    EXPECT_EQ(bare.get_names("themes"), std::vector<std::string>{"river"});
}

TEST(DayTable, DailyKeepsOneThemeForEveryoneOnADate) {
    // 1970-01-01, text that is no date and a date before 1970 all give the same seed, so a bad key
    // still yields a playable, repeatable run.
    EXPECT_EQ(daily_seed("1970-01-01"), 40499);
    EXPECT_EQ(daily_seed("2025-01-01"), 793512884);
    EXPECT_EQ(daily_seed("not a date"), 40499);
    EXPECT_EQ(daily_seed("1960-05-05"), 40499);

    const OrderedDict table = table_of(three_days);
    // Must match the order of the daily themes in three_days, because the seed picks by index.
    const std::vector<std::string> themes{"garages", "construction", "river"};
    for (const char* key : {"2025-01-01", "2025-01-02", "2025-01-03", "1985-07-05"}) {
        const DayConfig a = StretchBuilder::daily_config(table, key);
        const DayConfig b = StretchBuilder::daily_config(table, key);
        // Stops the test here on a wrong count, since element 0 is read below.
        ASSERT_EQ(a.get_names("themes").size(), 1u) << key;
        EXPECT_EQ(a.get_names("themes"), b.get_names("themes")) << key;
        // For 2025-01-01 the seed is 793512884, whose remainder by 3 is 2, so the theme is river.
        EXPECT_EQ(a.get_names("themes")[0], themes[static_cast<size_t>(daily_seed(key) % 3)]) << key;
        EXPECT_EQ(a.get_int("stretches", 0), 1);
    }
    // The daily plan is the daily configuration built with the date's seed.
    const StretchPlan plan = StretchBuilder::daily_plan(table, "2025-01-01");
    EXPECT_EQ(plan.seed, 793512884);
    EXPECT_EQ(plan.theme, themes[793512884 % 3]);
    EXPECT_EQ(plan_hash(plan), plan_hash(StretchBuilder::daily_plan(table, "2025-01-01")));
}

// The expected themes follow i * themes / stretches in whole numbers, held at the last theme. With
// three themes over 4 stretches, stretches 0 to 3 give 0, 0, 1 and 2: dacha, dacha, garages,
// river.
TEST(DayTable, ThemeForSpreadsThemesOverStretches) {
    struct Case {
        const char* themes;
        int stretches;
        std::vector<std::string> expected;  // stretches 0, 1, 2, ...
    };
    // The edge cases: stretches past the end keep the last theme, an empty list and an entry that
    // is not a string both give dacha, and zero stretches must not lead to a division by zero.
    const Case cases[] = {
        {R"(["dacha", "river"])", 4, {"dacha", "dacha", "river", "river", "river", "river"}},
        {R"(["dacha", "garages", "river"])", 4, {"dacha", "dacha", "garages", "river"}},
        {R"([])", 4, {"dacha", "dacha"}},
        {R"(["river"])", 0, {"river", "river"}},
        {R"(["river", 5])", 2, {"river", "dacha"}},
    };
    for (const Case& c : cases) {
        DayConfig cfg;
        // The parse result is dereferenced at once, so the text of each case has to be valid JSON.
        cfg.set("themes", *dict::try_parse_ordered(c.themes));
        cfg.set("stretches", c.stretches);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(StretchBuilder::theme_for(cfg, static_cast<int>(i)), c.expected[i]) << c.themes << " " << i;
    }
    EXPECT_EQ(StretchBuilder::theme_for(DayConfig(), 0), "dacha");
}

// Loading never hands back a half-read table: each failure gives an empty object and one warning
// that names the path, and the later calls then work from the built-ins alone.
TEST(DayTable, BadTablesFallBackToTheBuiltIns) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "data");
    struct Case {
        const char* what;
        const char* text;  // nullptr: no file
        const char* message;
    };
    const Case cases[] = {
        {"no file", nullptr, "StretchBuilder: no day table at "},
        {"broken JSON", "{\"days\": [", "is not a JSON object"},
        {"an array", "[1, 2]", "is not a JSON object"},
    };
    for (const Case& c : cases) {
        const std::string path = "data/days.json";
        // Clears the file of the previous case; removing one that does not exist is no error.
        std::filesystem::remove(dir.path() / path);
        if (c.text) write_text_file(dir.path() / path, c.text);
        Resources resources(dir.str());
        LogCapture log;
        const OrderedDict table = StretchBuilder::load_table(resources, path);
        // It has to be an empty object, not null or the parsed array, so that later lookups by key
        // find nothing and fall through.
        EXPECT_TRUE(table.is_object() && table.empty()) << c.what;
        EXPECT_EQ(log.warnings().size(), 1u) << c.what;
        EXPECT_EQ(log.count_containing(c.message), 1) << c.what;
        EXPECT_EQ(log.count_containing(path), 1) << c.what;
        EXPECT_EQ(StretchBuilder::day_count(table), 0);
        const DayConfig cfg = StretchBuilder::day_config(table, 2);
        EXPECT_EQ(cfg.get_int("stretches", 0), 4);
        EXPECT_EQ(StretchBuilder::theme_for(cfg, 3), "dacha");
        EXPECT_TRUE(cfg.get_object("paths").empty());
    }

    // Blocks of the wrong kind are ignored.
    LogCapture log;
    // Each block holds valid JSON of the wrong kind. `days` has one entry but is an object, so it
    // counts as 0 days, and the "zen" string leaves mode_config on its defaults.
    const OrderedDict odd = table_of(R"({"common": 5, "days": {"a": 1}, "paths": [1], "modes": "zen"})");
    EXPECT_EQ(StretchBuilder::day_count(odd), 0);
    EXPECT_EQ(StretchBuilder::day_config(odd, 1).get_real("stretch_m", 0), 48.0);
    EXPECT_TRUE(StretchBuilder::day_config(odd, 1).get_object("paths").empty());
    EXPECT_EQ(StretchBuilder::mode_config(odd, "zen").get_int("stretches", 0), 1);
}

// The configuration is built before the log capture starts, so the warnings counted below come
// from the reads, not from the merge.
TEST(DayTable, WrongTypedValuesReadAsTheirDefaultWithOneWarning) {
    const OrderedDict table = table_of(R"({"days": [{"stretch_m": "long", "mix": 3, "tutorial": 1, "themes": "river"}]})");
    const DayConfig cfg = StretchBuilder::day_config(table, 1);
    LogCapture log;
    EXPECT_EQ(cfg.get_real("stretch_m", 48.0), 48.0);
    // The repeated read is deliberate: the count of 1 below shows that a key warns once, not on
    // each read.
    EXPECT_EQ(cfg.get_real("stretch_m", 48.0), 48.0);
    EXPECT_TRUE(cfg.get_object("mix").empty());
    // The number 1 is not taken as true.
    EXPECT_FALSE(cfg.get_bool("tutorial", false));
    EXPECT_EQ(StretchBuilder::theme_for(cfg, 0), "dacha");
    EXPECT_EQ(log.count_containing("DayConfig: key 'stretch_m' is not a number"), 1);
    EXPECT_EQ(log.count_containing("DayConfig: key 'mix' is not an object"), 1);
    EXPECT_EQ(log.count_containing("DayConfig: key 'tutorial'"), 1);
    EXPECT_EQ(log.count_containing("DayConfig: key 'themes' is not an array"), 1);
    // A missing key is quiet.
    EXPECT_EQ(cfg.get_real("geese_speed", 1.7), 1.7);
    // One warning each for stretch_m, mix, tutorial and themes; the absent geese_speed adds none.
    EXPECT_EQ(log.warnings().size(), 4u);

    // A plan built from it still comes out whole, on the defaults.
    const StretchPlan plan = StretchBuilder::build(cfg, 2, 96.0, 7);
    // The merged value is still the text "long", so build has to fall back to 48 by itself.
    EXPECT_DOUBLE_EQ(plan.length, 48.0);
    for (const StretchItem& i : plan.items)
        if (i.type == "weed") {
            EXPECT_EQ(i.kind, "nettle");  // an empty mix plans nettles
        }
}

// Guards the data, not the code: the sets below are the names the shipped table may use, so a new
// encounter, theme or weed kind has to be added here as well.
TEST(DayTable, ShippedTable) {
    LogCapture log;
    Resources resources(test_res_dir());
    const OrderedDict table = StretchBuilder::load_table(resources);
    const int days = StretchBuilder::day_count(table);
    // A table that failed to load counts 0 days and would skip the whole loop, hence the hard
    // stop.
    ASSERT_GE(days, 5);
    const std::set<std::string> encounters{"grandpa", "uncle_tolya_bet", "kiosk", "swap", "garden", "watchman", "geese"};
    const std::set<std::string> themes{"dacha", "garages", "construction", "river"};
    const std::set<std::string> kinds{"grass_tuft", "nettle", "dandelion", "burdock", "thistle", "reed"};
    double last_density = 0.0;
    for (int day = 1; day <= days; ++day) {
        const DayConfig cfg = StretchBuilder::day_config(table, day);
        SCOPED_TRACE("day " + std::to_string(day));
        // The tutorial belongs to day 1 alone and the boss to the last day alone, so adding a day
        // at the end means moving the boss flag.
        EXPECT_EQ(cfg.get_bool("tutorial", false), day == 1);
        EXPECT_EQ(cfg.get_bool("boss", false), day == days);
        if (cfg.get_bool("village", false)) {
            // An absent fork_every reads as 3 and passes; one that is written out must be above
            // zero.
            EXPECT_GT(cfg.get_int("fork_every", 3), 0);
            EXPECT_EQ(cfg.get_real("stretch_m", 0), 48.0);
        }
        if (day == days) {
            EXPECT_TRUE(cfg.get_bool("village", false));  // the boss waits on the village's lane
        }
        const double density = cfg.get_real("targets_per_min", 0);
        // Density may stay level from one day to the next but must not drop.
        EXPECT_GE(density, last_density);
        last_density = density;
        for (const std::string& id : cfg.get_names("fork_paths")) EXPECT_TRUE(cfg.get_object("paths").contains(id)) << id;
        for (const std::string& id : cfg.get_names("encounters")) EXPECT_TRUE(encounters.count(id)) << id;
        // These three objects are keyed by encounter id, whereas fixed_encounters below holds the
        // ids as its values.
        for (const char* key : {"once", "intro", "repeat"})
            for (auto it = cfg.get_object(key).begin(); it != cfg.get_object(key).end(); ++it)
                EXPECT_TRUE(encounters.count(it.key())) << it.key();
        for (auto it = cfg.get_object("fixed_encounters").begin(); it != cfg.get_object("fixed_encounters").end(); ++it)
            EXPECT_TRUE(encounters.count(it.value().get<std::string>()));
        for (const std::string& t : cfg.get_names("themes")) EXPECT_TRUE(themes.count(t)) << t;
        for (const auto& [kind, w] : weight_table(cfg, "mix")) EXPECT_TRUE(kinds.count(kind)) << kind;
    }
    // Every way names a known theme and, when it has one, a known find or meeting.
    const DayConfig first = StretchBuilder::day_config(table, 1);
    ASSERT_TRUE(first.get_object("paths").contains("houses"));  // the village's default way
    for (auto it = first.get_object("paths").begin(); it != first.get_object("paths").end(); ++it) {
        const PathConfig path(it.value());
        // A way without a theme reads as dacha and passes, but a label is required.
        EXPECT_TRUE(themes.count(path.get_string("theme", "dacha"))) << it.key();
        EXPECT_FALSE(path.get_string("label").empty()) << it.key();
        for (const std::string& id : path.get_names("meetings")) EXPECT_TRUE(encounters.count(id)) << id;
    }
    EXPECT_GE(StretchBuilder::daily_config(table, "2025-07-05").get_real("hazards", 0), 1.0);
    // The capture has been open since before the load, so a wrong-typed value among the keys read
    // above fails the test here.
    EXPECT_TRUE(log.warnings().empty());
}
