// The warm-up waiting for the browser's main scene (its user folder still syncing in): it
// looks again each frame, leaving the frame's deferred calls alone, and begins once it entered.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "game/meta/prewarm.h"

TEST(PrewarmWait, AWaitedMainSceneIsLookedForOnceAFrameWithoutSpinningTheDeferredCalls) {
    SceneTree tree;
    LogCapture log;
    int pending_frames = 3;
    int asked = 0;
    auto made = std::make_unique<Prewarm>();
    made->main_scene_pending = [&] {
        ++asked;
        return pending_frames > 0;
    };
    Prewarm* warm = tree.get_root()->add_child(std::move(made));
    for (int frame = 0; frame < 3; ++frame, --pending_frames) {
        tree.process_frame(1.0 / 60.0);
        EXPECT_FALSE(warm->has_begun()) << frame;
    }
    EXPECT_LE(asked, 4);
    tree.process_frame(1.0 / 60.0);
    EXPECT_TRUE(warm->has_begun());
    EXPECT_TRUE(warm->done);  // no display here: begun and skipped
    EXPECT_TRUE(log.warnings().empty()) << ::testing::PrintToString(log.warnings());
}
