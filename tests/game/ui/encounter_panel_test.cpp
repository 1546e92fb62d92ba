// The encounter panel driven directly: talk rotation, reply and call-out picks, answers
// with their costs, colours and sizes, the line flow's waits against a voice with audio,
// skipping, aborting from outside, call-outs, the bubble's anchor and the shipped data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/camera_3d.h"
#include "engine/testing/harness.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/style_box.h"
#include "engine/ui/ui_root.h"
#include "game/meta/run_state.h"
#include "game/ui/encounter_panel.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"
#include "game/voice/voice_director.h"
#include "game/world/npc.h"
#include "tests/game/audio/audio_rig.h"
#include "tests/support/test_support.h"

namespace {

// Leaves "who" out for a neighbour's line; the field is present just for the hero's.
OrderedDict say(const std::string& id, const std::string& text, bool hero = false) {
    OrderedDict l = {{"id", id}, {"text", text}};
    if (hero) l["who"] = "hero";
    return l;
}

OrderedDict talk(std::initializer_list<OrderedDict> lines) {
    // The array is made explicitly and filled one by one, so a talk with a single line still
    // yields an array of one and cannot be read as an object.
    OrderedDict list = OrderedDict::array();
    for (const OrderedDict& l : lines) list.push_back(l);
    return {{"say", list}};
}

// Three talks, three reply alternatives, answers at several costs, call-out lists.
OrderedDict fixture_data() {
    // The record mixes good and broken entries on purpose. Two lines share the id shop_ref, the
    // third talk has a reference to nothing and an entry without text, "wins" refers to a missing
    // line, and "bye" has neither an outcome nor a reply. Costs 5 and 6 sit on either side of a
    // purse of 5. Replies are nested: an answer id holds alternatives, and each alternative is
    // itself a list of lines.
    OrderedDict shop = {
        {"id", "shop"},
        {"npc", "kiosk"},
        {"side", -1},
        {"voice", "kiosk"},
        {"speaker", "Тётя Зина"},
        {"show_coins", true},
        {"lines", {say("shop_ref", "Старая строка."), say("shop_ref", "Общая строка.")}},
        {"talks", {talk({say("shop_t0", "Ноль."), {{"use", "shop_ref"}}}), talk({say("shop_t1", "Один.")}),
                   talk({say("shop_t2", "Два."), {{"use", "nothing"}}, {{"id", "no_text"}}})}},
        {"choices",
         {{{"id", "five"}, {"text", "За пять"}, {"outcome", "buy_soda"}, {"cost", 5}},
          {{"id", "six"}, {"text", "За шесть"}, {"outcome", "buy_kvass"}, {"cost", 6}},
          {{"id", "free"}, {"text", "Даром"}, {"outcome", "swap_stick"}},
          {{"id", "bye"}, {"text", "Пока"}}}},
        {"replies",
         {{"five", OrderedDict::array({OrderedDict::array({say("r5_0", "А.")}), OrderedDict::array({say("r5_1", "Б.")}),
                                       OrderedDict::array({say("r5_2", "В.")})})},
          {"bye", OrderedDict::array()}}},
        {"greets", {say("shop_greet_0", "Здрасьте!"), say("shop_greet_1", "Здрасьте, тётя!")}},
        {"hails", {say("shop_hail_0", "Эй!"), say("shop_hail_1", "Сюда!"), say("shop_hail_2", "Стой!")}},
        {"byes", {say("shop_bye_0", "Пока!")}},
        {"wins", OrderedDict::array({{{"use", "missing"}}})}};
    // A single answer at 99 and no free one, for the case where the hero can afford nothing.
    OrderedDict dear = {{"id", "dear"},
                        {"choices", OrderedDict::array({{{"id", "gold"}, {"text", "Золото"}, {"outcome", "buy_stick"}, {"cost", 99}}})}};
    OrderedDict mute = {{"id", "mute"}, {"npc", "geese"}};
    // The number 7 and the record without an id must be skipped, and "mute" appears twice so that
    // the replacement can be seen.
    return {{"encounters", {shop, 7, {{"npc", "noid"}}, dear, mute, {{"id", "mute"}, {"npc", "goose"}}}}};
}

// Runs the panel in a harness over a temporary resource folder. The folder is declared before the
// harness and so is destroyed after it. The plain pointers refer to objects the tree owns and are
// valid as long as the harness lives.
struct PanelRig {
    TempDir res;
    // Held by pointer because the harness can be built only after the constructor has written the
    // data files it will read.
    std::unique_ptr<Harness> h;
    VoiceDirector* voice = nullptr;
    RunState* run = nullptr;
    EncounterPanel* panel = nullptr;
    LogCapture log;
    std::vector<std::pair<std::string, std::string>> chosen;
    std::vector<std::pair<std::string, double>> said;  // line id, voice clock

