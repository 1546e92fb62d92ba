// canvas_renderer.h: draws a CanvasDrawList with GLES 3.0 / WebGL2 over whatever the current
// framebuffer holds (the 3D frame), one draw call per batch. Canvas coordinates are target
// pixels, x right, y down, origin top left. Alpha blended; depth test and culling off while
// it draws; blend and scissor are left disabled afterwards.
// Main thread, with the GL context current. Without a working shader (init failed) draws
// nothing. Also the overlay hook: the 3D renderer calls run_canvas_overlay() after its final
// pass, and the interface registers what to draw there.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/canvas_draw_list.h"

class CanvasRenderer {
public:
    CanvasRenderer() = default;
    ~CanvasRenderer();
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;

    // Compiles the shader and makes the buffers; false (one warning) when GL refuses.
    bool init();
    bool is_ready() const { return program_ != 0; }
    // Draws the list onto a target of `target_size` pixels (the current framebuffer).
    void draw(const CanvasDrawList& list, glm::ivec2 target_size);
    // Draw calls of the last draw().
    int get_draw_calls() const { return draw_calls_; }

private:
    void upload(const CanvasTexture* texture);

    // Uploads what changed of the list since the last draw: all of it, or (a settled list
    // drawn the revision before) only what follows its settled part.
    void upload_geometry(const CanvasDrawList& list);

    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    // What the buffers hold: whose list, its revision, the sizes in bytes, the index type.
    uint64_t drawn_identity_ = 0, drawn_revision_ = 0;
    size_t vbo_bytes_ = 0, ibo_bytes_ = 0;
    size_t drawn_vertices_ = 0, drawn_indices_ = 0;
    bool short_indices_ = false;
    std::vector<uint16_t> shorts_;
    std::vector<uint8_t> scratch_;  // a changed part's rows, packed for glTexSubImage2D
    int u_size_ = -1, u_tex_ = -1, u_r8_ = -1;
    int draw_calls_ = 0;
    uint32_t context_ = 0;
};

// The overlay hook. `fn` draws the 2D layer onto a target of width x height pixels.
using CanvasOverlay = std::function<void(int width, int height)>;
void set_canvas_overlay(CanvasOverlay fn);
// Called by the 3D renderer (or the app loop) after the frame; does nothing when unset.
void run_canvas_overlay(int width, int height);
