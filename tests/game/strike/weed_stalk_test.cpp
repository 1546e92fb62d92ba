// The cutting rules against their own numbers: each row is one hit on a fresh stalk (or on the
// stalk left by the row before, where a sequence matters).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/scene_tree.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/strike/weed_factory.h"

namespace {

constexpr double deg = std::numbers::pi / 180.0;

// A cut plane tilted `tilt_deg` from level, tilting toward +x.
Plane tilted(double tilt_deg, const glm::vec3& point) {
    // At tilt 0 this is (0, 1, 0), the normal of a level cut, and at 90 it would be (1, 0, 0), an
    // upright one. Sine and cosine of one angle already give unit length, so there is nothing to
    // normalise.
    const glm::vec3 n(static_cast<float>(std::sin(tilt_deg * deg)), static_cast<float>(std::cos(tilt_deg * deg)), 0.0f);
    return Plane(n, point);
}

const glm::vec3 sideways{1.0f, 0.0f, 0.0f};
// Mostly down with a slight lean: about (0.29, -0.96, 0) once normalised.
const glm::vec3 downward = glm::normalize(glm::vec3(0.3f, -1.0f, 0.0f));

// Strikes the stalk on its own axis at height `h`. The stalk keeps whatever the hit did to it, so
// repeated calls on one stalk form a sequence, while a fresh stalk is needed for an independent
// case.
HitResult hit(WeedStalk& s, double h, double force, double tilt_deg = 45.0, glm::vec3 swing = sideways,
              HitOptions opts = {}) {
    // The same point anchors the cut plane and serves as the point of contact, so the two can't
    // disagree about the height.
    const glm::vec3 p(0.0f, static_cast<float>(h), 0.0f);
    return s.on_stick_hit(tilted(tilt_deg, p), swing, force, p, opts);
}

}  // namespace

TEST(WeedStalk, OutcomesOfSingleHits) {
    struct Case {
        const char* kind;
        double h, force, tilt;
        glm::vec3 swing;
        bool light;
        HitOutcome outcome;
        int points;
    };
    // Neighbouring rows mostly differ in one column, which pins the limit between them. A fresh
    // nettle needs 1.2: force 1.5 only cuts and 1.8 is clean, while 0.6 cracks and 0.59 bounces
    // because the crack limit is half the need, inclusive.
    const Case cases[] = {
        {"nettle", 0.3, 1.5, 45, sideways, false, HitOutcome::Cut, 10},
        {"nettle", 0.3, 1.8, 45, sideways, false, HitOutcome::Clean, 10},
        {"nettle", 0.3, 5.0, 75, sideways, false, HitOutcome::None, 0},     // too steep
        {"nettle", 0.3, 5.0, 0, sideways, false, HitOutcome::Cut, 10},      // level is 45.6° off the ideal
        {"nettle", 1.0, 5.0, 45, sideways, false, HitOutcome::Cut, 10},     // not low
        {"nettle", 0.6, 0.6, 45, sideways, false, HitOutcome::Crack, 0},    // exactly half the need
        {"nettle", 0.6, 0.59, 45, sideways, false, HitOutcome::Bounce, 0},
        {"grass_tuft", 0.1, 1.0, 75, sideways, false, HitOutcome::Cut, 1},  // any angle
        {"burdock", 0.2, 9.0, 45, sideways, true, HitOutcome::Bounce, 0},   // light stick, sideways
        {"burdock", 0.2, 9.0, 45, sideways, false, HitOutcome::Cut, 15},    // heavy, sideways: never clean
        {"burdock", 0.2, 3.5, 45, downward, false, HitOutcome::Clean, 15},  // from above: judged normally
        {"burdock", 0.2, 3.5, 45, sideways, false, HitOutcome::Crack, 0},   // halved: 1.75 < 2
        {"thistle", 0.2, 9.0, 45, sideways, false, HitOutcome::Cut, 25},
        {"thistle", 0.2, 9.0, 45, downward, false, HitOutcome::Clean, 25},
    };
    for (const Case& c : cases) {
        auto s = WeedFactory::make(c.kind);
        HitOptions opts;
        opts.light = c.light;
        const HitResult r = hit(*s, c.h, c.force, c.tilt, c.swing, opts);
        // Compared as text so that a failure prints the outcome's name instead of an enum number.
        EXPECT_EQ(hit_outcome_text(r.outcome), hit_outcome_text(c.outcome)) << c.kind << " h " << c.h << " f " << c.force;
        EXPECT_EQ(r.points, c.points) << c.kind << " h " << c.h << " f " << c.force;
        EXPECT_EQ(r.kind, c.kind);
        // The flag is optional in the result. Reading it with a default of false makes a missing
        // flag fail as well as a false one.
        if (c.light) {
            EXPECT_TRUE(r.light.value_or(false));
        }
    }
}

