// http_client.h: asynchronous JSON POSTs without threads of our own.
// Desktop: libcurl's multi interface, advanced by poll(). Web: the browser's fetch.
// post_json() returns at once; the completion callback runs later from poll() (never from
// inside post_json()), on the main thread, exactly once, unless the request was cancelled or
// the client destroyed first: then it never runs. The app polls the process-wide client
// once per frame; tests may make and poll clients of their own.
// Only http:// and https:// URLs are accepted, redirects are not followed, and the only
// header sent is "Content-Type: application/json". Main thread only.
// Left out: other methods, custom headers, retries, streaming bodies.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

enum class HttpResult {
    Ok,             // a response arrived; see `status` for the HTTP code
    CannotConnect,  // refused, unreachable or the host not found
    TimedOut,       // the request's own timeout ran out
    Failed,         // any other transport error
};

struct HttpResponse {
    HttpResult result = HttpResult::Failed;
    int status = 0;    // HTTP status code; 0 without a response
    std::string body;  // at most max_response_bytes; the rest is dropped
};

// True for an http:// or https:// URL with a host and no spaces or control characters.
bool is_http_url(std::string_view url);

class HttpTransport;

class HttpClient {
public:
    using RequestId = int;  // 0 = no request
    using Callback = std::function<void(const HttpResponse&)>;
    static constexpr size_t max_response_bytes = 1u << 20;

    HttpClient();
    ~HttpClient();  // cancels what is in flight; no callbacks run
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The app-wide client that the app polls every frame.
    static HttpClient& get();

    // Starts a POST of `body` to `url`. `timeout_sec` <= 0 means no timeout of our own.
    // Returns 0 (and never calls back) when the request cannot be issued: a refused URL
    // (one warning "HttpClient: ...") or no transport.
    RequestId post_json(std::string_view url, std::string_view body, Callback done, double timeout_sec = 0.0);
    // Stops the request; its callback will not run. False when it was not in flight.
    bool cancel(RequestId id);
    bool is_pending(RequestId id) const { return pending_.count(id) != 0; }
    int get_pending_count() const { return static_cast<int>(pending_.size()); }

    // Once per frame: advances transfers and runs the callbacks of those that finished.
    // Requests started from a callback are advanced from the next poll on. A callback must
    // not destroy this client.
    void poll();

private:
    std::unique_ptr<HttpTransport> transport_;
    std::map<RequestId, Callback> pending_;
};
