// handle.h: Handle<T>, a weak, checked reference to an Object (index + generation).
// A handle never keeps its object alive and never dangles: get() is nullptr once the object
// is destroyed. Hold one wherever the target may die first (a tween's target, a chased node,
// a remembered tween). Cheap to copy; resolving is one table lookup. Main thread only.
#pragma once
#include "engine/core/object.h"

#include <type_traits>

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) : id_(object ? static_cast<const Object*>(object)->get_instance_id() : null_object_id) {}

    // The object, or nullptr when it is gone or the handle is empty.
    T* get() const {
        static_assert(std::is_base_of_v<Object, T>, "Handle<T> needs T derived from Object");
        return static_cast<T*>(Object::from_instance_id(id_));
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { id_ = null_object_id; }
    ObjectId get_id() const { return id_; }

    bool operator==(const Handle& other) const { return id_ == other.id_; }
    bool operator!=(const Handle& other) const { return id_ != other.id_; }

private:
    ObjectId id_ = null_object_id;
};
