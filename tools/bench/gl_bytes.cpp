// gl_bytes.cpp: the wrapped GL entry points behind gl_bytes.h. The executable's definitions
// take the place of the library's for every call our code makes; each finds the driver's own
// function once (dlsym RTLD_NEXT) and forwards to it.
#include "tools/bench/gl_bytes.h"

#include <GLES3/gl3.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace {

// Keeps an account of the bytes held by GL buffers, textures and renderbuffers, and of the bytes
// uploaded. GL's allocating calls name a target and not an object, so the bind wrappers record
// what is bound, the allocating wrappers look that name up and store its size, and the delete
// wrappers erase it. The functions in gl_bytes read the same tables. These are plain maps with no
// lock, so GL calls and readers must share one thread.
struct Texture {
    int width = 0, height = 0;
    GLenum internal = 0;
    int64_t base = 0;  // level 0
    std::array<int64_t, 16> levels{};  // the other levels given one by one (each replaces its own)
    bool mipmapped = false;
    // Entry 0 stays zero because level 0 is kept in base, so this sums only the smaller levels.
    int64_t given() const {
        int64_t n = 0;
        for (int64_t b : levels) n += b;
        return n;
    }
    // Each mip level has a quarter of the texels of the one above, and 1/4 + 1/16 + ... comes to a
    // third. A 256 by 256 RGBA8 texture counts 262,144 + 87,381 = 349,525 bytes. A generated chain
    // replaces levels given by hand, so given() is not added to it.
    int64_t bytes() const { return mipmapped ? base + base / 3 : base + given(); }
};

struct State {
    std::unordered_map<GLenum, GLuint> bound_buffer;
    std::unordered_map<GLuint, int64_t> buffers;
    GLenum unit = GL_TEXTURE0;
    std::unordered_map<uint64_t, GLuint> bound_texture;  // (unit, target)
    std::unordered_map<GLuint, Texture> textures;
    GLuint bound_renderbuffer = 0;
    std::unordered_map<GLuint, int64_t> renderbuffers;
    // Grows with every upload until take_uploaded() sets it back to zero.
    int64_t uploaded = 0;
};

// Built on first use, so a wrapper called during static initialisation still finds the tables
// ready.
State& state() {
    static State s;
    return s;
}

// RTLD_NEXT searches the libraries after this one; a plain lookup could return the wrapper itself,
// which would then call itself without end.
template <class F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Nominal sizes, without any padding a driver may add. Formats not listed count as 4 bytes, which
// fits GL_RGBA8 and GL_SRGB8_ALPHA8.
int64_t texel_bytes(GLenum internal) {
    switch (internal) {
        case GL_R8: case GL_RED: case GL_ALPHA: case GL_LUMINANCE: return 1;
        case GL_RG8: case GL_LUMINANCE_ALPHA: case GL_R16F: case GL_DEPTH_COMPONENT16: return 2;
        case GL_RGB8: case GL_RGB: case GL_SRGB8: return 3;
        case GL_RGBA16F: case GL_RG32F: return 8;
        case GL_RGBA32F: return 16;
        default: return 4;
    }
}

// GL keeps a separate binding for each texture unit and target. The unit fills the upper 32 bits
// and the target the lower, so two units with the same target get different keys.
uint64_t texture_slot(GLenum target) { return (static_cast<uint64_t>(state().unit) << 32) | target; }

}  // namespace

namespace gl_bytes {

// Adds up the tables afresh on each call and leaves the upload count as it is.
Totals now() {
    Totals t;
    const State& s = state();
    for (const auto& [name, bytes] : s.buffers) t.buffers += bytes;
    for (const auto& [name, tex] : s.textures) t.textures += tex.bytes();
    for (const auto& [name, bytes] : s.renderbuffers) t.targets += bytes;
    t.uploaded = s.uploaded;
    return t;
}

std::vector<TextureInfo> textures() {
    std::vector<TextureInfo> out;
    for (const auto& [name, tex] : state().textures)
        out.push_back({name, tex.width, tex.height, tex.internal, tex.mipmapped || tex.given() > 0, tex.bytes()});
    // The map has no fixed order, so the list is sorted largest first, and by name among equal
    // sizes, to come out the same each time.
    std::sort(out.begin(), out.end(), [](const TextureInfo& a, const TextureInfo& b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.name < b.name;
    });
    return out;
}

std::string format_name(unsigned internal_format) {
    switch (internal_format) {
        case GL_R8: return "GL_R8";
        case GL_RG8: return "GL_RG8";
        case GL_RGB8: return "GL_RGB8";
        case GL_RGBA8: return "GL_RGBA8";
        case GL_SRGB8: return "GL_SRGB8";
        case GL_SRGB8_ALPHA8: return "GL_SRGB8_ALPHA8";
        case GL_RGBA16F: return "GL_RGBA16F";
        // A format without a name here is shown as its decimal number.
        default: return std::to_string(internal_format);
    }
}

// Reads and clears, so each call returns the bytes since the one before. The clearing also shows
// in the uploaded field of now().
int64_t take_uploaded() {
    const int64_t n = state().uploaded;
    state().uploaded = 0;
    return n;
}

}  // namespace gl_bytes

