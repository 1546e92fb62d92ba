// rigid_body_3d.h: RigidBody3D, a simple rigid body for falling pieces: gravity (scaled),
// linear and angular velocity set at spawn, contact with the ground plane (restitution and
// friction), sleeping, and freezing (a frozen body stays where its transform puts it).
// The PhysicsServer moves the body in fixed steps and this node follows it; setting the
// transform from outside moves the body there and wakes it. Settings made before the body
// enters the tree are applied when it does. Units: kg, m/s, rad/s. Main thread only.
// Left out: contacts between bodies and with areas, forces, impulses, kinematic motion.
#pragma once
#include "engine/scene/collision_object_3d.h"

class RigidBody3D : public CollisionObject3D {
public:
    RigidBody3D() = default;
    explicit RigidBody3D(std::string name) { set_name(std::move(name)); }
    const char* get_class_name() const override { return "RigidBody3D"; }

    void set_mass(float kg);
    float get_mass() const { return mass_; }
    void set_gravity_scale(float scale);
    float get_gravity_scale() const { return gravity_scale_; }
    void set_linear_velocity(const glm::vec3& v);
    glm::vec3 get_linear_velocity() const;
    void set_angular_velocity(const glm::vec3& w);
    glm::vec3 get_angular_velocity() const;
    void set_freeze(bool frozen);
    bool is_frozen() const { return frozen_; }
    void set_restitution(float bounce);
    void set_friction(float friction);
    void set_sleeping(bool sleeping);
    bool is_sleeping() const;
    void set_can_sleep(bool can_sleep);

protected:
    PhysicsObjectId create_object(PhysicsServer& server) override;
    void on_transform_changed() override;

private:
    void follow(const PhysicsPose& pose);

    float mass_ = 1.0f;
    float gravity_scale_ = 1.0f;
    glm::vec3 velocity_{0.0f};
    glm::vec3 spin_{0.0f};
    bool frozen_ = false;
    float restitution_ = 0.25f;
    float friction_ = 0.8f;
    bool can_sleep_ = true;
    bool following_ = false;  // the server is moving us: do not push the pose back
};
