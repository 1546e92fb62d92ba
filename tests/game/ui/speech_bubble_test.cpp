// The speech bubble: its named subtree, following the voice director, the speaker's
// portrait and colours, the text's font size and fit, the mouth from the bus peak or the
// vowels, hiding only its own line, and the mirrored layout.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "engine/core/dict.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/polygon_2d.h"
#include "engine/ui/texture_rect.h"
#include "game/ui/hero_face.h"
#include "game/ui/speech_bubble.h"
#include "game/voice/voice_director.h"
#include "tests/game/ui/ui_fixture.h"

namespace {

// Puts a SpeechBubble under the test tree's root, with or without a VoiceDirector, so a test can
// speak through the director or call show_line itself and then read the named parts. The director
// goes in first, so it is already there when the bubble joins the tree. The face textures sit in a
// static cache, which is emptied at both ends; otherwise pictures loaded from one resource root
// could show up under another.
struct BubbleFixture : UiFixture {
    VoiceDirector* voice = nullptr;
    SpeechBubble* bubble = nullptr;
    LogCapture log;  // the director warns about its lines file
    explicit BubbleFixture(bool with_voice = true) {
        HeroFace::clear_cache_for_testing();
        if (with_voice) voice = tree.add_app_object(std::make_unique<VoiceDirector>());
        bubble = tree.get_root()->add_child(make_speech_bubble());
        bubble->set_size({1000, 160});
    }
    ~BubbleFixture() { HeroFace::clear_cache_for_testing(); }
    template <class T>
    T* part(const char* path) {
        return bubble->get_node_as<T>(path);
    }
};

// Counts characters, not bytes: ж takes two bytes in UTF-8, so the string's size would mislead.
// Every fifth character is a space, which gives long texts places to wrap; chars(5) is four
// letters and a space.
std::string chars(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i % 5 == 4) ? " " : "ж";
    return s;
}

}  // namespace

TEST(SpeechBubble, TheSubtreeCarriesItsNamedParts) {
    BubbleFixture f;
    EXPECT_EQ(f.bubble->get_name(), "SpeechBubble");
    EXPECT_NE(f.part<BoxContainer>("Row"), nullptr);
    EXPECT_NE(f.part<Control>("Row/Face"), nullptr);
    EXPECT_NE(f.part<Panel>("Row/Face/FaceSquare"), nullptr);
    EXPECT_NE(f.part<TextureRect>("Row/Face/FaceSquare/Portrait"), nullptr);
    EXPECT_NE(f.part<PanelContainer>("Row/Bubble"), nullptr);
    EXPECT_NE(f.part<Label>("Row/Bubble/Text"), nullptr);
    EXPECT_GE(f.part<Polygon2D>("Row/Bubble/Tail")->get_polygon().size(), 3u);
    EXPECT_GE(f.part<Polygon2D>("Row/Bubble/TailEdge")->get_polygon().size(), 3u);
    EXPECT_FALSE(f.bubble->is_visible()) << "hidden until a line starts";
    EXPECT_EQ(f.bubble->get_voice(), f.voice) << "bound to the app-wide Voice";
    EXPECT_EQ(f.bubble->get_mouse_filter(), MouseFilter::Ignore);
}

TEST(SpeechBubble, FollowsTheVoiceDirectorAndHidesOnlyItsOwnLine) {
    BubbleFixture f;
    VoiceLine line;
    line.id = "babka_1";
    line.text = "Серёжа, домой!";
    line.speaker = "babka";
    ASSERT_TRUE(f.voice->speak(line, "dialogue"));
    f.frames(30);
    ASSERT_TRUE(f.bubble->is_visible());
    EXPECT_EQ(f.bubble->get_line_id(), "babka_1");
    EXPECT_EQ(f.bubble->get_speaker(), "babka");
    EXPECT_EQ(f.bubble->get_text(), "Серёжа, домой!");
    EXPECT_NEAR(f.bubble->get_modulate().a, 1.0f, 1e-4f) << "faded in";
    EXPECT_TRUE(f.bubble->is_processing());

    f.bubble->hide_line("other");
    f.frames(10);
    EXPECT_TRUE(f.bubble->is_visible()) << "another line's end leaves it";
    f.voice->stop();  // ends the line: line_ended
    // The end of the line stops the mouth at once, but the bubble stays for its fade, which is why
    // visibility is looked at ten frames later.
    EXPECT_FALSE(f.bubble->is_processing());
    EXPECT_EQ(f.bubble->speech_level, 0.0f);
    f.frames(10);
    EXPECT_FALSE(f.bubble->is_visible()) << "faded out and hidden";

    // A signal whose id is not the director's current line is shown as the hero's.
    f.voice->current.id = "x";
    f.voice->current.speaker = "babka";
    // The call carries an id, a text and a length but no speaker. The bubble takes the speaker
    // from the director's current line when the ids match; x is not y, so babka is ignored.
    f.bubble->show_line("y", "Ну!", 1.0);
    EXPECT_EQ(f.bubble->get_speaker(), "hero");
}

