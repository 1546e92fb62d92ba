/*
 * Builds streams from raw samples, generated tones, WAV bytes or Ogg Vorbis bytes, and manages the
 * 16-bit samples they hold. A factory that fails logs a warning and returns a silent stream, so
 * callers get an object and not null. A stream is either filled at once, streamed (it keeps its
 * Ogg bytes and no samples), or deferred. A deferred one goes through a cycle: decode_some fills
 * it slice by slice and frees the bytes, unload drops the samples, and set_source must supply the
 * bytes again before the next decode. decoded_frames_ against frames_ tells how far that has got.
 */
#include "engine/audio/audio_stream.h"

#include "engine/audio/internal/vorbis.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstring>

namespace {

// Folds ASCII capitals in the text but not in the tail, so the tail must be given in lower case:
// "A.WAV" matches ".wav".
bool ends_with(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = text[text.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

// Little-endian, put together byte by byte, so neither the host's byte order nor the pointer's
// alignment matters.
uint32_t read_u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t read_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Full scale is 32768, the same factor get_sample divides by, so 16-bit input comes back
// unchanged. 0.5 becomes 16384, -1.0 becomes -32768, and 1.0 would be 32768, so it is clamped to
// 32767.
int16_t to_short(float v) {
    const float scaled = std::nearbyint(v * 32768.0f);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

}  // namespace

// Defaulted here, where vorbis::Decoder is a complete type, as destroying decoder_ requires.
AudioStream::~AudioStream() = default;

std::shared_ptr<AudioStream> AudioStream::make_silent(std::string name) {
    std::shared_ptr<AudioStream> stream(new AudioStream());
    stream->name_ = std::move(name);
    return stream;
}

std::shared_ptr<AudioStream> AudioStream::from_samples(std::vector<float> samples, int channels, int rate,
                                                       std::string name) {
    if ((channels != 1 && channels != 2) || rate <= 0) {
        log_warning(str_printf("AudioStream: '%s' has %d channels at %d Hz, using silence", name.c_str(),
                               channels, rate));
        return make_silent(std::move(name));
    }
    std::shared_ptr<AudioStream> stream(new AudioStream());
    stream->name_ = std::move(name);
    stream->channels_ = channels;
    stream->rate_ = rate;
    // Drops a trailing partial frame: 7 samples of stereo become 6, which is 3 frames.
    samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
    stream->frames_ = static_cast<int64_t>(samples.size() / static_cast<size_t>(channels));
    stream->samples_.resize(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) stream->samples_[i] = to_short(samples[i]);
    stream->decoded_frames_ = stream->frames_;
    return stream;
}

// 0.5 s at 48000 Hz gives 24000 frames. A length of zero or less gives an empty stream, any
// channel count but 2 gives mono, and a rate of zero or less is left for from_samples to turn into
// silence.
std::shared_ptr<AudioStream> AudioStream::make_tone(double hz, double seconds, double amplitude, int rate,
                                                    int channels) {
    const int64_t frames = seconds > 0.0 && rate > 0 ? static_cast<int64_t>(std::llround(seconds * rate)) : 0;
    const int ch = channels == 2 ? 2 : 1;
    std::vector<float> samples(static_cast<size_t>(frames) * ch);
    const double step = 2.0 * std::numbers::pi * hz / (rate > 0 ? rate : 1);
    for (int64_t i = 0; i < frames; ++i) {
        const float v = static_cast<float>(amplitude * std::sin(step * static_cast<double>(i)));
        for (int c = 0; c < ch; ++c) samples[static_cast<size_t>(i * ch + c)] = v;
    }
    return from_samples(std::move(samples), ch, rate, str_printf("tone %.1f Hz", hz));
}

std::shared_ptr<AudioStream> AudioStream::from_ogg_memory(std::vector<uint8_t> bytes, std::string name,
                                                          AudioStreamMode mode) {
    vorbis::Info info;
    if (!vorbis::read_header(bytes.data(), bytes.size(), info)) {
        log_warning(str_printf("AudioStream: '%s' is not an Ogg Vorbis stream, using silence", name.c_str()));
        return make_silent(std::move(name));
    }
    const double seconds = static_cast<double>(info.frames) / info.rate;
    // Auto streams only what is longer than decode_max_seconds; a clip of exactly that length is
    // decoded whole here.
    const bool stream_it = mode == AudioStreamMode::Streamed ||
                           (mode == AudioStreamMode::Auto && seconds > decode_max_seconds);
    if (!stream_it) {
        std::vector<int16_t> samples;
        if (!vorbis::decode_all(bytes.data(), bytes.size(), info, samples)) {
            log_warning(str_printf("AudioStream: '%s' cannot be decoded, using silence", name.c_str()));
            return make_silent(std::move(name));
        }
        std::shared_ptr<AudioStream> stream(new AudioStream());
        stream->name_ = std::move(name);
        stream->channels_ = info.channels;
        stream->rate_ = info.rate;
        stream->frames_ = info.frames;
        stream->decoded_frames_ = info.frames;
        stream->samples_ = std::move(samples);
        return stream;
    }
    // A player opens its own decoder; this one only tells a broken setup at load.
    vorbis::Decoder check;
    if (!check.open(bytes.data(), bytes.size())) {
        log_warning(str_printf("AudioStream: '%s' is not an Ogg Vorbis stream, using silence", name.c_str()));
        return make_silent(std::move(name));
    }
    // The choice is already made, so Streamed is passed on instead of the caller's mode.
    return from_ogg_deferred(std::move(bytes), std::move(name), AudioStreamMode::Streamed);
}

// Reads the header alone, so length, rate and channels are known before any sample is decoded. The
// bytes move into the stream, which keeps them for a later decoder.
std::shared_ptr<AudioStream> AudioStream::from_ogg_deferred(std::vector<uint8_t> bytes, std::string name,
                                                            AudioStreamMode mode) {
    vorbis::Info info;
    if (!vorbis::read_header(bytes.data(), bytes.size(), info)) {
        log_warning(str_printf("AudioStream: '%s' is not an Ogg Vorbis stream, using silence", name.c_str()));
        return make_silent(std::move(name));
    }
    const double seconds = static_cast<double>(info.frames) / info.rate;
    std::shared_ptr<AudioStream> stream(new AudioStream());
    stream->name_ = std::move(name);
    stream->channels_ = info.channels;
    stream->rate_ = info.rate;
    stream->frames_ = info.frames;
    stream->ogg_ = std::move(bytes);
    stream->streamed_ = mode == AudioStreamMode::Streamed ||
                        (mode == AudioStreamMode::Auto && seconds > decode_max_seconds);
    stream->deferred_ = !stream->streamed_;
    // A streamed sound counts as fully decoded although samples_ stays empty, so it gives
    // decode_some no work; get_sample tests for the empty buffer because of this.
    stream->decoded_frames_ = stream->streamed_ ? info.frames : 0;
    return stream;
}

// Decodes up to `frames` more frames and returns true when nothing is left to do, which includes
// failure. The decoder is kept between calls, so each slice goes on where the last one ended.
bool AudioStream::decode_some(int frames) {
    if (is_decoded()) return true;
    if (!decoder_) {
        // Unloaded with no bytes given back (the file went), or a setup that does not open.
        decoder_ = std::make_unique<vorbis::Decoder>();
        // The channel count must match the header's, since the chunk arithmetic below uses
        // channels_. On failure the length drops to 0 and the stream is finished, so it is not
        // tried again.
        if (ogg_.empty() || !decoder_->open(ogg_.data(), ogg_.size()) || decoder_->channels() != channels_) {
            log_warning(str_printf("AudioStream: '%s' cannot be decoded, using silence", name_.c_str()));
            decoder_.reset();
            // Swapping with an empty temporary gives the memory back; clear() would keep the
            // capacity.
            std::vector<uint8_t>().swap(ogg_);
            std::vector<int16_t>().swap(samples_);
            frames_ = decoded_frames_ = 0;
            return true;
        }
        // Reserved once for the promised length, so later slices need not move what is already
        // decoded.
        samples_.reserve(static_cast<size_t>(frames_) * channels_);
    }
    int16_t chunk[4096 * 2];
    for (int left = frames; left > 0;) {
        // With full reads, a slice of 10000 frames goes as 4096, 4096 and 1808; a shorter read
        // just takes another turn.
        const int got = decoder_->read(chunk, std::min(left, 4096));
        if (got <= 0) {
            // If 1000 frames were promised and 900 came, the length becomes 900 and the test below
            // ends the decode.
            frames_ = decoded_frames_;  // the pages promised more than the stream holds
            break;
        }
        samples_.insert(samples_.end(), chunk, chunk + got * channels_);
        decoded_frames_ += got;
        left -= got;
    }
    // The last slice may also run past the promised length; frames_ then takes the real count.
    if (decoded_frames_ >= frames_) {
        // Done: the samples stay, the file and the decoder's memory go.
        frames_ = decoded_frames_;
        // The decoder was opened on ogg_'s memory, so it goes before the bytes do.
        decoder_.reset();
        std::vector<uint8_t>().swap(ogg_);
        samples_.shrink_to_fit();
        return true;
    }
    return false;
}

// Leaves frames_ alone, so the length stays known while the samples are gone. A decode under way
// is not touched, nor is a stream that was not deferred, which has no route back to its samples.
void AudioStream::unload() {
    if (!deferred_ || !is_decoded() || frames_ == 0) return;
    std::vector<int16_t>().swap(samples_);
    decoded_frames_ = 0;
}

void AudioStream::release_source() {
    // Bytes are freed only before decoding starts; an open decoder still depends on them.
    if (deferred_ && !decoder_ && decoded_frames_ == 0) std::vector<uint8_t>().swap(ogg_);
}

// Ignored unless needs_source() holds. The bytes are not checked here but when decode_some opens
// its decoder on them.
void AudioStream::set_source(std::vector<uint8_t> bytes) {
    if (!needs_source()) return;
    ogg_ = std::move(bytes);
}

// Out-of-range frames and channels read as 0, and so do frames not decoded yet, so a reader gets
// silence and not an error. A stored 16384 reads as 0.5.
float AudioStream::get_sample(int64_t frame, int channel) const {
    if (frame < 0 || frame >= decoded_frames_ || channel < 0 || channel >= channels_ || samples_.empty()) return 0.0f;
    return samples_[static_cast<size_t>(frame * channels_ + channel)] * (1.0f / 32768.0f);
}

std::shared_ptr<AudioStream> AudioStream::from_wav_memory(const std::vector<uint8_t>& bytes, std::string name) {
    const uint8_t* d = bytes.data();
    const size_t size = bytes.size();
    // The size test comes first, so the compares stay inside the buffer.
    if (size < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        log_warning(str_printf("AudioStream: '%s' is not a WAV file, using silence", name.c_str()));
        return make_silent(std::move(name));
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t data_size = 0;
    size_t at = 12;
    while (at + 8 <= size) {
        const uint32_t chunk = read_u32(d + at + 4);
        const uint8_t* body = d + at + 8;
        const size_t avail = size - at - 8;
        // A chunk claiming more than the file holds is cut to what is there, so a truncated data
        // chunk still plays.
        const size_t len = chunk < avail ? chunk : avail;
        if (std::memcmp(d + at, "fmt ", 4) == 0 && len >= 16) {
            format = read_u16(body);
            channels = read_u16(body + 2);
            rate = static_cast<int>(read_u32(body + 4));
            bits = read_u16(body + 14);
            // The sub-format's first two bytes hold the actual format code, hence the 26-byte
            // minimum.
            if (format == 0xFFFE && len >= 26) format = read_u16(body + 24);  // extensible: sub-format
        } else if (std::memcmp(d + at, "data", 4) == 0) {
            data = body;
            data_size = len;
        }
        // Chunks are padded to even length: a 5-byte body advances 8 + 5 + 1 = 14.
        at += 8 + len + (len & 1);
    }
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == 3 && bits == 32;
    // Past this test bits is 8, 16, 24 or 32 and channels at least 1, so the division below cannot
    // be by zero.
    if (!data || channels < 1 || rate <= 0 || (!pcm && !flt)) {
        log_warning(str_printf("AudioStream: '%s' has an unsupported WAV format, using silence", name.c_str()));
        return make_silent(std::move(name));
    }
    const int bytes_per = bits / 8;
    const int64_t frames = static_cast<int64_t>(data_size / static_cast<size_t>(bytes_per * channels));
    // Beyond two channels the first two are kept; the source still steps by its full channel
    // count.
    const int out_ch = channels >= 2 ? 2 : 1;
    std::vector<float> samples(static_cast<size_t>(frames) * out_ch);
    for (int64_t f = 0; f < frames; ++f) {
        for (int c = 0; c < out_ch; ++c) {
            const uint8_t* p = data + (f * channels + c) * bytes_per;
            float v = 0.0f;
            if (flt) {
                std::memcpy(&v, p, 4);
            } else if (bits == 8) {
                // 8-bit WAV is unsigned around 128: 0 gives -1.0 and 192 gives 0.5.
                v = (static_cast<int>(p[0]) - 128) / 128.0f;
            } else if (bits == 16) {
                v = static_cast<int16_t>(read_u16(p)) / 32768.0f;
            } else if (bits == 24) {
                // The three bytes go to the top of the word so the sign lands in bit 31, and the
                // 32-bit divisor fits: 0x400000 becomes 0x40000000, or 0.5.
                const int32_t s = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) |
                                                       (static_cast<uint32_t>(p[1]) << 16) |
                                                       (static_cast<uint32_t>(p[2]) << 24));
                v = static_cast<float>(s / 2147483648.0);
            } else {
                v = static_cast<float>(static_cast<int32_t>(read_u32(p)) / 2147483648.0);
            }
            samples[static_cast<size_t>(f * out_ch + c)] = v;
        }
    }
    return from_samples(std::move(samples), out_ch, rate, std::move(name));
}

std::shared_ptr<AudioStream> AudioStream::load_file(const std::string& path, AudioStreamMode mode) {
    std::optional<std::vector<uint8_t>> bytes = Resources::read_file_bytes(path);
    if (!bytes) {
        log_warning(str_printf("AudioStream: cannot read '%s' (not found), using silence", path.c_str()));
        return make_silent(path);
    }
    // WAV files are converted whole, whatever the mode; any other extension is tried as Ogg
    // Vorbis.
    if (ends_with(path, ".wav")) return from_wav_memory(*bytes, path);
    return from_ogg_memory(std::move(*bytes), path, mode);
}

// Follows frames_, so it can change when decode_some corrects a wrong promised length.
double AudioStream::get_length() const {
    return rate_ > 0 ? static_cast<double>(frames_) / rate_ : 0.0;
}
