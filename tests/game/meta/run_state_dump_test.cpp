// The run state's fields in the headless driver's dump.
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/testing/harness.h"
#include "game/meta/run_state.h"

// The run section exists only while a RunState is in the tree. It must be absent before the object
// is added, show live values after two steps, and vanish on removal.
TEST(RunStateDump, TheBootedAppsDumpShowsTheRunState) {
    Harness h;
    ASSERT_TRUE(h.ok());
    EXPECT_FALSE(h.dump().contains("run"));
    RunState* run = h.tree().add_app_object(std::make_unique<RunState>());
    ASSERT_NE(run, nullptr);
    run->start_day(2);
    HitResult cut;
    cut.outcome = HitOutcome::Cut;
    cut.points = 4;
    run->add_cut(cut);
    h.step(2);

    const Dict run_section = dict::get_object(h.dump(), "run");
    // The default of -1 keeps a missing key from passing as a real value.
    EXPECT_EQ(dict::get_int(run_section, "score", -1), 4);
    EXPECT_EQ(dict::get_int(run_section, "day_index", -1), 2);
    EXPECT_EQ(dict::get_string(run_section, "mode"), "day");
    EXPECT_EQ(dict::get_string(dict::get_object(run_section, "stick"), "id"), "hazel_switch");

    h.tree().get_root()->remove_child(run);  // leaving the tree takes the section away
    EXPECT_FALSE(h.dump().contains("run"));
}
