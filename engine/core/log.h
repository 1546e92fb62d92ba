// log.h: the game's log. Plain prints, and warnings or errors whose text begins with the
// class that reports them ("TextureCache: cannot read 'crate.png'").
// Lines go to stderr (prints to stdout) and to every registered watcher, in registration
// order; the headless dump and tests use a watcher to collect warnings. Main thread only.
#pragma once
#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Print, Warning, Error };

void log_print(std::string_view text);
void log_warning(std::string_view text);
void log_error(std::string_view text);

// printf-style text for log lines and labels (std::format is not on every target).
std::string str_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string str_vprintf(const char* format, va_list args);

using LogWatcher = std::function<void(LogLevel, std::string_view)>;
// Returns an id for remove_log_watcher; a watcher must not add or remove watchers.
int add_log_watcher(LogWatcher watcher);
void remove_log_watcher(int id);
// Quiet mode keeps lines off the terminal (watchers still see them); tests of fallbacks use it.
void set_log_quiet(bool quiet);

// Collects every line logged while it lives; for tests and the headless dump.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    std::vector<std::string> warnings() const;  // warnings and errors, in order
    // How many warning or error lines contain `needle`.
    int count_containing(std::string_view needle) const;
    void clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    int id_ = 0;
    bool was_quiet_ = false;
};
