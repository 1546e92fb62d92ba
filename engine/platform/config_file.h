// config_file.h: a small INI-style settings file ([section] then key=value lines), such as
// telemetry.cfg in the user folder.
// Sections and keys keep the order they were first seen or set, so a writer that loads the
// file, changes its own keys and saves it leaves every other entry as it was.
// Values are text; the typed getters parse them and fall back to the given default when the
// key is missing or the text is not of that type. Text values that would not survive a round
// trip (edge spaces, quotes, line breaks, ';' or '#') are written quoted with \-escapes.
// Loading tolerates garbage: a line that is neither a section, a key=value pair, a comment
// (';' or '#') nor blank is skipped, with one warning "ConfigFile: ..." per load.
// Left out: nested sections, arrays, keys spanning lines.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class UserFiles;

class ConfigFile {
public:
    // Replaces the contents with the parsed text; `origin` names the file in the warning.
    void parse(std::string_view text, std::string_view origin = "text");
    std::string to_text() const;

    // Loads `name` from the user folder. False (and an empty config) when the file is missing
    // or unreadable; a file with bad lines still loads what it can and returns true.
    bool load(UserFiles& files, std::string_view name);
    // Atomic write through the user folder.
    bool save(UserFiles& files, std::string_view name) const;

    bool has_section(std::string_view section) const;
    bool has_key(std::string_view section, std::string_view key) const;
    std::vector<std::string> get_sections() const;
    std::vector<std::string> get_keys(std::string_view section) const;

    std::optional<std::string> get_value(std::string_view section, std::string_view key) const;
    std::string get_string(std::string_view section, std::string_view key, std::string_view fallback = "") const;
    // Whole numbers; a real text is truncated toward zero and clamped to the int64 range.
    int64_t get_int(std::string_view section, std::string_view key, int64_t fallback = 0) const;
    double get_real(std::string_view section, std::string_view key, double fallback = 0.0) const;
    // true/false, 1/0, yes/no, on/off in any case.
    bool get_bool(std::string_view section, std::string_view key, bool fallback = false) const;

    // False (with a warning) when the section or key name could not be written back: empty,
    // or holding ']', '=', a line break, or a leading ';', '#' or '['.
    bool set_string(std::string_view section, std::string_view key, std::string_view value);
    bool set_int(std::string_view section, std::string_view key, int64_t value);
    bool set_real(std::string_view section, std::string_view key, double value);
    bool set_bool(std::string_view section, std::string_view key, bool value);
    void erase_key(std::string_view section, std::string_view key);
    void erase_section(std::string_view section);
    void clear() { sections_.clear(); }

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    const Section* find_section(std::string_view name) const;
    Section& section_for(std::string_view name);
    bool set_raw(std::string_view section, std::string_view key, std::string value);

    std::vector<Section> sections_;  // a section named "" holds keys above the first header
};
