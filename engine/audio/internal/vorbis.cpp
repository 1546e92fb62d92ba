// The one translation unit that holds stb_vorbis's implementation.
#include "engine/audio/internal/vorbis.h"

#include <stb_vorbis.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace vorbis {

namespace {

int folded_channels(int channels) { return channels >= 2 ? 2 : 1; }

// Whether the comment header's lengths are ones the file can hold. stb_vorbis allocates each
// length it reads before reading the text, and crashes (or, with memory overcommitted, spins
// for minutes) on a count or a length near 2^31. The walk reads the packet as if it were in
// one page: a header large enough to cross pages (cover art) may be turned away, which none
// of our sounds has.
bool comments_sound(const uint8_t* data, size_t size) {
    static const uint8_t tag[7] = {3, 'v', 'o', 'r', 'b', 'i', 's'};
    const uint8_t* at = std::search(data, data + size, tag, tag + 7);
    if (at == data + size) return true;  // stb_vorbis turns it away itself
    size_t off = static_cast<size_t>(at - data) + 7;
    auto le32 = [&](int64_t& out) {
        if (size - off < 4) return false;
        const uint8_t* p = data + off;
        out = int64_t(p[0]) | int64_t(p[1]) << 8 | int64_t(p[2]) << 16 | int64_t(p[3]) << 24;
        off += 4;
        return true;
    };
    int64_t vendor = 0, count = 0;
    if (!le32(vendor)) return true;
    if (vendor > static_cast<int64_t>(size)) return false;
    off += static_cast<size_t>(std::min<int64_t>(vendor, static_cast<int64_t>(size - off)));
    if (!le32(count)) return true;
    if (count > static_cast<int64_t>(size / 4)) return false;  // each takes at least 4 bytes
    for (int64_t i = 0; i < count; ++i) {
        int64_t len = 0;
        if (!le32(len)) return true;  // the rest is past the file: stb_vorbis reads zeros
        if (len > static_cast<int64_t>(size)) return false;
        off += static_cast<size_t>(std::min<int64_t>(len, static_cast<int64_t>(size - off)));
    }
    return true;
}

// stb_vorbis works in memory we hand it: on a broken header it returns without freeing what
// it had taken for scratch, which from its own malloc would leak. A buffer too small for a
// stream gives VORBIS_outofmem and is doubled; an open that leaves less than the decoder's
// working memory is reopened in a buffer of the size the stream says it needs.
constexpr size_t first_buffer_bytes = 256u << 10;
constexpr size_t max_buffer_bytes = 2u << 20;  // ten times what our sounds need; a header asking more is broken

stb_vorbis* open_checked(const uint8_t* data, size_t size, std::unique_ptr<char[]>& buffer) {
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return nullptr;
    if (!comments_sound(data, size)) return nullptr;
    size_t length = first_buffer_bytes;
    for (;;) {
        buffer.reset(new char[length]);  // stb_vorbis needs no zeroed memory
        stb_vorbis_alloc alloc{buffer.get(), static_cast<int>(length)};
        int error = 0;
        stb_vorbis* v = stb_vorbis_open_memory(data, static_cast<int>(size), &error, &alloc);
        if (!v) {
            if (error != VORBIS_outofmem || length >= max_buffer_bytes) break;
            length *= 2;
            continue;
        }
        const stb_vorbis_info vi = stb_vorbis_get_info(v);
        // The setup's scratch is given back by now; decoding needs its own on top of the setup.
        const size_t need = static_cast<size_t>(vi.setup_memory_required) + vi.temp_memory_required + 4096;
        if (need <= length) return v;
        stb_vorbis_close(v);
        if (need > max_buffer_bytes || length >= need) break;
        length = need;
    }
    buffer.reset();
    return nullptr;
}

}  // namespace

bool read_header(const uint8_t* data, size_t size, Info& info) {
    // The first page holds the identification packet alone: 27 header bytes, the segment table,
    // then "\x01vorbis", version 0, channels, rate.
    if (!data || size < 28 || std::memcmp(data, "OggS", 4) != 0 || data[4] != 0) return false;
    const size_t packet = 27 + static_cast<size_t>(data[26]);
    if (size < packet + 16 || data[packet] != 1 || std::memcmp(data + packet + 1, "vorbis", 6) != 0) return false;
    const uint8_t* id = data + packet + 7;
    if (id[0] | id[1] | id[2] | id[3]) return false;
    const int channels = id[4];
    const uint32_t rate = uint32_t(id[5]) | uint32_t(id[6]) << 8 | uint32_t(id[7]) << 16 | uint32_t(id[8]) << 24;
    if (channels == 0 || rate == 0 || rate > 768000) return false;
    // The length: the granule position of the last page that ends a packet.
    int64_t frames = -1;
    for (size_t at = size - 27 + 1; at-- > 0 && frames < 0;) {
        if (data[at] != 'O' || std::memcmp(data + at, "OggS", 4) != 0 || data[at + 4] != 0) continue;
        uint64_t granule = 0;
        for (int b = 7; b >= 0; --b) granule = granule << 8 | data[at + 6 + b];
        if (granule != ~uint64_t(0) && granule < (uint64_t(1) << 31)) frames = static_cast<int64_t>(granule);
    }
    if (frames < 0) return false;
    info.channels = folded_channels(channels);
    info.rate = static_cast<int>(rate);
    info.frames = frames;
    return true;
}

bool decode_all(const uint8_t* data, size_t size, Info& info, std::vector<int16_t>& samples) {
    Decoder decoder;
    if (!decoder.open(data, size)) return false;
    info.channels = decoder.channels();
    info.rate = decoder.rate();
    if (info.rate <= 0) return false;
    samples.clear();
    const int64_t length = decoder.length();
    if (length > 0) samples.reserve(static_cast<size_t>(length) * info.channels);
    int16_t chunk[4096 * 2];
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
    handle_ = open_checked(data, size, buffer_);
    if (!handle_) return false;
    const stb_vorbis_info vi = stb_vorbis_get_info(handle_);
    channels_ = folded_channels(vi.channels);
    rate_ = static_cast<int>(vi.sample_rate);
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

int Decoder::read(int16_t* out, int frames) {
    if (!handle_ || frames <= 0) return 0;
    return stb_vorbis_get_samples_short_interleaved(handle_, channels_, out, frames * channels_);
}

int64_t Decoder::length() const {
    return handle_ ? static_cast<int64_t>(stb_vorbis_stream_length_in_samples(handle_)) : 0;
}

}  // namespace vorbis
