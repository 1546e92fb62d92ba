// state_dump.h: the JSON snapshot a headless run writes at exit (--dump) and tests read.
// The engine fills "frames", "time", "window", "warnings" (every warning and error logged
// since the app started, in order) and "tree" (node paths); game areas add their own
// sections (screen state, run state, mode, visible texts) with add_section.
// The App creates the one StateDump in engine_services(). Main thread only.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/dict.h"

class App;

class StateDump {
public:
    // Fills `out` (an object) with the section's entries.
    using Section = std::function<void(Dict& out)>;

    StateDump();
    ~StateDump();
    StateDump(const StateDump&) = delete;
    StateDump& operator=(const StateDump&) = delete;

    // Adds a section under `name`; returns an id for remove_section. A later section of
    // the same name replaces the earlier one in the snapshot.
    int add_section(std::string_view name, Section section);
    void remove_section(int id);

    const std::vector<std::string>& get_warnings() const { return warnings_; }
    // The whole snapshot, keys sorted.
    Dict build(App& app) const;
    // Writes build() as 2-space JSON; false after a warning "StateDump: ..." on failure.
    bool write(App& app, const std::string& path) const;

private:
    struct Entry {
        int id;
        std::string name;
        Section fn;
    };
    std::vector<Entry> sections_;
    std::vector<std::string> warnings_;
    int next_id_ = 1;
    int watcher_ = 0;
};

// Writes a snapshot as 2-space JSON and a newline; false when the file cannot be written.
bool write_dump_text(const Dict& snapshot, const std::string& path);

