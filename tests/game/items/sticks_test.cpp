// The stick catalogue.
#include <gtest/gtest.h>

#include <cmath>

#include "game/items/sticks.h"

// Checks the stick catalogue through Sticks' static functions: lookup by id with a default, the
// step from a share to a pierce count, and the stub derived from a whole stick. Stats come back as
// values the caller may change, and stub_of builds on what get_stats returned.
TEST(Sticks, TableOrderAndUnknownIds) {
    EXPECT_EQ(Sticks::ids(), (std::vector<std::string>{"hazel_switch", "wooden_sword", "ski_pole", "stick_gun"}));
    EXPECT_TRUE(Sticks::has("stick_gun"));
    EXPECT_FALSE(Sticks::has("oar"));

    // An unknown id gets the hazel switch's stats. Editing them, the soft_kinds list included,
    // must not reach the table, which the second lookup proves.
    StickStats oar = Sticks::get_stats("oar");
    EXPECT_EQ(oar.id, "hazel_switch");
    oar.power = 99.0;
    oar.soft_kinds->push_back("reed");
    const StickStats hazel = Sticks::get_stats("hazel_switch");
    EXPECT_DOUBLE_EQ(hazel.power, 1.0);
    EXPECT_EQ(hazel.soft_kinds, (std::vector<std::string>{"grass_tuft", "nettle"}));

    EXPECT_EQ(Sticks::name_of("ski_pole"), "Лыжная палка");
    EXPECT_EQ(Sticks::name_of("oar"), "Палка");
    EXPECT_EQ(Sticks::get_stats("stick_gun").blurb, "С прикладом. С ней Серёга говорит «пиу-пиу».");
    for (const std::string& id : Sticks::ids()) {
        const StickStats s = Sticks::get_stats(id);
        EXPECT_FALSE(s.blurb.empty()) << id;
        EXPECT_FALSE(s.where.empty()) << id;
        EXPECT_DOUBLE_EQ(s.near, 0.6) << id;
    }
}

TEST(Sticks, PierceForShares) {
    // Results stay within 1 to 4, with shares outside 0 to 1 treated as the nearest end. NaN must
    // be caught before any conversion to int, which would be undefined.
    const std::pair<double, int> cases[] = {{0.0, 1}, {0.5, 3}, {0.83, 3}, {0.89, 4}, {2.0, 4}, {-1.0, 1}, {NAN, 1}};
    for (auto [share, pierce] : cases) EXPECT_EQ(Sticks::pierce_for(share), pierce) << share;
}

TEST(Sticks, StubsOfEveryStick) {
    struct Case { const char* id; double reach; double power; int durability; };
    // The hazel switch's whole power of 1.0 drops to 0.5 as a stub.
    const Case cases[] = {{"hazel_switch", 1.08, 0.5, 2}, {"wooden_sword", 1.14, 0.65, 3},
                          {"ski_pole", 1.26, 0.8, 4},     {"stick_gun", 1.08, 0.6, 3}};
    for (const Case& c : cases) {
        const StickStats whole = Sticks::get_stats(c.id);
        const StickStats stub = Sticks::stub_of(whole);
        EXPECT_TRUE(stub.is_stub) << c.id;
        EXPECT_DOUBLE_EQ(stub.reach, c.reach) << c.id;
        EXPECT_DOUBLE_EQ(stub.power, c.power) << c.id;
        EXPECT_EQ(stub.wind_up_m, 0.0) << c.id;
        EXPECT_EQ(stub.durability, c.durability) << c.id;
        EXPECT_EQ(stub.flex, whole.flex) << c.id;
        EXPECT_EQ(stub.name_ru, whole.name_ru) << c.id;
        // The argument itself stays whole; only the returned copy is a stub.
        EXPECT_FALSE(whole.is_stub);
    }
}
