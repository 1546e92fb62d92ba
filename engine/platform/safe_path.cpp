/*
 * Judges a name by its text alone, in one pass, and makes names printable for logs.
 */
#include "engine/platform/safe_path.h"

namespace {

constexpr size_t max_path_length = 1024;
constexpr size_t max_printed_length = 120;

}  // namespace

bool is_safe_relative_path(std::string_view path, bool allow_folders) {
    if (path.empty() || path.size() > max_path_length || path.front() == '/') return false;
    size_t part_start = 0;
    // Runs one step past the end so that the last part is checked too: for "a/..", i = 4 tests
    // ".." and refuses it. A trailing '/' leaves an empty part and fails as well.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size()) {
            // Where char is signed, UTF-8 bytes would otherwise be negative and count as control
            // characters.
            const unsigned char c = static_cast<unsigned char>(path[i]);
            if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') return false;
            if (c != '/') continue;
            if (!allow_folders) return false;
        }
        const std::string_view part = path.substr(part_start, i - part_start);
        if (part.empty() || part == "." || part == "..") return false;
        part_start = i + 1;
    }
    return true;
}

std::string printable_path(std::string_view path) {
    std::string out;
    for (char ch : path.substr(0, max_printed_length)) {
        const unsigned char c = static_cast<unsigned char>(ch);
        out += (c < 0x20 || c == 0x7f) ? '?' : ch;
    }
    if (path.size() > max_printed_length) out += "...";
    return out;
}
