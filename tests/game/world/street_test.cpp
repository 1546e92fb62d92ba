// Street on a straight day without a renderer: the ring around the walker, themes changing
// from the horizon, the build queue, variants, seeds and the shared builder pieces.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/world/street.h"

namespace {

// A composer that leaves one marker triangle per call and records the calls; its first draw
// must be the generator's first.
struct StubComposer {
    std::vector<std::pair<uint32_t, int>>* calls;
    void operator()(MeshKit& kit, Random& rng, int variant) const {
        calls->emplace_back(rng.next_u32(), variant);
        kit.tri({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, Street::C_RED, {0, 0, 1});
    }
};

std::set<int64_t> shown_indices(const Street& s) {
    std::set<int64_t> out;
    for (int i = 0; i < s.get_chunk_count(); ++i) out.insert(s.get_slot(i).index);
    return out;
}

std::string theme_of_slot_showing(const Street& s, int64_t index) {
    for (int i = 0; i < s.get_chunk_count(); ++i)
        if (s.get_slot(i).index == index) return s.get_slot(i).key.substr(0, s.get_slot(i).key.find(':'));
    return "";
}

std::set<int64_t> range(int64_t a, int64_t b) {
    std::set<int64_t> out;
    for (int64_t i = a; i <= b; ++i) out.insert(i);
    return out;
}

glm::vec3 in_chunk(int64_t index) { return {0.0f, 1.7f, -16.0f * static_cast<float>(index) - 3.0f}; }

TEST(Street, FreshStreetInTheTreeShowsTheStartTheme) {
    for (const char* start : {"dacha", "river", "bogus"}) {
        SCOPED_TRACE(start);
        SceneTree tree;
        auto owned = std::make_unique<Street>();
        owned->start_theme = start;
        Street* s = tree.get_root()->add_child(std::move(owned));
        EXPECT_TRUE(s->is_in_group("day_tint"));
        EXPECT_TRUE(s->is_in_group("day_night"));
        EXPECT_EQ(shown_indices(*s), range(-1, 6));
        const std::string want = std::string(start) == "river" ? "river" : "dacha";
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(s->get_slot(i).key.rfind(want + ":", 0), 0u) << s->get_slot(i).key;
            ASSERT_NE(s->get_slot_node(i), nullptr);
            EXPECT_EQ(s->get_slot_node(i)->get_name(), str_printf("Chunk%d", i));
            EXPECT_FLOAT_EQ(s->get_slot_node(i)->get_position().z, -16.0f * static_cast<float>(s->get_slot(i).index));
        }
        EXPECT_EQ(s->get_theme_at(-1.0f), want);
        EXPECT_NE(s->get_node("Ground"), nullptr);
        EXPECT_EQ(s->get_draw_count(), 9);
    }
}

TEST(Street, SetCenterReusesOnlyTheSlotThatFellBehind) {
    Street s;
    s.set_center(in_chunk(3));
    EXPECT_EQ(shown_indices(s), range(2, 9));
    std::vector<Street::Slot> before;
    for (int i = 0; i < 8; ++i) before.push_back(s.get_slot(i));
    s.set_center(in_chunk(4));
    EXPECT_EQ(shown_indices(s), range(3, 10));
    int changed = 0;
    for (int i = 0; i < 8; ++i) {
        if (s.get_slot(i).index == before[i].index) continue;
        ++changed;
        EXPECT_EQ(before[i].index, 2);
        EXPECT_EQ(s.get_slot(i).index, 10);
        EXPECT_EQ(i, 2);  // 10 mod 8
    }
    EXPECT_EQ(changed, 1);
    // A jump re-lays every slot; behind the origin the slots still follow the remainder rule.
    s.set_center(in_chunk(40));
    EXPECT_EQ(shown_indices(s), range(39, 46));
    s.set_center({0.0f, 0.0f, 40.0f});  // chunk -3
    EXPECT_EQ(shown_indices(s), range(-4, 3));
    EXPECT_EQ(s.get_slot(4).index, -4);
    EXPECT_FLOAT_EQ(s.get_node_as<Node3D>("Ground")->get_position().z, 48.0f);
}

TEST(Street, DeferredThemeArrivesFromTheHorizon) {
    Street s;
    std::vector<std::pair<uint32_t, int>> calls;
    s.set_composer("garages", StubComposer{&calls});
    s.set_composer("river", StubComposer{&calls});
    s.set_center(in_chunk(10));
    const std::set<std::string> before = [&] {
        std::set<std::string> keys;
        for (int i = 0; i < 8; ++i) keys.insert(s.get_slot(i).key);
        return keys;
    }();

    s.set_theme("garages");
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(before.count(s.get_slot(i).key));  // nothing in view changes
    EXPECT_EQ(s.get_theme_at(-16.0f * 16 - 1), "dacha");
    EXPECT_EQ(s.get_theme_at(-16.0f * 17 - 1), "garages");
    EXPECT_EQ(s.get_build_queue(),
              (std::vector<std::string>{"garages:0", "garages:1", "garages:2", "garages:3", "garages:4", "garages:5"}));

    // A newer request before the walker moves on replaces the garage mark, from 17 again.
    s.set_theme("river");
    ASSERT_EQ(s.get_theme_marks().size(), 2u);
    EXPECT_EQ(s.get_theme_marks().back(), (std::pair<int64_t, std::string>{17, "river"}));
    EXPECT_EQ(s.get_build_queue().size(), 12u);

    // The newest keys build first, one a frame: river 5 first.
    ASSERT_TRUE(s.process_build_queue());
    EXPECT_TRUE(s.is_cached("river:5"));
    EXPECT_FALSE(s.is_cached("river:4"));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.back().second, 5);
    // The composer's first draw is the generator's first: the path and the pole draw nothing.
    EXPECT_EQ(calls.back().first, Random(s.chunk_seed("river", 5)).next_u32());
    while (s.process_build_queue()) {
    }
    EXPECT_EQ(calls.size(), 12u);
    EXPECT_FALSE(s.process_build_queue());

