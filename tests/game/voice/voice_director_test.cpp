// The voice director: the lines file, the gaps, chances and history, the urgent queue with
// its expiry, line lengths, breaths and the cut fade, the choice of text and audio, and film
// censoring. Lines without audio run on a fake clock (advance); lines with audio on the
// harness's fixed frames, whose silent sink plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/audio_player.h"
#include "game/voice/voice_director.h"
#include "tests/game/audio/audio_rig.h"

namespace {

using audio_rig::tones;

std::string chars(int n, const char* letter = "а") {
    std::string out;
    for (int i = 0; i < n; ++i) out += letter;
    return out;
}

Dict line(const std::string& id, const std::string& text) { return {{"id", id}, {"text", text}}; }

audio_rig::Files fixture_files() {
    Dict lines = Dict::object();
    lines["greet"] = Dict::array({line("greet_1", "Привет!")});
    lines["pair"] = Dict::array({line("pair_1", "Раз."), line("pair_2", "Два.")});
    lines["long"] = Dict::array({line("long_1", chars(100))});  // 6 s on its timer
    lines["huge"] = Dict::array({line("huge_1", chars(250))});  // 15 s
    Dict hits = Dict::array();
    for (int i = 0; i < 30; ++i) hits.push_back(line("hit_" + std::to_string(i), "Ай!"));
    lines["hit"] = hits;
    for (const char* e : {"level_up", "burn", "zen", "rage", "stick_broken", "idle"})
        lines[e] = Dict::array({line(std::string(e) + "_1", "Ого!")});
    lines["empty"] = Dict::array();
    lines["not_a_pool"] = line("x", "y");
    lines["mixed"] = Dict::array({1, {{"id", "m1"}}, {{"text", "t"}}, {{"id", 5}, {"text", "t"}},
                                  {{"id", "m2"}, {"text", "Ну?"}, {"speaker", "babka"}, {"quiet", true}}});
    lines["soft"] = Dict::array({{{"id", "soft_1"}, {"text", "Вот блин!"}, {"bleep", "Вот блинчик!"}}});
    lines["audio"] = Dict::array({line("a1", chars(30))});
    return {{"data/lines_1985.json", dict::dump(lines)},
            {"data/list.json", "[1]"},
            {"tools/film/stars.json", R"({"блин": "б**н", "ж": "жу*", "ёжик": "ё**к"})"}};
}

struct VoiceRig : audio_rig::Rig {
    VoiceDirector* voice = nullptr;
    struct Event {
        std::string kind, id;
        double at, value;
    };
    std::vector<Event> log;

    // own_seed: keep the seed the director took itself (in a harness, from the run's seed).
    explicit VoiceRig(std::map<std::string, double> audio = {}, bool own_seed = false) : Rig(fixture_files()) {
        auto v = std::make_unique<VoiceDirector>();
        v->set_stream_source(tones(std::move(audio)));
        if (!own_seed) v->get_random().set_seed(1985);
        voice = h->tree().add_app_object(std::move(v));
        voice->line_started.connect(nullptr, [this](const std::string& id, const std::string&, double d) {
            log.push_back({"started", id, voice->get_clock(), d});
        });
        voice->line_ended.connect(nullptr, [this](const std::string& id) {
            log.push_back({"ended", id, voice->get_clock(), 0.0});
        });
        voice->line_cut.connect(nullptr, [this](const std::string& id, double left) {
            log.push_back({"cut", id, voice->get_clock(), left});
        });
    }
    void fake_clock() { voice->set_process(false); }
    // Steps the fake clock to `t` seconds.
    void until(double t, double dt = 0.01) {
        while (voice->get_clock() < t - 1e-9) voice->advance(std::min(dt, t - voice->get_clock()));
    }
    const Event* find(const std::string& kind, const std::string& id) const {
        for (const Event& e : log)
            if (e.kind == kind && e.id == id) return &e;
        return nullptr;
    }
    std::vector<std::string> started_ids() const {
        std::vector<std::string> out;
        for (const Event& e : log)
            if (e.kind == "started") out.push_back(e.id);
        return out;
    }
};

struct FilmOff {
    ~FilmOff() { VoiceDirector::film_reset_for_testing(); }
};

}  // namespace