extern "C" {

void glBindBuffer(GLenum target, GLuint buffer) {
    static auto f = real<void (*)(GLenum, GLuint)>("glBindBuffer");
    state().bound_buffer[target] = buffer;
    f(target, buffer);
}

void glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    static auto f = real<void (*)(GLenum, GLsizeiptr, const void*, GLenum)>("glBufferData");
    State& s = state();
    // Assigned and not added, because glBufferData replaces the buffer's old storage.
    s.buffers[s.bound_buffer[target]] = size;
    // Null data only reserves storage, so nothing counts as uploaded.
    if (data) s.uploaded += size;
    f(target, size, data, usage);
}

void glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    static auto f = real<void (*)(GLenum, GLintptr, GLsizeiptr, const void*)>("glBufferSubData");
    // Writes into existing storage: the upload count grows, the buffer's size does not.
    state().uploaded += size;
    f(target, offset, size, data);
}

void glDeleteBuffers(GLsizei n, const GLuint* buffers) {
    static auto f = real<void (*)(GLsizei, const GLuint*)>("glDeleteBuffers");
    // Erasing a name that is not in the table does nothing, so buffers that never got storage need
    // no check.
    for (GLsizei i = 0; i < n; ++i) state().buffers.erase(buffers[i]);
    f(n, buffers);
}

void glActiveTexture(GLenum unit) {
    static auto f = real<void (*)(GLenum)>("glActiveTexture");
    // Must be kept in step with GL, since texture_slot() builds its key from it.
    state().unit = unit;
    f(unit);
}

void glBindTexture(GLenum target, GLuint texture) {
    static auto f = real<void (*)(GLenum, GLuint)>("glBindTexture");
    state().bound_texture[texture_slot(target)] = texture;
    f(target, texture);
}

void glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const void* pixels) {
    static auto f = real<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
        "glTexImage2D");
    State& s = state();
    Texture& t = s.textures[s.bound_texture[texture_slot(target)]];
    // Widened to 64 bits before multiplying, so that width times height cannot overflow an int.
    const int64_t bytes = static_cast<int64_t>(width) * height * texel_bytes(static_cast<GLenum>(internal));
    if (level == 0) {
        t.width = width;
        t.height = height;
        t.internal = static_cast<GLenum>(internal);
        t.base = bytes;
        // A new level 0 makes an earlier generated chain stale, so the total returns to base plus
        // the given levels until glGenerateMipmap is called again.
        t.mipmapped = false;
    } else if (level < static_cast<GLint>(t.levels.size())) {
        // Levels 1 to 15 are kept; a higher one is not added to the texture's size.
        t.levels[static_cast<size_t>(level)] = bytes;
    }
    if (pixels) s.uploaded += bytes;
    f(target, level, internal, width, height, border, format, type, pixels);
}

void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                     GLenum type, const void* pixels) {
    static auto f = real<void (*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)>(
        "glTexSubImage2D");
    // Priced by the pixel format passed in: 1 byte a texel for GL_RED and GL_ALPHA, 4 for the
    // rest.
    state().uploaded += static_cast<int64_t>(width) * height * (format == GL_RED || format == GL_ALPHA ? 1 : 4);
    f(target, level, x, y, width, height, format, type, pixels);
}

void glGenerateMipmap(GLenum target) {
    static auto f = real<void (*)(GLenum)>("glGenerateMipmap");
    State& s = state();
    // Only the flag is set; bytes() works out the size of the chain. The driver makes these levels
    // itself, so they do not count as uploaded.
    s.textures[s.bound_texture[texture_slot(target)]].mipmapped = true;
    f(target);
}

void glDeleteTextures(GLsizei n, const GLuint* textures) {
    static auto f = real<void (*)(GLsizei, const GLuint*)>("glDeleteTextures");
    for (GLsizei i = 0; i < n; ++i) state().textures.erase(textures[i]);
    f(n, textures);
}

void glBindRenderbuffer(GLenum target, GLuint renderbuffer) {
    static auto f = real<void (*)(GLenum, GLuint)>("glBindRenderbuffer");
    // One value is enough, as GL has a single renderbuffer target.
    state().bound_renderbuffer = renderbuffer;
    f(target, renderbuffer);
}

void glRenderbufferStorage(GLenum target, GLenum internal, GLsizei width, GLsizei height) {
    static auto f = real<void (*)(GLenum, GLenum, GLsizei, GLsizei)>("glRenderbufferStorage");
    State& s = state();
    // Replaces the earlier size, so a render target that is resized is counted once.
    s.renderbuffers[s.bound_renderbuffer] = static_cast<int64_t>(width) * height * texel_bytes(internal);
    f(target, internal, width, height);
}

void glDeleteRenderbuffers(GLsizei n, const GLuint* renderbuffers) {
    static auto f = real<void (*)(GLsizei, const GLuint*)>("glDeleteRenderbuffers");
    for (GLsizei i = 0; i < n; ++i) state().renderbuffers.erase(renderbuffers[i]);
    f(n, renderbuffers);
}

}  // extern "C"
