// object.h: the base of everything with identity (nodes, tweens, timers, app-wide objects).
// Each Object takes a slot in one table on construction and gives it back on destruction; its
// ObjectId packs the slot index with the slot's generation, so an id of a destroyed object
// never resolves again, even after its slot is reused. Handles and signal connections rely on
// this to notice dead targets. Main thread only; objects are neither copied nor moved.
#pragma once
#include <cstdint>
#include <functional>

// Low 32 bits: slot index; high 32 bits: generation (never 0). 0 is "no object".
using ObjectId = uint64_t;
constexpr ObjectId null_object_id = 0;

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Each class that others may look up by name overrides this ("Node3D", "RunState").
    virtual const char* get_class_name() const { return "Object"; }
    ObjectId get_instance_id() const { return id_; }

    // The live object with this id, or nullptr once it is destroyed (or for 0).
    static Object* from_instance_id(ObjectId id);
    // How many objects are alive now (for leak checks in tests and benchmarks).
    static int live_count();

    // Queues `fn` on this object's frame (the tree's deferred calls). Returns false when the
    // object has no frame to queue on; the caller then decides (signals call at once).
    virtual bool defer_call(std::function<void()> fn);

private:
    ObjectId id_ = null_object_id;
};
