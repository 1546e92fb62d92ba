// gl_bytes.h: what our code asks the GL driver to hold, counted by wrapping the GL entry points
// that make or fill buffers, textures and render buffers (linked into bench_game alone; each
// wrapper forwards to the driver's own function). Bytes are what the calls describe: a buffer's
// size, a texture's texels at their format's size (a third more once mipmapped), a render
// buffer's storage; what the driver adds for itself (llvmpipe's JIT, its copies) is not ours
// and not counted. Main thread only, as GL is.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gl_bytes {

struct Totals {
    int64_t buffers = 0;   // vertex, index and instance buffers alive
    int64_t textures = 0;  // textures alive, mip levels included
    int64_t targets = 0;   // render buffers (depth of the offscreen target)
    int64_t uploaded = 0;  // bytes handed over (data and sub-data, images and sub-images) since the last take
    int64_t all() const { return buffers + textures + targets; }
};

Totals now();

// One texture alive: its level 0 as given, and its bytes (mip levels included).
struct TextureInfo {
    unsigned name = 0;
    int width = 0, height = 0;
    unsigned internal_format = 0;
    bool mipmapped = false;
    int64_t bytes = 0;
};
// Every texture alive, the largest first.
std::vector<TextureInfo> textures();
// A format's name as GL spells it ("GL_R8"), or its number.
std::string format_name(unsigned internal_format);
// The bytes uploaded since the last call; starts counting again from zero.
int64_t take_uploaded();

}  // namespace gl_bytes
