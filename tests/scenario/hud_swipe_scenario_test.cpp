// A tap on a HUD button is the button's alone: the swipe tracker hears only what the
// interface left, so the press starts no swipe; a touch on the open street still does.
#include <gtest/gtest.h>

#include <memory>

#include "engine/testing/harness.h"
#include "engine/ui/canvas_layer.h"
#include "game/strike/swipe_tracker.h"
#include "game/ui/hud.h"
#include "game/ui/speech_bubble.h"
#include "game/voice/voice_director.h"
#include "tests/support/test_support.h"

namespace {

struct Scene {
    Hud* hud = nullptr;
    SwipeTracker* tracker = nullptr;
};

std::unique_ptr<Node> make_scene(Scene& out) {
    auto root = std::make_unique<Node>("Main");
    auto* layer = root->make_child<CanvasLayer>("Interface", 1);
    auto hud = std::make_unique<Hud>();
    hud->add_child(make_speech_bubble());
    out.hud = layer->add_child(std::move(hud));
    out.tracker = root->make_child<SwipeTracker>();
    out.tracker->set_touch_enabled(true);
    return root;
}

}  // namespace

TEST(HudSwipeScenario, ATapOnAHudButtonStartsNoSwipe) {
    Scene scene;
    Harness h({.scene = [&] { return make_scene(scene); }, .size = {1080, 1920}, .res_root = test_res_dir()});
    ASSERT_TRUE(h.ok());
    ASSERT_NE(scene.hud, nullptr);
    int swipes = 0, pauses = 0;
    scene.tracker->swipe_started.connect(nullptr, [&swipes](glm::vec2) { ++swipes; });
    scene.hud->pause_pressed.connect(nullptr, [&pauses] { ++pauses; });
    h.step(2);

    const CanvasRect pause = scene.hud->get_pause_button()->get_global_rect();
    const glm::vec2 centre = (pause.position + pause.size * 0.5f) / glm::vec2(1080.0f, 1920.0f);
    h.tap(centre);
    h.step(10);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(swipes, 0);

    h.tap({0.5f, 0.7f});
    h.step(10);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(swipes, 1);
}
