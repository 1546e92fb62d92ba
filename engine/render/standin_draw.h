// standin_draw.h: the stand-in scene's few GL calls: one lit torus drawn with one GLSL ES
// 3.00 program (shaders/standin.glsl, both stages in one file, split by VERTEX/FRAGMENT
// defines). It proves the GL path on the desktop, headless and web backends until the
// renderer draws real scenes.
// Needs a current GL ES 3.0 / WebGL2 context for init(), draw() and the destructor.
// A shader that does not compile gives one warning and a StandinDraw that draws only
// the clear colour. Angles in radians; sizes in pixels.
#pragma once
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

class StandinDraw {
public:
    StandinDraw() = default;
    ~StandinDraw();
    StandinDraw(const StandinDraw&) = delete;
    StandinDraw& operator=(const StandinDraw&) = delete;

    // Builds the program from the shader file's text and the torus mesh. False on failure.
    bool init(std::string_view shader_source);
    bool is_ready() const { return program_ != 0; }
    // Clears the viewport and draws the torus turned by `angle` about two axes.
    void draw(glm::ivec2 viewport, float angle);

private:
    void release();

    unsigned program_ = 0;
    unsigned vao_ = 0;
    unsigned vbo_ = 0;
    unsigned ibo_ = 0;
    int index_count_ = 0;
    int u_mvp_ = -1;
    int u_model_ = -1;
    int u_light_dir_ = -1;
};
