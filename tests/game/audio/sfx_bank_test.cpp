// The sound bank: its manifest, the repeat limit and variants, the pool, loops and scenes,
// footsteps, ducking under voice and the browser's lock. Times run on a fake clock (advance)
// wherever no mixing is needed, else on the harness's fixed frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/audio/audio_server.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/platform/app.h"
#include "engine/platform/features.h"
#include "engine/scene/audio_player.h"
#include "game/audio/audio_buses.h"
#include "game/audio/sfx_bank.h"
#include "game/voice/voice_director.h"
#include "tests/game/audio/audio_rig.h"

namespace {

using audio_rig::tones;

// Most checks here run the bank on a fake clock: its own update is off and run() steps advance(),
// so limits, fades and strides can be timed closely, while started players stay at their start and
// do not finish. The ducking test steps the harness instead, because a voice line must really end.
// play() returns the chosen variant, or 0 when it refuses, so whether anything sounds is read
// separately from the pool and loop players. In the manifest, silent lists variants that have no
// files and broken is not a record at all.
const char* manifest = R"({"sounds": {
  "coin": {"n": 1, "db": -2},
  "cut": {"n": 3},
  "one": {},
  "step": {},
  "long": {},
  "silent": {"n": 2},
  "amb_street": {"db": -6, "loop": true, "bus": "Ambience", "from": 0.5},
  "amb_meadow": {"db": -4, "loop": true, "bus": "Ambience"},
  "music_title": {"loop": true, "bus": "Music"},
  "bed_birds": {"loop": true, "bus": "Ambience"},
  "broken": "not an object"
}})";

// Lengths in seconds by path, used by both the bank and the voice director. There is no file for
// silent, which makes it a listed sound that cannot play; a_1 belongs to data/zero.json, which the
// manifest test loads later.
std::map<std::string, double> sound_files() {
    return {{"audio/sfx/coin_1.ogg", 0.5},       {"audio/sfx/cut_1.ogg", 0.3},       {"audio/sfx/cut_2.ogg", 0.3},
            {"audio/sfx/cut_3.ogg", 0.3},        {"audio/sfx/one_1.ogg", 0.3},       {"audio/sfx/step_1.ogg", 0.2},
            {"audio/sfx/long_1.ogg", 5.0},       {"audio/sfx/amb_street_1.ogg", 4.0}, {"audio/sfx/amb_meadow_1.ogg", 4.0},
            {"audio/sfx/music_title_1.ogg", 4.0}, {"audio/sfx/bed_birds_1.ogg", 3.0},  {"audio/sfx/a_1.ogg", 0.3},
            {"audio/vo/1985/long.ogg", 1.5},     {"audio/vo/1985/quick.ogg", 0.5}};
}

audio_rig::Files fixture_files() {
    return {{"data/sfx.json", manifest},
            {"data/lines_1985.json", R"({"idle": [{"id": "long", "text": "Ну и жара сегодня."}]})"},
            {"data/list.json", "[1, 2]"},
            {"data/no_sounds.json", R"({"sounds": []})"},
            {"data/bad.json", "{"},
            {"data/zero.json", R"({"sounds": {"a": {"n": 0}}})"}};
}

struct BankRig : audio_rig::Rig {
    SfxBank* bank = nullptr;
    VoiceDirector* voice = nullptr;

    // The voice director joins the tree first, since the bank looks for it and, in a debug build,
    // warns when there is none. With audio_null the audio goes to a silent sink that counts as
    // able to play; without it nothing can play.
    explicit BankRig(bool with_voice = true, bool audio_null = true) : Rig(fixture_files(), audio_null) {
        if (with_voice) {
            auto v = std::make_unique<VoiceDirector>();
            v->set_stream_source(tones(sound_files()));
            voice = h->tree().add_app_object(std::move(v));
        }
        auto b = std::make_unique<SfxBank>();
        b->set_stream_source(tones(sound_files()));
        bank = h->tree().add_app_object(std::move(b));
    }

