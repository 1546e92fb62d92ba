/*
 * Draws a recorded list of triangles with OpenGL ES 3. init() builds the shader program and the
 * vertex layout, and draw() does nothing until it has succeeded. draw() sends the geometry,
 * reusing what the buffers still hold from the preceding revision, then walks the batches, setting
 * the scissor, bringing the texture up to date and issuing one call for each that is not skipped.
 * A texture's GL name and uploaded version are stored on the CanvasTexture itself, and the
 * renderer's context number tells whether that name still holds. The overlay callback at the end
 * is shared by the whole process and is not run by draw().
 */
#include "engine/render/canvas_renderer.h"

#include <algorithm>

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/internal/gl_driver_pin.h"

namespace {

// The mip levels of a power-of-two RGBA8 picture, each a box of four of the one above, sent
// level by level: glGenerateMipmap is a render pass on some drivers (about 2 ms for a 256²
// face on llvmpipe), halving on the CPU a tenth of a millisecond. False for other sizes.
bool upload_halved_levels(int w, int h, const uint8_t* rgba) {
    // A power of two has a single bit set, so 256 & 255 is 0, while 300 & 299 is not. Nothing has
    // been sent when this returns false, which leaves the caller free to use the driver instead.
    if ((w & (w - 1)) != 0 || (h & (h - 1)) != 0) return false;
    std::vector<uint8_t> above, level;
    const uint8_t* src = rgba;
    // Starts at level 1 because the caller has already sent level 0 to the bound texture. It runs
    // down to 1×1, as a complete mip chain needs: 4×1 gives 2×1, then 1×1.
    for (int n = 1; w > 1 || h > 1; ++n) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        level.resize(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4);
        for (int y = 0; y < nh; ++y) {
            // The clamp matters once one side has reached 1: both source rows are then row 0, and
            // the box averages two pixels counted twice.
            const size_t r0 = static_cast<size_t>(std::min(2 * y, h - 1)) * static_cast<size_t>(w) * 4;
            const size_t r1 = static_cast<size_t>(std::min(2 * y + 1, h - 1)) * static_cast<size_t>(w) * 4;
            for (int x = 0; x < nw; ++x) {
                const size_t c0 = static_cast<size_t>(std::min(2 * x, w - 1)) * 4;
                const size_t c1 = static_cast<size_t>(std::min(2 * x + 1, w - 1)) * 4;
                uint8_t* out = &level[(static_cast<size_t>(y) * static_cast<size_t>(nw) + static_cast<size_t>(x)) * 4];
                // Adding 2 before the shift rounds to nearest: 10, 11, 11 and 11 sum to 43, and 45
                // >> 2 is 11.
                for (size_t c = 0; c < 4; ++c)
                    out[c] = static_cast<uint8_t>((src[r0 + c0 + c] + src[r0 + c1 + c] + src[r1 + c0 + c] +
                                                   src[r1 + c1 + c] + 2) >> 2);
            }
        }
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        // The swap keeps the level just made as the next source and hands the older buffer back
        // for writing, so a level is never read and overwritten at once.
        above.swap(level);
        src = above.data();
        w = nw;
        h = nh;
    }
    return true;
}

// Maps canvas pixels to clip space and turns y over, since the canvas has y down and GL has it up:
// (0,0) lands at (-1, 1), the top left corner.
const char* const vertex_src = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_outline;
layout(location = 4) in float a_sdf;
uniform vec2 u_size;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_outline;
out float v_sdf;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_outline = a_outline;
    v_sdf = a_sdf;
    gl_Position = vec4(a_pos.x / u_size.x * 2.0 - 1.0, 1.0 - a_pos.y / u_size.y * 2.0, 0.0, 1.0);
}
)";

