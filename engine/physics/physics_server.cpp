/*
 * Keeps areas and bodies in reusable slots, moves the bodies against a flat ground, and answers
 * overlap and ray queries about both. A handle pairs a slot index with a generation, and object()
 * resolves it only while the two match. Time enters through process_frame() or advance_to(), which
 * cut it into fixed steps; step() runs the bodies through substeps, refreshes their world boxes
 * and then calls the moved callbacks. Queries filter by kind and layer, discard by box and leave
 * the rest to gjk, so the boxes must follow changes of pose or shape. Bodies meet only the ground,
 * not each other.
 */
#include "engine/physics/physics_server.h"

#include "engine/core/log.h"
#include "engine/physics/internal/gjk.h"

#include <algorithm>
#include <cmath>

namespace {

PhysicsServer* g_singleton = nullptr;

constexpr float sleep_linear = 0.05f;    // m/s
constexpr float sleep_angular = 0.25f;   // rad/s: faceted pieces rock a little on their rims
constexpr float sleep_after = 0.5f;      // seconds below both
constexpr float bounce_from = 0.5f;      // m/s: slower approaches do not bounce, so pieces settle
constexpr float contact_slop = 0.001f;   // metres of penetration left alone
constexpr float linear_damp = 0.05f;     // per second
constexpr float angular_damp = 0.2f;     // per second
constexpr float rolling_damp = 6.0f;     // per second, extra while touching the ground
constexpr int solver_iterations = 6;

// This must stay above the gjk tolerance of 1e-5, or the boxes would reject pairs that the exact
// test calls touching.
constexpr float bounds_slack = 1e-4f;  // boxes this close still go to the exact test (touching hits)

struct Bounds {
    glm::vec3 lo{0.0f}, hi{0.0f};
    bool overlaps(const Bounds& o) const {
        return lo.x <= o.hi.x + bounds_slack && hi.x + bounds_slack >= o.lo.x && lo.y <= o.hi.y + bounds_slack &&
               hi.y + bounds_slack >= o.lo.y && lo.z <= o.hi.z + bounds_slack && hi.z + bounds_slack >= o.lo.z;
    }
};

Bounds shape_bounds(const PhysicsShape& shape, const PhysicsPose& pose) {
    // The support in each world axis gives the exact box of the transformed shape.
    Bounds b;
    for (int i = 0; i < 3; ++i) {
        glm::vec3 axis(0.0f);
        axis[i] = 1.0f;
        // dot(axis, basis * x) equals dot(transpose(basis) * axis, x), so the world axis goes
        // through the transpose before the shape is asked for its farthest point. This holds for
        // rotated and scaled poses alike.
        const glm::mat3 t = glm::transpose(pose.basis);
        b.hi[i] = pose.xform(shape.support(t * axis))[i];
        b.lo[i] = pose.xform(shape.support(-(t * axis)))[i];
    }
    return b;
}

bool segment_hits_bounds(const glm::vec3& from, const glm::vec3& to, const Bounds& b) {
    // Slab test: t0 to t1 is the part of the segment inside the axes checked so far, with 0 at
    // from and 1 at to. Going from x = 0 to x = 10 against a box from 2 to 4 narrows it to about
    // 0.2 to 0.4. The box is missed as soon as the range turns empty.
    float t0 = 0.0f, t1 = 1.0f;
    const glm::vec3 d = to - from;
    for (int i = 0; i < 3; ++i) {
        const float lo = b.lo[i] - bounds_slack, hi = b.hi[i] + bounds_slack;
        if (std::abs(d[i]) < 1e-12f) {
            if (from[i] < lo || from[i] > hi) return false;
            continue;
        }
        float a = (lo - from[i]) / d[i], c = (hi - from[i]) / d[i];
        if (a > c) std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
        if (t0 > t1) return false;
    }
    return true;
}

glm::mat3 orthonormal(const glm::mat3& m) {
    // x keeps its direction, y loses its part along x, and z is their cross product, so the result
    // is right-handed even for a mirrored input and carries no scale. A column too short to
    // normalise, or a y parallel to x, is replaced by a world axis.
    glm::vec3 x = m[0], y = m[1];
    if (glm::length(x) < 1e-8f) x = glm::vec3(1, 0, 0);
    x = glm::normalize(x);
    y = y - x * glm::dot(x, y);
    if (glm::length(y) < 1e-8f) {
        y = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        y -= x * glm::dot(x, y);
    }
    y = glm::normalize(y);
    return glm::mat3(x, y, glm::cross(x, y));
}

// Points of a shape that can touch a plane first (the shape's own frame), with the radius
// grown around them.
void contact_points(const PhysicsShape& s, std::vector<glm::vec3>& points, float& margin) {
    points.clear();
    margin = 0.0f;
    switch (s.type) {
        case ShapeType::Sphere:
            points.push_back(glm::vec3(0.0f));
            margin = s.radius;
            break;
        case ShapeType::Capsule: {
            const float hh = s.height * 0.5f - s.radius;
            points.push_back({0, hh, 0});
            points.push_back({0, -hh, 0});
            margin = s.radius;
            break;
        }
        case ShapeType::Box:
            // The low three bits of i pick the signs: 5 is binary 101 and gives +x, -y, +z.
            for (int i = 0; i < 8; ++i)
                points.push_back({(i & 1) ? s.half_extents.x : -s.half_extents.x,
                                  (i & 2) ? s.half_extents.y : -s.half_extents.y,
                                  (i & 4) ? s.half_extents.z : -s.half_extents.z});
            break;
        case ShapeType::Cylinder: {
            constexpr int rim = 8;
            for (int cap = 0; cap < 2; ++cap)
                for (int i = 0; i < rim; ++i) {
                    const float a = 6.2831853f * static_cast<float>(i) / rim;
                    points.push_back({s.radius * std::cos(a), cap ? s.height * 0.5f : -s.height * 0.5f,
                                      s.radius * std::sin(a)});
                }
            break;
        }
        case ShapeType::Convex:
            points = s.points;
            break;
    }
}

}  // namespace