    // The audio map gives a voice file's path, as vo() builds it, and its length in seconds. A
    // line with no entry runs for the length its text gives it, which is the case for every line
    // in a default rig.
    explicit PanelRig(std::map<std::string, double> audio = {}, glm::ivec2 window = {1080, 1920}) {
        std::filesystem::create_directories(res.path() / "data");
        write_text_file(res.path() / "data/encounters_1985.json", dict::dump(fixture_data()));
        std::filesystem::create_directories(res.path() / "fonts");
        // The harness looks for resources in the temp folder, so the game font has to be copied
        // there too.
        std::filesystem::copy_file(test_res_dir() + "/fonts/game.ttf", res.path() / "fonts/game.ttf");
        HarnessOptions options;
        options.res_root = res.str();
        options.audio_null = true;
        options.size = window;
        h = std::make_unique<Harness>(options);
        auto v = std::make_unique<VoiceDirector>();
        v->set_stream_source(audio_rig::tones(std::move(audio)));
        // The director and the run state join the tree before the panel does, so both are there
        // when the panel enters it.
        voice = h->tree().add_app_object(std::move(v));
        run = h->tree().add_app_object(std::make_unique<RunState>());
        auto* layer = h->tree().get_root()->make_child<CanvasLayer>("Layer", 3);
        panel = layer->add_child(std::make_unique<EncounterPanel>());
        panel->chosen.connect(nullptr, [this](const std::string& id, const std::string& o) { chosen.push_back({id, o}); });
        panel->line_said.connect(nullptr, [this](const std::string&, const std::string& id) {
            // The voice clock is read at the moment a line is announced, which lets the timing
            // test subtract two entries to get the time between lines.
            said.push_back({id, voice->get_clock()});
        });
        h->step(2);
    }
    // Returns an empty string when nothing was said after the given index, so a comparison fails
    // cleanly instead of reading past the end.
    std::string first_said_since(size_t from) const { return said.size() > from ? said[from].first : ""; }
    // Runs no frames: the whole talk is skipped within the call. It counts as a visit, so calling
    // it moves the talk rotation on.
    void to_answers(const std::string& id) {
        panel->present(id);
        panel->skip_all();
    }
};

// Must give the same path the director asks its stream source for, or the length set in the audio
// map would not be found.
std::string vo(const std::string& id) { return "audio/vo/1985/" + id + ".ogg"; }

// Null when the button's normal style is not a flat box, so callers assert on it before reading
// the colour.
const StyleBoxFlat* fill_of(const TapButton* b) { return dynamic_cast<const StyleBoxFlat*>(b->get_theme_stylebox("normal")); }

}  // namespace