// v_sdf picks the mode, with thresholds set between the marker values -2 and -1 so that exact
// float equality is not needed. A one-channel texture counts as white with its red value as alpha.
// For glyphs, an outline width of 0.2 moves the outer edge from 0.5 to 0.3 in the field. The fill
// is laid over the outline, and the mixed colour is divided by its alpha because the blending set
// in draw() multiplies by alpha again.
const char* const fragment_src = R"(#version 300 es
precision mediump float;
uniform sampler2D u_tex;
uniform int u_r8;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_outline;
in float v_sdf;
out vec4 o_color;
void main() {
    if (v_sdf < -1.5) {
        o_color = v_color;
        return;
    }
    if (v_sdf < 0.0) {
        vec4 t = texture(u_tex, v_uv);
        if (u_r8 == 1) t = vec4(1.0, 1.0, 1.0, t.r);
        o_color = t * v_color;
        return;
    }
    // Distance field: 0.5 is the glyph's edge; the smoothing follows the on-screen scale.
    float d = texture(u_tex, v_uv).r;
    float w = max(fwidth(d) * 0.75, 0.002);
    float fill = smoothstep(0.5 - w, 0.5 + w, d) * v_color.a;
    if (v_sdf <= 0.0) {
        o_color = vec4(v_color.rgb, fill);
        return;
    }
    float edge = 0.5 - v_sdf;
    float line = smoothstep(edge - w, edge + w, d) * v_outline.a;
    float a = fill + line * (1.0 - fill);
    vec3 rgb = a > 0.0 ? (v_color.rgb * fill + v_outline.rgb * line * (1.0 - fill)) / a : v_color.rgb;
    o_color = vec4(rgb, a);
}
)";

// Returns 0 on failure, after logging the driver's message and deleting the shader, so the caller
// has only successful shaders to free.
unsigned compile(unsigned type, const char* src) {
    const unsigned s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        log_warning(str_printf("CanvasRenderer: shader does not compile: %s", info));
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// A static inside a function is built on first use, so the callback can be set even while other
// globals are still being initialised.
CanvasOverlay& overlay() {
    static CanvasOverlay fn;
    return fn;
}

}  // namespace

