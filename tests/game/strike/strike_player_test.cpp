// Strikes: their timing, the queue of two, the bounce lock, clearing from inside the hits,
// and the spin hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/camera_3d.h"
#include "game/strike/strike_player.h"

namespace {

// A slicer that maps window x straight to world x at the reach, records released steps and
// bounces on request.
class FakeSlicer : public Slicer {
public:
    glm::vec3 ray_dir(glm::vec2 p) const override { return glm::normalize(glm::vec3(p.x / 1000.0f, 0.0f, -1.0f)); }
    void begin_swipe() override {
        // Calls the base first so that its own per-swing state keeps running; bounced_, which
        // slice_world sets below, is inherited from it.
        Slicer::begin_swipe();
        ++swings;
    }
    std::vector<HitResult> slice_world(const glm::vec3&, const glm::vec3& b, double, std::optional<glm::vec3>) override {
        released.push_back(b.x);
        // Steps are counted from 1 over all strikes of this slicer, so 1 bounces the very first
        // step and -1 matches none.
        if (bounce_on == static_cast<int>(released.size())) bounced_ = true;
        // Runs after the step is recorded, so a callback that clears the player still finds this
        // step counted.
        if (on_slice) on_slice();
        return {};
    }
    int swings = 0;
    int bounce_on = -1;
    std::vector<float> released;
    std::function<void()> on_slice;
};

// A player wired to the fake slicer, with its signals written to one log in the order they arrive.
// The listeners capture this, so a Rig must stay where it was built.
struct Rig {
    Camera3D camera;
    FakeSlicer slicer;
    StrikePlayer player;
    std::vector<std::string> log;
    bool log_spin = false;
    Rig() {
        // Needed for the player to record steps at all; the last case shows a touch without a
        // camera.
        slicer.set_camera(&camera);
        player.set_slicer(&slicer);
        player.swipe_started.connect(nullptr, [this](glm::vec2) { log.push_back("started"); });
        player.swing_started.connect(nullptr, [this](std::vector<glm::vec3>, double, double) { log.push_back("swing"); });
        player.swipe_step.connect(nullptr, [this](glm::vec2, glm::vec2, double) { log.push_back("step"); });
        player.strike_bounced.connect(nullptr, [this] { log.push_back("bounced"); });
        player.swipe_ended.connect(nullptr, [this] { log.push_back("ended"); });
        player.aim_cancelled.connect(nullptr, [this] { log.push_back("cancelled"); });
        // Every ordinary swipe ends the hold its touch began; only the spin cases log it.
        player.spin_charge_cancelled.connect(nullptr, [this] {
            if (log_spin) log.push_back("charge_cancelled");
        });
        player.spin_refused.connect(nullptr, [this](glm::vec2) { log.push_back("refused"); });
        player.spin_charged.connect(nullptr, [this](glm::vec2) { log.push_back("charged"); });
        player.spin_swiped.connect(nullptr, [this](double side) { log.push_back(side > 0 ? "spin_right" : "spin_left"); });
    }
    // A touch of `steps` steps of `px` pixels each, lifted at the end.
    void swipe(int steps, float px = 100.0f, float x0 = 0.0f) {
        player.aim_started({x0, 500});
        // No advance runs between the steps, so the whole touch becomes one strike, committed when
        // it lifts. With steps at 0 nothing is recorded.
        for (int i = 0; i < steps; ++i) player.aim_step({x0 + px * i, 500}, {x0 + px * (i + 1), 500}, 2.0);
        player.aim_ended();
    }
};

}  // namespace

TEST(StrikePlayer, DurationGrowsWithLengthBetweenItsBounds) {
    EXPECT_DOUBLE_EQ(StrikePlayer::duration_for(0.5), 0.0675);
    // The time is 0.05 + 0.035 per unit of length, at most 0.09. A length of 0.5 gives 0.0675,
    // while 1.143 would come to 0.090005 and is cut to the bound.
    EXPECT_DOUBLE_EQ(StrikePlayer::duration_for(1.143), 0.09);
    EXPECT_DOUBLE_EQ(StrikePlayer::duration_for(3.0), 0.09);
    EXPECT_DOUBLE_EQ(StrikePlayer::duration_for(0.0), 0.05);
}

TEST(StrikePlayer, ReleasesTheFirstStepAfterTheLeadInAndTheRestOverTheDuration) {
    Rig rig;
    rig.swipe(4);
    ASSERT_TRUE(rig.player.is_busy());
    // The strike is announced as soon as it starts to play, before its lead-in has run out, so
    // listeners hear of it ahead of the first hit.
    rig.player.advance(0.05);
    EXPECT_EQ(rig.log, (std::vector<std::string>{"started", "swing"}));
    EXPECT_TRUE(rig.slicer.released.empty()) << "still in the lead-in";
    rig.player.advance(0.05);
    EXPECT_EQ(rig.slicer.released.size(), 1u) << "the first step goes the moment the lead-in ends";
    rig.player.advance(0.5 * StrikePlayer::MAX_TIME);
    // Halfway through the longest duration the four steps must be partly out. One would mean the
    // player stalled after the lead-in, four that it released them in a burst.
    EXPECT_LE(rig.slicer.released.size(), 3u);
    EXPECT_GE(rig.slicer.released.size(), 2u);
    // Far longer than the strike needs: the surplus must neither release a step twice nor leave
    // the end unannounced.
    rig.player.advance(1.0);
    EXPECT_EQ(rig.slicer.released.size(), 4u);
    EXPECT_EQ(rig.log.back(), "ended");
    EXPECT_FALSE(rig.player.is_busy());
}