TEST(EncounterPanel, ReadsRecordsAndRefusesWhatItLacks) {
    PanelRig r;
    // File order, with "mute" listed once although the data holds two records for it.
    EXPECT_EQ(r.panel->ids(), (std::vector<std::string>{"shop", "dear", "mute"}));
    EXPECT_EQ(r.panel->npc_kind("mute"), "goose") << "a later record with the same id replaces the earlier";
    EXPECT_EQ(r.panel->get_encounter("shop").side, -1.0);
    EXPECT_EQ(r.panel->get_encounter("dear").choices[0].cost, 99);
    EXPECT_EQ(r.panel->get_encounter("mute").choices.size(), 0u);
    // An unknown id gives an empty record, so callers can ask without checking first.
    EXPECT_TRUE(r.panel->get_encounter("nobody").is_empty());
    EXPECT_EQ(r.panel->talk_lines("shop", 0)[1].text, "Общая строка.") << "the last entry under an id counts";
    EXPECT_EQ(r.panel->talk_lines("shop", 2).size(), 1u) << "a dangling use and a line without text drop out";

    r.panel->present("nobody");
    EXPECT_EQ(r.log.count_containing("EncounterPanel: unknown encounter nobody"), 1);
    EXPECT_FALSE(r.panel->is_open());
    EXPECT_FALSE(r.panel->shout("shop", "nothing")) << "a key the record lacks";
    EXPECT_FALSE(r.panel->shout("shop", "wins")) << "an entry that does not resolve";
    EXPECT_FALSE(r.panel->hail("nobody"));

    write_text_file(r.res.path() / "data/bad.json", R"({"encounters": {"shop": {}}})");
    // A failed load also drops the records read earlier: "shop" was there a moment ago and is gone
    // afterwards. Here "encounters" is an object where an array is needed.
    EXPECT_FALSE(r.panel->load_data("data/bad.json"));
    EXPECT_FALSE(r.panel->has_encounter("shop"));
    EXPECT_EQ(r.log.count_containing("EncounterPanel: data/bad.json has no array"), 1);
    EXPECT_FALSE(r.panel->load_data("data/none.json"));
    r.panel->present("shop");
    EXPECT_FALSE(r.panel->is_open()) << "without records nothing is presented";
}

TEST(EncounterPanel, TalksRotatePerVisitAndRepliesAndCallOutsTakeTheirTurn) {
    PanelRig r;
    // The very first call-out with no visit yet takes the second entry: (1 + 0) mod 3.
    ASSERT_TRUE(r.panel->hail("shop"));
    EXPECT_EQ(r.panel->current_line().id, "shop_hail_1");
    EXPECT_EQ(r.panel->speech_text(), "Сюда!");
    EXPECT_FALSE(r.panel->is_open()) << "a call-out is no dialogue";

    // The talk is the number of earlier visits modulo 3, so visits 0, 1, 2, 3 give talks 0, 1, 2,
    // 0.
    const char* expected[] = {"shop_t0", "shop_t1", "shop_t2", "shop_t0"};
    for (const char* first : expected) {
        // Everything said so far is left out of the comparison, the call-out above included.
        const size_t from = r.said.size();
        r.to_answers("shop");
        EXPECT_EQ(r.first_said_since(from), first);
        EXPECT_TRUE(r.panel->is_choosing());
        // Aborting does not take the visit back, or the next round would repeat the same talk.
        r.panel->abort();
    }
    // Visit 4 (v = 4), call-outs so far c = 1: the reply is alternative (4 + 1) mod 3 = 2.
    r.run->coins = 10;
    r.to_answers("shop");
    const size_t from = r.said.size();
    // Button 0 is the answer "five"; the 10 coins set above keep it enabled.
    r.panel->get_buttons()[0]->tapped.emit();
    r.panel->skip_all();
    ASSERT_GE(r.said.size(), from + 2);
    // The line id is put together from the encounter, "_c_" and the answer's id: "shop" and "five"
    // give "shop_c_five".
    EXPECT_EQ(r.said[from].first, "shop_c_five") << "the hero's answer comes first";
    EXPECT_EQ(r.said[from + 1].first, "r5_2");
    EXPECT_EQ(r.chosen.back(), (std::pair<std::string, std::string>{"shop", "buy_soda"})) << "the outcome, not the id";

    // A call-out with 5 visits: (c + 5) mod 3 with c = 2 picks entry 1.
    ASSERT_TRUE(r.panel->hail("shop"));
    EXPECT_EQ(r.panel->current_line().id, "shop_hail_1");
}

