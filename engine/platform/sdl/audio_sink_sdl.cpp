// The desktop output: an SDL audio device fed from a ring. The SDL callback runs on SDL's
// audio thread and does nothing but copy from the ring (silence when it runs dry); the main
// thread mixes and fills the ring once a frame, keeping it about lead_frames ahead.
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_sink.h"
#include "engine/core/log.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace {

constexpr int ring_frames = 16384;   // power of two
constexpr int lead_frames = 2400;    // 50 ms queued ahead of the device at least...
constexpr int max_lead_frames = 12000;  // ...and two frames' worth on a slow machine, up to 250 ms
constexpr int device_frames = 512;   // the device's own buffer

class SdlAudioSink : public AudioSink {
public:
    ~SdlAudioSink() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log_warning(str_printf("SdlAudioSink: no audio (%s), running silent", SDL_GetError()));
            return false;
        }
        subsystem_ = true;
        SDL_AudioSpec want{};
        want.freq = AudioServer::mix_rate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = device_frames;
        want.callback = &SdlAudioSink::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            log_warning(str_printf("SdlAudioSink: cannot open the audio device (%s), running silent",
                                   SDL_GetError()));
            return false;
        }
        ring_.assign(static_cast<size_t>(ring_frames) * 2, 0.0f);
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    const char* get_class_name() const override { return "SdlAudioSink"; }
    bool is_audible() const override { return true; }

    int frames_wanted(double real_delta) override {
        // Slow frames must not starve the device before the next one refills the ring.
        const double two_frames = real_delta > 0.0 ? 2.0 * real_delta * AudioServer::mix_rate : 0.0;
        const int64_t lead = std::clamp<int64_t>(static_cast<int64_t>(two_frames), lead_frames, max_lead_frames);
        const uint64_t fill = written_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire);
        const int64_t want = lead - static_cast<int64_t>(fill);
        return static_cast<int>(std::clamp<int64_t>(want, 0, ring_frames - static_cast<int64_t>(fill)));
    }

    void push(const float* samples, int frames) override {
        uint64_t w = written_.load(std::memory_order_relaxed);
        for (int i = 0; i < frames; ++i, ++w) {
            const size_t at = static_cast<size_t>(w & (ring_frames - 1)) * 2;
            ring_[at] = samples[i * 2];
            ring_[at + 1] = samples[i * 2 + 1];
        }
        written_.store(w, std::memory_order_release);
    }

private:
    // SDL's audio thread: copies from the ring, nothing else.
    static void callback(void* user, Uint8* stream, int bytes) {
        auto* self = static_cast<SdlAudioSink*>(user);
        float* out = reinterpret_cast<float*>(stream);
        const int frames = bytes / static_cast<int>(2 * sizeof(float));
        uint64_t r = self->read_.load(std::memory_order_relaxed);
        const uint64_t avail = self->written_.load(std::memory_order_acquire) - r;
        const int n = static_cast<int>(std::min<uint64_t>(avail, static_cast<uint64_t>(frames)));
        for (int i = 0; i < n; ++i, ++r) {
            const size_t at = static_cast<size_t>(r & (ring_frames - 1)) * 2;
            out[i * 2] = self->ring_[at];
            out[i * 2 + 1] = self->ring_[at + 1];
        }
        std::memset(out + n * 2, 0, static_cast<size_t>(frames - n) * 2 * sizeof(float));
        self->read_.store(r, std::memory_order_release);
    }

    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    std::vector<float> ring_;
    std::atomic<uint64_t> written_{0};
    std::atomic<uint64_t> read_{0};
};

}  // namespace

std::unique_ptr<AudioSink> open_device_audio_sink() {
    auto sink = std::make_unique<SdlAudioSink>();
    if (!sink->open()) return nullptr;
    return sink;
}