// The GL context must still be current here. Texture names made by upload() are not deleted, as
// they are held by the textures.
CanvasRenderer::~CanvasRenderer() {
    if (program_) glDeleteProgram(program_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool CanvasRenderer::init() {
    // Calling again after success is free. A failed attempt leaves program_ at 0, so the next call
    // tries from the start.
    if (program_) return true;
    pin_gl_drivers();
    const unsigned vs = compile(GL_VERTEX_SHADER, vertex_src);
    const unsigned fs = compile(GL_FRAGMENT_SHADER, fragment_src);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    const unsigned prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // GL keeps a deleted shader alive while it is attached, so these go away together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetProgramInfoLog(prog, sizeof info, nullptr, info);
        log_warning(str_printf("CanvasRenderer: shader does not link: %s", info));
        glDeleteProgram(prog);
        return false;
    }
    program_ = prog;
    // A fresh number for each successful init makes upload() treat texture names made under an
    // earlier number as gone.
    context_ = ++canvas_gl_context();
    u_size_ = glGetUniformLocation(prog, "u_size");
    u_tex_ = glGetUniformLocation(prog, "u_tex");
    u_r8_ = glGetUniformLocation(prog, "u_r8");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array records this binding, so it has to be made while vao_ is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(CanvasVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(CanvasVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(CanvasVertex, uv)));
    glEnableVertexAttribArray(2);
    // GL_TRUE scales the four bytes from 0..255 to 0..1 for the shader; the outline colour below
    // is read the same way.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(CanvasVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(CanvasVertex, outline)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(CanvasVertex, sdf)));
    glBindVertexArray(0);
    return true;
}

void CanvasRenderer::upload(const CanvasTexture* texture) {
    auto* tex = const_cast<CanvasTexture*>(texture);
    // The old name is forgotten rather than deleted, because in the present context the same
    // number could belong to another texture.
    if (tex->gl_context != context_) tex->gl_name = 0;  // made in an earlier context: gone with it
    if (tex->gl_name != 0 && tex->gl_version == tex->get_version()) return;
    const CanvasTexture::ChangedRect part = tex->take_changed_rect();
    const bool r8 = tex->get_format() == CanvasTextureFormat::R8;
    // A copy made since the last whole change holds all but the marked part: send only that.
    if (tex->gl_name != 0 && tex->gl_version >= tex->get_whole_version() && !part.empty()) {
        const size_t channels = r8 ? 1 : 4;
        const size_t row = static_cast<size_t>(part.x1 - part.x0) * channels;
        const size_t stride = static_cast<size_t>(tex->get_width()) * channels;
        // GL reads the rows back to back, so the part is first copied out of the wider picture
        // into a tight block. A part from x 4 to 14 in a one-channel texture makes rows of 10
        // bytes.
        scratch_.resize(row * static_cast<size_t>(part.y1 - part.y0));
        for (int y = part.y0; y < part.y1; ++y)
            std::memcpy(&scratch_[static_cast<size_t>(y - part.y0) * row],
                        &tex->get_pixels()[static_cast<size_t>(y) * stride + static_cast<size_t>(part.x0) * channels], row);
        glBindTexture(GL_TEXTURE_2D, tex->gl_name);
        // The default alignment of 4 would make GL read 10-byte rows as 12 bytes and skew the
        // picture.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, part.x0, part.y0, part.x1 - part.x0, part.y1 - part.y0, r8 ? GL_RED : GL_RGBA,
                        GL_UNSIGNED_BYTE, scratch_.data());
        // The smaller levels still show the old pixels after a partial update, so they are rebuilt
        // from level 0.
        if (!r8 && tex->is_filter_linear() && tex->get_width() * tex->get_height() > 1) glGenerateMipmap(GL_TEXTURE_2D);
        tex->gl_version = tex->get_version();
        return;
    }
    if (tex->gl_name == 0) glGenTextures(1, &tex->gl_name);
    tex->gl_context = context_;
    glBindTexture(GL_TEXTURE_2D, tex->gl_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A texture of zero size becomes 1×1, so GL has something it can sample.
    const int w = tex->get_width() > 0 ? tex->get_width() : 1;
    const int h = tex->get_height() > 0 ? tex->get_height() : 1;
    static const uint8_t blank[4] = {0, 0, 0, 0};
    const void* data = tex->get_pixels().empty() ? blank : tex->get_pixels().data();
    glTexImage2D(GL_TEXTURE_2D, 0, r8 ? GL_R8 : GL_RGBA8, w, h, 0, r8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, data);
    // Pictures get mipmaps so shrunk ones stay smooth; distance fields must not be averaged.
    const bool mips = !r8 && tex->is_filter_linear() && w * h > 1;
    if (mips && (data == blank || !upload_halved_levels(w, h, static_cast<const uint8_t*>(data))))
        glGenerateMipmap(GL_TEXTURE_2D);
    const GLint mag = tex->is_filter_linear() ? GL_LINEAR : GL_NEAREST;
    // A mipmap filter on a texture with no smaller levels would leave it incomplete and it would
    // sample as black, so the plain filter is used when mips is false.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_LINEAR : mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    tex->gl_version = tex->get_version();
}

void CanvasRenderer::upload_geometry(const CanvasDrawList& list) {
    const std::vector<CanvasVertex>& verts = list.vertices();
    const std::vector<uint32_t>& indices = list.indices();
    // With 65536 vertices the highest index is 65535, which just fits 16 bits; one more vertex
    // switches the list to 32-bit indices.
    const bool shorts = verts.size() <= 65536;
    // The settled front of a list drawn the revision before is in the buffers already.
    const bool follows = list.get_revision() != 0 && list.get_identity() == drawn_identity_ &&
                         list.get_revision() == drawn_revision_ + 1 && shorts == short_indices_;
    // Nothing is kept unless this is the same list, exactly one revision on, with the same index
    // width. Drawing an unchanged revision again therefore sends everything. The minimum guards
    // against counting elements that the last draw never uploaded.
    size_t keep_v = follows ? std::min(list.get_settled_vertices(), drawn_vertices_) : 0;
    size_t keep_i = follows ? std::min(list.get_settled_indices(), drawn_indices_) : 0;
    const size_t v_bytes = verts.size() * sizeof(CanvasVertex);
    const size_t i_size = shorts ? sizeof(uint16_t) : sizeof(uint32_t);
    const size_t i_bytes = indices.size() * i_size;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (v_bytes > vbo_bytes_) {
        // Room to grow, so a frame a little longer than the last is a sub-update again.
        vbo_bytes_ = v_bytes + v_bytes / 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbo_bytes_), nullptr, GL_DYNAMIC_DRAW);
        // Reallocating with a null pointer discards the old contents, so the kept front has to be
        // sent again too.
        keep_v = 0;
    }
    if (verts.size() > keep_v)
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(keep_v * sizeof(CanvasVertex)),
                        static_cast<GLsizeiptr>((verts.size() - keep_v) * sizeof(CanvasVertex)), verts.data() + keep_v);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    if (i_bytes > ibo_bytes_) {
        ibo_bytes_ = i_bytes + i_bytes / 2;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibo_bytes_), nullptr, GL_DYNAMIC_DRAW);
        keep_i = 0;
    }
    if (indices.size() > keep_i) {
        const void* data = indices.data() + keep_i;
        if (shorts) {
            shorts_.resize(indices.size() - keep_i);
            // Only the part being sent is narrowed, so element keep_i goes to position 0 of the
            // scratch array.
            for (size_t i = keep_i; i < indices.size(); ++i) shorts_[i - keep_i] = static_cast<uint16_t>(indices[i]);
            data = shorts_.data();
        }
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(keep_i * i_size),
                        static_cast<GLsizeiptr>((indices.size() - keep_i) * i_size), data);
    }
    // Recorded for the next call's comparison; draw() also reads the index width right after this
    // returns.
    short_indices_ = shorts;
    drawn_identity_ = list.get_identity();
    drawn_revision_ = list.get_revision();
    drawn_vertices_ = verts.size();
    drawn_indices_ = indices.size();
}

