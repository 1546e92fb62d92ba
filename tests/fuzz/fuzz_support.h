// fuzz_support.h: what every fuzz target shares. Logging is quieted once (a warning per bad
// input would drown the run and slow it tenfold); sanitizers still report on stderr.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"

inline void fuzz_quiet() {
    static const bool once = [] {
        set_log_quiet(true);
        return true;
    }();
    (void)once;
}

inline std::string_view fuzz_text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}