TEST(SpeechBubble, SpeakersColoursAndPortraits) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "art" / "face");
    // The temp root gets two of the hero's pictures and none for babka, which forces the plain
    // coloured square for her and still gives the hero idle and grin.
    std::filesystem::copy_file(test_res_dir() + "/art/face/idle.jpg", dir.path() / "art/face/idle.jpg");
    std::filesystem::copy_file(test_res_dir() + "/art/face/grin.jpg", dir.path() / "art/face/grin.jpg");
    Resources::set_default_root(dir.str());
    {
        BubbleFixture f;
        auto* square = f.part<Panel>("Row/Face/FaceSquare");
        auto* portrait = f.part<TextureRect>("Row/Face/FaceSquare/Portrait");
        // A babka line without her portrait file: a pink-violet square in a pale pink bubble.
        f.voice->current.id = "b";
        f.voice->current.speaker = "babka";
        // The current line's id was set to match, so this direct call gets babka as its speaker
        // although the director speaks nothing.
        f.bubble->show_line("b", "Ох.", 1.0);
        EXPECT_FALSE(portrait->is_visible());
        EXPECT_EQ(square->get_self_modulate(), SpeechBubble::colors_of("babka").face);
        EXPECT_EQ(f.part<PanelContainer>("Row/Bubble")->get_self_modulate(), glm::vec4(1.0f, 0.9f, 0.95f, 1.0f));
        EXPECT_EQ(f.part<Polygon2D>("Row/Bubble/Tail")->get_self_modulate(), glm::vec4(1.0f, 0.9f, 0.95f, 1.0f));
        // The hero with a face: the face's picture, on a white square; it follows the face.
        f.voice->current = VoiceCurrent{};  // the made-up line must not start
        f.bubble->bind(nullptr);
        auto* face = f.add<HeroFace>();
        f.bubble->hero_face = face;
        // Glancing would change the picture by itself; with it off, idle stays until show_for asks
        // for grin, and the portrait picks that up on the next frame.
        face->glances = false;
        f.bubble->show_line("h", "Ага!", 2.0);
        EXPECT_TRUE(portrait->is_visible());
        EXPECT_EQ(portrait->get_texture(), HeroFace::texture_of("idle"));
        EXPECT_EQ(square->get_self_modulate(), glm::vec4(1.0f));
        face->show_for("grin", 1.0);
        f.frames(1);
        EXPECT_EQ(portrait->get_texture(), HeroFace::texture_of("grin"));
    }
    Resources::set_default_root("");
    // The speaker's name has to be an identifier: dots and a slash, or a leading digit, give null
    // just as a missing file does.
    EXPECT_EQ(SpeechBubble::portrait_of("../idle"), nullptr) << "not an identifier";
    EXPECT_EQ(SpeechBubble::portrait_of("9lives"), nullptr);
    EXPECT_EQ(SpeechBubble::portrait_of("nobody"), nullptr) << "no file";
    const auto babka = SpeechBubble::portrait_of("babka");
    ASSERT_NE(babka, nullptr);
    EXPECT_LE(babka->get_width(), HeroFace::FACE_PX) << "kept at the size it is drawn, not the art's";
    EXPECT_NE(SpeechBubble::portrait_of(""), nullptr) << "the hero's idle face";
    EXPECT_EQ(SpeechBubble::colors_of("grandpa").bubble, SpeechBubble::colors_of("hero").bubble);
    HeroFace::clear_cache_for_testing();
}

