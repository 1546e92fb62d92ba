// vorbis.h: the small wrapper over stb_vorbis that the audio module uses (module-internal).
// Files with more than two channels are folded to stereo by the decoder. stb_vorbis gets its
// memory from a buffer the wrapper owns, so a broken file cannot leave anything allocated.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct stb_vorbis;

namespace vorbis {

struct Info {
    int channels = 0;  // 1 or 2 after folding
    int rate = 0;
    int64_t frames = 0;
};

// Reads the identification header and the last page's granule position without parsing the
// setup (cheap: no codebooks are built); false for bytes that are not an Ogg Vorbis stream.
// A stream that passes may still fail to open (a broken setup): the decoder finds that out.
bool read_header(const uint8_t* data, size_t size, Info& info);
// Decodes the whole stream into interleaved 16-bit samples, parsing the setup once; false on a
// broken stream.
bool decode_all(const uint8_t* data, size_t size, Info& info, std::vector<int16_t>& samples);

// One player's decoding position in a streamed Ogg. The bytes must outlive the decoder.
class Decoder {
public:
    Decoder() = default;
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool open(const uint8_t* data, size_t size);
    bool is_open() const { return handle_ != nullptr; }
    int channels() const { return channels_; }
    // Moves to a frame; the next read starts there. False when the seek failed.
    bool seek(int64_t frame);
    // Fills up to `frames` interleaved frames; returns how many (0 at the end).
    int read(float* out, int frames);
    int read(int16_t* out, int frames);
    int rate() const { return rate_; }
    // Frames in the stream by its last page (the setup is parsed by now, the pages are walked).
    int64_t length() const;

private:
    stb_vorbis* handle_ = nullptr;
    std::unique_ptr<char[]> buffer_;  // all of stb_vorbis's memory for handle_; kept as long as it
    int channels_ = 0;
    int source_channels_ = 0;    // the stream's own, before folding to stereo
    std::vector<float> scratch_;  // one read's samples as the decoder gives them
    int rate_ = 0;
};

}  // namespace vorbis
