/*
 * Keeps the body's settings in members and forwards each change while server() gives a physics
 * server; create_object() replays them on a new body. Motion comes the other way: the moved
 * callback hands poses to follow(), which writes them to the node, while transform changes from
 * elsewhere go out through push_pose().
 */
#include "engine/scene/rigid_body_3d.h"

PhysicsObjectId RigidBody3D::create_object(PhysicsServer& server) {
    const PhysicsObjectId id = server.body_create(this);
    server.body_set_mass(id, mass_);
    server.body_set_gravity_scale(id, gravity_scale_);
    server.body_set_linear_velocity(id, velocity_);
    server.body_set_angular_velocity(id, spin_);
    server.body_set_frozen(id, frozen_);
    server.body_set_restitution(id, restitution_);
    server.body_set_friction(id, friction_);
    server.body_set_can_sleep(id, can_sleep_);
    // The callback captures this, so the body must stop reporting moves before the node is
    // destroyed.
    server.body_set_moved_callback(id, [this](const PhysicsPose& pose) { follow(pose); });
    return id;
}

void RigidBody3D::follow(const PhysicsPose& pose) {
    // set_global_transform() runs on_transform_changed() before it returns, so the flag has to be
    // up around the call; without it each pose would be pushed straight back.
    following_ = true;
    set_global_transform(to_transform(pose));
    following_ = false;
}

void RigidBody3D::on_transform_changed() {
    if (following_) {
        // Reading the global transform cleans the cache. Left dirty, it would silence later
        // notices, and a transform set from outside would not reach push_pose().
        static_cast<void>(get_global_transform());  // re-arms the notice
        return;
    }
    push_pose();
}

void RigidBody3D::set_mass(float kg) {
    mass_ = kg;
    if (PhysicsServer* s = server()) s->body_set_mass(id_, kg);
}

void RigidBody3D::set_gravity_scale(float scale) {
    gravity_scale_ = scale;
    if (PhysicsServer* s = server()) s->body_set_gravity_scale(id_, scale);
}

void RigidBody3D::set_linear_velocity(const glm::vec3& v) {
    velocity_ = v;
    if (PhysicsServer* s = server()) s->body_set_linear_velocity(id_, v);
}

glm::vec3 RigidBody3D::get_linear_velocity() const {
    PhysicsServer* s = server();
    // The live value comes from the server; velocity_ holds only the last value set, which is also
    // what a newly created body starts with.
    return s ? s->body_get_linear_velocity(id_) : velocity_;
}

void RigidBody3D::set_angular_velocity(const glm::vec3& w) {
    spin_ = w;
    if (PhysicsServer* s = server()) s->body_set_angular_velocity(id_, w);
}

glm::vec3 RigidBody3D::get_angular_velocity() const {
    PhysicsServer* s = server();
    return s ? s->body_get_angular_velocity(id_) : spin_;
}

void RigidBody3D::set_freeze(bool frozen) {
    frozen_ = frozen;
    if (PhysicsServer* s = server()) s->body_set_frozen(id_, frozen);
}

void RigidBody3D::set_restitution(float bounce) {
    restitution_ = bounce;
    if (PhysicsServer* s = server()) s->body_set_restitution(id_, bounce);
}

void RigidBody3D::set_friction(float friction) {
    friction_ = friction;
    if (PhysicsServer* s = server()) s->body_set_friction(id_, friction);
}

void RigidBody3D::set_sleeping(bool sleeping) {
    // Sleep is not stored in a member, so a call made without a server has no effect later.
    if (PhysicsServer* s = server()) s->body_set_sleeping(id_, sleeping);
}

bool RigidBody3D::is_sleeping() const {
    PhysicsServer* s = server();
    return s && s->body_is_sleeping(id_);
}

void RigidBody3D::set_can_sleep(bool can_sleep) {
    can_sleep_ = can_sleep;
    if (PhysicsServer* s = server()) s->body_set_can_sleep(id_, can_sleep);
}
