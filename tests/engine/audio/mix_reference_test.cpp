// A busy scene mixed against a committed rendering of it: the mixer's shortcuts (silent buses,
// settled gains, the plain resampling run) must leave every sample where the plain mix put it.
#include "engine/audio/audio_server.h"
#include "tests/engine/audio/audio_test_util.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int scene_frames = AudioServer::mix_rate * 5;
constexpr int sample_stride = 4003;  // samples between the compared values (odd: both channels)
constexpr int rms_frames = AudioServer::mix_rate / 4;

std::shared_ptr<AudioStream> tone(double hz, double seconds, int rate, int channels, bool loop) {
    auto s = AudioStream::make_tone(hz, seconds, 0.12, rate, channels);
    s->set_loop(loop);
    return s;
}

AudioPlayerId start(AudioServer& server, std::shared_ptr<AudioStream> stream, const char* bus, float pitch = 1.0f) {
    const AudioPlayerId id = server.player_create();
    server.player_set_stream(id, std::move(stream));
    server.player_set_bus(id, bus);
    server.player_set_pitch(id, pitch);
    server.player_play(id);
    return id;
}

// Five seconds of the game's bus tree with every kind of decoded voice (no Ogg: its fixture is
// encoded at build time, so its samples follow the machine's encoder) and a change every half
// second, mixed in frames of uneven length so blocks fall everywhere.
std::vector<float> mix_scene() {
    AudioServer server;
    server.add_bus("Voice");
    server.add_bus("Sfx");
    server.add_bus("Ambience");
    server.add_bus("Music");
    server.add_bus("Radio", "Music");
    server.add_bus("Far", "Ambience");
    server.add_bus("Idle");
    server.add_bus_effect("Voice", "mouth_full", std::make_unique<AudioEffectLowPass>(650.0f));
    server.set_bus_effect_enabled("Voice", "mouth_full", false);
    server.add_bus_effect("Far", "far_lowpass", std::make_unique<AudioEffectLowPass>(1300.0f));
    server.add_bus_effect("Radio", "radio", std::make_unique<AudioEffectLowPass>(3000.0f, 1.5f));
    server.add_bus_effect("Idle", "idle_lowpass", std::make_unique<AudioEffectLowPass>(500.0f));
    auto* amp = static_cast<AudioEffectAmplify*>(
        server.add_bus_effect("Sfx", "player_volume", std::make_unique<AudioEffectAmplify>(-3.0f), 0));
    server.set_listener({0.0f, 0.0f, 0.0f}, glm::mat3(1.0f));

    start(server, tone(440.0, 1.3, 32000, 1, true), "Ambience");
    auto looped = tone(261.0, 2.0, 44100, 2, true);
    looped->set_loop_start(0.5);
    start(server, looped, "Music", 1.1f);
    start(server, tone(700.0, 1.003, 48000, 1, false), "Sfx");  // rates match: no fraction
    start(server, tone(1200.0, 0.4, 32000, 1, false), "Sfx", 16.0f);  // several frames a step
    const AudioPlayerId far = start(server, tone(300.0, 3.0, 16000, 1, true), "Far", 0.9f);
    server.player_set_positional(far, true);
    server.player_set_attenuation(far, true, 4.0f, 20.0f);
    start(server, tone(523.0, 3.5, 32000, 2, false), "Radio");
    start(server, tone(392.0, 2.2, 48000, 2, true), "Voice", 0.75f);
    const AudioPlayerId hushed = start(server, tone(500.0, 4.8, 32000, 1, false), "Sfx");
    server.player_set_volume_db(hushed, -100.0f);
    AudioPlayerId late{};

    const std::vector<std::function<void()>> changes = {
        [&] { server.set_bus_effect_enabled("Voice", "mouth_full", true); },
        [&] { amp->set_volume_db(-12.0f); },
        [&] { server.set_bus_volume_db("Music", -6.0f); },
        [&] { server.set_bus_mute("Ambience", true); },
        [&] { server.set_bus_mute("Ambience", false); },
        [&] { late = start(server, tone(880.0, 0.7, 32000, 2, false), "Idle", 1.3f); },
        [&] { server.set_bus_effect_enabled("Voice", "mouth_full", false); },
        [&] { server.player_set_volume_db(hushed, 0.0f); },
        [&] { server.set_bus_volume_db("Master", -3.0f); },
    };
    std::vector<float> out(static_cast<size_t>(scene_frames) * 2);
    const int lengths[] = {800, 333, 1024, 256, 801, 17, 799};
    size_t change = 0;
    for (int done = 0, k = 0; done < scene_frames; ++k) {
        const int n = std::min(lengths[k % 7], scene_frames - done);
        server.render(out.data() + static_cast<size_t>(done) * 2, n);
        done += n;
        // The far voice walks out past its reach and back.
        const float t = static_cast<float>(done) / AudioServer::mix_rate;
        server.player_set_position(far, {2.0f + 12.0f * t * (5.0f - t), 0.0f, -3.0f});
        if (change < changes.size() && done >= static_cast<int>((change + 1) * AudioServer::mix_rate / 2)) {
            changes[change++]();
        }
    }
    return out;
}

// The compared values: every sample_stride-th sample, then the RMS of each channel over each
// quarter second.
std::vector<double> digest(const std::vector<float>& mix) {
    std::vector<double> d;
    for (size_t s = 0; s < mix.size(); s += sample_stride) d.push_back(mix[s]);
    for (size_t f = 0; f + rms_frames <= mix.size() / 2; f += rms_frames) {
        const std::vector<float> part(mix.begin() + static_cast<long>(f * 2),
                                      mix.begin() + static_cast<long>((f + rms_frames) * 2));
        d.push_back(audio_test::rms(part, 0));
        d.push_back(audio_test::rms(part, 1));
    }
    return d;
}

// Written once by the plain mixer (every stage run on every bus, every frame through the general
// step); rewrite it (the digest, one value a line, %.9g) only when the sound is meant to change.
std::string golden_path() { return test_source_dir() + "/tests/engine/audio/mix_reference.golden"; }

}  // namespace

TEST(AudioMixReference, ABusySceneMixesAsItsCommittedRendering) {
    const std::vector<float> mix = mix_scene();
    const std::vector<double> got = digest(mix);
    std::ifstream in(golden_path());
    ASSERT_TRUE(in) << golden_path();
    std::vector<double> want{std::istream_iterator<double>(in), std::istream_iterator<double>()};
    ASSERT_EQ(got.size(), want.size());
    int differ = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if (std::abs(got[i] - want[i]) > 1e-6) {
            if (++differ <= 5) ADD_FAILURE() << "value " << i << ": " << got[i] << " != " << want[i];
        }
    }
    EXPECT_EQ(differ, 0);
    // The scene is not silence: the compared values carry the voices.
    double loud = 0.0;
    for (size_t i = 0; i < got.size(); ++i) loud = std::max(loud, std::abs(got[i]));
    EXPECT_GT(loud, 0.1);
}
