/*
 * Posts JSON and delivers each result through a callback on the thread that calls poll().
 * post_json() checks the URL, starts the transfer and files the callback under its id; poll()
 * matches finished ids to those callbacks. Each callback leaves the pending map before it runs, so
 * it runs at most once.
 */
#include "engine/platform/http_client.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/platform/internal/http_transport.h"
#include "engine/platform/safe_path.h"

namespace {

int next_request_id() {
    // Ids start at 1, which leaves 0 free to mean that no request was started.
    static int last = 0;
    return ++last;
}

// "scheme://host" of a URL for a log line: the path and query may carry a secret, the user
// part a password, so neither is ever shown.
std::string scheme_and_host(std::string_view url) {
    std::string_view scheme;
    std::string_view host;
    const size_t colon = url.find(':');
    // Only a colon after 1 to 15 characters counts as ending a scheme; otherwise the result is
    // "?://" with no host.
    if (colon != std::string_view::npos && colon > 0 && colon < 16) {
        scheme = url.substr(0, colon);
        std::string_view rest = url.substr(colon + 1);
        if (rest.substr(0, 2) == "//") {
            rest = rest.substr(2);
            host = rest.substr(0, rest.find_first_of("/?#"));
            // The last '@' ends the user part, so "u:p@h" is logged as "h".
            const size_t at = host.rfind('@');
            if (at != std::string_view::npos) host = host.substr(at + 1);
        }
    }
    return printable_path(std::string(scheme.empty() ? "?" : scheme) + "://" + std::string(host));
}

}  // namespace

bool is_http_url(std::string_view url) {
    std::string_view rest;
    if (url.substr(0, 7) == "http://") rest = url.substr(7);
    else if (url.substr(0, 8) == "https://") rest = url.substr(8);
    else return false;
    for (char ch : url) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // refused as control characters.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return false;
    }
    const size_t host_end = rest.find_first_of("/?#");
    const std::string_view host = rest.substr(0, host_end);
    // An '@' is refused only in the host part; one in the path or query passes.
    return !host.empty() && host.find('@') == std::string_view::npos;
}

HttpClient::HttpClient() : transport_(make_http_transport()) {}

HttpClient::~HttpClient() {
    // Requests still pending are cancelled and their callbacks never run.
    if (transport_)
        for (const auto& entry : pending_) transport_->cancel(entry.first);
}

HttpClient& HttpClient::get() {
    static HttpClient client;
    return client;
}

HttpClient::RequestId HttpClient::post_json(std::string_view url, std::string_view body, Callback done,
                                            double timeout_sec) {
    if (!is_http_url(url)) {
        log_warning(str_printf("HttpClient: refused the URL '%s' (only http:// and https://)",
                               scheme_and_host(url).c_str()));
        return 0;
    }
    if (!transport_) {
        log_warning("HttpClient: no network transport on this platform");
        return 0;
    }
    const RequestId id = next_request_id();
    // On a 0 return the callback is dropped without being called, so the caller has to handle that
    // case itself.
    if (!transport_->start(id, std::string(url), std::string(body), timeout_sec)) return 0;
    pending_.emplace(id, std::move(done));
    return id;
}

bool HttpClient::cancel(RequestId id) {
    if (pending_.erase(id) == 0) return false;
    if (transport_) transport_->cancel(id);
    return true;
}

void HttpClient::poll() {
    if (!transport_ || pending_.empty()) return;
    std::vector<HttpFinished> finished;
    transport_->poll(finished);
    for (HttpFinished& done : finished) {
        // A callback earlier in this batch may have cancelled this one.
        auto it = pending_.find(done.id);
        if (it == pending_.end()) continue;
        // Moved out and erased first, so the callback may post or cancel requests without
        // disturbing an iterator still in use.
        Callback callback = std::move(it->second);
        pending_.erase(it);
        if (callback) callback(done.response);
    }
}
