// collision_object_3d.h: CollisionObject3D, the base of Area3D and RigidBody3D: a Node3D with
// collision layers and a mask, and shapes, given either as CollisionShape3D children (placed
// by their local transforms) or as a list of its own (add_shape). The PhysicsServer owns the
// object; this node creates it on entering the tree, keeps it at its global transform, and
// frees it on leaving. Outside the tree, or without a PhysicsServer, queries never find it.
// Layers: layer n is bit 1 << (n - 1) (layer_bit(n)); defaults: layer 1, mask 1.
// Also here: the scene-level shape query, which answers with the nodes it found.
// Main thread only.
#pragma once
#include "engine/physics/physics_server.h"
#include "engine/scene/node_3d.h"

#include <vector>

class CollisionObject3D : public Node3D {
public:
    const char* get_class_name() const override { return "CollisionObject3D"; }

    void set_collision_layer(uint32_t bits);
    uint32_t get_collision_layer() const { return layers_; }
    void set_collision_mask(uint32_t bits);
    uint32_t get_collision_mask() const { return mask_; }
    void set_collision_layer_value(int layer, bool on);  // one layer, 1..32
    bool get_collision_layer_value(int layer) const { return (layers_ & layer_bit(layer)) != 0u; }

    // Shapes of the node itself, beside any CollisionShape3D children.
    int add_shape(const PhysicsShape& shape, const Transform3D& local = Transform3D());
    void clear_shapes();
    // The children changed shape or moved: rebuild the server's list (CollisionShape3D calls it).
    void shapes_changed();

    PhysicsObjectId get_physics_id() const { return id_; }

protected:
    virtual PhysicsObjectId create_object(PhysicsServer& server) = 0;
    void on_enter_tree() override;
    void on_exit_tree() override;
    void on_transform_changed() override;
    void on_ready() override;
    void push_pose();
    PhysicsServer* server() const;  // nullptr outside the tree or without a server

    PhysicsObjectId id_;

private:
    struct OwnShape {
        PhysicsShape shape;
        Transform3D local;
    };
    uint32_t layers_ = layer_bit(1);
    uint32_t mask_ = layer_bit(1);
    std::vector<OwnShape> own_shapes_;
};

struct ShapeQueryHit {
    CollisionObject3D* collider = nullptr;
    uint32_t layers = 0;
    int shape_index = 0;
};

// Colliders overlapping `shape` at `placement` (world), at most max_results, in no promised
// order. Empty without a PhysicsServer.
std::vector<ShapeQueryHit> query_shape(const PhysicsShape& shape, const Transform3D& placement,
                                       const PhysicsQueryFilter& filter, int max_results = 8);

// Physics poses from and to the scene's transforms.
PhysicsPose to_physics_pose(const Transform3D& t);
Transform3D to_transform(const PhysicsPose& p);
