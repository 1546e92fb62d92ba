// The day's sound layer inside a real day director: its children and the order it hears a
// stretch start, the cut layers by kind, whooshes by speed, the miss rule and the pitch rules.
// Sounds are read back from the sound bank's pool players (tone streams by path).
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/audio_stream.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/audio_player.h"
#include "game/audio/day_audio.h"
#include "game/audio/district_bed.h"
#include "game/audio/radio_map.h"
#include "game/audio/sfx_bank.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/day_skills.h"
#include "game/shared/stick_stats.h"
#include "game/strike/hazard.h"
#include "game/strike/slicer.h"
#include "game/strike/strike_player.h"
#include "tests/game/audio/audio_rig.h"

namespace {

// The sound tests here build a LayerRig, set fields of the director and run state, emit signals or
// call the layer, then read the result from the streams, volumes and pitches on the bank's pool
// players. Remarks take a second path: the director's said signal fills a list that the tests
// compare. A pool player can keep a sound from an earlier step, so table tests that look for
// absent sounds mostly build a fresh rig per case. In this manifest cut_thick alone has its own
// volume, -2 dB, so the other levels read back are the layer's own offsets.
const char* manifest = R"({"sounds": {
  "cut_grass": {}, "cut_thick": {"db": -2}, "sap_slap": {}, "clean_ring": {}, "fall_rustle": {},
  "whoosh_light": {}, "whoosh_medium": {}, "whoosh_heavy": {},
  "stone": {}, "rebar": {}, "gnome": {}, "flowers": {}, "bounce": {}, "coin": {}, "spin_ready": {}
}})";

struct LayerRig : audio_rig::Rig {
    SfxBank* bank = nullptr;
    RunState* run = nullptr;
    DayDirector* dir = nullptr;
    DayAudio* audio = nullptr;
    std::vector<std::string> said;

    // The order matters: the bank and the run state join the tree before the director, so both are
    // there when the director builds its sound layer. The said listener captures this rig by
    // pointer, so a rig has to stay where it was built.
    LayerRig() : Rig(audio_rig::Files{{"data/sfx.json", manifest}}) {
        // The switch is static and outlives a rig, so it is set before the director below makes
        // its radios.
        RadioMap::set_test_switch(false);
        std::map<std::string, double> files;
        // Gives the fifteen manifest sounds one 0.5 s tone each, filed under the first variant's
        // path, which is the name db_of and pitch_of search for.
        for (const char* s : {"cut_grass", "cut_thick", "sap_slap", "clean_ring", "fall_rustle", "whoosh_light",
                              "whoosh_medium", "whoosh_heavy", "stone", "rebar", "gnome", "flowers", "bounce", "coin",
                              "spin_ready"})
            files[SfxBank::variant_path(s, 1)] = 0.5;
        auto b = std::make_unique<SfxBank>();
        b->set_stream_source(audio_rig::tones(files));
        bank = h->tree().add_app_object(std::move(b));
        run = h->tree().add_app_object(std::make_unique<RunState>());
        auto d = std::make_unique<DayDirector>();
        d->manual_clock = true;
        dir = h->tree().get_root()->add_child(std::move(d));
        // The director makes the layer itself, so it can be found only after the director has
        // joined the tree. The cast leaves null if no such child exists, which the first test
        // asserts against.
        audio = dynamic_cast<DayAudio*>(dir->find_child("DayAudio", false));
        dir->said.connect(nullptr, [this](std::string e) { said.push_back(e); });
    }
    // The dB of the pool player now holding the sound, or 99 when none does.
    double db_of(const std::string& sound) const {
        // The first match in pool order wins, whether it is still playing or not. The 99 lies far
        // above any real level, so the tests read below 50 as present and above 50 as absent.
        for (int i = 0; i < SfxBank::POOL_SIZE; ++i) {
            AudioPlayer* p = bank->get_pool_player(i);
            if (p && p->get_stream() && p->get_stream()->get_name() == SfxBank::variant_path(sound, 1))
                return p->get_volume_db();
        }
        return 99.0;
    }
    // Searches as db_of does but gives 0 for a sound no player holds, which fails the pitch checks
    // below.
    double pitch_of(const std::string& sound) const {
        for (int i = 0; i < SfxBank::POOL_SIZE; ++i) {
            AudioPlayer* p = bank->get_pool_player(i);
            if (p && p->get_stream() && p->get_stream()->get_name() == SfxBank::variant_path(sound, 1))
                return p->get_pitch();
        }
        return 0.0;
    }
};

