// DayTurns under a day director with the real day world: the walk through every junction of a
// route (turn timing, a continuous heading, one finish per turn, chunk lists), the speed caps and
// the head lock, the open choice's pending cells, side strips, discovery, and things carried
// through a turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "game/run/head_turn.h"
#include "game/strike/severed_tops.h"
#include "game/strike/swipe_tracker.h"
#include "game/world/grass_field.h"
#include "game/world/walk_rig.h"
#include "tests/game/run/village_day_fixture.h"

namespace {

constexpr double PI = 3.14159265358979323846;

double wrap(double a) {
    while (a > PI) a -= 2.0 * PI;
    while (a < -PI) a += 2.0 * PI;
    return a;
}

}  // namespace

TEST(DayTurns, AWalkThroughEveryJunctionTurnsSmoothlyAndOnTime) {
    VillageDay v(lattice_village_json(), village_table({village_day_json(4)}));
    v.dir->start_day(1);
    ASSERT_NE(v.dir->get_route(), nullptr);
    const DayRoute& route = v.route();

    constexpr double DT = 1.0 / 30.0;
    double heading = v.turns().view_heading();
    double prev_d = v.dir->distance;
    int prev_leg = 0;
    bool was_turning = false, was_touch = v.dir->tracker->is_touch_enabled();
    int starts = 0, ends = 0, touch_back = 0;
    for (int i = 0; i < 8000 && v.finished == 0; ++i) {
        v.frame(DT);
        const double d = v.dir->distance;
        const auto& turn = v.turns().get_turn();
        if (turn && !was_turning) {
            ++starts;
            const double at = route.junctions[static_cast<size_t>(turn->j)].d - DayTurns::TURN_SPEED * DayTurns::TURN_SEC * 0.5;
            EXPECT_GE(d, at - 1e-9) << "junction " << turn->j;
            EXPECT_LT(prev_d, at) << "junction " << turn->j;
            EXPECT_FALSE(v.dir->tracker->is_touch_enabled());
        }
        if (!turn && was_turning) ++ends;
        const bool touch = v.dir->tracker->is_touch_enabled();
        if (touch && !was_touch) ++touch_back;
        // The eased turn's peak rate bounds every frame, the rebase frame included.
        const double now = v.turns().view_heading();
        EXPECT_LE(std::abs(wrap(now - heading)), 1.5 * (PI / 2.0) * DT / DayTurns::TURN_SEC + 1e-4)
            << "frame " << i << " at " << d << " m, leg " << v.turns().leg << " (was " << prev_leg << ")";
        const std::vector<ChunkPlacement> list = v.turns().chunk_list();
        std::set<std::string> ids;
        for (const ChunkPlacement& c : list) EXPECT_TRUE(ids.insert(c.id).second) << c.id;
        heading = now;
        prev_d = d;
        prev_leg = v.turns().leg;
        was_turning = static_cast<bool>(turn);
        was_touch = touch;
    }
    EXPECT_EQ(v.finished, 1);
    // Counted on the route as walked: the choice may have re-laid it.
    int turning = 0;
    for (const RouteJunction& j : route.junctions) turning += j.turn != 0 ? 1 : 0;
    ASSERT_GE(turning, 1);
    EXPECT_EQ(starts, turning);
    EXPECT_EQ(ends, turning);
    EXPECT_EQ(v.turns().turns_made, turning);
    EXPECT_EQ(touch_back, turning);  // on_turn_finished once per turn
    EXPECT_EQ(v.turns().leg, static_cast<int>(route.legs.size()) - 1);
    // The open junction waited 6 s and took the left-most street.
    ASSERT_EQ(v.taken.size(), 1u);
    EXPECT_EQ(v.taken[0].first, -1);
    EXPECT_EQ(v.taken[0].second, route.junctions[1].options[0]);
    EXPECT_EQ(route.junctions[1].out, route.junctions[1].options[0]);
}

