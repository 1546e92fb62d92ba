// audio_test_util.h: offline rendering and level measures shared by the audio tests.
#pragma once
#include "engine/audio/audio_server.h"

#include <cmath>
#include <vector>

namespace audio_test {

inline std::vector<float> render(AudioServer& server, double seconds) {
    const int frames = static_cast<int>(std::lround(seconds * AudioServer::mix_rate));
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    server.render(out.data(), frames);
    return out;
}

// RMS of one channel (0 left, 1 right) over interleaved stereo samples.
inline double rms(const std::vector<float>& samples, int channel) {
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = static_cast<size_t>(channel); i < samples.size(); i += 2, ++n) sum += samples[i] * samples[i];
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

// The largest jump between neighbouring samples of one channel: a click shows up here.
inline double max_step(const std::vector<float>& samples, int channel) {
    double worst = 0.0;
    for (size_t i = static_cast<size_t>(channel) + 2; i < samples.size(); i += 2)
        worst = std::max(worst, static_cast<double>(std::abs(samples[i] - samples[i - 2])));
    return worst;
}

// A player on `bus` playing a mono tone at `hz` with peak `amplitude`.
inline AudioPlayerId play_tone(AudioServer& server, const char* bus, double hz, double seconds = 2.0,
                               double amplitude = 0.5) {
    const AudioPlayerId id = server.player_create();
    server.player_set_stream(id, AudioStream::make_tone(hz, seconds, amplitude));
    server.player_set_bus(id, bus);
    server.player_play(id);
    return id;
}

constexpr double tone_rms = 0.5 / 1.41421356;  // RMS of a sine with peak 0.5

}  // namespace audio_test
