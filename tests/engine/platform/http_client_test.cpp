// HttpClient against a small server on 127.0.0.1 (nothing beyond it): completions come only
// from poll(), exactly once; cancelled requests never call back; failures are reported, not hung.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/http_client.h"

namespace {

// One listening socket on 127.0.0.1; each connection gets the reply of `respond`, or, with
// `hang`, is held open until the server stops.
class LoopbackServer {
public:
    struct Request {
        std::string head;
        std::string body;
    };

    explicit LoopbackServer(std::string reply_body = "{\"ok\":true}", int status = 200, bool hang = false)
        : reply_body_(std::move(reply_body)), status_(status), hang_(hang) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    ~LoopbackServer() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }

    std::string url(const std::string& path = "/mp/collect?measurement_id=G-TEST") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    std::vector<Request> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        std::vector<int> held;
        while (!stop_) {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) break;
            Request request = read_request(client);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            if (hang_) {
                held.push_back(client);
                continue;
            }
            const std::string reply = "HTTP/1.1 " + std::to_string(status_) + " X\r\nContent-Type: application/json\r\n" +
                                      "Content-Length: " + std::to_string(reply_body_.size()) +
                                      "\r\nConnection: close\r\n\r\n" + reply_body_;
            ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(client);
        }
        for (int client : held) ::close(client);
    }

    static Request read_request(int client) {
        std::string data;
        char buffer[4096];
        size_t head_end = std::string::npos;
        size_t want = 0;
        for (;;) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            data.append(buffer, static_cast<size_t>(n));
            if (head_end == std::string::npos && (head_end = data.find("\r\n\r\n")) != std::string::npos) {
                const size_t at = data.find("Content-Length: ");
                want = at == std::string::npos ? 0 : std::stoul(data.substr(at + 16));
            }
            if (head_end != std::string::npos && data.size() >= head_end + 4 + want) break;
        }
        if (head_end == std::string::npos) return {data, ""};
        return {data.substr(0, head_end), data.substr(head_end + 4)};
    }

    std::string reply_body_;
    int status_;
    bool hang_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Request> requests_;
};

// Polls like the app's frames until `done` holds or about 5 s pass.
template <class Done>
bool poll_until(HttpClient& client, Done done) {
    for (int frame = 0; frame < 1000; ++frame) {
        client.poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace

TEST(HttpClient, PostsJsonAndCallsBackOnceFromPoll) {
    LoopbackServer server("{\"echo\":1}", 200);
    HttpClient client;
    const std::string body = "{\"client_id\":\"abc\",\"events\":[" + std::string(3000, ' ') + "]}";
    int calls = 0;
    HttpResponse got;
    const auto id = client.post_json(server.url(), body, [&](const HttpResponse& r) {
        ++calls;
        got = r;
    });
    ASSERT_NE(id, 0);
    EXPECT_EQ(calls, 0);  // never from inside post_json
    EXPECT_TRUE(client.is_pending(id));
    ASSERT_TRUE(poll_until(client, [&] { return calls > 0; }));
    for (int i = 0; i < 5; ++i) client.poll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got.result, HttpResult::Ok);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, "{\"echo\":1}");
    EXPECT_EQ(client.get_pending_count(), 0);

    // A callback may start the next request; it completes on a later poll.
    int chained = 0;
    client.post_json(server.url(), "{\"first\":1}", [&](const HttpResponse&) {
        client.post_json(server.url(), "{\"second\":1}", [&](const HttpResponse& r) { chained = r.status; });
    });
    ASSERT_TRUE(poll_until(client, [&] { return chained != 0; }));
    EXPECT_EQ(chained, 200);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].head.rfind("POST /mp/collect?measurement_id=G-TEST HTTP/1.1", 0), 0u);
    EXPECT_NE(requests[0].head.find("Content-Type: application/json"), std::string::npos);
    EXPECT_EQ(requests[0].body, body);
}

