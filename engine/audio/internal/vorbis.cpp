// The one translation unit that holds stb_vorbis's implementation.
#include "engine/audio/internal/vorbis.h"

#include <stb_vorbis.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

namespace vorbis {

namespace {

int folded_channels(int channels) { return channels >= 2 ? 2 : 1; }

// stb_vorbis allocates each comment length it reads before reading the text, and on a length
// that is negative or near 2^31 (or a count near 2^28) it writes outside the memory it took.
// So the comment header is read here as stb_vorbis reads it: the same pages and segments,
// zeros past the end of the file and -1 for each byte past the end of the packet. The reader
// mirrors stb_vorbis's own (get8, getn, start_page, start_packet, next_segment, get8_packet),
// so a second "\x03vorbis" elsewhere or a header across pages cannot steer it elsewhere.
class OggReader {
public:
    OggReader(const uint8_t* data, size_t size) : at_(data), end_(data + size) {}

    // The first page and the identification header, as stb_vorbis checks them; false where
    // stb_vorbis would stop before the comments.
    bool to_comments() {
        if (!start_page()) return false;
        if (!(flag_ & PAGEFLAG_first_page) || (flag_ & (PAGEFLAG_last_page | PAGEFLAG_continued_packet))) return false;
        if (count_ != 1 || segments_[0] != 30) return false;
        uint8_t tag[6];
        if (get8() != 1 || !getn(tag, 6) || std::memcmp(tag, "vorbis", 6) != 0) return false;
        if (get32() != 0) return false;
        const int channels = get8();
        if (channels == 0 || channels > STB_VORBIS_MAX_CHANNELS) return false;
        if (get32() == 0) return false;  // sample rate
        for (int i = 0; i < 3; ++i) get32();  // bitrates
        const int blocks = get8(), log0 = blocks & 15, log1 = blocks >> 4;
        if (log0 < 6 || log0 > 13 || log1 < 6 || log1 > 13 || log0 > log1) return false;
        if (!(get8() & 1)) return false;
        if (!start_page() || !start_packet() || !next_segment()) return false;
        if (get8_packet() != 3) return false;
        for (char c : std::string_view("vorbis"))
            if (get8_packet() != c) return false;
        return true;
    }

    int32_t get32_packet() {
        uint32_t x = static_cast<uint32_t>(get8_packet());
        x += static_cast<uint32_t>(get8_packet()) << 8;
        x += static_cast<uint32_t>(get8_packet()) << 16;
        x += static_cast<uint32_t>(get8_packet()) << 24;
        return static_cast<int32_t>(x);
    }
    void skip_packet(int32_t n) {
        for (int32_t i = 0; i < n; ++i) get8_packet();
    }

private:
    static constexpr int end_of_packet = -1;

    int get8() {
        if (at_ >= end_) return 0;
        return *at_++;
    }
    uint32_t get32() {
        uint32_t x = static_cast<uint32_t>(get8());
        x += static_cast<uint32_t>(get8()) << 8;
        x += static_cast<uint32_t>(get8()) << 16;
        x += static_cast<uint32_t>(get8()) << 24;
        return x;
    }
    bool getn(uint8_t* out, int n) {
        if (end_ - at_ < n) return false;
        std::memcpy(out, at_, static_cast<size_t>(n));
        at_ += n;
        return true;
    }
    bool start_page() {
        if (get8() != 'O' || get8() != 'g' || get8() != 'g' || get8() != 'S') return false;
        if (get8() != 0) return false;
        flag_ = get8();
        for (int i = 0; i < 5; ++i) get32();  // granule (two words), serial, sequence, CRC
        count_ = get8();
        if (!getn(segments_, count_)) return false;
        next_ = 0;
        return true;
    }
    bool start_packet() {
        while (next_ == -1) {
            if (!start_page()) return false;
            if (flag_ & PAGEFLAG_continued_packet) return false;
        }
        last_ = false;
        in_seg_ = 0;
        return true;
    }
    int next_segment() {
        if (last_) return 0;
        if (next_ == -1) {
            if (!start_page()) {
                last_ = true;
                return 0;
            }
            if (!(flag_ & PAGEFLAG_continued_packet)) return 0;
        }
        const int len = segments_[next_++];
        if (len < 255) last_ = true;
        if (next_ >= count_) next_ = -1;
        in_seg_ = len;
        return len;
    }
    int get8_packet() {
        if (!in_seg_) {
            if (last_ || !next_segment()) return end_of_packet;
        }
        --in_seg_;
        return get8();
    }

