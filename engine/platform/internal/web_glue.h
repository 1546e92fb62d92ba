// web_glue.h: the browser halves of the platform services, implemented in engine/platform/web/.
// Only code inside #ifdef BURY_WEB calls these. Each is a fixed JavaScript function that takes
// its data as arguments; no script text is ever built from data. Main thread only.
#pragma once
#ifdef BURY_WEB
#include <functional>
#include <string>

namespace web_glue {

// User folder (IDBFS).
void user_folder_mount(const std::string& dir);  // mounts and starts the sync in
bool user_folder_ready();
void user_folder_sync_out();                     // coalesced: one sync runs at a time
bool user_folder_sync_pending();

// HTTP (fetch). `id` names the request in the completion, which web_glue hands to
// http_done_handler() from the browser's callback.
bool http_start(int id, const std::string& url, const std::string& body, double timeout_sec);
void http_cancel(int id);
using HttpDoneHandler = std::function<void(int id, int result, int status, std::string body)>;
void set_http_done_handler(HttpDoneHandler handler);

// A package of resources (late_packages.h): `index_file` is its index in the page's file
// system, `root` the folder its files go under. Progress and the end come from the browser's
// callbacks, between frames; `status` 0 is in, else failed.
using PackageProgressHandler = std::function<void(double received, double bytes)>;
using PackageDoneHandler = std::function<void(int status, int files)>;
void package_fetch(const std::string& index_file, const std::string& root, PackageProgressHandler progress,
                   PackageDoneHandler done);

// Page.
std::string page_query();  // the raw query text without '?'
std::string user_agent();
bool page_hidden();
bool has_vibrate();
bool is_webdriver();
bool send_beacon(const std::string& url, const std::string& body);
// Called from the page's events, between frames.
void set_page_event_handler(std::function<void(int kind)> handler);  // kind: 0 visibility, 1 pagehide

}  // namespace web_glue
#endif