// One slot. The four shape vectors run in parallel, index for index, so they must grow, change and
// clear together. For a body, rotation is the master orientation: step_body() integrates it and
// rebuilds pose.basis from it, so a change to the basis alone would be lost at the next step.
struct PhysicsServer::Object {
    uint32_t generation = 1;
    bool alive = false;
    PhysicsObjectKind kind = PhysicsObjectKind::Area;
    void* owner = nullptr;
    PhysicsPose pose;
    uint32_t layers = layer_bit(1);
    uint32_t mask = layer_bit(1);
    std::vector<PhysicsShape> shapes;
    std::vector<PhysicsPose> shape_poses;
    std::vector<std::vector<glm::vec3>> shape_contacts;  // per shape, in the shape's frame
    std::vector<float> shape_margins;
    Bounds bounds;
    bool has_bounds = false;
    // Bodies only.
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec3 spin{0.0f};
    float mass = 1.0f;
    glm::vec3 inv_inertia{1.0f};  // local, diagonal
    float gravity_scale = 1.0f;
    float restitution = 0.25f;
    float friction = 0.8f;
    bool frozen = false;
    bool sleeping = false;
    bool can_sleep = true;
    float still_time = 0.0f;
    std::function<void(const PhysicsPose&)> on_moved;
};

PhysicsServer::PhysicsServer() {
    if (!g_singleton) g_singleton = this;
}

PhysicsServer::~PhysicsServer() {
    if (g_singleton == this) g_singleton = nullptr;
}

PhysicsServer* PhysicsServer::get_singleton() { return g_singleton; }

// --- objects ---

PhysicsServer::Object* PhysicsServer::object(PhysicsObjectId id) {
    // A freed slot stays in objects_, so the index alone proves nothing. The generation must match
    // too, which makes a handle from before a free yield null even after the slot has been reused.
    if (!id.is_valid() || id.index >= objects_.size()) return nullptr;
    Object* o = objects_[id.index].get();
    return o->alive && o->generation == id.generation ? o : nullptr;
}

const PhysicsServer::Object* PhysicsServer::object(PhysicsObjectId id) const {
    if (!id.is_valid() || id.index >= objects_.size()) return nullptr;
    const Object* o = objects_[id.index].get();
    return o->alive && o->generation == id.generation ? o : nullptr;
}

