// Applying settings: the player's volume amplifiers (made only once a volume leaves 1, at
// the head of the bus, muting at 0), the master mute and bleeping at once from apply_all, and
// the orientation asked only in the phone app.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_effect.h"
#include "engine/audio/audio_server.h"
#include "engine/platform/app.h"
#include "game/audio/audio_buses.h"
#include "game/meta/run_state.h"
#include "game/ui/game_settings.h"
#include "game/ui/ui_kit.h"
#include "game/voice/voice_director.h"
#include "tests/game/audio/audio_rig.h"

namespace {

float amp_db(const char* bus) {
    auto* amp = AudioServer::get_singleton()->get_bus_effect_as<AudioEffectAmplify>(bus, GameSettings::AMP_NAME);
    return amp ? amp->get_volume_db() : 999.0f;
}

}  // namespace

TEST(GameSettings, VolumesSetTheAmplifierAtTheHeadOfTheirBus) {
    audio_rig::Rig rig({});
    AudioServer* audio = AudioServer::get_singleton();
    ASSERT_NE(audio, nullptr);

    // At 1 nothing is made: no bus is touched before the player changes a volume.
    GameSettings::set_volume("Voice", 1.0);
    ASSERT_TRUE(audio->has_bus("Voice")) << "set_volume makes the game's buses";
    EXPECT_EQ(audio->get_bus_effect("Voice", GameSettings::AMP_NAME), nullptr);
    EXPECT_DOUBLE_EQ(GameSettings::volume_of("Voice"), 1.0);

    struct Case {
        double linear;
        float db;
        bool muted;
        double read_back;
    };
    const Case cases[] = {
        {0.0, -80.0f, true, 0.0},
        {0.5, -6.0206f, false, 0.5},
        {0.001, -60.0f, true, 0.0},
        {1.0, 0.0f, false, 1.0},
        {7.0, 0.0f, false, 1.0},  // clamped
    };
    for (const Case& c : cases) {
        GameSettings::set_volume("Voice", c.linear);
        EXPECT_NEAR(amp_db("Voice"), c.db, 1e-3f) << c.linear;
        EXPECT_EQ(audio->is_bus_mute("Voice"), c.muted) << c.linear;
        EXPECT_NEAR(GameSettings::volume_of("Voice"), c.read_back, 1e-4) << c.linear;
    }
    // Ahead of the bus's own effect, and only one of it however often it is set.
    EXPECT_EQ(audio->get_bus_effect_name("Voice", 0), GameSettings::AMP_NAME);
    EXPECT_EQ(audio->get_bus_effect_name("Voice", 1), AudioBuses::MOUTH_FULL);
    EXPECT_EQ(audio->get_bus_effect_count("Voice"), 2);

    // A bus that does not exist is left alone.
    GameSettings::set_volume("Nowhere", 0.2);
    EXPECT_FALSE(audio->has_bus("Nowhere"));
    EXPECT_DOUBLE_EQ(GameSettings::volume_of("Nowhere"), 1.0);
}

TEST(GameSettings, ApplyAllSetsSoundVoiceAndVolumesAtOnce) {
    audio_rig::Rig rig({});
    AudioServer* audio = AudioServer::get_singleton();
    VoiceDirector voice;
    RunState run;
    run.settings["bleep"] = true;
    run.settings["sound"] = false;
    run.settings["vol_sfx"] = 0.25;
    run.settings["vol_radio"] = 0.0;
    run.settings["orient"] = RunState::ORIENT_TALL;
    GameSettings::orientation_asked = -1;

    GameSettings::apply_all(nullptr, &voice);  // no run state: nothing
    EXPECT_FALSE(voice.bleep);

    GameSettings::apply_all(&run, &voice);
    EXPECT_TRUE(voice.bleep);
    EXPECT_TRUE(audio->is_bus_mute(AudioServer::master_bus));
    EXPECT_NEAR(GameSettings::volume_of("Sfx"), 0.25, 1e-4);
    EXPECT_DOUBLE_EQ(GameSettings::volume_of("Radio"), 0.0);
    EXPECT_EQ(audio->get_bus_effect(GameSettings::bus_of("vol_voice"), GameSettings::AMP_NAME), nullptr)
        << "a volume at its default makes no amplifier";
    EXPECT_EQ(GameSettings::orientation_asked, RunState::ORIENT_TALL);

    GameSettings::apply("sound", true, nullptr);
    GameSettings::apply("bleep", false, nullptr);  // no voice director: skipped
    EXPECT_FALSE(audio->is_bus_mute(AudioServer::master_bus));
    EXPECT_TRUE(voice.bleep);
}

TEST(GameSettings, OrientationIsAskedOnlyInThePhoneApp) {
    audio_rig::Rig rig({});
    App& app = rig.h->app();
    app.set_orientation(ScreenOrientation::Landscape);

    UiKit::set_handheld_override(0);
    GameSettings::apply_orientation(RunState::ORIENT_TALL);
    EXPECT_EQ(app.get_orientation(), ScreenOrientation::Landscape) << "no request outside the phone app";
    EXPECT_EQ(GameSettings::orientation_asked, RunState::ORIENT_TALL);

    UiKit::set_handheld_override(1);
    GameSettings::apply_orientation(RunState::ORIENT_TALL);
    EXPECT_EQ(app.get_orientation(), ScreenOrientation::Portrait);
    GameSettings::apply_orientation(RunState::ORIENT_WIDE);
    EXPECT_EQ(app.get_orientation(), ScreenOrientation::Landscape);
    EXPECT_EQ(GameSettings::orientation_asked, RunState::ORIENT_WIDE);
    UiKit::set_handheld_override(-1);
}
