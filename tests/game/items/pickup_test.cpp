// Pickups: one take, the named set, stick kinds, fallbacks and the bob.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/scene/label_3d.h"
#include "game/items/pickup.h"

// Builds pickups with Pickup::make and reads back their group, collision layer, name, child nodes
// and transforms. Tests of group membership or motion add the pickup to a SceneTree root and keep
// the raw pointer; the kinds test needs no tree. Motion advances only through process_frame with a
// chosen delta, so results do not depend on real time.
TEST(Pickup, TakesOnceAndLeavesTheSetForGood) {
    SceneTree tree;
    Pickup* p = tree.get_root()->add_child(Pickup::make("soda"));
    EXPECT_TRUE(p->is_in_group(Pickup::GROUP));
    EXPECT_EQ(p->get_collision_layer(), Pickup::PICKUP_LAYER_BITS);
    int heard = 0;
    // Connected before the first take, so the count covers both calls: the refused second take
    // must not emit again.
    p->taken.connect(nullptr, [&](std::string k) {
        EXPECT_EQ(k, "soda");
        ++heard;
    });
    EXPECT_TRUE(p->take());
    EXPECT_FALSE(p->take());
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(p->is_taken());
    EXPECT_FALSE(p->is_visible());
    EXPECT_EQ(p->get_collision_layer(), 0u);
    EXPECT_FALSE(p->is_in_group(Pickup::GROUP));
    // The node is handed over in back and then moved in again, so p still points at the same
    // object. Joining the group on entry has to depend on the taken state.
    auto back = tree.get_root()->remove_child(p);
    tree.get_root()->add_child(std::move(back));
    EXPECT_FALSE(p->is_in_group(Pickup::GROUP)) << "entering again does not put it back";
}

TEST(Pickup, KindsSticksAndFallbacks) {
    struct Case {
        const char* kind;
        bool stick;
        const char* id;
    };
    // The colon belongs to the prefix: plain "stick" is an ordinary kind with an empty stick id.
    for (const Case& c : {Case{"stick:wooden_sword", true, "wooden_sword"}, Case{"apple", false, ""},
                          Case{"stick", false, ""}, Case{"water", false, ""}}) {
        auto p = Pickup::make(c.kind);
        EXPECT_EQ(p->is_stick(), c.stick) << c.kind;
        EXPECT_EQ(p->stick_id(), c.id) << c.kind;
        EXPECT_EQ(p->kind, c.kind);
        EXPECT_NE(p->find_child("Look", true), nullptr) << c.kind;
    }
    auto stick = Pickup::make("stick:ski_pole");
    // The prefix becomes a word of its own and underscores become spaces, each word capitalised.
    EXPECT_EQ(stick->get_name(), "Stick Ski Pole");
    EXPECT_DOUBLE_EQ(stick->hit_radius, 0.12);
    EXPECT_NE(stick->find_child("Ring", false), nullptr);
    EXPECT_NE(dynamic_cast<Label3D*>(stick->find_child("Name", false)), nullptr);
    auto unknown = Pickup::make("stick:no_such_stick");
    EXPECT_NE(unknown->find_child("Name", false), nullptr) << "the default stick's name";
    EXPECT_EQ(Pickup::make("tar")->get_name(), "Tar");
}

TEST(Pickup, BobsAndPulsesWithinItsBounds) {
    SceneTree tree;
    Pickup* p = tree.get_root()->add_child(Pickup::make("apple"));
    auto* body = static_cast<Node3D*>(p->find_child("Body", false));
    auto* glint = static_cast<Node3D*>(p->find_child("Glint", false));
    ASSERT_TRUE(body && glint);
    // Starting values lie outside the possible ranges, so the first frame replaces them all.
    float lo = 1, hi = -1, smin = 9, smax = -9;
    // Five seconds of clock: nearly two bobs at 2.4 radians a second and about four glint pulses
    // at 5.
    for (int i = 0; i < 300; ++i) {
        tree.process_frame(1.0 / 60.0);
        lo = std::min(lo, body->get_position().y);
        hi = std::max(hi, body->get_position().y);
        smin = std::min(smin, glint->get_scale().x);
        smax = std::max(smax, glint->get_scale().x);
    }
    EXPECT_GE(lo, -0.03f - 1e-5f);
    EXPECT_LE(hi, 0.03f + 1e-5f);
    // A body that never moved would pass the two limits above and fail here.
    EXPECT_LT(lo, -0.02f);
    EXPECT_GE(smin, 0.6f - 1e-4f);
    EXPECT_LE(smax, 1.5f + 1e-4f);
    EXPECT_GT(smax, 1.4f);
    p->take();
    const double t = p->bob_time();
    tree.process_frame(0.5);
    EXPECT_EQ(p->bob_time(), t) << "a taken pickup stops";
}

TEST(Pickup, BobTurnAndGlintFollowTheClock) {
    SceneTree tree;
    Pickup* p = tree.get_root()->add_child(Pickup::make("tar"));
    auto* body = static_cast<Node3D*>(p->find_child("Body", false));
    auto* glint = static_cast<Node3D*>(p->find_child("Glint", false));
    ASSERT_TRUE(body && glint);
    for (int i = 0; i < 7; ++i) tree.process_frame(0.1);
    // The expected values use the pickup's own clock, so rounding from summing seven steps cancels
    // out. At 0.7 the glint scale is 1.05 + 0.45 * sin(3.5), about 0.89.
    const float t = static_cast<float>(p->bob_time());
    ASSERT_NEAR(t, 0.7f, 1e-5f);
    EXPECT_NEAR(body->get_position().y, 0.03f * std::sin(2.4f * t), 1e-5f);
    EXPECT_NEAR(body->get_rotation().y, 0.9f * t, 1e-4f);
    EXPECT_NEAR(glint->get_scale().x, 0.5f + 0.55f + 0.45f * std::sin(5.0f * t), 1e-5f);
    EXPECT_NEAR(glint->get_rotation().z, 1.7f * t, 1e-4f);
    EXPECT_EQ(glint->get_parent(), p) << "the glint does not bob with the body";
}