PhysicsObjectId PhysicsServer::create(PhysicsObjectKind kind, void* owner) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(objects_.size());
        objects_.push_back(std::make_unique<Object>());
    }
    Object& o = *objects_[index];
    // Assigning a fresh Object would also reset the generation and let old handles match again, so
    // it is carried across.
    const uint32_t generation = o.generation;
    o = Object();
    o.generation = generation;
    o.alive = true;
    o.kind = kind;
    o.owner = owner;
    if (kind == PhysicsObjectKind::Body) {
        bodies_.push_back(index);
        std::sort(bodies_.begin(), bodies_.end());  // a fixed stepping order, whatever the reuse
    }
    return {index, generation};
}

PhysicsObjectId PhysicsServer::area_create(void* owner) { return create(PhysicsObjectKind::Area, owner); }
PhysicsObjectId PhysicsServer::body_create(void* owner) { return create(PhysicsObjectKind::Body, owner); }

void PhysicsServer::object_free(PhysicsObjectId id) {
    Object* o = object(id);
    if (!o) return;
    if (o->kind == PhysicsObjectKind::Body) bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), id.index), bodies_.end());
    // Raising the generation invalidates the handles still held elsewhere. On overflow it goes
    // from 4294967295 to 1 and skips 0.
    const uint32_t next = o->generation + 1 == 0 ? 1 : o->generation + 1;
    *o = Object();
    o->generation = next;
    free_.push_back(id.index);
}

bool PhysicsServer::object_exists(PhysicsObjectId id) const { return object(id) != nullptr; }

PhysicsObjectKind PhysicsServer::object_get_kind(PhysicsObjectId id) const {
    const Object* o = object(id);
    return o ? o->kind : PhysicsObjectKind::Area;
}

void* PhysicsServer::object_get_owner(PhysicsObjectId id) const {
    const Object* o = object(id);
    return o ? o->owner : nullptr;
}

void PhysicsServer::object_set_pose(PhysicsObjectId id, const PhysicsPose& pose) {
    Object* o = object(id);
    if (!o) return;
    o->pose = pose;
    if (o->kind == PhysicsObjectKind::Body) {
        // Bodies are simulated as rigid, so scale, shear and mirroring are dropped here, while
        // areas keep the pose as given. The quaternion has to come from the orthonormal basis,
        // since quat_cast expects a pure rotation.
        o->pose.basis = orthonormal(pose.basis);
        o->rotation = glm::normalize(glm::quat_cast(o->pose.basis));
        o->sleeping = false;
        o->still_time = 0.0f;
    }
    refresh_bounds(*o);
}

PhysicsPose PhysicsServer::object_get_pose(PhysicsObjectId id) const {
    const Object* o = object(id);
    return o ? o->pose : PhysicsPose{};
}

void PhysicsServer::object_set_layers(PhysicsObjectId id, uint32_t layers) {
    if (Object* o = object(id)) o->layers = layers;
}

uint32_t PhysicsServer::object_get_layers(PhysicsObjectId id) const {
    const Object* o = object(id);
    return o ? o->layers : 0u;
}

void PhysicsServer::object_set_mask(PhysicsObjectId id, uint32_t mask) {
    if (Object* o = object(id)) o->mask = mask;
}

uint32_t PhysicsServer::object_get_mask(PhysicsObjectId id) const {
    const Object* o = object(id);
    return o ? o->mask : 0u;
}

int PhysicsServer::object_add_shape(PhysicsObjectId id, const PhysicsShape& shape, const PhysicsPose& local) {
    Object* o = object(id);
    if (!o) return -1;
    o->shapes.push_back(shape);
    o->shape_poses.push_back(local);
    o->shape_contacts.emplace_back();
    o->shape_margins.push_back(0.0f);
    contact_points(shape, o->shape_contacts.back(), o->shape_margins.back());
    refresh_bounds(*o);
    refresh_mass(*o);
    return static_cast<int>(o->shapes.size()) - 1;
}

