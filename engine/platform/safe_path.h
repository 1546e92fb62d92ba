// safe_path.h: the check every name from outside passes before it is joined to a folder.
// A safe relative path is non-empty, not absolute, made of '/'-separated parts that are
// neither empty, "." nor "..", and holds no backslash, colon, NUL or other control character.
// So a profile name, a query value or a data-file entry can never climb out of its folder.
#pragma once
#include <string>
#include <string_view>

// `allow_folders`: whether '/' may separate subfolders ("captures/day1.json").
bool is_safe_relative_path(std::string_view path, bool allow_folders = true);

// The path with control characters shown as '?', short enough for a log line.
std::string printable_path(std::string_view path);
