#include "engine/scene/collision_shape_3d.h"

#include "engine/scene/collision_object_3d.h"

void CollisionShape3D::set_shape(const PhysicsShape& shape) {
    shape_ = shape;
    notify_parent();
}

void CollisionShape3D::set_disabled(bool disabled) {
    if (disabled == disabled_) return;
    disabled_ = disabled;
    notify_parent();
}

void CollisionShape3D::notify_parent() {
    if (auto* parent = dynamic_cast<CollisionObject3D*>(get_parent())) parent->shapes_changed();
}

void CollisionShape3D::on_enter_tree() {
    static_cast<void>(get_global_transform());  // arms the move notice
    placed_ = get_transform();
    // A parent entering with us gathers its shapes when it is ready.
    if (get_parent() && get_parent()->is_ready()) notify_parent();
}

void CollisionShape3D::on_exit_tree() {
    // Leaving alone (not with the parent): the parent drops this shape once it is gone.
    auto* parent = dynamic_cast<CollisionObject3D*>(get_parent());
    if (parent && parent->is_inside_tree() && !parent->is_queued_for_deletion()) {
        // Still a child while the exit hooks run: leave ourselves out of the rebuild.
        const bool was = disabled_;
        disabled_ = true;
        parent->shapes_changed();
        disabled_ = was;
    }
}

void CollisionShape3D::on_transform_changed() {
    static_cast<void>(get_global_transform());  // re-arms the notice
    // The parent's own moves reach here too; only a change of our place in it matters.
    if (!is_inside_tree() || get_transform() == placed_) return;
    placed_ = get_transform();
    auto* parent = dynamic_cast<CollisionObject3D*>(get_parent());
    if (!parent || !parent->is_ready()) return;
    PhysicsServer* s = PhysicsServer::get_singleton();
    if (s && s->object_exists(parent->get_physics_id())) parent->shapes_changed();
}