void PhysicsServer::object_set_shape(PhysicsObjectId id, int index, const PhysicsShape& shape,
                                     const PhysicsPose& local) {
    Object* o = object(id);
    if (!o || index < 0 || index >= static_cast<int>(o->shapes.size())) return;
    o->shapes[static_cast<size_t>(index)] = shape;
    o->shape_poses[static_cast<size_t>(index)] = local;
    contact_points(shape, o->shape_contacts[static_cast<size_t>(index)], o->shape_margins[static_cast<size_t>(index)]);
    refresh_bounds(*o);
    refresh_mass(*o);
}

void PhysicsServer::object_clear_shapes(PhysicsObjectId id) {
    Object* o = object(id);
    if (!o) return;
    o->shapes.clear();
    o->shape_poses.clear();
    o->shape_contacts.clear();
    o->shape_margins.clear();
    refresh_bounds(*o);
    refresh_mass(*o);
}

int PhysicsServer::object_get_shape_count(PhysicsObjectId id) const {
    const Object* o = object(id);
    return o ? static_cast<int>(o->shapes.size()) : 0;
}

int PhysicsServer::get_object_count() const {
    return static_cast<int>(objects_.size() - free_.size());
}

void PhysicsServer::refresh_bounds(Object& o) {
    // Without shapes the old box stays in bounds, but has_bounds is false and passes() then keeps
    // the object out of queries.
    o.has_bounds = !o.shapes.empty();
    for (size_t i = 0; i < o.shapes.size(); ++i) {
        const Bounds b = shape_bounds(o.shapes[i], o.pose * o.shape_poses[i]);
        if (i == 0) {
            o.bounds = b;
        } else {
            o.bounds.lo = glm::min(o.bounds.lo, b.lo);
            o.bounds.hi = glm::max(o.bounds.hi, b.hi);
        }
    }
}

void PhysicsServer::refresh_mass(Object& o) {
    // The inertia of the shapes' box in the body's frame: plenty for pieces that tumble.
    glm::vec3 lo(-0.1f), hi(0.1f);
    for (size_t i = 0; i < o.shapes.size(); ++i) {
        const Bounds b = shape_bounds(o.shapes[i], o.shape_poses[i]);
        if (i == 0) {
            lo = b.lo;
            hi = b.hi;
        } else {
            lo = glm::min(lo, b.lo);
            hi = glm::max(hi, b.hi);
        }
    }
    // The floor on the size keeps a line or a single point from giving zero inertia and an
    // infinite inverse. A 1 m cube of 1 kg has an inertia of 1/12 * (1 + 1) = 1/6 about each axis,
    // so the inverse is 6. A body without shapes counts as a 0.2 m box.
    const glm::vec3 size = glm::max(hi - lo, glm::vec3(0.01f));
    const glm::vec3 sq = size * size;
    const glm::vec3 inertia = o.mass / 12.0f * glm::vec3(sq.y + sq.z, sq.x + sq.z, sq.x + sq.y);
    o.inv_inertia = 1.0f / inertia;
}

// --- bodies ---

#define BURY_BODY_OR_RETURN(o, id, ...)                                       \
    Object* o = object(id);                                                   \
    if (!o || o->kind != PhysicsObjectKind::Body) return __VA_ARGS__;

// Zero, negative, infinite and NaN masses fall back to 1 kg, because step_body() divides by the
// mass. The inertia is proportional to the mass, so it is recomputed after the change.
void PhysicsServer::body_set_mass(PhysicsObjectId id, float kg) {
    BURY_BODY_OR_RETURN(o, id)
    if (!(std::isfinite(kg) && kg > 0.0f)) {
        log_warning(str_printf("PhysicsServer: a body mass of %g kg, using 1 kg", static_cast<double>(kg)));
        kg = 1.0f;
    }
    o->mass = kg;
    refresh_mass(*o);
}

void PhysicsServer::body_set_gravity_scale(PhysicsObjectId id, float scale) {
    BURY_BODY_OR_RETURN(o, id)
    o->gravity_scale = std::isfinite(scale) ? scale : 1.0f;
    // step_body() skips sleeping bodies, so one at rest has to be woken to feel the new gravity.
    o->sleeping = false;
}

void PhysicsServer::body_set_linear_velocity(PhysicsObjectId id, const glm::vec3& v) {
    BURY_BODY_OR_RETURN(o, id)
    o->velocity = v;
    o->sleeping = false;
    o->still_time = 0.0f;
}