void CanvasRenderer::draw(const CanvasDrawList& list, glm::ivec2 target_size) {
    // Reset before the early return, so a skipped draw reports 0 calls and not the last frame's
    // count.
    draw_calls_ = 0;
    if (!program_ || list.empty() || target_size.x <= 0 || target_size.y <= 0) return;
    glViewport(0, 0, target_size.x, target_size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour uses ordinary alpha blending, but alpha is added at full weight so the target's own
    // coverage builds up correctly: 0.5 over 0.5 gives 0.75, where the colour factors would give
    // 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(u_size_, static_cast<float>(target_size.x), static_cast<float>(target_size.y));
    glUniform1i(u_tex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    // Must follow the vertex array binding, because binding the index buffer changes whichever
    // vertex array is current. It also sets short_indices_, which the next two lines depend on.
    upload_geometry(list);
    const GLenum index_type = short_indices_ ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const size_t index_size = short_indices_ ? sizeof(uint16_t) : sizeof(uint32_t);
    bool scissor = false;
    for (const CanvasBatch& b : list.batches()) {
        if (b.index_count == 0) continue;
        if (b.clip) {
            // An empty clip hides the whole batch, and a negative size would be an error for
            // glScissor.
            if (b.clip->size.x <= 0.0f || b.clip->size.y <= 0.0f) continue;
            if (!scissor) glEnable(GL_SCISSOR_TEST);
            scissor = true;
            const int x0 = static_cast<int>(b.clip->position.x), y0 = static_cast<int>(b.clip->position.y);
            // The far edge is rounded up so that partly covered pixels stay visible: an end of
            // 20.2 becomes 21, while a whole 20 stays 20.
            const int x1 = static_cast<int>(b.clip->end().x + 0.999f), y1 = static_cast<int>(b.clip->end().y + 0.999f);
            // glScissor counts from the bottom, so the clip's lower edge is turned over: y1 = 21
            // on a target 600 high starts at 579.
            glScissor(x0, target_size.y - y1, x1 - x0, y1 - y0);
        } else if (scissor) {
            glDisable(GL_SCISSOR_TEST);
            scissor = false;
        }
        upload(b.texture);
        // Needed even after upload(), which returns without binding anything when the texture is
        // already current.
        glBindTexture(GL_TEXTURE_2D, b.texture->gl_name);
        glUniform1i(u_r8_, b.texture->get_format() == CanvasTextureFormat::R8 ? 1 : 0);
        // The offset into the index buffer is in bytes: first index 6 is byte 12 with 16-bit
        // indices and 24 with 32-bit ones.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.index_count), index_type,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(b.first_index) * index_size));
        ++draw_calls_;
    }
    if (scissor) glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glUseProgram(0);  // a program left current outlives its delete
}

// Replaces the callback set before; passing an empty one turns the overlay off.
void set_canvas_overlay(CanvasOverlay fn) { overlay() = std::move(fn); }

void run_canvas_overlay(int width, int height) {
    if (overlay()) overlay()(width, height);
}
