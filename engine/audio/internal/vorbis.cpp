// The one translation unit that holds stb_vorbis's implementation.
#include "engine/audio/internal/vorbis.h"

#include <stb_vorbis.h>

#include <algorithm>
#include <climits>

namespace vorbis {

namespace {

int folded_channels(int channels) { return channels >= 2 ? 2 : 1; }

// The comment header's count of comments, or -1 when there is none to read. stb_vorbis
// allocates a list of that many before reading one, and crashes (or, with the memory
// overcommitted, spins for minutes) on a count near 2^31: a count the file cannot hold
// turns the file away first.
int64_t comment_count(const uint8_t* data, size_t size) {
    static const uint8_t tag[7] = {3, 'v', 'o', 'r', 'b', 'i', 's'};
    const uint8_t* at = std::search(data, data + size, tag, tag + 7);
    if (at == data + size) return -1;
    auto le32 = [&](size_t off) -> int64_t {
        if (off > static_cast<size_t>(data + size - at) || data + size - at - off < 4) return -1;
        const uint8_t* p = at + off;
        return int64_t(p[0]) | int64_t(p[1]) << 8 | int64_t(p[2]) << 16 | int64_t(p[3]) << 24;
    };
    const int64_t vendor = le32(7);
    if (vendor < 0 || vendor > static_cast<int64_t>(size)) return -1;
    return le32(11 + static_cast<size_t>(vendor));
}

stb_vorbis* open_checked(const uint8_t* data, size_t size) {
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return nullptr;
    if (comment_count(data, size) > static_cast<int64_t>(size / 4)) return nullptr;  // 4+ bytes each
    int error = 0;
    return stb_vorbis_open_memory(data, static_cast<int>(size), &error, nullptr);
}

}  // namespace

bool probe(const uint8_t* data, size_t size, Info& info) {
    stb_vorbis* v = open_checked(data, size);
    if (!v) return false;
    const stb_vorbis_info vi = stb_vorbis_get_info(v);
    info.channels = folded_channels(vi.channels);
    info.rate = static_cast<int>(vi.sample_rate);
    info.frames = static_cast<int64_t>(stb_vorbis_stream_length_in_samples(v));
    stb_vorbis_close(v);
    return info.rate > 0 && vi.channels > 0;
}

bool decode_all(const uint8_t* data, size_t size, Info& info, std::vector<float>& samples) {
    Decoder decoder;
    if (!decoder.open(data, size)) return false;
    if (!probe(data, size, info)) return false;
    samples.clear();
    if (info.frames > 0) samples.reserve(static_cast<size_t>(info.frames) * info.channels);
    float chunk[4096 * 2];
    for (;;) {
        const int got = decoder.read(chunk, 4096);
        if (got <= 0) break;
        samples.insert(samples.end(), chunk, chunk + got * info.channels);
    }
    info.frames = static_cast<int64_t>(samples.size() / info.channels);
    return true;
}

Decoder::~Decoder() {
    if (handle_) stb_vorbis_close(handle_);
}

bool Decoder::open(const uint8_t* data, size_t size) {
    if (handle_) stb_vorbis_close(handle_);
    handle_ = nullptr;
    handle_ = open_checked(data, size);
    if (!handle_) return false;
    channels_ = folded_channels(stb_vorbis_get_info(handle_).channels);
    return true;
}

bool Decoder::seek(int64_t frame) {
    if (!handle_) return false;
    if (frame <= 0) return stb_vorbis_seek_start(handle_) != 0;
    return stb_vorbis_seek(handle_, static_cast<unsigned int>(frame)) != 0;
}

int Decoder::read(float* out, int frames) {
    if (!handle_ || frames <= 0) return 0;
    return stb_vorbis_get_samples_float_interleaved(handle_, channels_, out, frames * channels_);
}

}  // namespace vorbis
