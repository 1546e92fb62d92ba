// The pool of falling tops: one per tree, the oldest taken over past forty, launch speeds,
// heavy topples, parking and the shrink.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/scene/collision_shape_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/rigid_body_3d.h"
#include "game/strike/severed_tops.h"
#include "game/strike/weed_factory.h"

namespace {

// Fixes the length at 0.5, the radius at 0.03 and the start height at 1, so a case varies just
// direction, force and heaviness. The shrink case reads that 0.5 back from the mesh.
RigidBody3D* launch(SeveredTops* pool, glm::vec3 dir = {1, 0, 0}, double force = 2.0, bool heavy = false) {
    return pool->launch(Transform3D(Basis(), {0, 1, 0}), 0.5, 0.03, {}, dir, force, {}, Transform3D(), heavy);
}

}  // namespace

TEST(SeveredTops, OnePoolUnderTheRootFoundOrMadeOnce) {
    SceneTree tree;
    EXPECT_EQ(SeveredTops::get_for(nullptr), nullptr);
    SeveredTops* pool = SeveredTops::get_for(&tree);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->get_parent(), tree.get_root());
    EXPECT_EQ(pool->get_name(), "SeveredTops");
    EXPECT_EQ(SeveredTops::get_for(&tree), pool);
    // Still one child after two lookups: the second call found the pool and did not add another.
    EXPECT_EQ(tree.get_root()->get_child_count(), 1);

    // A cut stalk hands its top to the same pool.
    auto w = WeedFactory::make("nettle", 0);
    WeedStalk* stalk = tree.get_root()->add_child(std::move(w));
    stalk->_sever(2, {1, 0, 0}, 3.0);
    EXPECT_EQ(pool->alive_count(), 1);
    // The stalk and the pool make two. A second pool, or a top's body hung straight under the
    // root, would make three.
    EXPECT_EQ(tree.get_root()->get_child_count(), 2);
}

TEST(SeveredTops, TheFortyFirstLaunchTakesOverTheOldest) {
    SceneTree tree;
    SeveredTops* pool = SeveredTops::get_for(&tree);
    std::vector<RigidBody3D*> bodies;
    // Ticking 10 ms after each launch gives the bodies different ages: at the end of the loop the
    // first has flown 0.4 s and the last 0.01 s. That is well short of a top's life, so all forty
    // are still alive and the pool is full.
    for (int i = 0; i < 40; ++i) {
        bodies.push_back(launch(pool));
        pool->tick(0.01);
    }
    EXPECT_EQ(pool->alive_count(), 40);
    RigidBody3D* reused = launch(pool);
    EXPECT_EQ(reused, bodies[0]);
    EXPECT_EQ(pool->alive_count(), 40);
    EXPECT_EQ(pool->body_count(), 40);
    // Taking over a body must restart its clock; with the 0.4 s already flown left on it, the new
    // top would vanish early.
    EXPECT_DOUBLE_EQ(pool->life_left(reused), SeveredTops::LIFE);
    // The relaunch made bodies[0] the youngest, so the search for the oldest has to move on to
    // bodies[1].
    EXPECT_EQ(launch(pool), bodies[1]) << "then the next oldest";
}

TEST(SeveredTops, LaunchSpeedsFollowTheSwingAndTheForceWithinBounds) {
    SceneTree tree;
    SeveredTops* pool = SeveredTops::get_for(&tree);
    struct Case {
        glm::vec3 dir;
        double force;
        glm::vec3 velocity;
    };
    // The expected speed is (1.2 along the unit swing + 0.6 up) times the force, held between 0.5
    // and 6. So 0.2 counts as 0.5 and gives (0.6, 0.3, 0), while 10 counts as 6 and gives (7.2,
    // 3.6, 0). The swing (2, 0, 0) adds nothing for its length, and a zero swing, which has no
    // direction to normalize, falls back to -z.
    for (const Case& c : {Case{{1, 0, 0}, 0.2, glm::vec3(1.2f, 0.6f, 0.0f) * 0.5f},
                          Case{{2, 0, 0}, 10.0, glm::vec3(1.2f, 0.6f, 0.0f) * 6.0f},
                          Case{{0, 0, 0}, 1.0, glm::vec3(0.0f, 0.6f, -1.2f)}}) {
        RigidBody3D* b = launch(pool, c.dir, c.force);
        const glm::vec3 v = b->get_linear_velocity();
        EXPECT_NEAR(glm::length(v - c.velocity), 0.0f, 1e-5f) << c.force;
        EXPECT_FLOAT_EQ(b->get_gravity_scale(), 1.0f);
        EXPECT_FALSE(b->is_frozen());
        // A falling top is on no collision layer itself but still has a mask, so these two values
        // are checked apart.
        EXPECT_EQ(b->get_collision_layer(), 0u);
        EXPECT_EQ(b->get_collision_mask(), 1u);
    }
}

