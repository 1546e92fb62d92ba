// Broken JPEGs that this stb_image would write past its Huffman tables on, however it reaches
// the table, and real JPEGs in the shapes it accepts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "tests/support/test_support.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One DHT table header: class/id byte and 16 counts.
Bytes table(uint8_t id, uint8_t count) { return cat({{id}, Bytes(16, count)}); }

// Encodes a small flat picture in memory. The writer may hand over its output in several pieces,
// so the sink appends each one.
Bytes real_jpeg() {
    Image img(16, 8, {0.2f, 0.6f, 0.4f, 1.0f});
    Bytes out;
    auto sink = [](void* ctx, void* data, int size) {
        auto* o = static_cast<Bytes*>(ctx);
        o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    stbi_write_jpg_to_func(sink, &out, img.get_width(), img.get_height(), 4, img.get_data().data(), 90);
    return out;
}

}  // namespace

TEST(ImageDecode, HuffmanTablesTooLargeAreTurnedAwayWhereverTheDecoderFindsThem) {
    std::ifstream f(test_source_dir() + "/tests/fuzz/regressions/image_fill_bytes_before_soi.jpg", std::ios::binary);
    const Bytes fuzzed{std::istreambuf_iterator<char>(f), {}};
    // A file that failed to open would read as empty and be refused for another reason, so the
    // size is checked first.
    ASSERT_EQ(fuzzed.size(), 19u);
    const Bytes jpeg = real_jpeg();
    ASSERT_GT(jpeg.size(), 4u);
    // Drops the two-byte end marker so that another segment can follow the scan.
    const Bytes no_eoi(jpeg.begin(), jpeg.end() - 2);
    const Bytes soi = {0xFF, 0xD8}, eoi = {0xFF, 0xD9};
    const Bytes dht_17x16 = cat({{0xFF, 0xC4, 0x01, 0x13}, table(0x00, 17), Bytes(272, 0)});
    // The cut segment claims 255 bytes, but only an id and eight counts follow. In the
    // second-table case the first table has 16 codes, which fit, so the check has to go on past a
    // good table.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"found by fuzzing: fill bytes before SOI and before the DHT", fuzzed},
        {"fill bytes before the DHT marker", cat({soi, {0xFF, 0xFF}, dht_17x16, eoi})},
        {"a segment cut short by the end of the file", cat({soi, {0xFF, 0xC4, 0x00, 0xFF, 0x00}, Bytes(8, 0xFF)})},
        {"a second table, after a sound one", cat({soi, {0xFF, 0xC4, 0x01, 0x25}, table(0x00, 1), Bytes(16, 0),
                                                   table(0x10, 17), Bytes(272, 0), eoi})},
        {"a table after the scan of a real picture", cat({no_eoi, dht_17x16, eoi})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Captured afresh for each case. The message is checked as well as the failure, because a
        // broken file could also be refused for some unrelated reason.
        LogCapture log;
        EXPECT_FALSE(Image::load_from_memory(c.bytes, "t.jpg"));
        EXPECT_EQ(log.count_containing("broken JPEG Huffman table"), 1);
    }
}

TEST(ImageDecode, RealJpegsLoadWithFillBytesAndBigHeadersAreTurnedAway) {
    const Bytes jpeg = real_jpeg();
    // Two fill bytes go before SOI here. The loop below runs from the end, so an insertion shifts
    // only bytes it has already passed; it leaves FF 00 alone, since that is a stuffed data byte
    // and not a marker.
    Bytes filled = cat({{0xFF, 0xFF}, jpeg});
    // Fill bytes before every marker after SOI, as the format allows.
    for (size_t i = filled.size() - 2; i > 3; --i)
        if (filled[i] == 0xFF && filled[i + 1] != 0x00 && filled[i - 1] != 0xFF) filled.insert(filled.begin() + i, 0xFF);
    for (const Bytes* b : std::initializer_list<const Bytes*>{&jpeg, &filled}) {
        auto img = Image::load_from_memory(*b, "real.jpg");
        ASSERT_TRUE(img);
        EXPECT_EQ(img->get_width(), 16);
        // JPEG is lossy, hence the wide tolerance.
        EXPECT_NEAR(img->get_pixel(5, 5).g, 0.6f, 0.05f);
    }
    // A frame header of 8192 x 8192 in an otherwise real file: stb would take 200 MB for it.
    Bytes big = jpeg;
    // FF C0 starts the baseline frame header: two length bytes and the precision, then height at i
    // + 5 and width at i + 7, high byte first. 0x2000 is 8192.
    for (size_t i = 0; i + 8 < big.size(); ++i) {
        if (big[i] == 0xFF && big[i + 1] == 0xC0) {
            big[i + 5] = big[i + 7] = 0x20;
            big[i + 6] = big[i + 8] = 0x00;
            break;
        }
    }
    LogCapture log;
    EXPECT_FALSE(Image::load_from_memory(big, "big.jpg"));
    EXPECT_EQ(log.count_containing("too large"), 1);
}
