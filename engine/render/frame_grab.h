// frame_grab.h: reads the drawn frame back from the current GL context and writes it as a
// PNG, the right way up. For the headless driver's --grab and render tests.
// Call after drawing and before the buffers are swapped. Sizes in pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

struct FrameImage {
    glm::ivec2 size{0};
    std::vector<uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel

    bool empty() const { return rgba.empty(); }
    // RGBA of a pixel counted from the top-left corner; zero outside the image.
    uint32_t pixel(int x, int y) const;
};

// The current framebuffer's `size` pixels, top row first. Empty when there is no GL.
FrameImage read_frame(glm::ivec2 size);
// Writes the image as PNG; false (after one warning "FrameGrab: ...") when it cannot.
bool write_png(const FrameImage& image, const std::string& path);
// read_frame + write_png.
bool grab_frame_png(glm::ivec2 size, const std::string& path);
