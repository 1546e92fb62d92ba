#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/scene/camera_3d.h"
#include "game/world/walk_rig.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// Hands the prefab brings under its camera in place of the stick rig.
struct FakeHands : Node3D, WalkRig::Hands {
    FakeHands() : Node3D(WalkRig::HANDS_NAME) {}
    glm::vec2 sway{0.0f};
    double punch = 0.0;
    double aspect = 0.0, fov = 0.0;
    glm::vec2 get_sway() const override { return sway; }
    double get_punch() const override { return punch; }
    void set_view(double a, double f) override { aspect = a, fov = f; }
};

struct RigFixture {
    SceneTree tree;
    Node3D* parent = nullptr;
    WalkRig* rig = nullptr;
    FakeHands* hands = nullptr;  // only with fake hands
    explicit RigFixture(bool fake_hands = false) {
        parent = tree.get_root()->add_child(std::make_unique<Node3D>("World"));
        auto owned = std::make_unique<WalkRig>();
        if (fake_hands) {
            auto* cam = owned->add_child(std::make_unique<Camera3D>());
            cam->set_name(WalkRig::CAMERA_NAME);
            hands = cam->add_child(std::make_unique<FakeHands>());
        }
        rig = parent->add_child(std::move(owned));
    }
    Camera3D* cam() const { return rig->get_camera(); }
    double roll_deg() const { return cam()->get_rotation().z * 180.0 / PI; }
    double pitch_deg() const { return cam()->get_rotation().x * 180.0 / PI; }
    double yaw_deg() const { return cam()->get_rotation().y * 180.0 / PI; }
};

TEST(WalkRig, EntersTreeWithCurrentCameraAtEyeAndPitch) {
    RigFixture f;
    ASSERT_NE(f.cam(), nullptr);
    EXPECT_EQ(f.cam()->get_parent(), f.rig);
    EXPECT_TRUE(f.cam()->is_current());
    EXPECT_FLOAT_EQ(f.cam()->get_fov(), 70.0f);
    EXPECT_FLOAT_EQ(f.cam()->get_near(), 0.05f);
    EXPECT_FLOAT_EQ(f.cam()->get_far(), 300.0f);
    EXPECT_NEAR(f.cam()->get_position().y, 1.0, 1e-6);
    EXPECT_NEAR(f.pitch_deg(), -12.0, 1e-4);

    // A camera the prefab brings is adopted, not doubled.
    SceneTree tree;
    auto owned = std::make_unique<WalkRig>();
    auto* own_cam = owned->add_child(std::make_unique<Camera3D>());
    own_cam->set_name(WalkRig::CAMERA_NAME);
    WalkRig* rig = tree.get_root()->add_child(std::move(owned));
    EXPECT_EQ(rig->get_camera(), own_cam);
    EXPECT_EQ(rig->find_children_by_class("Camera3D", false).size(), 1u);
}

TEST(WalkRig, AdvanceWalksSpeedTimesDeltaAlongParentMinusZ) {
    struct Case { double speed, delta, dz; bool rotated; };
    const Case cases[] = {
        {2.0, 0.5, -1.0, false},
        {2.0, 0.5, -1.0, true},   // its own yaw does not bend the path
        {-3.0, 0.5, 0.0, false},  // negative speed walks nothing
        {2.0, 0.0, 0.0, false},
        {2.0, -1.0, 0.0, false},
    };
    for (const Case& c : cases) {
        RigFixture f;
        if (c.rotated) f.rig->set_rotation(glm::vec3(0.0f, static_cast<float>(PI / 2), 0.0f));
        f.rig->speed = c.speed;
        f.rig->advance(c.delta);
        const glm::vec3 p = f.rig->get_position();
        EXPECT_NEAR(p.z, c.dz, 1e-6) << c.speed << " " << c.delta;
        EXPECT_NEAR(p.x, 0.0, 1e-6);
        EXPECT_NEAR(f.rig->get_distance(), -c.dz, 1e-9);
    }
}

