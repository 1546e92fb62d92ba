// The day-over page: the kept-and-lost text from a summary, the reason texts with and
// without bleeping, the face's dabs, the retry tap, and the mother's line: spoken at once,
// after the hero's line, never after a quick retry, and absent without lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/resources/resources.h"
#include "game/ui/day_over_panel.h"
#include "game/ui/hero_face.h"
#include "game/ui/tap_button.h"
#include "tests/game/ui/page_fixture.h"

namespace {

// The plain wording. The rig's lines file pairs it with a milder bleep wording, so a label check
// can tell which of the two the page took.
constexpr const char* MOM = "Иди умойся, горе моё, и за стол.";

// A voice director over its own lines file (or none), with no audio: lines run on its clock.
struct DayOverRig : PageFixture {
    TempDir res;
    // Stays null when the rig is built with with_voice false, so only tests that ask for a voice
    // may touch it.
    VoiceDirector* voice = nullptr;
    DayOverPanel* page = nullptr;
    // Ids in the order the lines finished, not started; a line still being spoken is not in here
    // yet.
    std::vector<std::string> ended;
    int retries = 0;

    // The lines file is written before the director is built, and the director joins the tree
    // before the page is added. Leaving out family_lines drops just the mother's list; the file
    // itself and its "hurt" list stay.
    explicit DayOverRig(bool family_lines = true, bool with_voice = true) : PageFixture({1080, 1920}, false) {
        Dict lines = Dict::object();
        lines["hurt"] = Dict::array({Dict{{"id", "hero_1"}, {"text", "Ай!"}}});
        if (family_lines)
            lines["dayover_family"] =
                Dict::array({Dict{{"id", "mom_1"}, {"text", MOM}, {"bleep", "Иди умойся, горюшко, и за стол."}}});
        std::filesystem::create_directories(res.path() / "data");
        write_text_file(res.path() / "data/lines_1985.json", dict::dump(lines));
        if (with_voice) {
            // The default root is static state shared by the whole test program, so it points at
            // the temp folder just while the director is constructed and is set again straight
            // after.
            Resources::set_default_root(res.str());
            auto v = std::make_unique<VoiceDirector>();
            Resources::set_default_root("");
            v->set_stream_source([](const std::string&) { return nullptr; });
            voice = tree.add_app_object(std::move(v));
            // This handler and the retry one below capture the rig itself, so a rig must stay
            // where it was built; a copy would leave them writing to the first object.
            voice->line_ended.connect(nullptr, [this](const std::string& id) { ended.push_back(id); });
        }
        page = add<DayOverPanel>();
        page->retry_pressed.connect(nullptr, [this] { ++retries; });
    }
    // Needs a rig with a voice. The line is handed over directly and not looked up, so its text
    // may differ from the file's entry with the same id.
    void hero_speaks() { voice->speak(Dict{{"id", "hero_1"}, {"text", "Ай, как жжётся!"}}, "dialogue"); }
};

}  // namespace

// kept_text is called on the class, so no page, tree or voice is needed. Whole strings are
// compared, line breaks and closing punctuation included.
TEST(DayOverPanel, KeptAndLostTextFromTheSummary) {
    struct Case {
        const char* what;
        DaySummary summary;
        std::string text;
    };
    DaySummary full;
    full.xp_gained = 12;
    full.coins_earned = 3;
    // Earned coins and the purse total get different numbers, 3 and 9, because the text prints
    // both and a swap would otherwise go unseen.
    full.coins = 9;
    full.stars = 2;
    full.stat_points = 1;
    full.finds_lost = 2;
    full.sticks_lost = 1;
    full.score = 340;
    DaySummary sticks_only;
    sticks_only.sticks_lost = 1;
    // One level gained but level 4 reached: the expected text names 4, the level he is now on, not
    // the number of levels gained.
    DaySummary levelled;
    levelled.levels_gained = 1;
    levelled.level = 4;
    levelled.finds_lost = 1;
    // Experience and score are printed even at 0, while the other parts vanish when they are zero.
    // The kept list joins its items with semicolons and ends in a full stop, so "опыт за день"
    // closes with a stop when it stands alone and with a semicolon when coins or a level follow.
    const Case cases[] = {
        {"the full example", full,
         "С ним остаётся всё, что он успел:\nопыт за день — 12;\nкопейки — 3, в копилке теперь 9;\nзвёзд за пройденные "
         "участки — 2.\nУлучшений ждёт: 1. Их выбирают вечером после дня, дошедшего до заката.\nА находки дня и "
         "найденные палки остались на улице: домой их не донёс.\nОчки за день — 340, но в рекорды они не идут."},
        {"an empty summary", DaySummary{},
         "С ним остаётся всё, что он успел:\nопыт за день — 0.\nОчки за день — 0, но в рекорды они не идут."},
        {"only sticks lost", sticks_only,
         "С ним остаётся всё, что он успел:\nопыт за день — 0.\nА найденные палки остались на улице: домой их не "
         "донёс.\nОчки за день — 0, но в рекорды они не идут."},
        {"a level and finds", levelled,
         "С ним остаётся всё, что он успел:\nопыт за день — 0;\nновый уровень — 4.\nА находки дня остались на улице: "
         "домой их не донёс.\nОчки за день — 0, но в рекорды они не идут."},
    };
    for (const Case& c : cases) EXPECT_EQ(DayOverPanel::kept_text(c.summary), c.text) << c.what;
}

