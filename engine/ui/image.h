// image.h: pictures as CPU pixels (RGBA8, rows top to bottom): loading JPEG and PNG files,
// halving, bilinear resizing, reading pixels, saving PNG (for frame grabs and tests), and
// upload as a CanvasTexture. Main thread only (it is plain data; any thread would do).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/render/canvas_texture.h"

class Image {
public:
    Image() = default;
    // A picture of one colour; a size of 0 or less gives an empty picture.
    Image(int width, int height, glm::vec4 fill = {0, 0, 0, 0});
    // Takes rows of RGBA8 pixels; a size that does not match gives an empty picture.
    static Image from_rgba(int width, int height, std::vector<uint8_t> rgba);

    // nullopt and one warning "Image: ..." when the file is missing or not a picture.
    static std::optional<Image> load(const std::string& path);
    static std::optional<Image> load_from_memory(std::span<const uint8_t> bytes, const std::string& name = "memory");

    bool is_empty() const { return width_ <= 0 || height_ <= 0; }
    int get_width() const { return width_; }
    int get_height() const { return height_; }
    const std::vector<uint8_t>& get_data() const { return data_; }

    // Outside the picture reads transparent black and writes nothing.
    glm::vec4 get_pixel(int x, int y) const;
    void set_pixel(int x, int y, glm::vec4 c);

    // Half the size in each direction (at least 1), each pixel the mean of its 2x2 block.
    Image halved() const;
    // Bilinear (triangle-filtered) resize; a size below 1 gives an empty picture.
    Image resized(int width, int height) const;
    // Flips rows, for pixels read back from GL (bottom row first).
    void flip_vertical();

    bool save_png(const std::string& path) const;
    std::shared_ptr<CanvasTexture> to_texture() const;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> data_;
};
