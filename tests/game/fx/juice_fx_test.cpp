// JuiceFx on the simulated clock: hitstop lengthening, slow motion under and over a hitstop,
// the run state's rage and "shake" setting, shake and jerk clamps and decay, the camera's view
// offset (only the change written, handed back on a camera change), pause and leaving the tree.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/camera_3d.h"
#include "game/fx/fx_bank.h"
#include "game/fx/juice_fx.h"
#include "game/meta/run_state.h"

namespace {

struct JuiceFixture {
    JuiceFixture() { clocks::use_simulated_time(0.0); }
    ~JuiceFixture() {
        tree.reset();
        clocks::use_real_time();
    }
    // Adds the run state first, as start-up does, when asked.
    void make(bool with_run, bool shake_setting = true) {
        if (with_run) {
            run = tree->add_app_object(std::make_unique<RunState>());
            run->settings["shake"] = shake_setting;
        }
        juice = tree->add_app_object(std::make_unique<JuiceFx>());
        // No window here, so the viewport counts as 1 px high: scale the reference distance
        // down to give the metres a pixel has on a 540 px high window.
        juice->shake_ref_distance = 1.5 / 540.0;
        frame(0.0);  // the run-state follow-up runs at the end of the first frame
    }
    void frame(double dt) {
        clocks::advance_simulated(dt);
        tree->process_frame(dt);
    }
    void run_for(double seconds, double dt = 1.0 / 60.0) {
        const int n = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < n; ++i) frame(dt);
    }
    double scale() const { return tree->get_time_scale(); }
    Camera3D* camera(const glm::vec3& own_offset = glm::vec3(0.0f)) {
        auto* cam = tree->get_root()->make_child<Camera3D>();
        cam->set_view_offset(own_offset);
        cam->make_current();
        return cam;
    }

    std::unique_ptr<SceneTree> tree = std::make_unique<SceneTree>();
    RunState* run = nullptr;
    JuiceFx* juice = nullptr;
};

TEST(JuiceFx, AHitstopIsLengthenedNeverShortened) {
    struct Case {
        double first, second, ends_after;  // the second call comes 10 ms after the first
    };
    const Case cases[] = {{0.045, 0.02, 0.045}, {0.02, 0.1, 0.11}, {0.03, 0.0, 0.03}, {0.03, -1.0, 0.03}};
    for (const Case& c : cases) {
        JuiceFixture f;
        f.make(false);
        f.juice->hitstop(c.first);
        EXPECT_DOUBLE_EQ(f.scale(), 0.05);
        f.run_for(0.010, 0.001);
        f.juice->hitstop(c.second);
        f.run_for(c.ends_after - 0.010 - 0.001, 0.001);
        EXPECT_TRUE(f.juice->is_hitstop_active()) << c.first << " then " << c.second;
        EXPECT_DOUBLE_EQ(f.scale(), 0.05);
        f.run_for(0.002, 0.001);
        EXPECT_FALSE(f.juice->is_hitstop_active()) << c.first << " then " << c.second;
        EXPECT_DOUBLE_EQ(f.scale(), 1.0);
    }
    JuiceFixture idle;
    idle.make(false);
    idle.juice->hitstop(0.0);
    idle.juice->hitstop(NAN);
    EXPECT_FALSE(idle.juice->is_hitstop_active());
    EXPECT_DOUBLE_EQ(idle.scale(), 1.0);
}

TEST(JuiceFx, RageSlowsTheGameUnderAnyHitstop) {
    JuiceFixture f;
    f.make(true);
    f.juice->hitstop(0.05);
    f.run->rage_started.emit();
    EXPECT_DOUBLE_EQ(f.scale(), 0.05);
    EXPECT_DOUBLE_EQ(f.juice->get_slow(), 0.6);
    f.run_for(0.06);
    EXPECT_DOUBLE_EQ(f.scale(), 0.6);

    f.juice->hitstop(0.05);
    f.run->rage_ended.emit();
    EXPECT_DOUBLE_EQ(f.scale(), 0.05);
    f.run_for(0.06);
    EXPECT_DOUBLE_EQ(f.scale(), 1.0);

    // Without follow_rage the start does nothing, and the end still brings back 1.
    f.juice->follow_rage = false;
    f.run->rage_started.emit();
    EXPECT_DOUBLE_EQ(f.scale(), 1.0);
    f.juice->set_slow(0.5);
    f.run->rage_ended.emit();
    EXPECT_DOUBLE_EQ(f.scale(), 1.0);

    // set_slow clamps.
    f.juice->set_slow(0.0);
    EXPECT_DOUBLE_EQ(f.scale(), 0.05);
    f.juice->set_slow(3.0);
    EXPECT_DOUBLE_EQ(f.scale(), 1.0);
}