// The profile remembers the meetings, so a neighbour met yesterday never greets the hero with
// his first talk again after the game was closed; a broken count reads as none.
TEST(EncounterPanel, TalksGoOnAcrossRunsOfTheGame) {
    Dict profile;
    {
        // The first rig is gone before the second is built; the profile dictionary is all that
        // passes between them.
        PanelRig r;
        r.to_answers("shop");
        EXPECT_EQ(r.first_said_since(0), "shop_t0");
        r.panel->abort();
        profile = r.run->profile_to_dict();
    }
    // The aborted visit is counted and saved too.
    EXPECT_EQ(profile["met"], Dict({{"shop", 1}}));
    PanelRig again;
    // Loaded before the first present, which reads the count to choose the talk: 1 earlier visit
    // gives talk 1.
    again.run->profile_from_dict(profile);
    again.to_answers("shop");
    EXPECT_EQ(again.first_said_since(0), "shop_t1");
    EXPECT_EQ(again.run->meetings["shop"], 2);

    profile["met"] = Dict{{"shop", -3}, {"dear", "often"}, {"mute", 2.7}};
    again.run->profile_from_dict(profile);
    // A negative count and a text become 0, and 2.7 is cut to 2, while the names stay in the map.
    // The earlier 2 for "shop" is replaced, not added to.
    EXPECT_EQ(again.run->meetings, (std::map<std::string, int>{{"dear", 0}, {"mute", 2}, {"shop", 0}}));
    profile["met"] = Dict::array({1, 2});
    again.run->profile_from_dict(profile);
    // A "met" value that is not an object clears the counts instead of leaving the three from the
    // load before.
    EXPECT_TRUE(again.run->meetings.empty());
}

TEST(EncounterPanel, AnswersShowCostsColoursAndSizes) {
    struct Case {
        glm::ivec2 window;
        float min_h;
    };
    for (const Case& c : {Case{{1080, 1920}, 150.0f}, Case{{1920, 1080}, 132.0f}}) {
        PanelRig r({}, c.window);
        // Set before the answers are built, so the costs 5 and 6 fall exactly at and just above
        // the purse.
        r.run->coins = 5;
        r.to_answers("shop");
        ASSERT_TRUE(r.panel->is_choosing());
        // The fourth answer has no outcome in the data and reports "leave".
        EXPECT_EQ(r.panel->shown_outcomes(), (std::vector<std::string>{"buy_soda", "buy_kvass", "swap_stick", "leave"}));
        EXPECT_EQ(r.panel->purse_text(), "В кармане копеек: 5.");
        EXPECT_EQ(r.panel->speech_text(), "Общая строка.") << "the last neighbour line stays up";
        EXPECT_EQ(r.panel->speech_name(), "Тётя Зина");
        const std::vector<TapButton*> b = r.panel->get_buttons();
        ASSERT_EQ(b.size(), 4u);
        EXPECT_FALSE(b[0]->is_disabled()) << "a cost equal to the purse is affordable";
        EXPECT_TRUE(b[1]->is_disabled());
        EXPECT_EQ(b[1]->get_text(), "За шесть\nНе хватает копеек: нужно 6, в кармане 5.");
        // The fill goes by outcome, not by whether the answer can be paid: the second button is
        // disabled and still has its green normal style.
        const glm::vec4 fills[] = {UiKit::ACCENT, UiKit::GREEN, UiKit::PAPER, UiKit::PAPER};
        for (size_t i = 0; i < b.size(); ++i) {
            ASSERT_NE(fill_of(b[i]), nullptr);
            EXPECT_EQ(fill_of(b[i])->bg_color, fills[i]) << "answer " << i;
            EXPECT_EQ(b[i]->get_theme_font_size(), 48.0f);
            EXPECT_EQ(b[i]->get_custom_minimum_size().y, c.min_h);
        }
        // Emitting the signal directly goes past the button's own input handling, so the panel
        // itself has to refuse an answer that cannot be paid.
        b[1]->tapped.emit();
        EXPECT_TRUE(r.panel->is_choosing()) << "a disabled answer takes no tap";
        EXPECT_GT(r.panel->answers_rect().position.y, 0.0f);
    }
    PanelRig r;
    r.panel->run = {};
    r.to_answers("shop");
    EXPECT_EQ(r.panel->purse_text(), "") << "no purse line without a run state";
    // With no purse to compare against, costs block nothing, so even the answer at 6 is enabled.
    for (TapButton* b : r.panel->get_buttons()) EXPECT_FALSE(b->is_disabled());
    r.panel->run = Handle<RunState>(r.run);

    // Nothing affordable: the hero can still walk on.
    r.run->coins = 0;
    r.to_answers("dear");
    // The record holds one answer; "leave" is added by the panel so that an empty purse cannot
    // trap the hero in the dialogue.
    EXPECT_EQ(r.panel->shown_outcomes(), (std::vector<std::string>{"buy_stick", "leave"}));
    r.panel->get_buttons()[1]->tapped.emit();
    r.panel->skip_all();
    EXPECT_EQ(r.chosen.back(), (std::pair<std::string, std::string>{"dear", "leave"}));
}

