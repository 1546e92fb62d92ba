// The stick rig without a picture: the stick's length and look values, the swing's phases and
// finish poses, the blade samples, the frame cut, the fitting to the view, the reactions,
// left-handed play from the setting, stowing, the break, the ghosting of the sleeves, the
// walker's making of the rig and the director's hand-over of the day's stick.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/fx/fx_scenes.h"
#include "game/fx/stick_rig.h"
#include "game/fx/stick_rig_preview.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/world/walk_rig.h"

namespace {

constexpr double PI = 3.14159265358979323846;

void expect_vec(const glm::vec3& got, const glm::vec3& want, float tol, const std::string& what = "") {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// A rig at the root of a bare tree: no camera, so swipe points are taken in the rig's frame.
struct RigFixture {
    SceneTree tree;
    StickRig* rig = nullptr;
    std::vector<std::string> events;  // "blade" and "ended", in order
    RigFixture() {
        rig = tree.get_root()->add_child(make_stick_rig());
        rig->set_process(false);  // stepped by hand
        rig->blade_moved.connect(nullptr, [this](glm::vec3, glm::vec3) { events.push_back("blade"); });
        rig->swing_ended.connect(nullptr, [this] { events.push_back("ended"); });
    }
    StickStats stick(double reach, bool stub = false) const {
        StickStats s;
        s.id = "hazel_switch";
        s.reach = reach;
        s.is_stub = stub;
        return s;
    }
    // A swipe across the view at 1.5 m, from `from` to `to` (x, y at that depth).
    void swipe(glm::vec2 from, glm::vec2 to) {
        rig->swing({glm::vec3(from, -1.5f), glm::vec3(0.0f, 0.0f, -1.5f), glm::vec3(to, -1.5f)}, 0.1, 0.07);
    }
    // Advances in steps of `dt` until `until` seconds have passed; returns when the phase
    // first became each phase (seconds since the call, -1 when it never did).
    std::vector<double> run_until(double until, double dt = 0.001) {
        std::vector<double> first(5, -1.0);
        const int n = static_cast<int>(std::round(until / dt));
        for (int i = 1; i <= n; ++i) {
            const StickRig::Phase before = rig->phase;
            rig->advance(dt);
            if (rig->phase != before && first[static_cast<int>(rig->phase)] < 0.0)
                first[static_cast<int>(rig->phase)] = i * dt;
        }
        return first;
    }
    Node3D* node(const char* path) const { return dynamic_cast<Node3D*>(rig->get_node(path)); }
};

TEST(StickRig, StickLengthFollowsTheReachAndTheStub) {
    struct Case { double reach; bool stub; double want_reach, length; };
    const Case cases[] = {
        {1.8, false, 1.8, 1.32},
        {1.08, true, 1.08, 0.6},  // the run state's stub of that stick
        {0.3, false, 0.5, 0.4},
        {3.0, false, 3.0, 2.2},
    };
    for (const Case& c : cases) {
        RigFixture f;
        f.rig->set_stick(f.stick(c.reach, c.stub));
        EXPECT_NEAR(f.rig->reach, c.want_reach, 1e-9) << c.reach;
        EXPECT_NEAR(f.rig->get_stick_length(), c.length, 1e-9) << c.reach;
        EXPECT_EQ(f.rig->is_stub(), c.stub);
        // The stick mesh of unit length reaches from grip_length below the grip to L beyond.
        const Node3D* stick = f.node("Pivot/Stick");
        ASSERT_NE(stick, nullptr);
        EXPECT_NEAR(stick->get_scale().y, c.length, 1e-5);
        EXPECT_NEAR(stick->get_position().y, c.length / 2.0 - 0.2, 1e-5);
        EXPECT_EQ(f.rig->get_look().stub, c.stub ? 1.0f : 0.0f);
    }
}

TEST(StickRig, LookValuesOfTheStickSkinAndSleeves) {
    RigFixture f;
    // Before any record the rig's own colour; the default skin needs no tint.
    EXPECT_NEAR(f.rig->get_look().base_color.r, 0.384f, 1e-4);
    EXPECT_NEAR(f.rig->get_look().tip_color.g, 0.505f, 1e-4);
    EXPECT_EQ(f.rig->get_look().skin_tint, glm::vec3(1.0f));
    expect_vec(f.rig->get_look().side_a, {0.96f, 0.219f, -0.175f}, 2e-3f, "side_a");
    expect_vec(f.rig->get_look().side_b, {0.0f, -0.625f, -0.781f}, 2e-3f, "side_b");

    StickStats s = f.stick(1.8);
    s.color = {0.62f, 0.45f, 0.25f};
    s.taped = true;
    s.flex = 5.0;
    f.rig->set_stick(s);
    const StickRig::Look& look = f.rig->get_look();
    expect_vec(glm::vec3(look.base_color), {0.496f, 0.36f, 0.2f}, 1e-4f, "base");
    expect_vec(glm::vec3(look.tip_color), {0.715f, 0.5875f, 0.4375f}, 1e-4f, "tip");
    EXPECT_EQ(look.tape, 1.0f);
    EXPECT_NEAR(look.tape_span.x, 0.193, 1e-3);
    EXPECT_NEAR(look.tape_span.y, 0.277, 1e-3);
    EXPECT_NEAR(look.flex, 1.2f, 1e-6);  // clamped
    EXPECT_TRUE(f.rig->is_taped());
}

// Swipes to the right or up finish on the ready pose; to the left on the mirrored ready pose;
// mostly down on the low pose; the two held finishes come back at 1.03 s.
TEST(StickRig, SwingPhasesAndFinishPosesBySwipeDirection) {
    struct Case { const char* name; glm::vec2 from, to; bool held; bool low; };
    const Case cases[] = {
        {"right", {-0.5f, 0.0f}, {0.5f, 0.0f}, false, false},
        {"up", {0.0f, -0.4f}, {0.05f, 0.4f}, false, false},
        {"left", {0.5f, 0.0f}, {-0.5f, 0.0f}, true, false},
        {"down", {0.05f, 0.4f}, {0.0f, -0.4f}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigFixture f;
        f.swipe(c.from, c.to);
        EXPECT_EQ(f.rig->phase, StickRig::Phase::Swing);
        const std::vector<double> at = f.run_until(0.6);
        EXPECT_NEAR(at[int(StickRig::Phase::Settle)], 0.27, 0.0015);
        if (!c.held) {
            EXPECT_NEAR(at[int(StickRig::Phase::Ready)], 0.43, 0.0015);
            EXPECT_LT(at[int(StickRig::Phase::Hold)], 0.0);
            continue;
        }
        EXPECT_NEAR(at[int(StickRig::Phase::Hold)], 0.43, 0.0015);
        if (c.low) {
            expect_vec(f.rig->get_hand(), {0.04f, -0.33f, -0.46f}, 1e-4f);
            expect_vec(f.rig->get_direction(), glm::normalize(glm::vec3(0.05f, -0.42f, -0.9f)), 1e-4f);
        } else {
            expect_vec(f.rig->get_hand(), {-0.1f, -0.215f, -0.5f}, 1e-4f);
            expect_vec(f.rig->get_direction(), {-0.222f, 0.927f, 0.302f}, 1e-3f);
        }
        const std::vector<double> back = f.run_until(0.5);
        EXPECT_NEAR(0.6 + back[int(StickRig::Phase::Return)], 0.69, 0.0015);
        EXPECT_NEAR(0.6 + back[int(StickRig::Phase::Ready)], 1.03, 0.0015);
    }
}

TEST(StickRig, SwingStartsOverFromWhereTheStickIsAndIgnoresShortPaths) {
    RigFixture f;
    f.rig->swing({glm::vec3(0.0f, 0.0f, -1.0f)}, 0.1, 0.07);
    EXPECT_EQ(f.rig->phase, StickRig::Phase::Ready);
    EXPECT_TRUE(f.events.empty());

    f.swipe({0.5f, 0.0f}, {-0.5f, 0.0f});
    f.run_until(0.5);
    ASSERT_EQ(f.rig->phase, StickRig::Phase::Hold);
    const glm::vec3 held = f.rig->get_hand();
    f.swipe({-0.5f, 0.0f}, {0.5f, 0.0f});
    f.rig->advance(0.001);
    // One millisecond in, the stick has barely left the held pose, not the ready one.
    EXPECT_LT(glm::distance(f.rig->get_hand(), held), 0.002f);
    EXPECT_GT(glm::distance(f.rig->get_hand(), f.rig->get_ready_hand()), 0.1f);
}

TEST(StickRig, BladeSamplesComeOnlyOnceTheStickIsForwardAndEndBeforeTheSwingEnds) {
    struct Case { const char* name; glm::vec2 from, to; };
    const Case cases[] = {
        {"across", {0.5f, 0.0f}, {-0.5f, 0.0f}},
        {"one point twice", {0.2f, 0.1f}, {0.2f, 0.1f}},  // span 0: turns about d0 x up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigFixture f;
        f.swipe(c.from, c.to);
        double t = 0.0;
        double first = -1.0;
        while (f.rig->phase == StickRig::Phase::Swing && t < 1.0) {
            f.rig->advance(0.001);
            t += 0.001;
            if (first < 0.0 && !f.events.empty()) first = t;
        }
        // The backswing starts 70 degrees behind; 52.5 degrees behind is the first sample.
        EXPECT_GT(first, 0.025);
        EXPECT_LT(first, 0.05);
        ASSERT_GE(f.events.size(), 2u);
        EXPECT_EQ(f.events.back(), "ended");
        EXPECT_EQ(f.events[f.events.size() - 2], "blade");
    }
    // Two equal points finish on the mirrored ready pose (along falls back to (-1, 0)).
    RigFixture f;
    f.swipe({0.2f, 0.1f}, {0.2f, 0.1f});
    EXPECT_GT(f.run_until(0.5)[int(StickRig::Phase::Hold)], 0.0);
}

TEST(StickRig, LongFramesAreCutAndSwingInAtMostSixSubSteps) {
    RigFixture a, b;
    a.swipe({0.5f, 0.0f}, {-0.5f, 0.0f});
    b.swipe({0.5f, 0.0f}, {-0.5f, 0.0f});
    a.rig->advance(0.1);
    b.rig->advance(0.05);
    expect_vec(a.rig->get_hand(), b.rig->get_hand(), 1e-7f);
    expect_vec(a.rig->get_direction(), b.rig->get_direction(), 1e-7f);
    // Inside the pass every sub-step samples the blade: six in a 50 ms frame, three at 60 fps.
    a.events.clear();
    a.rig->advance(0.05);
    EXPECT_EQ(a.events.size(), 6u);
    RigFixture c;
    c.swipe({0.5f, 0.0f}, {-0.5f, 0.0f});
    c.rig->advance(0.1);
    c.events.clear();
    c.rig->advance(1.0 / 60.0);
    EXPECT_EQ(c.events.size(), 3u);
    // Nothing happens on a frame of no time.
    const glm::vec3 hand = c.rig->get_hand();
    c.rig->advance(0.0);
    c.rig->advance(-1.0);
    EXPECT_EQ(c.rig->get_hand(), hand);
}

TEST(StickRig, SetViewFitsTheReadyPoseToWideAndNarrowViews) {
    struct Case { double aspect, fov; glm::vec3 hand; float wide; };
    const Case cases[] = {
        {16.0 / 9.0, 70.0, {0.286f, -0.215f, -0.5f}, 1.0f},
        {0.5, 70.0, {0.1f, -0.215f, -0.5f}, 0.0f},
        {2.4, 54.8, {0.286f, -0.159f, -0.5f}, 1.0f},
    };
    for (const Case& c : cases) {
        RigFixture f;
        f.rig->set_view(c.aspect, c.fov);
        expect_vec(f.rig->get_ready_hand(), c.hand, 1.5e-3f, std::to_string(c.aspect));
        const glm::vec3 dir = glm::normalize(glm::vec3(0.1f, 0.92f, 0.3f) + glm::vec3(0.07f, 0.0f, 0.04f) * c.wide);
        expect_vec(f.rig->get_ready_direction(), dir, 1e-5f, std::to_string(c.aspect));
    }
    // The mirrored ready direction of a tall view.
    RigFixture f;
    expect_vec(f.rig->get_mirrored_direction(), {-0.222f, 0.927f, 0.302f}, 1e-3f);
}

TEST(StickRig, KicksAndImpactsAreClampedAndDecay) {
    RigFixture f;
    f.rig->kick(5.0);  // acts as kick(3)
    EXPECT_NEAR(f.rig->get_wobble(), 0.22, 1e-9);
    EXPECT_NEAR(f.rig->get_punch(), 1.0, 1e-9);
    expect_vec(f.rig->get_kick(), {0.36f, 0.0f, 0.0f}, 1e-6f);  // against the last move (-1, 0, 0)
    f.rig->advance(0.05);
    EXPECT_NEAR(f.rig->get_punch(), std::exp(-11.0 * 0.05), 1e-6);
    EXPECT_NEAR(f.rig->get_kick().x, 0.36 * std::exp(-14.0 * 0.05), 1e-5);
    for (int i = 0; i < 60; ++i) f.rig->advance(0.05);
    EXPECT_EQ(f.rig->get_punch(), 0.0);
    EXPECT_EQ(f.rig->get_wobble(), 0.0);

    RigFixture g;
    g.rig->impact(2.0);  // acts as impact(1): a full punch, a small wobble, no knock
    EXPECT_NEAR(g.rig->get_punch(), 1.0, 1e-9);
    EXPECT_NEAR(g.rig->get_wobble(), 0.05, 1e-9);
    EXPECT_EQ(g.rig->get_kick(), glm::vec3(0.0f));
    g.rig->impact(-1.0);
    g.rig->kick(std::nan(""));
    EXPECT_NEAR(g.rig->get_punch(), 1.0, 1e-9);
}

TEST(StickRig, LeftyFollowsTheSettingMirrorsAndTurnsTheSwayBack) {
    SceneTree tree;
    RunState* run = tree.add_app_object(std::make_unique<RunState>());
    run->set_setting("lefty", true);
    auto* rig = tree.get_root()->add_child(make_stick_rig());
    EXPECT_TRUE(rig->lefty);
    expect_vec(rig->get_scale(), {-1.0f, 1.0f, 1.0f}, 1e-6f);
    // A swipe to the right on the screen is a swipe to the left in the mirrored rig: the
    // sway is read back unmirrored for the camera.
    rig->set_process(false);
    rig->swing({glm::vec3(-0.5f, 0.0f, -1.5f), glm::vec3(0.5f, 0.0f, -1.5f)}, 0.1, 0.07);
    for (int i = 0; i < 12; ++i) rig->advance(1.0 / 60.0);
    const glm::vec2 sway = rig->get_sway();
    EXPECT_GT(sway.x, 0.1f);  // the camera still turns with the swipe on the screen
    run->set_setting("lefty", false);
    EXPECT_FALSE(rig->lefty);
    expect_vec(rig->get_scale(), {1.0f, 1.0f, 1.0f}, 1e-6f);
    run->set_setting("bleep", true);  // another key changes nothing
    EXPECT_FALSE(rig->lefty);
}

TEST(StickRig, StowedRestEasesToTheStowPoseAndComesBackAfterASwing) {
    RigFixture f;
    f.rig->stowed = true;
    const glm::vec3 before = f.rig->get_hand();
    f.rig->advance(0.05);
    const float k = static_cast<float>(1.0 - std::exp(-9.0 * 0.05));
    expect_vec(f.rig->get_hand(), glm::mix(before, glm::vec3(0.2f, -0.5f, -0.4f), k), 1e-5f);
    for (int i = 0; i < 100; ++i) f.rig->advance(0.05);
    expect_vec(f.rig->get_hand(), {0.2f, -0.5f, -0.4f}, 1e-4f);
    // A swing while stowed settles on the ready pose, then goes back down to the stow pose.
    f.swipe({-0.5f, 0.0f}, {0.5f, 0.0f});
    EXPECT_NEAR(f.run_until(0.5)[int(StickRig::Phase::Ready)], 0.43, 0.0015);
    f.run_until(2.0);
    expect_vec(f.rig->get_hand(), {0.2f, -0.5f, -0.4f}, 1e-4f);
}

TEST(StickRig, BreakingSnapsTheStickAndThrowsTheLostPiece) {
    struct Case { bool stub; double before, after, piece; };
    const Case cases[] = {
        {false, 1.32, 0.6, 0.72},
        {true, 0.6, 0.6, 0.25},
    };
    for (const Case& c : cases) {
        RigFixture f;
        f.rig->set_stick(f.stick(c.stub ? 1.08 : 1.8, c.stub));
        ASSERT_NEAR(f.rig->get_stick_length(), c.before, 1e-9);
        f.rig->break_stick();
        EXPECT_NEAR(f.rig->get_stick_length(), c.after, 1e-9) << c.stub;
        EXPECT_TRUE(f.rig->is_stub());
        EXPECT_EQ(f.rig->get_look().stub, 1.0f);
        MeshInstance3D* chunk = f.rig->get_flying_chunk();
        ASSERT_NE(chunk, nullptr);
        EXPECT_TRUE(chunk->is_visible());
        EXPECT_NEAR(glm::length(chunk->get_transform().basis.get_column(1)), c.piece, 1e-5);
        EXPECT_NEAR(f.rig->get_punch(), 0.96, 1e-9);  // kick(1.6)
        // The piece flies up first, falls, and is gone after 1.2 s.
        const float y0 = chunk->get_transform().origin.y;
        f.rig->advance(0.05);
        EXPECT_GT(chunk->get_transform().origin.y, y0);
        for (int i = 0; i < 22; ++i) f.rig->advance(0.05);
        EXPECT_NE(f.rig->get_flying_chunk(), nullptr);
        f.rig->advance(0.05);
        f.rig->advance(0.05);
        EXPECT_EQ(f.rig->get_flying_chunk(), nullptr);
        EXPECT_FALSE(chunk->is_visible());
        // A new record gives back its own length and clears the stub.
        f.rig->set_stick(f.stick(1.8));
        EXPECT_NEAR(f.rig->get_stick_length(), 1.32, 1e-9);
        EXPECT_FALSE(f.rig->is_stub());
    }
    // Broken before it is in the tree: the first shape already has the snapped length.
    SceneTree tree;
    auto made = make_stick_rig();
    made->break_stick();
    StickRig* rig = tree.get_root()->add_child(std::move(made));
    EXPECT_NEAR(rig->get_stick_length(), 0.6, 1e-9);
    EXPECT_EQ(rig->get_flying_chunk(), nullptr);
}

TEST(StickRig, GhostHidesTheSleevesDuringASwingAndClearsAfter) {
    RigFixture f;
    Node3D* arm = f.node("Arm");
    Node3D* arm2 = f.node("Arm2");
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(arm2, nullptr);  // made for a prefab without one
    ASSERT_NE(f.rig->get_node("Arm2/Sleeve"), nullptr);
    EXPECT_TRUE(arm->is_visible());
    f.swipe({0.5f, 0.0f}, {-0.5f, 0.0f});
    f.rig->advance(0.00097);  // ghost 0.0388
    EXPECT_TRUE(arm->is_visible());
    EXPECT_TRUE(arm2->is_visible());
    f.rig->advance(0.00005);  // ghost 0.0408
    EXPECT_FALSE(arm->is_visible());
    EXPECT_FALSE(arm2->is_visible());
    f.rig->advance(0.024);
    EXPECT_NEAR(f.rig->get_ghost(), 1.0, 1e-9);
    EXPECT_NEAR(f.rig->get_look().ghost, 1.0f, 1e-6);
    // Back at rest the ghost falls at 5 a second and the sleeves come back under 0.04.
    f.run_until(1.03 + 0.19 - 0.025);
    EXPECT_EQ(f.rig->phase, StickRig::Phase::Ready);
    EXPECT_FALSE(arm->is_visible());
    f.run_until(0.02);
    EXPECT_TRUE(arm->is_visible());
    EXPECT_LT(f.rig->get_ghost(), 0.04);
}

TEST(StickRig, TipAndArmsFollowThePoseAndASwingSweepsPastTheLastPoint) {
    SceneTree tree;
    auto* cam = tree.get_root()->add_child(std::make_unique<Camera3D>());
    auto* rig = cam->add_child(make_stick_rig());
    rig->set_process(false);
    EXPECT_EQ(rig->get_camera(), cam);
    rig->set_stick(StickStats{});
    // At rest the tip stands L - grip beyond the grip along the ready direction.
    const glm::vec3 tip = rig->get_hand() + rig->get_direction() * 1.12f;
    expect_vec(rig->get_tip_position(), tip, 1e-4f);
    // The points move onto the reach sphere about the camera: a swipe at 10 m swings as at 1.8 m.
    const glm::vec3 far_first(8.0f, 0.0f, -6.0f), far_last(-8.0f, 0.0f, -6.0f);
    rig->swing({far_first, far_last}, 0.1, 0.07);
    for (int i = 0; i < 100; ++i) rig->advance(0.001);
    // 0.1 s in, the stick points at the first point, seen from the swing pivot.
    const glm::vec3 first = glm::normalize(far_first) * 1.8f;
    expect_vec(rig->get_direction(), glm::normalize(first - rig->swing_pivot), 2e-2f, "at the first point");
    for (int i = 0; i < 171; ++i) rig->advance(0.001);
    // At the end the stick has swept 60 degrees past the last point.
    const glm::vec3 last = glm::normalize(far_last) * 1.8f;
    const glm::vec3 d1 = glm::normalize(last - rig->swing_pivot);
    const glm::vec3 d0 = glm::normalize(first - rig->swing_pivot);
    EXPECT_EQ(rig->phase, StickRig::Phase::Settle);
    const double past = std::acos(std::clamp(glm::dot(rig->get_direction(), d1), -1.0f, 1.0f));
    EXPECT_NEAR(past, PI / 3.0, 0.02);
    EXPECT_GT(glm::dot(rig->get_direction(), d0), -2.0f);  // finite, unit
    EXPECT_NEAR(glm::length(rig->get_direction()), 1.0f, 1e-5);
    // The sleeve's arm leaves the grip toward the eye and down.
    const Node3D* arm = dynamic_cast<Node3D*>(rig->get_node("Arm"));
    ASSERT_NE(arm, nullptr);
    const glm::vec3 arm_axis = arm->get_basis().xform(glm::normalize(StickRig::ARM_DIR));
    EXPECT_LT(arm_axis.y, 0.0f);
}

TEST(StickRig, WalkerMakesOneRigFromThePrefabAndKeepsItsOwn) {
    SceneTree tree;
    register_fx_scenes(tree.get_scenes());
    auto* walker = tree.get_root()->add_child(std::make_unique<WalkRig>());
    Camera3D* cam = walker->get_camera();
    ASSERT_NE(cam, nullptr);
    StickRig* made = walker->get_stick_rig();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_parent(), cam);
    EXPECT_EQ(made->get_name(), "StickRig");
    EXPECT_EQ(cam->find_children_by_class("StickRig", true).size(), 1u);
    for (const char* path : {"Pivot", "Pivot/Stick", "Arm", "Pivot/Hand", "Pivot/Hand2", "Arm/Sleeve", "Chunk"})
        EXPECT_NE(made->get_node(path), nullptr) << path;
    // The walker fits the rig to the view and reads its punch.
    made->kick(1.0);
    walker->advance(0.001);
    EXPECT_GT(cam->get_fov(), walker->get_fov());

    // A prefab that brings its own rig keeps it.
    auto owned = std::make_unique<WalkRig>();
    auto* own_cam = owned->add_child(std::make_unique<Camera3D>());
    own_cam->set_name(WalkRig::CAMERA_NAME);
    StickRig* own = own_cam->add_child(make_stick_rig());
    own->reach = 2.5;
    WalkRig* second = tree.get_root()->add_child(std::move(owned));
    EXPECT_EQ(second->get_stick_rig(), own);
    EXPECT_EQ(own_cam->find_children_by_class("StickRig", true).size(), 1u);
}

TEST(StickRig, TheDirectorHandsTheDaysStickToTheRig) {
    LogCapture quiet;  // no day table on the test's resource root
    SceneTree tree;
    RunState* run = tree.add_app_object(std::make_unique<RunState>());
    auto* dir = tree.get_root()->add_child(std::make_unique<DayDirector>());
    dir->manual_clock = true;
    OrderedDict day = {{"stretches", 2}, {"themes", OrderedDict::array({"dacha"})}, {"fork_every", 0},
                       {"targets_per_min", 0}, {"hazards", 0}, {"no_pickups", true}, {"stretch_m", 8.0},
                       {"encounters", OrderedDict::array()}};
    dir->table = OrderedDict{{"common", OrderedDict::object()}, {"days", OrderedDict::array({day})}};
    dir->start_day(1);
    ASSERT_NE(dir->rig, nullptr);
    StickRig* rig = dir->rig->get_stick_rig();
    ASSERT_NE(rig, nullptr);
    const StickStats held = run->effective_stick();
    EXPECT_NEAR(rig->reach, std::max(held.reach, 0.5), 1e-9);
    EXPECT_FALSE(rig->is_stub());
    // Worn down to a stub, the rig gets the stub's record at once.
    for (int i = 0; i < 50 && !run->is_stub(); ++i) run->damage_stick(1);
    ASSERT_TRUE(run->is_stub());
    EXPECT_TRUE(rig->is_stub());
    EXPECT_NEAR(rig->reach, run->effective_stick().reach, 1e-9);
}

TEST(StickRig, PreviewReadsItsArgumentsAndWarnsOnBadOnes) {
    struct Case { std::vector<std::string> args; std::string swipe; double swing_at; bool lefty; int warnings; };
    const Case cases[] = {
        {{"--stick-preview"}, "left", 0.5, false, 0},
        {{"--stick-preview", "--swipe", "down", "--swing-at", "0.2", "--lefty"}, "down", 0.2, true, 0},
        {{"--stick-preview", "--swipe", "sideways"}, "left", 0.5, false, 1},
        {{"--stick-preview", "--swing-at", "soon"}, "left", 0.5, false, 1},
        {{"--stick-preview", "--swing-at"}, "left", 0.5, false, 1},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const StickRigPreview::Options o = StickRigPreview::options_from_args(c.args);
        EXPECT_EQ(o.swipe, c.swipe);
        EXPECT_EQ(o.swing_at, c.swing_at);
        EXPECT_EQ(o.lefty, c.lefty);
        EXPECT_EQ(log.count_containing("StickRigPreview: "), c.warnings);
    }
}

}  // namespace