TEST(VoiceDirector, ReadsPoolsAndSkipsWhatIsNotALine) {
    LogCapture capture;
    VoiceRig rig;
    VoiceDirector& v = *rig.voice;
    EXPECT_TRUE(v.has_event("empty"));
    EXPECT_FALSE(v.say("empty", true));  // an event without lines never speaks
    EXPECT_FALSE(v.has_event("not_a_pool"));
    EXPECT_FALSE(v.say("nothing", true));
    ASSERT_TRUE(v.say("mixed", true));
    EXPECT_EQ(v.current.id, "m2");  // the one whole item
    EXPECT_EQ(v.current.speaker, "babka");
    EXPECT_TRUE(v.current.quiet);
    EXPECT_EQ(v.current.event, "mixed");
    v.stop();

    EXPECT_FALSE(v.load_lines("data/none.json"));
    EXPECT_EQ(capture.count_containing("VoiceDirector: no lines file at data/none.json"), 1);
    EXPECT_FALSE(v.load_lines("data/list.json"));
    EXPECT_EQ(capture.count_containing("VoiceDirector: data/list.json is not a JSON object"), 1);
    EXPECT_FALSE(v.say("greet", true));
    EXPECT_TRUE(v.speak(VoiceLine{.id = "own", .text = "Сам скажу."}));  // needs no file
    EXPECT_FALSE(v.speak(Dict{{"id", "no_text"}}));
    EXPECT_EQ(v.current.id, "own");  // a refused speak changes nothing
}

TEST(VoiceDirector, MainLinesKeepTheirGapsAfterTheStartAndTheEnd) {
    VoiceRig rig;
    rig.fake_clock();
    VoiceDirector& v = *rig.voice;
    struct Step {
        double at;
        const char* what;  // say EVENT, or "stop"
        bool said;
    };
    const Step steps[] = {
        {0.0, "greet", true},   {0.5, "stop", false},   // started at 0, ended at 0.5
        {2.0, "idle", false},                           // 1.5 s after the end, but 2 s after the start
        {3.79, "idle", false},  {3.81, "idle", true},   // 3.8 s after the start
        {10.0, "long", true},                           // ends on its timer at 16
        {17.3, "pair", false},  {17.45, "pair", true},  // 1.4 s after the end
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.what) + " at " + std::to_string(s.at));
        rig.until(s.at);
        if (std::string(s.what) == "stop") {
            v.stop();
        } else {
            EXPECT_EQ(v.say(s.what), s.said);
        }
    }
    EXPECT_NEAR(rig.find("ended", "long_1")->at, 16.0, 0.011);  // the frame that reaches it
}

TEST(VoiceDirector, FastLinesHaveTheirOwnCooldownAndGap) {
    VoiceRig rig;
    rig.fake_clock();
    VoiceDirector& v = *rig.voice;
    auto tries = [&](int n) {  // the chance is 0.5 a try
        for (int i = 0; i < n; ++i)
            if (v.say("hit")) return true;
        return false;
    };
    ASSERT_TRUE(tries(40));
    EXPECT_TRUE(v.current.fast);
    rig.until(1.0);  // the line ended at 0.5
    EXPECT_FALSE(tries(40)) << "2.2 s between fast lines";
    rig.until(2.25);
    ASSERT_TRUE(tries(40));
    rig.until(5.0);
    ASSERT_TRUE(v.say("greet", true));  // a main line from 5 to 6.2
    rig.until(6.4);
    EXPECT_FALSE(tries(40)) << "0.35 s after any line";
    rig.until(6.6);
    EXPECT_TRUE(tries(40));
}