TEST(EncounterPanel, LinesWaitForTheVoiceThenFollowWithAGap) {
    // shop_t0 has a voice of 3 s against its 1.2 s of text; the greeting one of 10 s.
    PanelRig r({{vo("shop_t0"), 3.0}, {vo("shop_greet_0"), 10.0}});
    // From here the test moves the panel's flow itself through advance, so each wait is measured
    // in known steps.
    r.panel->driven = true;
    const double dt = 1.0 / 60.0;
    // The harness frame and the panel's advance go together, which keeps the voice clock and the
    // panel's waits in step. The small margin stops rounding in the summed time from adding one
    // more step.
    auto run_for = [&](double sec) {
        for (double t = 0.0; t < sec - 1e-9; t += dt) {
            r.h->step(1);
            r.panel->advance(dt);
        }
    };
    // The second argument starts with the approach: the hero greets while walking up, and the talk
    // waits for arrive().
    r.panel->present("shop", true);
    ASSERT_EQ(r.panel->get_phase(), EncounterPanel::Phase::Approach);
    // The first call-out with one visit counted: (1 + 1) mod 2.
    ASSERT_EQ(r.said.back().first, "shop_greet_0") << "greets take the call-out turn too";
    EXPECT_TRUE(r.voice->hold);
    // The greeting's voice lasts 10 s and is still running now, so the first line can start only
    // through the limit on waiting for silence.
    r.panel->arrive();
    const double arrived = r.voice->get_clock();
    run_for(4.0);
    ASSERT_GE(r.said.size(), 2u);
    EXPECT_EQ(r.said[1].first, "shop_t0");
    EXPECT_NEAR(r.said[1].second - arrived, 3.0, 0.05) << "silence is waited for at most 3 s";
    // Enough for the 3 s voice, the pauses after it and the start of shop_ref.
    run_for(4.5);
    ASSERT_GE(r.said.size(), 3u);
    EXPECT_EQ(r.said[2].first, "shop_ref");
    const double t0_len = r.said[2].second - r.said[1].second;
    EXPECT_GE(t0_len, 3.0) << "a long voice keeps the next line waiting";
    // The upper bound is the voice, the director's breath and two gaps, with 0.05 s for the frame
    // steps; anything longer means a wait was counted again.
    EXPECT_LE(t0_len, 3.0 + r.voice->BREATH + 2 * EncounterPanel::LINE_GAP + 0.05);
    // shop_ref runs on its text: its duration plus the gap.
    const double ref_len = r.voice->current.duration;
    const size_t before = r.said.size();
    // shop_ref is the talk's last line, so what comes next is the change to the answers and not
    // another line.
    run_for(ref_len + 0.2);
    EXPECT_EQ(r.said.size(), before) << "no line yet: the answers follow after the gap";
    run_for(0.4);
    EXPECT_TRUE(r.panel->is_choosing());
}

