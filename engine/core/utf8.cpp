/*
 * Turns UTF-8 bytes into code points and back, and builds counting, cutting and case mapping on
 * top of that. Reading goes through next(), which moves the byte position forward by at least one
 * whenever it is inside the text, so the loops here end on every input. Writing goes through
 * append(). Both put U+FFFD in place of what is invalid, so malformed text that is decoded and
 * encoded again becomes valid UTF-8 but not the same bytes.
 */
#include "engine/core/utf8.h"

namespace utf8 {

char32_t next(std::string_view text, size_t& pos) {
    if (pos >= text.size()) return 0;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(pos);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++pos;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++pos;
        return replacement;
    }
    // The last byte needed is at pos + extra: a three-byte form at 0 in a text of two bytes gives
    // 0 + 2 >= 2 and fails.
    if (pos + static_cast<size_t>(extra) >= text.size()) {  // cut short
        ++pos;
        return replacement;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char b = byte(pos + i);
        // The offending byte may start a character of its own, so just the lead byte is dropped:
        // E2 41 42 reads as U+FFFD, 'A', 'B'.
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return replacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not code points.
    static constexpr char32_t min_for[] = {0, 0x80, 0x800, 0x10000};
    // C0 80 would give 0, below the two-byte minimum of 0x80, so it reads as two U+FFFD, one for
    // each byte.
    if (cp < min_for[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return replacement;
    }
    pos += static_cast<size_t>(extra) + 1;
    return cp;
}

void append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = replacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u32string decode(std::string_view text) {
    std::u32string out;
    size_t pos = 0;
    while (pos < text.size()) out += next(text, pos);
    return out;
}

std::string encode(std::u32string_view cps) {
    std::string out;
    for (char32_t cp : cps) append(out, cp);
    return out;
}

size_t length(std::string_view text) {
    size_t n = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        next(text, pos);
        ++n;
    }
    return n;
}

size_t byte_offset(std::string_view text, size_t index) {
    size_t pos = 0;
    for (size_t i = 0; i < index && pos < text.size(); ++i) next(text, pos);
    return pos;
}

std::string left(std::string_view text, size_t count) { return std::string(text.substr(0, byte_offset(text, count))); }

std::string substr(std::string_view text, size_t start, size_t count) {
    // byte_offset() stops at text.size(), so a start past the end gives an empty string and
    // text.substr() cannot throw.
    const size_t from = byte_offset(text, start);
    const std::string_view rest = text.substr(from);
    if (count == std::string_view::npos) return std::string(rest);
    return std::string(rest.substr(0, byte_offset(rest, count)));
}

char32_t to_lower(char32_t cp) {
    if (cp >= U'A' && cp <= U'Z') return cp + 32;
    // А-Я is U+0410..U+042F and а-я follows directly, hence the same offset of 32 as in ASCII. Ё
    // (U+0401) and ё (U+0451) lie outside both runs and need their own case.
    if (cp >= U'А' && cp <= U'Я') return cp + 32;
    if (cp == U'Ё') return U'ё';
    return cp;
}

char32_t to_upper(char32_t cp) {
    if (cp >= U'a' && cp <= U'z') return cp - 32;
    if (cp >= U'а' && cp <= U'я') return cp - 32;
    if (cp == U'ё') return U'Ё';
    return cp;
}

namespace {
template <typename F>
std::string map_text(std::string_view text, F f) {
    std::string out;
    // Enough for valid text, as these mappings keep a character's byte length; an invalid byte
    // grows to the three bytes of U+FFFD.
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) append(out, f(next(text, pos)));
    return out;
}
}  // namespace

std::string to_lower(std::string_view text) { return map_text(text, [](char32_t c) { return to_lower(c); }); }
std::string to_upper(std::string_view text) { return map_text(text, [](char32_t c) { return to_upper(c); }); }

bool is_letter(char32_t cp) {
    return (cp >= U'A' && cp <= U'Z') || (cp >= U'a' && cp <= U'z') || (cp >= U'А' && cp <= U'я') || cp == U'Ё' ||
           cp == U'ё';
}

}  // namespace utf8
