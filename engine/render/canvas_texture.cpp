/*
 * Keeps a picture's CPU pixels and tracks how far a GL copy has fallen behind them. Each change
 * raises a version; partial changes also grow one bounding rectangle, which take_changed_rect()
 * hands over once, while set_pixels() marks the whole picture. GL names are deleted only while the
 * context count they were made under still holds.
 */
#include "engine/render/canvas_texture.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <utility>

CanvasTexture::CanvasTexture(int width, int height, CanvasTextureFormat format, std::vector<uint8_t> pixels) {
    set_pixels(width, height, format, std::move(pixels));
}

CanvasTexture::~CanvasTexture() {
    if (gl_name != 0 && gl_context == canvas_gl_context()) glDeleteTextures(1, &gl_name);
}

void CanvasTexture::release_gl() {
    if (gl_name != 0 && gl_context == canvas_gl_context()) glDeleteTextures(1, &gl_name);
    // A name from an older context is forgotten without deletion: in the present context it could
    // belong to another texture.
    gl_name = 0;
    gl_version = 0;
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
    mark_changed();
}

void CanvasTexture::mark_changed(int x, int y, int width, int height) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, width_), y1 = std::min(y + height, height_);
    // A rectangle wholly outside the picture leaves the version alone.
    if (x1 <= x0 || y1 <= y0) return;
    if (changed_.empty()) {
        changed_ = {x0, y0, x1, y1};
    } else {
        // Marks merge into one box: (0,0)-(2,2) and (8,8)-(10,10) give (0,0)-(10,10), untouched
        // pixels included.
        changed_ = {std::min(changed_.x0, x0), std::min(changed_.y0, y0), std::max(changed_.x1, x1),
                    std::max(changed_.y1, y1)};
    }
    ++version_;
}

CanvasTexture::ChangedRect CanvasTexture::take_changed_rect() {
    const ChangedRect out = changed_;
    changed_ = {};
    return out;
}

CanvasTexture* CanvasTexture::white() {
    // Lives for the whole run; its GL name is dropped with the process.
    static CanvasTexture* tex = new CanvasTexture(1, 1, CanvasTextureFormat::Rgba8, {255, 255, 255, 255});
    return tex;
}
