#include "engine/render/internal/image_decode.h"

#include <climits>
#include <span>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>

namespace {

// This stb_image writes past its Huffman tables when one table of a DHT segment counts more
// than 256 codes. It finds markers in ways of its own (past any run of fill bytes, inside
// scans, after a segment cut short by the end of the file, reading zeros there), so a walk of
// the markers beside it would miss some. Instead every FF C4 in a file it takes for a JPEG is
// read as the DHT segment it would start: stb takes a table from nowhere else, since it reads
// a segment right after the marker byte and every marker byte it reads follows an FF.
// A false alarm needs FF C4 inside a comment or metadata segment; our tools write none.
bool jpeg_tables_sound(std::span<const uint8_t> b) {
    // stb's own test for a JPEG: FF, any further FF fill bytes, then SOI (D8).
    size_t soi = 0;
    while (soi < b.size() && b[soi] == 0xFF) ++soi;
    if (soi == 0 || soi == b.size() || b[soi] != 0xD8) return true;  // not decoded as a JPEG
    auto at = [&](size_t k) -> long { return k < b.size() ? b[k] : 0; };
    // Longest segment rest already walked from each table start, so nested markers in a long
    // segment cost a walk each only when they reach further.
    std::vector<int32_t> walked;
    for (size_t m = soi + 1; m < b.size(); ++m) {
        if (b[m] != 0xC4 || b[m - 1] != 0xFF) continue;
        if (walked.empty()) walked.assign(b.size(), 0);
        size_t p = m + 1;
        long left = ((at(p) << 8) | at(p + 1)) - 2;
        p += 2;
        // Past the end stb reads zeros: tables of no codes, which cannot overflow.
        while (left > 0 && p < b.size()) {
            if (walked[p] >= left) break;
            walked[p] = static_cast<int32_t>(left);
            const long q = at(p);
            if ((q >> 4) > 1 || (q & 15) > 3) break;  // stb stops at a bad table id
            long codes = 0;
            for (size_t k = 1; k <= 16; ++k) codes += at(p + k);
            if (codes > 256) return false;
            p += 17 + static_cast<size_t>(codes);
            left -= 17 + codes;
        }
    }
    return true;
}

// Far past any picture of ours, and a phone's memory: a small broken header could otherwise
// ask stb for gigabytes and a decode that runs for minutes.
constexpr long long max_pixels = 4096LL * 4096LL;

}  // namespace

DecodedImage decode_image(const uint8_t* bytes, size_t size, std::string* error) {
    DecodedImage out;
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return out;
    };
    if (!bytes || size == 0 || size > static_cast<size_t>(INT_MAX)) return fail("empty");
    if (!jpeg_tables_sound({bytes, size})) return fail("broken JPEG Huffman table");
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels))
        return fail(stbi_failure_reason() ? stbi_failure_reason() : "unreadable");
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > max_pixels) return fail("too large");
    stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
    if (!pixels) return fail(stbi_failure_reason() ? stbi_failure_reason() : "unreadable");
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    return out;
}
