// StrikeFx on the simulated clock with the real effects bank and screen juice, made by its
// slicer: the feel table, the notch words, one hitstop per swing, what each hit shows, the
// word spacing, the flash pool, the stone jerk, the handler order, and the day director's
// switch of the lens jokes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/particles_3d.h"
#include "game/fx/fx_bank.h"
#include "game/fx/juice_fx.h"
#include "game/fx/strike_fx.h"
#include "game/fx/strike_fx_lens.h"
#include "game/run/day_director.h"
#include "game/strike/slicer.h"
#include "game/strike/weed_factory.h"
#include "game/strike/weed_stalk.h"
#include "tests/game/fx/strike_rig.h"

namespace {

// Builds the result by hand, so no blade geometry is involved. The notch, side_done and sides_left
// fields keep their defaults, and tests that need them set them on the returned copy. The swing
// runs along +x, which is sideways to the rig's camera.
HitResult hit(HitOutcome outcome, const std::string& bonus = "") {
    HitResult r;
    r.outcome = outcome;
    r.point = StrikeRig::POINT;
    r.swing_dir = glm::vec3(1.0f, 0.0f, 0.0f);
    r.bonus = bonus;
    return r;
}

// The scale of a flash sits in its basis, so the length of a column is the drawn size along that
// axis: column 0 is the slash's length, column 1 its thickness.
float axis_length(const MeshInstance3D* flash, int axis) {
    return glm::length(flash->get_transform().basis.get_column(axis));
}

}  // namespace

