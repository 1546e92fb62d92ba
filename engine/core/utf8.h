// utf8.h: UTF-8 text by code point, in one place: walking, counting, cutting without
// splitting a code point, and Russian case mapping (А-Я, а-я and Ё/ё; Latin too).
// Invalid bytes are read as U+FFFD one byte at a time, so no input can stall a walk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace utf8 {

constexpr char32_t replacement = 0xFFFD;

// Decodes the code point at byte `pos` and advances `pos` past it. At the end returns 0.
char32_t next(std::string_view text, size_t& pos);
void append(std::string& out, char32_t cp);
std::u32string decode(std::string_view text);
std::string encode(std::u32string_view cps);

// Number of code points.
size_t length(std::string_view text);
// The first `count` code points (all if fewer).
std::string left(std::string_view text, size_t count);
// Code points [start, start + count).
std::string substr(std::string_view text, size_t start, size_t count = std::string_view::npos);
// Byte offset of code point `index` (text.size() when past the end).
size_t byte_offset(std::string_view text, size_t index);

char32_t to_lower(char32_t cp);
char32_t to_upper(char32_t cp);
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);
bool is_letter(char32_t cp);  // Latin or Cyrillic letter

}  // namespace utf8
