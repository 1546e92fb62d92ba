/*
 * Keeps a picture as one tightly packed block of RGBA bytes and converts between encoded files,
 * pixels, other sizes and canvas textures. Loading goes from file bytes through the decoder into
 * from_rgba, which checks that the buffer matches the size; halved and resized build a new buffer
 * and end in the same check. The pixel arithmetic depends on one invariant: the buffer holds width
 * × height × 4 bytes, or the picture is empty with both sizes 0. Bad input comes back as an empty
 * picture, nullopt or false.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/internal/image_decode.h"
#include "engine/resources/resources.h"

// Private copies of the stb implementations: nothing leaks out of this file to clash. Decoding
// goes through the engine's one guarded stb_image.
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace {

uint8_t to_byte(float v) {
    // Written as a negated comparison so that NaN also ends here as 0, because converting NaN to
    // an integer is undefined.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    // Adding 0.5 rounds to nearest instead of down: 0.5 gives 127.5 + 0.5 = 128. The two tests
    // above keep the result within 0 to 255, so the cast cannot overflow.
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

}  // namespace

Image::Image(int width, int height, glm::vec4 fill) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    // Each factor is widened before multiplying, since the product of two large ints could
    // overflow.
    data_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const uint8_t px[4] = {to_byte(fill.r), to_byte(fill.g), to_byte(fill.b), to_byte(fill.a)};
    for (size_t i = 0; i < data_.size(); i += 4) std::memcpy(&data_[i], px, 4);
}

// The signs are tested before the sizes are cast, because a negative int would become a huge
// size_t. A 2 by 2 picture must bring exactly 16 bytes; on a mismatch the result stays empty and
// the buffer is dropped.
Image Image::from_rgba(int width, int height, std::vector<uint8_t> rgba) {
    Image img;
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return img;
    img.width_ = width;
    img.height_ = height;
    img.data_ = std::move(rgba);
    return img;
}

std::optional<Image> Image::load(const std::string& path) {
    const std::optional<std::vector<uint8_t>> bytes = Resources::read_file_bytes(path);
    if (!bytes) {
        log_warning(str_printf("Image: cannot read %s", path.c_str()));
        return std::nullopt;
    }
    // The path serves only as the name in the warning if decoding fails.
    return load_from_memory(*bytes, path);
}

std::optional<Image> Image::load_from_memory(std::span<const uint8_t> bytes, const std::string& name) {
    std::string why;
    // The decoder writes its reason for a failure into why, which goes into the warning below.
    DecodedImage decoded = decode_image(bytes.data(), bytes.size(), &why);
    if (!decoded.ok()) {
        log_warning(str_printf("Image: %s is not a JPEG or PNG picture we can read (%s)", name.c_str(), why.c_str()));
        return std::nullopt;
    }
    return from_rgba(decoded.width, decoded.height, std::move(decoded.rgba));
}

glm::vec4 Image::get_pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return glm::vec4(0.0f);
    // Rows follow each other without padding, so the byte offset is (y * width + x) * 4. In a
    // picture 10 wide, pixel (3, 2) starts at byte 92.
    const uint8_t* p = &data_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Image::set_pixel(int x, int y, glm::vec4 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &data_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    p[0] = to_byte(c.r);
    p[1] = to_byte(c.g);
    p[2] = to_byte(c.b);
    p[3] = to_byte(c.a);
}

// Odd sizes round down, so a width of 5 gives 2 pixels made from columns 0 to 3, and the last
// column is not sampled.
Image Image::halved() const {
    if (is_empty()) return {};
    const int w = std::max(1, width_ / 2), h = std::max(1, height_ / 2);
    std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The clamps matter when a side is 1 pixel long: both samples then fall on index 0,
            // and that pixel is counted twice instead of reading past the edge.
            const int x0 = std::min(2 * x, width_ - 1), x1 = std::min(2 * x + 1, width_ - 1);
            const int y0 = std::min(2 * y, height_ - 1), y1 = std::min(2 * y + 1, height_ - 1);
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int px, int py) {
                    return static_cast<int>(data_[(static_cast<size_t>(py) * static_cast<size_t>(width_) +
                                                   static_cast<size_t>(px)) * 4 + static_cast<size_t>(c)]);
                };
                // Four bytes add up to at most 1020, so the sum is kept in an int. Adding 2 before
                // dividing by 4 rounds to nearest: 1 + 2 + 2 + 2 = 7 gives 9 / 4 = 2.
                const int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                out[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 +
                    static_cast<size_t>(c)] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return from_rgba(w, h, std::move(out));
}

Image Image::resized(int width, int height) const {
    if (is_empty() || width < 1 || height < 1) return {};
    // A guard against absurd sizes from data: 16k on a side is far past any screen.
    width = std::min(width, 16384);
    // Each side is limited separately, so a request beyond the limit can change the proportions,
    // and the result's own size may be smaller than the one asked for.
    height = std::min(height, 16384);
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // The zero strides mean tightly packed rows. Channel 3 is named as alpha with no flags set, so
    // stb weights colours by alpha while filtering, and the colour of clear pixels does not bleed
    // into the edges. The linear colour space means that the bytes are filtered as they stand,
    // with no sRGB conversion.
    stbir_resize(data_.data(), width_, height_, 0, out.data(), width, height, 0, STBIR_TYPE_UINT8, 4, 3, 0,
                 STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, STBIR_FILTER_TRIANGLE, STBIR_FILTER_TRIANGLE,
                 STBIR_COLORSPACE_LINEAR, nullptr);
    return from_rgba(width, height, std::move(out));
}

void Image::flip_vertical() {
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> tmp(row);
    // Stops at half the height because each step swaps two rows; going on would swap them back.
    // With 5 rows, rows 0 and 4 then 1 and 3 change places, and the middle one stays.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = &data_[static_cast<size_t>(y) * row];
        uint8_t* b = &data_[static_cast<size_t>(height_ - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

bool Image::save_png(const std::string& path) const {
    if (is_empty()) return false;
    std::vector<uint8_t> bytes;
    // stb hands the encoded bytes to this callback, with the vector passed as its context pointer.
    // A lambda without captures is needed for it to convert to a plain function pointer.
    auto sink = [](void* ctx, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(ctx);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    // Encoding finishes in memory before the file is opened, so an encoding failure leaves an
    // existing file at that path untouched.
    if (!stbi_write_png_to_func(sink, &bytes, width_, height_, 4, data_.data(), width_ * 4)) return false;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Buffered data may reach the disk only at close, so a failed fclose counts as a failed write
    // even when fwrite took every byte.
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok) {
        log_warning(str_printf("Image: cannot write %s", path.c_str()));
        return false;
    }
    return true;
}

std::shared_ptr<CanvasTexture> Image::to_texture() const {
    return std::make_shared<CanvasTexture>(width_, height_, CanvasTextureFormat::Rgba8, data_);
}
