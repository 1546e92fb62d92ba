// shader_program.h: one GLSL ES 3.00 program built from the prelude and a two-stage source,
// with its parameter table (declared uniforms, their types, defaults and locations).
// Main thread, GL context current. A program that fails to compile or link is not valid.
#pragma once
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/internal/gl.h"
#include "engine/render/render_types.h"

enum class ParamType { Float, Vec2, Vec3, Vec4, Mat4, Sampler2D, Other };

struct ShaderParam {
    std::string name;
    ParamType type = ParamType::Other;
    ShaderParamValue default_value = 0.0f;  // samplers: a TextureHandle (white) or 0.0f (black)
    GLint location = -1;  // -1 when the compiler dropped it
    int sampler_unit = -1;
};

// The parameters a source declares, with their defaults, and the source with the defaults
// stripped (GLSL ES forbids uniform initialisers). Pure text work; no GL.
struct ParsedShaderSource {
    std::string body;
    std::vector<ShaderParam> params;
};
ParsedShaderSource parse_shader_source(const std::string& source);

// Replaces every line `#include "shaders/name.glsl"` with that file's text as `read` gives it,
// so sibling shaders can share one body. Included files may include others, four deep at most.
// False, with the reason in `error`, for a missing file or a malformed or too deep include.
using ShaderFileReader = std::function<bool(const std::string& path, std::string* text)>;
bool expand_shader_includes(const std::string& source, const ShaderFileReader& read, std::string* out,
                            std::string* error);

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // `label` names the program in warnings; `defines` go after the version line.
    bool build(const std::string& label, const std::string& prelude, const ParsedShaderSource& source,
               const std::string& defines, std::string* error);
    bool is_valid() const { return program_ != 0; }
    GLuint gl_name() const { return program_; }
    GLint location(const char* builtin_name) const;  // cached lookup of a built-in uniform
    const std::vector<ShaderParam>& params() const { return params_; }
    const ShaderParam* find_param(const std::string& name) const;

    uint64_t frame_stamp = 0;  // the frame whose per-frame uniforms are set

private:
    GLuint program_ = 0;
    std::vector<ShaderParam> params_;
    mutable std::unordered_map<std::string, GLint> builtin_locations_;
};
