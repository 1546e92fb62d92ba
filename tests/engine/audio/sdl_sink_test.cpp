// The desktop device sink end to end: the main thread mixes into the ring, SDL's audio
// thread copies it out. SDL's "disk" driver stands in for a sound card and writes what the
// device would have played.
#include "engine/audio/audio_server.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <chrono>
#include <thread>

TEST(AudioSdlSink, WhatTheMainThreadMixesReachesTheDevice) {
    TempDir dir;
    const std::string file = (dir.path() / "device.raw").string();
    const char* old_driver = std::getenv("SDL_AUDIODRIVER");
    const std::string keep = old_driver ? old_driver : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        AudioServer server;
        std::unique_ptr<AudioSink> sink = open_device_audio_sink();
        ASSERT_NE(sink, nullptr);
        EXPECT_TRUE(sink->is_audible());
        server.set_sink(std::move(sink));
        const AudioPlayerId id = server.player_create();
        server.player_set_stream(id, AudioStream::make_tone(440.0, 5.0, 0.25));
        server.player_play(id);
        // Real frame times, as the app passes them: a busy machine gets a longer lead.
        auto last = std::chrono::steady_clock::now();
        for (int frame = 0; frame < 45; ++frame) {
            const auto now = std::chrono::steady_clock::now();
            server.process_frame(std::chrono::duration<double>(now - last).count());
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }  // closing the device flushes the file
    if (old_driver) setenv("SDL_AUDIODRIVER", keep.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");

    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t n = bytes.size() / sizeof(float);
    ASSERT_GT(n, 2u * 24000u) << "less than half a second reached the device";
    const float* s = reinterpret_cast<const float*>(bytes.data());
    // Skip the start (the device may run before the first mix); then the tone, unbroken.
    double sum = 0.0;
    size_t counted = 0, silent = 0;
    for (size_t i = 2 * 4800; i < n; ++i, ++counted) {
        sum += static_cast<double>(s[i]) * s[i];
        if (s[i] == 0.0f) ++silent;
    }
    EXPECT_NEAR(std::sqrt(sum / static_cast<double>(counted)), 0.25 / std::sqrt(2.0), 0.02);
    EXPECT_LT(silent, counted / 20) << "underruns: the ring ran dry";
}
