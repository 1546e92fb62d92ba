/*
 * Construction claims a slot and builds id_ from it; destruction bumps the generation and frees
 * the slot. from_instance_id then checks both halves of an id against the table. Freed indexes are
 * reused last in, first out, and the slot vector never shrinks.
 */
#include "engine/core/object.h"

#include <cassert>
#include <vector>

namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// The one object table. Slots are reused through a free list; the generation goes up on
// every release so old ids go stale.
struct ObjectTable {
    std::vector<Slot> slots;
    std::vector<uint32_t> free_slots;
    int live = 0;
};

// Built on first use, so an Object constructed during static initialization still finds a ready
// table.
ObjectTable& table() {
    static ObjectTable instance;
    return instance;
}

ObjectId make_id(uint32_t index, uint32_t generation) {
    // Slot 3 at generation 2 gives 0x0000000200000003. The cast must come before the shift, since
    // shifting a 32-bit value by 32 is undefined.
    return (static_cast<uint64_t>(generation) << 32) | index;
}

}  // namespace

Object::Object() {
    ObjectTable& t = table();
    uint32_t index;
    if (!t.free_slots.empty()) {
        index = t.free_slots.back();
        t.free_slots.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    Slot& slot = t.slots[index];
    slot.object = this;
    ++t.live;
    id_ = make_id(index, slot.generation);
}

Object::~Object() {
    ObjectTable& t = table();
    const uint32_t index = static_cast<uint32_t>(id_ & 0xffffffffu);
    assert(index < t.slots.size() && t.slots[index].object == this);
    Slot& slot = t.slots[index];
    slot.object = nullptr;
    if (++slot.generation == 0) slot.generation = 1;  // 0 would make a null id
    t.free_slots.push_back(index);
    --t.live;
}

Object* Object::from_instance_id(ObjectId id) {
    if (id == null_object_id) return nullptr;
    const ObjectTable& t = table();
    const uint32_t index = static_cast<uint32_t>(id & 0xffffffffu);
    const uint32_t generation = static_cast<uint32_t>(id >> 32);
    if (index >= t.slots.size()) return nullptr;
    const Slot& slot = t.slots[index];
    // Once slot 3 is released at generation 2 it holds 3, so the old id fails here.
    return slot.generation == generation ? slot.object : nullptr;
}

int Object::live_count() { return table().live; }

bool Object::defer_call(std::function<void()>) { return false; }