TEST(VoiceDirector, UrgentRequestsWaitInAQueueOfThreeByPriority) {
    VoiceRig rig;
    rig.fake_clock();
    VoiceDirector& v = *rig.voice;
    ASSERT_TRUE(v.say("long"));  // 6 s on its timer
    EXPECT_FALSE(v.say("burn", true));          // 50
    EXPECT_FALSE(v.say("level_up", true));      // 75
    EXPECT_FALSE(v.say("zen", true));           // 4
    EXPECT_FALSE(v.say("stick_broken"));        // a breaker is urgent unforced: 100
    EXPECT_FALSE(v.say("greet"));               // not urgent: refused, not queued
    EXPECT_EQ(v.get_queued_events(), (std::vector<std::string>{"burn", "level_up", "stick_broken"}));
    EXPECT_FALSE(v.say("idle", true));  // 6, lower than every other: the newcomer goes
    EXPECT_FALSE(v.say("burn", true));  // already waiting: nothing changes
    EXPECT_EQ(v.get_queued_events(), (std::vector<std::string>{"burn", "level_up", "stick_broken"}));

    rig.until(12.0, 0.05);
    EXPECT_EQ(rig.started_ids(), (std::vector<std::string>{"long_1", "stick_broken_1", "level_up_1", "burn_1"}));
    // Timer lines owe no breath: each starts in the frame the one before it ended.
    EXPECT_DOUBLE_EQ(rig.find("started", "stick_broken_1")->at, rig.find("ended", "long_1")->at);
    EXPECT_DOUBLE_EQ(rig.find("started", "burn_1")->at, rig.find("ended", "level_up_1")->at);
}

TEST(VoiceDirector, AnExpiredRequestIsDroppedAndTheNextTriedAFrameLater) {
    VoiceRig rig;
    rig.fake_clock();
    VoiceDirector& v = *rig.voice;
    ASSERT_TRUE(v.say("huge"));  // 15 s
    rig.until(1.0, 0.05);
    EXPECT_FALSE(v.say("level_up", true));  // may start until 13
    rig.until(5.0, 0.05);
    EXPECT_FALSE(v.say("burn", true));  // until 17
    rig.until(16.0, 0.05);
    EXPECT_EQ(rig.find("started", "level_up_1"), nullptr);
    ASSERT_NE(rig.find("started", "burn_1"), nullptr);
    EXPECT_NEAR(rig.find("started", "burn_1")->at, 15.05, 1e-9);
}

TEST(VoiceDirector, HistoryRefusesRepeatsUnlessForcedAndPickLineRecordsNothing) {
    VoiceRig rig;
    rig.fake_clock();
    VoiceDirector& v = *rig.voice;
    ASSERT_TRUE(v.say("pair"));
    const std::string first = v.current.id;
    rig.until(10.0);
    ASSERT_TRUE(v.say("pair"));
    const std::string second = v.current.id;
    EXPECT_NE(first, second);
    rig.until(20.0);
    EXPECT_FALSE(v.say("pair"));  // both said lately
    EXPECT_EQ(v.pick_line("pair").id, first);
    EXPECT_EQ(v.pick_line("pair").id, first);  // nothing was recorded
    ASSERT_TRUE(v.say("pair", true));
    EXPECT_EQ(v.current.id, first);  // the one said longest ago
    EXPECT_EQ(v.pick_line("pair").id, second);
    EXPECT_TRUE(v.pick_line("empty").is_empty());
}

TEST(VoiceDirector, ALineLastsByItsCodePointsOrItsAudio) {
    struct Case {
        const char* event;
        std::string text;
        bool audio;
        double seconds;
    };
    const Case cases[] = {
        {"narration", chars(30), false, 1.8},  // 30 Cyrillic letters are 60 bytes
        {"narration", chars(10), false, 1.2},
        {"hit", chars(5), false, 0.5},
        {"hit", chars(20), false, 1.2},
        {"narration", chars(30), true, 0.75},  // the audio's own length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        VoiceRig rig({{"audio/vo/1985/a1.ogg", 0.75}});
        VoiceDirector& v = *rig.voice;
        ASSERT_TRUE(v.speak(VoiceLine{.id = c.audio ? "a1" : "no_audio", .text = c.text}, c.event));
        ASSERT_EQ(rig.log.size(), 1u);
        EXPECT_NEAR(rig.log[0].value, c.seconds, 1e-9);
        EXPECT_NEAR(v.current.duration, c.seconds, 1e-9);
        EXPECT_DOUBLE_EQ(v.current.lead, 0.0);
    }
}