TEST(DayTurns, SpeedCapsAndTheHeadLockBeforeATurningCorner) {
    VillageDay v(tee_village_json(), village_table({village_day_json(2)}));
    v.dir->start_day(1);
    const RouteJunction& j = v.route().junctions.at(0);
    ASSERT_NE(j.turn, 0);
    struct Case { double to_go; double speed; double want; };
    const Case cases[] = {{3.0, 1.2, 1.2}, {2.3, 1.2, 1.2}, {1.1, 1.2, 1.0}, {0.0, 1.2, 0.8},
                          {1.1, 0.5, 0.5}, {-0.5, 1.2, 1.2}};
    for (const Case& c : cases) {
        v.dir->distance = j.d - c.to_go;
        EXPECT_NEAR(v.turns().limit_speed(c.speed), c.want, 1e-9) << c.to_go << " m at " << c.speed;
    }
    v.dir->distance = j.d - 4.6;
    EXPECT_FALSE(v.turns().lean_locked());
    EXPECT_TRUE(v.dir->head_free());
    v.dir->distance = j.d - 4.4;
    EXPECT_TRUE(v.turns().lean_locked());
    EXPECT_FALSE(v.dir->head_free());
    // A started turn carries a slowed walker through the last 0.6 m at turning speed.
    v.dir->distance = j.d - 0.1;
    v.turns().step(0.01);
    ASSERT_TRUE(v.turns().get_turn());
    EXPECT_DOUBLE_EQ(v.turns().limit_speed(0.3), 0.8);
}

TEST(DayTurns, AStoppedWalkerHoldsTheFullAngleUntilTheCrossing) {
    VillageDay v(tee_village_json(), village_table({village_day_json(2)}));
    v.dir->start_day(1);
    const RouteJunction& j = v.route().junctions.at(0);
    v.dir->distance = j.d - 0.1;
    v.turns().step(0.01);
    for (int i = 0; i < 60; ++i) v.turns().step(1.0 / 60.0);
    const double angle = -j.turn * PI / 2.0;
    EXPECT_NEAR(v.dir->rig->get_rotation().y, angle, 1e-5);
    EXPECT_NEAR(v.dir->rig->turn_roll, 0.0, 1e-9);
    EXPECT_EQ(v.turns().leg, 0);
    const double before = v.turns().view_heading();
    v.dir->distance = j.d;
    v.turns().step(1.0 / 60.0);  // the crossing rebases and ends the turn at once
    EXPECT_EQ(v.turns().leg, 1);
    EXPECT_FALSE(v.turns().get_turn());
    EXPECT_NEAR(wrap(v.turns().view_heading() - before), 0.0, 1e-5);
    EXPECT_NEAR(v.dir->rig->get_position().z, -j.d, 1e-4);
}

TEST(DayTurns, CellsBeyondAnOpenChoiceArePending) {
    VillageDay v(lattice_village_json(), village_table({village_day_json(4)}));
    v.dir->start_day(1);
    const DayRoute& route = v.route();
    ASSERT_FALSE(route.junctions.at(1).options.empty());
    const double open_d = route.junctions[1].d;
    for (int64_t i = 0; i < 12; ++i) {
        const RouteChunkInfo info = v.turns().route_chunk(i);
        EXPECT_EQ(info.pending, 16.0 * i + 8.0 >= open_d) << "cell " << i;
    }
    // A cell in the middle of the second street shows a theme chunk of it.
    const RouteChunkInfo mid = v.turns().route_chunk(5);
    EXPECT_EQ(mid.theme, v.map.theme_of(route.legs[1].street));
    // Off village days every query is neutral.
    v.dir->start_zen();
    EXPECT_EQ(v.dir->get_route(), nullptr);
    EXPECT_TRUE(v.turns().route_chunk(5).is_empty());
    EXPECT_EQ(v.turns().next_junction(), -1);
    EXPECT_DOUBLE_EQ(v.turns().view_heading(), 0.0);
    EXPECT_DOUBLE_EQ(v.turns().limit_speed(1.2), 1.2);
    EXPECT_FALSE(v.turns().lean_locked());
}

