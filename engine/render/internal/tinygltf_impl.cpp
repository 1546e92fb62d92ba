// The one translation unit holding tinygltf's implementation (slow to build under em++).
// Images are never decoded here: models carry colours, not textures.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE

#ifdef __EMSCRIPTEN__
// In the browser models come from memory, and tinygltf's messages are built in a plain
// string: a std::stringstream alone links all of libc++'s locales into the wasm.
#define TINYGLTF_NO_FS
#include <fstream>  // the writers, never linked
#include <sstream>
#include <string>
#include <type_traits>

namespace std {
struct gltf_message_text {
    std::string text;
    std::string str() const { return text; }
    gltf_message_text& operator<<(const std::string& s) { text += s; return *this; }
    gltf_message_text& operator<<(const char* s) { text += s; return *this; }
    gltf_message_text& operator<<(char c) { text += c; return *this; }
    template <typename T, typename = std::enable_if_t<std::is_arithmetic_v<T>>>
    gltf_message_text& operator<<(T v) { text += std::to_string(v); return *this; }
    gltf_message_text& operator<<(std::ostream& (*)(std::ostream&)) { text += '\n'; return *this; }
};
}  // namespace std
#define stringstream gltf_message_text
#endif

#include <tiny_gltf.h>

#ifdef __EMSCRIPTEN__
// The loader's default file callbacks: models are read from memory, so files are never there.
namespace tinygltf {
bool FileExists(const std::string&, void*) { return false; }
std::string ExpandFilePath(const std::string& path, void*) { return path; }
bool ReadWholeFile(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err) *err += "File read error : " + path + "\n";
    return false;
}
bool WriteWholeFile(std::string* err, const std::string& path, const std::vector<unsigned char>&, void*) {
    if (err) *err += "File write error : " + path + "\n";
    return false;
}
}  // namespace tinygltf
#endif