    const uint8_t* at_;
    const uint8_t* end_;
    uint8_t segments_[255] = {};
    int count_ = 0, next_ = 0, flag_ = 0, in_seg_ = 0;
    bool last_ = false;
};

// stb_vorbis works in memory we hand it (see open_checked): first this much, then more.
constexpr size_t first_buffer_bytes = 256u << 10;
constexpr size_t max_buffer_bytes = 2u << 20;  // ten times what our sounds need; a header asking more is broken

// Whether every comment length stb_vorbis will allocate is one it can hold.
bool comments_sound(const uint8_t* data, size_t size) {
    OggReader r(data, size);
    if (!r.to_comments()) return true;  // stb_vorbis turns it away before the comments
    const int64_t most = static_cast<int64_t>(std::min(size, max_buffer_bytes));
    const int32_t vendor = r.get32_packet();
    if (vendor < 0 || vendor > most) return false;
    r.skip_packet(vendor);
    const int32_t count = r.get32_packet();
    // stb_vorbis keeps the count before it takes the list, and when the list does not fit, it
    // frees the entries of a null list: the list must fit in the first buffer, beside the vendor.
    if (count > 0 && vendor + 8 + 8 * int64_t{count} > static_cast<int64_t>(first_buffer_bytes)) return false;
    // At least what stb_vorbis has taken so far: past the largest buffer it has run out.
    int64_t taken = vendor + 1 + 8 * int64_t{std::max(count, 0)};
    for (int32_t i = 0; i < count; ++i) {
        if (taken > static_cast<int64_t>(max_buffer_bytes)) return true;
        const int32_t len = r.get32_packet();
        if (len < 0 || len > most) return false;
        r.skip_packet(len);
        taken += len + 1;
    }
    return true;
}

// stb_vorbis works in memory we hand it: on a broken header it returns without freeing what
// it had taken for scratch, which from its own malloc would leak. A buffer too small for a
// stream gives VORBIS_outofmem and is doubled; an open that leaves less than the decoder's
// working memory is reopened in a buffer of the size the stream says it needs.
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
    source_channels_ = vi.channels;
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

// stb_vorbis's own 16-bit path turns a float into an int by adding a magic number and
// reading the bits back, which overflows a signed int on the wild values a broken file
// decodes to. The same rounding (to nearest, ties to even) and clamping, done safely.
static int16_t to_sample(float f) {
    if (std::isnan(f)) return 0;
    const float scaled = f * 32768.0f;
    if (!(scaled > -32768.5f)) return -32768;
    if (!(scaled < 32767.5f)) return 32767;
    return static_cast<int16_t>(std::lrint(scaled));
}

int Decoder::read(int16_t* out, int frames) {
    if (!handle_ || frames <= 0) return 0;
    const int from = source_channels_;
    scratch_.resize(static_cast<size_t>(frames) * from);
    const int got = stb_vorbis_get_samples_float_interleaved(handle_, from, scratch_.data(), frames * from);
    const float* in = scratch_.data();
    if (from == channels_ || from > 6) {
        // Mono and stereo as they are; past six channels the first two, as stb_vorbis does.
        for (int i = 0; i < got; ++i, in += from)
            for (int c = 0; c < channels_; ++c) *out++ = to_sample(in[c]);
        return got;
    }
    // Three to six channels fold to stereo by stb_vorbis's speaker places: each channel is
    // added to the left, the right or both, in channel order.
    constexpr int LT = 1, RT = 2, BOTH = 3;
    static constexpr int PLACES[7][6] = {{0},          {BOTH},
                                         {LT, RT},     {LT, BOTH, RT},
                                         {LT, RT, LT, RT}, {LT, BOTH, RT, LT, RT},
                                         {LT, BOTH, RT, LT, RT, BOTH}};
    for (int i = 0; i < got; ++i, in += from) {
        float left = 0.0f, right = 0.0f;
        for (int c = 0; c < from; ++c) {
            if (PLACES[from][c] & LT) left += in[c];
            if (PLACES[from][c] & RT) right += in[c];
        }
        *out++ = to_sample(left);
        *out++ = to_sample(right);
    }
    return got;
}

int64_t Decoder::length() const {
    return handle_ ? static_cast<int64_t>(stb_vorbis_stream_length_in_samples(handle_)) : 0;
}

}  // namespace vorbis
