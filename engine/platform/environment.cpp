/*
 * Answers questions about the process from three sources: the C environment, read afresh on each
 * call, an argument list stored in one function-local static, and macros fixed at compile time.
 */
#include "engine/platform/environment.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::vector<std::string>& user_args() {
    static std::vector<std::string> args;
    return args;
}

}  // namespace

std::optional<std::string> Environment::get_env(std::string_view name) {
    // getenv("") and names with '=' or NUL are never a variable.
    if (name.empty() || name.find_first_of(std::string_view("=\0", 2)) != std::string_view::npos) return std::nullopt;
    // A string_view need not end in NUL, so getenv gets a std::string copy.
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    // Copied because a later change to the environment may overwrite getenv's buffer.
    return std::string(value);
}

std::string Environment::get_env_or(std::string_view name, std::string_view fallback) {
    std::optional<std::string> value = get_env(name);
    return value ? *value : std::string(fallback);
}

void Environment::set_user_args(std::vector<std::string> args) { user_args() = std::move(args); }

const std::vector<std::string>& Environment::get_user_args() { return user_args(); }

bool Environment::has_user_arg(std::string_view arg) {
    const auto& args = user_args();
    // Matches the whole argument: "--level" does not find "--level=2".
    return std::find(args.begin(), args.end(), arg) != args.end();
}

std::string Environment::get_os_name() {
#if defined(BURY_WEB)
    return "Web";
#elif defined(_WIN32)
    return "Windows";
#elif defined(__APPLE__)
    return "macOS";
#else
    return "Linux";
#endif
}

bool Environment::is_debug_build() {
#ifdef BURY_DEBUG_BUILD
    return true;
#else
    return false;
#endif
}
