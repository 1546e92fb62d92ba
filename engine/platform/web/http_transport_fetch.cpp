// The browser's network: fetch, with completions queued here until HttpClient::poll() asks.
#include <map>

#include "engine/platform/internal/http_transport.h"
#include "engine/platform/internal/web_glue.h"

namespace {

class FetchTransport;

// Request ids are unique across the process, so one table finds each request's transport.
std::map<int, FetchTransport*>& owners() {
    static std::map<int, FetchTransport*> table;
    return table;
}

class FetchTransport final : public HttpTransport {
public:
    FetchTransport() {
        // The static runs its initialiser once, so all transports share one handler. It captures
        // no transport and finds the right one through owners().
        static const bool hooked = [] {
            web_glue::set_http_done_handler([](int id, int result, int status, std::string body) {
                auto it = owners().find(id);
                // An id without an owner was cancelled or its transport is gone; the late
                // completion is dropped.
                if (it == owners().end()) return;
                FetchTransport* owner = it->second;
                owners().erase(it);
                HttpFinished done;
                done.id = id;
                // 0 is success and 2 a timeout; other values count as failure.
                done.response.result = result == 0 ? HttpResult::Ok
                                       : result == 2 ? HttpResult::TimedOut
                                                     : HttpResult::Failed;
                done.response.status = status;
                if (body.size() > HttpClient::max_response_bytes) body.resize(HttpClient::max_response_bytes);
                done.response.body = std::move(body);
                owner->finished_.push_back(std::move(done));
            });
            return true;
        }();
        (void)hooked;
    }

    // Cancels this transport's requests and removes their entries, so a late completion cannot
    // reach a destroyed object.
    ~FetchTransport() override {
        for (auto it = owners().begin(); it != owners().end();) {
            if (it->second == this) {
                web_glue::http_cancel(it->first);
                it = owners().erase(it);
            } else {
                ++it;
            }
        }
    }

    // The id enters the table only after the request has started, so a failed start leaves nothing
    // to clean up.
    bool start(int id, const std::string& url, const std::string& body, double timeout_sec) override {
        if (!web_glue::http_start(id, url, body, timeout_sec)) return false;
        owners()[id] = this;
        return true;
    }

    void cancel(int id) override {
        web_glue::http_cancel(id);
        owners().erase(id);
        // The request may have finished but not been polled yet; removing its result keeps poll()
        // from reporting a cancelled id.
        for (auto it = finished_.begin(); it != finished_.end(); ++it)
            if (it->id == id) {
                finished_.erase(it);
                break;
            }
    }

    // Appends to the caller's list and empties the queue, so a completion is handed over once.
    void poll(std::vector<HttpFinished>& finished) override {
        for (HttpFinished& done : finished_) finished.push_back(std::move(done));
        finished_.clear();
    }

private:
    std::vector<HttpFinished> finished_;
};

}  // namespace

std::unique_ptr<HttpTransport> make_http_transport() { return std::make_unique<FetchTransport>(); }