    // The bank on a fake clock: its own update is off, the test steps it.
    void fake_clock() { bank->set_process(false); }
    // The 1e-9 absorbs rounding in the summed time; without it a sum landing a hair under the
    // target would add one more step.
    void run(double seconds, double dt = 0.01) {
        for (double t = 0.0; t < seconds - 1e-9; t += dt) bank->advance(dt);
    }
    // Gives the path of the stream on that player, or an empty string when there is none. A
    // finished or stopped player may still name its last sound, so tests that care also ask
    // is_playing().
    std::string stream_of(int player) const {
        AudioPlayer* p = bank->get_pool_player(player);
        return p && p->get_stream() ? p->get_stream()->get_name() : "";
    }
    float bus_db(const char* bus) const { return AudioServer::get_singleton()->get_bus_volume_db(bus); }
};

// The override is static and would leak into later tests, so the destructor takes it back even
// when an assertion ends a test early.
struct WebTags {
    WebTags() { Features::set_tags_override(std::vector<std::string>{"web"}); }
    ~WebTags() { Features::set_tags_override(std::nullopt); }
};

}  // namespace

TEST(SfxBank, ReadsItsManifestAndSkipsWhatIsNotASound) {
    // Listens before the rig is built, because the bank reads its manifest and logs the broken
    // entry during that construction.
    LogCapture capture;
    BankRig rig;
    SfxBank& bank = *rig.bank;
    EXPECT_TRUE(bank.has_sound("coin"));
    EXPECT_DOUBLE_EQ(bank.db_of("coin"), -2.0);
    EXPECT_DOUBLE_EQ(bank.db_of("nope"), 0.0);
    EXPECT_FALSE(bank.has_sound("broken"));
    EXPECT_EQ(capture.count_containing("SfxBank: broken in data/sfx.json is not an object, skipped"), 1);

    struct Case {
        const char* path;
        bool ok;
        const char* message;  // "" when none is expected
    };
    // The order counts: zero.json stands last so that its sound is still loaded for the play after
    // the loop. A missing file is refused quietly, while a file of the wrong shape is refused with
    // a message.
    const Case cases[] = {
        {"data/none.json", false, ""},
        {"data/list.json", false, "SfxBank: data/list.json is not a sound list"},
        {"data/no_sounds.json", false, "SfxBank: data/no_sounds.json is not a sound list"},
        {"data/bad.json", false, "SfxBank: data/bad.json is not a sound list"},
        {"data/zero.json", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Clears the log so that the count belongs to this path alone.
        capture.clear();
        EXPECT_EQ(bank.load_manifest(c.path), c.ok);
        EXPECT_FALSE(bank.has_sound("coin"));  // the old records are gone either way
        if (*c.message) {
            EXPECT_EQ(capture.count_containing(c.message), 1);
        } else {
            // The streamed text is built only when the check fails, so the first warning is not
            // read from an empty list.
            EXPECT_TRUE(capture.warnings().empty()) << capture.warnings()[0];
        }
    }
    // A variant count below 1 still means one file.
    EXPECT_EQ(bank.play("a"), 1);
}

TEST(SfxBank, ARepeatWithin45MsIsDroppedAndLeavesNoStamp) {
    BankRig rig;
    rig.fake_clock();
    SfxBank& bank = *rig.bank;
    EXPECT_EQ(bank.play("coin"), 1);
    rig.run(0.03);
    EXPECT_EQ(bank.play("coin"), 0);
    rig.run(0.02);  // 0.05 s after the first, 0.02 s after the dropped one
    EXPECT_EQ(bank.play("coin"), 1);
    EXPECT_EQ(bank.play("one"), 1);  // the limit is per sound
    EXPECT_EQ(bank.play("nope"), 0);
    // A listed sound without files is refused like an unknown one: 0 from play and null from
    // pick_stream.
    EXPECT_EQ(bank.play("silent"), 0);  // listed, but no files
    EXPECT_EQ(bank.pick_stream("silent"), nullptr);
}

TEST(SfxBank, VariantsNeverFollowThemselves) {
    BankRig rig;
    rig.fake_clock();
    SfxBank& bank = *rig.bank;
    std::set<int> seen;
    // 0 is no variant's number, so the first play is free to choose any of the three.
    int last = 0;
    for (int i = 0; i < 300; ++i) {
        const int v = bank.play("cut", 0.0, 0.0);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        ASSERT_NE(v, last) << "play " << i;
        seen.insert(v);
        last = v;
        // pick_stream shares the choice: it never returns the variant just played either.
        const std::string picked = bank.pick_stream("cut")->get_name();
        ASSERT_NE(picked, SfxBank::variant_path("cut", v));
        // Takes the digit before ".ogg", so "cut_2.ogg" gives 2; this holds for one-digit
        // variants. Storing it in last makes the next play avoid the picked variant too, which
        // proves that both calls share one memory.
        last = picked[picked.size() - 5] - '0';  // ".../cut_<k>.ogg"
        // 0.05 s clears the 45 ms repeat limit; a dropped play would return 0 and fail the range
        // check.
        rig.run(0.05);
    }
    EXPECT_EQ(seen.size(), 3u);
    // With a single variant the rule gives way: the sound repeats instead of falling silent.
    for (int i = 0; i < 5; ++i, rig.run(0.05)) EXPECT_EQ(bank.play("one"), 1);
}

TEST(SfxBank, AFullPoolDropsFootstepsAndHandsTheNearestEndToAnyOtherSound) {
    BankRig rig;
    rig.fake_clock();  // no mixing: every started player stays at its start
    SfxBank& bank = *rig.bank;
    for (int i = 0; i < SfxBank::POOL_SIZE; ++i) {
        // Fills the pool with 5 s sounds except for a 0.3 s one in slot 5, the one nearest its
        // end. The pause after each start keeps the repeat limit from dropping the next long.
        ASSERT_EQ(bank.play(i == 5 ? "one" : "long", 0.0, 0.0), 1);
        rig.run(0.05);
    }
    std::vector<std::string> before;
    for (int i = 0; i < SfxBank::POOL_SIZE; ++i) {
        ASSERT_TRUE(bank.get_pool_player(i)->is_playing()) << i;
        before.push_back(rig.stream_of(i));
    }
    EXPECT_EQ(before[5], "audio/sfx/one_1.ogg");

    EXPECT_EQ(bank.play("step"), 1);  // chosen, but no player for it
    for (int i = 0; i < SfxBank::POOL_SIZE; ++i) EXPECT_EQ(rig.stream_of(i), before[i]) << i;

    EXPECT_EQ(bank.play("coin", 0.0, 0.0), 1);  // takes over the 0.3 s sound, not a 5 s one
    for (int i = 0; i < SfxBank::POOL_SIZE; ++i)
        EXPECT_EQ(rig.stream_of(i), i == 5 ? "audio/sfx/coin_1.ogg" : before[i]) << i;
    // The taken player carries the manifest's -2 dB for coin, not the level of the sound it held
    // before.
    EXPECT_FLOAT_EQ(bank.get_pool_player(5)->get_volume_db(), -2.0f);
    EXPECT_EQ(bank.get_pool_player(5)->get_bus(), "Sfx");
}

TEST(SfxBank, ScenesGlideSharedLoopsAndFadeOutTheRest) {
    BankRig rig;
    rig.fake_clock();
    SfxBank& bank = *rig.bank;
    bank.set_scene("day");
    EXPECT_TRUE(bank.is_looping("amb_street"));
    EXPECT_DOUBLE_EQ(bank.get_loop_db("amb_street"), SfxBank::SILENT_DB);
    // The fade from -50 to -6 dB at 45 dB/s takes about 0.98 s, so one second just covers it.
    rig.run(1.0);
    EXPECT_NEAR(bank.get_loop_db("amb_street"), -6.0, 1e-9);
    // Kept to compare by address after the scene change: a loop shared by two scenes must go on
    // with the same player.
    Node* street = bank.get_node("Loop_amb_street");
    ASSERT_NE(street, nullptr);
    bank.loop("bed_birds");  // a district bed's loop, which no scene lists

    bank.set_scene("zen");
    rig.run(0.1);
    EXPECT_NEAR(bank.get_loop_db("amb_street"), -10.5, 1e-6);  // gliding down at 45 dB/s
    EXPECT_NEAR(bank.get_loop_db("amb_meadow"), -45.5, 1e-6);  // fading in from -50 dB
    EXPECT_FALSE(bank.is_looping("bed_birds"));
    // The meadow has 49 dB to climb from -50 to -1, about 1.09 s at 45 dB/s, and this brings the
    // total to 1.2 s. The street only drops 5 dB and waits at -11.
    rig.run(1.1);
    EXPECT_NEAR(bank.get_loop_db("amb_street"), -11.0, 1e-9);
    EXPECT_NEAR(bank.get_loop_db("amb_meadow"), -1.0, 1e-9);
    EXPECT_EQ(bank.get_node("Loop_amb_street"), street);  // the same player: no restart
    EXPECT_FALSE(bank.has_loop_player("bed_birds"));      // faded out and freed

    bank.set_walk_speed(1.0);
    bank.set_scene("title");
    EXPECT_DOUBLE_EQ(bank.get_walk_speed(), 0.0);
    // is_looping tells whether a loop is wanted, has_loop_player whether its player still exists.
    // The two differ while a loop fades out, so the second is checked only after the fade has had
    // time to end.
    EXPECT_FALSE(bank.is_looping("amb_street"));
    EXPECT_TRUE(bank.is_looping("music_title"));
    rig.run(1.2);
    EXPECT_FALSE(bank.has_loop_player("amb_street"));
    EXPECT_FALSE(bank.has_loop_player("amb_meadow"));
    EXPECT_NEAR(bank.get_loop_db("music_title"), 0.0, 1e-9);

    bank.set_scene("nowhere");  // wants no loops
    // Stopping a loop that was never started has to pass without effect.
    bank.stop_loop("nope");
    rig.run(1.2);
    EXPECT_FALSE(bank.has_loop_player("music_title"));
    EXPECT_EQ(bank.scene, "nowhere");
}

TEST(SfxBank, FootstepsComeEveryStrideAtTheirSpeedsVolume) {
    BankRig rig;
    rig.fake_clock();
    SfxBank& bank = *rig.bank;
    bank.set_scene("day");
    // Both speeds give a stride of 0.62 m: 0.5 * 1.24 and 2.0 * 0.31. The first step comes after
    // half a stride, so 0.62 s and 0.155 s.
    struct Case {
        double mps;
        double first;  // seconds to the first step after standing
        double every;
        float db;
    };
    for (const Case& c : {Case{0.5, 0.62, 1.24, -2.5f}, Case{2.0, 0.155, 0.31, 0.0f}}) {
        SCOPED_TRACE(c.mps);
        // Standing still clears the distance walked in the previous case; otherwise the first step
        // would not fall at half a stride.
        bank.set_walk_speed(0.0);
        rig.run(2.0);  // every player ends its step sound in this fake world only by being reused
        // Steps do not end by themselves on the fake clock, so the players are stopped here and
        // the count of sounding steps starts from 0.
        for (int i = 0; i < SfxBank::POOL_SIZE; ++i) bank.get_pool_player(i)->stop();
        bank.set_walk_speed(c.mps);
        std::vector<double> at;
        int playing = 0;
        float db = 99.0f;
        // Runs 0.05 s past the third step, well short of a fourth, so exactly three are expected.
        for (double t = 0.0; t < c.first + 2.0 * c.every + 0.05; t += 0.005) {
            bank.advance(0.005);
            int now = 0;
            for (int i = 0; i < SfxBank::POOL_SIZE; ++i) {
                AudioPlayer* p = bank.get_pool_player(i);
                if (p->is_playing() && rig.stream_of(i) == "audio/sfx/step_1.ogg") {
                    ++now;
                    db = p->get_volume_db();
                }
            }
            // A rise in the number of players sounding a step marks a new step. The time is the
            // end of the tick just made, hence the added 0.005; the tolerance of 0.006 below is a
            // little more than one tick.
            if (now > playing) at.push_back(t + 0.005);
            playing = now;
        }
        ASSERT_EQ(at.size(), 3u);
        EXPECT_NEAR(at[0], c.first, 0.006);
        EXPECT_NEAR(at[1] - at[0], c.every, 0.006);
        EXPECT_NEAR(at[2] - at[1], c.every, 0.006);
        EXPECT_NEAR(db, c.db, 1e-5);
    }
}

TEST(SfxBank, DucksUnderLongVoiceLinesAndComesBackAfterItsHold) {
    struct Case {
        const char* name;
        VoiceLine line;
        const char* event;
        bool ducks;
    };
    // Length decides, not loudness: the quiet line ducks as the normal one does, while the 0.5 s
    // line leaves the buses alone.
    const Case cases[] = {
        {"a 1.5 s line", {.id = "long", .text = "Ну и жара сегодня."}, "narration", true},
        {"a quiet 1.5 s line", {.id = "long", .text = "Тсс.", .quiet = true}, "narration", true},
        {"a fast 0.5 s line", {.id = "quick", .text = "Ай!"}, "hit", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BankRig rig;
        double ended = -1.0;
        // Notes the harness time at which the line ends, since the hold is measured from there; -1
        // means it has not ended yet.
        rig.voice->line_ended.connect(nullptr, [&](const std::string&) { ended = rig.h->time(); });
        rig.h->step(2);
        ASSERT_TRUE(rig.voice->speak(c.line, c.event));
        rig.h->step_seconds(0.3);
        EXPECT_FLOAT_EQ(rig.bus_db("Ambience"), c.ducks ? -7.0f : 0.0f);
        EXPECT_FLOAT_EQ(rig.bus_db("Music"), c.ducks ? -7.0f : 0.0f);
        // Effects are lowered by 3 dB, less than the 7 dB for ambience and music.
        EXPECT_NEAR(rig.bus_db("Sfx"), c.ducks ? -3.0f : 0.0f, 1e-5);
        while (ended < 0.0 && rig.h->time() < 3.0) rig.h->step();
        ASSERT_GT(ended, 0.0);
        rig.h->step_seconds(0.3);  // inside the hold
        EXPECT_FLOAT_EQ(rig.bus_db("Ambience"), c.ducks ? -7.0f : 0.0f);
        rig.h->step_seconds(0.3);  // the hold is over: coming back at 30 dB/s
        if (c.ducks) {
            EXPECT_GT(rig.bus_db("Ambience"), -7.0f);
            EXPECT_LT(rig.bus_db("Ambience"), 0.0f);
        }
        // 7 dB at 30 dB/s takes about 0.23 s, so this wait completes a return that has already
        // begun.
        rig.h->step_seconds(0.3);
        EXPECT_FLOAT_EQ(rig.bus_db("Ambience"), 0.0f);
    }
}

TEST(SfxBank, InTheBrowserOnlyATouchOrAClickUnlocksIt) {
    struct Case {
        const char* name;
        InputEvent event;
        bool unlocks;
    };
    // The two touches differ only in the pressed flag, which shows that the press unlocks and the
    // release does not.
    const Case cases[] = {
        {"a key", InputEvent::key_event(Key::Space, true), false},
        {"a touch release", InputEvent::touch(0, {10, 10}, false), false},
        {"a touch", InputEvent::touch(0, {10, 10}, true), true},
        {"a right click", InputEvent::mouse_button(MouseButton::Right, {10, 10}, true, 2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the rig, so the web tag is set when the bank is built and stays until
        // the rig is gone.
        WebTags web;
        BankRig rig;
        SfxBank& bank = *rig.bank;
        EXPECT_FALSE(bank.unlocked);
        EXPECT_EQ(bank.play("coin"), 0);
        bank.set_scene("day");
        bank.loop("bed_birds");
        bank.stop_loop("bed_birds");  // asked and dropped while locked: never sounds
        EXPECT_FALSE(bank.is_looping("bed_birds"));
        // While locked, the bank remembers which loops are wanted but makes no players for them.
        EXPECT_TRUE(bank.is_looping("amb_street"));
        EXPECT_FALSE(bank.has_loop_player("amb_street"));

        // No frame is stepped after the event, so the unlock itself must create the players of the
        // loops still wanted.
        rig.h->input().parse_event(c.event);
        EXPECT_EQ(bank.unlocked, c.unlocks);
        EXPECT_EQ(bank.has_loop_player("amb_street"), c.unlocks);
        EXPECT_FALSE(bank.has_loop_player("bed_birds"));
        if (c.unlocks) {
            EXPECT_DOUBLE_EQ(bank.get_loop_db("amb_street"), -6.0);  // straight at its target
            EXPECT_EQ(bank.play("coin"), 1);  // the locked try left no stamp
        }
    }
}

TEST(SfxBank, WithoutADisplayOrAVoiceItChoosesButNothingSounds) {
    LogCapture capture;
    // Without the silent sink can_play() is false, the state in which the bank has to keep its
    // bookkeeping but start nothing.
    BankRig rig(/*with_voice=*/false, /*audio_null=*/false);
    rig.fake_clock();
    SfxBank& bank = *rig.bank;
    EXPECT_EQ(capture.count_containing("SfxBank: no voice director"), App::is_debug_build() ? 1 : 0);
    EXPECT_FALSE(AudioBuses::can_play());
    // The result tells of the choice, not of sound: variant 1 is returned and the repeat limit
    // applies although no player starts.
    EXPECT_EQ(bank.play("coin"), 1);
    EXPECT_EQ(bank.play("coin"), 0);  // stamped all the same
    for (int i = 0; i < SfxBank::POOL_SIZE; ++i) EXPECT_FALSE(bank.get_pool_player(i)->is_playing());
    bank.set_scene("day");
    rig.run(0.5);
    EXPECT_TRUE(bank.has_loop_player("amb_street"));
    EXPECT_FALSE(bank.get_node_as<AudioPlayer>("Loop_amb_street")->is_playing());
}

TEST(AudioBuses, EnsureMakesTheSixBusesOnceAndLeavesThemAlone) {
    audio_rig::Rig rig({});
    AudioServer& audio = *AudioServer::get_singleton();
    AudioBuses::ensure();
    // Master sits at index 0 and the six made buses follow it, so the loop below reads from i + 1.
    ASSERT_EQ(audio.get_bus_count(), 7);
    // The sends carry level changes along: Radio runs through Music and Far through Ambience, so
    // lowering Music or Ambience lowers them too.
    const char* sends[][2] = {{"Voice", "Master"}, {"Sfx", "Master"},   {"Ambience", "Master"},
                              {"Music", "Master"}, {"Radio", "Music"}, {"Far", "Ambience"}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(audio.get_bus_name(i + 1), sends[i][0]);
        EXPECT_EQ(audio.get_bus_send(sends[i][0]), sends[i][1]);
    }
    EXPECT_FALSE(audio.is_bus_effect_enabled("Voice", "mouth_full"));
    EXPECT_TRUE(audio.is_bus_effect_enabled("Far", "far_lowpass"));

    // Moves a volume and an effect off their starting state, so a second ensure() that set the
    // buses up again would be noticed.
    audio.set_bus_volume_db("Radio", -9.0f);
    AudioBuses::set_effect("Voice", "mouth_full", true);
    AudioBuses::ensure();  // a second call changes nothing
    EXPECT_EQ(audio.get_bus_count(), 7);
    EXPECT_EQ(audio.get_bus_effect_count("Voice"), 1);
    EXPECT_FLOAT_EQ(audio.get_bus_volume_db("Radio"), -9.0f);
    EXPECT_TRUE(audio.is_bus_effect_enabled("Voice", "mouth_full"));

    AudioBuses::set_effect("Nope", "mouth_full", false);  // missing: nothing
    AudioBuses::set_db("Nope", -3.0f);
    // Muting Master silences the other buses as well, since their sends all end there.
    AudioBuses::set_sound(false);
    EXPECT_TRUE(audio.is_bus_mute("Master"));
    AudioBuses::set_sound(true);
    EXPECT_FALSE(audio.is_bus_mute("Master"));
    EXPECT_TRUE(AudioBuses::can_play());  // the rig's silent sink plays
}
