/*
 * Links the statistics client to the frame loop, the HTTP client and the app and page signals.
 * Outside the browser a batch travels from Telemetry::flush through the installed poster to
 * post(), which lists the issued request in in_flight_ until its reply or the reaper removes it.
 * Signals end in go_away() or come_back(), with away_ joining repeated departures into one.
 * Callbacks that can outlive the node hold a Handle and check it before use.
 */
#include "game/analytics/telemetry_node.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/platform/app.h"
#include "engine/platform/browser_bridge.h"
#include "engine/platform/engine_services.h"
#include "engine/platform/http_client.h"
#include "game/analytics/play_watch.h"
#include "game/analytics/telemetry.h"

namespace {

int64_t now_ms() { return static_cast<int64_t>(clocks::ticks_msec()); }

}  // namespace

TelemetryNode::TelemetryNode() : Node("Telemetry") {}

TelemetryNode::~TelemetryNode() {
    // No callback may reach a freed node.
    if (!in_flight_.empty()) {
        HttpClient& client = client_ref_();
        for (const InFlight& f : in_flight_) client.cancel(f.id);
    }
}

HttpClient& TelemetryNode::client_ref_() const { return client_ ? *client_ : HttpClient::get(); }

// Can run again after an exit: the watcher is kept, while the poster, listener and signal
// connections that on_exit_tree() dropped are made anew and the session is told again.
void TelemetryNode::on_enter_tree() {
    set_process_mode(ProcessMode::Always);
    set_process(true);
    Telemetry::boot();
    if (!watch_) watch_ = add_child(std::make_unique<PlayWatch>());
    Handle<TelemetryNode> self(this);
    Telemetry::set_poster([self](const std::string& url, const std::string& body) {
        if (TelemetryNode* node = self.get()) node->post(url, body);
    });
    if (Telemetry::verbose())
        log_print(Telemetry::is_on() ? "[telemetry] on" : "[telemetry] off: " + Telemetry::why_off());
    if (BrowserBridge::is_available() && page_listener_ == 0)
        page_listener_ = BrowserBridge::add_page_listener([self](PageEvent e) {
            if (TelemetryNode* node = self.get()) node->on_page_event_(e == PageEvent::PageHide ? 1 : 0);
        });
    if (App* app = engine_services().app) {
        app->app_paused.connect(this, [this] { go_away(); });
        app->app_resumed.connect(this, [this] { come_back(); });
        app->close_requested.connect(this, [this] { go_away(); });
    }
    frames_ = 0;
    session_told_ = false;
}

void TelemetryNode::on_exit_tree() {
    if (page_listener_ != 0) BrowserBridge::remove_page_listener(page_listener_);
    page_listener_ = 0;
    if (App* app = engine_services().app) {
        app->app_paused.disconnect_all(this);
        app->app_resumed.disconnect_all(this);
        app->close_requested.disconnect_all(this);
    }
    Telemetry::set_poster(nullptr);
}

void TelemetryNode::on_process(double) {
    // The session is told two frames after start, once the run state has settled.
    if (!session_told_ && ++frames_ >= 2) {
        session_told_ = true;
        if (watch_) watch_->tell_session();
    }
    // Comes before the early return so that hung posts are still cancelled while the page is
    // hidden or sending is off.
    if (!in_flight_.empty()) reap_();
    if (!Telemetry::sending() || hidden_) return;
    const int64_t now = now_ms();
    // The first eligible frame only sets the mark: marked at 5000 ms, the first timed flush falls
    // at 15000 or later. Hiding the page keeps the mark, so a return after a longer absence
    // flushes on the next frame.
    if (!flush_mark_) flush_mark_ = now;
    if (static_cast<double>(now - *flush_mark_) >= Telemetry::FLUSH_SEC * 1000.0) {
        // Restarting from now, not from the old mark plus 10 s, means a long stall causes one
        // flush and no burst of catch-up flushes.
        flush_mark_ = now;
        if (watch_) watch_->tell_session();
        Telemetry::flush();
    }
}

void TelemetryNode::post(const std::string& url, const std::string& body) {
    if (static_cast<int>(in_flight_.size()) >= MAX_IN_FLIGHT) return;  // the batch is lost
    Handle<TelemetryNode> self(this);
    // Shared so the callback can find its own id once post_json has returned it.
    auto id_box = std::make_shared<int>(0);
    const int id = client_ref_().post_json(url, body, [self, id_box](const HttpResponse& r) {
        TelemetryNode* node = self.get();
        if (!node) return;
        auto& list = node->in_flight_;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const InFlight& f) { return f.id == *id_box; }),
                   list.end());
        if (Telemetry::verbose())
            log_print(str_printf("[telemetry] sent: result %d, HTTP %d", static_cast<int>(r.result), r.status));
    });
    if (id == 0) return;  // not issued: nothing to free, no log line
    *id_box = id;
    in_flight_.push_back({id, now_ms()});
}

void TelemetryNode::reap_() {
    const int64_t now = now_ms();
    HttpClient& client = client_ref_();
    // The predicate also cancels; remove_if applies it exactly once per entry, so no post is
    // cancelled twice. A post aged 15000 ms stays, one aged 15001 goes.
    auto hung = [&](const InFlight& f) {
        if (now - f.started <= POST_MAX_MS) return false;
        client.cancel(f.id);
        return true;
    };
    in_flight_.erase(std::remove_if(in_flight_.begin(), in_flight_.end(), hung), in_flight_.end());
}

void TelemetryNode::go_away() {
    // Hiding and pagehide can both arrive for one departure; only the first queues a quit point.
    // While not sending, away_ stays false.
    if (away_ || !Telemetry::sending()) return;
    away_ = true;
    // The quit point is queued before the flush the pause makes.
    if (watch_) watch_->tell_quit_point();
    Telemetry::app_paused();
}

void TelemetryNode::come_back() {
    away_ = false;
    // app_resumed() must stand first in the condition, so the client resumes even without a
    // watcher.
    if (Telemetry::app_resumed() && watch_) watch_->new_session();
}

void TelemetryNode::on_page_event_(int kind) {
    if (kind == 1) {  // pagehide: the close request of the web
        go_away();
        return;
    }
    hidden_ = BrowserBridge::is_page_hidden();
    if (hidden_) go_away();
    else come_back();
}
