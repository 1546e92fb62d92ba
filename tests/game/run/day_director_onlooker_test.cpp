// The day director's onlookers: an npc item of a people kind stands turned toward the lane,
// watching the walker's eye and speaking through the voice; any other kind gives nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/camera_3d.h"
#include "game/run/day_director.h"
#include "game/voice/voice_director.h"
#include "game/run/stretch_builder.h"
#include "game/world/npc.h"
#include "game/world/npc_builder.h"
#include "game/world/walk_rig.h"

TEST(DayDirectorOnlookers, PeopleKindsStandTurnedToTheLaneOthersGiveNothing) {
    SceneTree tree;
    DayDirector* dir = nullptr;
    VoiceDirector* voice = nullptr;
    {
        LogCapture quiet;  // no day table or lines on the test's resource root
        voice = tree.add_app_object(std::make_unique<VoiceDirector>());
        dir = tree.get_root()->add_child(std::make_unique<DayDirector>());
        dir->manual_clock = true;
        OrderedDict day = {{"stretches", 2}, {"themes", OrderedDict::array({"dacha"})}, {"fork_every", 0},
                           {"targets_per_min", 0}, {"hazards", 0}, {"no_pickups", true},
                           {"encounters", OrderedDict::array()}};
        dir->table = OrderedDict{{"common", OrderedDict::object()}, {"days", OrderedDict::array({day})}};
        dir->start_day(1);
    }
    ASSERT_NE(dir->get_things(), nullptr);
    dir->distance = 1.0;  // mid-walk: things spawned near ahead grow in
    LogCapture log;
    StretchItem weed;
    weed.type = "weed";
    weed.kind = "grass_tuft";
    weed.d = 3.0;
    Node3D* tuft = dir->spawn_item(weed);
    ASSERT_NE(tuft, nullptr);
    EXPECT_LT(tuft->get_scale().x, 0.5f);
    StretchItem item;
    item.type = "npc";
    item.kind = "owner";
    item.side = -1.0;
    item.x = -1.2;
    item.d = 3.0;
    auto* npc = dynamic_cast<Npc*>(dir->spawn_item(item));
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->get_parent(), dir->get_things());
    EXPECT_TRUE(npc->is_mirrored());
    EXPECT_NEAR(npc->get_rotation().y, std::atan2(1.2, 2.5), 1e-5);
    EXPECT_NEAR(npc->get_position().z, -3.0f, 1e-5f);
    EXPECT_EQ(npc->get_scale(), glm::vec3(1.0f));  // onlookers do not grow in
    EXPECT_EQ(npc->voice.get(), voice);
    EXPECT_EQ(npc->viewer.get(), static_cast<Node3D*>(dir->rig->get_camera()));
    EXPECT_NE(dir->find_live(npc), nullptr);

    for (const char* kind : {"dog", "geese", "postman", ""}) {
        item.kind = kind;
        EXPECT_EQ(dir->spawn_item(item), nullptr) << kind;
    }
    EXPECT_TRUE(log.warnings().empty());
}

// The tutorial's onlooker brings her garden with her: no part of it below the eye may stand
// closer to the lane than a walker's lean, or the walk passes through its fence and gate.
TEST(DayDirectorOnlookers, TheTutorialOnlookersGardenStandsClearOfTheWalk) {
    SceneTree tree;
    DayDirector* dir = nullptr;
    {
        LogCapture quiet;
        dir = tree.get_root()->add_child(std::make_unique<DayDirector>());
        dir->manual_clock = true;
        OrderedDict day = {{"stretches", 2}, {"themes", OrderedDict::array({"dacha"})}, {"fork_every", 0},
                           {"targets_per_min", 0}, {"hazards", 0}, {"no_pickups", true},
                           {"encounters", OrderedDict::array()}};
        dir->table = OrderedDict{{"common", OrderedDict::object()}, {"days", OrderedDict::array({day})}};
        dir->start_day(1);
    }
    StretchPlan plan;
    plan.d0 = 48.0;
    StretchBuilder::tutorial(plan, 1);
    int onlookers = 0;
    for (const StretchItem& item : plan.items) {
        if (item.type != "npc") continue;
        ++onlookers;
        auto* npc = dynamic_cast<Npc*>(dir->spawn_item(item));
        ASSERT_NE(npc, nullptr);
        const Transform3D at = npc->get_global_transform();
        float nearest = 1e9f;
        for (const glm::vec3& p : NpcBuilder::build(item.kind, item.side).mesh.positions) {
            const glm::vec3 w = at.xform(p);
            if (w.y < 1.8f) nearest = std::min(nearest, std::fabs(w.x));
        }
        EXPECT_GT(nearest, 0.9f) << item.kind;
    }
    EXPECT_EQ(onlookers, 1);
}
