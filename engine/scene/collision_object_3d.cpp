/*
 * Mirrors a scene node into an object of the PhysicsServer. Layers, mask and own shapes are stored
 * in the node first and forwarded only while server() finds a live object, so they can be set
 * before entering the tree; on_enter_tree() then sends them all. Shape changes rebuild the whole
 * list, and moves go through push_pose().
 */
#include "engine/scene/collision_object_3d.h"

#include "engine/scene/collision_shape_3d.h"

PhysicsPose to_physics_pose(const Transform3D& t) { return {t.basis.m, t.origin}; }
Transform3D to_transform(const PhysicsPose& p) { return Transform3D(Basis(p.basis), p.origin); }

// --- CollisionObject3D ---

PhysicsServer* CollisionObject3D::server() const {
    if (!is_inside_tree()) return nullptr;
    PhysicsServer* s = PhysicsServer::get_singleton();
    return s && s->object_exists(id_) ? s : nullptr;
}

void CollisionObject3D::set_collision_layer(uint32_t bits) {
    layers_ = bits;
    if (PhysicsServer* s = server()) s->object_set_layers(id_, bits);
}

void CollisionObject3D::set_collision_mask(uint32_t bits) {
    mask_ = bits;
    if (PhysicsServer* s = server()) s->object_set_mask(id_, bits);
}

void CollisionObject3D::set_collision_layer_value(int layer, bool on) {
    // Layer 3 switched on over the default 1 gives 1 | 4 = 5; switched off again it gives 1.
    set_collision_layer(on ? (layers_ | layer_bit(layer)) : (layers_ & ~layer_bit(layer)));
}

int CollisionObject3D::add_shape(const PhysicsShape& shape, const Transform3D& local) {
    own_shapes_.push_back({shape, local});
    shapes_changed();
    // The index counts own shapes only and starts from 0 again after clear_shapes().
    return static_cast<int>(own_shapes_.size()) - 1;
}

void CollisionObject3D::clear_shapes() {
    own_shapes_.clear();
    shapes_changed();
}

void CollisionObject3D::shapes_changed() {
    PhysicsServer* s = server();
    if (!s) return;
    s->object_clear_shapes(id_);
    // Own shapes go first, then enabled children in child order, so with two own shapes the first
    // enabled child is added third. Adding or clearing an own shape shifts the children's places.
    for (const OwnShape& own : own_shapes_) s->object_add_shape(id_, own.shape, to_physics_pose(own.local));
    for (int i = 0; i < get_child_count(); ++i) {
        auto* child = dynamic_cast<CollisionShape3D*>(get_child(i));
        if (child && !child->is_disabled())
            s->object_add_shape(id_, child->get_shape(), to_physics_pose(child->get_transform()));
    }
}

void CollisionObject3D::on_enter_tree() {
    PhysicsServer* s = PhysicsServer::get_singleton();
    if (!s) return;
    // The id must be set before the calls below, since they address the object by it.
    id_ = create_object(*s);
    s->object_set_layers(id_, layers_);
    s->object_set_mask(id_, mask_);
    push_pose();
    shapes_changed();
}

void CollisionObject3D::on_ready() {
    // Shape children that entered after us are in place now.
    shapes_changed();
}

void CollisionObject3D::on_exit_tree() {
    if (PhysicsServer* s = PhysicsServer::get_singleton()) s->object_free(id_);
    // Forgets the freed object; entering a tree again creates a new one.
    id_ = {};
}

void CollisionObject3D::push_pose() {
    const Transform3D& global = get_global_transform();  // reading it re-arms the notice
    if (PhysicsServer* s = server()) s->object_set_pose(id_, to_physics_pose(global));
}

void CollisionObject3D::on_transform_changed() { push_pose(); }

std::vector<ShapeQueryHit> query_shape(const PhysicsShape& shape, const Transform3D& placement,
                                       const PhysicsQueryFilter& filter, int max_results) {
    std::vector<ShapeQueryHit> result;
    PhysicsServer* s = PhysicsServer::get_singleton();
    if (!s) return result;
    std::vector<PhysicsShapeHit> hits;
    s->intersect_shape(shape, to_physics_pose(placement), filter, hits, max_results);
    // The cast is unchecked, so create_object() must register a CollisionObject3D as the owner of
    // what it makes.
    for (const PhysicsShapeHit& h : hits)
        result.push_back({static_cast<CollisionObject3D*>(h.owner), h.layers, h.shape_index});
    return result;
}
