// audio_stream.h: a sound to play: decoded samples in memory, or Ogg Vorbis bytes decoded on
// the fly by each player (music, radio clips, ambience beds).
// Streams are shared (std::shared_ptr) between players and never change their samples once
// made; the loop flag and loop start are settings of the stream, read by every player that
// plays it. Loading never fails hard: a missing or broken file gives one warning
// "AudioStream: ..." and a silent stream of length 0. Main thread only.
// Left out: resampling of the stream itself (players resample), formats beyond Ogg and WAV.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class AudioStreamMode {
    Auto,      // decode when at most decode_max_seconds long, else stream
    Decoded,   // decode all samples once
    Streamed,  // keep the compressed bytes; each player decodes as it plays
};

class AudioStream {
public:
    // Ogg files longer than this are streamed rather than decoded whole.
    static constexpr double decode_max_seconds = 12.0;

    // A stream of length 0: plays nothing and ends at once.
    static std::shared_ptr<AudioStream> make_silent(std::string name = {});
    // Interleaved float samples (-1..1), 1 or 2 channels, any rate the players resample from.
    static std::shared_ptr<AudioStream> from_samples(std::vector<float> samples, int channels, int rate,
                                                     std::string name = {});
    // A sine tone for tests and the driver's demo scene; `amplitude` is the linear peak.
    static std::shared_ptr<AudioStream> make_tone(double hz, double seconds, double amplitude = 0.5,
                                                  int rate = 48000, int channels = 1);
    static std::shared_ptr<AudioStream> from_ogg_memory(std::vector<uint8_t> bytes, std::string name,
                                                        AudioStreamMode mode = AudioStreamMode::Auto);
    // 8/16/24/32-bit PCM or 32-bit float RIFF WAV.
    static std::shared_ptr<AudioStream> from_wav_memory(const std::vector<uint8_t>& bytes, std::string name);
    // By file name ending (.ogg, .wav); never nullptr (silent on failure, with a warning).
    static std::shared_ptr<AudioStream> load_file(const std::string& path,
                                                  AudioStreamMode mode = AudioStreamMode::Auto);

    const std::string& get_name() const { return name_; }
    int get_channels() const { return channels_; }
    int get_rate() const { return rate_; }
    int64_t get_frame_count() const { return frames_; }
    double get_length() const;  // seconds
    bool is_empty() const { return frames_ == 0; }
    // Bytes this stream holds (decoded samples or the Ogg file), for memory checks.
    size_t get_memory_bytes() const { return samples_.capacity() * sizeof(float) + ogg_.capacity(); }
    bool is_streamed() const { return streamed_; }

    void set_loop(bool loop) { loop_ = loop; }
    bool is_loop() const { return loop_; }
    // Where a loop restarts, in seconds (clamped into the stream when played).
    void set_loop_start(double seconds) { loop_start_ = seconds < 0.0 ? 0.0 : seconds; }
    double get_loop_start() const { return loop_start_; }

    // For the mixer: interleaved samples of a decoded stream (nullptr when streamed or empty)
    // and the compressed bytes of a streamed one.
    const float* get_samples() const { return samples_.empty() ? nullptr : samples_.data(); }
    const std::vector<uint8_t>& get_ogg_bytes() const { return ogg_; }

private:
    AudioStream() = default;

    std::string name_;
    std::vector<float> samples_;
    std::vector<uint8_t> ogg_;
    int channels_ = 1;
    int rate_ = 48000;
    int64_t frames_ = 0;
    bool streamed_ = false;
    bool loop_ = false;
    double loop_start_ = 0.0;
};