TEST(VoiceDirector, AQueuedLineStartsABreathAfterTheSoundingOneEnds) {
    VoiceRig rig({{"audio/vo/1985/greet_1.ogg", 1.0}, {"audio/vo/1985/burn_1.ogg", 1.0}});
    VoiceDirector& v = *rig.voice;
    rig.h->step(1);
    ASSERT_TRUE(v.say("greet", true));
    EXPECT_TRUE(v.get_front_player()->is_playing());
    rig.h->step_seconds(0.3);
    EXPECT_FALSE(v.say("burn", true));
    rig.h->step_seconds(0.8);
    ASSERT_NE(rig.find("ended", "greet_1"), nullptr);
    EXPECT_EQ(v.current.id, "burn_1");
    EXPECT_DOUBLE_EQ(v.current.lead, VoiceDirector::BREATH);
    EXPECT_EQ(rig.find("started", "burn_1"), nullptr);  // still breathing
    rig.h->step_seconds(0.3);
    ASSERT_NE(rig.find("started", "burn_1"), nullptr);
    EXPECT_NEAR(rig.find("started", "burn_1")->at - rig.find("ended", "greet_1")->at, 0.25, 1.0 / 60.0 + 1e-9);
}

TEST(VoiceDirector, SpeakCutsASoundingLineWhichFadesOnItsOwnPlayer) {
    VoiceRig rig({{"audio/vo/1985/old.ogg", 2.0}, {"audio/vo/1985/new.ogg", 1.0}});
    VoiceDirector& v = *rig.voice;
    rig.h->step(1);
    ASSERT_TRUE(v.speak(VoiceLine{.id = "old", .text = "Длинная речь."}));
    AudioPlayer* old_player = v.get_front_player();
    rig.h->step_seconds(0.5);
    ASSERT_TRUE(v.speak(VoiceLine{.id = "new", .text = "Стоп!"}));
    ASSERT_GE(rig.log.size(), 3u);
    EXPECT_EQ(rig.log[1].kind, "cut");
    EXPECT_NEAR(rig.log[1].value, 1.5, 0.02);
    EXPECT_EQ(rig.log[2].kind, "ended");
    EXPECT_EQ(rig.log[2].id, "old");
    EXPECT_NEAR(v.current.lead, 0.37, 1e-9);
    EXPECT_EQ(v.get_tail_player(), old_player);
    EXPECT_NE(v.get_front_player(), old_player);
    EXPECT_TRUE(v.is_audible());  // the tail alone

    float last_db = 0.0f;
    for (int frame = 0; frame < 6; ++frame) {  // 0.1 s of the 0.12 s fade
        rig.h->step();
        EXPECT_LT(old_player->get_volume_db(), last_db) << frame;
        last_db = old_player->get_volume_db();
    }
    EXPECT_LT(last_db, -30.0f);
    rig.h->step_seconds(0.05);
    EXPECT_EQ(v.get_tail_player(), nullptr);
    EXPECT_FALSE(old_player->is_playing());
    EXPECT_FLOAT_EQ(old_player->get_volume_db(), 0.0f);

    rig.h->step_seconds(0.25);
    const VoiceRig::Event* started = rig.find("started", "new");
    ASSERT_NE(started, nullptr);
    EXPECT_NEAR(started->at - rig.log[2].at, 0.37, 1.0 / 60.0 + 1e-9);
    EXPECT_TRUE(v.get_front_player()->is_playing());
}

TEST(VoiceDirector, APlayerThatNeverEndsIsCutPastTheLineEnd) {
    VoiceRig rig;
    rig.voice->set_stream_source([](const std::string& path) {
        auto stream = audio_rig::tone(path, 0.5);
        stream->set_loop(true);  // its player never reports an end
        return stream;
    });
    rig.h->step(1);
    ASSERT_TRUE(rig.voice->say("greet", true));
    const double started = rig.voice->get_clock();
    rig.h->step_seconds(1.9);
    EXPECT_EQ(rig.find("ended", "greet_1"), nullptr);
    rig.h->step_seconds(0.2);
    ASSERT_NE(rig.find("cut", "greet_1"), nullptr);
    EXPECT_NEAR(rig.find("cut", "greet_1")->at - started, 0.5 + VoiceDirector::LATE_MAX, 1.0 / 60.0 + 1e-9);
    EXPECT_NE(rig.find("ended", "greet_1"), nullptr);
}

