// Area3D, CollisionShape3D and RigidBody3D: the nodes keep the server's objects where they are.
#include "engine/core/scene_tree.h"
#include "engine/scene/area_3d.h"
#include "engine/scene/collision_shape_3d.h"
#include "engine/scene/rigid_body_3d.h"

#include <gtest/gtest.h>

namespace {

constexpr double dt = 1.0 / 60.0;

std::vector<CollisionObject3D*> found_at(const glm::vec3& p, uint32_t mask = 0xFFFFFFFFu) {
    std::vector<CollisionObject3D*> out;
    for (const ShapeQueryHit& h :
         query_shape(PhysicsShape::sphere(0.01f), Transform3D::from_translation(p), {mask, true, true, {}}))
        out.push_back(h.collider);
    return out;
}

}  // namespace

TEST(PhysicsNodes, AreaShapesFollowTheirNodes) {
    PhysicsServer server;
    SceneTree tree;
    auto area = std::make_unique<Area3D>("Stone");
    area->set_collision_layer(layer_bit(3));
    area->set_collision_mask(0u);
    auto* shape = area->make_child<CollisionShape3D>(PhysicsShape::capsule(0.1f, 0.27f));
    shape->set_position({0, 0.015f, 0});
    Area3D* a = tree.get_root()->add_child(std::move(area));
    a->set_position({2, 0, 0});

    using Found = std::vector<CollisionObject3D*>;
    EXPECT_EQ(found_at({2, 0.1f, 0}), Found{a});
    EXPECT_EQ(found_at({2, 0.1f, 0}, layer_bit(4)), Found{});
    EXPECT_EQ(found_at({0, 0.1f, 0}), Found{});
    a->set_position({0, 0, 0});  // moved: found where it is now
    EXPECT_EQ(found_at({0, 0.1f, 0}), Found{a});
    shape->set_position({0, 1.0f, 0});  // the shape moved within the area
    EXPECT_EQ(found_at({0, 0.1f, 0}), Found{});
    EXPECT_EQ(found_at({0, 1.0f, 0}), Found{a});
    shape->set_disabled(true);
    EXPECT_EQ(found_at({0, 1.0f, 0}), Found{});
    a->add_shape(PhysicsShape::box(glm::vec3(0.5f)));  // a shape list of its own
    EXPECT_EQ(found_at({0, 0.1f, 0}), Found{a});
    // A pickup that is taken leaves every layer.
    a->set_collision_layer(0u);
    EXPECT_EQ(found_at({0, 0.1f, 0}), Found{});
    a->set_collision_layer_value(5, true);
    EXPECT_EQ(found_at({0, 0.1f, 0}, layer_bit(5)), Found{a});
    // Gone with the node.
    a->queue_free();
    tree.process_frame(dt);
    EXPECT_EQ(found_at({0, 0.1f, 0}), Found{});
    EXPECT_EQ(server.get_object_count(), 0);
}

TEST(PhysicsNodes, RigidBodyNodeFallsSettlesAndCanBeParked) {
    PhysicsServer server;
    SceneTree tree;
    auto body = std::make_unique<RigidBody3D>("Top");
    body->set_collision_layer(0u);
    body->set_collision_mask(layer_bit(1));
    body->set_mass(0.05f);
    body->make_child<CollisionShape3D>(PhysicsShape::cylinder(0.03f, 0.2f));
    auto* mesh = body->make_child<Node3D>("Mesh");
    body->set_position({0, 1.1f, 0});
    body->set_linear_velocity({1.0f, 0.5f, 0.0f});
    RigidBody3D* b = tree.get_root()->add_child(std::move(body));
    for (int frame = 0; frame < 180; ++frame) {
        tree.process_frame(dt);
        server.process_frame(dt);
    }
    EXPECT_TRUE(b->is_sleeping());
    const glm::vec3 rest = b->get_global_transform().origin;
    EXPECT_GT(rest.x, 0.3f);                     // it flew along its launch
    EXPECT_NEAR(rest.y, 0.03f, 0.01f);           // and lies on its side
    EXPECT_EQ(mesh->get_global_transform().origin, rest);  // children ride along

    // Parked: frozen and moved away, it stays where it was put.
    b->set_freeze(true);
    b->set_global_transform(Transform3D::from_translation({0, 5, 0}));
    for (int frame = 0; frame < 30; ++frame) server.process_frame(dt);
    EXPECT_EQ(b->get_global_transform().origin, glm::vec3(0, 5, 0));
    // Launched again: unfrozen, it falls.
    b->set_freeze(false);
    for (int frame = 0; frame < 30; ++frame) server.process_frame(dt);
    EXPECT_LT(b->get_global_transform().origin.y, 4.0f);
}
