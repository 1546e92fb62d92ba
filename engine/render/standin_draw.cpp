/*
 * Builds one GL program and one torus mesh, then draws the torus turned by an angle over a cleared
 * background. init() first frees what an earlier init() made, compiles both stages from one source
 * text, links them and uploads the mesh; draw() uses the GL names and index count it left.
 * program_ doubles as the ready flag: it is 0 before init() and after a failed one, and draw()
 * then stops after the clear.
 */
#include "engine/render/standin_draw.h"

#include <cmath>
#include <string>
#include <vector>

#include <GLES3/gl3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include "engine/core/log.h"

namespace {

// GLSL ES wants #version on the first line, so it is added here and `body` must not bring its own.
// The define picks the stage's half of the shared text. Returns 0 after logging a failure.
unsigned compile(GLenum stage, std::string_view define, std::string_view body) {
    const std::string text = "#version 300 es\n#define " + std::string(define) + "\n" + std::string(body);
    const char* src = text.c_str();
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &src, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed so the message is a valid empty string even if GL writes nothing.
        char info[1024] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        log_warning(str_printf("StandinDraw: %s stage does not compile: %s", std::string(define).c_str(), info));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Six floats, 24 bytes, in the order the attribute pointers in init() describe.
struct Vertex {
    float position[3];
    float normal[3];
};

// A torus around the y axis: `rings` steps around the big circle, `sides` around the tube.
void build_torus(float big_r, float small_r, int rings, int sides, std::vector<Vertex>& vertices,
                 std::vector<unsigned short>& indices) {
    // Both loops include the end step, so the seam's vertices are repeated and the indices need no
    // wrap-around. With 48 rings and 24 sides that is 49 × 25 = 1225 vertices, well inside 16-bit
    // indices.
    for (int i = 0; i <= rings; ++i) {
        const float u = static_cast<float>(i) / rings * 6.2831853f;
        for (int j = 0; j <= sides; ++j) {
            const float v = static_cast<float>(j) / sides * 6.2831853f;
            const glm::vec3 centre(std::cos(u) * big_r, 0.0f, std::sin(u) * big_r);
            // Unit length by construction, so it serves both as the normal and as the direction
            // from the tube's centre to its surface.
            const glm::vec3 n(std::cos(u) * std::cos(v), std::sin(v), std::sin(u) * std::cos(v));
            const glm::vec3 p = centre + n * small_r;
            vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}});
        }
    }
    const int row = sides + 1;
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < sides; ++j) {
            const auto a = static_cast<unsigned short>(i * row + j);
            const auto b = static_cast<unsigned short>((i + 1) * row + j);
            // With 24 sides a row is 25, so the first quad becomes 0, 25, 1 and 1, 25, 26. This
            // order is clockwise seen from outside the tube, matching glFrontFace(GL_CW) in
            // draw(); reversed, culling would show the inside.
            indices.insert(indices.end(), {a, b, static_cast<unsigned short>(a + 1)});
            indices.insert(indices.end(), {static_cast<unsigned short>(a + 1), b, static_cast<unsigned short>(b + 1)});
        }
    }
}

}  // namespace

StandinDraw::~StandinDraw() { release(); }

// Skips names that are 0 and zeroes the rest after deletion, so a repeated call, or destroying an
// object that never got through init(), makes no GL calls.
void StandinDraw::release() {
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
    ibo_ = vbo_ = vao_ = program_ = 0;
}

bool StandinDraw::init(std::string_view shader_source) {
    release();
    const GLuint vs = compile(GL_VERTEX_SHADER, "VERTEX", shader_source);
    // Not tried when the vertex stage failed, so a fault in the shared text is reported once.
    const GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, "FRAGMENT", shader_source) : 0;
    if (!vs || !fs) {
        // Only the vertex shader can exist here: a fragment shader is made only after it, and both
        // together would have passed the test.
        if (vs) glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    // Bindings take effect at link time, so they come before glLinkProgram; 0 and 1 are the
    // attribute indices used below.
    glBindAttribLocation(program_, 0, "a_position");
    glBindAttribLocation(program_, 1, "a_normal");
    glLinkProgram(program_);
    // Attached shaders are only marked for deletion and go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetProgramInfoLog(program_, sizeof info, nullptr, info);
        log_warning(str_printf("StandinDraw: the program does not link: %s", info));
        release();
        return false;
    }
    // A uniform the linker dropped gives -1, which the glUniform calls silently ignore.
    u_mvp_ = glGetUniformLocation(program_, "u_mvp");
    u_model_ = glGetUniformLocation(program_, "u_model");
    u_light_dir_ = glGetUniformLocation(program_, "u_light_dir");

    std::vector<Vertex> vertices;
    std::vector<unsigned short> indices;
    // The torus reaches 0.7 + 0.28 = 0.98 from its centre and has 48 × 24 × 6 = 6912 indices.
    build_torus(0.7f, 0.28f, 48, 24, vertices, indices);
    index_count_ = static_cast<int>(indices.size());
    glGenVertexArrays(1, &vao_);
    // Bound before the buffers because it records the index buffer and the attribute pointers;
    // draw() binds nothing else for the mesh.
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned short)),
                 indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    glBindVertexArray(0);
    return true;
}

void StandinDraw::draw(glm::ivec2 viewport, float angle) {
    glViewport(0, 0, viewport.x, viewport.y);
    glClearColor(0.53f, 0.72f, 0.86f, 1.0f);  // a summer sky
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Placed after the clear so a failed init() still gives a plain background; the size test also
    // avoids dividing by a zero height.
    if (!program_ || viewport.x <= 0 || viewport.y <= 0) return;
    const float aspect = static_cast<float>(viewport.x) / static_cast<float>(viewport.y);
    // The camera is about 3.2 from the torus, which therefore lies between 2.2 and 4.3 away,
    // inside the 0.1 to 20 range.
    const glm::mat4 proj = glm::perspective(glm::radians(50.0f), aspect, 0.1f, 20.0f);
    const glm::mat4 view = glm::lookAt(glm::vec3(0.0f, 0.4f, 3.2f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    glm::mat4 model = glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0.0f, 1.0f, 0.0f));
    // Multiplied on the right, so this tilt about x acts first and the turn about y second. It
    // swings between 0.6 and 1.2 radians.
    model = glm::rotate(model, 0.9f + 0.3f * std::sin(angle * 0.7f), glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::mat4 mvp = proj * view * model;
    const glm::vec3 light = glm::normalize(glm::vec3(0.4f, 0.9f, 0.5f));

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the engine's convention: front faces wind clockwise
    glUseProgram(program_);
    glUniformMatrix4fv(u_mvp_, 1, GL_FALSE, glm::value_ptr(mvp));
    glUniformMatrix4fv(u_model_, 1, GL_FALSE, glm::value_ptr(model));
    glUniform3f(u_light_dir_, light.x, light.y, light.z);
    glBindVertexArray(vao_);
    glDrawElements(GL_TRIANGLES, index_count_, GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    glUseProgram(0);
    // Culling and depth testing are switched off again for whatever draws next; the clockwise
    // front face setting stays.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}
