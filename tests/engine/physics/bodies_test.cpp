// Rigid bodies: falling, settling on the ground plane, freezing, gravity scale, determinism.
#include "engine/physics/physics_server.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

namespace {

// One frame at 60 Hz, in seconds. The loops below count frames, so 30 frames are half a second and
// 300 are 5 s.
constexpr double dt = 1.0 / 60.0;

glm::mat3 rot(float angle, const glm::vec3& axis) { return glm::mat3(glm::rotate(glm::mat4(1.0f), angle, axis)); }

// No test here adds a floor: the ground at y = 0 comes with the server and is met through
// layer_bit(1). The height is that of the body's origin, not of its lowest point, so a caller that
// wants a certain clearance has to allow for the shape's extent itself. On no layer, the body
// cannot be matched by a query mask or by another body's mask.
PhysicsObjectId drop(PhysicsServer& server, const PhysicsShape& shape, const glm::mat3& basis, float height) {
    const PhysicsObjectId body = server.body_create();
    server.object_set_layers(body, 0u);  // like the falling tops: on no layer, masking the ground
    server.object_set_mask(body, layer_bit(1));
    server.body_set_mass(body, 0.05f);
    server.object_add_shape(body, shape);
    server.object_set_pose(body, {basis, glm::vec3(0.0f, height, 0.0f)});
    return body;
}

}  // namespace

