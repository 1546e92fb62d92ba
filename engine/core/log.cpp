/*
 * Sends each log line to the terminal and then to the registered watchers, through one emit over
 * one shared state. Quiet mode cuts off only the terminal, which lets LogCapture, itself a
 * watcher, collect lines while nothing is printed. The id given at registration is what removal
 * later matches.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <utility>

namespace {

struct WatcherEntry {
    int id;
    LogWatcher fn;
};

struct LogState {
    std::vector<WatcherEntry> watchers;
    int next_id = 1;
    bool quiet = false;
};

LogState& state() {
    // Built on first use, so a static constructor elsewhere can already log.
    static LogState s;
    return s;
}

void emit(LogLevel level, std::string_view text) {
    LogState& s = state();
    if (!s.quiet) {
        FILE* out = level == LogLevel::Print ? stdout : stderr;
        const char* prefix = level == LogLevel::Warning ? "WARNING: " : level == LogLevel::Error ? "ERROR: " : "";
        std::fprintf(out, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
        std::fflush(out);
    }
    for (const WatcherEntry& w : s.watchers) w.fn(level, text);
}

}  // namespace

void log_print(std::string_view text) { emit(LogLevel::Print, text); }
void log_warning(std::string_view text) { emit(LogLevel::Warning, text); }
void log_error(std::string_view text) { emit(LogLevel::Error, text); }

std::string str_vprintf(const char* format, va_list args) {
    // Measuring consumes the argument list, so the first pass works on a copy and the second on
    // args.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    // For "%d" with 42, n is 2: the size passed is 3 and the closing zero lands on the string's
    // own terminator.
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

std::string str_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = str_vprintf(format, args);
    va_end(args);
    return out;
}

int add_log_watcher(LogWatcher watcher) {
    LogState& s = state();
    const int id = s.next_id++;
    s.watchers.push_back({id, std::move(watcher)});
    return id;
}

void remove_log_watcher(int id) {
    auto& w = state().watchers;
    std::erase_if(w, [id](const WatcherEntry& e) { return e.id == id; });
}

void set_log_quiet(bool quiet) { state().quiet = quiet; }

// The old mode is saved before any change so the destructor can put it back; nested captures must
// therefore end in reverse order.
LogCapture::LogCapture(bool quiet) : was_quiet_(state().quiet) {
    if (quiet) set_log_quiet(true);
    id_ = add_log_watcher([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}

LogCapture::~LogCapture() {
    remove_log_watcher(id_);
    set_log_quiet(was_quiet_);
}

std::vector<std::string> LogCapture::warnings() const {
    std::vector<std::string> out;
    for (const Line& l : lines_)
        if (l.level != LogLevel::Print) out.push_back(l.text);
    return out;
}

// Counts lines, not hits: a line holding needle twice adds one.
int LogCapture::count_containing(std::string_view needle) const {
    int n = 0;
    for (const Line& l : lines_)
        if (l.level != LogLevel::Print && l.text.find(needle) != std::string::npos) ++n;
    return n;
}
