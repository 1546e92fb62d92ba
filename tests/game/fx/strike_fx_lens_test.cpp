// The lens of StrikeFx on the simulated clock: the sap-drop rule, a drop's life, the leaf
// cover's side, share and timing, the fluff veil, the lens_jokes switch and clear_lens.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/ui/canvas_layer.h"
#include "engine/ui/ui_root.h"
#include "game/fx/strike_fx_lens.h"
#include "tests/game/fx/strike_rig.h"

namespace {

// Builds a cut that swings to the right through `point`. The caller gets its own copy, so a test
// can add to it, as the lens_jokes test does with the bonus.
HitResult cut_at(const glm::vec3& point) {
    HitResult r;
    r.outcome = HitOutcome::Cut;
    r.point = point;
    r.swing_dir = glm::vec3(1.0f, 0.0f, 0.0f);
    return r;
}

}  // namespace

TEST(StrikeFxLens, TheLensLayerHoldsTheDropsTheLeafAndTheVeilInDrawingOrder) {
    StrikeRig rig;
    CanvasLayer* lens = rig.fxs->get_lens();
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(lens->get_name(), "Lens");
    EXPECT_EQ(lens->get_layer(), 1);
    ASSERT_EQ(lens->get_child_count(), 4);
    const char* names[] = {"Drop0", "Drop1", "Leaf", "Fluff"};
    // The index is part of the check: the children's order is the drawing order, so the fluff lies
    // over the leaf and the leaf over both drops.
    for (int i = 0; i < 4; ++i) {
        auto* c = dynamic_cast<Control*>(lens->get_child(i));
        ASSERT_NE(c, nullptr) << i;
        EXPECT_EQ(c->get_name(), names[i]);
        EXPECT_FALSE(c->is_visible()) << names[i];
        EXPECT_EQ(c->get_mouse_filter(), MouseFilter::Ignore) << names[i];  // swipes pass
    }
    // The leaf's outline and mesh are there before any cover, as nothing has been called on the
    // rig yet.
    EXPECT_EQ(rig.fxs->get_leaf()->get_outline().size(), 58u);
    EXPECT_FALSE(rig.fxs->get_leaf()->get_mesh().indices.empty());
}

TEST(StrikeFxLens, SapSplashesOnlyNearTheEyeOnceInAWhile) {
    // Beyond 1.7 m, or without a camera, never.
    struct Far {
        bool camera;
        glm::vec3 point;
    };
    // The second point is only 1 m away, near enough to splash, so the missing camera alone must
    // stop it. At a chance of about 0.16 a try, 400 tries without a splash can't be luck.
    for (const Far& c : {Far{true, {0.0f, 1.0f, -1.8f}}, Far{false, {0.0f, 1.0f, -1.0f}}}) {
        StrikeRig rig(true, true, c.camera);
        for (int i = 0; i < 400; ++i) rig.fxs->sap_drop_rule(c.point);
        EXPECT_EQ(rig.fxs->active_drops(), 0) << c.camera;
        EXPECT_DOUBLE_EQ(rig.fxs->get_drop_cooldown(), 0.0);
    }

    // At 1.6 m about one cut in six splashes.
    StrikeRig rig;
    const glm::vec3 near(0.0f, 1.0f, -1.6f);
    int splashes = 0;
    const int tries = 1200;
    for (int i = 0; i < tries; ++i) {
        rig.fxs->sap_drop_rule(near);
        // The cooldown is the sign of a splash. It has to be back at zero before the next try, or
        // every later try would count as one; the 2.6 s frame below sees to that.
        if (rig.fxs->get_drop_cooldown() > 0.0) {
            ++splashes;
            // Splash 1 is read from drop 0, splash 2 from drop 1 and splash 3 from drop 0 again,
            // so this holds only while the two drops are used in turn.
            const StrikeFx::SapDrop* d = rig.fxs->get_drop((splashes - 1) % 2);
            // On the 1080 x 1920 view the landing point lies between 237.6 and 842.4 across and
            // between 345.6 and 960 down; the 0.01 allows for float rounding.
            EXPECT_GE(d->landing.x, 0.22f * 1080.0f - 0.01f);
            EXPECT_LE(d->landing.x, 0.78f * 1080.0f + 0.01f);
            EXPECT_GE(d->landing.y, 0.18f * 1920.0f - 0.01f);
            EXPECT_LE(d->landing.y, 0.5f * 1920.0f + 0.01f);
            rig.frame(2.6);  // past the cooldown
        }
    }
    // Allows 150 to 234 splashes in 1200 tries, a little over three standard deviations either
    // way.
    EXPECT_NEAR(static_cast<double>(splashes) / tries, 0.16, 0.035);

    // After a splash nothing splashes for 2.5 s of game time; a sappy cut goes through the rule.
    int guard = 0;
    while (rig.fxs->get_drop_cooldown() == 0.0 && ++guard < 1000) rig.hit(rig.weed("nettle"), cut_at(near));
    // The loop ends on the very hit that splashed and no time has run since, so the cooldown is
    // still whole.
    ASSERT_DOUBLE_EQ(rig.fxs->get_drop_cooldown(), 2.5);
    const int shown = rig.fxs->active_drops();
    rig.run_for(2.4);
    // With 0.1 s of cooldown left, a splash would overwrite one of these points. The count of
    // active drops would show less, since a drop lives only 1.7 s.
    const glm::vec2 landing0 = rig.fxs->get_drop(0)->landing, landing1 = rig.fxs->get_drop(1)->landing;
    for (int i = 0; i < 200; ++i) rig.fxs->sap_drop_rule(near);
    EXPECT_EQ(rig.fxs->get_drop(0)->landing, landing0);
    EXPECT_EQ(rig.fxs->get_drop(1)->landing, landing1);
    EXPECT_GE(shown, 1);
    rig.run_for(0.2);
    // 2.6 s have passed in all; the cooldown stops at exactly zero and doesn't go negative.
    EXPECT_DOUBLE_EQ(rig.fxs->get_drop_cooldown(), 0.0);
    // A weed outside the sappy kinds never goes through the rule.
    for (int i = 0; i < 200; ++i) rig.hit(rig.weed("grass_tuft"), cut_at(near));
    EXPECT_DOUBLE_EQ(rig.fxs->get_drop_cooldown(), 0.0);
}