TEST(SpeechBubble, FontByLengthAfterTheFlavourAndASnugFit) {
    BubbleFixture f;
    struct Case {
        int chars;
        float px;
    };
    // The rows sit on both sides of the limit: 44 characters still get 50 px, 45 get 42. Counted
    // in bytes, 44 would already be far over it.
    for (const Case& c : {Case{45, 42.0f}, Case{44, 50.0f}, Case{3, 50.0f}}) {
        f.bubble->show_line("a", chars(c.chars), 1.0);
        EXPECT_EQ(f.bubble->get_text_px(), c.px) << c.chars;
    }
    // The flavour runs first: two more characters tip 43 over the line.
    f.bubble->flavour = [](const std::string&, const std::string& t) { return t + "!!"; };
    // 43 + 2 = 45, so the small font proves that the length is measured after the flavour;
    // measured before, 43 would have kept 50 px.
    f.bubble->show_line("a", chars(43), 1.0);
    EXPECT_EQ(f.bubble->get_text_px(), 42.0f);
    EXPECT_EQ(f.bubble->get_text(), chars(43) + "!!");
    f.bubble->flavour = nullptr;

    auto* text = f.part<Label>("Row/Bubble/Text");
    f.bubble->show_line("a", "Ну!", 1.0);
    const float snug = text->get_custom_minimum_size().x;
    EXPECT_LT(snug, 200.0f) << "a short line gets a snug bubble";
    f.bubble->show_line("a", chars(120), 1.0);
    // What is left of the fixture's width of 1000 once the portrait, the gap and a further 56 are
    // taken off.
    const float free_w = 1000.0f - SpeechBubble::PORTRAIT - SpeechBubble::GAP - 56.0f;
    EXPECT_NEAR(text->get_custom_minimum_size().x, std::ceil(free_w), 1.0f) << "a long one wraps in the free width";
}

TEST(SpeechBubble, MouthFromTheBusPeakOrTheVowels) {
    // A loud enough bus peak sets the opening: -45 is shut, -5 fully open, and -25, halfway
    // between, gives 0.5.
    EXPECT_FLOAT_EQ(SpeechBubble::mouth_for(-25.0f, 0.3, 4, 2.0), 0.5f);
    EXPECT_FLOAT_EQ(SpeechBubble::mouth_for(-45.0f, 0.3, 4, 2.0), 0.0f);
    EXPECT_FLOAT_EQ(SpeechBubble::mouth_for(-5.0f, 0.3, 4, 2.0), 1.0f);
    // Silent bus or no audio: one open and close per vowel over the line, shut at its end.
    for (std::optional<float> peak : {std::optional<float>(-70.0f), std::optional<float>()}) {
        int opens = 0;
        // Two thresholds keep one opening from being counted twice: it counts above 0.95 and has
        // to fall below 0.05 before the next can count. Four vowels in 2 s have 0.5 s each, so
        // sampling every millisecond gives each about 500 samples.
        bool open = false;
        for (int i = 0; i <= 2000; ++i) {
            const float m = SpeechBubble::mouth_for(peak, i * 0.001, 4, 2.0);
            if (!open && m > 0.95f) ++opens;
            open = m > 0.95f ? true : (m < 0.05f ? false : open);
        }
        EXPECT_EQ(opens, 4);
        EXPECT_EQ(SpeechBubble::mouth_for(peak, 2.0, 4, 2.0), 0.0f);
    }
    // Серёжа has three vowels, домой two and the Latin O is one more, which makes 6; й and k do
    // not count.
    EXPECT_EQ(SpeechBubble::syllables_in("Серёжа, домой! Ok"), 6);
    EXPECT_EQ(SpeechBubble::syllables_in("Хм"), 0);

    // On a line without a director's audio the bubble's mouth runs on the vowels and bobs.
    BubbleFixture f(false);
    f.bubble->show_line("a", "Ага-ага", 2.0);
    EXPECT_EQ(f.bubble->get_syllables(), 4);
    // Four vowels over 2 s put 0.25 s in the middle of the first. The fifteen frames below come to
    // about the same moment, when the mouth should be open.
    EXPECT_FLOAT_EQ(f.bubble->mouth_at(0.25), SpeechBubble::mouth_for(std::nullopt, 0.25, 4, 2.0));
    f.frames(15);
    EXPECT_GT(f.bubble->speech_level, 0.3f);
    EXPECT_LT(f.part<Panel>("Row/Face/FaceSquare")->get_position().y, 0.0f) << "the portrait rises";
    f.bubble->show_line("b", "А", 0.1);
    EXPECT_DOUBLE_EQ(f.bubble->get_duration(), 0.3) << "at least 0.3 s";
}