TEST(DayAudio, TheDirectorMakesItWithRadiosFirstAndTheyHearAStretchStartFirst) {
    LayerRig r;
    ASSERT_NE(r.audio, nullptr);
    EXPECT_EQ(r.audio->get_child(0), r.audio->get_radios());
    EXPECT_EQ(r.audio->get_child(1), r.audio->get_bed());
    // The layer asks for the day's opening remark; by then the radios were reset for the day.
    int64_t radio_seed = -1;
    // Samples the radios' seed at the moment the remark goes out. Reading it after the emit would
    // pass even if the radios were reset last; the starting -1 shows up if the remark never came.
    r.dir->said.connect(nullptr, [&](std::string e) {
        if (e == "day_start") radio_seed = r.audio->get_radios()->day_seed;
    });
    r.dir->day_seed = 4242;
    r.dir->stretch_started.emit(0);
    EXPECT_EQ(radio_seed, 4242);
    EXPECT_EQ(r.said, (std::vector<std::string>{"day_start"}));
}

TEST(DayAudio, CutLayersByKind) {
    // The dB columns are final player levels with the manifest's share included: burdock's -2.0 is
    // all manifest, while dandelion's 1.5 is all layer offset, because cut_grass has no dB of its
    // own.
    struct Case {
        const char* kind;
        bool clean;
        const char* cut;
        double cut_db, sap_db;
        bool ring;
        double rustle_db, rustle_pitch;
    } cases[] = {
        {"dandelion", true, "cut_grass", 1.5, -3.0, true, 0.0, 1.0},
        {"burdock", false, "cut_thick", -2.0, 0.0, false, 2.0, 0.9},
        {"fork_bush", false, "cut_grass", 0.0, -12.0, false, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        LayerRig r;
        r.audio->play_cut(c.kind, c.clean);
        EXPECT_NEAR(r.db_of(c.cut), c.cut_db, 1e-4) << c.kind;
        EXPECT_NEAR(r.db_of("sap_slap"), c.sap_db, 1e-4) << c.kind;
        EXPECT_EQ(r.db_of("clean_ring") < 50.0, c.ring) << c.kind;
        ASSERT_EQ(r.audio->pending_layers().size(), 1u);
        // This entry lives in the layer's own list, so its fields are read before the step below
        // empties that list. Its due time is a point on the layer's clock, hence the subtraction
        // of get_clock().
        const DayAudio::Later& later = r.audio->pending_layers()[0];
        EXPECT_EQ(later.sound, "fall_rustle");
        EXPECT_GE(later.due - r.audio->get_clock(), DayAudio::FALL_DELAY_MIN);
        EXPECT_LE(later.due - r.audio->get_clock(), DayAudio::FALL_DELAY_MAX);
        EXPECT_DOUBLE_EQ(later.db, c.rustle_db);
        EXPECT_DOUBLE_EQ(later.pitch, c.rustle_pitch);
        // 0.35 s outlasts the longest fall delay, so the rustle has moved from the waiting list to
        // a pool player.
        r.h->step_seconds(0.35);
        EXPECT_TRUE(r.audio->pending_layers().empty());
        EXPECT_NEAR(r.db_of("fall_rustle"), c.rustle_db, 1e-4);
    }
    // A fifth delayed layer is dropped.
    LayerRig r;
    // A cut queues one rustle, as checked above, and no time passes between these five, so none
    // leaves the list before the limit is reached.
    for (int i = 0; i < 5; ++i) r.audio->play_cut("reed", false);
    EXPECT_EQ(r.audio->pending_layers().size(), DayAudio::LATER_MAX);
}

TEST(DayAudio, WhooshesBySpeedAndTheMissRule) {
    LayerRig r;
    r.dir->mode = DayDirector::Mode::Walk;
    r.run->day_running = true;
    StickStats hazel;
    hazel.id = "hazel_switch";
    hazel.flex = 1.2;
    r.dir->slicer->stick = hazel;
    // The expected values rise evenly with speed, by about 3.3 dB and 0.19 of pitch per unit: from
    // 2.0 to 4.0 that is -8.3 to -1.7 dB and 1.13 to 1.51. The heavy case stands last because a
    // heavy whoosh left on a player would upset the absence check of the lighter ones.
    struct Case {
        double speed;
        const char* sound;
        double db, pitch;
    } cases[] = {{0.95, "whoosh_light", -11.8, 0.93}, {2.0, "whoosh_medium", -8.3, 1.13}, {4.0, "whoosh_heavy", -1.7, 1.51}};
    for (const Case& c : cases) {
        r.dir->strike->swipe_step.emit(glm::vec2(0.0f), glm::vec2(0.0f), c.speed);
        EXPECT_NEAR(r.db_of(c.sound), c.db, 0.05) << c.sound;
        // The tolerance is 0.01 for the table's rounding plus 3 % of the pitch, about 0.055 at
        // 1.51.
        EXPECT_NEAR(r.pitch_of(c.sound), c.pitch, 0.01 + 0.03 * c.pitch) << c.sound;
        r.h->step_seconds(0.2);
        // This fast step comes 0.2 s after the whoosh and must stay silent. The next wait brings
        // the gap to 0.4 s, so the following case may sound again.
        r.dir->strike->swipe_step.emit(glm::vec2(0.0f), glm::vec2(0.0f), 4.0);
        EXPECT_EQ(r.db_of("whoosh_heavy") < 50.0, c.speed >= 3.2) << "no second whoosh within 0.3 s";
        r.h->step_seconds(0.2);
    }
    // A swipe that touched nothing is a miss from a peak of 1.0.
    for (double peak : {0.95, 1.0}) {
        r.said.clear();
        // The new swipe has to start its peak afresh: if the 4.0 from the steps above carried
        // over, the 0.95 swipe would be remarked as a miss too.
        r.dir->strike->swipe_started.emit(glm::vec2(0.0f));
        r.dir->strike->swipe_step.emit(glm::vec2(0.0f), glm::vec2(0.0f), peak);
        r.dir->strike->swipe_ended.emit();
        EXPECT_EQ(r.said.size(), peak >= 1.0 ? 1u : 0u) << peak;
    }
}

TEST(DayAudio, HazardsSoundWithTheirBounceAndTheGnomeWhispers) {
    struct Case {
        const char* kind;
        DayDirector::Mode mode;
        bool sounds;
        double bounce_db;  // 99: no bounce layer
        bool whisper;
    } cases[] = {
        {"stone", DayDirector::Mode::Walk, true, -5.0, false},
        {"rebar", DayDirector::Mode::Walk, true, -9.0, false},
        {"flowers", DayDirector::Mode::Walk, true, 99.0, false},
        {"gnome", DayDirector::Mode::Walk, true, 99.0, true},
        {"rebar", DayDirector::Mode::Lost, true, -9.0, false},  // the hit that lost the day
        {"stone", DayDirector::Mode::Encounter, false, 99.0, false},
    };
    for (const Case& c : cases) {
        LayerRig r;
        // The day runs in all the cases, so the mode alone decides: the same kind of hit sounds in
        // Lost but not in Encounter.
        r.run->day_running = true;
        r.dir->mode = c.mode;
        std::unique_ptr<Hazard> hazard = Hazard::make(c.kind);
        r.dir->slicer->hazard_hit.emit(hazard.get(), hazard->layer());
        EXPECT_EQ(r.db_of(c.kind) < 50.0, c.sounds) << c.kind;
        // The sentinel of db_of doubles as the table's value for no bounce, so one comparison
        // covers both outcomes.
        EXPECT_NEAR(r.db_of("bounce"), c.bounce_db, 1e-4) << c.kind;
        // The director says its own word on the hit first; the whisper is the layer's.
        EXPECT_EQ(std::count(r.said.begin(), r.said.end(), "gnome_whisper"), c.whisper ? 1 : 0) << c.kind;
    }
}

TEST(DayAudio, CoinsRingOnlyForARiseDuringTheDay) {
    LayerRig r;
    r.run->coins = 10;
    r.dir->mode = DayDirector::Mode::Idle;  // the shed: no coin, but the count is taken
    r.run->coins = 30;
    r.run->coins_changed.emit();
    EXPECT_GT(r.db_of("coin"), 50.0);
    r.dir->mode = DayDirector::Mode::Walk;
    r.run->coins = 25;  // spent: no coin
    r.run->coins_changed.emit();
    EXPECT_GT(r.db_of("coin"), 50.0);
    // 26 is above the last count of 25 but below the earlier 30, so it rings only if the spending
    // also updated the remembered count.
    r.run->coins = 26;
    r.run->coins_changed.emit();
    EXPECT_NEAR(r.db_of("coin"), 0.0, 1e-4);
}

TEST(DayAudio, StiffSticksSoundLowerAndStubsHigher) {
    // The flex cases lie on one line through 1.0 at flex 0.6, with 0.25 of pitch per unit of flex:
    // 0.5 gives 1 - 0.1 * 0.25 = 0.975. The stub case keeps flex 0.6, so its 1.08 is the stub's
    // share alone.
    struct Case {
        double flex;
        bool stub;
        double pitch;
    } cases[] = {{1.2, false, 1.15}, {0.6, false, 1.0}, {0.5, false, 0.975}, {0.2, false, 0.9}, {0.6, true, 1.08}};
    for (const Case& c : cases) {
        StickStats s;
        s.id = "x";
        s.flex = c.flex;
        s.is_stub = c.stub;
        EXPECT_NEAR(DayAudio::stick_pitch(s), c.pitch, 1e-9) << c.flex;
    }
    EXPECT_NEAR(DayAudio::stick_pitch(StickStats{}), 1.15, 1e-9);  // no stick: fully flexible
}

}  // namespace

