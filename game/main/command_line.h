// command_line.h: the game's own command-line flags (what the driver leaves as user
// arguments): the usage text of --help and the check that refuses a flag nobody reads.
// A word that does not start with '-' (a flag's value, a script file's name) and a lone "--"
// are always accepted; so is a negative number. A new flag of the game goes into the table
// in command_line.cpp, or the binary refuses it. Main thread only.
#pragma once
#include <optional>
#include <string>
#include <vector>

class CommandLine {
public:
    CommandLine() = delete;
    // True when the arguments ask for the usage text (--help or -h).
    static bool wants_help(const std::vector<std::string>& args);
    // The whole usage text: the driver's flags, then the game's.
    static std::string usage();
    // The first user argument that looks like a flag the game does not know, or nullopt.
    static std::optional<std::string> unknown_flag(const std::vector<std::string>& user_args);
};
