// canvas_texture.h: a picture the 2D canvas can draw: CPU pixels (RGBA8, or one channel for
// glyph atlases) plus the GL texture the canvas renderer makes from them on first use.
// Main thread only. Changing the pixels bumps the version and the renderer re-uploads before
// the next draw: the whole picture, or only the rectangles marked since its last upload. The GL texture is freed with the object (GL must be current then, or never
// have been used). Shared through std::shared_ptr by the controls that show it.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

enum class CanvasTextureFormat { Rgba8, R8 };

// Counts GL contexts the canvas renderer has started in (0: none yet).
uint32_t& canvas_gl_context();

class CanvasTexture {
public:
    CanvasTexture() = default;
    CanvasTexture(int width, int height, CanvasTextureFormat format, std::vector<uint8_t> pixels);
    ~CanvasTexture();
    CanvasTexture(const CanvasTexture&) = delete;
    CanvasTexture& operator=(const CanvasTexture&) = delete;

    int get_width() const { return width_; }
    int get_height() const { return height_; }
    glm::vec2 get_size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    CanvasTextureFormat get_format() const { return format_; }
    const std::vector<uint8_t>& get_pixels() const { return pixels_; }
    // Writable pixels; call mark_changed() after writing.
    std::vector<uint8_t>& edit_pixels() { return pixels_; }
    void mark_changed() { whole_version_ = ++version_; }
    // Only this rectangle (pixels, clipped to the picture) changed: the renderer, holding the
    // rest, sends just the rectangles marked since its last upload.
    void mark_changed(int x, int y, int width, int height);
    // Replaces the whole picture (size and format may change).
    void set_pixels(int width, int height, CanvasTextureFormat format, std::vector<uint8_t> pixels);
    uint32_t get_version() const { return version_; }

    void set_filter(bool linear) {
        linear_ = linear;
        mark_changed();
    }
    bool is_filter_linear() const { return linear_; }

    // Renderer side: the GL name, the version it holds (0 = none yet), and the context it
    // was made in (a name from an older context is dead, never deleted, re-made).
    unsigned gl_name = 0;
    uint32_t gl_version = 0;
    uint32_t gl_context = 0;
    // Frees the GL copy and keeps the pixels: the next draw uploads them again (GL current).
    void release_gl();
    // The version a GL copy must have been made at (or after) to take a part; the part
    // changed since the last upload (x0, y0, x1, y1; empty when x1 <= x0). take_changed_rect()
    // hands it over and forgets it.
    uint32_t get_whole_version() const { return whole_version_; }
    struct ChangedRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    ChangedRect take_changed_rect();

    // A 1x1 white picture, drawn under untextured shapes so every batch has a texture.
    static CanvasTexture* white();

private:
    int width_ = 0, height_ = 0;
    CanvasTextureFormat format_ = CanvasTextureFormat::Rgba8;
    std::vector<uint8_t> pixels_;
    uint32_t version_ = 1;
    uint32_t whole_version_ = 1;
    ChangedRect changed_;
    bool linear_ = true;
};
