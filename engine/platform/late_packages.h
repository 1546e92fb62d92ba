// late_packages.h: the resources that come after start. The browser page preloads a small
// core; the rest comes in one package fetched in the background once the game asks for it
// (at the title). The core holds the package's index, packages/later.json:
//   {"data": "buryanoboy.later.data", "bytes": N, "files": [["audio/vo/x.ogg", start, end], ...]}
// start_up() marks its files pending in Resources, so a sound or picture asked for before the
// package is in is missing without a warning (the caller's fallback shows); when the bytes are
// in, the page writes the files under the resource root (each sharing the package's one buffer)
// and Resources finds them. A failed fetch leaves them missing as a missing file is.
// Without an index (the desktop, a page that preloads everything) every state is In and
// fetch() does nothing. The dump's section "packages" (browser only) holds state, bytes,
// received, files and the seconds from fetch() to in. Main thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LatePackages {
public:
    enum class State { In, Waiting, Loading, Failed };
    static constexpr const char* INDEX_PATH = "packages/later.json";

    struct Index {
        std::string data;  // the package's URL, relative to the page
        int64_t bytes = 0;
        std::vector<std::string> files;  // resource paths; unsafe or malformed entries dropped
    };
    // nullopt (one warning "LatePackages: ...") when `text` is not such an index.
    static std::optional<Index> parse_index(std::string_view text);

    // Reads the index from the resources and marks its files pending; adds the dump section.
    // Called once when the engine's services start.
    static void start_up();
    // Starts the fetch once; later calls do nothing.
    static void fetch();

    static State get_state();
    static const char* state_name(State s);  // "in", "waiting", "loading", "failed"
    static int64_t get_received();
    static int64_t get_bytes();
};