TEST(WeedStalk, LowIsAThirdOfTheHeightAndCracksLowerTheNeed) {
    WeedStalk s;  // 1.5 m: a third is exactly 0.5
    s.height = 1.5;
    s.build();
    // The limit is inclusive: 0.5 on a 1.5 m stalk is still low and one millimetre more is not.
    // The flag is checked at a force of 0.1, so it doesn't depend on a strong hit.
    EXPECT_TRUE(hit(s, 0.5, 0.1).low);
    EXPECT_FALSE(hit(s, 0.501, 0.1).low);
    auto n = WeedFactory::make("nettle");
    // 0.6 is half of the fresh nettle's 1.2, just enough to crack it. The crack halves the need to
    // 0.6, so the very same blow cuts the second time.
    EXPECT_EQ(hit(*n, 1.0, 0.6).outcome, HitOutcome::Crack);
    EXPECT_DOUBLE_EQ(n->current_need(), 0.6);
    EXPECT_EQ(hit(*n, 1.0, 0.6).outcome, HitOutcome::Cut) << "a nettle cracked once needs 0.6";
    EXPECT_EQ(n->crack_count(), 0) << "a cut heals the crack";
    auto t = WeedFactory::make("thistle");
    // 0.88 cracks a fresh thistle (0.35 × 2.5) but cuts it not even twice cracked (needs 0.9).
    for (int i = 0; i < 3; ++i) EXPECT_EQ(hit(*t, 0.9, 0.88).outcome, HitOutcome::Crack) << i;
    // Each crack takes the thistle's need to 0.6 of what it was: 2.5, then 1.5, then 0.9. A third
    // counted crack would bring it to 0.54 and let 0.88 through, so the cap is what keeps this
    // stalk standing.
    EXPECT_EQ(t->crack_count(), 2) << "cracks stop at max_cracks";
}

// `cuts`, `pay` and `bonus` run in parallel, and the cuts of one row fall on the same stalk in
// order. Order matters: a dandelion's stem cut at 0.05 pays 3 after its head was taken cleanly,
// but only 1 after an earlier stem cut has already paid 3.
TEST(WeedStalk, PayOfStemAndHeadCuts) {
    struct Case {
        const char* kind;
        std::vector<std::pair<double, double>> cuts;  // (height, tilt)
        std::vector<int> pay;
        std::vector<std::string> bonus;
    };
    const Case cases[] = {
        {"dandelion", {{0.32, 45}, {0.05, 45}}, {3, 1}, {"", ""}},
        {"dandelion", {{0.5, 0}, {0.05, 45}}, {15, 3}, {"head", ""}},
        {"dandelion", {{0.42, 30}}, {3}, {""}},  // tilted past 25° in the head zone below its segment
        {"reed", {{0.8, 0}, {0.1, 0}}, {0, 1}, {"", ""}},
        {"reed", {{1.2, 60}}, {30}, {"head"}},   // the reed's head takes any cut
    };
    for (const Case& c : cases) {
        auto s = WeedFactory::make(c.kind);
        for (size_t i = 0; i < c.cuts.size(); ++i) {
            const HitResult r = hit(*s, c.cuts[i].first, 5.0, c.cuts[i].second);
            // A cut scores even when it pays nothing, as the reed's first cut at 0.8 does. Zero
            // points therefore can't be used to tell a miss from a cut.
            EXPECT_TRUE(r.scores()) << c.kind << " cut " << i;
            EXPECT_EQ(r.points, c.pay[i]) << c.kind << " cut " << i;
            EXPECT_EQ(r.bonus, c.bonus[i]) << c.kind << " cut " << i;
        }
    }
    // A fresh dandelion, because the stalks in the table have already been cut. A stem cut at 0.32
    // also sets the optional curl flag.
    auto d = WeedFactory::make("dandelion");
    const HitResult curl = hit(*d, 0.32, 5.0);
    EXPECT_TRUE(curl.curl.value_or(false));
}