glm::vec3 PhysicsServer::body_get_linear_velocity(PhysicsObjectId id) const {
    const Object* o = object(id);
    return o ? o->velocity : glm::vec3(0.0f);
}

void PhysicsServer::body_set_angular_velocity(PhysicsObjectId id, const glm::vec3& w) {
    BURY_BODY_OR_RETURN(o, id)
    o->spin = w;
    o->sleeping = false;
    o->still_time = 0.0f;
}

glm::vec3 PhysicsServer::body_get_angular_velocity(PhysicsObjectId id) const {
    const Object* o = object(id);
    return o ? o->spin : glm::vec3(0.0f);
}

// Freezing leaves the velocities alone, so a body that is released carries on with them.
void PhysicsServer::body_set_frozen(PhysicsObjectId id, bool frozen) {
    BURY_BODY_OR_RETURN(o, id)
    o->frozen = frozen;
    o->sleeping = false;
    o->still_time = 0.0f;
}

bool PhysicsServer::body_is_frozen(PhysicsObjectId id) const {
    const Object* o = object(id);
    return o && o->frozen;
}

void PhysicsServer::body_set_restitution(PhysicsObjectId id, float restitution) {
    BURY_BODY_OR_RETURN(o, id)
    o->restitution = std::isfinite(restitution) ? std::clamp(restitution, 0.0f, 1.0f) : 0.25f;
}

void PhysicsServer::body_set_friction(PhysicsObjectId id, float friction) {
    BURY_BODY_OR_RETURN(o, id)
    o->friction = std::isfinite(friction) ? std::max(friction, 0.0f) : 0.8f;
}

void PhysicsServer::body_set_sleeping(PhysicsObjectId id, bool sleeping) {
    BURY_BODY_OR_RETURN(o, id)
    o->sleeping = sleeping;
    o->still_time = 0.0f;
    // A sleeper must hold no velocity, or it would start off again when woken.
    if (sleeping) o->velocity = o->spin = glm::vec3(0.0f);
}

bool PhysicsServer::body_is_sleeping(PhysicsObjectId id) const {
    const Object* o = object(id);
    return o && o->sleeping;
}

void PhysicsServer::body_set_can_sleep(PhysicsObjectId id, bool can_sleep) {
    BURY_BODY_OR_RETURN(o, id)
    o->can_sleep = can_sleep;
    if (!can_sleep) o->sleeping = false;
}

void PhysicsServer::body_set_moved_callback(PhysicsObjectId id, std::function<void(const PhysicsPose&)> callback) {
    BURY_BODY_OR_RETURN(o, id)
    o->on_moved = std::move(callback);
}

#undef BURY_BODY_OR_RETURN

// --- world ---

void PhysicsServer::set_ground(bool enabled, float height, uint32_t layers) {
    ground_enabled_ = enabled;
    ground_height_ = height;
    ground_layers_ = layers;
}

void PhysicsServer::step(double dt) {
    if (!(dt > 0.0)) return;
    std::vector<PhysicsObjectId> moved;
    // The ids are noted before stepping, so a body that falls asleep during this step still
    // reports its final pose.
    for (const uint32_t index : bodies_) {
        const Object& o = *objects_[index];
        if (!o.frozen && !o.sleeping) moved.push_back({index, o.generation});
    }
    const double sub = dt / substeps;
    for (int s = 0; s < substeps; ++s)
        for (const uint32_t index : bodies_) step_body(*objects_[index], sub);
    // Boxes are brought up to date before the callbacks run, so a query made from one finds the
    // bodies where they now are.
    for (const uint32_t index : bodies_) refresh_bounds(*objects_[index]);
    time_ += dt;
    // From a snapshot: a callback may free bodies or move others.
    for (const PhysicsObjectId id : moved) {
        Object* o = object(id);
        if (o && o->on_moved) {
            // The copy keeps the function alive while it runs, even if the callback frees its own
            // body or installs another callback.
            auto callback = o->on_moved;
            callback(o->pose);
        }
    }
}

