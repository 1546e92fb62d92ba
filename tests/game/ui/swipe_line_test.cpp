// The swipe trail: its states, its fade on game time, what it draws, and the director's line.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/canvas_layer.h"
#include "game/run/day_director.h"
#include "game/ui/swipe_line.h"
#include "tests/game/ui/ui_fixture.h"

namespace {

// Drives a swipe trail through begin, add, release and clear, then reads back its points, its fade
// value and what it adds to the canvas draw list. Game time moves by counted frames, so fades are
// checked at exact moments. The helper reduces a draw list to its strongest opacity, giving 0 for
// an empty one. The last test reaches the trail through the director that holds it.
float max_alpha(const CanvasDrawList& list) {
    float a = 0.0f;
    for (const CanvasVertex& v : list.vertices()) a = std::max(a, unpack_color(v.color).a);
    return a;
}

}  // namespace

TEST(SwipeLine, TakesPointsOnlyWhileLive) {
    UiFixture f;
    auto* line = f.add<SwipeLine>();
    line->add({10, 10});
    EXPECT_EQ(line->get_point_count(), 0) << "add before begin";
    line->begin({10, 10});
    line->add({20, 20});
    line->add({30, 30});
    EXPECT_EQ(line->get_point_count(), 3);
    line->release();
    line->add({40, 40});
    EXPECT_EQ(line->get_point_count(), 3) << "add after release";
    line->begin({50, 50});
    EXPECT_EQ(line->get_point_count(), 1) << "a new begin during the fade starts afresh";
    EXPECT_TRUE(line->is_live());
    EXPECT_DOUBLE_EQ(line->get_fade(), 1.0f);
    line->clear();
    EXPECT_EQ(line->get_point_count(), 0);
    EXPECT_FALSE(line->is_live());
    EXPECT_DOUBLE_EQ(line->get_fade(), 0.0f);
}

TEST(SwipeLine, PointsArriveInWindowPixelsAndAreKeptInViewUnits) {
    UiFixture f({540, 960});  // half the view's size: two view units per pixel
    auto* line = f.add<SwipeLine>();
    line->begin({100, 200});
    EXPECT_EQ(line->get_points()[0], glm::vec2(200, 400));
}

TEST(SwipeLine, AReleasedTrailIsGoneAfterAFifthOfASecondOfGameTime) {
    UiFixture f;
    auto* line = f.add<SwipeLine>();
    line->begin({100, 100});
    line->add({300, 300});
    f.frames(30);
    EXPECT_DOUBLE_EQ(line->get_fade(), 1.0f) << "a live trail does not fade";
    line->release();
    f.frames(6);  // 0.1 s
    // Six frames are 0.1 s, half of the 0.2 s fade, hence 0.5.
    EXPECT_NEAR(line->get_fade(), 0.5, 1e-3);
    f.frames(6);
    EXPECT_DOUBLE_EQ(line->get_fade(), 0.0f);
    // The points outlive the fade, so a point count above zero does not mean the trail can still
    // be seen.
    EXPECT_TRUE(line->get_point_count() > 0);
    EXPECT_FALSE(line->is_processing()) << "a faded trail needs no update";

    // In slow motion it lingers longer in real time.
    line->begin({100, 100});
    line->add({300, 300});
    line->release();
    f.tree.set_time_scale(0.25);
    f.frames(12);  // 0.2 real seconds, 0.05 of game time
    // A quarter speed turns 0.2 s into 0.05 s of game time, a quarter of the fade, so 0.75 is
    // left.
    EXPECT_NEAR(line->get_fade(), 0.75, 1e-3);
}

TEST(SwipeLine, DrawsOnlyATrailOfTwoPointsAndFadesItsColour) {
    UiFixture f;
    auto* line = f.add<SwipeLine>();
    line->begin({100, 100});
    EXPECT_TRUE(f.ui->build_draw_list().empty()) << "a single point draws nothing";
    line->add({400, 500});
    const float full = max_alpha(f.ui->build_draw_list());
    EXPECT_NEAR(full, 0.8f, 0.01f) << "the core at the colour's own opacity";
    line->release();
    f.frames(6);
    // Half the fade is left, so the peak opacity halves from 0.8 to 0.4.
    EXPECT_NEAR(max_alpha(f.ui->build_draw_list()), 0.4f, 0.01f);
    f.frames(6);
    EXPECT_TRUE(f.ui->build_draw_list().empty());
    // It never takes the pointer: a touch goes through to the game.
    EXPECT_TRUE(f.ui->controls_at({400, 500}).empty());
}

TEST(SwipeLine, TheDirectorsAimLayerHoldsItAndStoppingClearsIt) {
    UiFixture f;
    LogCapture quiet;
    auto* dir = f.add<DayDirector>();
    auto* layer = dynamic_cast<CanvasLayer*>(dir->get_node("AimLayer"));
    // Stops the test here on null, since the next line dereferences the layer.
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->get_layer(), 2);
    ASSERT_NE(dir->aim_line, nullptr);
    EXPECT_EQ(dir->get_node("AimLayer/SwipeLine"), dir->aim_line);
    dir->aim_line->begin({10, 10});
    dir->aim_line->add({50, 50});
    dir->stop();
    // Zero points tells a clear from a release, because a released trail keeps its points.
    EXPECT_EQ(dir->aim_line->get_point_count(), 0);
}