TEST(WalkRig, OneStepDipsOnceAndComesBackToEyeHeight) {
    RigFixture f;
    f.rig->speed = 1.4;
    f.rig->advance(0.3 / 1.4);  // half a step: the bottom of the dip
    EXPECT_NEAR(f.cam()->get_position().y, 1.0 - 0.022, 1e-6);
    f.rig->advance(0.3 / 1.4);
    EXPECT_NEAR(f.cam()->get_position().y, 1.0, 1e-6);
    // Standing still there is no bob at any phase.
    f.rig->advance(0.1);
    f.rig->speed = 0.0;
    f.rig->advance(0.01);
    EXPECT_NEAR(f.cam()->get_position().y, 1.0, 1e-6);
    EXPECT_NEAR(f.cam()->get_position().x, 0.0, 1e-6);
    EXPECT_NEAR(f.pitch_deg(), -12.0, 1e-4);
}

// A quarter of a bob period in: the dip's bottom, swayed sideways and rolled against the sway;
// the bob grows with speed only up to 1.6 times full, and the floors keep zero settings finite.
TEST(WalkRig, BobSwaysRollsAndIsCappedAtHighSpeed) {
    struct Case { double speed, step_length, full_speed, k; };
    const Case cases[] = {
        {1.4, 0.6, 1.4, 1.0},
        {0.7, 0.6, 1.4, 0.5},
        {2.8, 0.6, 1.4, 1.6},  // twice full speed bobs only 1.6 times as much
        {1.4, 0.0, 1.4, 1.0},  // a step counts as 0.1 m at least
        {1.4, 0.6, 0.0, 1.6},  // full bob at 0.1 m/s at least
    };
    for (const Case& c : cases) {
        RigFixture f;
        f.rig->speed = c.speed;
        f.rig->step_length = c.step_length;
        f.rig->bob_full_speed = c.full_speed;
        const double step = std::max(c.step_length, 0.1);
        f.rig->advance(step / 2.0 / c.speed);  // phase pi/2
        SCOPED_TRACE(c.speed * 100 + c.step_length * 10 + c.full_speed);
        EXPECT_NEAR(f.cam()->get_position().y, 1.0 - 0.022 * c.k, 1e-6);
        EXPECT_NEAR(f.cam()->get_position().x, 0.012 * c.k, 1e-6);
        EXPECT_NEAR(f.roll_deg(), -40.0 * 0.012 * c.k, 1e-4);
        EXPECT_NEAR(f.pitch_deg(), -12.0, 1e-4);
    }
}

TEST(WalkRig, LeanIsClampedEasedAndResetAtOnce) {
    RigFixture f;
    f.rig->lane_x = 0.5;
    f.rig->lean(2.0);
    f.rig->advance(0.1);
    const double eased = 1.2 * (1.0 - std::exp(-5.0 * 0.1));
    EXPECT_NEAR(f.rig->get_lean(), eased, 1e-6);
    EXPECT_NEAR(f.rig->get_position().x, 0.5 + eased, 1e-5);
    for (int i = 0; i < 200; ++i) f.rig->advance(0.05);
    EXPECT_NEAR(f.rig->get_lean(), 1.2, 1e-6);
    f.rig->lean(-9.0);
    for (int i = 0; i < 200; ++i) f.rig->advance(0.05);
    EXPECT_NEAR(f.rig->get_lean(), -1.2, 1e-6);

    f.rig->reset_lean();
    EXPECT_EQ(f.rig->get_lean(), 0.0);
    EXPECT_NEAR(f.rig->get_position().x, 0.5, 1e-6);
    f.rig->advance(0.1);
    EXPECT_NEAR(f.rig->get_position().x, 0.5, 1e-6);
}

TEST(WalkRig, StumbleLastsItsTimeAndAlternatesSides) {
    RigFixture f;
    f.rig->stumble();
    f.rig->advance(0.225);  // halfway: bump 0.8
    EXPECT_NEAR(f.cam()->get_position().y, 1.0 - 0.064, 1e-5);
    EXPECT_NEAR(f.pitch_deg(), -12.0 - 7.2, 1e-3);
    const double first_roll = f.roll_deg();
    EXPECT_NEAR(first_roll, -3.2, 1e-3);
    f.rig->advance(0.224);
    EXPECT_TRUE(f.rig->is_stumbling());
    f.rig->advance(0.002);
    EXPECT_FALSE(f.rig->is_stumbling());
    EXPECT_NEAR(f.cam()->get_position().y, 1.0, 1e-6);

    f.rig->stumble();
    f.rig->advance(0.225);
    EXPECT_NEAR(f.roll_deg(), 3.2, 1e-3);
}