void PhysicsServer::process_frame(double delta) {
    if (!(delta > 0.0)) return;
    carry_ += delta;
    int steps = 0;
    // The small allowance lets a carry that rounding left just short of a full step still run. A
    // frame worth 2.5 steps runs two, if the cap allows, and keeps half a step for the next frame.
    while (carry_ >= fixed_step - 1e-9 && steps < max_steps_per_frame) {
        step(fixed_step);
        carry_ -= fixed_step;
        ++steps;
    }
    // At the cap with more than a step still waiting, the backlog is dropped. Simulated time then
    // falls behind, instead of one slow frame loading the following ones with ever more steps.
    if (steps == max_steps_per_frame && carry_ > fixed_step) carry_ = 0.0;
}

void PhysicsServer::advance_to(double time) {
    // time_ + carry_ is the time already received. With time_ at 1.0 and 0.01 carried, advancing
    // to 1.05 feeds in 0.04; a target in the past does nothing.
    if (time > time_ + carry_) process_frame(time - time_ - carry_);
}

// The velocity is settled first, by gravity, damping and contact impulses, and only then moves the
// position. A body resting on the ground thus has the pull of gravity cancelled before it can sink
// by it.
void PhysicsServer::step_body(Object& o, double dt_d) {
    if (o.frozen || o.sleeping) return;
    const float dt = static_cast<float>(dt_d);
    const float inv_mass = 1.0f / o.mass;
    o.velocity += gravity_ * (o.gravity_scale * dt);
    // Dividing by 1 + dt * damping shrinks the velocity but cannot reverse it, however long the
    // step.
    o.velocity *= 1.0f / (1.0f + dt * linear_damp);
    o.spin *= 1.0f / (1.0f + dt * angular_damp);

    const glm::mat3 rot = glm::mat3_cast(o.rotation);
    const glm::mat3 inv_inertia = rot * glm::mat3(glm::vec3(o.inv_inertia.x, 0, 0), glm::vec3(0, o.inv_inertia.y, 0),
                                                  glm::vec3(0, 0, o.inv_inertia.z)) *
                                  glm::transpose(rot);
    bool touching = false;
    if (ground_enabled_ && (o.mask & ground_layers_) != 0u) {
        struct Contact {
            glm::vec3 r;
            float bounce;
            float normal_impulse;
            glm::vec3 tangent_impulse;
        };
        Contact contacts[64];
        int count = 0;
        float deepest = 0.0f;
        const glm::vec3 n(0.0f, 1.0f, 0.0f);
        for (size_t i = 0; i < o.shapes.size() && count < 64; ++i) {
            const float margin = o.shape_margins[i];
            const PhysicsPose place = o.pose * o.shape_poses[i];
            for (const glm::vec3& p : o.shape_contacts[i]) {
                if (count >= 64) break;
                // The margin is taken off straight down, which gives the lowest point of a round
                // end whatever the rotation.
                const glm::vec3 world = place.xform(p) - n * margin;
                const float depth = ground_height_ - world.y;
                if (depth < 0.0f) continue;
                Contact c;
                c.r = world - o.pose.origin;
                const float vn = glm::dot(o.velocity + glm::cross(o.spin, c.r), n);
                // The approach speed is read once, before impulses change it. At restitution 0.25
                // a point arriving at 4 m/s aims to leave at 1 m/s; one arriving at 0.3 m/s aims
                // for 0.
                c.bounce = vn < -bounce_from ? -o.restitution * vn : 0.0f;
                c.normal_impulse = 0.0f;
                c.tangent_impulse = glm::vec3(0.0f);
                contacts[count++] = c;
                deepest = std::max(deepest, depth);
            }
        }
        touching = count > 0;
        // An impulse at one contact changes the velocity at the others, so several passes are made
        // to bring them into agreement.
        for (int iter = 0; iter < solver_iterations && count > 0; ++iter) {
            for (int k = 0; k < count; ++k) {
                Contact& c = contacts[k];
                glm::vec3 vc = o.velocity + glm::cross(o.spin, c.r);
                const float vn = glm::dot(vc, n);
                const glm::vec3 rn = glm::cross(c.r, n);
                // kn is the normal velocity that a unit impulse at this point would give it, so
                // dividing the velocity error by kn yields the impulse needed.
                const float kn = inv_mass + glm::dot(glm::cross(inv_inertia * rn, c.r), n);
                float dj = (c.bounce - vn) / kn;
                // The clamp applies to the running total, not to this correction: a later pass may
                // take back part of an earlier push, but the ground never pulls. With 3 applied so
                // far and dj at -5, the total becomes 0 and dj becomes -3.
                const float total = std::max(c.normal_impulse + dj, 0.0f);
                dj = total - c.normal_impulse;
                c.normal_impulse = total;
                o.velocity += n * (dj * inv_mass);
                o.spin += inv_inertia * (rn * dj);

                // The normal impulse has just changed both velocities, so the sliding speed must
                // be read afresh.
                vc = o.velocity + glm::cross(o.spin, c.r);
                const glm::vec3 vt = vc - n * glm::dot(vc, n);
                const float speed = glm::length(vt);
                if (speed < 1e-7f) continue;
                const glm::vec3 t = vt / speed;
                const glm::vec3 rt = glm::cross(c.r, t);
                const float kt = inv_mass + glm::dot(glm::cross(inv_inertia * rt, c.r), t);
                glm::vec3 want = c.tangent_impulse - t * (speed / kt);
                // The accumulated friction impulse is held within friction times the accumulated
                // normal impulse, keeping its direction. At friction 0.8 and a normal impulse of
                // 5, a wanted length of 6 is cut to 4.
                const float limit = o.friction * c.normal_impulse;
                const float len = glm::length(want);
                if (len > limit) want *= len > 0.0f ? limit / len : 0.0f;
                const glm::vec3 dt_imp = want - c.tangent_impulse;
                c.tangent_impulse = want;
                o.velocity += dt_imp * inv_mass;
                o.spin += inv_inertia * glm::cross(c.r, dt_imp);
            }
        }
        // Impulses stop further sinking but do not undo it, so the body is lifted according to its
        // deepest point: 5 mm becomes 1 mm. The millimetre left in keeps a resting body in contact
        // at the next substep.
        if (deepest > contact_slop) o.pose.origin.y += deepest - contact_slop;
    }
    if (touching) o.spin *= 1.0f / (1.0f + dt * rolling_damp);

    o.pose.origin += o.velocity * dt;
    const glm::quat w(0.0f, o.spin.x, o.spin.y, o.spin.z);
    // This adds the quaternion derivative 0.5 * w * rotation, with w on the left because spin is
    // in world axes. The sum is no longer of unit length, hence the normalise.
    o.rotation = glm::normalize(o.rotation + (w * o.rotation) * (0.5f * dt));
    o.pose.basis = glm::mat3_cast(o.rotation);

    // Resting bodies that may not sleep would decay into denormals, which are slow.
    for (int i = 0; i < 3; ++i) {
        if (std::abs(o.velocity[i]) < 1e-9f) o.velocity[i] = 0.0f;
        if (std::abs(o.spin[i]) < 1e-9f) o.spin[i] = 0.0f;
    }
    // still_time has to build up without a break. One substep above either limit starts it over,
    // so a body that merely pauses at the top of a throw does not fall asleep.
    if (o.can_sleep && glm::length(o.velocity) < sleep_linear && glm::length(o.spin) < sleep_angular) {
        o.still_time += dt;
        if (o.still_time >= sleep_after) {
            o.sleeping = true;
            o.velocity = o.spin = glm::vec3(0.0f);
        }
    } else {
        o.still_time = 0.0f;
    }
}