TEST(VoiceDirector, TheSameRunPicksTheSameLines) {
    // A fixed-clock run seeds the director from the run itself: no seed is set here.
    auto scene = [] {
        VoiceRig rig({}, true);
        rig.fake_clock();
        for (int i = 0; i < 60; ++i) {
            rig.voice->say("hit");
            rig.voice->say("pair");
            rig.until(0.7 * (i + 1));
        }
        return rig.started_ids();
    };
    const std::vector<std::string> first = scene();
    EXPECT_EQ(scene(), first);
    ASSERT_GT(first.size(), 10u);
    EXPECT_GT(std::set<std::string>(first.begin(), first.end()).size(), 5u) << "the picks still vary within a run";
}

TEST(VoiceDirector, HoldQuietLinesAndChatter) {
    VoiceRig rig;
    rig.fake_clock();
    VoiceDirector& v = *rig.voice;
    v.hold = true;
    EXPECT_FALSE(v.say("stick_broken"));  // breakers too
    EXPECT_FALSE(v.wants_chatter());
    EXPECT_TRUE(v.say("stick_broken", Dict{{"force", true}}));
    v.hold = false;
    rig.until(5.0);
    EXPECT_TRUE(v.wants_chatter());

    rig.log.clear();
    ASSERT_TRUE(v.speak(VoiceLine{.id = "q", .text = "Тихо.", .quiet = true}));
    EXPECT_FALSE(v.wants_chatter());
    rig.until(7.0);
    ASSERT_EQ(rig.log.size(), 1u);  // no line_started, only the end
    EXPECT_EQ(rig.log[0].kind, "ended");
    rig.until(6.2 + 3.5);
    EXPECT_FALSE(v.wants_chatter());  // 3.6 s after a main line's end
    rig.until(6.2 + 3.65);
    EXPECT_TRUE(v.wants_chatter());
}