TEST(JuiceFx, TheHitstopSlowsTheEffectsBankAndEndsWhilePaused) {
    JuiceFixture f;
    FxBank* bank = f.tree->add_app_object(std::make_unique<FxBank>());
    f.make(false);
    const double before = bank->get_clock();
    f.juice->hitstop(0.5);
    f.run_for(0.1);
    EXPECT_NEAR(bank->get_clock() - before, 0.1 * 0.05, 1e-9);

    // Started just before a pause, a hitstop still ends on time; the shake runs on too.
    f.run_for(0.45);
    ASSERT_FALSE(f.juice->is_hitstop_active());
    f.juice->hitstop(0.05);
    f.juice->shake(4.0);
    f.tree->set_paused(true);
    f.run_for(0.05 - 1.0 / 60.0);
    EXPECT_TRUE(f.juice->is_hitstop_active());
    f.run_for(2.0 / 60.0);
    EXPECT_FALSE(f.juice->is_hitstop_active());
    EXPECT_DOUBLE_EQ(f.scale(), 1.0);
    f.run_for(0.3);
    EXPECT_EQ(f.juice->get_shake(), 0.0);
}

TEST(JuiceFx, ShakeAndJerkKeepTheStrongerAndAreCapped) {
    JuiceFixture f;
    f.make(false);
    struct ShakeCase {
        double running, next, expected;
    };
    const ShakeCase shakes[] = {{0.0, 60.0, 48.0}, {10.0, 2.0, 10.0}, {5.0, 10.0, 10.0}};
    for (const ShakeCase& c : shakes) {
        f.juice->set_shake_enabled(false);  // zeroes the running one
        f.juice->set_shake_enabled(true);
        f.juice->shake(c.running);
        f.juice->shake(c.next);
        EXPECT_DOUBLE_EQ(f.juice->get_shake(), c.expected) << c.running << " then " << c.next;
    }
    f.juice->jerk({40.0f, 40.0f});
    EXPECT_NEAR(glm::length(f.juice->get_jerk()), 48.0f, 1e-4f);
    EXPECT_NEAR(f.juice->get_jerk().x, f.juice->get_jerk().y, 1e-4f);
    f.juice->jerk({-10.0f, 0.0f});  // weaker: dropped
    EXPECT_GT(f.juice->get_jerk().x, 0.0f);
    f.juice->jerk({0.0f, -48.0f});  // as long: replaces
    EXPECT_EQ(f.juice->get_jerk(), glm::vec2(0.0f, -48.0f));
}

TEST(JuiceFx, ShakesAndJerksDieOnTimeEvenWithoutACamera) {
    struct Case {
        bool is_jerk;
        double px;
        int frames_alive, frames_gone;  // at 60 frames a second
    };
    // 4 px: gone by about 0.31 s; 14 px: 0.45 s; a 12 px jerk: 0.22 s.
    const Case cases[] = {{false, 4.0, 18, 19}, {false, 14.0, 26, 27}, {true, 12.0, 12, 13}};
    for (const Case& c : cases) {
        JuiceFixture f;
        f.make(false);
        if (c.is_jerk) f.juice->jerk({static_cast<float>(c.px), 0.0f});
        else f.juice->shake(c.px);
        f.run_for(c.frames_alive / 60.0);
        const double left = c.is_jerk ? glm::length(f.juice->get_jerk()) : f.juice->get_shake();
        EXPECT_GT(left, 0.0) << c.px;
        f.run_for((c.frames_gone - c.frames_alive) / 60.0);
        const double gone = c.is_jerk ? glm::length(f.juice->get_jerk()) : f.juice->get_shake();
        EXPECT_EQ(gone, 0.0) << c.px;
    }
    // A stall decays as 0.1 s: 48 px × e^-0.9 is still there.
    JuiceFixture f;
    f.make(false);
    f.juice->shake(48.0);
    f.frame(5.0);
    EXPECT_NEAR(f.juice->get_shake(), 48.0 * std::exp(-0.9), 1e-6);
}

