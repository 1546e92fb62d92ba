// The village graph: reading the file defensively, directions, chunks and frames.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "game/run/village_map.h"
#include "tests/game/run/village_fixture.h"

namespace {

// The name given here is the one warnings cite, so BadInputWarnsAndFallsBack can expect
// "test.json" in its text.
VillageMap map_of(const char* json) {
    return VillageMap::from_text(json, "test.json");
}

}  // namespace

TEST(VillageMap, ChunkCountsAndDirectionsFollowTheStreetGeometry) {
    // The far end (x1, y1) of a street from (0, 0), with the chunk count and grid direction it
    // must give; y grows southward.
    struct Case {
        double x1, y1;
        int chunks;
        GridDir dir;
    };
    // The counts fit 16 m chunks with 8 m kept free at each end, a half chunk rounding up. 24 m
    // leaves 8 m, half a chunk, and gives 1; 72 m leaves 56 m, 3.5 chunks, and gives 4; 16 m
    // leaves nothing. The last two rows bracket the axis tolerance: 0.4 m of sideways drift still
    // counts as east, 0.6 m makes the direction diagonal.
    const Case cases[] = {
        {16, 0, 0, VillageMap::EAST},   {24, 0, 1, VillageMap::EAST},  {48, 0, 2, VillageMap::EAST},
        {0, 72, 4, VillageMap::SOUTH},  {0, -80, 4, VillageMap::NORTH}, {30, 0.4, 1, VillageMap::EAST},
        {30, 0.6, 1, GridDir{1, 1}},
    };
    for (const Case& c : cases) {
        OrderedDict j = {{"nodes", {{"a", {{"x", 0}, {"y", 0}}}, {"b", {{"x", c.x1}, {"y", c.y1}}}}},
                         {"streets", {{{"id", "s"}, {"from", "a"}, {"to", "b"}}}}};
        // These maps have a street but no home, which brings a warning (see
        // BadInputWarnsAndFallsBack); it is captured and not checked here.
        LogCapture log;
        const VillageMap m = VillageMap::from_json(j);
        EXPECT_EQ(m.chunk_count("s"), c.chunks) << c.x1 << "," << c.y1;
        EXPECT_EQ(m.street("s").dir, c.dir) << c.x1 << "," << c.y1;
    }
}

TEST(VillageMap, TurnsAndYawsOfGridDirections) {
    // Turns count quarter turns clockwise from the first direction to the second: right is 1, left
    // is -1, back is 2, straight on is 0.
    EXPECT_EQ(VillageMap::turn_of(VillageMap::NORTH, VillageMap::EAST), 1);
    EXPECT_EQ(VillageMap::turn_of(VillageMap::NORTH, VillageMap::WEST), -1);
    EXPECT_EQ(VillageMap::turn_of(VillageMap::EAST, VillageMap::WEST), 2);
    EXPECT_EQ(VillageMap::turn_of(VillageMap::SOUTH, VillageMap::SOUTH), 0);
    EXPECT_NEAR(VillageMap::yaw_of(VillageMap::NORTH), 0.0, 1e-12);
    // Forward is -z, so a turn to the right, toward +x, is a negative yaw.
    EXPECT_NEAR(VillageMap::yaw_of(VillageMap::EAST), -M_PI / 2, 1e-12);
    // Compared exactly because -M_PI would face the same way: the half turn must come out
    // positive.
    EXPECT_EQ(VillageMap::yaw_of(VillageMap::SOUTH), M_PI);
    EXPECT_NEAR(VillageMap::yaw_of(VillageMap::WEST), M_PI / 2, 1e-12);
    for (GridDir d : VillageMap::DIRS) EXPECT_EQ(VillageMap::dir_from_key(VillageMap::dir_key(d)), d);
}