    // The same theme again: no new mark; its missing meshes are still queued.
    Street t;
    t.set_center(in_chunk(0));
    t.set_theme("dacha");
    EXPECT_EQ(t.get_theme_marks().size(), 1u);
    EXPECT_EQ(t.get_build_queue().size(), 6u - [&] {
        size_t cached = 0;
        for (int v = 0; v < 6; ++v) cached += t.is_cached(Street::chunk_key("dacha", v));
        return cached;
    }());

    // Walking on: chunk 17 shows river once it comes into view.
    s.set_center(in_chunk(11));
    EXPECT_EQ(theme_of_slot_showing(s, 17), "river");
    EXPECT_EQ(theme_of_slot_showing(s, 16), "dacha");
}

TEST(Street, UnknownThemeIsRefusedWithOneWarning) {
    Street s;
    s.set_center(in_chunk(0));
    const auto marks = s.get_theme_marks();
    LogCapture log;
    s.set_theme("swamp");
    s.set_theme("swamp", true);
    EXPECT_EQ(log.count_containing("Street: unknown theme swamp"), 2);
    EXPECT_EQ(s.get_theme_marks(), marks);
    EXPECT_TRUE(s.get_build_queue().empty());
}

TEST(Street, ImmediateThemeChangesEverythingInView) {
    Street s;
    std::vector<std::pair<uint32_t, int>> calls;
    s.set_composer("construction", StubComposer{&calls});
    s.set_center(in_chunk(5));
    s.set_theme("construction", true);
    EXPECT_EQ(s.get_theme_marks().size(), 1u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s.get_slot(i).key.rfind("construction:", 0), 0u);
    EXPECT_TRUE(s.get_build_queue().empty());
    int triangles = 2;
    for (int i = 0; i < 8; ++i) triangles += s.get_cached_triangles(s.get_slot(i).key);
    EXPECT_EQ(s.get_triangle_count(), triangles);
    EXPECT_GT(triangles, 2 + 8 * 100);
}

TEST(Street, VariantsBumpOnlyAgainstThePreviousRawValue) {
    // Raw 3, 3, 4: the second is bumped to 4, the third stays 4.
    EXPECT_EQ(Street::bump_variant(3, 3), 4);
    EXPECT_EQ(Street::bump_variant(4, 3), 4);
    EXPECT_EQ(Street::bump_variant(5, 5), 0);
    Street s;
    for (int64_t i = -50; i < 200; ++i) {
        const int v = s._variant_of(i);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 6);
    }
    // Stable from run to run and per index only.
    Street other;
    other.set_theme("river", true);
    for (int64_t i = 0; i < 20; ++i) EXPECT_EQ(s._variant_of(i), other._variant_of(i));
    EXPECT_EQ(Street::chunk_key("garages", 3), "garages:3");
    EXPECT_NE(s.chunk_seed("dacha", 0), s.chunk_seed("dacha", 1));
    EXPECT_NE(s.chunk_seed("dacha", 0), s.chunk_seed("river", 0));
}

TEST(Street, SameKeyBuildsIdenticalMeshesAndOddThemesBuildAsDacha) {
    Street s;
    std::vector<std::pair<uint32_t, int>> calls;
    s.set_composer("dacha", StubComposer{&calls});
    MeshKit a, b, odd;
    s.build_chunk_kit("dacha", 2, a);
    s.build_chunk_kit("dacha", 2, b);
    EXPECT_EQ(a.data().positions, b.data().positions);
    EXPECT_EQ(a.data().normals, b.data().normals);
    EXPECT_EQ(a.data().colors, b.data().colors);
    EXPECT_EQ(a.data().uv0, b.data().uv0);
    EXPECT_EQ(calls[0], calls[1]);
    // A village street's own theme goes through the dacha composer under its own seed and key.
    s.build_chunk_kit("meadow", 2, odd);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].first, Random(s.chunk_seed("meadow", 2)).next_u32());
    s.prewarm("meadow");
    EXPECT_TRUE(s.is_cached("meadow:0"));
    EXPECT_TRUE(s.is_cached("meadow:5"));
}