TEST(EncounterPanel, TouchesSkipTalkButNotAnswers) {
    PanelRig r({{vo("shop_t0"), 5.0}});
    r.panel->driven = true;
    // Keeps the voice busy with a line that is not the panel's, so the dialogue opens in its wait
    // for silence.
    r.voice->speak(VoiceLine{"busy", "Очень длинная посторонняя фраза, которая идёт и идёт.", {}, "hero", false});
    r.panel->present("shop");
    EXPECT_EQ(r.panel->get_mouse_filter(), MouseFilter::Stop) << "the dialogue takes the whole screen";
    r.h->tap({0.5f, 0.2f});
    // The frames deliver the tap, but the flow stands still until advance is called, because the
    // panel is driven by hand.
    r.h->step(3);
    r.panel->advance(1.0 / 60.0);
    EXPECT_EQ(r.panel->current_line().id, "shop_t0") << "a tap in the silence starts the first line";
    r.h->tap({0.5f, 0.2f});
    r.h->step(3);
    EXPECT_NE(r.voice->current.id, "shop_t0") << "the tap cut the line's voice";
    // One step is enough to reach the next line, so a skip also cuts the gap that would normally
    // follow the voice.
    r.panel->advance(1.0 / 60.0);
    EXPECT_EQ(r.panel->current_line().id, "shop_ref");
    r.panel->skip_all();
    ASSERT_TRUE(r.panel->is_choosing());
    const size_t said = r.said.size();
    // The same spot as before, now with the answers up: it hits none of them, so the tap must
    // neither choose nor say anything.
    r.h->tap({0.5f, 0.2f});
    r.h->step(3);
    r.panel->advance(1.0 / 60.0);
    EXPECT_TRUE(r.panel->is_choosing());
    EXPECT_EQ(r.said.size(), said);
}

TEST(EncounterPanel, HidingMidDialogueAbortsAndTheNextStartsClean) {
    PanelRig r;
    r.run->coins = 5;
    r.to_answers("shop");
    ASSERT_TRUE(r.voice->hold);
    EXPECT_FALSE(r.panel->hail("shop")) << "no call-out during a dialogue";
    // Hiding the panel from outside has to act as an abort; otherwise the voice would stay held by
    // a dialogue nobody can see.
    r.panel->set_visible(false);
    EXPECT_FALSE(r.panel->is_open());
    EXPECT_FALSE(r.voice->hold) << "the hold is always released";
    EXPECT_TRUE(r.chosen.empty()) << "an abort chooses nothing";
    EXPECT_EQ(r.panel->get_mouse_filter(), MouseFilter::Ignore);

    // present shows the panel again by itself, and the approach has no answers yet, so any button
    // or purse text found here would be left over from the hidden dialogue.
    r.panel->present("shop", true);
    EXPECT_TRUE(r.panel->is_visible());
    EXPECT_TRUE(r.panel->get_buttons().empty());
    EXPECT_EQ(r.panel->purse_text(), "");
    r.panel->abort();
    // The hold is set by the test with no dialogue open, to show that abort releases it without
    // looking at the phase.
    r.voice->hold = true;
    r.panel->abort();
    EXPECT_FALSE(r.voice->hold) << "also when nothing was open";
    EXPECT_FALSE(r.panel->is_visible());
}

TEST(EncounterPanel, CallOutsShowBrieflyAndGiveWayToADialogue) {
    PanelRig r;
    ASSERT_TRUE(r.panel->bye("shop"));
    EXPECT_TRUE(r.panel->is_visible());
    EXPECT_EQ(r.panel->get_mouse_filter(), MouseFilter::Ignore) << "input passes during call-outs";
    EXPECT_TRUE(r.panel->bubble_visible());
    // Accepted while the farewell is still up: a call-out may replace another call-out, though not
    // a dialogue.
    ASSERT_TRUE(r.panel->hail("shop"));
    r.panel->present("shop", true);
    EXPECT_FALSE(r.panel->bubble_visible()) << "the call-out is gone; the hero's greeting shows no bubble";
    // rfind from position 0 tests for a prefix. Which greeting comes depends on the count of
    // call-outs, so the number is left open.
    EXPECT_EQ(r.said.back().first.rfind("shop_greet_", 0), 0u);
    r.panel->abort();

    ASSERT_TRUE(r.panel->hail("shop"));
    // A call-out stays for its line's duration plus a tail; the checks fall 0.1 s before and 0.1 s
    // after that moment.
    const double shown = r.voice->current.duration + EncounterPanel::CALLOUT_TAIL;
    r.h->step_seconds(shown - 0.1);
    EXPECT_TRUE(r.panel->bubble_visible());
    r.h->step_seconds(0.2);
    EXPECT_FALSE(r.panel->bubble_visible());
    EXPECT_FALSE(r.panel->is_visible());
}