TEST(StrikeFx, FeelForTheOutcomeAndTheWeed) {
    struct Case {
        HitOutcome outcome;
        double radius, toughness, pause, shake;
    };
    // The two cut radii stand 0.0001 apart, one on each side of the width where a plain cut begins
    // to pause. The pause follows the stem and not the toughness: the thick stem of toughness 0
    // gets 0.035, the thin one of toughness 5 gets none. Toughness drives a cut's shake instead,
    // 2.0 at 0 and 4.0 at 5. A clean cut pauses even on a 0.006 stem.
    const Case cases[] = {
        {HitOutcome::Clean, 0.006, 0.5, 0.045, 4.0},   {HitOutcome::Cut, 0.0239, 0.0, 0.035, 2.0},
        {HitOutcome::Cut, 0.0238, 5.0, 0.0, 4.0},      {HitOutcome::Crack, 0.05, 3.0, 0.0, 2.0},
        {HitOutcome::Bounce, 0.05, 3.0, 0.0, 2.0},     {HitOutcome::None, 0.05, 3.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const StrikeFx::Feel feel = StrikeFx::feel_for(hit(c.outcome), c.radius, c.toughness);
        EXPECT_DOUBLE_EQ(feel.pause, c.pause) << hit_outcome_text(c.outcome) << " r " << c.radius;
        EXPECT_NEAR(feel.shake, c.shake, 1e-9) << hit_outcome_text(c.outcome) << " r " << c.radius;
    }
    // A plain cut of each weed as the factory tunes it.
    struct Weed {
        const char* kind;
        double pause, shake;
    };
    // These numbers rest on the factory's stem radius and toughness for the weeds. The same shakes
    // come back in the hitstop and per-hit tables below, so retuning a weed means changing those
    // rows too.
    const Weed weeds[] = {{"burdock", 0.035, 3.6}, {"thistle", 0.035, 4.0}, {"nettle", 0.0, 2.96}, {"grass_tuft", 0.0, 2.4}};
    for (const Weed& w : weeds) {
        const auto stalk = WeedFactory::make(w.kind, 0);
        const StrikeFx::Feel feel = StrikeFx::feel_for(hit(HitOutcome::Cut), stalk->stem_radius, stalk->toughness);
        EXPECT_DOUBLE_EQ(feel.pause, w.pause) << w.kind;
        EXPECT_NEAR(feel.shake, w.shake, 1e-9) << w.kind;
    }
}

TEST(StrikeFx, NotchWords) {
    // Zero, one and two have wordings of their own; other numbers go into one counted phrase. The
    // -1 row pins that a negative count takes that phrase as well and not the "all round" word of
    // zero.
    const std::pair<int, const char*> cases[] = {{0, "Подрублен кругом. Вали его!"}, {1, "Ещё один бок"},
                                                 {2, "Ещё два бока"}, {3, "Ещё 3 бока"}, {-1, "Ещё -1 бока"}};
    for (const auto& [left, word] : cases) EXPECT_EQ(StrikeFx::notch_word(left), word) << left;
}

TEST(StrikeFx, OneHitstopPerSwing) {
    struct Blow {
        const char* kind;
        HitOutcome outcome;
        bool new_swing;  // false: the same swing, or a spin's hit
    };
    struct Case {
        const char* name;
        std::vector<Blow> first;
        // Shakes in one swing do not add up: two clean cuts of 4.0 leave 4.0, and a burdock's 3.6
        // followed by a clean 4.0 also leaves 4.0.
        double first_pause, first_shake;
        std::vector<Blow> then;  // after the first pause ran out
        double then_pause;
    };
    // A swing's pause is spent by the first hit that has one. A cut nettle has none, so the clean
    // thistle after it still gets 0.045. A cut burdock takes 0.035, and the clean hit behind it
    // neither lengthens nor replaces that. Once spent, it stays spent after the pause has run out,
    // until begin_swipe() opens another swing.
    const Case cases[] = {
        {"two clean cuts", {{"nettle", HitOutcome::Clean, true}, {"nettle", HitOutcome::Clean, false}}, 0.045, 4.0, {}, 0.0},
        {"nettle then clean thistle", {{"nettle", HitOutcome::Cut, true}, {"thistle", HitOutcome::Clean, false}}, 0.045,
         4.0, {}, 0.0},
        {"burdock then clean", {{"burdock", HitOutcome::Cut, true}, {"nettle", HitOutcome::Clean, false}}, 0.035, 4.0, {},
         0.0},
        {"a spin after a paused swing", {{"burdock", HitOutcome::Cut, true}}, 0.035, 3.6,
         {{"thistle", HitOutcome::Cut, false}}, 0.0},
        {"the next swing pauses again", {{"burdock", HitOutcome::Cut, true}}, 0.035, 3.6,
         {{"thistle", HitOutcome::Clean, true}}, 0.045},
    };
    for (const Case& c : cases) {
        StrikeRig rig;
        auto play = [&](const std::vector<Blow>& blows) {
            for (const Blow& b : blows) {
                // This call is what tells the feedback that a new swing began. Leaving it out
                // makes the blow count as part of the swing before.
                if (b.new_swing) rig.slicer->begin_swipe();
                rig.hit(rig.weed(b.kind), hit(b.outcome));
            }
        };
        play(c.first);
        // Shake and flashes are read before hitstop_left(), because that call runs frames and
        // moves the clock on.
        EXPECT_NEAR(rig.juice->get_shake(), c.first_shake, 1e-9) << c.name;
        // True for the first row alone. The second hit gets a full flash of its own, 0.34 * 1.45 =
        // 0.493 long, although it adds no pause.
        if (c.first.size() == 2 && c.first[1].outcome == HitOutcome::Clean && c.first[0].outcome == HitOutcome::Clean) {
            EXPECT_EQ(rig.fxs->active_flashes(), 2) << c.name;
            EXPECT_NEAR(axis_length(rig.fxs->get_flash(1), 0), 0.34 * 1.45, 1e-5) << c.name;
        }
        // Measuring also uses the pause up, so the second list starts with no hitstop running. The
        // count goes in 1 ms frames, hence a tolerance of one and a half frames. With an empty
        // second list the next measurement returns 0 at once.
        EXPECT_NEAR(rig.hitstop_left(), c.first_pause, 0.0015) << c.name;
        play(c.then);
        EXPECT_NEAR(rig.hitstop_left(), c.then_pause, 0.0015) << c.name;
    }

    // Unbound, the swing number is always the same: a pause once in the object's life.
    StrikeRig rig;
    // Its handler is called directly and the slicer's signal is not emitted, so the rig's own
    // StrikeFx stays out of it. The begin_swipe() further down reaches the slicer but not this
    // object, which is why the second clean hit gives no pause.
    StrikeFx* loose = rig.tree.get_root()->add_child(std::make_unique<StrikeFx>());
    loose->on_stalk_hit(rig.weed("burdock"), hit(HitOutcome::Clean));
    EXPECT_NEAR(rig.hitstop_left(), 0.045, 0.0015);
    rig.slicer->begin_swipe();
    loose->on_stalk_hit(rig.weed("burdock"), hit(HitOutcome::Clean));
    EXPECT_NEAR(rig.hitstop_left(), 0.0, 0.0015);
}

TEST(StrikeFx, WhatEachHitShows) {
    struct Case {
        const char* name;
        const char* kind;
        HitResult result;
        int flashes;
        // Scales both sides of the 0.34 by 0.03 slash: 1.45 gives 0.493 by 0.0435. It is 0 where
        // no flash is expected, and the size checks are then skipped.
        double strength;
        const char* word;  // nullptr: none
        int pollen;        // specks, 0: no burst
        bool fluff_and_veil;
        double shake;
        bool pauses;
    };
    // Two sides left must give the same word as notch_word(2). The row also shows that a notch
    // flashes as strongly as a clean cut yet does not pause.
    HitResult notch = hit(HitOutcome::Crack);
    notch.notch = true;
    notch.sides_left = 2;
    // The bonus "head" changes the extras of a cut: neither head row bursts pollen, and of the two
    // the reed alone sends fluff and veils the lens. A bounce shakes without a flash.
    const Case cases[] = {
        {"plain nettle", "nettle", hit(HitOutcome::Cut), 1, 1.0, nullptr, 7, false, 2.96, false},
        {"plain tuft", "grass_tuft", hit(HitOutcome::Cut), 1, 1.0, nullptr, 6, false, 2.4, false},
        {"plain thistle", "thistle", hit(HitOutcome::Cut), 1, 1.0, nullptr, 9, false, 4.0, true},
        {"clean nettle", "nettle", hit(HitOutcome::Clean), 1, 1.45, nullptr, 7, false, 4.0, true},
        {"a notch, two sides left", "burdock", notch, 1, 1.45, "Ещё два бока", 0, false, 2.0, false},
        {"dandelion head", "dandelion", hit(HitOutcome::Cut, "head"), 1, 1.0, nullptr, 0, false, 2.64, false},
        {"reed head", "reed", hit(HitOutcome::Cut, "head"), 1, 1.0, nullptr, 0, true, 2.8, false},
        {"bounce", "burdock", hit(HitOutcome::Bounce), 0, 0.0, nullptr, 0, false, 2.0, false},
        {"nothing", "burdock", hit(HitOutcome::None), 0, 0.0, nullptr, 0, false, 0.0, false},
    };
    for (const Case& c : cases) {
        // A fresh rig for each row means that flash 0, popup 0 and emitter 0 can belong to this
        // hit alone, and that no pause or shake is left from the row before.
        StrikeRig rig;
        rig.slicer->begin_swipe();
        rig.hit(rig.weed(c.kind), c.result);
        // An assertion and not an expectation, since get_flash(0) is read next and needs a flash
        // to be there.
        ASSERT_EQ(rig.fxs->active_flashes(), c.flashes) << c.name;
        if (c.flashes > 0) {
            const MeshInstance3D* f = rig.fxs->get_flash(0);
            EXPECT_NEAR(axis_length(f, 0), 0.34 * c.strength, 1e-5) << c.name;
            EXPECT_NEAR(axis_length(f, 1), 0.03 * c.strength, 1e-5) << c.name;
            EXPECT_EQ(f->get_global_position(), StrikeRig::POINT) << c.name;
        }
        ASSERT_EQ(rig.bank->get_active_popups(), c.word ? 1 : 0) << c.name;
        if (c.word) {
            EXPECT_EQ(rig.bank->get_popup_label(0)->get_text(), c.word) << c.name;
            EXPECT_EQ(rig.bank->get_popup_label(0)->get_position(), StrikeRig::POINT + glm::vec3(0, 0.4f, 0)) << c.name;
        }
        // The emitter can be fetched even when nothing burst, so its visibility tells the cases
        // apart. The amount is compared only where a burst is expected.
        const Particles3D* pollen = rig.bank->get_emitter("pollen", 0);
        EXPECT_EQ(pollen->is_visible(), c.pollen > 0) << c.name;
        if (c.pollen > 0) {
            EXPECT_EQ(pollen->get_amount(), c.pollen) << c.name;
        }
        const Particles3D* fluff = rig.bank->get_emitter("fluff", 0);
        EXPECT_EQ(fluff->is_visible(), c.fluff_and_veil) << c.name;
        if (c.fluff_and_veil) {
            EXPECT_EQ(fluff->get_amount(), 30) << c.name;
        }
        EXPECT_EQ(rig.fxs->is_fluff_veiling(), c.fluff_and_veil) << c.name;
        EXPECT_NEAR(rig.juice->get_shake(), c.shake, 1e-9) << c.name;
        EXPECT_EQ(rig.juice->is_hitstop_active(), c.pauses) << c.name;
    }

    // Without the bank and the juice the flash and the veil still come.
    StrikeRig bare(false, false);
    bare.hit(bare.weed("reed"), hit(HitOutcome::Cut, "head"));
    EXPECT_EQ(bare.fxs->active_flashes(), 1);
    EXPECT_TRUE(bare.fxs->is_fluff_veiling());
}

TEST(StrikeFx, TheAlreadyNotchedWordWaitsTwoAndAHalfSecondsOfRealTime) {
    StrikeRig rig;
    HitResult done = hit(HitOutcome::None);
    done.side_done = true;
    WeedStalk* trunk = rig.weed("burdock");
    // Only the clock moves, so the bank's words stay up and are counted as shown.
    const double at[] = {0.0, 1.0, 2.0, 2.5, 3.0};
    const int shown[] = {1, 1, 1, 2, 2};
    for (int i = 0; i < 5; ++i) {
        clocks::advance_simulated(at[i] - (i > 0 ? at[i - 1] : 0.0));
        rig.hit(trunk, done);
        EXPECT_EQ(rig.bank->get_active_popups(), shown[i]) << at[i];
    }
    EXPECT_EQ(rig.bank->get_popup_label(0)->get_text(), "Тут уже подрублено");
    EXPECT_EQ(rig.bank->get_popup_label(0)->get_position(), StrikeRig::POINT + glm::vec3(0, 0.35f, 0));
    EXPECT_EQ(rig.fxs->active_flashes(), 0);
    EXPECT_DOUBLE_EQ(rig.juice->get_shake(), 0.0);
}

TEST(StrikeFx, TheFlashPoolFacesTheEyeThinsAndRestartsTheOldest) {
    StrikeRig rig;
    // Laid onto the view plane: the component toward the eye is dropped; along the eye ray
    // itself the slash lies level.
    const glm::vec3 p = StrikeRig::POINT;
    // The eye is at (0, 1, 0) and the point at (0, 0.5, -1.2), so the offset is (0, 0.5, 1.2) with
    // length 1.3. Having no x part, it leaves the first slash lying along x once the part toward
    // the eye is removed.
    const glm::vec3 to_eye = glm::normalize(rig.camera->get_global_position() - p);
    rig.fxs->flash(p, glm::vec3(1, 0, 0) + to_eye * 3.0f);
    rig.fxs->flash(p, -to_eye);
    for (int i = 0; i < 2; ++i) {
        const Basis b = rig.fxs->get_flash(i)->get_transform().basis;
        // Column 2 is the flash's normal and must point at the eye; column 0, its long axis, must
        // then lie across that line.
        EXPECT_NEAR(glm::dot(glm::normalize(b.get_column(2)), to_eye), 1.0f, 1e-5) << i;
        EXPECT_NEAR(glm::dot(b.get_column(0), to_eye), 0.0f, 1e-5) << i;
        EXPECT_NEAR(b.get_column(0).y, 0.0f, 1e-5) << i;
    }
    // Together with the two above these fill all six places. The seventh flash must therefore take
    // over place 0, the one started first, and the count stays at 6.
    for (int i = 2; i < 6; ++i) rig.fxs->flash(p + glm::vec3(0.1f * i, 0, 0), glm::vec3(1, 0, 0));
    EXPECT_EQ(rig.fxs->active_flashes(), 6);

    rig.run_for(0.030, 0.001);
    const glm::vec3 seventh = p + glm::vec3(0, 0.2f, 0);
    rig.fxs->flash(seventh, glm::vec3(1, 0, 0), 1.0);
    EXPECT_EQ(rig.fxs->get_flash(0)->get_global_position(), seventh);
    // A flash lives 65 ms. The older five are now 62.5 ms old and still count, while the restarted
    // one is 32.5 ms old.
    rig.run_for(0.0325, 0.0005);  // the seventh is half way through its life
    EXPECT_EQ(rig.fxs->active_flashes(), 6);
    // Thickness falls with the life left, down to a quarter: 0.03 * 0.625 = 0.01875 at half life.
    // One 0.5 ms frame changes it by about 0.00017, which the tolerance covers.
    EXPECT_NEAR(axis_length(rig.fxs->get_flash(0), 1), 0.03 * (0.25 + 0.75 * 0.5), 0.0003);
    EXPECT_NEAR(axis_length(rig.fxs->get_flash(0), 0), 0.34, 1e-5);  // the length stays
    rig.run_for(0.005, 0.001);  // 67.5 ms: the first six are over
    EXPECT_EQ(rig.fxs->active_flashes(), 1);
    EXPECT_TRUE(rig.fxs->get_flash(0)->is_visible());
    EXPECT_FALSE(rig.fxs->get_flash(1)->is_visible());
    rig.run_for(0.04, 0.001);
    EXPECT_EQ(rig.fxs->active_flashes(), 0);
    EXPECT_FALSE(rig.fxs->is_processing());  // nothing shows: the update is off
}

TEST(StrikeFx, AStoneJerksTheViewAgainstTheSwing) {
    struct Case {
        glm::vec3 swing;
        int layer;
        bool camera;
        glm::vec2 jerk;
    };
    // A swing to the right throws the view left by 12, and one to the left throws it right; the
    // vertical part is the same for both. A swing straight ahead has no sideways part and is
    // treated as one to the right. Without a camera the side can't be told, so even a left swing
    // gives -12. Layer 4 gives no jerk.
    const Case cases[] = {
        {{1, 0, 0}, 3, true, {-12.0f, -2.4f}}, {{-1, 0, 0}, 3, true, {12.0f, -2.4f}},
        {{0, 0, -1}, 3, true, {-12.0f, -2.4f}}, {{-1, 0, 0}, 4, true, {0.0f, 0.0f}},
        {{-1, 0, 0}, 3, false, {-12.0f, -2.4f}},
    };
    for (const Case& c : cases) {
        StrikeRig rig(true, true, c.camera);
        // The signal carries just the node and the layer, so the direction is read from the slicer
        // and has to be set before the emit.
        rig.slicer->last_swing_dir = c.swing;
        auto* stone = rig.tree.get_root()->make_child<Node3D>();
        rig.slicer->hazard_hit.emit(stone, c.layer);
        EXPECT_NEAR(rig.juice->get_jerk().x, c.jerk.x, 1e-5) << c.swing.x << " layer " << c.layer;
        EXPECT_NEAR(rig.juice->get_jerk().y, c.jerk.y, 1e-5) << c.swing.x << " layer " << c.layer;
    }
}

TEST(StrikeFx, HearsEveryHitBeforeLaterListenersAndBindsOnce) {
    StrikeRig rig;
    ASSERT_NE(rig.fxs, nullptr);
    EXPECT_EQ(rig.fxs->get_parent(), rig.slicer);
    EXPECT_EQ(rig.fxs->get_name(), "StrikeFx");
    EXPECT_EQ(rig.fxs->slicer.get(), rig.slicer);
    // A doubled connection would show below as two flashes for a single hit.
    rig.fxs->bind(rig.slicer);  // a second bind connects nothing twice

    // The starting values differ from the expected ones, so the test also fails if the listener is
    // never called.
    bool paused_before = false;
    int flashes_before = -1;
    // Connected after the slicer already had its StrikeFx, so it runs second. It records what is
    // visible during the emit itself, which a check made afterwards could not tell from the
    // reverse order.
    rig.slicer->stalk_hit.connect(nullptr, [&](WeedStalk*, HitResult) {
        paused_before = rig.juice->is_hitstop_active();
        flashes_before = rig.fxs->active_flashes();
    });
    rig.slicer->begin_swipe();
    rig.hit(rig.weed("burdock"), hit(HitOutcome::Clean));
    EXPECT_TRUE(paused_before);
    EXPECT_EQ(flashes_before, 1);

    // Switched off, the slicer makes none.
    SceneTree tree;
    auto off = std::make_unique<Slicer>();
    // Set before the slicer enters the tree, so that entering makes neither the feedback nor a
    // child node.
    off->fx_enabled = false;
    Slicer* plain = tree.get_root()->add_child(std::move(off));
    EXPECT_FALSE(plain->strike_fx);
    EXPECT_EQ(plain->get_child_count(), 0);
}

TEST(StrikeFx, TheDirectorAllowsTheLensJokesAtEveryDayStart) {
    SceneTree tree;
    LogCapture quiet;
    auto* dir = tree.get_root()->add_child(std::make_unique<DayDirector>());
    dir->manual_clock = true;
    // The smallest table that lets a day start: one day with one stretch and a target rate of
    // zero.
    dir->table = OrderedDict{{"common", OrderedDict::object()},
                             {"days", OrderedDict::array({OrderedDict{{"stretches", 1}, {"targets_per_min", 0}}})}};
    StrikeFx* lens = dir->slicer->strike_fx.get();
    ASSERT_NE(lens, nullptr);
    // Turned off by hand first, so the true seen at the end can come only from start_day().
    lens->lens_jokes = false;
    dir->start_day(1);
    EXPECT_TRUE(lens->lens_jokes);
}
