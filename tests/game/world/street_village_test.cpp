// Street on a village day without a renderer: entering and leaving village mode, the pool of
// placed pieces, the route frame, the chunk key forms, the keys of a map street's chunks and
// the warm-up of every village mesh, on a small map of six nodes.
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/utf8.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/run/village_map.h"
#include "game/world/street.h"
#include "game/world/street_preview.h"
#include "game/world/walk_rig.h"

namespace {

OrderedDict street_json(const char* id, const char* from, const char* to, const char* theme) {
    return {{"id", id}, {"from", from}, {"to", to}, {"theme", theme}};
}

// Six nodes on a 96 m grid, every street five chunks long:
//   e(0,-192)
//      | north (river)
//   d(-96,-96) -west- b(0,-96) -gar- c(96,-96)
//                     | main            | cf
//                     a(0,0) ---side--- f(96,0)
VillageMap six_node_village() {
    OrderedDict nodes = {{"a", {{"x", 0}, {"y", 0}}},     {"b", {{"x", 0}, {"y", -96}}},
                         {"c", {{"x", 96}, {"y", -96}}},  {"d", {{"x", -96}, {"y", -96}}},
                         {"e", {{"x", 0}, {"y", -192}}},  {"f", {{"x", 96}, {"y", 0}}}};
    OrderedDict main = street_json("main", "a", "b", "dacha");
    main["name"] = "«Заря»";
    main["landmarks"] = {{"1", "home"}};
    OrderedDict west = street_json("west", "d", "b", "construction");
    west["landmarks"] = {{"2", "dk"}};
    OrderedDict side = street_json("side", "a", "f", "dacha");
    side["landmarks"] = {{"0", "crossing"}, {"3", "dk"}};
    OrderedDict streets = OrderedDict::array();
    for (const OrderedDict& s : {main, street_json("gar", "b", "c", "garages"), west,
                                 street_json("north", "b", "e", "river"), side, street_json("cf", "f", "c", "dacha")})
        streets.push_back(s);
    return VillageMap::from_json(
        {{"name", "Шесть"}, {"nodes", nodes}, {"streets", streets}, {"home", {{"street", "main"}, {"at", 24}}}});
}

// A composer that records what it was asked to build.
struct CountingComposer {
    std::string theme;
    std::map<std::string, int>* builds;
    void operator()(MeshKit& kit, Random&, int variant) const {
        ++(*builds)[Street::chunk_key(theme, variant)];
        kit.tri({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, Street::C_RED, {0, 0, 1});
    }
};

void count_builds(Street& s, std::map<std::string, int>& builds) {
    for (const std::string& theme : Street::THEMES()) s.set_composer(theme, CountingComposer{theme, &builds});
}

ChunkPlacement piece(const std::string& id, const std::string& key, float x) {
    return {id, key, Transform3D(Basis(), {x, 0.0f, 0.0f})};
}

bool near(const Transform3D& a, const Transform3D& b) { return a.is_equal_approx(b, 1e-4f); }

TEST(StreetVillage, PrewarmBuildsEveryKeyOfTheMapOnce) {
    const VillageMap map = six_node_village();
    ASSERT_EQ(map.node_ids.size(), 6u);
    Street s;
    std::map<std::string, int> builds;
    count_builds(s, builds);
    s.prewarm_village();  // no map yet: nothing
    EXPECT_TRUE(builds.empty());

    s.set_village(&map);
    s.prewarm_village();
    std::set<std::string> keys;
    for (const std::string& id : map.street_ids)
        for (int k = 0; k < map.chunk_count(id); ++k) keys.insert(s.edge_chunk_key(id, k));
    for (const std::string& node : map.node_ids) keys.insert("jn:" + node);
    int theme_keys = 0;
    for (const std::string& key : keys) {
        EXPECT_TRUE(s.is_cached(key)) << key;
        if (key.rfind("jn:", 0) != 0 && key.rfind("lm:", 0) != 0) {
            ++theme_keys;
            EXPECT_EQ(builds[key], 1) << key;
        }
    }
    EXPECT_TRUE(keys.count("lm:home") && keys.count("lm:dk") && keys.count("lm:crossing"));
    EXPECT_EQ(static_cast<int>(builds.size()), theme_keys);  // nothing built beyond the map's keys
    for (const std::string& node : map.node_ids) EXPECT_GT(s.get_cached_triangles("jn:" + node), 0) << node;

    const std::map<std::string, int> before = builds;
    s.prewarm_village();
    EXPECT_EQ(builds, before);
}

TEST(StreetVillage, ShowChunksPoolsPiecesByIdAndKey) {
    const VillageMap map = six_node_village();
    Street s;
    s.set_village(&map);
    const int children = s.get_child_count();

    s.show_chunks({piece("e:main:0", "dacha:1", 1), piece("e:main:1", "lm:home", 2), piece("j:b", "jn:b", 3),
                   piece("e:main:0", "dacha:2", 4)});  // a later entry replaces the earlier one
    EXPECT_EQ(s.shown_ids(), (std::vector<std::string>{"e:main:0", "e:main:1", "j:b"}));
    EXPECT_EQ(s.shown_entry("e:main:0").key, "dacha:2");
    EXPECT_FLOAT_EQ(s.shown_node("e:main:0")->get_transform().origin.x, 4.0f);
    EXPECT_EQ(s.get_child_count(), children + 3);
    for (int i = 0; i < 3; ++i) EXPECT_NE(s.get_node(str_printf("Village%d", i)), nullptr);
    EXPECT_EQ(s.shown_node("j:b")->get_mesh(), s.get_cached_mesh("jn:b"));
    EXPECT_EQ(s.get_draw_count(), 4);
    EXPECT_EQ(s.get_triangle_count(), 2 + s.get_cached_triangles("dacha:2") + s.get_cached_triangles("lm:home") +
                                          s.get_cached_triangles("jn:b"));

    // The same ids and keys again: nothing moves, even where the new entry says otherwise.
    MeshInstance3D* home = s.shown_node("e:main:1");
    s.show_chunks({piece("e:main:0", "dacha:2", 9), piece("e:main:1", "lm:home", 9), piece("j:b", "jn:b", 9)});
    EXPECT_EQ(s.get_child_count(), children + 3);
    EXPECT_EQ(s.shown_node("e:main:1"), home);
    EXPECT_FLOAT_EQ(home->get_transform().origin.x, 2.0f);

    // A dropped piece goes to the pool; a changed key hides its piece and takes the last spare,
    // which is that same object.
    MeshInstance3D* junction = s.shown_node("j:b");
    MeshInstance3D* first = s.shown_node("e:main:0");
    s.show_chunks({piece("e:main:0", "dacha:2", 4), piece("e:main:1", "lm:home", 2)});
    EXPECT_FALSE(junction->is_visible());
    EXPECT_EQ(s.get_spare_count(), 1);
    s.show_chunks({piece("e:main:0", "garages:3", 5), piece("e:main:1", "lm:home", 2)});
    EXPECT_EQ(s.shown_node("e:main:0"), first);
    EXPECT_EQ(first->get_mesh(), s.get_cached_mesh("garages:3"));
    EXPECT_FLOAT_EQ(first->get_transform().origin.x, 5.0f);
    EXPECT_TRUE(first->is_visible());
    EXPECT_EQ(s.get_spare_count(), 1);
    s.show_chunks({piece("e:main:0", "garages:3", 5), piece("e:main:1", "lm:home", 2), piece("j:a", "jn:a", 6)});
    EXPECT_EQ(s.shown_node("j:a"), junction);
    EXPECT_EQ(s.get_spare_count(), 0);
    EXPECT_EQ(s.get_child_count(), children + 3);

    // An empty list hides everything and keeps every object.
    s.show_chunks({});
    EXPECT_TRUE(s.shown_ids().empty());
    EXPECT_EQ(s.get_spare_count(), 3);
    EXPECT_EQ(s.get_child_count(), children + 3);
    EXPECT_FALSE(first->is_visible() || junction->is_visible() || home->is_visible());
    EXPECT_EQ(s.shown_node("e:main:0"), nullptr);
    EXPECT_TRUE(s.shown_entry("e:main:0").key.empty());
}

// A village day holds what is shown and what the route may show next, not the map: the soon
// keys are built one a frame, nearest first; a mesh neither shown nor soon is freed, and built
// again the same when the route comes back to it.
TEST(StreetVillage, TheRouteStreamsItsMeshesAndFreesWhatIsBehind) {
    const VillageMap map = six_node_village();
    Street s;
    std::map<std::string, int> builds;
    count_builds(s, builds);
    s.set_village(&map);
    s.show_chunks({piece("e:main:0", "dacha:1", 1), piece("j:b", "jn:b", 2)});
    const int junction_triangles = s.get_cached_triangles("jn:b");
    s.set_soon({"garages:3", "jn:c", "dacha:1"});
    EXPECT_EQ(builds.count("garages:3"), 0u) << "soon is not now";
    EXPECT_EQ(s.get_build_queue(), (std::vector<std::string>{"jn:c", "garages:3"})) << "nearest built first";
    ASSERT_TRUE(s.process_build_queue());
    EXPECT_TRUE(s.is_cached("garages:3"));
    EXPECT_FALSE(s.is_cached("jn:c"));
    ASSERT_TRUE(s.process_build_queue());
    EXPECT_TRUE(s.is_cached("jn:c"));
    EXPECT_EQ(s.get_cached_count(), 4);

    // On past the junction: what is behind goes, what was built ahead is shown without a build.
    s.show_chunks({piece("e:gar:0", "garages:3", 3), piece("j:c", "jn:c", 4)});
    s.set_soon({"jn:b"});
    EXPECT_EQ(builds["garages:3"], 1);
    EXPECT_FALSE(s.is_cached("dacha:1"));
    EXPECT_TRUE(s.is_cached("jn:b")) << "still soon: kept";
    s.set_soon({});
    EXPECT_FALSE(s.is_cached("jn:b"));
    EXPECT_EQ(s.get_cached_count(), 2);
    EXPECT_TRUE(s.get_build_queue().empty());

    // Back again: built anew, the same.
    s.show_chunks({piece("j:b", "jn:b", 2), piece("e:main:0", "dacha:1", 1)});
    EXPECT_EQ(s.get_cached_triangles("jn:b"), junction_triangles);
    EXPECT_EQ(builds["dacha:1"], 2);

    // Out of village mode nothing is freed: the straight street's ring keeps its meshes.
    s.set_village(nullptr);
    const int straight = s.get_cached_count();
    s.set_soon({});
    EXPECT_EQ(s.get_cached_count(), straight);
}

TEST(StreetVillage, FrameMovesEveryPieceAndGivesTheMapsInverse) {
    const VillageMap map = six_node_village();
    Street s;
    s.set_village(&map);
    const std::vector<StreetChunk> chunks = map.street_chunks("gar");
    std::vector<ChunkPlacement> list;
    for (const StreetChunk& c : chunks) list.push_back({c.id, s.edge_chunk_key("gar", c.k), c.xform});
    list.push_back({"j:b", "jn:b", map.junction_xform("b")});
    s.show_chunks(list);

    const Transform3D frame(Basis(glm::vec3(0, 1, 0), 1.2f), {30.0f, 0.0f, -70.0f});
    s.set_frame(frame);
    EXPECT_TRUE(near(s.get_frame(), frame));
    EXPECT_TRUE(near(s.get_to_map() * frame, Transform3D()));
    for (const ChunkPlacement& p : list) EXPECT_TRUE(near(s.shown_node(p.id)->get_transform(), frame * p.map)) << p.id;
    // A piece shown later stands in the frame too.
    const ChunkPlacement late{"j:c", "jn:c", map.junction_xform("c")};
    list.push_back(late);
    s.show_chunks(list);
    EXPECT_TRUE(near(s.shown_node("j:c")->get_transform(), frame * late.map));
    // The junction's chunk-local (0, 0, −8) is the node in the world.
    const MapPoint b = map.node_pos("b");
    const glm::vec3 node_world = frame.xform({static_cast<float>(b.x), 0.0f, static_cast<float>(b.y)});
    EXPECT_LT(glm::length(s.shown_node("j:b")->get_transform().xform({0, 0, -8}) - node_world), 1e-3f);
}

TEST(StreetVillage, VillageModeAndBackToTheStraightStreet) {
    const VillageMap map = six_node_village();
    LogCapture log;
    Street s;
    s.set_center({0.0f, 0.0f, -16.0f * 10 - 3});
    s.set_theme("garages");
    const auto marks = s.get_theme_marks();
    s.set_village(&map);
    EXPECT_TRUE(s.is_village());
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(s.get_slot_node(i)->is_visible());

    // The map decides themes; the ground only follows the walker, snapped to whole chunks.
    s.set_theme("river", true);
    s.set_theme("bogus");
    EXPECT_EQ(s.get_theme_marks(), marks);
    EXPECT_EQ(log.warnings(), (std::vector<std::string>{"Street: unknown theme bogus"}));
    s.set_center({21.0f, 1.7f, -250.0f});
    EXPECT_EQ(s.get_center_index(), 10);
    EXPECT_EQ(s.get_node_as<Node3D>("Ground")->get_position(), glm::vec3(16.0f, 0.0f, -256.0f));

    // Providers answer only in village mode.
    EXPECT_EQ(s.get_theme_at(-20.0f), "dacha");  // no provider yet: the marks
    EXPECT_TRUE(s.route_chunk(3).is_empty());
    s.theme_provider = [](double d) { return d > 100.0 ? "river" : "construction"; };
    s.chunk_provider = [](int64_t index) {
        RouteChunkInfo info;
        info.theme = "garages";
        info.variant = static_cast<int>(index % 6);
        return info;
    };
    EXPECT_EQ(s.get_theme_at(-150.0f), "river");
    EXPECT_EQ(s.get_theme_at(-20.0f), "construction");
    EXPECT_EQ(s.route_chunk(8).variant, 2);

    s.show_chunks({piece("e:gar:0", "garages:0", 1), piece("j:b", "jn:b", 2)});
    s.set_frame(Transform3D(Basis(), {5.0f, 0.0f, 5.0f}));
    s.set_village(nullptr);
    EXPECT_FALSE(s.is_village());
    EXPECT_TRUE(s.shown_ids().empty());
    EXPECT_EQ(s.get_spare_count(), 2);
    EXPECT_TRUE(near(s.get_frame(), Transform3D()));
    EXPECT_TRUE(near(s.get_to_map(), Transform3D()));
    std::set<int64_t> indices;
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(s.get_slot_node(i)->is_visible());
        indices.insert(s.get_slot(i).index);
    }
    EXPECT_EQ(indices, (std::set<int64_t>{-1, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(s.get_theme_marks(), marks);
    EXPECT_EQ(s.get_node_as<Node3D>("Ground")->get_position(), glm::vec3(0.0f));
    EXPECT_TRUE(s.route_chunk(8).is_empty());
    EXPECT_EQ(s.get_theme_at(-150.0f), "dacha");
}

TEST(StreetVillage, EdgeKeysLandmarksAndTheFarVariantRule) {
    const VillageMap map = six_node_village();
    Street s;
    s.set_village(&map);
    EXPECT_EQ(s.edge_chunk_key("west", 2), "lm:dk");
    EXPECT_EQ(s.edge_chunk_key("side", 0), "lm:crossing");
    for (int k : {0, 1, 3, 4}) EXPECT_EQ(s.edge_chunk_key("west", k).rfind("construction:", 0), 0u) << k;
    EXPECT_EQ(s.edge_chunk_key("gar", 2), Street::chunk_key("garages", s.edge_variant("gar", 2)));

    // Garage streets of five chunks: variant 1 (its block of flats reaches past the chunk's ends)
    // never stands on the first or the last chunk, where a 1 becomes a 3; inside it may.
    OrderedDict nodes = OrderedDict::object();
    OrderedDict streets = OrderedDict::array();
    for (int i = 0; i < 60; ++i) {
        nodes["p" + std::to_string(i)] = {{"x", 200 * i}, {"y", 0}};
        nodes["q" + std::to_string(i)] = {{"x", 200 * i}, {"y", 96}};
        for (const char* theme : {"garages", "dacha"})
            streets.push_back(street_json((std::string(theme) + std::to_string(i)).c_str(),
                                          ("p" + std::to_string(i)).c_str(), ("q" + std::to_string(i)).c_str(), theme));
    }
    const VillageMap rows = VillageMap::from_json({{"nodes", nodes}, {"streets", streets}});
    s.set_village(&rows);
    std::map<int, int> ends, middles, dacha_ends;
    for (int i = 0; i < 60; ++i) {
        const std::string g = "garages" + std::to_string(i), d = "dacha" + std::to_string(i);
        ASSERT_EQ(rows.chunk_count(g), 5);
        for (int k : {0, 4}) {
            ++ends[s.edge_variant(g, k)];
            ++dacha_ends[s.edge_variant(d, k)];
        }
        for (int k : {1, 2, 3}) ++middles[s.edge_variant(g, k)];
    }
    EXPECT_EQ(ends[1], 0);
    EXPECT_GT(ends[3], ends[0]);  // the ends take the moved-on ones as well as their own
    EXPECT_GT(middles[1], 0);
    EXPECT_GT(dacha_ends[1], 0);  // the rule belongs to the garages alone
}

TEST(StreetVillage, MeshForKeyReadsTheThreeForms) {
    const VillageMap map = six_node_village();
    Street s;
    std::map<std::string, int> builds;
    count_builds(s, builds);
    struct Case {
        std::string key;
        std::string cached_as;
        std::string built;  // the composer key it runs, "" for landmarks and junctions
    };
    const Case cases[] = {
        {"garages", "garages:0", "garages:0"},     {"garages:3:extra", "garages:3", "garages:3"},
        {"park:2", "park:2", "dacha:2"},           {"lm:dk", "lm:dk", ""},
        {"lm:pond", "lm:pond", ""},                {"jn:b", "jn:b", ""},
    };
    s.set_village(&map);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        builds.clear();
        s.mesh_for_key(c.key);
        EXPECT_TRUE(s.is_cached(c.cached_as));
        EXPECT_GT(s.get_cached_triangles(c.cached_as), 0);
        if (c.built.empty()) {
            EXPECT_TRUE(builds.empty());
        } else {
            EXPECT_EQ(builds, (std::map<std::string, int>{{c.built, 1}}));
        }
    }
}

// A junction asked for before the map is there is not kept bare for the run.
TEST(StreetVillage, JunctionBeforeTheMapIsBuiltOnceTheMapIsThere) {
    const VillageMap map = six_node_village();
    Street s;
    s.mesh_for_key("jn:b");
    EXPECT_FALSE(s.is_cached("jn:b"));
    s.set_village(&map);
    s.mesh_for_key("jn:b");
    EXPECT_TRUE(s.is_cached("jn:b"));
    EXPECT_GT(s.get_cached_triangles("jn:b"), 100);
    EXPECT_EQ(s.get_base(), Transform3D());
}

// The preview stands the walker before a junction of the shipped map, the junction ahead on
// his walk line and every street leaving it laid out.
TEST(StreetVillage, PreviewStandsBeforeAJunctionOfTheShippedMap) {
    const VillageMap& shipped = VillageMap::shared();
    ASSERT_TRUE(shipped.has_node("ploshchad"));
    // Every letter of every plate has a glyph: only spaces leave gaps.
    for (const std::string& id : shipped.street_ids) {
        const std::string label = Street::plate_label(shipped.name_of(id));
        size_t pos = 0;
        while (pos < label.size()) {
            const char32_t cp = utf8::next(label, pos);
            EXPECT_TRUE(cp == U' ' || MeshKit::glyph(cp)) << label;
        }
    }

    struct Case {
        std::vector<std::string> args;
        bool village;
        float node_ahead_m;
        int warnings;
    };
    const Case cases[] = {
        {{"--street-preview", "--village", "ploshchad"}, true, 8.0f, 0},
        {{"--street-preview", "--village", "ploshchad", "--arm", "e", "--stand", "20"}, true, 20.0f, 0},
        {{"--street-preview", "--village", "ploshchad", "--stand", "far"}, true, 8.0f, 1},
        {{"--street-preview", "--village", "nowhere"}, false, 0.0f, 1},
        {{"--street-preview", "--village"}, false, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        LogCapture log;
        SceneTree tree;
        StreetPreview* preview = tree.get_root()->add_child(StreetPreview::from_args(c.args));
        tree.process_frame(1.0 / 60.0);
        Street* street = preview->get_street();
        ASSERT_NE(street, nullptr);
        EXPECT_EQ(log.count_containing("StreetPreview"), c.warnings);
        EXPECT_EQ(street->is_village(), c.village);
        if (!c.village) continue;
        MeshInstance3D* junction = street->shown_node("j:ploshchad");
        ASSERT_NE(junction, nullptr);
        const glm::vec3 node = junction->get_transform().xform({0.0f, 0.0f, -8.0f});
        EXPECT_LT(glm::length(node - glm::vec3(0.0f, 0.0f, -c.node_ahead_m)), 1e-3f);
        EXPECT_EQ(preview->get_walker()->get_position().z, 0.0f);
        // Lenina and Shkolnaya's first block end within six chunks, so their far junctions show
        // too; Sadovaya is eight chunks long and shows the six nearest.
        for (const char* id : {"e:lenina:0", "e:lenina:1", "j:lenina_mira", "e:sadovaya:7", "e:sadovaya:2",
                               "e:shkolnaya:1", "j:shkolnaya_mid", "e:tsentralnaya:0"})
            EXPECT_NE(street->shown_node(id), nullptr) << id;
        EXPECT_EQ(street->shown_node("e:sadovaya:1"), nullptr);
    }
}

}  // namespace
