// image_decode.h: PNG/JPEG bytes to RGBA8 (stb_image, kept file-local so other modules may
// bring their own stb implementations). Any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom
    bool ok() const { return width > 0 && height > 0; }
};

// Empty image (and `error` set) when the bytes are not a picture stb_image reads.
DecodedImage decode_image(const uint8_t* bytes, size_t size, std::string* error);