// --- queries ---

bool PhysicsServer::passes(const Object& o, const PhysicsQueryFilter& filter) const {
    if (!o.alive || !o.has_bounds || (o.layers & filter.mask) == 0u) return false;
    if (o.kind == PhysicsObjectKind::Area ? !filter.areas : !filter.bodies) return false;
    return true;
}

// The boxes only rule candidates out, first the object's and then each shape's, and gjk decides.
// Hits are appended to out without clearing it, in slot order and one per object, carrying the
// index of the first shape found to overlap.
int PhysicsServer::intersect_shape(const PhysicsShape& shape, const PhysicsPose& pose,
                                   const PhysicsQueryFilter& filter, std::vector<PhysicsShapeHit>& out,
                                   int max_results) const {
    if (max_results <= 0) return 0;
    const Bounds query = shape_bounds(shape, pose);
    const gjk::Proxy a = gjk::make_proxy(shape, pose);
    int found = 0;
    for (uint32_t index = 0; index < objects_.size() && found < max_results; ++index) {
        const Object& o = *objects_[index];
        if (!passes(o, filter) || !o.bounds.overlaps(query)) continue;
        const PhysicsObjectId id{index, o.generation};
        if (filter.exclude.is_valid() && id == filter.exclude) continue;
        for (size_t s = 0; s < o.shapes.size(); ++s) {
            const PhysicsPose place = o.pose * o.shape_poses[s];
            if (!shape_bounds(o.shapes[s], place).overlaps(query)) continue;
            if (gjk::distance(a, gjk::make_proxy(o.shapes[s], place)).overlap) {
                out.push_back({id, o.owner, o.layers, static_cast<int>(s)});
                ++found;
                break;
            }
        }
    }
    return found;
}