TEST(DayTurns, AFourWayJunctionLaysTwoSideStripsAndHandsTheGrassOver) {
    VillageDay v(tee_village_json(true), village_table({village_day_json(2)}));
    v.dir->start_day(1);
    DayWorld* world = v.dir->day_world();
    ASSERT_NE(world, nullptr);
    GrassField* walked = world->get_grass();
    const RouteJunction j = v.route().junctions.at(0);
    constexpr double DT = 1.0 / 30.0;
    while (v.dir->distance < j.d - DayTurns::FIELD_AHEAD + 0.5) v.frame(DT);
    std::vector<std::string> strips = v.turns().strip_streets(0);
    std::sort(strips.begin(), strips.end());
    EXPECT_EQ(strips, (std::vector<std::string>{"east", "west"}));  // none for the straight arm
    for (const std::string& s : strips) {
        GrassField* f = v.turns().strip_field(0, s);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->is_visible());
        EXPECT_FLOAT_EQ(f->get_share(), 0.5f);
        // The square's rectangle reaches 0.4 m toward the street the walker comes from.
        const glm::vec4 y = f->get_yield();
        EXPECT_NEAR(y.z, 4.0f, 1e-4) << s;
        EXPECT_TRUE(std::abs(y.x + 3.6f) < 1e-4f || std::abs(y.x + 0.4f) < 1e-4f) << s;
    }
    EXPECT_NEAR(walked->get_cross_z(), -j.d, 1e-3);
    while (v.dir->distance < j.d + DayTurns::FIELD_AFTER + 0.5 && v.finished == 0) v.frame(DT);
    if (j.turn != 0) {
        EXPECT_NE(world->get_grass(), walked);  // the chosen strip is walked now
        EXPECT_FALSE(walked->is_visible());     // and the old field went 6 m past the corner
    } else {
        EXPECT_EQ(world->get_grass(), walked);
    }
    EXPECT_TRUE(v.turns().strip_streets(0).empty());
    EXPECT_FALSE(world->get_grass()->is_yield_on());
    EXPECT_GE(world->get_grass()->get_cross_z(), GrassField::NO_CROSS);
}

TEST(DayTurns, TheWalkRecordsStreetsAndPlacesOnStoryDaysOnly) {
    VillageDay v(tee_village_json(), village_table({village_day_json(2)}));
    v.dir->start_day(1);
    EXPECT_EQ(v.run->map_streets, (std::vector<std::string>{"home"}));
    EXPECT_TRUE(v.run->map_places.empty());  // leg 0 starts at home, not at a node
    constexpr double DT = 1.0 / 30.0;
    while (v.turns().leg < 1) v.frame(DT);
    const std::string out = v.route().junctions[0].out;
    EXPECT_EQ(v.run->map_streets, (std::vector<std::string>{"home", out}));
    EXPECT_EQ(v.run->map_places, (std::vector<std::string>{"node:j"}));
    EXPECT_EQ(v.dir->path_id, out);
}

TEST(DayTurns, ThingsAndFallingTopsCrossTheCornerIntoTheNewFrame) {
    VillageDay v(tee_village_json(), village_table({village_day_json(2)}));
    v.dir->start_day(1);
    const RouteJunction j = v.route().junctions.at(0);
    // A weed laid out 8 m into the next street, spawned while the first leg is walked.
    StretchItem item;
    item.type = "weed";
    item.kind = "nettle";
    item.d = j.d + 8.0;
    item.x = 0.3;
    Node3D* weed = v.dir->spawn_item(item);
    ASSERT_NE(weed, nullptr);
    const Handle<Node3D> kept(weed);
    // A falling top cut just before the corner, in the old frame, 1 m ahead.
    SeveredTops* tops = SeveredTops::get_for(&v.tree);
    Node3D* top = tops->add_child(std::make_unique<Node3D>("Top"));
    const glm::vec3 top_at(0.0f, 0.5f, static_cast<float>(-(j.d - 1.0)));
    top->set_position(top_at);
    const Transform3D m = v.route().rebase_xform(0, 1);
    constexpr double DT = 1.0 / 30.0;
    while (v.turns().leg < 1) v.frame(DT);
    ASSERT_TRUE(kept.get());
    const glm::vec3 p = kept->get_position();
    EXPECT_NEAR(p.x, 0.3f, 1e-3);
    EXPECT_NEAR(p.z, -(j.d + 8.0), 1e-3);
    const glm::vec3 moved = m.xform(top_at);
    EXPECT_NEAR(glm::length(top->get_position() - moved), 0.0f, 1e-3);
    EXPECT_GT(glm::length(moved - top_at), 1.0f);
}