TEST(DayOverPanel, ReasonsFaceAndRetry) {
    struct Case {
        std::string reason;
        bool bleep;
        std::string text;
    };
    const Case cases[] = {
        {"burns", false, "Крапива победила. Серёга весь в волдырях и идёт домой, матерясь шёпотом."},
        {"burns", true, "Крапива победила. Серёга весь в волдырях и идёт домой, ворча шёпотом."},
        {"no_stick", true, "Палки кончились. С голыми руками на крапиву идёт только балбес, а Серёга не такой."},
        {"no_stick", false, "Палки кончились. С голыми руками на крапиву идёт только долбоёб, а Серёга не такой."},
        {"flood", false, "День не задался. Бывает и у самураев."},
    };
    // Built without family lines, so the many presents below start no mother's line.
    DayOverRig rig(false);
    EXPECT_FALSE(rig.page->is_visible()) << "built hidden";
    for (const Case& c : cases) {
        // Set before present, as the text is read right after it; the test does not expect a page
        // already on show to change its wording.
        rig.voice->bleep = c.bleep;
        rig.page->present(c.reason);
        EXPECT_EQ(rig.page->get_reason_text(), c.text) << c.reason << " " << c.bleep;
    }

    DayOverRig silent(false, false);
    silent.page->present("burns");
    EXPECT_EQ(silent.page->get_reason_text(), cases[0].text) << "no voice: the plain text";
    EXPECT_EQ(silent.page->get_mother_text(), "");

    // Burns at least 3, so even a day lost with no stick shows the dabs.
    const int dabs[][2] = {{0, 3}, {3, 3}, {4, 5}, {5, 7}, {6, 9}, {8, 9}};
    // From 3 to 6 burns each further burn adds two dabs: 5 burns give 3 + 2 * (5 - 3) = 7. Both 6
    // and 8 burns give 9, so the count stops growing there.
    for (const auto& [burns, shown] : dabs) {
        DaySummary s;
        s.burns = burns;
        rig.page->present("burns", s);
        const HeroFace& face = *rig.page->get_face();
        EXPECT_TRUE(face.zelenka);
        EXPECT_EQ(face.base, "sad");
        EXPECT_FALSE(face.glances);
        EXPECT_EQ(face.dab_count(), shown) << burns << " burns";
    }

    EXPECT_TRUE(rig.page->is_visible());
    // Time for the page to reach full opacity before the tap.
    rig.frames(20);
    EXPECT_FLOAT_EQ(rig.page->get_modulate().a, 1.0f);
    rig.tap(rig.page->get_retry_button());
    EXPECT_FALSE(rig.page->is_visible());
    EXPECT_EQ(rig.retries, 1);
    rig.tap(rig.page->get_retry_button());
    EXPECT_EQ(rig.retries, 1) << "a hidden page takes no retry";
}

// Each block builds its own rig, so the voice, its clock and the list of ended lines start fresh.
TEST(DayOverPanel, TheMothersLine) {
    {
        SCOPED_TRACE("the voice is free: she speaks at once, quietly");
        DayOverRig rig;
        rig.page->present("burns");
        EXPECT_EQ(rig.page->get_mother_text(), std::string("Мама: «") + MOM + "»");
        EXPECT_EQ(rig.voice->current.id, "mom_1");
        EXPECT_TRUE(rig.voice->current.quiet);
        EXPECT_EQ(rig.voice->current.event, "narration");
        rig.voice->bleep = true;
        // Presenting again on the same page has to rebuild the label from the bleep wording; this
        // check reads the label alone, not what is being spoken.
        rig.page->present("burns");
        EXPECT_EQ(rig.page->get_mother_text(), "Мама: «Иди умойся, горюшко, и за стол.»");
    }
    {
        SCOPED_TRACE("the hero is speaking: her line waits for his end");
        DayOverRig rig;
        // Must come before present: with a free voice she would start at once and nothing would be
        // pending.
        rig.hero_speaks();
        rig.page->present("no_stick");
        EXPECT_EQ(rig.page->get_mother_text(), std::string("Мама: «") + MOM + "»") << "shown at once";
        EXPECT_EQ(rig.voice->current.id, "hero_1");
        EXPECT_TRUE(rig.page->has_pending_line());
        // Long enough for his line, then hers, to finish, since ended is filled as lines end.
        // Longer texts here would need more frames.
        rig.frames(240);
        EXPECT_EQ(rig.ended, (std::vector<std::string>{"hero_1", "mom_1"}));
        EXPECT_FALSE(rig.page->has_pending_line());
    }
    {
        SCOPED_TRACE("a quick retry drops her waiting line");
        DayOverRig rig;
        rig.hero_speaks();
        rig.page->present("burns");
        rig.tap(rig.page->get_retry_button());
        // As many frames as in the block above, where both lines had time to end; a line still
        // waiting would therefore show up in ended.
        rig.frames(240);
        EXPECT_EQ(rig.ended, (std::vector<std::string>{"hero_1"}));
        EXPECT_EQ(rig.retries, 1);
    }
    {
        SCOPED_TRACE("no family lines: no label, nothing said");
        DayOverRig rig(false);
        rig.page->present("burns");
        EXPECT_EQ(rig.page->get_mother_text(), "");
        EXPECT_TRUE(rig.voice->current.is_empty());
    }
}