TEST(Street, FootpathJoinsAtChunkEndsAndThePoleTagsItsLamp) {
    EXPECT_NEAR(Street::path_x(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(Street::path_x(-16.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(Street::path_x(-4.0f), -0.22f + 0.1f, 1e-5f);

    Street s;
    MeshKit path;
    s._footpath(path);
    EXPECT_EQ(path.triangle_count(), 16 * 6);
    EXPECT_EQ(path.flag, glm::vec2(0.0f));
    float min_z = 0.0f;
    for (size_t v = 0; v < path.data().positions.size(); ++v) {
        EXPECT_EQ(path.data().uv0[v], glm::vec2(Street::KIND_GROUND, 0.0f));
        EXPECT_GT(path.data().normals[v].y, 0.99f);
        min_z = std::fmin(min_z, path.data().positions[v].z);
    }
    EXPECT_FLOAT_EQ(min_z, -16.0f);
    // Soft edges: the outer corners carry the ground colour, the inner ones the dirt.
    for (size_t v = 0; v < path.data().positions.size(); ++v) {
        const glm::vec3& p = path.data().positions[v];
        const float off = std::fabs(p.x - Street::path_x(p.z));
        if (off > 0.7f) {
            EXPECT_EQ(path.data().colors[v], s.ground_color);
        }
        if (off < 0.5f) {
            EXPECT_EQ(path.data().colors[v], Street::C_DIRT);
        }
    }

    MeshKit pole;
    s._pole(pole);
    EXPECT_EQ(pole.flag, glm::vec2(0.0f));
    int lamp = 0;
    for (size_t v = 0; v < pole.data().positions.size(); ++v) {
        if (pole.data().uv0[v].x != Street::KIND_LAMP) continue;
        ++lamp;
        EXPECT_NEAR(pole.data().positions[v].x, 1.95f, 0.25f);
        EXPECT_NEAR(pole.data().positions[v].y, 5.82f, 0.1f);
    }
    EXPECT_EQ(lamp, 3 * (7 + 5 * (2 * 3 - 2)));  // disc of 7 and ball of 5 x 3
    // The wires end at both chunk ends at 5.86 m, where the next pole takes them on.
    int ends = 0;
    for (const glm::vec3& p : pole.data().positions)
        if (std::fabs(p.y - 5.86f) < 0.02f && (std::fabs(p.z) < 0.02f || std::fabs(p.z + 16.0f) < 0.02f)) ++ends;
    EXPECT_GT(ends, 0);
}

TEST(Street, FrameHelpersComposeOntoTheBase) {
    Street s;
    MeshKit k;
    s._at(k, {1, 0, -2}, Street::_face_road(1));
    EXPECT_TRUE(k.xf.origin == glm::vec3(1, 0, -2));
    // Facing the road from the right: local +z turns to −x.
    EXPECT_NEAR(k.xf.basis.xform({0, 0, 1}).x, -1.0f, 1e-6f);
    s.set_base(Transform3D(Basis(), {10, 0, 0}));
    s._at(k, {1, 0, -2});
    EXPECT_TRUE(k.xf.origin == glm::vec3(11, 0, -2));
    k.flag = {5, 0.3f};
    s._home(k);
    EXPECT_TRUE(k.xf.origin == glm::vec3(10, 0, 0));
    EXPECT_EQ(k.flag, glm::vec2(0.0f));

    Random rng(7);
    const Street::Color c = Street::_vary({0.5f, 0.99f, 0.2f, 0.3f}, rng);
    EXPECT_EQ(c.a, 1.0f);
    EXPECT_LE(c.g, 1.0f);
    EXPECT_NEAR(c.r / 0.5f, c.b / 0.2f, 1e-5f);
    EXPECT_EQ(Street::darkened({1, 0.5f, 0, 0.4f}, 0.2f), Street::Color(0.8f, 0.4f, 0.0f, 0.4f));
    EXPECT_EQ(Street::lightened({0, 0.5f, 1, 1}, 0.5f), Street::Color(0.5f, 0.75f, 1.0f, 1.0f));
}

TEST(Street, LightValuesAreKeptAndClamped) {
    Street s;
    s.set_night(1.7f);
    EXPECT_EQ(s.get_night(), 1.0f);
    s.set_night(-1.0f);
    EXPECT_EQ(s.get_night(), 0.0f);
}

}  // namespace