TEST(VillageMap, QueriesOnAStreetAndItsEnds) {
    // ac and ac2 join the same two nodes, to test arms that share a direction. The street ab has
    // no name or theme and so shows the defaults, and the place "lost" names a street that does
    // not exist.
    const VillageMap m = map_of(R"({
      "nodes": {"a": {"x": 0, "y": 0}, "b": {"x": 48, "y": 0}, "c": {"x": 0, "y": -48, "name": "Пруд"}},
      "streets": [{"id": "ab", "from": "a", "to": "b", "meet": ["kiosk"], "landmarks": {"1": "dk"}},
                  {"id": "ac", "from": "a", "to": "c", "name": "ул. Мира", "theme": "river"},
                  {"id": "ac2", "from": "a", "to": "c", "way": "river"}],
      "home": {"street": "ab", "at": 24},
      "places": [{"id": "p", "street": "ab", "at": 10, "icon": "kiosk"}, {"id": "lost", "street": "zz"}]})");
    EXPECT_TRUE(m.walk_problem().empty());
    // The street runs east from a to b, so seen from its far end it is reversed.
    EXPECT_EQ(m.dir_from("ab", "b"), VillageMap::WEST);
    EXPECT_EQ(m.other_end("ab", "b"), "a");
    EXPECT_EQ(m.name_of("ab"), "ab");
    EXPECT_EQ(m.name_of("ac"), "ул. Мира");
    EXPECT_EQ(m.theme_of("ab"), "dacha");
    EXPECT_EQ(m.way_of("ac2"), "river");
    // The JSON key "1" is text; the map holds it as the number 1.
    EXPECT_EQ(m.street("ab").landmarks.at(1), "dk");
    // ab lists a kiosk under "meet" and also has a place with a kiosk icon, yet it appears once.
    EXPECT_EQ(m.streets_with("kiosk"), std::vector<std::string>{"ab"});
    // Two streets leave a northward: arms keep the later, streets_at lists both.
    EXPECT_EQ(m.arms_of("a").get("n"), "ac2");
    // Arms come in file order (east, then north), the replaced one in its first place.
    const MapArms arms = m.arms_of("a");
    ASSERT_EQ(arms.size(), 2u);
    EXPECT_EQ(arms.entries[0], (std::pair<std::string, std::string>{"e", "ab"}));
    EXPECT_EQ(arms.entries[1], (std::pair<std::string, std::string>{"n", "ac2"}));
    EXPECT_EQ(m.arms_of("b").entries, (std::vector<std::pair<std::string, std::string>>{{"w", "ab"}}));
    EXPECT_TRUE(m.arms_of("zz").empty());
    // A direction without an arm gives an empty string, so callers can ask for any of the four.
    EXPECT_EQ(arms.get("s"), "");
    EXPECT_EQ(m.streets_at("a").size(), 3u);
    EXPECT_EQ(m.home_pos(), MapPoint(24, 0));
    // Only "p" remains: a place on an unknown street is dropped, not kept with a made-up position.
    ASSERT_EQ(m.place_ids, std::vector<std::string>{"p"});
    EXPECT_EQ(m.places.at("p").pos, MapPoint(10, 0));
    EXPECT_TRUE(m.all_connected());
    const std::vector<StreetChunk> chunks = m.street_chunks("ab");
    ASSERT_EQ(chunks.size(), 2u);
    // Chunk ids join their parts with ':', a character that node ids may not hold.
    EXPECT_EQ(chunks[1].id, "e:ab:1");
    // The first chunk starts 8 m from the node and each is 16 m long, so the second starts at 8 +
    // 16 = 24 m.
    EXPECT_EQ(chunks[1].origin, MapPoint(24, 0));
    // Neutral answers for what the map lacks.
    EXPECT_EQ(m.length_of("zz"), 0.0);
    EXPECT_EQ(m.node_pos("zz"), MapPoint(0, 0));
    EXPECT_EQ(m.name_of("zz"), "zz");
    EXPECT_EQ(m.way_of("zz"), "houses");
}

