// headless_driver.h: `buryanoboy --headless`: the real game without a window, at a fixed
// delta, with scripted input, frame grabs and a JSON dump at exit.
//   --frames N          frames to run (default 60)
//   --delta S           seconds a frame (default 1/60; 0 < S <= 1)
//   --user-dir DIR      the user data folder
//   --res DIR           the resource root (see engine/resources/resources.h)
//   --input FILE        an input script (input_script.h); a malformed line exits with 2
//   --grab FRAME:PATH   after drawing frame FRAME (1..N), write it to PATH as PNG; repeatable
//   --dump PATH         the state dump (state_dump.h) as JSON at exit
//   --date ISO          the simulated clock's start, e.g. 1985-06-01T09:00:00Z (the default)
//   --size WxH          the viewport (default 960x540)
//   --audio null        the silent sink plays as a device would: the game's sound is mixed
//                       (bus peaks in the dump) though nothing is heard; also in a window
//   --count FROM:TO     run under callgrind with --instr-atstart=no: instruments frames FROM..TO
//                       only (tools/bench/frame_callgrind.py); nothing outside valgrind
//   --draw-from N       with a grab, frames before N are run but not drawn (so a counted span
//                       late in a day is reached without drawing every frame before it)
// Exit codes: 0 done, 1 the app could not start or a file could not be written, 2 bad
// arguments or input script. Other arguments are left for the game (user arguments).
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

class Node;

struct DriverOptions {
    bool headless = false;
    int frames = 60;
    double delta = 1.0 / 60.0;
    std::string user_dir;
    std::string res_dir;
    std::string input_file;
    std::vector<std::pair<int, std::string>> grabs;  // frame, PNG path
    std::string dump_path;
    double start_unix = 0.0;  // set from --date or its default
    glm::ivec2 size{960, 540};
    bool audio_null = false;  // --audio null
    int count_from = 0, count_to = 0;  // --count; 0: none
    int draw_from = 0;                 // --draw-from; 0: every frame drawn
    std::vector<std::string> user_args;  // everything the driver did not take
};

struct DriverArgs {
    DriverOptions options;
    std::string error;  // non-empty: the arguments were wrong (exit code 2)
};

// Parses the command line after the program name.
DriverArgs parse_driver_args(const std::vector<std::string>& args);

// The driver's flags, one "  --flag VALUE   what it does" line each, for --help.
const char* driver_usage();

// Runs the headless game; returns the process's exit code.
int run_headless(const DriverOptions& options, const std::function<std::unique_ptr<Node>()>& main_scene);
