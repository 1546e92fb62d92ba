// shader_program.h: one GLSL ES 3.00 program built from the prelude and a two-stage source,
// with its parameter table (declared uniforms, their types, defaults and locations).
// Main thread, GL context current. A program that fails to compile or link is not valid.
// The per-frame built-ins (view, projection, camera, light, fog, time, sky) come in the
// uniform block BuryFrame, bound to frame_block_binding.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/internal/gl.h"
#include "engine/render/render_types.h"

constexpr GLuint frame_block_binding = 0;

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

// Built in two halves so a driver can compile in the background: begin() hands the sources
// over and links without asking how it went; finish() asks (blocking until the driver is done)
// and reads the locations. A program is usable only after a finish() that returned true.
class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // `defines` go after the version line.
    void begin(const std::string& prelude, const ParsedShaderSource& source, const std::string& defines);
    // True when finish() would not wait: the driver reports the link complete
    // (KHR_parallel_shader_compile, asked only when `can_ask`), or there is nothing pending.
    bool is_done(bool can_ask) const;
    // False, with "vertex: ...", "fragment: ..." or "link: ..." in `error`, when it failed.
    bool finish(std::string* error);
    bool build(const std::string& prelude, const ParsedShaderSource& source, const std::string& defines,
               std::string* error) {
        begin(prelude, source, defines);
        return finish(error);
    }
    bool is_pending() const { return pending_ != 0; }
    bool is_valid() const { return program_ != 0; }
    GLuint gl_name() const { return program_; }
    const std::vector<ShaderParam>& params() const { return params_; }
    const ShaderParam* find_param(const std::string& name) const;

    // Built-in per-draw uniforms (-1 when the program does not use them) and what each was last
    // given, so a draw sends only what differs.
    GLint model_location = -1, fog_location = -1, alpha_location = -1;
    glm::mat4 sent_model{0.0f};
    float sent_fog = -1.0f, sent_alpha = -1.0f;
    // What each parameter (params() order) was last given; valueless until first sent.
    std::vector<std::optional<ShaderParamValue>> sent_params;
    // The global parameters' locations by name (-1: not used), and the version of the globals
    // last sent.
    std::unordered_map<std::string, GLint> global_locations;
    uint64_t globals_sent = 0;

private:
    GLuint pending_ = 0, vs_ = 0, fs_ = 0;
    GLuint program_ = 0;
    std::vector<ShaderParam> params_;
};