TEST(VoiceDirector, ChoosesTextAndAudioByBleepingAndFilmCensoring) {
    FilmOff film;
    const std::string plain = "audio/vo/1985/soft_1.ogg", bleeped = "audio/vo/1985/soft_1_b.ogg",
                      starred = "audio/vo_beep/1985/soft_1.ogg";
    struct Case {
        bool film, bleep;
        std::vector<std::string> files;
        std::string audio;  // "" when the line runs on its timer
        const char* text;
    };
    const Case cases[] = {
        {false, false, {plain, bleeped, starred}, plain, "Вот блин!"},
        {false, true, {plain, bleeped, starred}, bleeped, "Вот блинчик!"},
        {true, false, {plain, bleeped, starred}, starred, "Вот б**н!"},
        {true, true, {plain, bleeped, starred}, bleeped, "Вот блинчик!"},
        {false, true, {plain}, plain, "Вот блинчик!"},  // the soft text over the plain audio
        {true, false, {plain}, plain, "Вот б**н!"},
        {false, false, {}, "", "Вот блин!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.film ? "film " : "") + (c.bleep ? "bleep " : "") + std::to_string(c.files.size()));
        std::map<std::string, double> audio;
        for (const std::string& f : c.files) audio[f] = 1.0;
        VoiceRig rig(audio);
        VoiceDirector& v = *rig.voice;
        VoiceDirector::film_reset_for_testing();
        if (c.film) VoiceDirector::film_load_stars();
        v.bleep = c.bleep;
        ASSERT_TRUE(v.say("soft", true));
        EXPECT_EQ(v.current.text, c.text);
        AudioPlayer* front = v.get_front_player();
        EXPECT_EQ(front->is_playing() ? front->get_stream()->get_name() : "", c.audio);
    }
}

TEST(VoiceDirector, FilmCensoringStarsListedWordsInTheirCasing) {
    FilmOff film;
    VoiceRig rig;
    EXPECT_EQ(VoiceDirector::film_text("Вот блин!"), "Вот блин!");  // off: unchanged
    ASSERT_TRUE(VoiceDirector::film_load_stars());
    const std::pair<const char*, const char*> cases[] = {
        {"Вот блин!", "Вот б**н!"},
        {"Блин, опять.", "Б**н, опять."},
        {"БЛИН!", "Б**Н!"},
        {"Ж", "Жу*"},  // one capital letter: a capital first letter, not all capitals
        {"ж и Ж", "жу* и Жу*"},
        {"Ёжик и ЁЖИК", "Ё**к и Ё**К"},
        {"блинчик blin", "блинчик blin"},
        {"блинblin 12блин", "б**нblin 12б**н"},
        {"\xff блин", "\xff б**н"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(VoiceDirector::film_text(in), out) << in;

    LogCapture capture;
    EXPECT_FALSE(VoiceDirector::film_load_stars("tools/film/none.json"));
    EXPECT_EQ(capture.count_containing("VoiceDirector: no list of swear words at tools/film/none.json"), 1);
    EXPECT_TRUE(VoiceDirector::film_censor);  // on all the same, with nothing to star
    EXPECT_EQ(VoiceDirector::film_text("Вот блин!"), "Вот блин!");

    VoiceDirector::film_reset_for_testing();
    setenv("QZT_FILM_CENSOR", "1", 1);
    VoiceDirector made;
    unsetenv("QZT_FILM_CENSOR");
    EXPECT_TRUE(VoiceDirector::film_censor);
    EXPECT_EQ(VoiceDirector::film_text("Блин"), "Б**н");
}

// Twenty minutes of a mowing day's requests (a few days on end: the histories outlive a day)
// against the shipped lines: every frequent event the day asks for still gets a line late in
// the run, and the hit barks go on in every minute. Pools no larger than their history once
// fell silent for good.
TEST(VoiceDirector, ShippedPoolsNeverRunDryInALongDay) {
    audio_rig::Rig rig({{"data/lines_1985.json", read_text_file(test_source_dir() + "/res/data/lines_1985.json")}});
    auto owned = std::make_unique<VoiceDirector>();
    owned->set_stream_source(tones({}));
    owned->get_random().set_seed(1985);
    VoiceDirector& v = *rig.h->tree().add_app_object(std::move(owned));
    v.set_process(false);
    std::map<std::string, std::vector<double>> said;
    v.line_started.connect(nullptr, [&](const std::string&, const std::string&, double) {
        said[v.current.event].push_back(v.get_clock());
    });
    Random asks;
    asks.set_seed(7);
    const std::vector<std::string> kills = {"kill_nettle", "kill_burdock", "kill_dandelion", "kill_thistle"};
    const double END = 1200.0, SWING = 1.3;
    double next = 0.0;
    while (v.get_clock() < END) {
        v.advance(1.0 / 30.0);
        if (v.get_clock() < next) continue;
        next += SWING;  // one swing: its bark, its outcome, sometimes a kill or a sweep
        std::vector<std::string> asked = {"hit", asks.chance(0.75) ? "cut" : "miss"};
        if (asks.chance(0.5)) asked.push_back(kills[static_cast<size_t>(asks.randi_range(0, 3))]);
        for (auto [event, p] : {std::pair{"clean_cut", 0.2}, {"mow", 0.15}, {"fluff", 0.1}, {"weak_hit", 0.1},
                                {"see_big", 0.05}, {"gun_piu", 0.06}})
            if (asks.chance(p)) asked.push_back(event);
        for (const std::string& event : asked)
            if (v.say(event)) break;
    }
    // The day asks the rare ones (fluff, weak hits, a big weed, the toy gun) a few times a
    // minute and the chance and the gaps refuse most of those asks: they get twice as long.
    for (auto [event, within] : {std::pair{"cut", 300.0}, {"miss", 300.0}, {"clean_cut", 300.0}, {"mow", 300.0},
                                 {"kill_nettle", 300.0}, {"kill_burdock", 300.0}, {"kill_dandelion", 300.0},
                                 {"kill_thistle", 300.0}, {"fluff", 600.0}, {"weak_hit", 600.0},
                                 {"see_big", 600.0}, {"gun_piu", 600.0}}) {
        SCOPED_TRACE(event);
        const std::vector<double>& at = said[event];
        ASSERT_FALSE(at.empty());
        EXPECT_GT(at.back(), END - within) << "last said at " << at.back();
    }
    const std::vector<double>& hits = said["hit"];
    for (double minute = 0.0; minute < END; minute += 60.0)
        EXPECT_TRUE(std::any_of(hits.begin(), hits.end(), [&](double t) { return t >= minute && t < minute + 60.0; }))
            << "no hit bark in the minute from " << minute;
}
