#include "engine/render/canvas_texture.h"

#include <GLES3/gl3.h>

#include <utility>

CanvasTexture::CanvasTexture(int width, int height, CanvasTextureFormat format, std::vector<uint8_t> pixels) {
    set_pixels(width, height, format, std::move(pixels));
}

CanvasTexture::~CanvasTexture() {
    if (gl_name != 0 && gl_context == canvas_gl_context()) glDeleteTextures(1, &gl_name);
}

uint32_t& canvas_gl_context() {
    static uint32_t context = 0;
    return context;
}

void CanvasTexture::set_pixels(int width, int height, CanvasTextureFormat format, std::vector<uint8_t> pixels) {
    const size_t channels = format == CanvasTextureFormat::Rgba8 ? 4 : 1;
    const size_t want = static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0) * channels;
    // A size that does not match the pixels would read past the buffer on upload.
    if (width <= 0 || height <= 0 || pixels.size() != want) {
        width = height = 0;
        pixels.clear();
    }
    width_ = width;
    height_ = height;
    format_ = format;
    pixels_ = std::move(pixels);
    ++version_;
}

CanvasTexture* CanvasTexture::white() {
    // Lives for the whole run; its GL name is dropped with the process.
    static CanvasTexture* tex = new CanvasTexture(1, 1, CanvasTextureFormat::Rgba8, {255, 255, 255, 255});
    return tex;
}
