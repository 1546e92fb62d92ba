// shader_program.cpp: the shader source parser, includes, and two-half program builds.
#include "engine/render/internal/shader_program.h"


#include <cctype>
#include <cstdlib>

namespace {

constexpr GLenum completion_status = 0x91B1;  // GL_COMPLETION_STATUS_KHR

// Splits as std::getline does: no empty piece after a final separator.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find(sep, start);
        // The last piece runs to the end of the string, so "a\nb" gives "a" and "b", "a,,b" keeps
        // its empty middle piece, and an empty string gives no pieces at all.
        if (end == std::string::npos) end = s.size();
        out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The next whitespace-separated word from `pos` on, as `>>` reads it.
std::string next_word(const std::string& s, size_t* pos) {
    // Leaves `pos` just past the word, so calls can be chained along a line; at the end of the
    // text the word comes back empty.
    size_t a = *pos;
    while (a < s.size() && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    size_t b = a;
    while (b < s.size() && !std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    *pos = b;
    return s.substr(a, b - a);
}

// The '\r' lets sources with CRLF line ends match too. A newline is not trimmed, since callers
// have already split on it.
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// A type not listed here, such as int, becomes Other and is still recorded as a parameter, with
// 0.0f as its default.
ParamType type_of(const std::string& t) {
    if (t == "float") return ParamType::Float;
    if (t == "vec2") return ParamType::Vec2;
    if (t == "vec3") return ParamType::Vec3;
    if (t == "vec4") return ParamType::Vec4;
    if (t == "mat4") return ParamType::Mat4;
    if (t == "sampler2D") return ParamType::Sampler2D;
    return ParamType::Other;
}

// The numbers of "1.0", "vec3(0.2, 0.3, 0.4)" or "vec4(1.0)"; a single number fills all.
std::vector<float> numbers_of(const std::string& text) {
    std::vector<float> out;
    // With a parenthesis only the text between it and the first ')' counts. A bare " 1.0;" is
    // taken whole, and strtof stops at the semicolon.
    size_t i = text.find('(');
    std::string inner = i == std::string::npos ? text : text.substr(i + 1);
    const size_t close = inner.find(')');
    if (close != std::string::npos) inner = inner.substr(0, close);
    for (const std::string& item : split(inner, ',')) {
        char* end = nullptr;
        const std::string t = trim(item);
        const float v = std::strtof(t.c_str(), &end);
        // An item strtof cannot start on is dropped rather than read as 0, so "black" yields an
        // empty list.
        if (end != t.c_str()) out.push_back(v);
    }
    return out;
}

// The value returned has the C++ type that fits `type`. No numbers give zeros, one number fills
// the vector, and a short list is padded with 0: {1, 2} for a vec4 becomes (1, 2, 0, 0).
ShaderParamValue default_for(ParamType type, const std::vector<float>& n) {
    const auto at = [&](size_t k, float fallback) {
        if (n.empty()) return fallback;
        return n.size() == 1 ? n[0] : (k < n.size() ? n[k] : fallback);
    };
    switch (type) {
        case ParamType::Float: return at(0, 0.0f);
        case ParamType::Vec2: return glm::vec2(at(0, 0), at(1, 0));
        case ParamType::Vec3: return glm::vec3(at(0, 0), at(1, 0), at(2, 0));
        case ParamType::Vec4: return glm::vec4(at(0, 0), at(1, 0), at(2, 0), at(3, 0));
        // One number goes on the diagonal; any other count gives the identity matrix.
        case ParamType::Mat4: return glm::mat4(n.size() == 1 ? n[0] : 1.0f);
        case ParamType::Sampler2D: return TextureHandle{};  // white; "= black" is handled by the caller
        case ParamType::Other: break;
    }
    return 0.0f;
}

// Asks for no status, because that query would wait for the compiler. GL copies the text during
// glShaderSource, so `text` need not outlive the call.
GLuint start_compile(GLenum stage, const std::string& text) {
    const GLuint shader = glCreateShader(stage);
    const char* src = text.c_str();
    glShaderSource(shader, 1, &src, nullptr);
    glCompileShader(shader);
    return shader;
}

// Reading the status waits for the compile to end. `error` may be null and is written only on
// failure, with `stage` as its prefix.
bool compiled(GLuint shader, const char* stage, std::string* error) {
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
    if (error) *error = std::string(stage) + log;
    return false;
}

}  // namespace

// Each input line yields exactly one body line, so line numbers in driver messages still match the
// source. "uniform vec3 u_tint = vec3(0.2, 0.3, 0.4);" leaves "uniform vec3 u_tint ;" in the body
// and a Vec3 parameter holding those three numbers.
ParsedShaderSource parse_shader_source(const std::string& source) {
    ParsedShaderSource out;
    for (std::string line : split(source, '\n')) {
        const std::string t = trim(line);
        // The test uses the trimmed copy, so indented declarations count; a line that begins with
        // another qualifier passes through untouched.
        if (t.rfind("uniform ", 0) == 0) {
            // uniform <type> <name> [= <value>];  (one per line; precision words skipped)
            const std::string words = t.substr(8);
            size_t at = 0;
            std::string type = next_word(words, &at);
            if (type == "highp" || type == "mediump" || type == "lowp") type = next_word(words, &at);
            std::string name = next_word(words, &at);
            while (!name.empty() && (name.back() == ';')) name.pop_back();
            const size_t eq = t.find('=');
            std::vector<float> nums;
            if (eq != std::string::npos) {
                nums = numbers_of(t.substr(eq + 1));
                const size_t name_end = line.find('=');
                // The declaration's own semicolon went with the default, so one is put back.
                line = line.substr(0, name_end) + ";";
                // keep a trailing comment out: everything after '=' went
            }
            // Arrays stay in the body but get no entry in the parameter table.
            const size_t bracket = name.find('[');
            if (bracket == std::string::npos && !name.empty()) {
                ShaderParam p;
                p.name = name;
                p.type = type_of(type);
                p.default_value = default_for(p.type, nums);
                // A sampler defaults to white; "= black" asks for black (a float marks it).
                if (p.type == ParamType::Sampler2D && eq != std::string::npos &&
                    t.find("black", eq) != std::string::npos)
                    p.default_value = 0.0f;
                out.params.push_back(p);
            }
        }
        out.body += line;
        out.body += '\n';
    }
    return out;
}

namespace {

// Depth first: an included text is appended in full, its own includes expanded, before the next
// line of the includer. On failure `out` keeps what was appended so far, and `error` must not be
// null.
bool expand_into(const std::string& source, const ShaderFileReader& read, int depth, std::string* out,
                 std::string* error) {
    for (const std::string& line : split(source, '\n')) {
        const std::string t = trim(line);
        if (t.rfind("#include", 0) != 0) {
            *out += line;
            *out += '\n';
            continue;
        }
        const size_t open = t.find('"');
        // A missing opening quote carries npos over to `close`, so the one test below catches no
        // quotes, a single quote and an empty "" path.
        const size_t close = open == std::string::npos ? open : t.find('"', open + 1);
        if (close == std::string::npos || close == open + 1) {
            *error = "malformed include: " + t;
            return false;
        }
        const std::string path = t.substr(open + 1, close - open - 1);
        // The source itself is depth 0, so includes are followed from depths 0 to 3. This limit
        // also ends a file that includes itself.
        if (depth >= 4) {
            *error = "includes nest too deep at " + path;
            return false;
        }
        std::string text;
        if (!read(path, &text)) {
            *error = "cannot include " + path;
            return false;
        }
        if (!expand_into(text, read, depth + 1, out, error)) return false;
    }
    return true;
}

}  // namespace

bool expand_shader_includes(const std::string& source, const ShaderFileReader& read, std::string* out,
                            std::string* error) {
    // Cleared here and not in expand_into, whose recursive calls all append to the same string.
    out->clear();
    return expand_into(source, read, 0, out, error);
}

// The names are 0 when not held. The shader and pending names matter when the object goes between
// begin() and finish().
ShaderProgram::~ShaderProgram() {
    if (vs_) glDeleteShader(vs_);
    if (fs_) glDeleteShader(fs_);
    if (pending_) glDeleteProgram(pending_);
    if (program_) glDeleteProgram(program_);
}

void ShaderProgram::begin(const std::string& prelude, const ParsedShaderSource& source, const std::string& defines) {
    // A second call does nothing while a program is pending or built. After a failed finish() both
    // names are 0, so begin() can be called again.
    if (pending_ || program_) return;
    // GLSL ES wants #version on the very first line, so the defines come after it. Non-empty
    // `defines` and `prelude` must end in a newline, as a directive follows each directly.
    const std::string head = "#version 300 es\n" + defines;
    vs_ = start_compile(GL_VERTEX_SHADER, head + "#define VERTEX\n" + prelude + "#line 1\n" + source.body);
    fs_ = start_compile(GL_FRAGMENT_SHADER, head + "#define FRAGMENT\n" + prelude + "#line 1\n" + source.body);
    pending_ = glCreateProgram();
    glAttachShader(pending_, vs_);
    glAttachShader(pending_, fs_);
    glLinkProgram(pending_);
    params_ = source.params;
}

bool ShaderProgram::is_done(bool can_ask) const {
    if (!pending_ || !can_ask) return true;
    // Starts as true so that a query GL rejects, which leaves it unwritten, does not keep a caller
    // polling for ever.
    GLint done = GL_TRUE;
    glGetProgramiv(pending_, completion_status, &done);
    return done != GL_FALSE;
}

bool ShaderProgram::finish(std::string* error) {
    if (!pending_) return program_ != 0;
    const GLuint program = pending_;
    pending_ = 0;
    // One query on the way that succeeds; the stages are asked only to say what failed.
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        // Stops at the first stage that failed, so its log is the one reported; the link log is
        // read only when both stages compiled.
        if (compiled(vs_, "vertex: ", error) && compiled(fs_, "fragment: ", error)) {
            char log[2048] = {};
            glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
            if (error) *error = std::string("link: ") + log;
        }
    }
    // An attached shader is only marked for deletion, so detaching first lets GL free it now while
    // the program lives on.
    glDetachShader(program, vs_);
    glDetachShader(program, fs_);
    glDeleteShader(vs_);
    glDeleteShader(fs_);
    vs_ = fs_ = 0;
    if (!ok) {
        glDeleteProgram(program);
        params_.clear();
        return false;
    }
    program_ = program;
    int unit = 1;  // unit 0 is left for the server's own use
    // glUniform1i writes to the current program, so this must come before the sampler units are
    // set.
    glUseProgram(program_);
    for (ShaderParam& p : params_) {
        p.location = glGetUniformLocation(program_, p.name.c_str());
        if (p.type == ParamType::Sampler2D && p.location >= 0) {
            // Only samplers the linked program uses take a unit: with three declared and the
            // second dropped, the others get 1 and 2.
            p.sampler_unit = unit++;
            glUniform1i(p.location, p.sampler_unit);
        }
    }
    // Same length and order as params_, with no value yet, so nothing counts as already sent to
    // the new program.
    sent_params.assign(params_.size(), std::nullopt);
    model_location = glGetUniformLocation(program_, "u_model");
    fog_location = glGetUniformLocation(program_, "u_fog_enabled");
    alpha_location = glGetUniformLocation(program_, "u_instance_alpha");
    const GLuint block = glGetUniformBlockIndex(program_, "BuryFrame");
    // A program that does not use the block has no index to bind, and passing the invalid one
    // would raise a GL error.
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(program_, block, frame_block_binding);
    glUseProgram(0);  // a program left current outlives its delete
    return true;
}

// The pointer goes into params_, so it is valid only until begin() replaces the table, a failed
// finish() clears it or the program is destroyed.
const ShaderParam* ShaderProgram::find_param(const std::string& name) const {
    for (const ShaderParam& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}