TEST(StrikeFxLens, ADropClingsSwellsRunsAndFades) {
    StrikeRig rig;
    const glm::vec2 at(200.0f, 300.0f);
    rig.fxs->lens_drop(at);
    const StrikeFx::SapDrop* d = rig.fxs->get_drop(0);
    const float rest = 0.021f * 1920.0f;
    EXPECT_TRUE(d->is_visible());
    EXPECT_TRUE(rig.fxs->is_processing());
    EXPECT_DOUBLE_EQ(rig.fxs->get_drop_cooldown(), 0.0);  // a direct drop sets none

    rig.run_for(0.1, 0.01);
    EXPECT_EQ(d->get_position(), at);  // still clinging
    // The swell overshoots the resting size of 40.32 px by more than 5% while the drop hasn't
    // moved yet.
    EXPECT_GT(d->get_scale().x, rest * 1.05f);
    rig.run_for(1.1, 0.01);  // 1.2 s
    EXPECT_FLOAT_EQ(d->get_modulate().a, 1.0f);
    EXPECT_NEAR(d->get_scale().x, rest, 1e-3);
    // The run starts at 0.2 s and takes 1.5 s, so at 1.2 s run² is 1 / 2.25 and the drop is about
    // 170.7 px below its landing point.
    EXPECT_NEAR(d->get_position().y, at.y + 0.2f * 1920.0f / 2.25f, 0.5f);  // run² × 0.2 H, run = 1.0 / 1.5
    // The trail reaches back to the landing point.
    const glm::vec2 back = d->get_position() + d->get_trail_end() * d->get_scale();
    EXPECT_NEAR(back.x, at.x, 0.01f);
    EXPECT_NEAR(back.y, at.y, 0.01f);
    rig.run_for(0.3, 0.01);  // 1.5 s
    // Full at 1.2 s and 0.4 here, the opacity falls by 2 a second and reaches zero at 1.7 s, the
    // end of the drop's life.
    EXPECT_NEAR(d->get_modulate().a, 0.4f, 1e-3);
    rig.run_for(0.19, 0.01);
    EXPECT_TRUE(d->is_visible());
    rig.run_for(0.02, 0.01);  // 1.71 s
    EXPECT_FALSE(d->is_visible());
    // With no drop, leaf or veil left, the effects stop their own processing.
    EXPECT_FALSE(rig.fxs->is_processing());

    // A third drop takes the older one's place and starts over from its own point.
    rig.fxs->lens_drop({100.0f, 100.0f});
    // Which slot comes next depends on the drops before, so it's looked up. No time runs between
    // this drop and the next, so "older" means laid first, not greater in age.
    const int older = rig.fxs->get_drop(0)->landing == glm::vec2(100.0f, 100.0f) ? 0 : 1;
    rig.fxs->lens_drop({500.0f, 200.0f});
    rig.run_for(0.5, 0.01);
    rig.fxs->lens_drop({700.0f, 400.0f});
    EXPECT_EQ(rig.fxs->active_drops(), 2);
    EXPECT_EQ(rig.fxs->get_drop(older)->landing, glm::vec2(700.0f, 400.0f));
    EXPECT_DOUBLE_EQ(rig.fxs->get_drop(older)->age, 0.0);
    EXPECT_EQ(rig.fxs->get_drop(1 - older)->landing, glm::vec2(500.0f, 200.0f));
    EXPECT_NEAR(rig.fxs->get_drop(1 - older)->age, 0.5, 1e-9);
}