int PhysicsServer::intersect_point(const glm::vec3& point, const PhysicsQueryFilter& filter,
                                   std::vector<PhysicsShapeHit>& out, int max_results) const {
    // The one-point convex shape carries the world position itself, so the pose stays at its
    // default.
    return intersect_shape(PhysicsShape::convex({point}), PhysicsPose{}, filter, out, max_results);
}

std::optional<PhysicsRayHit> PhysicsServer::intersect_ray(const glm::vec3& from, const glm::vec3& to,
                                                          const PhysicsQueryFilter& filter) const {
    const glm::dvec3 start(from), end(to);
    const double length = glm::length(end - start);
    if (!(length > 1e-9)) return std::nullopt;
    const glm::dvec3 dir = (end - start) / length;
    std::optional<PhysicsRayHit> best;
    double best_t = length;
    for (uint32_t index = 0; index < objects_.size(); ++index) {
        const Object& o = *objects_[index];
        if (!passes(o, filter) || !segment_hits_bounds(from, to, o.bounds)) continue;
        const PhysicsObjectId id{index, o.generation};
        if (filter.exclude.is_valid() && id == filter.exclude) continue;
        for (size_t s = 0; s < o.shapes.size(); ++s) {
            const PhysicsPose place = o.pose * o.shape_poses[s];
            if (!segment_hits_bounds(from, to, shape_bounds(o.shapes[s], place))) continue;
            const gjk::Proxy target = gjk::make_proxy(o.shapes[s], place);
            // March along the ray by the distance to the shape: never overshoots a convex shape.
            double t = 0.0;
            // A tolerance of 0 keeps a start just outside the surface from counting as inside.
            gjk::Result r = gjk::distance(gjk::point_proxy(start), target, 0.0);
            if (r.overlap) continue;  // the ray starts inside
            glm::dvec3 normal(0.0, 1.0, 0.0);
            bool hit = false;
            // From 5 m in front of the centre of a 1 m sphere the first distance is 4, so t
            // becomes 4 and the next round reports the hit. A grazing ray closes in slowly, and
            // one that has not come within 1e-5 after 96 rounds counts as a miss.
            for (int iter = 0; iter < 96; ++iter) {
                const glm::dvec3 p = start + dir * t;
                const glm::dvec3 away = p - r.on_b;
                // on_b lies on the core, so for round shapes this points outwards through the
                // surface. If the two points nearly coincide, the normal of the previous round is
                // kept.
                if (glm::dot(away, away) > 1e-20) normal = glm::normalize(away);
                if (r.overlap || r.distance < 1e-5) {
                    hit = true;
                    break;
                }
                t += r.distance;
                // best_t is the nearest hit so far or the segment's end, so going past it cannot
                // improve the result.
                if (t > best_t) break;
                r = gjk::distance(gjk::point_proxy(start + dir * t), target, 0.0);
            }
            if (hit && t <= best_t) {
                best_t = t;
                PhysicsRayHit h;
                h.object = id;
                h.owner = o.owner;
                h.layers = o.layers;
                h.shape_index = static_cast<int>(s);
                h.distance = static_cast<float>(t);
                h.position = glm::vec3(start + dir * t);
                h.normal = glm::vec3(normal);
                best = h;
            }
        }
    }
    return best;
}
