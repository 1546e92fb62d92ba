// FxBank: burst sizes, the particle budget, pool turns, expiry, clear, and the floating words'
// size, fade, tilt, rise and facing. No render server: the nodes keep their settings.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/particles_3d.h"
#include "engine/testing/harness.h"
#include "game/fx/fx_bank.h"

namespace {

// Checks the burst and popup pools of FxBank by calling burst, popup and clear, stepping the scene
// tree by hand and reading back what the nodes and counters hold. Bursts of one kind take its
// emitters in turn and share a single particle budget across kinds, so the tests fix both the
// order of calls and the running sums. Ages advance only with process_frame, which makes expiry,
// swelling and fading repeatable. The tests on BankFixture need no window; the last one runs a
// Harness with GL, projects the words through a camera and measures their boxes in window pixels.
struct BankFixture {
    SceneTree tree;
    // The tree owns the bank and this pointer only borrows it. It must stay declared after tree,
    // since its initializer already uses the tree.
    FxBank* bank = tree.add_app_object(std::make_unique<FxBank>());

    Particles3D* emitter(const char* kind, int i) const { return bank->get_emitter(kind, i); }
    void run(double seconds, double step = 1.0 / 60.0) {
        // The 1e-9 stops rounding in the summed t from adding a frame when seconds is a whole
        // number of steps. Otherwise the time rounds up to whole frames: 0.89 s at 1/60 is 53.4
        // steps, so 54 frames run.
        for (double t = 0.0; t < seconds - 1e-9; t += step) tree.process_frame(step);
    }
};

// Length of the basis's first column. A rotation leaves it unchanged, so this reads a word's
// uniform scale even while it is tilted.
float basis_scale(const Node3D& n) { return glm::length(n.get_transform().basis.m[0]); }

TEST(FxBank, BuildsTwentyFivePooledEmittersAndEightHiddenWords) {
    BankFixture f;
    ASSERT_EQ(f.bank->get_name(), "Fx");
    std::vector<std::string> names;
    for (int i = 0; i < f.bank->get_child_count(); ++i) names.push_back(f.bank->get_child(i)->get_name());
    // 25 emitters plus 8 words. It asserts because the fixed indices below would run past a
    // shorter list.
    ASSERT_EQ(names.size(), 33u);
    EXPECT_EQ(names[0], "juice0");
    EXPECT_EQ(names[5], "juice5");
    EXPECT_EQ(names[6], "leaves0");
    EXPECT_EQ(names[10], "fluff0");
    EXPECT_EQ(names[13], "pollen0");
    EXPECT_EQ(names[23], "chips0");
    EXPECT_EQ(names[24], "chips1");
    EXPECT_EQ(names[25], "Popup0");
    EXPECT_EQ(names[32], "Popup7");
    // Looks at the first emitter of each kind only. An idle emitter already carries its kind's
    // base count, which a burst later overwrites with its own.
    for (const FxBank::BurstSpec& spec : FxBank::SPECS) {
        Particles3D* e = f.emitter(spec.kind, 0);
        ASSERT_NE(e, nullptr) << spec.kind;
        EXPECT_FALSE(e->is_visible()) << spec.kind;
        EXPECT_FALSE(e->is_emitting()) << spec.kind;
        EXPECT_EQ(e->get_amount(), spec.count) << spec.kind;
        EXPECT_TRUE(e->get_settings().one_shot);
        EXPECT_TRUE(e->get_settings().world_space);
        EXPECT_FLOAT_EQ(e->get_settings().lifetime, static_cast<float>(spec.life));
    }
    Label3D* word = f.bank->get_popup_label(0);
    EXPECT_FALSE(word->is_visible());
    EXPECT_EQ(word->get_font_size(), 72);
    EXPECT_EQ(word->get_outline_size(), 18);
    EXPECT_FLOAT_EQ(word->get_pixel_size(), 0.0022f);
    EXPECT_EQ(f.bank->get_live_particles(), 0);
    EXPECT_EQ(f.bank->get_active_popups(), 0);
}

TEST(FxBank, BurstSizeFollowsStrengthWithinTheKindsLimits) {
    struct Case {
        const char* kind;
        double amount;
        int particles;
    };
    // The amount multiplies the kind's base count, which is then rounded and clamped: pollen 7 ×
    // 1.3 = 9.1 gives 9, leaves 4 × 1.125 = 4.5 gives 5, and juice 12 × 5 stops at 15. Zero,
    // negative, NaN and huge amounts must still end in a small positive count.
    const Case cases[] = {
        {"juice", 1.0, 12}, {"juice", 0.0, 10}, {"juice", 5.0, 15},  {"pollen", 1.3, 9},
        {"pollen", 1.0, 7}, {"fluff", 2.5, 30}, {"leaves", 1.125, 5}, {"spark", -3.0, 4},
        {"chips", NAN, 4},  {"dust", 1e30, 12},
    };
    for (const Case& c : cases) {
        // A new bank for each case, so the live total further down is this burst alone.
        BankFixture f;
        f.bank->burst(c.kind, {1, 2, 3}, {0, 1, 0}, c.amount);
        Particles3D* e = f.emitter(c.kind, 0);
        EXPECT_EQ(e->get_amount(), c.particles) << c.kind << " at " << c.amount;
        EXPECT_EQ(f.bank->get_live_particles(), c.particles) << c.kind;
        EXPECT_TRUE(e->is_visible());
        EXPECT_TRUE(e->is_emitting());
        EXPECT_EQ(e->get_position(), glm::vec3(1, 2, 3));
    }
}

TEST(FxBank, BurstAxisIsTheDirectionOrUpWhenItIsZero) {
    struct Case {
        glm::vec3 dir, axis;
    };
    // A direction as short as 1e-4 counts as zero and falls back to up. Straight down is listed
    // because it lies opposite to up, where a turn from one to the other has no unique axis.
    const Case cases[] = {
        {{0, 0, 0}, {0, 1, 0}},  {{3, 0, 0}, {1, 0, 0}},   {{0, -2, 0}, {0, -1, 0}},
        {{0, 0, 1e-4f}, {0, 1, 0}}, {{0, 0, -5}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        BankFixture f;
        f.bank->burst("spark", {0, 0, 0}, c.dir);
        const Basis& b = f.emitter("spark", 0)->get_transform().basis;
        // The emitter's local y column is the burst axis, so it is compared with the normalized
        // direction.
        const glm::vec3 y = b.m[1];
        EXPECT_NEAR(glm::distance(y, c.axis), 0.0f, 1e-5f) << c.dir.x << "," << c.dir.y << "," << c.dir.z;
        EXPECT_NEAR(std::abs(glm::determinant(b.m)), 1.0f, 1e-5f);  // turned, not scaled
    }
}

TEST(FxBank, AnUnknownKindWarnsAndTakesNoTurn) {
    BankFixture f;
    LogCapture log;
    f.bank->burst("confetti", {0, 0, 0});
    EXPECT_EQ(log.count_containing("Fx: unknown burst kind confetti"), 1);
    EXPECT_EQ(f.bank->get_active_emitters(), 0);
    // The first valid burst must land on emitter 0, which shows that the unknown kind moved no
    // turn on.
    f.bank->burst("juice", {0, 0, 0});
    EXPECT_TRUE(f.emitter("juice", 0)->is_visible());
}

TEST(FxBank, ASeventhBurstReusesTheFirstEmitterAndItsCountLeavesTheBudget) {
    BankFixture f;
    for (int i = 0; i < 6; ++i) f.bank->burst("juice", {static_cast<float>(i), 0, 0});
    EXPECT_EQ(f.bank->get_live_particles(), 72);
    EXPECT_EQ(f.bank->get_active_emitters(), 6);
    // Ages the six bursts without ending them: the total of 72 - 12 + 15 = 75 below holds only if
    // the other five still count.
    f.run(0.3);
    f.bank->burst("juice", {9, 0, 0}, {0, 1, 0}, 5.0);
    EXPECT_EQ(f.emitter("juice", 0)->get_position(), glm::vec3(9, 0, 0));
    EXPECT_EQ(f.emitter("juice", 0)->get_amount(), 15);
    EXPECT_EQ(f.bank->get_live_particles(), 72 - 12 + 15);
    EXPECT_EQ(f.bank->get_active_emitters(), 6);
}

TEST(FxBank, TheBudgetCutsABurstAndASpentBurstStillAdvancesTheTurn) {
    BankFixture f;
    // 295 particles on other kinds: 6 × 15 + 3 × 30 + 3 × 14 + 3 × 12 + 2 × 10 + 5 + 3 × 4.
    for (int i = 0; i < 6; ++i) f.bank->burst("juice", {}, {0, 1, 0}, 5.0);
    // No kind here gets more bursts than it has emitters. One more would reuse an emitter and take
    // its old count off the total, and the sum would miss 295.
    for (int i = 0; i < 3; ++i) f.bank->burst("fluff", {}, {0, 1, 0}, 5.0);
    for (int i = 0; i < 3; ++i) f.bank->burst("spark", {}, {0, 1, 0}, 5.0);
    for (int i = 0; i < 3; ++i) f.bank->burst("dust", {}, {0, 1, 0}, 5.0);
    for (int i = 0; i < 2; ++i) f.bank->burst("chips", {}, {0, 1, 0}, 5.0);
    f.bank->burst("leaves", {}, {0, 1, 0}, 5.0);
    for (int i = 0; i < 3; ++i) f.bank->burst("leaves", {});
    ASSERT_EQ(f.bank->get_live_particles(), 295);

    f.bank->burst("pollen", {});  // wants 7, gets the 5 left
    EXPECT_EQ(f.emitter("pollen", 0)->get_amount(), 5);
    EXPECT_EQ(f.bank->get_live_particles(), 300);

    f.bank->burst("pollen", {1, 1, 1});  // nothing left: pollen1 stays idle
    EXPECT_FALSE(f.emitter("pollen", 1)->is_visible());
    EXPECT_EQ(f.bank->get_live_particles(), 300);

    f.run(0.4);  // the sparks expire (0.35 s): 42 free
    EXPECT_EQ(f.bank->get_live_particles(), 258);
    // The three sparks gave back 3 × 14 = 42, so 300 - 42 = 258 are live and this burst gets its
    // full 7. The refused burst used up the turn of pollen1, so this one goes to pollen2.
    f.bank->burst("pollen", {2, 2, 2});
    EXPECT_FALSE(f.emitter("pollen", 1)->is_visible());
    EXPECT_TRUE(f.emitter("pollen", 2)->is_visible());
    EXPECT_EQ(f.emitter("pollen", 2)->get_amount(), 7);
    EXPECT_EQ(f.bank->get_live_particles(), 265);
}

TEST(FxBank, AnEmitterExpiresAfterItsLifeAndAMargin) {
    BankFixture f;
    f.bank->burst("spark", {});  // life 0.3 s, counted until 0.35 s
    // Steps of 0.01 s stop at 0.34 and then 0.36, either side of the 0.35 s limit. The default
    // step would round 0.34 s up to 21 frames, exactly on the limit.
    f.run(0.34, 0.01);
    EXPECT_EQ(f.bank->get_active_emitters(), 1);
    EXPECT_TRUE(f.emitter("spark", 0)->is_visible());
    f.run(0.02, 0.01);
    EXPECT_EQ(f.bank->get_active_emitters(), 0);
    EXPECT_EQ(f.bank->get_live_particles(), 0);
    EXPECT_FALSE(f.emitter("spark", 0)->is_visible());
}

TEST(FxBank, ClearHidesEverythingAndTheTurnsGoOn) {
    BankFixture f;
    f.bank->burst("chips", {});
    f.bank->popup("Хрусь!", {0, 1, 0});
    f.run(0.1);
    f.bank->clear();
    EXPECT_FALSE(f.emitter("chips", 0)->is_visible());
    EXPECT_FALSE(f.emitter("chips", 0)->is_emitting());
    EXPECT_EQ(f.bank->get_live_particles(), 0);
    EXPECT_EQ(f.bank->get_active_emitters(), 0);
    EXPECT_EQ(f.bank->get_active_popups(), 0);
    EXPECT_FALSE(f.bank->get_popup_label(0)->is_visible());
    // Read after clear, so the last check covers the clock going on from this value.
    const double clock = f.bank->get_clock();

    // Emitter 0 is free again after clear, yet the burst goes to emitter 1: clear empties the pool
    // but does not rewind the turn. The words below follow the same rule.
    f.bank->burst("chips", {});
    EXPECT_TRUE(f.emitter("chips", 1)->is_visible());
    EXPECT_FALSE(f.emitter("chips", 0)->is_visible());
    f.bank->popup("Чистый срез!", {0, 1, 0});
    EXPECT_TRUE(f.bank->get_popup_label(1)->is_visible());
    f.run(0.1);
    EXPECT_NEAR(f.bank->get_clock(), clock + 0.1, 1e-9);
}

TEST(FxBank, AWordsSizeIsClampedAndItSwellsToFullSize) {
    struct Case {
        double size, factor;
    };
    // The size is held between 0.2 and 2, and values inside that range pass unchanged.
    const Case cases[] = {{5.0, 2.0}, {0.1, 0.2}, {1.0, 1.0}, {0.45, 0.45}};
    for (const Case& c : cases) {
        BankFixture f;
        f.bank->popup("Хрусь!", {0, 1, 0}, {1, 0.93f, 0.55f, 1}, c.size);
        EXPECT_DOUBLE_EQ(f.bank->get_popup_size(0), c.factor);
        Label3D* w = f.bank->get_popup_label(0);
        EXPECT_TRUE(w->is_visible());
        EXPECT_EQ(w->get_text(), "Хрусь!");
        // A word appears at 0.6 of its final size before any frame has run: size 5 is clamped to 2
        // and starts at 1.2.
        EXPECT_NEAR(basis_scale(*w), 0.6 * c.factor, 1e-5) << c.size;
        // Three frames reach 0.05 s, partway through the swelling, so the scale must lie strictly
        // between start and full size. Three more reach 0.1 s, where it is complete.
        f.run(0.05);
        EXPECT_GT(basis_scale(*w), 0.6 * c.factor + 1e-3) << c.size;
        EXPECT_LT(basis_scale(*w), c.factor - 1e-3) << c.size;
        f.run(0.05);
        EXPECT_NEAR(basis_scale(*w), c.factor, 1e-5) << c.size;
    }
}

TEST(FxBank, AWordStaysOpaqueThenFadesRisesAndEnds) {
    BankFixture f;
    f.bank->popup("-50", {0, 1, 0}, {1, 0.3f, 0.2f, 1});
    Label3D* w = f.bank->get_popup_label(0);
    struct Step {
        double until;  // seconds since the word
        float alpha;
    };
    // Alpha stays 1 until 0.54 s and then falls evenly to 0 at 0.9 s: at 0.72 s it is 0.18 / 0.36
    // = 0.5, at 0.81 s 0.09 / 0.36 = 0.25.
    const Step steps[] = {{0.3, 1.0f}, {0.54, 1.0f}, {0.72, 0.5f}, {0.81, 0.25f}};
    double t = 0.0;
    for (const Step& s : steps) {
        // Runs only the time since the last row, as the word keeps its age between rows. One 0.01
        // s frame changes alpha by about 0.028, so the 0.03 tolerance allows roughly one frame of
        // drift.
        f.run(s.until - t, 0.01);
        t = s.until;
        EXPECT_NEAR(w->get_modulate().a, s.alpha, 0.03f) << "at " << t;
        // The outline has a colour of its own, so it has to fade along with the fill or a rim
        // would stay behind.
        EXPECT_NEAR(w->get_outline_modulate().a, s.alpha, 0.03f) << "at " << t;
        EXPECT_FLOAT_EQ(w->get_modulate().r, 1.0f);
    }
    EXPECT_TRUE(w->is_visible());
    // Brings the age to 0.91 s, just past the end of the 0.9 s life.
    f.run(0.1, 0.01);
    EXPECT_FALSE(w->is_visible());
    EXPECT_EQ(f.bank->get_active_popups(), 0);
    // The rise: 0.9 m/s easing to rest, about 0.26 m over the life at 60 frames a second.
    BankFixture g;
    g.bank->popup("x", {0, 1, 0});
    g.run(0.89);
    EXPECT_NEAR(g.bank->get_popup_label(0)->get_position().y - 1.0f, 0.27f, 0.02f);
}

TEST(FxBank, WordsLeanAlternatelyAndTheNinthTakesTheFirstLabel) {
    BankFixture f;
    for (int i = 0; i < 8; ++i) f.bank->popup("w" + std::to_string(i), {static_cast<float>(i), 1, 0});
    for (int i = 0; i < 8; ++i) {
        const double lean = i % 2 == 0 ? 0.2 : -0.2;  // the first counter-clockwise
        // The lean may vary by up to 0.06 rad around 0.2, so even labels lie within 0.14 to 0.26
        // and odd ones within the same range negated.
        EXPECT_NEAR(f.bank->get_popup_tilt(i), lean, 0.06 + 1e-9) << i;
    }
    EXPECT_EQ(f.bank->get_active_popups(), 8);
    // At 0.5 s all eight words are still showing, so the ninth has to replace a live one.
    f.run(0.5);
    f.bank->popup("ninth", {-4, 2, 0}, {0.2f, 0.9f, 0.3f, 1});
    Label3D* w = f.bank->get_popup_label(0);
    EXPECT_EQ(w->get_text(), "ninth");
    EXPECT_EQ(w->get_position(), glm::vec3(-4, 2, 0));
    EXPECT_FLOAT_EQ(w->get_modulate().g, 0.9f);
    EXPECT_NEAR(basis_scale(*w), 0.6, 1e-5);  // age 0 again: swelling from the start
    // The seven older words reach 0.95 s and are over, while the ninth is only 0.45 s old.
    f.run(0.45);  // the others end, the ninth still shows
    EXPECT_EQ(f.bank->get_active_popups(), 1);
    EXPECT_TRUE(w->is_visible());
}

TEST(FxBank, AWordFacesTheCurrentCameraWithItsRoll) {
    BankFixture f;
    auto* cam = f.tree.get_root()->make_child<Camera3D>();
    cam->set_position({3, 2, 5});
    cam->look_at({0, 1, 0});
    f.bank->popup("Хрусь!", {0, 1, 0});
    f.run(0.2);
    Label3D* w = f.bank->get_popup_label(0);
    // Orthonormalizing removes the word's scale, leaving pure directions to compare with the
    // camera's.
    const Basis b = w->get_transform().basis.orthonormalized();
    const Basis c = cam->get_global_transform().basis.orthonormalized();
    EXPECT_NEAR(glm::distance(b.m[2], c.m[2]), 0.0f, 1e-4f);  // the roll keeps the view axis
    // Measures the word's x axis against the camera's right and up axes. A tilt of 0.2 gives about
    // 0.98 along right and 0.20 along up, and atan2 returns 0.2.
    const float roll = std::atan2(glm::dot(b.m[0], c.m[1]), glm::dot(b.m[0], c.m[0]));
    EXPECT_NEAR(roll, f.bank->get_popup_tilt(0), 1e-4);
    EXPECT_GT(roll, 0.0f);  // counter-clockwise as the camera sees it
}

}  // namespace

namespace {

// A word's box on the window, from its label's laid-out text and placement.
struct WordBox {
    // Starts inside out, so the first corner added sets both ends.
    glm::vec2 lo{1e9f}, hi{-1e9f};
    // Each side is clamped before multiplying; two negative sides of an unfilled box would
    // otherwise give a positive area.
    float area() const { return std::max(0.0f, hi.x - lo.x) * std::max(0.0f, hi.y - lo.y); }
};

// Takes the text as centred on the label, turns its size into metres with the pixel size and
// projects the four corners. The result is upright in the window, so for a tilted word it is
// larger than the word itself.
WordBox box_of(const Camera3D& cam, const Label3D& w) {
    const glm::vec2 half = w.get_text_size() * 0.5f * w.get_pixel_size();
    const Transform3D t = w.get_global_transform();
    WordBox b;
    for (const glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
        const glm::vec2 p = cam.unproject_position(t.xform(glm::vec3(corner * half, 0.0f)));
        b.lo = glm::min(b.lo, p);
        b.hi = glm::max(b.hi, p);
    }
    return b;
}

// Overlap as a share of the smaller box, so a short word hidden behind a long one scores high: 10
// × 40 px shared with a 50 × 40 px box is 0.2. Past the early return both boxes have positive
// sides, so the division is never by zero.
float shared(const WordBox& a, const WordBox& b) {
    const float w = std::min(a.hi.x, b.hi.x) - std::max(a.lo.x, b.lo.x), h = std::min(a.hi.y, b.hi.y) - std::max(a.lo.y, b.lo.y);
    if (w <= 0.0f || h <= 0.0f) return 0.0f;
    return w * h / std::min(a.area(), b.area());
}

}  // namespace

// A burst of six words at a swipe across weeds at the stick's reach, the eye a metre up, in
// both orientations: each stays inside the window, none is taller than a tenth of it, and
// none covers another by more than a small share, all through the words' short lives.
TEST(FxBankWindow, ABurstOfWordsAtReachStaysReadable) {
    for (const glm::ivec2 window : {glm::ivec2{720, 1280}, glm::ivec2{1280, 720}}) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        HarnessOptions options;
        options.size = window;
        // Text is laid out only with a render server; without it the text size would be zero and
        // the boxes empty.
        options.gl = true;
        Harness h(options);
        ASSERT_TRUE(h.ok());
        FxBank* bank = h.tree().add_app_object(std::make_unique<FxBank>());
        auto* cam = h.tree().get_root()->make_child<Camera3D>();
        cam->set_fov(70.0f);
        cam->set_position({0.0f, 1.0f, 0.0f});
        cam->look_at({0.0f, 0.55f, -1.2f});
        cam->make_current();
        h.step(1);
        struct Word {
            const char* text;
            glm::vec3 at;
            double size;
        };
        const Word words[] = {{"Под корень ×2", {-0.35f, 0.45f, -0.9f}, 1.0}, {"Чистый срез!", {-0.15f, 0.5f, -0.95f}, 1.0},
                              {"Чистый срез!", {0.05f, 0.48f, -0.9f}, 1.0},   {"Пух!", {0.2f, 0.52f, -0.85f}, 1.0},
                              {"Покос ×3", {0.3f, 0.5f, -0.9f}, 1.0},         {"Хрусь!", {0.42f, 0.55f, -0.8f}, 0.45}};
        // On a new bank the six words take labels 0 to 5 in this order, which the loop below
        // relies on.
        for (const Word& w : words) bank->popup(w.text, w.at, glm::vec4(1.0f), w.size);
        for (int frame = 0; frame < 40; frame += 4) {
            h.step(4);
            std::vector<WordBox> boxes;
            for (int i = 0; i < 6; ++i) {
                const Label3D* label = bank->get_popup_label(i);
                // A hidden word is skipped here but still fails the count of six below, so the 40
                // frames must stay within the words' life.
                if (!label->is_visible()) continue;
                ASSERT_GT(label->get_text_size().x, 0.0f) << "the words are laid out on a render server";
                const WordBox b = box_of(*cam, *label);
                const std::string what = label->get_text() + " at frame " + std::to_string(frame + 4);
                EXPECT_GE(b.lo.x, 0.0f) << what;
                EXPECT_GE(b.lo.y, 0.0f) << what;
                EXPECT_LE(b.hi.x, static_cast<float>(window.x)) << what;
                EXPECT_LE(b.hi.y, static_cast<float>(window.y)) << what;
                // A tenth of the window's height plus a quarter for the tilt, which makes the box
                // taller than the word: 160 px at 1280 high, 90 px at 720.
                EXPECT_LE(b.hi.y - b.lo.y, 0.1f * static_cast<float>(window.y) * 1.25f) << what << " (tilted)";
                boxes.push_back(b);
            }
            EXPECT_EQ(boxes.size(), 6u);
            // Compares each pair once, 15 pairs for six words.
            for (size_t i = 0; i < boxes.size(); ++i)
                for (size_t j = i + 1; j < boxes.size(); ++j)
                    EXPECT_LE(shared(boxes[i], boxes[j]), 0.15f) << i << " and " << j << " at frame " << frame + 4;
        }
    }
}