TEST(StrikeFxLens, TheLeafCoversHalfTheScreenFromItsSideAndFallsAway) {
    struct Case {
        glm::ivec2 window;
        double side;
        double want_side;
    };
    // Only the sign of the side counts: -0.3 becomes -1, and 0 falls to the right. The wide window
    // shows that the share doesn't depend on the view's shape.
    const Case cases[] = {{{1080, 1920}, 1.0, 1.0}, {{1920, 1080}, -0.3, -1.0}, {{1080, 1920}, 0.0, 1.0}};
    for (const Case& c : cases) {
        StrikeRig rig;
        UiRoot* ui = rig.tree.add_app_object(std::make_unique<UiRoot>());
        ui->set_window_size(c.window);
        EXPECT_DOUBLE_EQ(rig.fxs->leaf_cover_share(), 0.0);
        double told = 0.0;
        rig.fxs->leaf_covered.connect(nullptr, [&](double sec) { told = sec; });
        rig.fxs->cover_leaf(c.side);
        EXPECT_DOUBLE_EQ(told, 2.0);
        const StrikeFx::LeafCover* leaf = rig.fxs->get_leaf();
        EXPECT_DOUBLE_EQ(leaf->side, c.want_side);
        // Off the screen on its side at first, then at rest its stalk on that edge.
        const float w = static_cast<float>(c.window.x);
        // For a window 1080 wide, that is beyond 1620 on the right or below -540 on the left.
        EXPECT_TRUE(c.want_side > 0 ? leaf->get_position().x > w * 1.5f : leaf->get_position().x < -w * 0.5f);
        EXPECT_LT(rig.fxs->leaf_cover_share(), 0.05);
        rig.run_for(1.0);
        EXPECT_FLOAT_EQ(leaf->get_position().x, c.want_side > 0 ? w : 0.0f);
        EXPECT_NEAR(rig.fxs->leaf_cover_share(), 0.5, 0.03) << c.window.x << "x" << c.window.y;
        rig.run_for(0.85);  // 1.85 s: falling away
        EXPECT_GT(leaf->get_position().y, 0.6f * static_cast<float>(c.window.y) + 10.0f);
        rig.run_for(0.2);
        EXPECT_FALSE(rig.fxs->is_leaf_covering());
        // An age of -1 marks a leaf that isn't in use; the 2 s told by the signal are over at 2.05
        // s.
        EXPECT_DOUBLE_EQ(leaf->age, -1.0);
    }

    // A hitstop nearly stops the slide: the lens ages on the scaled frame time.
    StrikeRig rig;
    rig.fxs->cover_leaf();
    rig.juice->hitstop(0.5);
    rig.run_for(0.07, 0.01);
    // The hitstop runs time at 0.05, so 0.07 s of frames age the leaf by only 0.0035 s.
    EXPECT_NEAR(rig.fxs->get_leaf()->age, 0.07 * 0.05, 1e-6);
}

TEST(StrikeFxLens, WeedPassedBringsTheLeafFromTheSideItWentBy) {
    struct Case {
        bool camera;
        float x;
        double side;
    };
    // The last weed goes by on the left, but without a camera there is no side to tell and the
    // leaf comes from the right.
    for (const Case& c : {Case{true, 0.5f, 1.0}, Case{true, -0.5f, -1.0}, Case{false, -0.5f, 1.0}}) {
        StrikeRig rig(true, true, c.camera);
        rig.slicer->weed_passed.emit(rig.weed("burdock", {c.x, 0.0f, 0.3f}));
        EXPECT_TRUE(rig.fxs->is_leaf_covering());
        EXPECT_DOUBLE_EQ(rig.fxs->get_leaf()->side, c.side) << c.camera << " " << c.x;
    }
}