TEST(VillageMap, JunctionAndChunkFramesPlaceTheSquareOnTheNode) {
    const VillageMap m = map_of(R"({"nodes": {"j": {"x": 100, "y": 40}}})");
    // Map y becomes world z. The frame starts 8 m south of the node, at z = 40 + 8 = 48, and its
    // 16 m run north to z = 32, which leaves the node in the middle.
    const Transform3D t = m.junction_xform("j");
    const glm::vec3 start = t.xform(glm::vec3(0, 0, 0));
    EXPECT_NEAR(start.x, 100.0f, 1e-4f);
    EXPECT_NEAR(start.z, 48.0f, 1e-4f);
    const glm::vec3 ahead = t.xform(glm::vec3(0, 0, -16));  // the chunk's forward is -z
    EXPECT_NEAR(ahead.z, 32.0f, 1e-4f);
    // An eastward chunk's local forward runs along +x in the world.
    const Transform3D east = VillageMap::chunk_xform({0, 0}, VillageMap::EAST);
    const glm::vec3 e = east.xform(glm::vec3(0, 0, -16));
    EXPECT_NEAR(e.x, 16.0f, 1e-4f);
    EXPECT_NEAR(e.z, 0.0f, 1e-4f);
}

TEST(VillageMap, BadInputWarnsAndFallsBack) {
    struct Case {
        const char* json;
        const char* warning;  // empty: no warning
        bool empty;
        bool walkable;
    };
    // A missing coordinate reads as 0, so node a lies at the origin. A street with a bad end is
    // dropped and the rest stay, while a diagonal street is kept but makes the map unwalkable.
    // Emptiness goes by streets, not nodes: refusing "a:1" also costs ab its end, so that map is
    // empty although b is sound.
    const Case cases[] = {
        {R"([1, 2])", "VillageMap: test.json is not a JSON object", true, false},
        {R"({"nodes": {"a": {}, "b": {"x": 48}},
             "streets": [{"id": "x", "from": "a", "to": "nowhere"}, {"id": "ab", "from": "a", "to": "b"}],
             "home": {"street": "ab", "at": 24}})",
         "VillageMap: street x has an unknown end", false, true},
        {R"({"nodes": {"a": {}, "b": {"x": 48, "y": 48}}, "streets": [{"id": "ab", "from": "a", "to": "b"}],
             "home": {"street": "ab"}})",
         "VillageMap: street ab is not axis-aligned", false, false},
        {R"({"nodes": {"a": {}, "b": {"x": 48}}, "streets": [{"id": "ab", "from": "a", "to": "b"}]})",
         "VillageMap: the home street", false, false},
        {R"({"nodes": {"a:1": {}, "b": {"x": 48}}, "streets": [{"id": "ab", "from": "a:1", "to": "b"}]})",
         "VillageMap: node id a:1 holds ':'", true, false},
        {R"({"nodes": {"a": {}}, "places": [{"id": "p", "street": "none"}]})", "", true, false},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so one case's warnings cannot satisfy the next.
        LogCapture log;
        const VillageMap m = map_of(c.json);
        if (*c.warning) {
            // At least one, not exactly one, as a single fault may set off further warnings.
            EXPECT_GE(log.count_containing(c.warning), 1) << c.json;
        } else {
            EXPECT_TRUE(log.warnings().empty()) << c.json;
        }
        EXPECT_EQ(m.is_empty(), c.empty) << c.json;
        EXPECT_EQ(m.walk_problem().empty(), c.walkable) << c.json;
    }
    LogCapture log;
    const VillageMap missing = VillageMap::load_map("data/no_such_village.json");
    EXPECT_TRUE(missing.is_empty());
    EXPECT_EQ(log.count_containing("VillageMap: no map at data/no_such_village.json"), 1);
}

TEST(VillageMap, ShippedVillageIsAWalkableGrid) {
    const VillageMap& m = VillageMap::shared();
    ASSERT_FALSE(m.is_empty());
    EXPECT_TRUE(m.walk_problem().empty()) << m.walk_problem();
    EXPECT_TRUE(m.all_connected());
    // Repeated calls must return the same object, not an equal copy.
    EXPECT_EQ(&m, &VillageMap::shared());
    // The building site's last arm in file order is the garages' street, not a construction one.
    const MapArms stroika = m.arms_of("stroika");
    // Must stop the test here, because back() on an empty list below is undefined.
    ASSERT_FALSE(stroika.empty());
    EXPECT_EQ(m.theme_of(stroika.entries.back().second), "garages");
}
