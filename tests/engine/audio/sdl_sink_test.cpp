// The desktop device sink end to end: the main thread mixes into the ring, SDL's audio
// thread copies it out. SDL's "disk" driver stands in for a sound card and writes what the
// device would have played.
// The loop follows the device's own pace (it tops the ring up only when the device has taken
// from it, then waits for the ring to drain) and compares against what was pushed, not
// against the clock: on a loaded machine the device may run dry and play silence between
// pushes, which is the sink's contract, but it may never lose, repeat or reorder a frame.
#include "engine/audio/audio_server.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

// Passes every frame on to the device sink and keeps a copy of what it passed.
class TeeSink : public AudioSink {
public:
    explicit TeeSink(std::unique_ptr<AudioSink> inner) : inner_(std::move(inner)) {}
    const char* get_class_name() const override { return "TeeSink"; }
    int frames_wanted(double real_delta) override { return inner_->frames_wanted(real_delta); }
    void push(const float* samples, int frames) override {
        pushed_.insert(pushed_.end(), samples, samples + static_cast<size_t>(frames) * 2);
        inner_->push(samples, frames);
    }
    bool is_audible() const override { return inner_->is_audible(); }
    const std::vector<float>& pushed() const { return pushed_; }

private:
    std::unique_ptr<AudioSink> inner_;
    std::vector<float> pushed_;
};

// The stereo frames that are not silence: what remains once the device's dry spells are cut.
std::vector<float> sounding_frames(const float* s, size_t samples) {
    std::vector<float> out;
    for (size_t i = 0; i + 1 < samples; i += 2) {
        if (s[i] == 0.0f && s[i + 1] == 0.0f) continue;
        out.push_back(s[i]);
        out.push_back(s[i + 1]);
    }
    return out;
}

}  // namespace

TEST(AudioSdlSink, WhatTheMainThreadMixesReachesTheDevice) {
    TempDir dir;
    const std::string file = (dir.path() / "device.raw").string();
    const char* old_driver = std::getenv("SDL_AUDIODRIVER");
    const std::string keep = old_driver ? old_driver : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    std::vector<float> pushed;
    bool drained = false;
    {
        AudioServer server;
        std::unique_ptr<AudioSink> device = open_device_audio_sink();
        ASSERT_NE(device, nullptr);
        EXPECT_TRUE(device->is_audible());
        AudioSink* inner = device.get();
        const int empty_ring_wants = inner->frames_wanted(0.0);  // nothing pushed yet
        ASSERT_GT(empty_ring_wants, 0);
        auto tee = std::make_unique<TeeSink>(std::move(device));
        TeeSink* tee_ptr = tee.get();
        server.set_sink(std::move(tee));
        const AudioPlayerId id = server.player_create();
        server.player_set_stream(id, AudioStream::make_tone(440.0, 5.0, 0.25));
        server.player_play(id);
        // A fixed frame time: the ring is topped up to the same lead whatever the machine's load.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (tee_ptr->pushed().size() < 2u * 48000u && std::chrono::steady_clock::now() < give_up) {
            server.process_frame(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The device empties the ring at its own pace; an empty ring asks for the whole lead.
        while (std::chrono::steady_clock::now() < give_up) {
            if (inner->frames_wanted(0.0) >= empty_ring_wants) {
                drained = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pushed = tee_ptr->pushed();
        // Let the device write out the callback that took the last frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }  // closing the device flushes the file
    if (old_driver) setenv("SDL_AUDIODRIVER", keep.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
    ASSERT_GE(pushed.size(), 2u * 48000u) << "the device took less than a second in 30 s";

    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<float> played =
        sounding_frames(reinterpret_cast<const float*>(bytes.data()), bytes.size() / sizeof(float));
    const std::vector<float> mixed = sounding_frames(pushed.data(), pushed.size());
    ASSERT_FALSE(mixed.empty());
    // Every pushed frame was played, once and in order; the device played nothing else.
    ASSERT_TRUE(drained) << "the ring never drained";
    ASSERT_EQ(played.size(), mixed.size());
    size_t first_diff = mixed.size();
    for (size_t i = 0; i < mixed.size(); ++i) {
        if (played[i] != mixed[i]) { first_diff = i; break; }
    }
    EXPECT_EQ(first_diff, mixed.size()) << "the device's stream departs from the mix at sample " << first_diff;
}