TEST(EncounterPanel, TheBubbleStandsOverTheNeighbourBelowTheHudStrip) {
    PanelRig r;
    auto* cam = r.h->tree().get_root()->make_child<Camera3D>();
    cam->make_current();
    Npc* kiosk = r.h->tree().get_root()->add_child(Npc::make("kiosk"));
    // The panel keeps a handle, not a plain pointer, so it can notice when the neighbour has been
    // freed.
    r.panel->npc = Handle<Npc>(kiosk);
    kiosk->set_position({0.6f, -0.2f, -4.0f});
    r.h->step(2);
    ASSERT_TRUE(r.panel->hail("shop"));
    r.h->step(1);
    // The anchor used when there is nobody to project: the middle of the width, at 36% of the
    // height.
    const glm::vec2 fallback(r.panel->get_size().x * 0.5f, r.panel->get_size().y * 0.36f);
    ASSERT_GT(fallback.y, 0.0f);
    const glm::vec2 in_front = r.panel->anchor_point();
    EXPECT_NE(in_front, fallback) << "projected from the neighbour";
    const CanvasRect box = r.panel->bubble_rect();
    EXPECT_GE(box.position.y, EncounterPanel::HUD_STRIP_BOTTOM);
    // The bubble has to fit between the HUD strip and the middle of the screen, with half a pixel
    // for rounding.
    EXPECT_LE(box.position.y + box.size.y, r.panel->get_size().y * 0.5f + 0.5f);

    kiosk->set_position({0.0f, -0.2f, 4.0f});  // behind the camera
    r.h->step(2);
    EXPECT_EQ(r.panel->anchor_point(), fallback);
    kiosk->queue_free();
    // queue_free only marks the node, so frames must pass before the neighbour is really gone.
    r.h->step(2);
    EXPECT_EQ(r.panel->anchor_point(), fallback) << "a freed neighbour is no anchor";
}

TEST(EncounterPanel, EveryShippedAnswerEndsInAnOutcome) {
    // No resource root is set, so the harness reads the shipped data instead of a fixture. There
    // is no run state either, which leaves every answer enabled whatever it costs.
    HarnessOptions options;
    Harness h(options);
    LogCapture log;
    auto* panel = h.tree().get_root()->make_child<CanvasLayer>("Layer", 3)->add_child(std::make_unique<EncounterPanel>());
    h.step(1);
    const std::vector<std::string>& outcomes = EncounterPanel::OUTCOMES();
    std::string got;
    panel->chosen.connect(nullptr, [&](const std::string&, const std::string& o) { got = o; });
    int talking = 0;
    for (const std::string& id : panel->ids()) {
        // Left out of the answer check and the count of six; its kind is checked at the end.
        if (id == "geese") continue;
        ++talking;
        for (size_t i = 0; i < panel->get_encounter(id).choices.size(); ++i) {
            // Cleared before each answer, or a dialogue that announced nothing would pass on the
            // outcome of the one before.
            got.clear();
            // Choosing an answer ends the dialogue, so it is presented anew for each one.
            panel->present(id);
            panel->skip_all();
            ASSERT_TRUE(panel->is_choosing()) << id;
            ASSERT_LT(i, panel->get_buttons().size());
            panel->get_buttons()[i]->tapped.emit();
            panel->skip_all();
            EXPECT_FALSE(panel->is_open()) << id;
            EXPECT_NE(std::find(outcomes.begin(), outcomes.end(), got), outcomes.end()) << id << " answer " << i;
        }
    }
    EXPECT_EQ(talking, 6);
    EXPECT_EQ(panel->npc_kind("geese"), "geese");
}

