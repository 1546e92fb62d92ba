// The blade and swing trails without a render server: strips and their limits, the fade of
// alpha and width with age, the one clear of an emptied trail, and the walker's wiring of the
// blade trail to the stick rig's blade samples.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "game/fx/blade_trail.h"
#include "game/fx/stick_rig.h"
#include "game/fx/swing_trail.h"
#include "game/world/walk_rig.h"

namespace {

glm::vec3 at(int i) { return {0.1f * static_cast<float>(i), 1.0f, -1.0f}; }

void feed(BladeTrail& t, int pairs, int from = 0) {
    for (int i = from; i < from + pairs; ++i) t.add(at(i), at(i) + glm::vec3(0.0f, 0.5f, 0.0f));
}

TEST(BladeTrail, StripsJoinOnlyWithinASwingAndTheOldestGoBeyondTheLimit) {
    struct Case {
        const char* what;
        std::vector<int> strips;  // pairs per strip, end() between
        int pairs, triangles;
    };
    const Case cases[] = {
        {"one pair", {1}, 1, 0},
        {"a strip of one after a strip", {3, 1}, 4, 4},
        {"two swings do not join", {3, 2}, 5, 6},
        {"the 65th drops the oldest, which then starts the strip", {65}, 64, 126},
        {"the limit across swings", {40, 30}, 64, 2 * (33 + 29)},
    };
    for (const Case& c : cases) {
        BladeTrail t;
        int n = 0;
        for (int pairs : c.strips) {
            feed(t, pairs, n);
            n += pairs;
            t.end();
        }
        t.advance(0.0);
        EXPECT_EQ(t.get_pair_count(), c.pairs) << c.what;
        EXPECT_EQ(t.get_triangle_count(), c.triangles) << c.what;
    }
    // After the 65th the first quad starts at what was the second pair.
    BladeTrail t;
    feed(t, 65);
    t.advance(0.0);
    EXPECT_EQ(t.get_built().positions.front(), at(1));
}

TEST(BladeTrail, FadesWithTheSquareOfItsLifeAndClearsOnceWhenEmpty) {
    BladeTrail t;
    feed(t, 2);
    t.advance(0.0);
    const MeshData& fresh = t.get_built();
    ASSERT_EQ(fresh.colors.size(), 6u);
    EXPECT_NEAR(fresh.colors[1].a, 0.7f, 1e-6f) << "outer edge";
    EXPECT_NEAR(fresh.colors[0].a, 0.056f, 1e-6f) << "inner edge";
    EXPECT_EQ(glm::vec3(fresh.colors[1]), glm::vec3(1.0f, 0.99f, 0.93f));
    t.advance(0.1);
    EXPECT_NEAR(t.get_built().colors[1].a, 0.175f, 1e-5f);
    EXPECT_NEAR(t.get_built().colors[0].a, 0.014f, 1e-5f);

    t.advance(0.1);  // 0.2 s: every pair is gone
    EXPECT_EQ(t.get_pair_count(), 0);
    EXPECT_EQ(t.get_triangle_count(), 0);
    EXPECT_EQ(t.get_clear_count(), 1);
    for (int i = 0; i < 3; ++i) t.advance(0.1);
    EXPECT_EQ(t.get_clear_count(), 1) << "an idle trail stays cleared";

    // Only the leading run of dead pairs goes: a younger one behind keeps the rest.
    BladeTrail mixed;
    feed(mixed, 2);
    mixed.advance(0.15);
    feed(mixed, 2, 2);
    mixed.advance(0.06);
    EXPECT_EQ(mixed.get_pair_count(), 2);
    EXPECT_EQ(mixed.get_triangle_count(), 2) << "the survivors join";
}

TEST(SwingTrail, WidthAndOpacityFollowSpeedAndAge) {
    // Out of the tree the eye is (0, 1, 0): a ribbon along x on the ground turns its width to z.
    struct Case { float speed, age, width, alpha; };
    const Case cases[] = {
        {4.0f, 0.0f, 0.16f, 0.95f},
        {9.0f, 0.0f, 0.16f, 0.95f},
        {0.0f, 0.0f, 0.05f, 0.95f * 0.25f},
        {4.0f, 0.11f, 0.16f * 0.25f, 0.95f * 0.5f},
    };
    for (const Case& c : cases) {
        SwingTrail t;
        t.add_point({0.0f, 0.0f, 0.0f}, c.speed);
        t.add_point({1.0f, 0.0f, 0.0f}, c.speed);
        t.advance(c.age);
        ASSERT_EQ(t.get_triangle_count(), 2) << c.speed;
        const MeshData& m = t.get_built();
        EXPECT_NEAR(glm::length(m.positions[1] - m.positions[0]), c.width, 1e-5f) << c.speed;
        EXPECT_NEAR(std::abs(m.positions[0].z), c.width / 2, 1e-5f) << c.speed;
        EXPECT_NEAR(m.colors[0].a, c.alpha, 1e-5f) << c.speed;
    }
    // A ribbon pointing at the eye keeps the side it had (the first: up); a lone point draws
    // nothing; the 49th point drops the oldest.
    SwingTrail up;
    up.add_point({0.0f, 0.0f, 0.0f}, 4.0f);
    up.add_point({0.0f, 0.5f, 0.0f}, 4.0f);
    up.advance(0.0);
    EXPECT_NEAR(up.get_built().positions[1].y - up.get_built().positions[0].y, 0.16f, 1e-5f);
    SwingTrail lone;
    lone.add_point({0.0f, 0.0f, 0.0f}, 4.0f);
    lone.advance(0.0);
    EXPECT_EQ(lone.get_triangle_count(), 0);
    SwingTrail full;
    for (int i = 0; i < 49; ++i) full.add_point(at(i), 1.0f);
    full.advance(0.0);
    EXPECT_EQ(full.get_point_count(), 48);
    EXPECT_EQ(full.get_triangle_count(), 94);
    full.end();
    full.add_point(at(60), 1.0f);
    full.advance(0.3);
    EXPECT_EQ(full.get_point_count(), 0);
    EXPECT_EQ(full.get_triangle_count(), 0);
}

TEST(Trails, TheWalkerJoinsTheBladeTrailToItsStickRigAndKeepsThemInTheWorld) {
    SceneTree tree;
    auto* world = tree.get_root()->add_child(std::make_unique<Node3D>("World"));
    auto walker = std::make_unique<WalkRig>();
    auto* own_swing = walker->add_child(std::make_unique<SwingTrail>());
    WalkRig* rig = world->add_child(std::move(walker));
    EXPECT_EQ(rig->get_trail(), own_swing) << "the scene's swing trail is taken";
    BladeTrail* blade = rig->get_blade_trail();
    ASSERT_NE(blade, nullptr);
    EXPECT_EQ(blade->get_name(), "BladeTrail");
    EXPECT_EQ(blade->get_parent(), rig);
    StickRig* hands = rig->get_stick_rig();
    ASSERT_NE(hands, nullptr);

    hands->blade_moved.emit(at(0), at(1));
    hands->blade_moved.emit(at(1), at(2));
    hands->swing_ended.emit();
    hands->blade_moved.emit(at(5), at(6));
    EXPECT_EQ(blade->get_pair_count(), 3);
    blade->advance(0.0);
    EXPECT_EQ(blade->get_triangle_count(), 2) << "the next swing starts its own strip";

    // The walker walks; the trails' points stay world points.
    world->set_position({3.0f, 0.0f, -7.0f});
    rig->set_position({1.0f, 0.0f, -2.0f});
    EXPECT_TRUE(blade->get_global_transform().is_equal_approx(Transform3D()));
    EXPECT_TRUE(rig->get_trail()->get_global_transform().is_equal_approx(Transform3D()));

    // Re-entering the tree neither doubles the trail nor its connection.
    std::unique_ptr<Node> out = world->remove_child(rig);
    world->add_child(std::move(out));
    EXPECT_EQ(rig->get_blade_trail(), blade);
    EXPECT_EQ(rig->find_children_by_class("BladeTrail", false).size(), 1u);
    hands->blade_moved.emit(at(7), at(8));
    EXPECT_EQ(blade->get_pair_count(), 4);
}

}  // namespace
