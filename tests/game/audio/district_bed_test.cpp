// The district bed: first waits, cross-fades between districts, fresh applications after a
// scene switch, the player pool and far spots, and scenes without beds.
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/scene/audio_player_3d.h"
#include "game/audio/district_bed.h"
#include "game/audio/sfx_bank.h"
#include "tests/game/audio/audio_rig.h"

namespace {

// The bed runs here without a day director, on a bank whose own update is off. Loop levels
// therefore move only through the bank's advance(), and the waits for spot sounds only through the
// bed's tick(). set_district asks the bank for loops and their levels, tick fires spots on three
// 3D players, and the bank's scene decides whether a district is applied at all.
const char* manifest = R"({"sounds": {
  "amb_street": {"db": -6, "loop": true, "bus": "Ambience"},
  "amb_meadow": {"db": -4, "loop": true, "bus": "Ambience"},
  "bird": {"n": 2}, "grasshopper": {}, "dog_bark": {"db": -2}, "train": {}, "river_plop": {}
}})";

struct BedRig : audio_rig::Rig {
    SfxBank* bank = nullptr;
    DistrictBed* bed = nullptr;
    BedRig() : Rig(audio_rig::Files{{"data/sfx.json", manifest}}) {
        auto b = std::make_unique<SfxBank>();
        b->set_stream_source(audio_rig::tones({{"audio/sfx/amb_street_1.ogg", 4.0}, {"audio/sfx/amb_meadow_1.ogg", 4.0},
                                               {"audio/sfx/bird_1.ogg", 3.0}, {"audio/sfx/bird_2.ogg", 3.0},
                                               {"audio/sfx/grasshopper_1.ogg", 3.0}, {"audio/sfx/dog_bark_1.ogg", 3.0},
                                               {"audio/sfx/train_1.ogg", 3.0}, {"audio/sfx/river_plop_1.ogg", 3.0}}));
        bank = h->tree().add_app_object(std::move(b));
        bank->set_process(false);
        // Has to come before any set_district: in a scene without beds the call leaves the
        // district as it was.
        bank->set_scene("day");
        auto d = std::make_unique<DistrictBed>();
        d->sfx = Handle<SfxBank>(bank);
        bed = h->tree().get_root()->add_child(std::move(d));
    }
};

TEST(DistrictBed, FirstWaitsOfBirdsAndTrains) {
    BedRig r;
    for (int seed = 1; seed <= 40; ++seed) {
        // Makes the next application fresh. Without it, setting the same district again would
        // change nothing and the forty seeds would all check one draw.
        r.bed->forget();
        r.bed->get_random().set_seed(static_cast<uint64_t>(seed));
        r.bed->set_district("dacha");
        EXPECT_GE(r.bed->wait_of("bird"), 2.1 - 1e-9);
        EXPECT_LE(r.bed->wait_of("bird"), 7.0);
        EXPECT_GE(r.bed->wait_of("train"), DistrictBed::FIRST_TRAIN_SEC);
    }
    // Ticked for 44 s from a fresh application, the train never comes.
    r.bed->forget();
    r.bed->set_district("dacha");
    for (int i = 0; i < 4400; ++i) {
        r.bed->tick(0.01, true, glm::vec3(0.0f));
        // Frees the three players after each tick, so a busy pool cannot skip a spot and hide a
        // train that came too early.
        for (AudioPlayer3D* p : {r.bed->get_player(0), r.bed->get_player(1), r.bed->get_player(2)}) p->stop();
    }
    for (const std::string& s : r.bed->fired) EXPECT_NE(s, "train");
    EXPECT_FALSE(r.bed->fired.empty());
}

TEST(DistrictBed, CrossFadesWithinADayAndMovesFastAfterASceneSwitch) {
    BedRig r;
    r.bed->set_district("river");  // fresh: the first application in this scene
    r.bank->advance(1.5);
    EXPECT_NEAR(r.bank->get_loop_db("amb_street"), -12.0, 0.01);  // -6 manifest, -6 bed
    EXPECT_NEAR(r.bank->get_loop_db("amb_meadow"), -4.0, 0.01);

    r.bed->set_district("dacha");  // same scene: 12 dB/s
    // 0.25 s at 12 dB/s is 3 dB, from -12 to -9. The next 0.3 s would allow 3.6 dB, but the level
    // stops at its target of -6.
    r.bank->advance(0.25);
    EXPECT_NEAR(r.bank->get_loop_db("amb_street"), -9.0, 0.05);
    r.bank->advance(0.3);
    EXPECT_NEAR(r.bank->get_loop_db("amb_street"), -6.0, 0.01);
    EXPECT_FALSE(r.bank->is_looping("amb_meadow"));

    // Applying the same district again changes nothing, and the waits run on.
    r.bed->tick(1.0, true, glm::vec3(0.0f));
    const double bird = r.bed->wait_of("bird");
    r.bed->set_district("dacha");
    EXPECT_DOUBLE_EQ(r.bed->wait_of("bird"), bird);

    // A scene switch (title and back) makes the next application fresh: 45 dB/s.
    r.bank->set_scene("title");
    r.bed->set_district("construction");
    EXPECT_EQ(r.bed->district, "dacha");  // no beds in the title scene
    r.bank->set_scene("day");
    r.bed->set_district("construction");
    r.bank->advance(0.1);
    EXPECT_EQ(r.bed->district, "construction");
    EXPECT_TRUE(r.bank->is_looping("amb_meadow"));
}

TEST(DistrictBed, SpotsSkipWhenThePoolIsBusyAndFarOnesGoFarOnTheFarBus) {
    BedRig r;
    r.bed->set_district("dacha");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(r.bed->play_spot("bird", 0.0, false, glm::vec3(0.0f)));
    EXPECT_FALSE(r.bed->play_spot("bird", 0.0, false, glm::vec3(0.0f)));
    EXPECT_FALSE(r.bed->play_spot("no_such_sound", 0.0, false, glm::vec3(0.0f)));
    for (int i = 0; i < 3; ++i) r.bed->get_player(i)->stop();

    const glm::vec3 at(1.0f, 0.0f, -50.0f);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(r.bed->play_spot("dog_bark", -15.0, true, at));
        AudioPlayer3D* p = r.bed->get_player(0);
        EXPECT_EQ(p->get_bus(), "Far");
        // The shift may go to either side of the given point, so only its size is checked.
        const float side = std::abs(p->get_global_position().x - at.x);
        EXPECT_GE(side, 25.0f);
        EXPECT_LE(side, 45.0f);
        // The base pitch of 0.9 may vary by 6 %, roughly 0.846 to 0.954.
        EXPECT_NEAR(p->get_pitch(), 0.9f, 0.9f * 0.06f + 1e-4f);
        // -2 dB from the manifest plus the -15 dB asked for.
        EXPECT_NEAR(p->get_volume_db(), -17.0f, 1e-4f);
        // Frees the first player, so the next round's spot lands on it again.
        p->stop();
    }
}

TEST(DistrictBed, TheBossSceneHasNoBedAndNoSpots) {
    BedRig r;
    r.bed->set_district("dacha");
    r.bank->set_scene("boss");
    r.bed->set_district("river");
    EXPECT_EQ(r.bed->district, "dacha");
    // 30 s is well past the 7 s limit on a first bird wait, so a dacha bed still at work would
    // have fired.
    for (int i = 0; i < 3000; ++i) r.bed->tick(0.01, true, glm::vec3(0.0f));
    EXPECT_TRUE(r.bed->fired.empty());
}

}  // namespace