TEST(StrikePlayer, AThirdCommitPlaysTheOldestAtOnce) {
    Rig rig;
    rig.swipe(2, 100.0f, 0.0f);
    rig.swipe(2, 100.0f, 1000.0f);
    EXPECT_EQ(rig.player.queued_count(), 2u);
    // No time has been advanced, so steps released later in this case can come only from the
    // commit that makes room.
    EXPECT_TRUE(rig.slicer.released.empty());
    rig.swipe(2, 100.0f, 2000.0f);
    // One strike left the queue and the new one joined it, so the count stays at two and no swipe
    // is dropped.
    EXPECT_EQ(rig.player.queued_count(), 2u);
    ASSERT_EQ(rig.slicer.released.size(), 2u) << "the oldest strike played whole within the commit";
    EXPECT_LT(rig.slicer.released[1], 1.0f);
}

TEST(StrikePlayer, ABounceEndsTheStrikeAndHoldsTheNextBack) {
    Rig rig;
    rig.slicer.bounce_on = 1;
    rig.swipe(3);
    rig.swipe(3, 100.0f, 1000.0f);
    rig.player.advance(0.1);
    // The second and third steps of the bounced strike are thrown away, not saved for later.
    EXPECT_EQ(rig.slicer.released.size(), 1u);
    // The step that bounces is still reported as a step, then the bounce, then the end. The second
    // strike has not started.
    EXPECT_EQ(rig.log, (std::vector<std::string>{"started", "swing", "step", "bounced", "ended"}));
    // The lock stands whole when this advance returns; it is 0.15 s long, so 0.1 s more is not
    // enough to free the next strike.
    EXPECT_NEAR(rig.player.lock_left(), StrikePlayer::BOUNCE_LOCK_SEC, 1e-12);
    rig.slicer.bounce_on = -1;
    rig.player.advance(0.1);
    EXPECT_EQ(rig.slicer.swings, 1) << "locked: the second strike waits";
    rig.player.advance(0.1);  // the lock ends 0.05 s into this step; the rest plays on
    // A new swing has begun with the 0.05 s left over after the lock, so time beyond the lock must
    // be carried into the next strike and not lost.
    EXPECT_EQ(rig.slicer.swings, 2);
    EXPECT_EQ(rig.slicer.released.size(), 1u) << "the second strike has its own lead-in";
}

TEST(StrikePlayer, ClearingFromInsideAHitStopsThePlayingLoop) {
    Rig rig;
    rig.swipe(5);
    rig.swipe(5, 100.0f, 1000.0f);
    int calls = 0;
    rig.slicer.on_slice = [&] {
        // Clears while the player is in the middle of releasing steps. The playing loop has to
        // look at its state again after each slice, because the strike it was working on and the
        // queue behind it are gone.
        if (++calls == 2) rig.player.clear();
    };
    // One second is enough for both strikes, so the count of two below is due to the clear and not
    // to a lack of time.
    rig.player.advance(1.0);
    EXPECT_EQ(rig.slicer.released.size(), 2u) << "no step is released after the clear";
    EXPECT_FALSE(rig.player.is_busy());
    EXPECT_EQ(rig.log.back(), "ended");
    // Clearing during a lead-in still ends the started strike.
    Rig lead;
    lead.swipe(2);
    lead.player.advance(0.05);
    // The start was already announced, so the end must follow even though no step was released; a
    // listener that pairs the two would otherwise wait forever.
    lead.player.clear();
    EXPECT_EQ(lead.log.back(), "ended");
}

TEST(StrikePlayer, LongSwipesCommitEveryThirdOfASecond) {
    Rig rig;
    rig.player.aim_started({0, 500});
    int commits = 0;
    rig.player.swing_started.connect(nullptr, [&](std::vector<glm::vec3>, double, double) { ++commits; });
    // One second of swiping at 60 frames. Commits every third of a second give about three, plus
    // what is left at the lift, hence the range of 3 to 5.
    for (int frame = 0; frame < 60; ++frame) {
        rig.player.aim_step({10.0f * frame, 500}, {10.0f * (frame + 1), 500}, 1.0);
        rig.player.advance(1.0 / 60.0);
    }
    rig.player.aim_ended();
    rig.player.advance(5.0);
    while (rig.player.is_busy()) rig.player.advance(1.0);
    EXPECT_GE(commits, 3);
    EXPECT_LE(commits, 5);
    // One release for each of the 60 steps: cutting a long touch into strikes neither loses nor
    // repeats a step at the seams.
    EXPECT_EQ(rig.slicer.released.size(), 60u);
}