TEST(EncounterPanel, EveryShippedAnswerLiesInsideTheWindow) {
    // Checked as the answers show (no frame run yet) and a frame later. An empty purse gives the
    // kiosk its tallest column: three answers carry the shortfall line.
    for (const glm::ivec2 window : {glm::ivec2{1280, 720}, glm::ivec2{720, 1280}}) {
        HarnessOptions options;
        options.size = window;
        Harness h(options);
        // Needed for the purse: without a run state no answer would carry the shortfall line and
        // the columns would be shorter.
        RunState* run = h.tree().add_app_object(std::make_unique<RunState>());
        auto* panel = h.tree().get_root()->make_child<CanvasLayer>("Layer", 3)->add_child(std::make_unique<EncounterPanel>());
        h.step(1);
        UiRoot* ui = h.tree().get_app_object<UiRoot>(UiRoot::app_name);
        ASSERT_NE(ui, nullptr);
        for (const std::string& id : panel->ids()) {
            for (int coins : {0, 5, 100}) {
                run->coins = coins;
                panel->present(id);
                panel->skip_all();
                // An encounter without answers has no buttons to measure.
                if (!panel->is_choosing()) continue;
                for (int frames = 0; frames < 2; ++frames) {
                    if (frames) h.step(1);
                    // On the first pass no frame has run since the answers were built, so their
                    // rectangles are valid only after this forced layout.
                    ui->layout();  // as a tap or the dump finds them
                    for (const TapButton* b : panel->get_buttons()) {
                        const CanvasRect r = b->get_global_rect();
                        // Button rectangles are in view units, so both corners are converted to
                        // window pixels before being compared with the window's size.
                        const glm::vec2 lo = ui->view_to_window(r.position), hi = ui->view_to_window(r.position + r.size);
                        EXPECT_TRUE(lo.x >= 0.0f && lo.y >= 0.0f && hi.x <= window.x && hi.y <= window.y)
                            << window.x << "x" << window.y << " " << id << " coins " << coins << " frames " << frames
                            << ": '" << b->get_text() << "' at " << lo.x << "," << lo.y << " to " << hi.x << "," << hi.y;
                    }
                }
                // Closes the dialogue so that the next purse starts from a fresh present and not
                // from answers already built.
                panel->abort();
            }
        }
    }
}

// A neighbour near and tall on the screen: the bubble, held below the HUD, steps off his face
// in both orientations, and stays inside the window.
TEST(EncounterPanel, TheBubbleKeepsClearOfANearNeighboursFace) {
    for (const glm::ivec2 window : {glm::ivec2{720, 1280}, glm::ivec2{1280, 720}}) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        HarnessOptions options;
        options.size = window;
        options.gl = true;  // the neighbour is projected on the drawn window
        Harness h(options);
        h.tree().add_app_object(std::make_unique<RunState>());
        auto* panel = h.tree().get_root()->make_child<CanvasLayer>("Layer", 3)->add_child(std::make_unique<EncounterPanel>());
        auto* cam = h.tree().get_root()->make_child<Camera3D>();
        cam->set_fov(70.0f);
        cam->set_position({0.0f, 1.0f, 0.0f});
        cam->make_current();
        Npc* grandpa = h.tree().get_root()->add_child(Npc::make("grandpa"));
        panel->npc = Handle<Npc>(grandpa);
        // Less than one unit in front of the camera, so that he fills much of the screen and the
        // bubble has to give way.
        grandpa->set_position({0.4f, 0.0f, -0.9f});
        h.step(2);
        panel->present("grandpa");
        h.step(3);
        ASSERT_TRUE(panel->bubble_visible());
        const std::optional<CanvasRect> face = panel->face_rect();
        // Empty when there is no face to place, in which case the overlap check below would have
        // nothing to compare.
        ASSERT_TRUE(face.has_value());
        const CanvasRect box = panel->bubble_rect();
        // Two rectangles are apart when one ends before the other begins on at least one axis.
        // Touching edges count as clear.
        const bool clear = box.position.x + box.size.x <= face->position.x || face->position.x + face->size.x <= box.position.x ||
                           box.position.y + box.size.y <= face->position.y || face->position.y + face->size.y <= box.position.y;
        EXPECT_TRUE(clear) << "bubble " << box.position.x << "," << box.position.y << " " << box.size.x << "x" << box.size.y
                           << " face " << face->position.x << "," << face->position.y << " " << face->size.x << "x"
                           << face->size.y;
        const glm::vec2 size = panel->get_size();
        EXPECT_GE(box.position.x, 0.0f);
        EXPECT_LE(box.position.x + box.size.x, size.x + 0.5f);
        EXPECT_LE(box.position.y + box.size.y, size.y + 0.5f);
    }
}