TEST(DayAudio, AChargedSpinRingsReady) {
    LayerRig r;
    ASSERT_NE(r.dir->get_skills(), nullptr);
    EXPECT_EQ(r.db_of("spin_ready"), 99.0);
    // Emitted by hand, so the test covers the link from the skills to the layer and not the
    // charging itself.
    r.dir->get_skills()->spin_charged.emit();
    EXPECT_NE(r.db_of("spin_ready"), 99.0);
}

// A stick with one hit point left says so also outside a running day (the hit that ends it);
// running out to the spare is remarked only while the day is on.
TEST(DayAudio, TheCrackRemarkNeedsNoRunningDay) {
    struct Case {
        const char* result;
        bool day_on;
        int hp;
        const char* said;  // "" for nothing
    } cases[] = {
        {"ok", false, 1, "stick_crack"}, {"ok", true, 1, "stick_crack"}, {"ok", false, 3, ""},
        {"spare", true, 5, "spare_out"}, {"spare", false, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.result) + (c.day_on ? " on" : " off"));
        LayerRig r;
        r.run->day_running = c.day_on;
        r.dir->mode = c.day_on ? DayDirector::Mode::Walk : DayDirector::Mode::Lost;
        r.run->stick_hp = c.hp;
        r.dir->stick_result.emit(c.result);
        // Compares the whole list, so an extra remark fails as well. The empty case needs its own
        // branch, since a list made from "" would hold one empty remark.
        EXPECT_EQ(r.said, std::string(c.said).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said});
    }
}

TEST(DayAudio, TheSameRunSeedsTheLayerAlike) {
    auto seeds = [] {
        LayerRig r;
        // Braces evaluate left to right, so the seed is read before the draw. The rig dies on
        // return, and the second call starts from a new tree.
        return std::pair{r.audio->get_random().get_seed(), r.audio->get_random().next_u32()};
    };
    const auto first = seeds();
    EXPECT_EQ(seeds(), first);
}