TEST(SeveredTops, AHeavyTopTipsOverSlowlyAndStaysLonger) {
    SceneTree tree;
    SeveredTops* pool = SeveredTops::get_for(&tree);
    RigidBody3D* b = launch(pool, {1, 0, 0}, 2.0, true);
    const glm::vec3 w = b->get_angular_velocity();
    // By the right-hand rule a turn about -z carries the upper end (+y) towards +x, which is the
    // swing's direction. A flipped sign would tip the top back against the swing.
    EXPECT_NEAR(glm::length(w - glm::vec3(0.0f, 0.0f, -1.1f)), 0.0f, 1e-6f);
    // An ordinary top at this force of 2 would leave at (2.4, 1.2, 0); the heavy one drifts at
    // 0.25 with no lift.
    EXPECT_NEAR(glm::length(b->get_linear_velocity() - glm::vec3(0.25f, 0.0f, 0.0f)), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(b->get_gravity_scale(), 0.45f);
    EXPECT_DOUBLE_EQ(pool->life_left(b), 3.2);
}

TEST(SeveredTops, APieceShrinksAwayIsParkedAndComesBackFullSize) {
    SceneTree tree;
    SeveredTops* pool = SeveredTops::get_for(&tree);
    RigidBody3D* b = launch(pool);
    // Relies on the mesh being the body's first child; the cast is not checked.
    auto* mesh = static_cast<MeshInstance3D*>(b->get_child(0));
    const float full = glm::length(mesh->get_transform().basis.get_column(1));
    EXPECT_NEAR(full, 0.5f, 1e-6f);
    // With 0.175 s of the 2 s left the mesh is at half its length, 0.25 of 0.5, which fits an even
    // shrink over the last 0.35 s.
    pool->tick(2.0 - 0.175);
    EXPECT_NEAR(glm::length(mesh->get_transform().basis.get_column(1)), 0.25f, 1e-4f);
    // Brings the total to 2.025 s, just past the end of life. The body is frozen and hidden but
    // not destroyed, so b and mesh stay valid for the checks below.
    pool->tick(0.2);
    EXPECT_EQ(pool->alive_count(), 0);
    EXPECT_TRUE(b->is_frozen());
    EXPECT_FALSE(b->is_visible());
    EXPECT_EQ(launch(pool), b) << "a parked body is reused";
    // The launch has to write the full scale again, or the reused body would come back at the size
    // it had shrunk to.
    EXPECT_NEAR(glm::length(mesh->get_transform().basis.get_column(1)), 0.5f, 1e-6f);
    EXPECT_TRUE(b->is_visible());
    EXPECT_EQ(pool->body_count(), 1);
}

namespace {

// The one body a fresh pool has launched.
RigidBody3D* only_body(SceneTree& tree) {
    // The lookup makes an empty pool if nothing was cut, so a missing launch shows up as null,
    // which callers assert on before using the body.
    SeveredTops* pool = SeveredTops::get_for(&tree);
    return pool->get_child_count() == 1 ? static_cast<RigidBody3D*>(pool->get_child(0)) : nullptr;
}

// A launched body holds its mesh as child 0 and its collision shape as child 1. Changing that
// order breaks this cast and the one in the shrink case.
const PhysicsShape& shape_of(RigidBody3D* body) { return static_cast<CollisionShape3D*>(body->get_child(1))->get_shape(); }

}  // namespace

TEST(SeveredTops, ACutStalkHandsOverItsTopAsItStood) {
    struct Case {
        const char* name;
        std::function<WeedStalk*(Node*)> cut;
        // A negative centre_y marks a case whose centre and length are not checked; the radius is
        // compared in all three.
        float centre_y, length, radius;
    };
    const Case cases[] = {
        {"a dandelion's head",
         [](Node* root) {
             WeedStalk* s = root->add_child(WeedFactory::make("dandelion", 1));
             const glm::vec3 p(0.0f, 0.5f, 0.0f);
             // The blow lands at 0.5, yet the expected top is 0.15 long around 0.525 and so spans
             // 0.45 to 0.6: the head comes off whole, from below the point hit. EXPECT is used
             // because ASSERT returns without a value and would not compile in a lambda that
             // returns a pointer.
             EXPECT_EQ(s->on_stick_hit(Plane({0, 1, 0}, p), {1, 0, 0}, 5.0, p).bonus, "head");
             return s;
         },
         0.525f, 0.15f, 0.088f},
        {"a stalk scaled 1.5 at segment 2",
         [](Node* root) {
             auto w = std::make_unique<WeedStalk>();
             w->set_scale(glm::vec3(1.5f));
             WeedStalk* s = root->add_child(std::move(w));
             // In world units the top spans 1.47 ± 0.63, from 0.84 to 2.1. Divided by the scale of
             // 1.5 that is 0.56 to 1.4 on the stalk itself, so both centre and length must carry
             // the scale.
             s->_sever(2, {1, 0, 0}, 3.0);
             return s;
         },
         1.47f, 1.26f, 1.2f * 0.018f},
        {"a grass tuft's chunk",
         [](Node* root) {
             WeedStalk* s = root->add_child(WeedFactory::make("grass_tuft", 1));
             s->_sever(0, {1, 0, 0}, 3.0);
             return s;
         },
         -1.0f, -1.0f, 0.03f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTree tree;
        WeedStalk* s = c.cut(tree.get_root());
        RigidBody3D* body = only_body(tree);
        ASSERT_NE(body, nullptr);
        if (c.centre_y >= 0.0f) {
            EXPECT_NEAR(body->get_global_position().y, c.centre_y, 1e-4f);
            EXPECT_NEAR(shape_of(body).height, c.length, 1e-4f);
        }
        // The collision radius is expected to be at least 0.02; the smallest one listed, 1.2 *
        // 0.018 = 0.0216, lies just above that.
        EXPECT_NEAR(shape_of(body).radius, std::max(c.radius, 0.02f), 1e-5f);
        EXPECT_NEAR(body->get_global_position().x, s->get_global_position().x, 1e-5f);
    }
}

TEST(SeveredTops, AHeavyTopFallsAwayFromTheEyeALittleAlongTheSwing) {
    SceneTree tree;
    auto w = std::make_unique<WeedStalk>();
    w->heavy_top = true;
    w->set_position({0.0f, 0.0f, -1.5f});
    WeedStalk* s = tree.get_root()->add_child(std::move(w));
    HitOptions opts;
    opts.eye = glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 p(0.0f, 0.7f, -1.5f);
    ASSERT_TRUE(s->on_stick_hit(Plane({0, 1, 0}, p), {1, 0, 0}, 5.0, p, opts).scores());
    RigidBody3D* body = only_body(tree);
    ASSERT_NE(body, nullptr);
    // Away from the eye is -z here, and 0.35 of the swing is added: (0.35, 0, -1) normalized is
    // (0.330, 0, -0.944), and times the heavy speed of 0.25 that gives these numbers. The eye's
    // height must not enter, hence the zero y.
    EXPECT_NEAR(glm::length(body->get_linear_velocity() - glm::vec3(0.0825f, 0.0f, -0.2358f)), 0.0f, 1e-3f);
    // Without an eye (or with one straight above) it falls along the swing.
    s->heavy_top = false;
    EXPECT_EQ(s->top_fall_dir({1, 0, 0}), glm::vec3(1, 0, 0));
}