TEST(WalkRig, LookWeightEasesAndZeroReleasesFromTheOldPoint) {
    RigFixture f;
    f.rig->head_yaw = 10.0;
    const glm::vec3 left(-5.0f, 1.0f, 0.0f);  // straight to the left at eye height
    f.rig->look_toward(left, 1.0);
    f.rig->advance(0.2);
    const double w = 1.0 - std::exp(-3.5 * 0.2);
    EXPECT_NEAR(f.rig->look_weight(), w, 1e-9);
    // Head turn fades by the look, the look adds 90 degrees times its weight.
    EXPECT_NEAR(f.yaw_deg(), 10.0 * (1.0 - w) + 90.0 * w, 1e-3);
    EXPECT_NEAR(f.pitch_deg(), -12.0 * (1.0 - w), 1e-3);

    f.rig->look_toward(glm::vec3(5.0f, 1.0f, 0.0f), 0.0);  // release: point to the right ignored
    f.rig->advance(0.2);
    const double w2 = w * std::exp(-3.5 * 0.2);
    EXPECT_NEAR(f.rig->look_weight(), w2, 1e-9);
    EXPECT_NEAR(f.yaw_deg(), 10.0 * (1.0 - w2) + 90.0 * w2, 1e-3);

    f.rig->look_toward(left, 7.0);  // clamped to 1
    for (int i = 0; i < 400; ++i) f.rig->advance(0.05);
    EXPECT_NEAR(f.rig->look_weight(), 1.0, 1e-6);
}

TEST(WalkRig, FovFitsWideScreensAndFeedsTheHands) {
    struct Case { int w, h; double fov, tol; };
    const Case cases[] = {
        {1920, 1080, 70.0, 1e-9}, {2400, 1080, 58.5, 0.1}, {1080, 1920, 70.0, 1e-9},
        {2520, 1080, 56.2, 0.1},  {3000, 1000, 54.0, 1e-9},
    };
    for (const Case& c : cases) {
        RigFixture f(true);
        f.rig->fit_view(c.w, c.h);
        EXPECT_NEAR(f.rig->get_fov(), c.fov, c.tol) << c.w << "x" << c.h;
        EXPECT_NEAR(f.cam()->get_fov(), f.rig->get_fov(), 1e-4);
        EXPECT_NEAR(f.hands->fov, f.rig->get_fov(), 1e-9);
        EXPECT_NEAR(f.hands->aspect, double(c.w) / c.h, 1e-9);
        // A degenerate view keeps what was fitted.
        f.rig->fit_view(0, 1080);
        EXPECT_NEAR(f.rig->get_fov(), c.fov, c.tol);
    }
}

TEST(WalkRig, HandsSwayAndPunchMoveTheCamera) {
    RigFixture f(true);
    f.hands->sway = glm::vec2(1.0f, 0.5f);
    f.hands->punch = 1.0;
    f.rig->advance(1e-9);
    EXPECT_NEAR(f.yaw_deg(), -4.5, 1e-3);
    EXPECT_NEAR(f.roll_deg(), 2.6 - 40.0 * 0.0, 1e-3);
    EXPECT_NEAR(f.pitch_deg(), -12.0 + 0.5 * 2.2 - 1.6, 1e-3);
    EXPECT_NEAR(f.cam()->get_fov(), 72.5, 1e-4);
    EXPECT_NEAR(f.cam()->get_position().x, 0.015, 1e-6);
    EXPECT_NEAR(f.cam()->get_position().z, -0.03, 1e-6);
    EXPECT_NEAR(f.rig->get_fov(), 70.0, 1e-9);  // fitted fov is without the punch
    // Hands that are gone leave the camera as if the stick were at rest.
    f.hands->queue_free();
    f.tree.process_frame(0.0);
    f.rig->advance(1e-9);
    EXPECT_EQ(f.rig->get_hands(), nullptr);
    EXPECT_NEAR(f.cam()->get_fov(), 70.0, 1e-4);
    f.rig->turn_roll = 5.0;
    f.rig->advance(0.01);
    EXPECT_NEAR(f.roll_deg(), 5.0, 1e-3);
}

}  // namespace
