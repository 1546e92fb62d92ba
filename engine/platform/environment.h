// environment.h: what the process knows about itself: environment variables, the command-line
// user arguments (those after the engine's own flags), the OS name and whether this is a
// debug build. The app hands over the user arguments once at start. Main thread only.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Environment {
public:
    // nullopt when the variable is not set (set to "" gives "").
    static std::optional<std::string> get_env(std::string_view name);
    // The value, or `fallback` when it is not set.
    static std::string get_env_or(std::string_view name, std::string_view fallback = "");

    // The app calls this once with the arguments its own flag parser did not take.
    static void set_user_args(std::vector<std::string> args);
    static const std::vector<std::string>& get_user_args();
    static bool has_user_arg(std::string_view arg);

    // "Linux", "Web", "Windows" or "macOS".
    static std::string get_os_name();
    // True in the debug preset's build.
    static bool is_debug_build();
};
