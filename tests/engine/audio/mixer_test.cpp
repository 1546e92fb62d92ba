// The mixer: the bus tree, effects by name, smoothing, peaks and determinism.
#include "engine/audio/audio_db.h"
#include "engine/audio/audio_server.h"
#include "engine/core/log.h"
#include "tests/engine/audio/audio_test_util.h"

#include <gtest/gtest.h>

#include <functional>

using namespace audio_test;

namespace {

// Voice -> Master, Radio -> Music -> Master: the shape of the game's bus tree.
void make_tree(AudioServer& server) {
    server.add_bus("Voice");
    server.add_bus("Music");
    // Music has to exist before Radio names it: a send to an unknown bus falls back to Master, and
    // the parent cases would then test nothing.
    server.add_bus("Radio", "Music");
}

}  // namespace

TEST(AudioMixer, BusTreeVolumesAndMuteScaleTheLevel) {
    struct Case {
        const char* name;
        std::function<void(AudioServer&)> setup;
        double factor;  // expected RMS at Master over a plain tone on Radio
    };
    const Case cases[] = {
        {"unity", [](AudioServer&) {}, 1.0},
        {"leaf -6 dB", [](AudioServer& s) { s.set_bus_volume_db("Radio", -6.0206f); }, 0.5},
        {"parent -6 dB", [](AudioServer& s) { s.set_bus_volume_db("Music", -6.0206f); }, 0.5},
        {"leaf and parent add",
         [](AudioServer& s) {
             // Gains along the path multiply: -6.0206 dB is a factor of 10^(-6.0206 / 20) = 0.5,
             // so two of them in a row leave 0.25.
             s.set_bus_volume_db("Radio", -6.0206f);
             s.set_bus_volume_db("Music", -6.0206f);
         },
         0.25},
        {"master -20 dB", [](AudioServer& s) { s.set_bus_volume_db("Master", -20.0f); }, 0.1},
        {"parent muted", [](AudioServer& s) { s.set_bus_mute("Music", true); }, 0.0},
        {"master muted", [](AudioServer& s) { s.set_bus_mute("Master", true); }, 0.0},
        {"sibling muted leaves it", [](AudioServer& s) { s.set_bus_mute("Voice", true); }, 1.0},
        {"resent past the muted parent",
         [](AudioServer& s) {
             // Radio now reaches Master through Voice, so the mute on Music no longer lies on its
             // path and the tone keeps its full level.
             s.set_bus_mute("Music", true);
             s.set_bus_send("Radio", "Voice");
         },
         1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioServer server;
        make_tree(server);
        c.setup(server);
        play_tone(server, "Radio", 440.0);
        const auto out = render(server, 0.5);
        // The tolerance is absolute, so a muted case passes with any RMS up to 0.005, while the
        // unmuted ones must match their factor closely.
        EXPECT_NEAR(rms(out, 0), tone_rms * c.factor, 0.005);
        EXPECT_NEAR(rms(out, 1), tone_rms * c.factor, 0.005);
    }
}

TEST(AudioMixer, BadSendsFallBackToMasterWithAWarning) {
    AudioServer server;
    make_tree(server);
    // Capturing starts once the good tree is built, so the count below covers just the calls made
    // from here on.
    LogCapture log;
    // An unknown send does not stop the bus from being made; it still gets an index and is wired
    // to Master.
    const int far = server.add_bus("Far", "Nowhere");
    EXPECT_EQ(far, server.get_bus_index("Far"));
    EXPECT_EQ(server.get_bus_send("Far"), "Master");
    // Music -> Radio -> Music would be a loop. The call still returns true, because the bus exists
    // and its send was set, only to Master instead.
    EXPECT_TRUE(server.set_bus_send("Music", "Radio"));  // Radio already sends to Music
    EXPECT_EQ(server.get_bus_send("Music"), "Master");
    // One message for the unknown target "Nowhere" and one for the loop.
    EXPECT_EQ(log.count_containing("AudioServer:"), 2);
    // Adding an existing bus keeps it as it is.
    server.set_bus_volume_db("Radio", -3.0f);
    // The send passed here differs from the present one on purpose: the call returns the old index
    // and leaves both send and volume alone.
    EXPECT_EQ(server.add_bus("Radio", "Master"), server.get_bus_index("Radio"));
    EXPECT_EQ(server.get_bus_send("Radio"), "Music");
    EXPECT_FLOAT_EQ(server.get_bus_volume_db("Radio"), -3.0f);
    // Setters on a missing bus do nothing.
    EXPECT_FALSE(server.set_bus_volume_db("Nowhere", -6.0f));
    // Here the bus exists but has no effect called "none", which is refused like a missing bus.
    EXPECT_FALSE(server.set_bus_effect_enabled("Radio", "none", true));
}

TEST(AudioMixer, PlayerOnAMissingBusPlaysOnMasterUntilTheBusExists) {
    AudioServer server;
    LogCapture log;
    play_tone(server, "Sfx", 440.0);
    EXPECT_EQ(log.count_containing("AudioServer: no bus 'Sfx'"), 1);
    EXPECT_NEAR(rms(render(server, 0.2), 0), tone_rms, 0.005);
    // No player call follows, so the mute can silence the tone only if the playing voice moves to
    // the new bus by its name. On Master it would stay audible.
    server.add_bus("Sfx");
    server.set_bus_mute("Sfx", true);
    render(server, 0.02);  // the mute glides in over one block
    EXPECT_LT(rms(render(server, 0.2), 0), 1e-4);
}

TEST(AudioMixer, LowPassPassesBelowAndCutsAboveTheCutoff) {
    struct Case {
        double hz;
        double min_ratio, max_ratio;
    };
    const Case cases[] = {
        {100.0, 0.97, 1.01},   // two octaves below
        {1000.0, 0.65, 0.75},  // at the cutoff: -3 dB
        {4000.0, 0.05, 0.08},  // two octaves above: about -24 dB
        {8000.0, 0.0, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        AudioServer server;
        server.add_bus("Far");
        server.add_bus_effect("Far", "far_lowpass", std::make_unique<AudioEffectLowPass>(1000.0f));
        play_tone(server, "Far", c.hz);
        render(server, 0.05);  // let the filter settle
        // Ratio of output to input level. At the cutoff -3 dB is about 0.708, inside 0.65 to 0.75;
        // at 4000 Hz -24 dB is about 0.063, inside 0.05 to 0.08.
        const double ratio = rms(render(server, 0.5), 0) / tone_rms;
        EXPECT_GE(ratio, c.min_ratio);
        EXPECT_LE(ratio, c.max_ratio);
    }
}

TEST(AudioMixer, EffectsAreFoundAndSwitchedByName) {
    AudioServer server;
    server.add_bus("Voice");
    server.add_bus_effect("Voice", "mouth_full", std::make_unique<AudioEffectLowPass>(650.0f));
    server.set_bus_effect_enabled("Voice", "mouth_full", false);
    // The server owns the effect once the unique_ptr is handed over; amp is a borrowed pointer,
    // kept to check that the lookup by name finds this same object.
    auto* amp = static_cast<AudioEffectAmplify*>(
        server.add_bus_effect("Voice", "player_volume", std::make_unique<AudioEffectAmplify>(-6.0206f), 0));
    ASSERT_EQ(server.get_bus_effect_count("Voice"), 2);
    EXPECT_EQ(server.get_bus_effect_name("Voice", 0), "player_volume");  // inserted at the head
    EXPECT_EQ(server.get_bus_effect_as<AudioEffectAmplify>("Voice", "player_volume"), amp);
    // The name exists but the type does not match, so the typed lookup gives null and not a
    // wrongly cast pointer.
    EXPECT_EQ(server.get_bus_effect_as<AudioEffectAmplify>("Voice", "mouth_full"), nullptr);
    // The off switch belongs to the effect and not to its position: the insert at the head moved
    // this one from 0 to 1 and it is still off.
    EXPECT_FALSE(server.is_bus_effect_enabled("Voice", "mouth_full"));

    play_tone(server, "Voice", 3000.0);
    render(server, 0.05);
    EXPECT_NEAR(rms(render(server, 0.3), 0), tone_rms * 0.5, 0.005);  // amplifier only
    server.set_bus_effect_enabled("Voice", "mouth_full", true);
    render(server, 0.05);
    const double both = rms(render(server, 0.3), 0);
    // 3000 Hz is about 4.6 times the 650 Hz cutoff. At 12 dB per octave the level falls with the
    // square, to about 0.05, well under the 0.1 allowed.
    EXPECT_LT(both, tone_rms * 0.5 * 0.1);  // and the filter
    server.set_bus_effect_enabled("Voice", "player_volume", false);
    render(server, 0.05);
    // Without the amplifier's factor of 0.5 the filtered tone doubles. The tolerance is 5% of the
    // small filtered level, as 0.005 would be too coarse here.
    EXPECT_NEAR(rms(render(server, 0.3), 0), both * 2.0, both * 0.05);  // the filter alone
}

TEST(AudioMixer, ParameterChangesNeverClick) {
    // A 100 Hz tone moves at most ~0.0066 per sample; a hard switch of any parameter would
    // jump by a large share of the amplitude.
    struct Case {
        const char* name;
        std::function<void(AudioServer&)> change;
    };
    const Case cases[] = {
        {"bus volume", [](AudioServer& s) { s.set_bus_volume_db("Sfx", -40.0f); }},
        {"bus mute", [](AudioServer& s) { s.set_bus_mute("Sfx", true); }},
        {"amplifier gain",
         [](AudioServer& s) { s.get_bus_effect_as<AudioEffectAmplify>("Sfx", "amp")->set_volume_db(-40.0f); }},
        {"filter cutoff",
         [](AudioServer& s) { s.get_bus_effect_as<AudioEffectLowPass>("Sfx", "lp")->set_cutoff_hz(20.0f); }},
        {"filter switched on", [](AudioServer& s) { s.set_bus_effect_enabled("Sfx", "lp_off", true); }},
        {"player volume", [](AudioServer& s) { s.player_set_volume_db({0, 1}, -40.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioServer server;
        server.add_bus("Sfx");
        server.add_bus_effect("Sfx", "amp", std::make_unique<AudioEffectAmplify>(0.0f));
        server.add_bus_effect("Sfx", "lp", std::make_unique<AudioEffectLowPass>(8000.0f));
        server.add_bus_effect("Sfx", "lp_off", std::make_unique<AudioEffectLowPass>(30.0f));
        server.set_bus_effect_enabled("Sfx", "lp_off", false);
        const AudioPlayerId id = play_tone(server, "Sfx", 100.0, 2.0, 0.9);
        // The "player volume" case gets only the server and so writes the handle out as {0, 1};
        // this stops the test if the first player is given another.
        ASSERT_EQ(id, (AudioPlayerId{0, 1}));
        // 0.1225 s is 12.25 periods at 100 Hz. Near a zero crossing even a hard switch would make
        // a small step; at the crest, 0.9 cut by 40 dB would drop by about 0.89.
        auto before = render(server, 0.1225);  // stop at a crest of the tone
        c.change(server);
        auto after = render(server, 0.1);
        // Joined into one run, so that the step across the moment of the change is measured too.
        before.insert(before.end(), after.begin(), after.end());
        EXPECT_LT(max_step(before, 0), 0.02);
        // Only the tail is measured, after the glide. The samples are interleaved, so an even
        // count keeps channel 0 first.
        EXPECT_LT(rms(std::vector<float>(after.end() - 2400, after.end()), 0), 0.9 * 0.1);  // it did change
    }
}

TEST(AudioMixer, PeakOfAKnownTonePerBusAndChannel) {
    AudioServer server;
    server.add_bus("Voice");
    server.add_bus("Sfx");
    // 0.25 is -12.04 dB, and this takes off 6 more, giving the -18.04 expected below; the 0.5 on
    // Voice is -6.02 dB.
    server.set_bus_volume_db("Sfx", -6.0f);
    play_tone(server, "Voice", 440.0, 2.0, 0.5);
    play_tone(server, "Sfx", 440.0, 2.0, 0.25);
    EXPECT_EQ(server.get_bus_peak_db("Voice", 0), silence_db);  // nothing mixed yet
    render(server, 1.0 / 60.0);
    struct Case {
        const char* bus;
        int channel;
        float db;
    };
    const Case cases[] = {
        {"Voice", 0, -6.02f}, {"Voice", 1, -6.02f}, {"Sfx", 0, -18.04f}, {"Sfx", 1, -18.04f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bus);
        EXPECT_NEAR(server.get_bus_peak_db(c.bus, c.channel), c.db, 0.05);
    }
    EXPECT_EQ(server.get_bus_peak_db("Missing", 0), silence_db);
    // Channels are 0 and 1; one out of range reads as silence, just like a missing bus.
    EXPECT_EQ(server.get_bus_peak_db("Voice", 2), silence_db);
    // After the tones end, the next frame reads silence.
    render(server, 2.0);
    // The render before still held the last of the tones. This one holds none, so silence here
    // shows that a peak is not kept from earlier frames.
    render(server, 1.0 / 60.0);
    EXPECT_EQ(server.get_bus_peak_db("Voice", 0), silence_db);
}

TEST(AudioMixer, SameCallsMixTheSameSamples) {
    // Each run builds its own server, so nothing can carry over from the first to the second.
    auto run = [] {
        AudioServer server;
        make_tree(server);
        server.add_bus_effect("Music", "lp", std::make_unique<AudioEffectLowPass>(900.0f, 2.0f));
        const AudioPlayerId a = play_tone(server, "Radio", 330.0);
        // An uneven pitch makes the voice read between the stored samples, which brings
        // interpolation into the comparison.
        server.player_set_pitch(a, 1.37f);
        play_tone(server, "Voice", 523.0);
        auto out = render(server, 0.3);
        // Changed between two renders, so the glide to the new volume must repeat exactly as well.
        server.set_bus_volume_db("Radio", -9.0f);
        auto more = render(server, 0.3);
        out.insert(out.end(), more.begin(), more.end());
        return out;
    };
    // The vectors are compared float by float with no tolerance, so a mix that depended on time,
    // thread order or uninitialised memory could fail here.
    EXPECT_EQ(run(), run());
}