TEST(StrikePlayer, ATouchEndsAfterItsLastStrike) {
    // A slow swipe: three strikes of one touch, the last committed on release.
    Rig rig;
    std::vector<std::string> seen;
    rig.player.swipe_started.connect(nullptr, [&](glm::vec2) {
        // Read from inside the signal, so the player must have set the playing touch before it
        // announces the strike.
        seen.push_back("strike of " + std::to_string(rig.player.playing_touch()));
    });
    rig.player.touch_ended.connect(nullptr, [&](uint64_t t) { seen.push_back("touch " + std::to_string(t)); });
    rig.player.aim_started({0, 500});
    for (int frame = 0; frame < 40; ++frame) {
        // Frames 0, 19 and 38 bring a step, about 0.32 s apart, and each of them ends up as a
        // strike of its own.
        if (frame % 19 == 0) rig.player.aim_step({10.0f * frame, 500}, {10.0f * (frame + 1), 500}, 1.0);
        rig.player.advance(1.0 / 60.0);
    }
    rig.player.aim_ended();
    while (rig.player.is_busy()) rig.player.advance(0.1);
    // All three strikes carry the number of the same touch, whose end comes once, after the last
    // of them.
    EXPECT_EQ(seen, (std::vector<std::string>{"strike of 1", "strike of 1", "strike of 1", "touch 1"}));

    // A touch whose last strike played while the finger was down ends when it lifts; one
    // that struck nothing never ends; a cleared strike ends its touch.
    seen.clear();
    rig.player.aim_started({0, 500});
    rig.player.aim_step({0, 500}, {100, 500}, 1.0);
    // Holds the finger down just past the longest aim, which commits the strike without a lift;
    // the next advance plays it out.
    rig.player.advance(StrikePlayer::MAX_AIM_SEC + 0.01);
    rig.player.advance(1.0);
    // No end yet, although nothing is left to play: the finger is still down and could add another
    // strike.
    EXPECT_EQ(seen, (std::vector<std::string>{"strike of 2"}));
    rig.player.aim_ended();
    // Touch 3 takes a number but strikes nothing, so it leaves no entry and the next strike
    // belongs to touch 4.
    rig.swipe(0);
    rig.swipe(2);
    rig.player.advance(0.05);
    // Touch 4 has lifted and its one strike is in the lead-in; clearing it leaves the touch
    // nothing to wait for, so it ends here.
    rig.player.clear();
    EXPECT_EQ(seen, (std::vector<std::string>{"strike of 2", "touch 2", "strike of 4", "touch 4"}));
}

TEST(StrikePlayer, SpinHoldStates) {
    struct Case {
        bool enabled, ready;
        float travel_px;  // after the hold, in a 1920 px high screen
        std::vector<std::string> expect;
    };
    // The travel needed for a spin lies between 0.08 and 0.1 of the screen height, that is between
    // 153.6 and 192 px. The shorter swipe after a full charge ends as a cancelled aim. A hold that
    // is not ready is refused while the finger is still down; with the spin disabled it is
    // cancelled without a refusal.
    const Case cases[] = {
        {true, false, 0.0f, {"charge_cancelled", "refused", "cancelled"}},
        {true, true, 0.08f * 1920.0f, {"charged", "charge_cancelled", "cancelled"}},
        {true, true, 0.1f * 1920.0f, {"charged", "spin_right"}},
        {false, false, 0.0f, {"charge_cancelled", "cancelled"}},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.log_spin = true;
        rig.player.spin_enabled = c.enabled;
        rig.player.spin_ready = c.ready;
        rig.player.aim_started({500, 500});
        // Exactly the hold time, so reaching the limit must already count as held.
        rig.player.advance(StrikePlayer::HOLD_SEC);
        // With no travel there is no step at all, so the touch lifts with nothing recorded.
        if (c.travel_px > 0.0f) rig.player.aim_step({500, 500}, {500 + c.travel_px, 500}, 1.0);
        rig.player.aim_ended();
        EXPECT_EQ(rig.log, c.expect) << c.enabled << c.ready << " " << c.travel_px;
    }
    // Refused, then the same touch swipes on as an ordinary strike.
    Rig rig;
    // spin_ready keeps its default here, and the hold is refused.
    rig.player.spin_enabled = true;
    rig.player.aim_started({500, 500});
    rig.player.advance(StrikePlayer::HOLD_SEC);
    rig.player.aim_step({500, 500}, {600, 500}, 1.0);
    rig.player.aim_ended();
    // The refusal must not use up the touch: the 100 px swiped after it still become a strike.
    EXPECT_TRUE(rig.player.is_busy());
}

TEST(StrikePlayer, NoCameraRecordsNothing) {
    StrikePlayer player;
    FakeSlicer slicer;
    player.set_slicer(&slicer);
    int cancelled = 0;
    player.aim_cancelled.connect(nullptr, [&] { ++cancelled; });
    player.aim_started({0, 0});
    // Without a camera there is no ray to record, so this step is dropped and the lift finds an
    // empty aim, which it cancels once.
    player.aim_step({0, 0}, {100, 0}, 1.0);
    player.aim_ended();
    EXPECT_FALSE(player.is_busy());
    EXPECT_EQ(cancelled, 1);
}
