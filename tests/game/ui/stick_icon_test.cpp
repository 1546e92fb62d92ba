// The stick plate: what it shows for each stick state of the run state (cracks, stub, none,
// spares, tape), when it pulses and runs its update, the jolt, and StickIcon::paint's scale.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <glm/geometric.hpp>

#include "engine/ui/canvas.h"
#include "game/meta/run_state.h"
#include "game/ui/stick_icon.h"
#include "game/ui/ui_kit.h"
#include "tests/game/ui/ui_fixture.h"

namespace {

// Alpha is left out of the comparison. The margin of 0.01 absorbs the rounding that packing a
// colour into a vertex can bring.
bool near_rgb(glm::vec4 a, glm::vec4 b) {
    return std::fabs(a.r - b.r) < 0.01f && std::fabs(a.g - b.g) < 0.01f && std::fabs(a.b - b.b) < 0.01f;
}

// Counts vertices, not shapes, and skips nearly transparent ones, so 0 means that no visible
// vertex has this colour; a shade blended from it does not match.
int count_rgb(const CanvasDrawList& list, glm::vec4 rgb) {
    int n = 0;
    for (const CanvasVertex& v : list.vertices())
        if (unpack_color(v.color).a > 0.01f && near_rgb(unpack_color(v.color), rgb)) ++n;
    return n;
}

// The farthest any vertex of a drawing stands from the line through a and b.
float widest_across(const CanvasDrawList& list, glm::vec2 a, glm::vec2 b) {
    // With u of length 1, the cross product of d and u is the distance across the line. For a at
    // (0, 0) and b at (175, 0) it comes down to |d.y|. The two points must differ, or there is no
    // direction to normalize.
    const glm::vec2 u = glm::normalize(b - a);
    float far = 0.0f;
    for (const CanvasVertex& v : list.vertices()) {
        const glm::vec2 d = v.pos - a;
        far = std::max(far, std::fabs(d.x * u.y - d.y * u.x));
    }
    return far;
}

// Starts each test with a whole stick at 3 of 3 hit points. A test changes the run's fields and
// then calls show(), which hands the new state to the plate.
struct PlateFixture : UiFixture {
    StickIcon* plate = nullptr;
    RunState run;
    PlateFixture() {
        plate = add<StickIcon>();
        plate->set_size(StickIcon::DESIGN);
        run.stick = StickStats{};
        run.stick.id = "hazel_switch";
        run.stick.durability = 3;
        run.stick.color = {0.3f, 0.6f, 0.2f};
        run.stick_hp = 3;
    }
    void show() { plate->show_run(run); }
};

}  // namespace

TEST(StickIcon, CracksAndLastLegsByDurabilityAndHitPoints) {
    PlateFixture f;
    struct Case {
        int durability, hp;
        bool stub;
        int cracks;
        bool last_legs;
    };
    // Cracks are durability minus hit points: 3/1 gives 2. The last legs need one hit point left
    // out of more than one, so 1/1 is a whole stick. The stub row shows no cracks but is on its
    // last legs.
    const Case cases[] = {{3, 3, false, 0, false}, {3, 2, false, 1, false}, {3, 1, false, 2, true},
                          {2, 1, false, 1, true},  {1, 1, false, 0, false}, {2, 1, true, 0, true}};
    for (const Case& c : cases) {
        f.run.stick.durability = c.durability;
        f.run.stick.is_stub = c.stub;
        f.run.stick_hp = c.hp;
        f.show();
        EXPECT_EQ(f.plate->cracks(), c.cracks) << c.durability << "/" << c.hp;
        EXPECT_EQ(f.plate->is_last_legs(), c.last_legs) << c.durability << "/" << c.hp;
        EXPECT_EQ(f.plate->is_processing(), c.last_legs) << "only the pulse moves";
    }
    EXPECT_EQ(f.plate->plate_color(), f.plate->plate_color()) << "deterministic";
    // The last row left a stub behind, so the stick is made whole again before its pulse is looked
    // at.
    f.run.stick.is_stub = false;
    f.run.stick.durability = 3;
    f.run.stick_hp = 1;
    f.show();
    f.frames(15);  // a quarter second into the pulse: away from cream
    EXPECT_FALSE(near_rgb(f.plate->plate_color(), StickIcon::CREAM));
}

