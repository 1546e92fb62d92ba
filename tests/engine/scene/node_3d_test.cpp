// node_3d_test.cpp: global transforms through a chain (with a mirror), dirty propagation and
// the change hook, top level, visibility.
#include "engine/core/scene_tree.h"
#include "engine/scene/node_3d.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

namespace {

constexpr float half_pi = glm::half_pi<float>();

class Watched : public Node3D {
public:
    using Node3D::Node3D;
    int transform_changes = 0;
    int visibility_changes = 0;
    glm::vec3 seen_position{0.0f};  // read inside the hook: must never be stale

protected:
    void on_transform_changed() override {
        ++transform_changes;
        seen_position = get_global_position();
    }
    void on_visibility_changed() override { ++visibility_changes; }
};

void expect_near(const glm::vec3& got, const glm::vec3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

}  // namespace

TEST(Node3D, GlobalTransformThroughAMirroredParent) {
    SceneTree tree;
    auto* parent = tree.get_root()->make_child<Node3D>("parent");
    auto* child = parent->make_child<Watched>("child");
    parent->set_position({10, 0, 0});
    parent->set_rotation({0, half_pi, 0});  // yaw 90 degrees: local +x points to global -z
    parent->set_scale({-2, 1, 1});          // mirrored along its own x
    child->set_position({1, 2, 3});

    struct Case {
        glm::vec3 local;
        glm::vec3 global;
    };
    // global = T(10,0,0) * Ry(90) * S(-2,1,1) * p
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}},
        {{1, 0, 0}, {10, 0, 2}},   // x -> -2x, then yaw sends +x to -z
        {{0, 0, 1}, {11, 0, 0}},   // +z turns to +x
        {{0, 1, 0}, {10, 1, 0}},
    };
    for (const Case& c : cases) expect_near(parent->to_global(c.local), c.global, "parent point");
    expect_near(child->get_global_position(), parent->to_global({1, 2, 3}), "child origin");
    EXPECT_LT(child->get_global_transform().determinant(), 0.0f);
    // The mirror reads back as it was set, not folded into the rotation.
    expect_near(parent->get_scale(), {-2, 1, 1}, "scale");
    expect_near(parent->get_rotation(), {0, half_pi, 0}, "rotation");

    // set_global_transform under a mirrored parent lands exactly where asked.
    Transform3D wanted = Transform3D(Basis::from_euler({0.3f, 0.2f, 0.1f}), {4, 5, 6});
    child->set_global_transform(wanted);
    EXPECT_TRUE(child->get_global_transform().is_equal_approx(wanted, 1e-4f));
    expect_near(child->to_local(child->to_global({1, 1, 1})), {1, 1, 1}, "round trip");
}

TEST(Node3D, ChangesPropagateAndHooksSeeFreshValues) {
    SceneTree tree;
    auto* a = tree.get_root()->make_child<Watched>("a");
    auto* b = a->make_child<Watched>("b");
    auto* c = b->make_child<Watched>("c");
    b->set_position({0, 1, 0});
    c->set_position({0, 0, 1});
    for (Watched* w : {a, b, c}) {
        w->get_global_transform();  // everyone clean
        w->transform_changes = 0;
    }
    a->set_position({5, 0, 0});
    EXPECT_EQ(a->transform_changes, 1);
    EXPECT_EQ(b->transform_changes, 1);
    EXPECT_EQ(c->transform_changes, 1);
    expect_near(c->seen_position, {5, 1, 1}, "hook read");

    // Top level: c ignores its parents from now on, and keeps its place when switching.
    c->set_top_level(true);
    expect_near(c->get_global_position(), {5, 1, 1}, "kept");
    a->set_position({-5, 0, 0});
    expect_near(c->get_global_position(), {5, 1, 1}, "top level");
    expect_near(b->get_global_position(), {-5, 1, 0}, "b follows");

    // A plain Node between two Node3Ds breaks the chain.
    Node* plain = a->make_child<Node>("plain");
    auto* d = plain->make_child<Node3D>("d");
    d->set_position({1, 0, 0});
    expect_near(d->get_global_position(), {1, 0, 0}, "under plain node");
}

TEST(Node3D, VisibilityIsInheritedAndNotified) {
    SceneTree tree;
    auto* a = tree.get_root()->make_child<Watched>("a");
    auto* b = a->make_child<Watched>("b");
    auto* hidden = a->make_child<Watched>("hidden");
    hidden->set_visible(false);
    hidden->visibility_changes = 0;
    EXPECT_TRUE(b->is_visible_in_tree());
    a->hide();
    EXPECT_FALSE(b->is_visible_in_tree());
    EXPECT_TRUE(b->is_visible());
    EXPECT_EQ(b->visibility_changes, 1);
    EXPECT_EQ(hidden->visibility_changes, 0);  // was hidden already: nothing changed for it
    a->show();
    EXPECT_TRUE(b->is_visible_in_tree());
    EXPECT_FALSE(hidden->is_visible_in_tree());
    Node3D outside;
    EXPECT_FALSE(outside.is_visible_in_tree());
}
