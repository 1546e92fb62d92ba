// telemetry_node.h: TelemetryNode, the always-running object that brings the statistics to
// life: it boots Telemetry once, makes the PlayWatch child "PlayWatch", supplies the poster
// (the engine's HttpClient: at most 2 posts in flight, each cancelled after 15 s), flushes
// every 10 s while sending and the page is visible, and turns page visibility and the app's
// pause, resume and close request into the client's pause and resume and the watcher's quit
// points and new sessions.
// Contract: one of the app-wide objects (make_app_objects), made after `Run`, which the
// watcher looks up once. Nothing calls into it. It runs also while the game is paused. Main
// thread only; the HTTP client is polled by the app each frame (no threads of ours), and the
// node reaps its posts from its own per-frame update. In the browser every flush goes through
// the page's beacon, and the page's pagehide stands for the close request the web backend
// lacks. On desktop the app quits right after close_requested: the last flush may not leave,
// and nothing holds the quit for it. Times: monotonic milliseconds.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/node.h"

class HttpClient;
class PlayWatch;

class TelemetryNode : public Node {
public:
    static constexpr int64_t POST_MAX_MS = 15000;
    static constexpr int MAX_IN_FLIGHT = 2;

    TelemetryNode();
    ~TelemetryNode() override;
    const char* get_class_name() const override { return "TelemetryNode"; }

    // The client the poster uses; nullptr: the app-wide HttpClient::get(). Set before entering.
    void set_http_client(HttpClient* client) { client_ = client; }
    PlayWatch* get_watch() const { return watch_; }
    int get_in_flight() const { return static_cast<int>(in_flight_.size()); }

    // The poster installed with Telemetry::set_poster.
    void post(const std::string& url, const std::string& body);
    // Going away (page hidden, app paused, close request) and coming back.
    void go_away();
    void come_back();

protected:
    void on_enter_tree() override;
    void on_exit_tree() override;
    void on_process(double delta) override;

private:
    struct InFlight {
        int id = 0;
        int64_t started = 0;
    };
    HttpClient& client_ref_() const;
    void reap_();
    void on_page_event_(int kind);

    HttpClient* client_ = nullptr;
    PlayWatch* watch_ = nullptr;
    std::vector<InFlight> in_flight_;
    std::optional<int64_t> flush_mark_;
    int frames_ = 0;
    bool session_told_ = false;
    bool hidden_ = false;
    bool away_ = false;
    int page_listener_ = 0;
};
