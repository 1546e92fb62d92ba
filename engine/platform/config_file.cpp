/*
 * Keeps an INI-like text as an ordered list of sections, each an ordered list of key and value
 * strings, and converts it to and from user files. parse() and the typed setters store through
 * set_raw(), which checks names and keeps keys unique within a section; the typed getters read
 * through get_value() and convert on each call. quote() and unquote() are a pair, as are to_text()
 * and parse(): a change to one side needs the matching change on the other, or saved values read
 * back differently. Comments and spacing are not stored, so loading and then saving drops them.
 */
#include "engine/platform/config_file.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/platform/user_files.h"

namespace {

// '\r' counts as a space, so files with CRLF line ends parse like LF ones. '\n' is absent because
// parse() has already split on it.
std::string_view trim(std::string_view text) {
    const char* spaces = " \t\r\f\v";
    const size_t first = text.find_first_not_of(spaces);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(spaces);
    return text.substr(first, last - first + 1);
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Tells whether a bare value would be changed or misread by unquote(), which trims the ends and
// treats quotes as delimiters. An empty value needs no quotes: "key=" reads back as "".
bool needs_quotes(std::string_view value) {
    if (value.empty()) return false;
    if (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' || value.back() == '\t') return true;
    for (char c : value)
        if (c == '"' || c == '\\' || c == ';' || c == '#' || static_cast<unsigned char>(c) < 0x20) return true;
    return false;
}

std::string quote(std::string_view value) {
    std::string out = "\"";
    for (char c : value) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                // The cast matters where char is signed: UTF-8 bytes would be negative there and
                // be escaped as control characters. A tab becomes \x09.
                if (static_cast<unsigned char>(c) < 0x20) out += str_printf("\\x%02x", static_cast<unsigned char>(c));
                else out += c;
        }
    }
    return out + "\"";
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A value as written: "quoted" with escapes, else the trimmed text.
std::string unquote(std::string_view raw) {
    raw = trim(raw);
    // Quotes count only as a pair around the whole value; otherwise they stay in the text, as in
    // "abc without its closing quote.
    if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return std::string(raw);
    std::string out;
    for (size_t i = 1; i + 1 < raw.size(); ++i) {
        char c = raw[i];
        // The bound keeps an escape from swallowing the closing quote: in "a\" the backslash is
        // the last character inside, so it stays a backslash.
        if (c == '\\' && i + 2 < raw.size()) {
            c = raw[++i];
            if (c == 'n') {
                c = '\n';
            } else if (c == 'r') {
                c = '\r';
            } else if (c == 'x' && i + 3 < raw.size() && hex_digit(raw[i + 1]) >= 0 && hex_digit(raw[i + 2]) >= 0) {
                // For \x41 this gives 4 * 16 + 1 = 65, 'A'. An escape that matches no case loses
                // its backslash and keeps the character after it.
                c = static_cast<char>(hex_digit(raw[i + 1]) * 16 + hex_digit(raw[i + 2]));
                i += 2;
            }
        }
        out += c;
    }
    return out;
}

// Accepts only names that come back unchanged from a written file: no outer spaces to be trimmed,
// no '=' to split a key early, no first character that turns the line into a comment or a header.
// The empty name is allowed for a section, where it means the keys above the first header.
bool is_writable_name(std::string_view name, bool is_section) {
    if (name.empty() && !is_section) return false;
    if (trim(name) != name) return false;
    if (!name.empty() && (name.front() == ';' || name.front() == '#' || name.front() == '[')) return false;
    for (char c : name)
        if (c == ']' || c == '=' || c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

// Replaces the whole content. Repeated headers merge into one section, and a repeated key keeps
// its first place but takes the last value.
void ConfigFile::parse(std::string_view text, std::string_view origin) {
    sections_.clear();
    std::string current;
    int bad_lines = 0, first_bad = 0, line_number = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++line_number;
        // Comments are recognised only at the start of a line: "a=1 ; note" stores the value "1 ;
        // note".
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        bool good = false;
        if (line.front() == '[') {
            if (line.back() == ']') {
                // The length cannot underflow, since a lone "[" does not end in ']'. "[]" gives
                // the empty name and so returns to the unnamed section.
                const std::string_view name = trim(line.substr(1, line.size() - 2));
                if (is_writable_name(name, true)) {
                    current = std::string(name);
                    // Creates the section even if no key follows, so an empty one survives a save.
                    section_for(current);
                    good = true;
                }
            }
        } else if (const size_t eq = line.find('='); eq != std::string_view::npos) {
            const std::string_view key = trim(line.substr(0, eq));
            // Checked here although set_raw() checks too, so that a bad key is counted in the
            // single warning below and does not log one of its own.
            if (is_writable_name(key, false)) {
                set_raw(current, key, unquote(line.substr(eq + 1)));
                good = true;
            }
        }
        if (!good && bad_lines++ == 0) first_bad = line_number;
    }
    if (bad_lines > 0)
        log_warning(str_printf("ConfigFile: skipped %d bad line(s) in %.*s (first: line %d)", bad_lines,
                               static_cast<int>(origin.size()), origin.data(), first_bad));
}

std::string ConfigFile::to_text() const {
    std::string out;
    for (const Section& section : sections_) {
        // The unnamed section has no header to write, and section_for() keeps it first; written
        // later, its keys would be read as part of the section before it.
        if (section.name.empty() && section.entries.empty()) continue;
        if (!section.name.empty()) {
            if (!out.empty()) out += "\n";
            out += "[" + section.name + "]\n";
        }
        for (const auto& [key, value] : section.entries)
            out += key + "=" + (needs_quotes(value) ? quote(value) : value) + "\n";
    }
    return out;
}

bool ConfigFile::load(UserFiles& files, std::string_view name) {
    const std::optional<std::string> text = files.read(name);
    if (!text) {
        // A failed read also empties the object, so values from an earlier load do not linger. Bad
        // lines, by contrast, still count as a successful load.
        sections_.clear();
        return false;
    }
    parse(*text, name);
    return true;
}

bool ConfigFile::save(UserFiles& files, std::string_view name) const { return files.write(name, to_text()); }

const ConfigFile::Section* ConfigFile::find_section(std::string_view name) const {
    for (const Section& section : sections_)
        if (section.name == name) return &section;
    return nullptr;
}

// Finds the section or creates it; new named sections go to the end, so the file keeps its order.
ConfigFile::Section& ConfigFile::section_for(std::string_view name) {
    for (Section& section : sections_)
        if (section.name == name) return section;
    // Keys above the first header must stay above it when written back.
    if (name.empty()) return *sections_.insert(sections_.begin(), Section{std::string(name), {}});
    sections_.push_back(Section{std::string(name), {}});
    return sections_.back();
}

bool ConfigFile::has_section(std::string_view section) const { return find_section(section) != nullptr; }

bool ConfigFile::has_key(std::string_view section, std::string_view key) const {
    return get_value(section, key).has_value();
}

std::vector<std::string> ConfigFile::get_sections() const {
    std::vector<std::string> names;
    for (const Section& section : sections_) names.push_back(section.name);
    return names;
}

std::vector<std::string> ConfigFile::get_keys(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section* found = find_section(section))
        for (const auto& entry : found->entries) keys.push_back(entry.first);
    return keys;
}

std::optional<std::string> ConfigFile::get_value(std::string_view section, std::string_view key) const {
    if (const Section* found = find_section(section))
        for (const auto& entry : found->entries)
            if (entry.first == key) return entry.second;
    return std::nullopt;
}

std::string ConfigFile::get_string(std::string_view section, std::string_view key, std::string_view fallback) const {
    std::optional<std::string> value = get_value(section, key);
    return value ? *value : std::string(fallback);
}

int64_t ConfigFile::get_int(std::string_view section, std::string_view key, int64_t fallback) const {
    const std::optional<std::string> value = get_value(section, key);
    // An empty value must be caught here: strtod() would stop at once on the terminator, which
    // looks like a complete number 0.
    if (!value || value->empty()) return fallback;
    const char* begin = value->c_str();
    char* end = nullptr;
    // strtoll() sets errno on overflow but does not clear it on success, so an old error would
    // look like a new one.
    errno = 0;
    // Whole numbers are tried first because a double is exact only up to 2^53. What is left, such
    // as "1.5e3" or an integer too large, goes through strtod(): "2.9" gives 2, "-2.9" gives -2,
    // and "12px" gives the fallback.
    const long long whole = std::strtoll(begin, &end, 10);
    if (*end == '\0' && errno == 0) return whole;
    const double real = std::strtod(begin, &end);
    if (*end != '\0' || std::isnan(real)) return fallback;
    // The limit is 2^63, the first double above INT64_MAX; casting it or anything larger would be
    // undefined. "99999999999999999999" is therefore clamped to INT64_MAX.
    if (real >= 9.2233720368547758e18) return INT64_MAX;
    if (real <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(real);
}

double ConfigFile::get_real(std::string_view section, std::string_view key, double fallback) const {
    const std::optional<std::string> value = get_value(section, key);
    if (!value || value->empty()) return fallback;
    char* end = nullptr;
    const double real = std::strtod(value->c_str(), &end);
    // Unlike get_int(), an overflow is not clamped: "1e400" becomes infinity and gives the
    // fallback.
    if (*end != '\0' || !std::isfinite(real)) return fallback;
    return real;
}

// Letter case is ignored, and any other text, such as "" or "2", gives the fallback.
bool ConfigFile::get_bool(std::string_view section, std::string_view key, bool fallback) const {
    const std::optional<std::string> value = get_value(section, key);
    if (!value) return fallback;
    const std::string text = lower(*value);
    if (text == "true" || text == "1" || text == "yes" || text == "on") return true;
    if (text == "false" || text == "0" || text == "no" || text == "off") return false;
    return fallback;
}

// The one place that stores a value. Only the names are checked, since to_text() can quote
// whatever the value holds. An existing key is changed in place and keeps its position.
bool ConfigFile::set_raw(std::string_view section, std::string_view key, std::string value) {
    if (!is_writable_name(section, true) || !is_writable_name(key, false)) {
        log_warning(str_printf("ConfigFile: refused the key [%.*s] '%.*s'", static_cast<int>(section.size()),
                               section.data(), static_cast<int>(key.size()), key.data()));
        return false;
    }
    Section& target = section_for(section);
    for (auto& entry : target.entries)
        if (entry.first == key) {
            entry.second = std::move(value);
            return true;
        }
    target.entries.emplace_back(std::string(key), std::move(value));
    return true;
}

bool ConfigFile::set_string(std::string_view section, std::string_view key, std::string_view value) {
    return set_raw(section, key, std::string(value));
}

bool ConfigFile::set_int(std::string_view section, std::string_view key, int64_t value) {
    return set_raw(section, key, std::to_string(value));
}

bool ConfigFile::set_real(std::string_view section, std::string_view key, double value) {
    // get_real() rejects infinities and NaN, so they are stored as 0.
    if (!std::isfinite(value)) value = 0.0;
    // The shortest text that reads back as the same number (0.1, not 0.10000000000000001).
    std::string text = str_printf("%.15g", value);
    if (std::strtod(text.c_str(), nullptr) != value) text = str_printf("%.17g", value);
    return set_raw(section, key, std::move(text));
}

bool ConfigFile::set_bool(std::string_view section, std::string_view key, bool value) {
    return set_raw(section, key, value ? "true" : "false");
}

// Leaves the section in place even when its last key goes, so a named one is still written as a
// bare header. An absent key or section changes nothing.
void ConfigFile::erase_key(std::string_view section, std::string_view key) {
    for (Section& s : sections_)
        if (s.name == section)
            for (auto it = s.entries.begin(); it != s.entries.end(); ++it)
                if (it->first == key) {
                    // The erase may invalidate the iterator, so the loop must not go on; keys are
                    // unique within a section, so nothing is missed.
                    s.entries.erase(it);
                    return;
                }
}

void ConfigFile::erase_section(std::string_view section) {
    for (auto it = sections_.begin(); it != sections_.end(); ++it)
        if (it->name == section) {
            sections_.erase(it);
            return;
        }
}
