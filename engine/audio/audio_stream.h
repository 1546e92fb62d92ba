// audio_stream.h: a sound to play: decoded 16-bit samples in memory, or Ogg Vorbis bytes decoded
// on the fly by each player (music, radio clips, ambience beds).
// Streams are shared (std::shared_ptr) between players; the loop flag and loop start are
// settings of the stream, read by every player that plays it. Loading never fails hard: a
// missing or broken file gives one warning "AudioStream: ..." and a silent stream of length 0.
// A deferred stream (from_ogg_deferred, what AudioServer::load_stream makes) knows its length
// from its header at once and gets its samples later, a slice at a time (decode_some), from
// the server's frame; the server may unload it again when its cap of decoded bytes is passed
// and give it its bytes back (set_source) before it plays again. Main thread only.
// Left out: resampling of the stream itself (players resample), formats beyond Ogg and WAV.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorbis {
class Decoder;
}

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
    // Decodes now (a decoded stream), parsing the Vorbis setup once.
    static std::shared_ptr<AudioStream> from_ogg_memory(std::vector<uint8_t> bytes, std::string name,
                                                        AudioStreamMode mode = AudioStreamMode::Auto);
    // Reads only the header now; a decoded stream fills by decode_some, a streamed one is as
    // from_ogg_memory's. Bytes that are not Ogg Vorbis: silent, one warning.
    static std::shared_ptr<AudioStream> from_ogg_deferred(std::vector<uint8_t> bytes, std::string name,
                                                          AudioStreamMode mode = AudioStreamMode::Auto);
    // 8/16/24/32-bit PCM or 32-bit float RIFF WAV.
    static std::shared_ptr<AudioStream> from_wav_memory(const std::vector<uint8_t>& bytes, std::string name);
    // By file name ending (.ogg, .wav); never nullptr (silent on failure, with a warning).
    static std::shared_ptr<AudioStream> load_file(const std::string& path,
                                                  AudioStreamMode mode = AudioStreamMode::Auto);

    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    const std::string& get_name() const { return name_; }
    int get_channels() const { return channels_; }
    int get_rate() const { return rate_; }
    int64_t get_frame_count() const { return frames_; }
    double get_length() const;  // seconds
    bool is_empty() const { return frames_ == 0; }
    // Bytes this stream holds (decoded samples or the Ogg file), for memory checks.
    size_t get_memory_bytes() const { return samples_.capacity() * sizeof(int16_t) + ogg_.capacity(); }
    // Of those, the decoded samples alone.
    size_t get_decoded_bytes() const { return samples_.capacity() * sizeof(int16_t); }
    bool is_streamed() const { return streamed_; }

    // --- deferred decoding (the server's) ---
    // Frames decoded so far: every frame unless a deferred decode is under way or pending.
    int64_t get_decoded_frames() const { return decoded_frames_; }
    bool is_decoded() const { return decoded_frames_ >= frames_; }
    // Decodes up to `frames` more frames; true once every frame is there. A stream that turns out
    // broken becomes silent (one warning) and counts as done.
    bool decode_some(int frames);
    void decode_now() { while (!decode_some(1 << 20)) {} }
    // Whether it was made deferred and may give its samples back (unload) to be decoded again.
    bool is_deferred() const { return deferred_; }
    // Drops the samples of a fully decoded deferred stream; it needs set_source before it plays.
    void unload();
    bool needs_source() const { return deferred_ && decoded_frames_ == 0 && ogg_.empty() && !decoder_; }
    // The Ogg bytes again, after unload: decoding starts over from the first frame.
    void set_source(std::vector<uint8_t> bytes);
    // Drops the Ogg bytes of a deferred stream not yet decoding (it keeps its length), so a
    // sound loaded and never played holds nothing; set_source before it plays.
    void release_source();
    // One sample as a float in -1..1 (0 outside what is decoded).
    float get_sample(int64_t frame, int channel) const;

    void set_loop(bool loop) { loop_ = loop; }
    bool is_loop() const { return loop_; }
    // Where a loop restarts, in seconds (clamped into the stream when played).
    void set_loop_start(double seconds) { loop_start_ = seconds < 0.0 ? 0.0 : seconds; }
    double get_loop_start() const { return loop_start_; }

    // For the mixer: interleaved samples of a decoded stream (nullptr when streamed, empty or not
    // decoded yet; get_decoded_frames of them are there) and the compressed bytes of a streamed one.
    const int16_t* get_samples() const { return samples_.empty() ? nullptr : samples_.data(); }
    const std::vector<uint8_t>& get_ogg_bytes() const { return ogg_; }

private:
    AudioStream() = default;

    std::string name_;
    std::vector<int16_t> samples_;
    std::vector<uint8_t> ogg_;  // a streamed stream's file; a deferred one's until it is decoded
    std::unique_ptr<vorbis::Decoder> decoder_;  // while a deferred decode is under way
    int64_t decoded_frames_ = 0;
    bool deferred_ = false;
    int channels_ = 1;
    int rate_ = 48000;
    int64_t frames_ = 0;
    bool streamed_ = false;
    bool loop_ = false;
    double loop_start_ = 0.0;
};
