// physics_server.h: the physics "server": collision objects (passive trigger areas and simple
// rigid bodies) with shapes on collision layers, the queries that find them (a convex shape,
// a ray, a point) and the stepping of bodies against the ground plane.
//
// Contract:
// - Main thread only. Objects are addressed by PhysicsObjectId (index + generation); a freed
//   or stale id is ignored by every call and getters give defaults.
// - Layers and masks are bit sets: layer n is bit 1 << (n - 1). A query finds an object when
//   the object's layers meet the query's mask. Areas are passive: they watch nothing, they
//   are only found.
// - Bodies collide with the ground plane only (a plane at ground height, on the ground's
//   layers, default layer 1 at y = 0), when their mask meets those layers. Bodies neither
//   push nor are pushed by areas or other bodies.
// - Stepping: step(dt) runs one fixed step; process_frame(delta) advances the world in fixed
//   steps of fixed_step seconds, carrying the remainder, so the same deltas give the same
//   motion on every run and every target.
// - Queries are exact for every shape (GJK on the shapes' cores); touching counts as hitting.
//   Results come in no promised order; a query returns at most max_results objects.
// - Units: metres, seconds, radians, kilograms.
// Left out: body-body contacts, joints, continuous collision, area monitoring signals.
#pragma once
#include "engine/physics/physics_shape.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct PhysicsObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no object
    bool is_valid() const { return generation != 0; }
    bool operator==(const PhysicsObjectId& o) const { return index == o.index && generation == o.generation; }
    bool operator!=(const PhysicsObjectId& o) const { return !(*this == o); }
};

enum class PhysicsObjectKind { Area, Body };

constexpr uint32_t layer_bit(int layer) { return layer >= 1 && layer <= 32 ? 1u << (layer - 1) : 0u; }

struct PhysicsQueryFilter {
    uint32_t mask = 0xFFFFFFFFu;
    bool areas = true;
    bool bodies = true;
    PhysicsObjectId exclude;  // skipped when valid
};

struct PhysicsShapeHit {
    PhysicsObjectId object;
    void* owner = nullptr;  // what the object's maker gave (a node)
    uint32_t layers = 0;
    int shape_index = 0;
};

struct PhysicsRayHit {
    PhysicsObjectId object;
    void* owner = nullptr;
    uint32_t layers = 0;
    int shape_index = 0;
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;  // metres from the ray's start
};

class PhysicsServer {
public:
    static constexpr double fixed_step = 1.0 / 60.0;
    static constexpr int substeps = 4;           // per fixed step, for contacts
    static constexpr int max_steps_per_frame = 8;  // a long hitch drops time instead of piling steps

    PhysicsServer();
    ~PhysicsServer();
    PhysicsServer(const PhysicsServer&) = delete;
    PhysicsServer& operator=(const PhysicsServer&) = delete;

    // The app's server (the first one made and still alive), or nullptr. Nodes reach it here.
    static PhysicsServer* get_singleton();

    // --- objects ---
    PhysicsObjectId area_create(void* owner = nullptr);
    PhysicsObjectId body_create(void* owner = nullptr);
    void object_free(PhysicsObjectId id);
    bool object_exists(PhysicsObjectId id) const;
    PhysicsObjectKind object_get_kind(PhysicsObjectId id) const;
    void* object_get_owner(PhysicsObjectId id) const;
    // Bodies keep only the rotation of the basis (scale is dropped); areas keep it all.
    void object_set_pose(PhysicsObjectId id, const PhysicsPose& pose);
    PhysicsPose object_get_pose(PhysicsObjectId id) const;
    void object_set_layers(PhysicsObjectId id, uint32_t layers);
    uint32_t object_get_layers(PhysicsObjectId id) const;
    void object_set_mask(PhysicsObjectId id, uint32_t mask);
    uint32_t object_get_mask(PhysicsObjectId id) const;
    // Shapes placed in the object's frame; returns the shape's index.
    int object_add_shape(PhysicsObjectId id, const PhysicsShape& shape, const PhysicsPose& local = {});
    void object_set_shape(PhysicsObjectId id, int index, const PhysicsShape& shape, const PhysicsPose& local = {});
    void object_clear_shapes(PhysicsObjectId id);
    int object_get_shape_count(PhysicsObjectId id) const;
    int get_object_count() const;

    // --- bodies ---
    void body_set_mass(PhysicsObjectId id, float kg);
    void body_set_gravity_scale(PhysicsObjectId id, float scale);
    void body_set_linear_velocity(PhysicsObjectId id, const glm::vec3& v);  // wakes it
    glm::vec3 body_get_linear_velocity(PhysicsObjectId id) const;
    void body_set_angular_velocity(PhysicsObjectId id, const glm::vec3& w);  // wakes it
    glm::vec3 body_get_angular_velocity(PhysicsObjectId id) const;
    // A frozen body keeps its pose (set from outside) and ignores gravity and contacts.
    void body_set_frozen(PhysicsObjectId id, bool frozen);
    bool body_is_frozen(PhysicsObjectId id) const;
    // Bounce share of the approach speed (0..1) and Coulomb friction against the ground.
    void body_set_restitution(PhysicsObjectId id, float restitution);
    void body_set_friction(PhysicsObjectId id, float friction);
    void body_set_sleeping(PhysicsObjectId id, bool sleeping);
    bool body_is_sleeping(PhysicsObjectId id) const;
    void body_set_can_sleep(PhysicsObjectId id, bool can_sleep);
    // Called at the end of each step in which the body moved (not frozen, not asleep), with
    // its new pose: the node that owns the body follows it from here.
    void body_set_moved_callback(PhysicsObjectId id, std::function<void(const PhysicsPose&)> callback);

    // --- world ---
    void set_gravity(const glm::vec3& g) { gravity_ = g; }
    glm::vec3 get_gravity() const { return gravity_; }
    void set_ground(bool enabled, float height = 0.0f, uint32_t layers = layer_bit(1));
    void step(double dt);
    void process_frame(double delta);
    // Steps until the world's clock reaches `time` (seconds); for bodies that drive the
    // world from the tree's clock. Earlier times do nothing.
    void advance_to(double time);
    double get_time() const { return time_; }

    // --- queries ---
    // Objects whose shapes overlap `shape` placed at `pose`; appends at most max_results.
    int intersect_shape(const PhysicsShape& shape, const PhysicsPose& pose, const PhysicsQueryFilter& filter,
                        std::vector<PhysicsShapeHit>& out, int max_results = 8) const;
    // The nearest hit along from..to; shapes that hold `from` are not hit.
    std::optional<PhysicsRayHit> intersect_ray(const glm::vec3& from, const glm::vec3& to,
                                               const PhysicsQueryFilter& filter) const;
    int intersect_point(const glm::vec3& point, const PhysicsQueryFilter& filter, std::vector<PhysicsShapeHit>& out,
                        int max_results = 8) const;

private:
    struct Object;

    Object* object(PhysicsObjectId id);
    const Object* object(PhysicsObjectId id) const;
    PhysicsObjectId create(PhysicsObjectKind kind, void* owner);
    void refresh_bounds(Object& o);
    void refresh_mass(Object& o);
    void step_body(Object& o, double dt);
    bool passes(const Object& o, const PhysicsQueryFilter& filter) const;

    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> bodies_;  // indices of live bodies, in creation order
    glm::vec3 gravity_{0.0f, -9.8f, 0.0f};
    bool ground_enabled_ = true;
    float ground_height_ = 0.0f;
    uint32_t ground_layers_ = layer_bit(1);
    double time_ = 0.0;
    double carry_ = 0.0;
};
