// signal.h: Signal<Args...>, a typed "this happened" notice between objects that should not
// know each other. Listeners are called synchronously, in connection order.
// Contract:
// - A connection made with an owner Object drops itself once that owner is destroyed (checked
//   before every call, so a freed listener is never called). Owner nullptr: lives until
//   disconnected or until the signal dies.
// - emit() works on the connections present when it starts. Listeners may connect (new ones
//   are called from the next emit), disconnect (a disconnected one is not called afterwards,
//   even later in the same emit), emit again, queue_free nodes, or even destroy the object that
//   holds the signal (the emit then stops).
// - OneShot drops the connection before its first call. Deferred queues the call on the
//   owner's frame (the tree's deferred calls, with the arguments copied); without a frame it
//   calls at once.
// Main thread only. Deliberately left out: return values, argument binding, priorities.
#pragma once
#include "engine/core/object.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

using ConnectionId = uint64_t;  // 0 = none; unique within one signal

enum class ConnectFlags : uint32_t { None = 0, OneShot = 1, Deferred = 2 };
constexpr ConnectFlags operator|(ConnectFlags a, ConnectFlags b) {
    return static_cast<ConnectFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool has_flag(ConnectFlags set, ConnectFlags flag) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

namespace signal_detail {

// The identity of a member function, for the connect-once check: the class's type and the
// bytes of the pointer-to-member (which may not be compared across types).
struct MethodKey {
    const std::type_info* type = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> bytes{};

    bool operator==(const MethodKey& other) const {
        return type != nullptr && other.type != nullptr && *type == *other.type && bytes == other.bytes;
    }
};

template <class T, class M>
MethodKey make_method_key(M method) {
    static_assert(sizeof(M) <= sizeof(MethodKey::bytes), "unusual member pointer size");
    MethodKey key;
    key.type = &typeid(T);
    std::memcpy(key.bytes.data(), &method, sizeof(M));
    return key;
}

}  // namespace signal_detail

template <class... Args>
class Signal {
public:
    using Callback = std::function<void(Args...)>;

    Signal() = default;
    ~Signal() {
        if (state_) state_->dead = true;  // an emit still running on it stops
    }
    // A signal belongs to one object; copying one would copy its listeners by surprise.
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // Connects `fn`; the connection dies with `owner` (nullptr: lives until disconnected).
    ConnectionId connect(Object* owner, Callback fn, ConnectFlags flags = ConnectFlags::None) {
        return add(owner, std::move(fn), flags, {});
    }

    // Connects obj->method(args...); the connection dies with obj.
    // (The method may be inherited: `U` is the class that declares it.)
    template <class T, class U>
    ConnectionId connect(T* obj, void (U::*method)(Args...), ConnectFlags flags = ConnectFlags::None) {
        static_assert(std::is_base_of_v<U, T>, "the method must belong to the object's class");
        assert(obj != nullptr);
        return add(obj, [obj, method](Args... args) { (obj->*method)(args...); }, flags,
                   signal_detail::make_method_key<U>(method));
    }

    // True when obj->method is connected (and obj is alive): the connect-once check.
    template <class T, class U>
    bool is_connected(T* obj, void (U::*method)(Args...)) const {
        if (!state_ || obj == nullptr) return false;
        const signal_detail::MethodKey key = signal_detail::make_method_key<U>(method);
        const ObjectId owner = static_cast<Object*>(obj)->get_instance_id();
        for (const auto& c : state_->connections)
            if (!c->removed && c->owner == owner && c->method == key) return true;
        return false;
    }
    bool is_connected(ConnectionId id) const {
        if (!state_) return false;
        for (const auto& c : state_->connections)
            if (c->id == id && !c->removed && owner_alive(*c)) return true;
        return false;
    }

    void disconnect(ConnectionId id) {
        if (!state_) return;
        for (auto& c : state_->connections)
            if (c->id == id) c->removed = true;
        compact();
    }
    // Drops obj->method if connected.
    template <class T, class U>
    void disconnect(T* obj, void (U::*method)(Args...)) {
        if (!state_ || obj == nullptr) return;
        const signal_detail::MethodKey key = signal_detail::make_method_key<U>(method);
        const ObjectId owner = static_cast<Object*>(obj)->get_instance_id();
        for (auto& c : state_->connections)
            if (c->owner == owner && c->method == key) c->removed = true;
        compact();
    }
    // Drops every connection owned by `owner`.
    void disconnect_all(Object* owner) {
        if (!state_ || owner == nullptr) return;
        for (auto& c : state_->connections)
            if (c->owner == owner->get_instance_id()) c->removed = true;
        compact();
    }
    void disconnect_all() {
        if (!state_) return;
        for (auto& c : state_->connections) c->removed = true;
        compact();
    }

    // Live connections (dead owners are not counted).
    size_t connection_count() const {
        if (!state_) return 0;
        size_t n = 0;
        for (const auto& c : state_->connections)
            if (!c->removed && owner_alive(*c)) ++n;
        return n;
    }

    void emit(const Args&... args) {
        if (!state_ || state_->connections.empty()) return;
        std::shared_ptr<State> state = state_;  // survives the signal's death mid-emit
        ++state->emitting;
        const size_t count = state->connections.size();
        for (size_t i = 0; i < count && !state->dead; ++i) {
            Connection* c = state->connections[i].get();  // stable: no compaction while emitting
            if (c->removed) continue;
            if (!owner_alive(*c)) {
                c->removed = true;
                continue;
            }
            if (has_flag(c->flags, ConnectFlags::OneShot)) c->removed = true;
            if (has_flag(c->flags, ConnectFlags::Deferred)) {
                Object* owner = Object::from_instance_id(c->owner);
                if (owner != nullptr) {
                    const ObjectId owner_id = c->owner;
                    Callback fn = c->fn;
                    std::tuple<std::decay_t<Args>...> copied(args...);
                    if (owner->defer_call([owner_id, fn = std::move(fn), copied = std::move(copied)]() {
                            if (Object::from_instance_id(owner_id) != nullptr) std::apply(fn, copied);
                        }))
                        continue;
                }
            }
            c->fn(args...);
        }
        --state->emitting;
        if (!state->dead) compact();
    }

private:
    struct Connection {
        ConnectionId id = 0;
        ObjectId owner = null_object_id;
        bool has_owner = false;
        bool removed = false;
        ConnectFlags flags = ConnectFlags::None;
        signal_detail::MethodKey method;
        Callback fn;
    };
    struct State {
        std::vector<std::unique_ptr<Connection>> connections;
        ConnectionId next_id = 1;
        int emitting = 0;
        bool dead = false;
    };

    static bool owner_alive(const Connection& c) {
        return !c.has_owner || Object::from_instance_id(c.owner) != nullptr;
    }

    ConnectionId add(Object* owner, Callback fn, ConnectFlags flags, signal_detail::MethodKey method) {
        if (!state_) state_ = std::make_shared<State>();
        auto c = std::make_unique<Connection>();
        c->id = state_->next_id++;
        c->owner = owner ? owner->get_instance_id() : null_object_id;
        c->has_owner = owner != nullptr;
        c->flags = flags;
        c->method = method;
        c->fn = std::move(fn);
        const ConnectionId id = c->id;
        state_->connections.push_back(std::move(c));
        return id;
    }

    // Drops removed and dead connections, but never while an emit walks the list.
    void compact() {
        if (!state_ || state_->emitting > 0) return;
        auto& list = state_->connections;
        size_t out = 0;
        for (size_t i = 0; i < list.size(); ++i)
            if (!list[i]->removed && owner_alive(*list[i])) {
                if (out != i) list[out] = std::move(list[i]);
                ++out;
            }
        list.resize(out);
    }

    std::shared_ptr<State> state_;  // made on first connect; most signals never get one
};
