// The page query is parsed, never evaluated; feature tags come from the user agent; outside
// the browser every page answer is empty and page listeners behave like a snapshot.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/browser_bridge.h"
#include "engine/platform/environment.h"
#include "engine/platform/features.h"

TEST(BrowserBridge, ParsesTheQueryWithoutEvaluatingIt) {
    using Params = BrowserBridge::QueryParams;
    struct Case {
        const char* query;
        Params expected;
    };
    // The rows fix these rules: a leading "?" is optional, a name without "=" gets an empty value,
    // and only the first "=" splits. Empty pieces between "&" vanish, but "=c" is kept under an
    // empty name. "+" and valid % escapes are decoded, malformed escapes stay as written, and "#"
    // ends the query.
    const Case cases[] = {
        {"", {}},
        {"?", {}},
        {"hitch", {{"hitch", ""}}},
        {"?hitch&scale=0.5", {{"hitch", ""}, {"scale", "0.5"}}},
        {"a=1&&b=&=c", {{"a", "1"}, {"b", ""}, {"", "c"}}},
        {"name=x%20y+z&j=%3Cscript%3E", {{"name", "x y z"}, {"j", "<script>"}}},
        {"bad=%zz%4&tail=%", {{"bad", "%zz%4"}, {"tail", "%"}}},
        {"k=v#frag&x=1", {{"k", "v"}}},
        {"eq=a=b", {{"eq", "a=b"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(BrowserBridge::parse_query(c.query), c.expected) << c.query;
}

TEST(BrowserBridge, AnswersEmptyOutsideTheBrowser) {
    EXPECT_FALSE(BrowserBridge::is_available());
    EXPECT_EQ(BrowserBridge::get_query_text(), "");
    EXPECT_FALSE(BrowserBridge::query_contains("hitch"));
    // Answers "absent", which differs from a parameter that is present with an empty value.
    EXPECT_FALSE(BrowserBridge::get_query_param("scale"));
    EXPECT_FALSE(BrowserBridge::is_page_hidden());
    EXPECT_FALSE(BrowserBridge::has_vibrate());
    EXPECT_FALSE(BrowserBridge::is_webdriver());
    EXPECT_EQ(BrowserBridge::get_user_agent(), "");
    EXPECT_FALSE(BrowserBridge::send_beacon("https://127.0.0.1/mp/collect", "{}"));
}

TEST(BrowserBridge, PageListenersMayRemoveThemselvesMidEvent) {
    std::vector<std::string> heard;
    // Declared before the first listener so that the lambda can capture it by reference. It gets
    // its real id only when the second listener is added, which happens before any event is sent.
    int second = 0;
    const int first = BrowserBridge::add_page_listener([&](PageEvent e) {
        heard.push_back(e == PageEvent::PageHide ? "first hide" : "first visibility");
        BrowserBridge::remove_page_listener(second);  // the later listener is not called any more
    });
    second = BrowserBridge::add_page_listener([&](PageEvent) { heard.push_back("second"); });
    // Listeners are called in the order they were added. The first one removes the second during
    // this event, so a loop over a plain copy of the list would still call it and "second" would
    // be heard.
    BrowserBridge::emit_page_event_for_testing(PageEvent::PageHide);
    // The first listener now removes an id that is already gone, which has to be harmless.
    BrowserBridge::emit_page_event_for_testing(PageEvent::VisibilityChanged);
    BrowserBridge::remove_page_listener(first);
    // No listener is left, so this event must add nothing to the list.
    BrowserBridge::emit_page_event_for_testing(PageEvent::PageHide);
    EXPECT_EQ(heard, (std::vector<std::string>{"first hide", "first visibility"}));
}

TEST(Features, TagsComeFromTheBuildAndTheUserAgent) {
    using Tags = std::vector<std::string>;
    struct Case {
        bool web;
        const char* agent;
        Tags expected;
    };
    // The agent counts only when the web flag is set: the same kind of Android agent gives no tags
    // without it. Android agents also contain "Linux", so that word alone must not decide, and
    // iPhone and iPad both give the iOS tag.
    const Case cases[] = {
        {false, "Mozilla/5.0 (Linux; Android 14; Pixel 8) Mobile", {}},
        {true, "Mozilla/5.0 (X11; Linux x86_64) Chrome/120.0", {"web"}},
        {true, "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Mobile Safari/537.36", {"web", "web_android"}},
        {true, "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) Mobile/15E148", {"web", "web_ios"}},
        {true, "Mozilla/5.0 (iPad; CPU OS 16_6 like Mac OS X)", {"web", "web_ios"}},
        {true, "", {"web"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Features::tags_for(c.web, c.agent), c.expected) << c.agent;

    EXPECT_TRUE(Features::get_tags().empty());  // the desktop build
    // The override replaces the whole list instead of adding to it.
    Features::set_tags_override(Tags{"web", "mobile"});
    EXPECT_TRUE(Features::has("mobile"));
    EXPECT_FALSE(Features::has("web_ios"));
    // An empty optional ends the override and brings the real tags back. The override belongs to
    // the class, so leaving it set would reach later tests in the same process.
    Features::set_tags_override(std::nullopt);
    EXPECT_FALSE(Features::has("web"));
}

TEST(Environment, VariablesArgumentsAndBuild) {
    setenv("BURY_TEST_EMPTY", "", 1);
    setenv("BURY_TEST_SET", "1", 1);
    // Removes a value the process may have inherited, so the "unset" checks do not depend on the
    // shell.
    unsetenv("BURY_TEST_UNSET");
    // Set but empty is not the same as unset: the first gives an empty string, the second no value
    // at all.
    EXPECT_EQ(Environment::get_env("BURY_TEST_EMPTY"), std::optional<std::string>(""));
    EXPECT_EQ(Environment::get_env("BURY_TEST_SET"), std::optional<std::string>("1"));
    EXPECT_FALSE(Environment::get_env("BURY_TEST_UNSET"));
    EXPECT_FALSE(Environment::get_env(""));
    // A name cannot contain "=". A lookup that compared the start of raw NAME=value entries would
    // wrongly match here.
    EXPECT_FALSE(Environment::get_env("BURY_TEST_SET=1"));
    EXPECT_EQ(Environment::get_env_or("BURY_TEST_UNSET", "fallback"), "fallback");

    Environment::set_user_args({"--hitch", "-s", "tool.gd"});
    EXPECT_TRUE(Environment::has_user_arg("--hitch"));
    EXPECT_FALSE(Environment::has_user_arg("--radiotest"));
    EXPECT_EQ(Environment::get_user_args().size(), 3u);
    // The arguments are shared by the whole process, so they are cleared for the tests that
    // follow.
    Environment::set_user_args({});

    // Ties this test to Linux; on another system this line fails.
    EXPECT_EQ(Environment::get_os_name(), "Linux");
#ifdef NDEBUG
    EXPECT_FALSE(Environment::is_debug_build());
#endif
}
