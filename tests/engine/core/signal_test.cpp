// signal_test.cpp: re-entrant emission, auto-disconnect, connect-once and one-shot.
#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/core/signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Joins without `"literal" + string`, which trips a false -Wrestrict in g++ 12 at -O3.
std::string cat(const char* head, const std::string& tail) {
    std::string out(head);
    out += tail;
    return out;
}
[[maybe_unused]] std::string cat(const char* head, int tail) { return cat(head, std::to_string(tail)); }

struct Listener : Object {
    std::vector<int> seen;
    void on_value(int v) { seen.push_back(v); }
    void on_other(int v) { seen.push_back(-v); }
};

struct DerivedListener : Listener {};

}  // namespace

TEST(Signal, CallsInConnectionOrderAndDropsDeadOwners) {
    Signal<int> sig;
    std::vector<std::string> log;
    auto a = std::make_unique<Listener>();
    auto b = std::make_unique<Listener>();
    sig.connect(a.get(), [&](int v) { log.push_back(cat("a", std::to_string(v))); });
    sig.connect(nullptr, [&](int v) { log.push_back(cat("free", std::to_string(v))); });
    sig.connect(b.get(), [&](int v) { log.push_back(cat("b", std::to_string(v))); });
    sig.emit(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "free1", "b1"}));

    a.reset();  // the lambda would still run if the connection were not tied to its owner
    EXPECT_EQ(sig.connection_count(), 2u);
    log.clear();
    sig.emit(2);
    EXPECT_EQ(log, (std::vector<std::string>{"free2", "b2"}));
}

TEST(Signal, ReentrantEmitConnectAndDisconnect) {
    Signal<int> sig;
    std::vector<std::string> log;
    ConnectionId second = 0;
    bool connected_late = false;
    sig.connect(nullptr, [&](int v) {
        log.push_back(cat("first", std::to_string(v)));
        if (v == 1) {
            sig.disconnect(second);  // later in this same emit: must not run
            if (!connected_late) {
                connected_late = true;
                sig.connect(nullptr, [&](int w) { log.push_back(cat("late", std::to_string(w))); });
            }
            sig.emit(2);  // nested emit sees the late one, not the dropped one
        }
    });
    second = sig.connect(nullptr, [&](int v) { log.push_back(cat("second", std::to_string(v))); });
    sig.emit(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first1", "first2", "late2"}));
    log.clear();
    sig.emit(3);
    EXPECT_EQ(log, (std::vector<std::string>{"first3", "late3"}));
}

TEST(Signal, ConnectOnceByMethodIdentityAndOneShot) {
    Signal<int> sig;
    Listener l, other;
    EXPECT_FALSE(sig.is_connected(&l, &Listener::on_value));
    sig.connect(&l, &Listener::on_value);
    EXPECT_TRUE(sig.is_connected(&l, &Listener::on_value));
    EXPECT_FALSE(sig.is_connected(&l, &Listener::on_other));
    EXPECT_FALSE(sig.is_connected(&other, &Listener::on_value));

    sig.connect(&other, &Listener::on_other, ConnectFlags::OneShot);
    sig.emit(5);
    sig.emit(6);
    EXPECT_EQ(l.seen, (std::vector<int>{5, 6}));
    EXPECT_EQ(other.seen, (std::vector<int>{-5}));
    sig.disconnect(&l, &Listener::on_value);
    EXPECT_EQ(sig.connection_count(), 0u);

    // An inherited method is the same method, whichever class names it.
    DerivedListener d;
    sig.connect(&d, &DerivedListener::on_value);
    EXPECT_TRUE(sig.is_connected(&d, &Listener::on_value));
    sig.emit(8);
    EXPECT_EQ(d.seen, (std::vector<int>{8}));
}

TEST(Signal, ListenerDestroyingTheSignalsOwnerStopsTheEmit) {
    struct Holder : Object {
        Signal<> sig;
    };
    auto holder = std::make_unique<Holder>();
    int after = 0;
    holder->sig.connect(nullptr, [&] { holder.reset(); });
    holder->sig.connect(nullptr, [&] { ++after; });
    holder->sig.emit();  // ASan catches a use of the freed signal here
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(after, 0);
}

TEST(Signal, DeferredRunsAtFrameEndOnlyIfOwnerLives) {
    std::vector<std::string> log;
    Signal<int> sig;
    SceneTree tree;
    Node* a = tree.get_root()->make_child<Node>("A");
    Node* b = tree.get_root()->make_child<Node>("B");
    sig.connect(a, [&](int v) { log.push_back(cat("a", std::to_string(v))); }, ConnectFlags::Deferred);
    sig.connect(b, [&](int v) { log.push_back(cat("b", std::to_string(v))); }, ConnectFlags::Deferred);
    sig.emit(7);
    EXPECT_TRUE(log.empty());
    b->queue_free();  // freed after the deferred calls of this frame: still called
    tree.process_frame(0.016);
    EXPECT_EQ(log, (std::vector<std::string>{"a7", "b7"}));
}