TEST(WeedStalk, TheBossTrunkTakesThreeNotchesBeforeItCuts) {
    auto trunk = WeedFactory::make_hogweed(3.0, 3.0, 0.12, 100);
    trunk->sides = 3;
    // Three viewpoints 5 units from the trunk's axis and 120° apart: 5 × sin 120° = 4.33 and 5 ×
    // cos 120° = -2.5. Each faces a different side, so the index of the eye is also the side
    // expected in the result.
    const glm::vec3 eyes[] = {{0.0f, 1.0f, 5.0f}, {4.33f, 1.0f, -2.5f}, {-4.33f, 1.0f, -2.5f}};
    HitOptions opts;
    opts.eye = eyes[0];
    // 0.9 is 0.3 of the trunk's need of 3.0. The bounce must not use up side 0, since the loop
    // below starts by notching that side and expects two left after it.
    EXPECT_EQ(hit(*trunk, 1.0, 0.89, 45, sideways, opts).outcome, HitOutcome::Bounce) << "a notch needs 0.9";
    for (int i = 0; i < 3; ++i) {
        opts.eye = eyes[i];
        const HitResult r = hit(*trunk, 1.0, 0.9, 45, sideways, opts);
        EXPECT_EQ(r.outcome, HitOutcome::Crack) << i;
        EXPECT_TRUE(r.notch.value_or(false));
        EXPECT_EQ(r.side.value_or(-1), i);
        EXPECT_EQ(r.sides_left.value_or(-1), 2 - i);
        // A second blow from the same eye finds its side already notched. It gives None, not
        // Crack, and the count of sides left stays at 2.
        if (i == 0) {
            const HitResult again = hit(*trunk, 1.0, 0.9, 45, sideways, opts);
            EXPECT_EQ(again.outcome, HitOutcome::None);
            EXPECT_TRUE(again.side_done.value_or(false));
            EXPECT_EQ(again.sides_left.value_or(-1), 2);
        }
    }
    // Three notches at 0.6 each: 3.0 × 0.6³ = 0.648. Had the repeated blow on side 0 counted too,
    // the need would be down to about 0.389.
    EXPECT_NEAR(trunk->current_need(), 0.648, 1e-9);
    // Force equal to the need is enough, and with all sides notched the hit needs no eye.
    EXPECT_TRUE(hit(*trunk, 1.0, 0.648).scores());
}