TEST(StrikeFxLens, TheVeilCrowdsSeedsAboveTheMiddleAndFadesWithinASecond) {
    StrikeRig rig;
    int told = 0;
    // A wrong duration adds 100, so one number checks both how often the signal came and what it
    // carried.
    rig.fxs->fluff_veiled.connect(nullptr, [&](double sec) { told += sec == 1.0 ? 1 : 100; });
    rig.fxs->veil_fluff();
    const StrikeFx::FluffVeil* veil = rig.fxs->get_veil();
    ASSERT_EQ(veil->get_seeds().size(), 46u);
    EXPECT_EQ(veil->get_mesh().indices.size(), 46u * 3 * 8 * 3);
    double mean_y = 0.0;
    for (const auto& s : veil->get_seeds()) {
        EXPECT_GE(s.at.x, 0.02f * 1080.0f - 0.01f);
        EXPECT_LE(s.at.x, 0.98f * 1080.0f + 0.01f);
        EXPECT_GE(s.at.y, 0.03f * 1920.0f - 0.01f);
        EXPECT_LE(s.at.y, 0.9f * 1920.0f + 0.01f);
        EXPECT_GE(s.r, 0.012f * 1920.0f - 0.01f);
        EXPECT_LE(s.r, 0.03f * 1920.0f + 0.01f);
        mean_y += s.at.y / 46.0;
    }
    // The upper limit is 0.5, so a mean below the middle of the screen fails.
    EXPECT_NEAR(mean_y / 1920.0, 0.42, 0.08);
    EXPECT_EQ(told, 1);
    EXPECT_FLOAT_EQ(veil->get_modulate().a, 0.0f);
    rig.run_for(0.04, 0.01);
    EXPECT_NEAR(veil->get_modulate().a, 0.5f, 1e-3);
    rig.run_for(0.46, 0.01);  // 0.5 s
    EXPECT_FLOAT_EQ(veil->get_modulate().a, 1.0f);
    EXPECT_NEAR(veil->get_position().y, 0.05f * 1920.0f * 0.5f, 0.01f);  // drifting down
    const glm::vec2 first_seed = veil->get_seeds()[0].at;
    rig.fxs->veil_fluff();  // a new veil replaces the seeds and starts over
    EXPECT_NE(veil->get_seeds()[0].at, first_seed);
    EXPECT_DOUBLE_EQ(veil->age, 0.0);
    rig.run_for(1.01, 0.01);
    EXPECT_FALSE(rig.fxs->is_fluff_veiling());
    EXPECT_EQ(told, 2);
}

TEST(StrikeFxLens, LensJokesGateTheLeafAndTheVeilButNotTheDrops) {
    StrikeRig rig;
    rig.fxs->lens_jokes = false;
    rig.fxs->cover_leaf();
    rig.fxs->veil_fluff();
    // Besides the direct calls, the switch must also hold for a passing weed and, below, for the
    // head cut of a reed.
    rig.slicer->weed_passed.emit(rig.weed("burdock", {0.5f, 0.0f, 0.3f}));
    HitResult head = cut_at(StrikeRig::POINT);
    head.bonus = "head";
    rig.slicer->begin_swipe();
    rig.hit(rig.weed("reed"), head);
    EXPECT_FALSE(rig.fxs->is_leaf_covering());
    EXPECT_FALSE(rig.fxs->is_fluff_veiling());
    int guard = 0;
    while (rig.fxs->active_drops() == 0 && ++guard < 1000) rig.hit(rig.weed("reed"), head);
    // The hit above may already have splashed, in which case the loop doesn't run. Either way the
    // cooldown keeps a second drop from following.
    EXPECT_EQ(rig.fxs->active_drops(), 1);  // the sap still splashes

    // clear_lens ends the leaf and the veil at once and leaves the drops running.
    rig.fxs->lens_jokes = true;
    rig.fxs->cover_leaf();
    rig.fxs->veil_fluff();
    // The sap took drop 0, so this one goes into drop 1 and both are active.
    rig.fxs->lens_drop({300.0f, 400.0f});
    rig.run_for(0.2);
    rig.fxs->clear_lens();
    EXPECT_FALSE(rig.fxs->is_leaf_covering());
    EXPECT_FALSE(rig.fxs->is_fluff_veiling());
    EXPECT_DOUBLE_EQ(rig.fxs->get_leaf()->age, -1.0);
    EXPECT_DOUBLE_EQ(rig.fxs->leaf_cover_share(), 0.0);
    EXPECT_EQ(rig.fxs->active_drops(), 2);
    // The cooldown comes from the sap's splash, and clear_lens leaves it running too.
    EXPECT_GT(rig.fxs->get_drop_cooldown(), 0.0);
    rig.run_for(0.5);
    // 0.2 s before the clearing and 0.5 s after make 0.7 s, which shows that the drop's age was
    // neither reset nor stopped.
    EXPECT_GT(rig.fxs->get_drop(1)->age, 0.6);
}
