// features.h: the feature tags of this run, for code that behaves differently by platform.
// `web`: the browser build. `web_android` / `web_ios`: the browser build on an Android or iOS
// device (from the user agent). `mobile`: a phone application (no such build exists yet, so
// only an override sets it). The desktop build has no tags. Main thread only.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Features {
public:
    static bool has(std::string_view tag);
    // Worked out on first use and kept for the process.
    static const std::vector<std::string>& get_tags();

    // The tags a build would have: `web` when `is_web`, plus the device tag from `user_agent`.
    static std::vector<std::string> tags_for(bool is_web, std::string_view user_agent);

    // Tests and the headless driver: replace the tags (nullopt: back to the detected ones).
    static void set_tags_override(std::optional<std::vector<std::string>> tags);
};
