// Shader includes: bodies shared between sibling programs, and the ways an include goes wrong.
#include <map>

#include <gtest/gtest.h>

#include "engine/render/internal/shader_program.h"

namespace {

// Runs small shader sources through expand_shader_includes and checks either the whole expanded
// text or a part of the error. Included bodies come from this table through read, so a case can
// name only these paths or fail. The loop entry includes itself, so its expansion can end only by
// a limit on depth.
const std::map<std::string, std::string> files = {
    {"shaders/body.glsl", "float body() { return 1.0; }\n"},
    {"shaders/outer.glsl", "#include \"shaders/body.glsl\"\nfloat outer() { return body(); }\n"},
    {"shaders/loop.glsl", "#include \"shaders/loop.glsl\"\n"},
};

// Returns false for a path the table lacks and leaves text untouched; the none.glsl case needs
// that to get its error.
bool read(const std::string& path, std::string* text) {
    auto it = files.find(path);
    if (it == files.end()) return false;
    *text = it->second;
    return true;
}

TEST(ShaderIncludes, ExpandInPlaceOrFailWithTheReason) {
    struct Case {
        const char* source;
        bool ok;
        const char* expect;  // the whole output, or a part of the error
    };
    // In the second case the two spaces before the directive vanish and the last line gains the
    // newline it lacked.
    const Case cases[] = {
        {"uniform float a = 1.0;\nvoid main() {}\n", true, "uniform float a = 1.0;\nvoid main() {}\n"},
        {"#define X 1\n  #include \"shaders/body.glsl\"\nvoid main() {}", true,
         "#define X 1\nfloat body() { return 1.0; }\nvoid main() {}\n"},
        {"#include \"shaders/outer.glsl\"", true, "float body() { return 1.0; }\nfloat outer() { return body(); }\n"},
        {"#include \"shaders/none.glsl\"\n", false, "cannot include shaders/none.glsl"},
        {"#include shaders/body.glsl\n", false, "malformed include"},
        {"#include \"\"\n", false, "malformed include"},
        {"#include \"shaders/loop.glsl\"\n", false, "too deep"},
    };
    for (const Case& c : cases) {
        std::string out, error;
        EXPECT_EQ(expand_shader_includes(c.source, read, &out, &error), c.ok) << c.source;
        if (c.ok)
            EXPECT_EQ(out, c.expect) << c.source;
        else
            EXPECT_NE(error.find(c.expect), std::string::npos) << c.source << " -> " << error;
    }
}

}  // namespace
