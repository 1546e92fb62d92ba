// loopback_collector.h: a tiny HTTP collector on 127.0.0.1 (nothing beyond it) for the
// statistics tests: it records each request's head and body and answers 204, or as a broken
// collector would: holding every connection open until it stops (Reply::Hang), a 500, or a
// reply that promises a body and closes part way through it. Header-only; its thread only accepts
// and reads, the test reads what it recorded.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackCollector {
public:
    struct Request {
        std::string head;
        std::string body;
    };

    enum class Reply { NoContent, Hang, ServerError, CloseMidBody };

    explicit LoopbackCollector(bool hang = false) : LoopbackCollector(hang ? Reply::Hang : Reply::NoContent) {}
    explicit LoopbackCollector(Reply reply) : reply_(reply) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackCollector() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    LoopbackCollector(const LoopbackCollector&) = delete;
    LoopbackCollector& operator=(const LoopbackCollector&) = delete;

    int port() const { return port_; }
    std::vector<Request> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    size_t count() { return requests().size(); }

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
            if (reply_ == Reply::Hang) {
                held.push_back(client);
                continue;
            }
            std::string reply = "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            if (reply_ == Reply::ServerError)
                reply = "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\nConnection: close\r\n\r\noops\n";
            if (reply_ == Reply::CloseMidBody)
                reply = "HTTP/1.1 200 OK\r\nContent-Length: 4096\r\nConnection: close\r\n\r\n{\"partial\":";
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

    Reply reply_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Request> requests_;
};

// Calls `step` (a frame, a poll) until `done` holds or about 5 s of real time pass.
template <class Step, class Done>
bool step_until(Step step, Done done) {
    for (int i = 0; i < 1000; ++i) {
        step();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}