TEST(SpeechBubble, MirroredPutsThePortraitRightAndFlipsTheTail) {
    BubbleFixture f;
    auto* row = f.part<BoxContainer>("Row");
    auto* face = f.part<Control>("Row/Face");
    auto* tail = f.part<Polygon2D>("Row/Bubble/Tail");
    auto* edge = f.part<Polygon2D>("Row/Bubble/TailEdge");
    auto* panel = f.part<PanelContainer>("Row/Bubble");
    // Copies, because mirroring rewrites the polygons; they serve for computing the expected
    // points and for checking the way back.
    const auto tail0 = tail->get_polygon(), edge0 = edge->get_polygon();
    f.bubble->show_line("a", "Вот это да!", 1.0);
    f.bubble->set_mirrored(true);
    EXPECT_EQ(face->get_index(), row->get_child_count() - 1);
    // Mirroring maps x to w - x over the panel's minimum width: a point at 0 moves to w, and y
    // stays. The width is read after the line is shown, so it is that of the real text.
    const float w = panel->get_combined_minimum_size().x;
    for (size_t i = 0; i < tail0.size(); ++i) {
        EXPECT_FLOAT_EQ(tail->get_polygon()[i].x, w - tail0[i].x);
        EXPECT_FLOAT_EQ(tail->get_polygon()[i].y, tail0[i].y);
    }
    for (size_t i = 0; i < edge0.size(); ++i) EXPECT_FLOAT_EQ(edge->get_polygon()[i].x, w - edge0[i].x);
    f.ui->layout();
    EXPECT_GT(face->get_position().x, panel->get_position().x) << "the portrait right of the bubble";
    // The way back is compared exactly, so the original points must return without any rounding
    // error.
    f.bubble->set_mirrored(false);
    EXPECT_EQ(face->get_index(), 0);
    EXPECT_EQ(tail->get_polygon(), tail0);
    EXPECT_EQ(edge->get_polygon(), edge0);
}

// Everyone who speaks a shipped line or a meeting's talk has a face in the bubble: no plain
// square in the hero's yellow for the grandpa.
TEST(SpeechBubble, EveryShippedSpeakerHasAPortrait) {
    Resources::set_default_root(test_res_dir());
    std::set<std::string> speakers;
    const Dict lines = Dict::parse(read_text_file(test_res_dir() + "/data/lines_1985.json"), nullptr, false);
    ASSERT_FALSE(lines.is_discarded());
    // A lambda cannot call itself by name, so it is handed to itself as self. It gathers speaker
    // strings at any depth and passes over speaker keys of other types.
    auto walk = [&](auto&& self, const Dict& d) -> void {
        if (d.is_object()) {
            if (d.contains("speaker") && d["speaker"].is_string()) speakers.insert(d["speaker"].get<std::string>());
            for (const auto& [key, value] : d.items()) self(self, value);
        } else if (d.is_array()) {
            for (const Dict& v : d) self(self, v);
        }
    };
    walk(walk, lines);
    const Dict meetings = Dict::parse(read_text_file(test_res_dir() + "/data/encounters_1985.json"), nullptr, false);
    ASSERT_TRUE(meetings.contains("encounters"));
    // Meetings name their speaker under voice, not speaker; the set merges both sources and drops
    // duplicates.
    for (const Dict& e : meetings["encounters"])
        if (e.contains("voice") && e["voice"].is_string()) speakers.insert(e["voice"].get<std::string>());
    // Guards the loop below, which would pass without checking anything on an empty set.
    EXPECT_GE(speakers.size(), 8u);
    for (const std::string& who : speakers) EXPECT_NE(SpeechBubble::portrait_of(who), nullptr) << who;
    // No fixture is used here, so the test empties the static cache itself.
    HeroFace::clear_cache_for_testing();
    Resources::set_default_root("");
}
