/*
 * Works out the feature tags and answers queries from one of two static lists. An override wins
 * whenever it is set; otherwise the detected list is filled on first need and reused.
 */
#include "engine/platform/features.h"

#include <algorithm>

#include "engine/platform/browser_bridge.h"

namespace {

std::optional<std::vector<std::string>>& detected() {
    static std::optional<std::vector<std::string>> tags;
    return tags;
}

std::optional<std::vector<std::string>>& override_tags() {
    static std::optional<std::vector<std::string>> tags;
    return tags;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

std::vector<std::string> Features::tags_for(bool is_web, std::string_view user_agent) {
    std::vector<std::string> tags;
    if (!is_web) return tags;
    tags.push_back("web");
    // At most one device tag joins "web": a user agent with "Android" gives web, web_android, even
    // if it also names an iPhone.
    if (contains(user_agent, "Android")) tags.push_back("web_android");
    else if (contains(user_agent, "iPhone") || contains(user_agent, "iPad") || contains(user_agent, "iPod"))
        tags.push_back("web_ios");
    return tags;
}

const std::vector<std::string>& Features::get_tags() {
    if (override_tags()) return *override_tags();
    // An empty result still counts as detected, so a desktop run does this once too.
    if (!detected()) detected() = tags_for(BrowserBridge::is_available(), BrowserBridge::get_user_agent());
    return *detected();
}

bool Features::has(std::string_view tag) {
    const auto& tags = get_tags();
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// An empty list is still an override and means no tags; only nullopt restores detection.
void Features::set_tags_override(std::optional<std::vector<std::string>> tags) { override_tags() = std::move(tags); }
