/*
 * Forwards questions about the hosting page to web_glue in the web build and gives fixed answers
 * elsewhere, so callers need no #ifdef of their own. Query lookups start from get_query_text():
 * query_contains() searches the raw text, while get_query_param() goes through parse_query(),
 * which decodes. Page events, from the glue's handler or from the testing call, end in
 * run_listeners(), which walks the table that add_page_listener() and remove_page_listener() edit.
 */
#include "engine/platform/browser_bridge.h"

#include <map>

#include "engine/platform/http_client.h"
#ifdef BURY_WEB
#include "engine/platform/internal/web_glue.h"
#endif

namespace {

using Listeners = std::map<int, std::function<void(PageEvent)>>;

// Built on first use, so it is ready even for a caller that runs during static initialization. The
// map is ordered by id, which makes listeners run in the order they were added.
Listeners& listeners() {
    static Listeners all;
    return all;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decode_component(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            // Two hex digits make one byte: "%2F" gives 2 * 16 + 15 = 47, a '/'. A UTF-8 character
            // of several bytes is rebuilt one escape at a time.
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

void run_listeners(PageEvent event) {
    // A snapshot: a listener may remove itself or add another.
    const Listeners snapshot = listeners();
    // The live table is asked again before each call, so a listener that an earlier one removed is
    // skipped; one added during the run waits for the next event.
    for (const auto& entry : snapshot)
        if (listeners().count(entry.first) && entry.second) entry.second(event);
}

#ifdef BURY_WEB
// The handler is installed once, with the first listener; later ones only join the table.
void ensure_page_events() {
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    web_glue::set_page_event_handler(
        [](int kind) { run_listeners(kind == 0 ? PageEvent::VisibilityChanged : PageEvent::PageHide); });
}
#endif

}  // namespace

bool BrowserBridge::is_available() {
#ifdef BURY_WEB
    return true;
#else
    return false;
#endif
}

std::string BrowserBridge::get_query_text() {
#ifdef BURY_WEB
    return web_glue::page_query();
#else
    return "";
#endif
}

bool BrowserBridge::query_contains(std::string_view text) {
    return get_query_text().find(text) != std::string::npos;
}

std::optional<std::string> BrowserBridge::get_query_param(std::string_view key) {
    for (auto& [name, value] : parse_query(get_query_text()))
        if (name == key) return value;
    return std::nullopt;
}

BrowserBridge::QueryParams BrowserBridge::parse_query(std::string_view query) {
    QueryParams params;
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    const size_t hash = query.find('#');
    if (hash != std::string_view::npos) query = query.substr(0, hash);
    size_t pos = 0;
    // After the last piece pos becomes size + 1, which ends the loop. A trailing '&' or an empty
    // query gives one empty piece, skipped below.
    while (pos <= query.size()) {
        size_t end = query.find('&', pos);
        if (end == std::string_view::npos) end = query.size();
        const std::string_view pair = query.substr(pos, end - pos);
        pos = end + 1;
        if (pair.empty()) continue;
        // The split is at the first '=' and comes before decoding, so "a=b%3Dc=d" yields {a,
        // b=c=d}.
        const size_t eq = pair.find('=');
        if (eq == std::string_view::npos) params.emplace_back(decode_component(pair), "");
        else params.emplace_back(decode_component(pair.substr(0, eq)), decode_component(pair.substr(eq + 1)));
    }
    return params;
}

bool BrowserBridge::is_page_hidden() {
#ifdef BURY_WEB
    return web_glue::page_hidden();
#else
    return false;
#endif
}

int BrowserBridge::add_page_listener(std::function<void(PageEvent)> listener) {
#ifdef BURY_WEB
    ensure_page_events();
#endif
    // Ids start at 1 and are not reused, so a stale id does not remove a later listener.
    static int last_id = 0;
    listeners()[++last_id] = std::move(listener);
    return last_id;
}

void BrowserBridge::remove_page_listener(int id) { listeners().erase(id); }

void BrowserBridge::emit_page_event_for_testing(PageEvent event) { run_listeners(event); }

bool BrowserBridge::send_beacon(std::string_view url, std::string_view body) {
#ifdef BURY_WEB
    if (!is_http_url(url)) return false;
    return web_glue::send_beacon(std::string(url), std::string(body));
#else
    (void)url;
    (void)body;
    return false;
#endif
}

bool BrowserBridge::has_vibrate() {
#ifdef BURY_WEB
    return web_glue::has_vibrate();
#else
    return false;
#endif
}

bool BrowserBridge::is_webdriver() {
#ifdef BURY_WEB
    return web_glue::is_webdriver();
#else
    return false;
#endif
}

std::string BrowserBridge::get_user_agent() {
#ifdef BURY_WEB
    return web_glue::user_agent();
#else
    return "";
#endif
}