TEST(HttpClient, ReportsErrorStatusesAndFailures) {
    LoopbackServer server("{}", 503);
    int closed_port = 0;
    {
        LoopbackServer gone;  // a port that was just free and is closed again
        closed_port = std::stoi(gone.url("").substr(17));
    }
    HttpClient client;
    std::vector<HttpResponse> results(2);
    int calls = 0;
    client.post_json(server.url(), "{}", [&](const HttpResponse& r) { results[0] = r, ++calls; });
    client.post_json("http://127.0.0.1:" + std::to_string(closed_port) + "/", "{}",
                     [&](const HttpResponse& r) { results[1] = r, ++calls; });
    ASSERT_TRUE(poll_until(client, [&] { return calls == 2; }));
    EXPECT_EQ(results[0].result, HttpResult::Ok);
    EXPECT_EQ(results[0].status, 503);
    EXPECT_EQ(results[1].result, HttpResult::CannotConnect);
    EXPECT_EQ(results[1].status, 0);
}

TEST(HttpClient, CancelledAndTimedOutRequestsEnd) {
    LoopbackServer server("", 200, /*hang=*/true);
    HttpClient client;
    int cancelled_calls = 0;
    HttpResponse timed;
    bool timed_done = false;
    const auto hung = client.post_json(server.url(), "{}", [&](const HttpResponse&) { ++cancelled_calls; });
    client.post_json(server.url(), "{}", [&](const HttpResponse& r) { timed = r, timed_done = true; }, 0.2);
    ASSERT_TRUE(poll_until(client, [&] { return server.requests().size() == 2; }));
    EXPECT_TRUE(client.cancel(hung));
    EXPECT_FALSE(client.cancel(hung));
    ASSERT_TRUE(poll_until(client, [&] { return timed_done; }));
    EXPECT_EQ(timed.result, HttpResult::TimedOut);
    EXPECT_EQ(cancelled_calls, 0);
    EXPECT_EQ(client.get_pending_count(), 0);

    // A client destroyed with a request in flight calls nobody back.
    {
        HttpClient short_lived;
        short_lived.post_json(server.url(), "{}", [&](const HttpResponse&) { ++cancelled_calls; });
        short_lived.poll();
    }
    EXPECT_EQ(cancelled_calls, 0);
}

TEST(HttpClient, RefusesUrlsThatAreNotHttp) {
    const char* refused[] = {"",
                             "127.0.0.1/x",
                             "ftp://127.0.0.1/x",
                             "file:///etc/passwd",
                             "javascript:alert(1)",
                             "http://",
                             "http:///path",
                             "http://user@127.0.0.1/",
                             "http://127.0.0.1/a b",
                             "http://127.0.0.1/\r\nX-Injected: 1"};
    HttpClient client;
    for (const char* url : refused) {
        LogCapture log;
        bool called = false;
        EXPECT_FALSE(is_http_url(url)) << url;
        EXPECT_EQ(client.post_json(url, "{}", [&](const HttpResponse&) { called = true; }), 0) << url;
        client.poll();
        EXPECT_FALSE(called);
        EXPECT_EQ(log.count_containing("HttpClient: refused the URL"), 1) << url;
    }
    EXPECT_TRUE(is_http_url("https://www.google-analytics.com/mp/collect?measurement_id=G-X&api_secret=y"));

    // A refused URL is logged by its scheme and host alone: the query may hold a secret,
    // the user part a password.
    struct Logged {
        const char* url;
        const char* shown;
    };
    const Logged logged[] = {
        {"ftp://collect.example.org/mp/collect?api_secret=TOPSECRET", "'ftp://collect.example.org'"},
        {"http://me:TOPSECRET@127.0.0.1/x", "'http://127.0.0.1'"},
        {"https://127.0.0.1/a b?api_secret=TOPSECRET", "'https://127.0.0.1'"},
        {"javascript:TOPSECRET", "'javascript://'"},
    };
    for (const Logged& l : logged) {
        LogCapture log;
        client.post_json(l.url, "{}", nullptr);
        ASSERT_EQ(log.warnings().size(), 1u) << l.url;
        EXPECT_NE(log.warnings()[0].find(l.shown), std::string::npos) << log.warnings()[0];
        EXPECT_EQ(log.warnings()[0].find("TOPSECRET"), std::string::npos) << log.warnings()[0];
    }
}
