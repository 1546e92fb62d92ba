// The desktop network: libcurl's multi interface, driven from HttpClient::poll(), so no thread
// of ours waits on a socket.
#ifndef BURY_WEB
#include <curl/curl.h>

#include <map>

#include "engine/core/log.h"
#include "engine/platform/internal/http_transport.h"

namespace {

// Holds what one request needs until it ends. curl copies the URL string but only borrows the body
// bytes and the header list, so those must stay alive and unchanged until release() has detached
// the easy handle.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    std::string body;  // curl reads the body from here while the transfer runs
    std::string response;
};

// curl calls this with each piece of the response. Bytes past HttpClient::max_response_bytes are
// dropped, yet the full count is returned, because a smaller count would make curl abort the
// transfer. With room for 10 bytes and a piece of 16, 10 are kept and 16 reported.
size_t collect_body(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const size_t room = HttpClient::max_response_bytes - std::min(transfer->response.size(), HttpClient::max_response_bytes);
    transfer->response.append(data, std::min(bytes, room));
    return bytes;
}

// Judges the transfer, not the HTTP status: a 404 reply still ends with CURLE_OK, so it gives Ok
// with 404 as its status.
HttpResult result_of(CURLcode code) {
    switch (code) {
        case CURLE_OK: return HttpResult::Ok;
        case CURLE_OPERATION_TIMEDOUT: return HttpResult::TimedOut;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return HttpResult::CannotConnect;
        default: return HttpResult::Failed;
    }
}

class CurlTransport final : public HttpTransport {
public:
    CurlTransport() {
        // The global set-up runs once per process and later instances reuse its outcome. If it
        // fails, multi_ stays null and start() and poll() return at once.
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (initialised) multi_ = curl_multi_init();
        if (!multi_) log_warning("HttpClient: cannot start libcurl; requests will fail");
    }

    ~CurlTransport() override {
        // Easy handles must leave the multi handle before it is cleaned up; release() still uses
        // multi_.
        for (auto& entry : transfers_) release(entry.second);
        if (multi_) curl_multi_cleanup(multi_);
    }

    bool start(int id, const std::string& url, const std::string& body, double timeout_sec) override {
        if (!multi_) return false;
        // The map entry comes first because curl is given pointers into it below, so each failure
        // path has to erase it again.
        Transfer& t = transfers_[id];
        t.url = url;
        t.body = body;
        t.easy = curl_easy_init();
        if (!t.easy) {
            transfers_.erase(id);
            return false;
        }
        t.headers = curl_slist_append(t.headers, "Content-Type: application/json");
        // No "Expect: 100-continue" wait for bodies over 1 KB.
        t.headers = curl_slist_append(t.headers, "Expect:");
        curl_easy_setopt(t.easy, CURLOPT_URL, t.url.c_str());
        curl_easy_setopt(t.easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are not followed: a 302 comes back as the result, with its own status.
        curl_easy_setopt(t.easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(t.easy, CURLOPT_NOSIGNAL, 1L);
        // Said outright, not left to defaults: certificates are checked, and curl never
        // prints the request (its URL may carry a secret).
        curl_easy_setopt(t.easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(t.easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(t.easy, CURLOPT_VERBOSE, 0L);
        curl_easy_setopt(t.easy, CURLOPT_POST, 1L);
        curl_easy_setopt(t.easy, CURLOPT_POSTFIELDS, t.body.data());
        curl_easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
        curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.headers);
        curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, collect_body);
        curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t);
        // The id travels inside the pointer value itself, so poll() can map a finished handle back
        // to its entry.
        curl_easy_setopt(t.easy, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
        // Seconds become milliseconds, rounded to nearest: 1.2346 gives 1235. At zero or below the
        // option stays unset and curl applies no overall limit.
        if (timeout_sec > 0.0)
            curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_sec * 1000.0 + 0.5));
        if (curl_multi_add_handle(multi_, t.easy) != CURLM_OK) {
            // This handle never joined multi_, so it is cleaned up here; with easy null, release()
            // frees only the header list.
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
            release(t);
            transfers_.erase(id);
            return false;
        }
        return true;
    }

    void cancel(int id) override {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) return;
        release(it->second);
        transfers_.erase(it);
    }

    void poll(std::vector<HttpFinished>& finished) override {
        if (!multi_ || transfers_.empty()) return;
        int running = 0;
        curl_multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            void* tag = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &tag);
            const int id = static_cast<int>(reinterpret_cast<intptr_t>(tag));
            // Copied now, because msg does not outlive the removal of its handle in release().
            const CURLcode code = msg->data.result;
            auto it = transfers_.find(id);
            if (it == transfers_.end()) continue;
            HttpFinished done;
            done.id = id;
            done.response.result = result_of(code);
            // Stays 0 when no response arrived, as after a failed connection.
            long status = 0;
            curl_easy_getinfo(it->second.easy, CURLINFO_RESPONSE_CODE, &status);
            done.response.status = static_cast<int>(status);
            done.response.body = std::move(it->second.response);
            release(it->second);
            transfers_.erase(it);
            finished.push_back(std::move(done));
        }
    }

private:
    // The order matters: detach the handle, clean it up, then free the header list it pointed to.
    // Nulling both pointers makes a second call do nothing.
    void release(Transfer& t) {
        if (t.easy) {
            curl_multi_remove_handle(multi_, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        if (t.headers) curl_slist_free_all(t.headers);
        t.headers = nullptr;
    }

    CURLM* multi_ = nullptr;
    std::map<int, Transfer> transfers_;  // std::map: a Transfer's address is what curl holds
};

}  // namespace

std::unique_ptr<HttpTransport> make_http_transport() { return std::make_unique<CurlTransport>(); }
#endif
