// audio_sink.h: where the mixed sound goes. The mixer runs on the main thread once a frame
// (AudioServer::process_frame); the sink says how many frames it wants and takes them.
// Sinks: the SDL audio device (desktop; its callback thread only copies from a ring that the
// main thread fills), Web Audio (an AudioWorklet fed by messages), and NullAudioSink, which
// consumes real time without a device (tests, headless runs, no device). Format: interleaved
// stereo float at AudioServer::mix_rate (48 kHz).
#pragma once
#include <memory>
#include <vector>

class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual const char* get_class_name() const = 0;
    // Main thread, once a frame: how many frames to mix now (0 while full or suspended).
    virtual int frames_wanted(double real_delta) = 0;
    // Main thread: the frames just mixed, as many as frames_wanted asked for.
    virtual void push(const float* samples, int frames) = 0;
    // True when the frames reach a real output (a browser context still waiting for the
    // first click says false).
    virtual bool is_audible() const { return false; }
};

// Renders in step with the frames' real time (a carry keeps 60 × 1/60 s at exactly 48000
// frames) and drops the result, or keeps it when capturing (tests read it back).
class NullAudioSink : public AudioSink {
public:
    const char* get_class_name() const override { return "NullAudioSink"; }
    int frames_wanted(double real_delta) override;
    void push(const float* samples, int frames) override;

    void set_capture(bool on) { capture_ = on; }
    const std::vector<float>& get_captured() const { return captured_; }
    void clear_captured() { captured_.clear(); }

private:
    double carry_ = 0.0;
    bool capture_ = false;
    std::vector<float> captured_;
};

// The platform's output device: SDL on the desktop, Web Audio in the browser. nullptr, with a
// warning, when no device opens (the caller then runs silent on a NullAudioSink).
std::unique_ptr<AudioSink> open_device_audio_sink();