TEST(JuiceFx, TheOffsetIsAddedToTheCamerasOwnAndTakenOffWhenQuiet) {
    JuiceFixture f;
    f.make(false);
    const glm::vec3 own(0.1f, -0.2f, 0.3f);
    Camera3D* cam = f.camera(own);
    cam->set_fov(60.0f);
    const float mpp = static_cast<float>(2.0 * (1.5 / 540.0) * std::tan(30.0 * 3.14159265358979 / 180.0));
    f.juice->jerk({12.0f, -2.4f});
    f.frame(1.0 / 60.0);
    EXPECT_NEAR(cam->get_view_offset().x, own.x + 12.0f * mpp, 1e-6f);  // this frame's jerk, before decay
    EXPECT_NEAR(cam->get_view_offset().y, own.y - 2.4f * mpp, 1e-6f);
    EXPECT_FLOAT_EQ(cam->get_view_offset().z, own.z);
    f.juice->shake(6.0);
    f.frame(1.0 / 60.0);
    const glm::vec2 shook = glm::vec2(cam->get_view_offset()) - glm::vec2(own) - f.juice->get_applied_offset();
    EXPECT_NEAR(glm::length(shook), 0.0f, 1e-6f);
    EXPECT_GT(glm::length(f.juice->get_applied_offset()), 1e-4f);
    f.run_for(0.6);
    EXPECT_EQ(f.juice->get_applied_offset(), glm::vec2(0.0f));
    EXPECT_NEAR(glm::distance(cam->get_view_offset(), own), 0.0f, 1e-5f);
}

TEST(JuiceFx, ACameraChangeMidShakeGivesTheOldCameraItsOwnOffsetBack) {
    JuiceFixture f;
    f.make(false);
    const glm::vec3 own_a(0.05f, 0.0f, 0.0f), own_b(0.0f, 0.02f, 0.0f);
    Camera3D* a = f.camera(own_a);
    f.juice->shake(20.0);
    f.run_for(0.05);
    EXPECT_GT(glm::distance(a->get_view_offset(), own_a), 1e-5f);
    Camera3D* b = f.camera(own_b);
    a->set_view_offset(a->get_view_offset() + glm::vec3(0, 0, 0.5f));  // someone else's change stays
    f.frame(1.0 / 60.0);
    EXPECT_NEAR(glm::distance(a->get_view_offset(), own_a + glm::vec3(0, 0, 0.5f)), 0.0f, 1e-5f);
    EXPECT_GT(glm::distance(b->get_view_offset(), own_b), 1e-5f);
    f.run_for(0.6);
    EXPECT_NEAR(glm::distance(b->get_view_offset(), own_b), 0.0f, 1e-5f);

    // A carrier freed mid-shake: nothing to restore, the next camera starts from zero.
    f.juice->shake(20.0);
    f.frame(1.0 / 60.0);
    b->get_parent()->remove_child(b);
    f.frame(1.0 / 60.0);
    EXPECT_GT(glm::distance(a->get_view_offset(), own_a + glm::vec3(0, 0, 0.5f)), 1e-5f);
}

TEST(JuiceFx, TheShakeSettingSwitchesShakeAndJerk) {
    JuiceFixture f;
    f.make(true, false);
    EXPECT_FALSE(f.juice->is_shake_enabled());
    f.juice->shake(10.0);
    f.juice->jerk({10.0f, 0.0f});
    EXPECT_EQ(f.juice->get_shake(), 0.0);
    EXPECT_EQ(f.juice->get_jerk(), glm::vec2(0.0f));

    f.run->setting_changed.emit("shake", Dict(true));
    EXPECT_TRUE(f.juice->is_shake_enabled());
    const glm::vec3 own(0.0f, 0.0f, 0.1f);
    Camera3D* cam = f.camera(own);
    f.juice->shake(10.0);
    f.run_for(0.05);
    EXPECT_GT(glm::distance(cam->get_view_offset(), own), 1e-5f);
    f.run->setting_changed.emit("vibration", Dict(false));  // other keys are not ours
    EXPECT_TRUE(f.juice->is_shake_enabled());
    f.run->setting_changed.emit("shake", Dict(false));
    f.frame(1.0 / 60.0);  // back in place at the next frame
    EXPECT_NEAR(glm::distance(cam->get_view_offset(), own), 0.0f, 1e-6f);
}

TEST(JuiceFx, LeavingTheTreeBringsBackScaleOneAndTheCamerasOwnOffset) {
    JuiceFixture f;
    f.make(true);
    const glm::vec3 own(0.0f, 0.1f, 0.0f);
    Camera3D* cam = f.camera(own);
    f.run->rage_started.emit();
    f.juice->hitstop(1.0);
    f.juice->shake(30.0);
    f.run_for(0.1);
    ASSERT_DOUBLE_EQ(f.scale(), 0.05);
    std::unique_ptr<Node> gone = f.tree->get_root()->remove_child(f.juice);
    EXPECT_DOUBLE_EQ(f.scale(), 1.0);
    EXPECT_NEAR(glm::distance(cam->get_view_offset(), own), 0.0f, 1e-6f);
    // Out of the tree it writes no scale, not even on rage.
    f.run->rage_started.emit();
    EXPECT_DOUBLE_EQ(f.scale(), 1.0);
}

}  // namespace
