// The mixer's cost: 32 voices through 8 buses carrying 3 low-pass filters, one second of
// 48 kHz stereo per iteration. "share_of_real_time" is CPU seconds per second of sound
// (0.01 = 1 % of one core). Times are in ns, as the shared main reports them.
#include "engine/audio/audio_server.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_Mix32Voices8Buses3Filters(benchmark::State& state) {
    AudioServer server;
    const char* names[] = {"Voice", "Sfx", "Ambience", "Music", "Radio", "Far", "Extra1", "Extra2"};
    // Paired with `names` by index: Radio feeds Music, Far feeds Ambience and Extra1 feeds Sfx, so
    // those voices pass through a second bus before Master.
    const char* sends[] = {"Master", "Master", "Master", "Master", "Music", "Ambience", "Sfx", "Master"};
    for (int i = 0; i < 8; ++i) server.add_bus(names[i], sends[i]);
    server.add_bus_effect("Voice", "mouth_full", std::make_unique<AudioEffectLowPass>(650.0f));
    server.add_bus_effect("Far", "far_lowpass", std::make_unique<AudioEffectLowPass>(1300.0f));
    server.add_bus_effect("Radio", "radio_lowpass", std::make_unique<AudioEffectLowPass>(3000.0f, 1.5f));
    server.add_bus_effect("Sfx", "player_volume", std::make_unique<AudioEffectAmplify>(-3.0f), 0);
    for (int v = 0; v < 32; ++v) {
        auto tone = AudioStream::make_tone(110.0 + 37.0 * v, 2.0, 0.05, v % 2 ? 44100 : 48000, 1 + v % 2);
        // The voices must outlast a run of many one-second renders, so they loop.
        tone->set_loop(true);
        const AudioPlayerId id = server.player_create();
        server.player_set_stream(id, tone);
        // 32 voices over 8 buses puts four on each.
        server.player_set_bus(id, names[v % 8]);
        server.player_set_pitch(id, 0.8f + 0.02f * static_cast<float>(v));
        // Every fourth voice is positional; with v % 8 choosing the bus, these all land on Voice
        // (0) or Radio (4).
        server.player_set_positional(id, v % 4 == 0);
        server.player_set_position(id, {static_cast<float>(v) - 16.0f, 0.0f, -5.0f});
        server.player_play(id);
    }
    server.set_listener({0, 0, 0}, glm::mat3(1.0f));
    // Two floats per frame for stereo, while render() is given the count in frames.
    std::vector<float> out(static_cast<size_t>(AudioServer::mix_rate) * 2);
    for (auto _ : state) {
        server.render(out.data(), AudioServer::mix_rate);
        benchmark::DoNotOptimize(out.data());
    }
    // Iterations per CPU second, inverted, is CPU seconds per iteration, and one iteration is one
    // second of sound: 100 iterations in 1 s of CPU give 0.01.
    state.counters["share_of_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Counted after the last render, so a voice that stopped during the run shows as less than 32.
    state.counters["playing_voices"] = server.get_playing_count();
}
BENCHMARK(BM_Mix32Voices8Buses3Filters);

}  // namespace
