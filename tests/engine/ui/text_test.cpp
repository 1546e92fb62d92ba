// Text measuring and wrapping with the game font, on Russian text.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "engine/ui/text_wrap.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

// Checks the glyphs, advances, kerning and line wrapping of the real game font, taking most
// expected values from the font's own getters rather than from stored numbers. The wrapping tests
// run one shared phrase through wrap_text at size 46 and vary the width and the line limit.
// Results are split at whitespace and compared word by word, so they hold wherever the breaks
// fall.
std::vector<std::string> words_of(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Punctuation stays attached to its word when split, so a lost comma or colon fails the
// comparisons just as a lost word does.
const char* const phrase = "Газировка залпом: двадцать секунд бежит быстрее, и палку не отбрасывает.";

}  // namespace

TEST(FontMeasure, ExactAdvancesKerningAndCyrillicGlyphs) {
    auto font = game_font();
    // Font::load gives an empty pointer when the file is missing, so the test stops here instead
    // of dereferencing it below.
    ASSERT_TRUE(font);
    for (char32_t cp : std::u32string(U"ЁёЖжЯя«»—…"))
        EXPECT_TRUE(font->has_glyph(cp)) << static_cast<uint32_t>(cp);
    // A pair is its two advances plus its kerning, at any size, scaling linearly.
    const float w46 = font->measure("Ау", 46.0f);
    EXPECT_FLOAT_EQ(w46, font->get_advance(U'А', 46) + font->get_kerning(U'А', U'у', 46) + font->get_advance(U'у', 46));
    // Many advances are summed here, so rounding may differ between the two sizes; hence a
    // tolerance rather than an exact match.
    EXPECT_NEAR(font->measure("Серёга «Бурьянобой» — 1985", 92.0f),
                2.0f * font->measure("Серёга «Бурьянобой» — 1985", 46.0f), 1e-3f);
    // Without a pair known to be kerned, the sum above would also pass with every kerning value at
    // zero.
    EXPECT_NE(font->get_kerning(U'A', U'V', 100), 0.0f) << "the font's kerning is applied";
    EXPECT_GT(font->get_ascent(46), 0.0f);
    // Descent is a positive distance below the baseline, not a negative coordinate.
    EXPECT_GT(font->get_descent(46), 0.0f);
    EXPECT_EQ(font->measure("", 46), 0.0f);
}

TEST(FontMeasure, MissingOrBrokenFontWarnsAndGivesNothing) {
    LogCapture log;
    EXPECT_FALSE(Font::load(test_res_dir() + "/fonts/no_such.ttf"));
    EXPECT_FALSE(Font::from_memory({'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', '!', '!', '!'}, "junk"));
    // One warning for each of the two failed loads; the null-font wrap comes after the count and
    // is not part of it.
    EXPECT_EQ(log.count_containing("Font: "), 2);
    EXPECT_TRUE(wrap_text(nullptr, "текст", {}).lines.empty());
}

TEST(TextWrap, LinesFitTheWidthAndKeepEveryWord) {
    auto font = game_font();
    ASSERT_TRUE(font);
    // Every word of the phrase fits 400 units, so none is broken here.
    for (float width : {400.0f, 500.0f, 800.0f, 2000.0f}) {
        TextWrapOptions o;
        o.size = 46;
        o.max_width = width;
        const WrappedText l = wrap_text(font.get(), phrase, o);
        std::string joined;
        for (const TextLine& line : l.lines) {
            EXPECT_LE(line.width, width) << line.text;
            // The stored width has to describe exactly the stored text, so a space dropped at a
            // break may not be counted.
            EXPECT_FLOAT_EQ(line.width, font->measure(line.text, 46));
            joined += (joined.empty() ? "" : " ") + line.text;
        }
        EXPECT_EQ(words_of(joined), words_of(phrase)) << width;
        EXPECT_FLOAT_EQ(l.height, static_cast<float>(l.lines.size()) * font->get_height(46));
        EXPECT_FALSE(l.cut);
    }
    TextWrapOptions narrow;
    narrow.size = 46;
    narrow.max_width = 400;
    EXPECT_GE(wrap_text(font.get(), phrase, narrow).lines.size(), 4u);
}

TEST(TextWrap, LongWordsBreakAndNewlinesStay) {
    auto font = game_font();
    TextWrapOptions o;
    o.size = 46;
    o.max_width = 200;
    const std::string word = "Превысокомногорассмотрительствующий";
    const WrappedText l = wrap_text(font.get(), "да " + word + "\n\nнет", o);
    std::string letters;
    size_t blank = 0;
    for (const TextLine& line : l.lines) {
        EXPECT_LE(line.width, 200.0f) << line.text;
        if (line.text.empty()) ++blank;
        // The pieces are joined with nothing between them, so equality with the word proves that
        // no letter was lost and no hyphen added.
        if (line.text != "да" && line.text != "нет") letters += line.text;
    }
    EXPECT_EQ(l.lines.front().text, "да");
    EXPECT_EQ(l.lines.back().text, "нет");
    EXPECT_EQ(letters, word);
    EXPECT_EQ(blank, 1u) << "the empty line between the paragraphs";
    // A width narrower than one letter still places a letter per line, never loops.
    o.max_width = 1;
    EXPECT_EQ(wrap_text(font.get(), "абв", o).lines.size(), 3u);
}

TEST(TextWrap, LineLimitCutsAtAWordWithAnEllipsis) {
    auto font = game_font();
    struct Case {
        float width;
        int lines;
    };
    for (const Case c : {Case{400, 1}, Case{400, 2}, Case{700, 2}, Case{500, 3}}) {
        TextWrapOptions o;
        o.size = 46;
        o.max_width = c.width;
        o.max_lines = c.lines;
        const WrappedText l = wrap_text(font.get(), phrase, o);
        ASSERT_EQ(l.lines.size(), static_cast<size_t>(c.lines));
        EXPECT_TRUE(l.cut);
        const std::string& last = l.lines.back().text;
        EXPECT_LE(l.lines.back().width, c.width) << last;
        // Guards the unsigned subtraction in the next lines: a shorter text would wrap round to a
        // huge offset.
        ASSERT_GE(last.size(), 3u);
        // The ellipsis is one character but three bytes in UTF-8, hence the 3 here and below.
        EXPECT_EQ(last.substr(last.size() - 3), "…");
        // What stands before the ellipsis is whole words of the text.
        const auto kept = words_of(last.substr(0, last.size() - 3));
        std::string shown;
        for (const TextLine& line : l.lines) shown += line.text + " ";
        const auto all = words_of(phrase);
        // Drops four bytes from the end: the three of the ellipsis and the space added after the
        // last line.
        const auto shown_words = words_of(shown.substr(0, shown.size() - 4));
        for (size_t i = 0; i < shown_words.size(); ++i) EXPECT_EQ(shown_words[i], all[i]) << c.width << "/" << c.lines;
        EXPECT_FALSE(kept.empty());
    }
    // Short enough: no cut, no ellipsis.
    TextWrapOptions o;
    o.size = 46;
    o.max_width = 4000;
    // A text that needs exactly as many lines as the limit allows does not count as cut.
    o.max_lines = 1;
    EXPECT_FALSE(wrap_text(font.get(), phrase, o).cut);
}
