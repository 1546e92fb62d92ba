// browser_bridge.h: what the game may ask of the hosting page in the browser build.
// Every call is a fixed JavaScript function that takes its data as arguments: the page's
// query is parsed here, never evaluated, and no script text is ever built from data.
// Outside the browser every answer is empty or false, page events never come, and
// send_beacon() refuses. Main thread only.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class PageEvent {
    VisibilityChanged,  // read is_page_hidden() for the new state
    PageHide,           // the page is being left or frozen: the last chance to send a beacon
};

class BrowserBridge {
public:
    using QueryParams = std::vector<std::pair<std::string, std::string>>;

    // True in the browser build.
    static bool is_available();

    // The raw query text without the leading '?' ("hitch&scale=0.5"); for substring tests.
    static std::string get_query_text();
    static bool query_contains(std::string_view text);
    // The decoded value of the first parameter named `key` ("" for "?key" or "?key="), or
    // nullopt when absent.
    static std::optional<std::string> get_query_param(std::string_view key);
    // "a=1&b=x%20y&c" -> {a,1} {b,x y} {c,""}: '+' and %XX decoded; a bad escape stays as text.
    static QueryParams parse_query(std::string_view query);

    static bool is_page_hidden();
    // The listener runs from the page's event, between frames, so a beacon sent from it
    // still leaves before the page goes. Returns an id for remove_page_listener().
    static int add_page_listener(std::function<void(PageEvent)> listener);
    static void remove_page_listener(int id);
    // Tests: run the listeners as the page would (also outside the browser).
    static void emit_page_event_for_testing(PageEvent event);

    // navigator.sendBeacon(url, body), else a keepalive no-cors fetch; fire and forget.
    // False when refused: not a browser, a URL that is not http(s), or neither way offered.
    static bool send_beacon(std::string_view url, std::string_view body);

    // typeof navigator.vibrate === 'function'.
    static bool has_vibrate();
    // navigator.webdriver: the browser is driven by automation.
    static bool is_webdriver();
    static std::string get_user_agent();
};