TEST(StickIcon, StubNoStickSparesAndTape) {
    PlateFixture f;
    const glm::vec4 tape = StickIcon::TAPE;
    f.run.stick.taped = true;
    f.run.spare_sticks.resize(2);
    f.show();
    EXPECT_EQ(f.plate->spares, 2);
    EXPECT_GT(count_rgb(f.ui->build_draw_list(), tape), 0) << "taped whole stick shows its bands";
    EXPECT_EQ(f.plate->stick_color, glm::vec4(0.3f, 0.6f, 0.2f, 1.0f));

    f.run.stick.is_stub = true;
    f.run.stick_hp = 1;
    f.show();
    const CanvasDrawList& stub = f.ui->build_draw_list();
    EXPECT_EQ(count_rgb(stub, tape), 0) << "no tape on a stub";
    EXPECT_EQ(f.plate->cracks(), 0);

    // No stick: only the dashed outline, whatever the rage and the spares; the colour stays.
    f.run.stick = StickStats{};
    // The two spares from above are still in the run and rage comes on next, so a plate that drew
    // them without first looking for a stick would show a glow or a count.
    f.run.stick_hp = 0;
    f.run.rage_active = true;
    f.show();
    EXPECT_FALSE(f.plate->present);
    EXPECT_FALSE(f.plate->is_last_legs());
    EXPECT_FALSE(f.plate->is_processing()) << "no glow, no pulse";
    EXPECT_EQ(f.plate->stick_color, glm::vec4(0.3f, 0.6f, 0.2f, 1.0f));
    const CanvasDrawList& none = f.ui->build_draw_list();
    EXPECT_EQ(count_rgb(none, StickIcon::GLOW), 0);
    EXPECT_EQ(count_rgb(none, {0.3f, 0.6f, 0.2f, 1}), 0) << "no stick drawn";
    EXPECT_EQ(count_rgb(none, {1, 1, 1, 1}), 0) << "no spare count (white outline)";
}

TEST(StickIcon, AJoltStopsAfterItsShakeUnlessTheRageGlows) {
    PlateFixture f;
    f.show();
    EXPECT_FALSE(f.plate->is_processing());
    f.plate->jolt();
    EXPECT_TRUE(f.plate->is_processing());
    // At 60 frames a second, ten frames are about 0.17 s, inside the 0.3 s shake; ten more make
    // 0.33 s, past it.
    f.frames(10);
    EXPECT_GT(f.plate->get_jolt(), 0.0);
    f.frames(10);
    EXPECT_EQ(f.plate->get_jolt(), 0.0);
    EXPECT_FALSE(f.plate->is_processing()) << "a jolt alone stops after 0.3 s";

    f.run.rage_active = true;
    f.show();
    f.plate->jolt();
    // Half a second is well past the shake, so an update still running is due to the glow.
    f.frames(30);
    EXPECT_EQ(f.plate->get_jolt(), 0.0);
    EXPECT_TRUE(f.plate->is_processing()) << "the glow keeps it running";
    EXPECT_GT(count_rgb(f.ui->build_draw_list(), StickIcon::GLOW), 0);
}

TEST(StickIcon, PaintScalesWithTheSegmentAndSkipsTinyOnes) {
    for (const char* kind : {"switch", "sword", "pole", "gun", "broom"}) {
        auto draw = [&](glm::vec2 a, glm::vec2 b, bool broken) {
            CanvasDrawList list;
            Canvas c(list, Transform2D());
            StickIcon::paint(c, kind, StickIcon::WOOD, a, b, broken);
            return list;
        };
        const CanvasDrawList small = draw({0, 0}, {175, 0}, false);
        const CanvasDrawList big = draw({0, 0}, {350, 0}, false);
        ASSERT_FALSE(small.empty()) << kind;
        // Measured across the stick, not along it: doubling the segment doubles the length anyway,
        // but the thickness follows only if paint scales its widths too.
        const float ratio = widest_across(big, {0, 0}, {350, 0}) / widest_across(small, {0, 0}, {175, 0});
        EXPECT_NEAR(ratio, 2.0f, 0.1f) << kind;
        EXPECT_TRUE(draw({0, 0}, {1, 0}, false).empty()) << kind;
        // Broken: the stick ends in splinters a little past the middle (a switch's twig at 42%
        // stays); nothing is left near the tip.
        const CanvasDrawList broken = draw({0, 0}, {175, 0}, true);
        // The stick runs along x from 0, so the largest x is its reach. For a length of 175 the
        // two limits below are 126 and 97.5, and the splinters must end between them.
        float reach = 0.0f;
        for (const CanvasVertex& v : broken.vertices()) reach = std::max(reach, v.pos.x);
        EXPECT_LT(reach, 175.0f * 0.72f) << kind;
        EXPECT_GT(reach, 175.0f * 0.5f + 10.0f) << kind << ": the long splinters stick out";
    }
}
