// collision_shape_3d.h: CollisionShape3D, a shape for its parent Area3D or RigidBody3D,
// placed by this node's local transform. Changing the shape, the transform or the disabled
// flag updates the parent's shapes at once. Under any other parent it does nothing.
// Main thread only.
#pragma once
#include "engine/physics/physics_shape.h"
#include "engine/scene/node_3d.h"

class CollisionShape3D : public Node3D {
public:
    CollisionShape3D() = default;
    explicit CollisionShape3D(const PhysicsShape& shape) : shape_(shape) {}
    const char* get_class_name() const override { return "CollisionShape3D"; }

    void set_shape(const PhysicsShape& shape);
    const PhysicsShape& get_shape() const { return shape_; }
    void set_disabled(bool disabled);
    bool is_disabled() const { return disabled_; }

protected:
    void on_enter_tree() override;
    void on_exit_tree() override;
    void on_transform_changed() override;

private:
    void notify_parent();

    PhysicsShape shape_ = PhysicsShape::sphere(0.5f);
    Transform3D placed_;  // the local transform the parent last took
    bool disabled_ = false;
};
