/*
 * Turns the framebuffer into an image in memory and then into a PNG file. read_frame() copies the
 * pixels and flips their rows, write_png() encodes the result, and grab_frame_png() chains the
 * two. A failed read travels on as an empty image, so write_png() is where it gets logged.
 */
#include "engine/render/frame_grab.h"

#include <cstring>

#include <GLES3/gl3.h>

#include "engine/core/log.h"

// Static keeps these stb symbols private to this file, so another file may build its own.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

uint32_t FrameImage::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= size.x || y >= size.y) return 0;
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * size.x + x) * 4];
    // Red takes the top byte, so opaque red is 0xFF0000FF.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

FrameImage read_frame(glm::ivec2 size) {
    FrameImage image;
    if (size.x <= 0 || size.y <= 0) return image;
    std::vector<uint8_t> bottom_up(static_cast<size_t>(size.x) * size.y * 4);
    // Rows are packed without padding, as the buffer's size assumes; the setting stays in force
    // afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    // The image is still empty here, since its size and bytes are set only after this test.
    if (glGetError() != GL_NO_ERROR) return image;
    // GL's first row is the bottom one.
    image.size = size;
    image.rgba.resize(bottom_up.size());
    const size_t row = static_cast<size_t>(size.x) * 4;
    for (int y = 0; y < size.y; ++y) {
        // With a height of 3, row 0 comes from source row 2.
        std::memcpy(&image.rgba[static_cast<size_t>(y) * row], &bottom_up[static_cast<size_t>(size.y - 1 - y) * row], row);
    }
    return image;
}

bool write_png(const FrameImage& image, const std::string& path) {
    if (image.empty()) {
        log_warning(str_printf("FrameGrab: nothing drawn to write to %s", path.c_str()));
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.size.x, image.size.y, 4, image.rgba.data(), image.size.x * 4)) {
        log_warning(str_printf("FrameGrab: cannot write %s", path.c_str()));
        return false;
    }
    return true;
}

bool grab_frame_png(glm::ivec2 size, const std::string& path) { return write_png(read_frame(size), path); }