TEST(DayTurns, WithoutAFreeFieldTheWalkedGrassFillsInAgainAfterTheTurn) {
    VillageDay v(tee_village_json(), village_table({village_day_json(2)}));
    v.dir->start_day(1);
    DayWorld* world = v.dir->day_world();
    ASSERT_NE(world, nullptr);
    while (world->take_field()) {
    }  // someone else holds the whole pool
    GrassField* walked = world->get_grass();
    constexpr double DT = 1.0 / 30.0;
    while (!v.turns().get_turn()) v.frame(DT);
    EXPECT_TRUE(v.turns().strip_streets(0).empty());
    v.frame(DT);
    EXPECT_LT(walked->get_share(), 1.0f);  // thinned for the turn
    for (int i = 0; i < 60; ++i) v.frame(DT);
    EXPECT_EQ(world->get_grass(), walked);
    EXPECT_FLOAT_EQ(walked->get_share(), 1.0f);
}

TEST(DayTurns, NoGrassGrowsOnTheRiverAtATurnOntoOrPastTheRiverStreet) {
    // Where the water lies: north of the bank street from 3.3 m, from past its dead end to the
    // far side of the junction square.
    const auto in_water = [](const glm::vec3& map) {
        return map.z < -3.3f && map.z > -80.0f && map.x > -130.0f && map.x < 7.9f;
    };
    constexpr double DT = 1.0 / 30.0;
    std::set<std::string> outs;
    for (int64_t seed = 1; seed <= 12 && outs.size() < 2; ++seed) {
        VillageDay v(river_tee_json(), village_table({village_day_json(2)}), seed);
        v.dir->start_day(1);
        DayWorld* world = v.dir->day_world();
        ASSERT_NE(world, nullptr);
        world->fit_view(1280, 720);  // a wide window's verge reaches past the shore
        const RouteJunction j = v.route().junctions.at(0);
        ASSERT_NE(j.turn, 0);
        outs.insert(j.out);
        // Every tuft's place in every field shown, against the water.
        const auto check = [&](const char* when) {
            const Transform3D to_map = v.turns().frame().affine_inverse();
            int wet = 0;
            for (GrassField* f : world->get_fields()) {
                if (!f->is_visible() || f->get_share() <= 0.0f) continue;
                const glm::vec2 area(f->get_blade_width(), f->patch_size.y);
                const glm::vec3 c = f->get_center();
                for (float x = -area.x / 2; x <= area.x / 2; x += 0.25f)
                    for (float z = -area.y / 2; z <= area.y / 2; z += 0.25f) {
                        const glm::vec3 at = f->get_pose().xform(glm::vec3(c.x + x, 0.0f, c.z + z));
                        if (!in_water(to_map.xform(at))) continue;
                        ++wet;
                        EXPECT_FALSE(f->is_dry_at(at)) << when << ", seed " << seed << ", out " << j.out << ", "
                                                       << f->get_name() << " at " << x << ", " << z;
                        if (f->is_dry_at(at)) return;
                    }
            }
            EXPECT_GT(wet, 0) << when;  // the strips do reach the river: the case is shown
        };
        while (v.dir->distance < j.d - DayTurns::FIELD_AHEAD + 0.5) v.frame(DT);
        check("strips laid");
        while (v.dir->distance < j.d + 3.0) v.frame(DT);
        check("past the corner");
        while (v.dir->distance < j.d + 12.0 && v.finished == 0) v.frame(DT);
        if (j.out == "bank") check("along the river");
    }
    EXPECT_EQ(outs, (std::set<std::string>{"bank", "east"}));
}