TEST(PhysicsBody, DroppedFromAMetreSettlesOnTheGround) {
    struct Case {
        const char* name;
        PhysicsShape shape;
        glm::mat3 basis;
    };
    // Cylinders and capsules stand along y, so a quarter turn about x lays one down along z. The
    // standing ones are thin for their height and may end up in either pose, which is why the
    // checks below look at the lowest point and not at the origin's height.
    const Case cases[] = {
        {"sphere", PhysicsShape::sphere(0.1f), glm::mat3(1.0f)},
        {"box", PhysicsShape::box({0.1f, 0.05f, 0.1f}), glm::mat3(1.0f)},
        {"standing cylinder (may topple)", PhysicsShape::cylinder(0.05f, 0.3f), glm::mat3(1.0f)},
        {"lying cylinder", PhysicsShape::cylinder(0.05f, 0.3f), rot(1.5707963f, {1, 0, 0})},
        {"standing capsule (may topple)", PhysicsShape::capsule(0.05f, 0.3f), glm::mat3(1.0f)},
        {"tilted box", PhysicsShape::box(glm::vec3(0.08f)), rot(0.4f, glm::normalize(glm::vec3(1, 0, 1)))},
        {"falling-top chunk", PhysicsShape::cylinder(0.02f, 0.12f), rot(0.9f, {0, 0, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsServer server;
        // The height of the shape's lowest point above the ground.
        auto lowest_of = [&](const PhysicsPose& pose) {
            // The transposed basis is the inverse of a pure rotation, so it turns world "down"
            // into the shape's own frame. The support point found there goes back through the pose
            // to give a world height. With scale in the basis the transpose would no longer be the
            // inverse.
            return pose.xform(c.shape.support(glm::transpose(pose.basis) * glm::vec3(0, -1, 0))).y;
        };
        // Measured with the origin at zero, this is negative: -0.05 for the upright box, whose
        // origin then starts at 1.05. Each shape so has exactly 1 m of air below it, and one fall
        // time fits all cases.
        const float start_gap = lowest_of({c.basis, glm::vec3(0.0f)});
        const PhysicsObjectId body = drop(server, c.shape, c.basis, 1.0f - start_gap);
        // -1 means "has not happened yet". Frames count from 1, so a recorded time is always above
        // zero.
        double first_touch = -1.0, asleep_at = -1.0;
        float deepest = 0.0f;
        for (int frame = 1; frame <= 300 && asleep_at < 0.0; ++frame) {
            server.process_frame(dt);
            const float low = lowest_of(server.object_get_pose(body));
            deepest = std::min(deepest, low);
            if (first_touch < 0.0 && low < 0.01f) first_touch = frame * dt;
            if (server.body_is_sleeping(body)) asleep_at = frame * dt;
        }
        // Free fall of 1 m takes sqrt(2 / 9.8) = 0.45 s.
        EXPECT_NEAR(first_touch, 0.45, 0.04);
        // This has to come before the upper limit, since the -1 of a body that never slept would
        // pass a plain "less than 3".
        ASSERT_GT(asleep_at, 0.0) << "still moving after 5 s";
        EXPECT_LT(asleep_at, 3.0);
        const PhysicsPose rest = server.object_get_pose(body);
        EXPECT_NEAR(lowest_of(rest), 0.0f, 0.01f) << "resting on the ground";
        EXPECT_GT(deepest, -0.03f) << "sank into the ground";
        // Toppling and tilted shapes may roll or slide a little, so sideways drift is limited
        // rather than forbidden.
        EXPECT_LT(glm::length(glm::vec2(rest.origin.x, rest.origin.z)), 0.5f);
        // Asleep means still.
        for (int frame = 0; frame < 30; ++frame) server.process_frame(dt);
        // Compared exactly on purpose: a tolerance would let a sleeping body creep.
        EXPECT_EQ(server.object_get_pose(body).origin, rest.origin);
    }
}

TEST(PhysicsBody, FreezeGravityScaleAndTheGroundMask) {
    struct Case {
        const char* name;
        bool frozen;
        float gravity_scale;
        uint32_t mask;
        float y_after_half_second;
    };
    // The expected heights follow y = 5 - g t² / 2: full gravity falls 1.225 m to 3.775, and a
    // scale of 0.45 falls 0.551 m to 4.449. The sphere is still far above the ground in each case,
    // so no contact disturbs the numbers.
    const float g = 9.8f, t = 0.5f;
    const Case cases[] = {
        {"frozen stays", true, 1.0f, layer_bit(1), 5.0f},
        {"full gravity", false, 1.0f, layer_bit(1), 5.0f - 0.5f * g * t * t},
        {"heavy top falls slower", false, 0.45f, layer_bit(1), 5.0f - 0.5f * 0.45f * g * t * t},
        {"no gravity floats", false, 0.0f, layer_bit(1), 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsServer server;
        const PhysicsObjectId body = drop(server, PhysicsShape::sphere(0.1f), glm::mat3(1.0f), 5.0f);
        server.body_set_frozen(body, c.frozen);
        server.body_set_gravity_scale(body, c.gravity_scale);
        server.object_set_mask(body, c.mask);
        for (int frame = 0; frame < 30; ++frame) server.process_frame(dt);
        // Plain Euler steps of 1/60 s would miss the formula by about 0.041 m over these 30
        // frames, so the tolerance also demands finer or more exact stepping.
        EXPECT_NEAR(server.object_get_pose(body).origin.y, c.y_after_half_second, 0.03);
    }
    // A body that does not mask the ground's layer falls through it.
    PhysicsServer server;
    // One second of free fall is 4.9 m, which puts the sphere near y = -4.4. Had the ground
    // stopped it, it would rest at 0.1.
    const PhysicsObjectId ghost = drop(server, PhysicsShape::sphere(0.1f), glm::mat3(1.0f), 0.5f);
    server.object_set_mask(ghost, layer_bit(3));
    for (int frame = 0; frame < 60; ++frame) server.process_frame(dt);
    EXPECT_LT(server.object_get_pose(ghost).origin.y, -1.0f);
}

TEST(PhysicsBody, SameLaunchesGiveTheSameMotion) {
    // Each run builds its own server, so two runs can agree only if no state outside the server
    // affects the motion.
    auto run = [](int frames) {
        PhysicsServer server;
        std::vector<PhysicsObjectId> bodies;
        for (int i = 0; i < 5; ++i) {
            const PhysicsObjectId b = drop(server, PhysicsShape::cylinder(0.03f, 0.2f + 0.05f * i),
                                           rot(0.3f * i, {0, 0, 1}), 0.8f);
            server.body_set_linear_velocity(b, {1.2f * i - 2.0f, 0.6f * 3.0f, -0.5f});
            server.body_set_angular_velocity(b, {0.0f, 0.0f, 4.0f * (i - 2)});
            bodies.push_back(b);
        }
        // Uneven frames: the fixed step makes them the same world anyway.
        for (int frame = 0; frame < frames; ++frame) server.process_frame(frame % 3 == 0 ? dt * 0.5 : dt * 1.25);
        // Twelve floats per body: the origin's x, y, z, then the nine basis values column by
        // column. The last loop of the test relies on this layout when it steps by 12 and reads
        // index 1 as the height.
        std::vector<float> state;
        for (const PhysicsObjectId b : bodies) {
            const PhysicsPose p = server.object_get_pose(b);
            for (int i = 0; i < 3; ++i) state.push_back(p.origin[i]);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) state.push_back(p.basis[i][j]);
        }
        return state;
    };
    // Of the 90 calls, 30 last half a frame and 60 last 1.25 frames, which adds up to 90 nominal
    // frames or 1.5 s. That is long enough for the launched cylinders to come down.
    const auto a = run(90), b = run(90);
    EXPECT_EQ(a, b);
    // They landed and stay above the ground.
    for (size_t i = 0; i < a.size(); i += 12) EXPECT_GT(a[i + 1], 0.0f);
}

TEST(PhysicsBody, BodiesAreFoundByQueriesWhereTheyFell) {
    PhysicsServer server;
    const PhysicsObjectId body = drop(server, PhysicsShape::sphere(0.1f), glm::mat3(1.0f), 1.1f);
    // The helper leaves the body on no layer, where a query could not find it. Giving it a layer
    // does not touch its mask, so it still lands on the ground.
    server.object_set_layers(body, layer_bit(3));
    for (int frame = 0; frame < 120; ++frame) server.process_frame(dt);
    std::vector<PhysicsShapeHit> hits;
    // A sphere of radius 0.1 rests with its centre at y = 0.1, exactly the point asked for. The
    // filter lists the layer mask, whether areas count, whether bodies count, and an object to
    // leave out; here only bodies count.
    EXPECT_EQ(server.intersect_point({0.0f, 0.1f, 0.0f}, {layer_bit(3), false, true, {}}, hits), 1);
    hits.clear();
    // The starting height must be empty now; a query that used the pose from before the fall would
    // still report the sphere here.
    EXPECT_EQ(server.intersect_point({0.0f, 1.1f, 0.0f}, {layer_bit(3), false, true, {}}, hits), 0);
}