TEST(WeedStalk, FelledStalksAndToppling) {
    auto s = WeedFactory::make("nettle");
    EXPECT_TRUE(hit(*s, 0.1, 5.0).scores());
    EXPECT_TRUE(s->is_felled());
    // A felled stalk has no segment left to strike, so the index is -1. Check for it before using
    // the index.
    const HitResult r = hit(*s, 0.1, 5.0);
    EXPECT_EQ(r.outcome, HitOutcome::None);
    EXPECT_EQ(r.segment, -1);

    auto t = WeedFactory::make("reed");
    int cuts = 0;
    t->cut.connect(nullptr, [&](const HitResult&) { ++cuts; });
    // A zero vector has no direction to fall in and can't be normalised, yet the stalk must still
    // end up felled.
    t->topple(glm::vec3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(t->is_felled());
    EXPECT_EQ(cuts, 0) << "toppling pays nothing and emits no cut";
    t->topple(glm::vec3(1.0f, 0.0f, 0.0f));  // nothing more happens

    // Hits below the base or above the top clamp to the standing segments.
    auto c = WeedFactory::make("nettle");
    // Force 0.1 is far below the nettle's crack limit of 0.6, so the first hit bounces and the
    // second still meets all five segments, 0 to 4.
    EXPECT_EQ(hit(*c, -3.0, 0.1).segment, 0);
    EXPECT_EQ(hit(*c, 30.0, 0.1).segment, 4);
    // A stalk scaled to nothing reads every hit at its base instead of dividing by zero.
    auto z = WeedFactory::make("nettle");
    z->set_scale(glm::vec3(0.0f));
    EXPECT_EQ(hit(*z, 1.0, 0.1).segment, 0);
}

TEST(WeedFactory, RowsSeedsAndFallbacks) {
    // The hogweed and the fork bush have makers of their own, so asking `make` for them by name
    // gives a nettle, just as an unknown word does.
    for (const char* other : {"weed", "fork_bush", "hogweed", "крапива"}) {
        auto s = WeedFactory::make(other);
        EXPECT_EQ(s->kind, "nettle") << other;
        EXPECT_EQ(s->points, 10);
        EXPECT_TRUE(s->burns);
        EXPECT_EQ(s->get_name(), "Nettle");
    }
    EXPECT_EQ(WeedFactory::make("grass_tuft")->get_name(), "Grass Tuft");
    auto yellow = WeedFactory::make("dandelion", 3);
    EXPECT_EQ(yellow->look_variant % 2, 1);
    EXPECT_EQ(yellow->head_color, WeedFactory::DANDELION_YELLOW);
    auto clock = WeedFactory::make("dandelion", 2);
    EXPECT_EQ(clock->look_variant % 2, 0);
    // The range is checked as well as the parity because % keeps the sign in C++: a negative even
    // variant would pass the parity check alone.
    EXPECT_GE(clock->look_variant, 0);
    EXPECT_LT(clock->look_variant, 10);

    // 2.5 m is the tallest that still gets four segments, at least up to the 2.6 m tried below.
    // The head is the top segment in both: it starts at 3/4 of four segments or 5/6 of six. Stem
    // pay is half the points in whole numbers, so 5 gives 2.
    auto small = WeedFactory::make_hogweed(2.5, 1.0, 0.1, 5);
    EXPECT_EQ(small->segment_count, 4);
    EXPECT_DOUBLE_EQ(small->head_from, 0.75);
    EXPECT_EQ(small->points, 5);
    EXPECT_EQ(small->stem_points, 2);
    auto tall = WeedFactory::make_hogweed(2.6, 1.0, 0.1, 30);
    EXPECT_EQ(tall->segment_count, 6);
    EXPECT_DOUBLE_EQ(tall->head_from, 5.0 / 6.0);
    EXPECT_EQ(tall->stem_points, 15);
    EXPECT_EQ(tall->head_segment(), 5);

    // The n-th stalk always gets the same seed: positive and odd.
    for (int64_t n : {1, 2, 1000}) {
        // Asked twice with the same number, so a hidden counter or random source inside would
        // show.
        EXPECT_EQ(WeedFactory::look_seed_for(n), WeedFactory::look_seed_for(n));
        EXPECT_GT(WeedFactory::look_seed_for(n), 0);
        EXPECT_EQ(WeedFactory::look_seed_for(n) % 2, 1);
    }
    // The count is shared by everything the factory makes in this process, so the test compares
    // with the value just before. No other stalk may be made between these two lines, or both the
    // count and the seed would be off by one.
    const int64_t before = WeedFactory::made_count();
    auto bush = WeedFactory::make_fork_bush();
    EXPECT_EQ(WeedFactory::made_count(), before + 1);
    EXPECT_EQ(bush->look_seed, WeedFactory::look_seed_for(before + 1));
    EXPECT_EQ(bush->get_name(), "ForkBush");
    EXPECT_EQ(bush->segment_count, 2);
}

TEST(WeedStalk, AKitLookDropsMeshesHungOnItsSegments) {
    SceneTree tree;
    struct Case {
        const char* kind;  // the factory's kind, or empty for a plain stalk
        bool kept;
    };
    for (const Case& c : {Case{"nettle", false}, Case{"", true}}) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<WeedStalk> s = *c.kind ? WeedFactory::make(c.kind, 1) : std::make_unique<WeedStalk>();
        // The segments must exist before anything can be hung on them, and the mesh must hang
        // there before the stalk enters the tree, where the look is decided.
        s->build();
        // As the fork bush hangs its placeholders.
        MeshInstance3D* hung = s->segment_node(1)->make_child<MeshInstance3D>();
        WeedStalk* placed = tree.get_root()->add_child(std::move(s));
        // The mesh is hidden at once as well as queued, because a queued node stays in place until
        // the frame runs.
        EXPECT_EQ(hung->is_visible(), c.kept);
        EXPECT_EQ(hung->is_queued_for_deletion(), !c.kept);
        tree.process_frame(0.016);
        // After the frame `hung` points to a deleted node in the nettle case, so only the
        // segment's child count is read.
        EXPECT_EQ(placed->segment_node(1)->get_child_count(), c.kept ? 1 : 0);
    }
}

TEST(WeedStalk, AHitAtAThirdOfTheHeightIsLowForEveryKind) {
    for (std::string_view kind : WeedFactory::KINDS) {
        auto s = WeedFactory::make(kind, 0);
        // Rounded to float first because `hit` passes its height on as a float. For a height whose
        // third has no exact float, the low test has to tolerate that rounding, but by less than
        // the 1e-4 added below.
        const float third = static_cast<float>(s->height / 3.0);
        EXPECT_TRUE(hit(*s, third, 0.01).low) << kind;
        EXPECT_FALSE(hit(*s, std::nextafter(third, 10.0f) + 1e-4f, 0.01).low) << kind;
    }
}
