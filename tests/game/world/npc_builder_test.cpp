// NpcBuilder: model node tags to vertex codes, named points through parents, mirroring and
// its winding, the index rule of the merger, the per-kind-and-side cache, unknown kinds and
// missing models, and the settings' props (lamps, pickets, boards, signs that never mirror).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/glb_model.h"
#include "engine/resources/resources.h"
#include "game/world/mesh_kit.h"
#include "game/world/npc_builder.h"
#include "tests/support/glb_writer.h"
#include "tests/support/test_support.h"

namespace {

using B = NpcBuilder;

ModelData write_and_load(const TempDir& dir, const std::vector<GlbTestNode>& nodes) {
    const std::string path = dir.str() + "/fixture.glb";
    EXPECT_TRUE(write_test_glb(path, nodes));
    return load_glb_file(path);
}

GlbTestNode box_node(const std::string& name, int parent = -1, glm::vec3 at = glm::vec3(0.0f),
                     std::optional<glm::vec2> uv = std::nullopt) {
    GlbTestNode n;
    n.name = name;
    n.parent = parent;
    n.translation = at;
    n.has_box = true;
    n.box_size = {0.2f, 0.2f, 0.2f};
    n.uv = uv;
    return n;
}

// A small person: a body, a head moved up, two points (the hand inside a moved group).
std::vector<GlbTestNode> person_fixture() {
    GlbTestNode group;
    group.name = "group";
    group.translation = {0.1f, 0.0f, 0.0f};
    GlbTestNode hand;
    hand.name = "h__pt__hand";
    hand.parent = 2;
    hand.translation = {0.3f, 1.0f, 0.2f};
    GlbTestNode shoulder;
    shoulder.name = "s__pt__shoulder";
    shoulder.translation = {0.25f, 1.3f, 0.0f};
    return {box_node("torso__body__cloth", -1, {0.3f, 1.0f, 0.0f}),
            box_node("head__head__skin", -1, {0.3f, 1.5f, 0.05f}, glm::vec2(0.0f, 0.6f)), group, hand, shoulder};
}

class NpcBuilderFiles : public ::testing::Test {
protected:
    void SetUp() override {
        saved_root_ = Resources::get().get_root();
        std::filesystem::create_directories(dir_.path() / "models");
        B::clear_cache_for_testing();
    }
    void TearDown() override {
        B::clear_cache_for_testing();
        Resources::set_default_root(saved_root_);
    }
    void use_root() { Resources::set_default_root(dir_.str()); }
    TempDir dir_;
    std::string saved_root_;
};

}  // namespace

TEST(NpcBuilder, NodeTagsGiveKindCodesPartsAndWeights) {
    struct Case {
        const char* name;
        std::optional<glm::vec2> uv;
        int triangles;
        float kind, number, part, weight;
    };
    const Case cases[] = {
        {"two__fields", glm::vec2(0.0f, 1.0f), 0, 0, 0, 0, 0},
        {"a__jacket__wool__extra", glm::vec2(0.0f, 1.0f), 12, B::KIND_CLOTH, 0, B::PART_BODY, 0},
        {"h__head__skin", glm::vec2(0.0f, 1.4f), 12, B::KIND_SKIN, 0, B::PART_HEAD, 1.0f},
        {"h__head__skin", glm::vec2(0.0f, 0.4f), 12, B::KIND_SKIN, 0, B::PART_HEAD, 0.4f},
        {"h__head__skin", std::nullopt, 12, B::KIND_SKIN, 0, B::PART_HEAD, 0.0f},
        {"l__head__lid", glm::vec2(0.0f, 1.0f), 12, B::KIND_SKIN, 0, B::PART_LID, 1.0f},
        {"i__arm__iris", glm::vec2(0.0f, 0.7f), 12, B::KIND_FLAT, 0, B::PART_IRIS, 0.7f},
        {"t__arm__cloth", glm::vec2(0.0f, 0.9f), 12, B::KIND_CLOTH, 0, B::PART_ARM, 0.0f},
        {"b__body__skin", glm::vec2(0.0f, 0.9f), 12, B::KIND_SKIN, 0, B::PART_BODY, 0.0f},
        {"e__head__eye", std::nullopt, 12, B::KIND_FLAT, 0, B::PART_HEAD, 0.0f},
        {"m__head__mouth", std::nullopt, 12, B::KIND_FLAT, 0, B::PART_HEAD, 0.0f},
        {"g__body__glow", std::nullopt, 12, B::KIND_GLOW, 0, B::PART_BODY, 0.0f},
        {"p__body__prop", std::nullopt, 12, B::KIND_PROP, 0, B::PART_BODY, 0.0f},
        {"s__body__stripes", std::nullopt, 12, B::KIND_STRIPES, B::STRIPE, B::PART_BODY, 0.0f},
        {"q__body__quilt", std::nullopt, 12, B::KIND_QUILT, 0, B::PART_BODY, 0.0f},
        {"x__pt__neck", std::nullopt, 0, 0, 0, 0, 0},  // a point with a mesh adds no triangles
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelData model = write_and_load(dir, {box_node(c.name, -1, {0, 0, 0}, c.uv)});
        B::_Merged merged;
        NpcFigure fig;
        B::_read_model(model, merged, fig);
        EXPECT_EQ(merged.triangle_count(), c.triangles);
        const MeshData d = merged.commit();
        for (size_t i = 0; i < d.positions.size(); ++i) {
            EXPECT_FLOAT_EQ(d.uv0[i].x, c.kind);
            EXPECT_FLOAT_EQ(d.uv0[i].y, c.number);
            EXPECT_FLOAT_EQ(d.uv1[i].x, c.part);
            EXPECT_NEAR(d.uv1[i].y, c.weight, 1e-6f);
            EXPECT_NEAR(glm::distance(d.colors[i], glm::vec4(1.0f)), 0.0f, 1e-5f);  // white, back in sRGB
        }
    }
}

TEST(NpcBuilder, PointsIncludeTheirParentsAndMirrorWithTheModel) {
    TempDir dir;
    const ModelData model = write_and_load(dir, person_fixture());
    B::_Merged right, left;
    left.flip = true;
    NpcFigure fr, fl;
    B::_read_model(model, right, fr);
    B::_read_model(model, left, fl);

    EXPECT_NEAR(fr.points.at("hand").x, 0.4f, 1e-5f);  // 0.3 inside a group moved by 0.1
    EXPECT_NEAR(fl.points.at("hand").x, -0.4f, 1e-5f);
    EXPECT_NEAR(fr.hand.x, 0.15f, 1e-5f);  // the hand point minus the shoulder
    EXPECT_NEAR(fr.hand.y, -0.3f, 1e-5f);
    EXPECT_NEAR(fl.arm_pos.x, -0.25f, 1e-5f);
    // Points the model lacks keep their defaults on either side; no chain unless given.
    EXPECT_EQ(fl.face, glm::vec3(0.0f, 1.5f, 0.1f));
    EXPECT_EQ(fl.head_pos, glm::vec3(0.0f, 1.3f, 0.0f));
    EXPECT_FLOAT_EQ(fl.top, 1.7f);
    EXPECT_FALSE(fl.chain.has_value());

    // The left figure is the mirror image, its triangles turned to keep their front side.
    const MeshData r = right.commit(), l = left.commit();
    ASSERT_EQ(r.positions.size(), l.positions.size());
    ASSERT_EQ(r.indices.size(), l.indices.size());
    for (size_t i = 0; i < r.positions.size(); ++i) {
        EXPECT_EQ(l.positions[i], r.positions[i] * glm::vec3(-1, 1, 1));
        EXPECT_EQ(l.normals[i], r.normals[i] * glm::vec3(-1, 1, 1));
    }
    for (size_t t = 0; t < r.indices.size(); t += 3) {
        EXPECT_EQ(l.indices[t], r.indices[t]);
        EXPECT_EQ(l.indices[t + 1], r.indices[t + 2]);
        EXPECT_EQ(l.indices[t + 2], r.indices[t + 1]);
    }
    // Both wind clockwise seen from where their normals point (ours, after the loader).
    for (const MeshData* d : {&r, &l})
        for (size_t t = 0; t < d->indices.size(); t += 3) {
            const glm::vec3 a = d->positions[d->indices[t]], b = d->positions[d->indices[t + 1]],
                            c = d->positions[d->indices[t + 2]];
            EXPECT_GT(glm::dot(glm::cross(c - a, b - a), d->normals[d->indices[t]]), 0.0f);
        }
}

TEST(NpcBuilder, MergerTakesWholeTriplesAndKeepsOnlyTaggedPropCodes) {
    {
        // Seven indices make two triangles; the seventh is dropped.
        TempDir dir;
        GlbTestNode n;
        n.name = "seven__body__cloth";
        n.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        n.indices = {0, 1, 2, 1, 3, 2, 0};
        const ModelData model = write_and_load(dir, {n});
        B::_Merged merged;
        NpcFigure fig;
        B::_read_model(model, merged, fig);
        EXPECT_EQ(merged.triangle_count(), 2);
        const MeshData d = merged.commit();
        EXPECT_EQ(d.normals[0], glm::vec3(0, 1, 0));  // no normals in the file
    }
    {
        // Prop vertices: no code of their own becomes KIND_PROP, a lamp's code stays.
        MeshData props;
        props.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}};
        props.uv0 = {{0, 0}, {7, 0.9f}, {0.4f, 0.3f}, {4, 0.0f}, {0, 0}};
        B::_Merged merged;
        merged.add_arrays(&props, Transform3D(), B::KIND_PROP, 0.0f, B::PART_BODY, true);
        merged.add_arrays(nullptr, Transform3D(), B::KIND_PROP, 0.0f, B::PART_BODY, true);
        const MeshData d = merged.commit();
        ASSERT_EQ(d.uv0.size(), 5u);
        EXPECT_EQ(d.uv0[0], glm::vec2(4, 0));
        EXPECT_EQ(d.uv0[1], glm::vec2(7, 0.9f));
        EXPECT_EQ(d.uv0[2], glm::vec2(4, 0));
        EXPECT_EQ(merged.triangle_count(), 1);  // a plain list: the two spare vertices are dropped
        for (const glm::vec2& p : d.uv1) EXPECT_EQ(p, glm::vec2(0, 0));
    }
    // Nothing merged: a mesh without surfaces.
    EXPECT_TRUE(B::_Merged().commit().positions.empty());
}

TEST_F(NpcBuilderFiles, FiguresAreCachedPerKindAndSideAndMirrored) {
    ASSERT_TRUE(write_test_glb((dir_.path() / "models/npc_owner.glb").string(), person_fixture()));
    ASSERT_TRUE(write_test_glb((dir_.path() / "models/npc_goose.glb").string(), person_fixture()));
    use_root();
    LogCapture log;
    const NpcFigure& left = B::build("owner", -1.0);
    EXPECT_EQ(&B::build("owner", -1.0), &left);
    const NpcFigure& right = B::build("owner", 1.0);
    EXPECT_NE(&right, &left);
    EXPECT_TRUE(log.warnings().empty());
    // The model's vertices come first: the mirror images of the other side's.
    for (size_t i = 0; i < 48; ++i) EXPECT_EQ(left.mesh.positions[i], right.mesh.positions[i] * glm::vec3(-1, 1, 1));
    EXPECT_NEAR(left.points.at("hand").x, -right.points.at("hand").x, 1e-6f);
    EXPECT_EQ(right.fill, 1.0f);
    EXPECT_EQ(right.lean_from, 1.15f);
    EXPECT_GT(right.triangles, 24);  // the garden came with it

    // Geese read the goose's model, add the pond and are kept apart from the goose.
    const NpcFigure& goose = B::build("goose");
    const NpcFigure& geese = B::build("geese");
    EXPECT_NE(&goose, &geese);
    EXPECT_EQ(goose.triangles, 24);
    EXPECT_GT(geese.triangles, 24);
    EXPECT_EQ(geese.jaw_drop, 0.026f);
    EXPECT_FALSE(goose.lean_from.has_value());
    EXPECT_TRUE(log.warnings().empty());
}

TEST_F(NpcBuilderFiles, UnknownKindsWarnEveryTimeAndMissingModelsOnce) {
    use_root();  // no models at all
    LogCapture log;
    const NpcFigure& stranger = B::build("postman");
    EXPECT_EQ(log.count_containing("NpcBuilder: unknown kind postman"), 1);
    EXPECT_EQ(log.count_containing("NpcBuilder: no model for vitka"), 1);
    EXPECT_EQ(&B::build("postman"), &stranger);
    EXPECT_EQ(&B::build("vitka"), &stranger);
    EXPECT_EQ(log.count_containing("NpcBuilder: unknown kind postman"), 2);
    EXPECT_EQ(log.count_containing("NpcBuilder: no model for vitka"), 1);
    // Vitka has no props: no model leaves a mesh without surfaces and default points.
    EXPECT_TRUE(stranger.mesh.positions.empty());
    EXPECT_EQ(stranger.triangles, 0);
    EXPECT_FLOAT_EQ(stranger.top, 1.7f);
    EXPECT_FLOAT_EQ(stranger.breath, 0.008f);

    // The kiosk without its model is the kiosk box alone, all props.
    const NpcFigure& kiosk = B::build("kiosk", -1.0);
    EXPECT_EQ(log.count_containing("NpcBuilder: no model for kiosk"), 1);
    EXPECT_GT(kiosk.triangles, 100);
    for (const glm::vec2& uv : kiosk.mesh.uv0) EXPECT_FLOAT_EQ(uv.x, B::KIND_PROP);
}

TEST(NpcBuilderProps, LampsAreTheOnlyPropVerticesWithTheirOwnCode) {
    struct Case {
        const char* kind;
        std::set<float> lamp_numbers;
    };
    const Case cases[] = {{"grandpa", {}}, {"tolya", {0.5f}}, {"kiosk", {}},
                          {"owner", {}},   {"watchman", {0.9f}}, {"geese", {}}};
    for (const Case& c : cases)
        for (float s : {1.0f, -1.0f}) {
            SCOPED_TRACE(std::string(c.kind) + (s < 0 ? " left" : " right"));
            MeshKit k;
            B::build_props(c.kind, k, s);
            EXPECT_GT(k.triangle_count(), 0);
            EXPECT_EQ(k.xf, Transform3D());  // the kit's transform is left as found
            B::_Merged merged;
            merged.add_arrays(&k.data(), Transform3D(), B::KIND_PROP, 0.0f, B::PART_BODY, true);
            std::set<float> numbers;
            const MeshData d = merged.commit();
            for (const glm::vec2& uv : d.uv0) {
                if (uv.x == B::KIND_PROP) continue;
                EXPECT_EQ(uv.x, B::KIND_LAMP);
                numbers.insert(uv.y);
            }
            EXPECT_EQ(numbers, c.lamp_numbers);
        }
}

namespace {

// The front faces (facing +z) on the plane z of a plain triangle list, side by side in x:
// (middle x, top y) of each, told apart by gaps of more than `gap` between triangle middles.
std::vector<std::pair<float, float>> fronts_at(const MeshData& d, float z, float gap) {
    std::vector<std::pair<float, float>> tris;  // (middle x, top y)
    for (size_t i = 0; i + 2 < d.positions.size(); i += 3) {
        bool on = d.normals[i].z > 0.99f;
        float top = -1e9f, mid = 0.0f;
        for (size_t k = i; k < i + 3; ++k) {
            on = on && std::fabs(d.positions[k].z - z) < 2e-4f;
            top = std::max(top, d.positions[k].y);
            mid += d.positions[k].x / 3.0f;
        }
        if (on) tris.push_back({mid, top});
    }
    std::sort(tris.begin(), tris.end());
    std::vector<std::pair<float, float>> faces;
    std::vector<float> xs;
    for (size_t i = 0; i < tris.size(); ++i) {
        if (i == 0 || tris[i].first - tris[i - 1].first > gap) {
            faces.push_back({0.0f, -1e9f});
            xs.clear();
        }
        xs.push_back(tris[i].first);
        faces.back().first = (xs.front() + xs.back()) * 0.5f;
        faces.back().second = std::max(faces.back().second, tris[i].second);
    }
    return faces;
}

std::vector<glm::vec3> colored(const MeshData& d, const glm::vec3& c) {
    std::vector<glm::vec3> out;
    for (size_t i = 0; i < d.positions.size(); ++i)
        if (glm::length(glm::vec3(d.colors[i]) - c) < 1e-4f) out.push_back(d.positions[i]);
    std::sort(out.begin(), out.end(), [](const glm::vec3& a, const glm::vec3& b) {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    });
    return out;
}

}  // namespace

TEST(NpcBuilderProps, GardenPicketsHoleAndSignsReadOnEitherSide) {
    MeshKit right, left, again;
    B::_garden(right, 1.0f);
    B::_garden(left, -1.0f);
    B::_garden(again, 1.0f);
    EXPECT_EQ(right.data().positions, again.data().positions);  // fixed seed, same garden
    EXPECT_EQ(right.data().colors, again.data().colors);

    // Picket fronts (z = fence line + half their thickness); the 4 in the hole are stubs.
    const auto pickets = fronts_at(right.data(), B::GARDEN_FENCE_Z + 0.013f, 0.05f);
    ASSERT_EQ(pickets.size(), 15u);
    for (size_t i = 0; i < pickets.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(pickets[i].first, -1.071f + 0.118f * static_cast<float>(i), 0.02f);
        if (i >= 2 && i <= 5) EXPECT_LT(pickets[i].second, 0.16f);
        else EXPECT_GT(pickets[i].second, 1.1f);
    }
    // The bottom rail's front leaves the hole open.
    for (const glm::vec3& p : right.data().positions)
        if (std::fabs(p.z - (B::GARDEN_FENCE_Z - 0.012f)) < 2e-4f && p.y > 0.26f && p.y < 0.34f) {
            EXPECT_FALSE(p.x > -0.869f && p.x < -0.371f) << p.x;
        }
    // Mirrored: the hole's stubs at +0.62.
    const auto mirrored = fronts_at(left.data(), B::GARDEN_FENCE_Z + 0.013f, 0.05f);
    ASSERT_EQ(mirrored.size(), 15u);
    EXPECT_NEAR(mirrored[10].first, 0.599f, 0.02f);
    EXPECT_LT(mirrored[10].second, 0.16f);

    // Both signs read left to right: the left side's ink is the right side's moved, not flipped.
    const glm::vec3 sign_ink(0.12f, 0.1f, 0.1f), name_ink(0.6f, 0.1f, 0.08f);
    auto r_ink = colored(right.data(), sign_ink), l_ink = colored(left.data(), sign_ink);
    ASSERT_FALSE(r_ink.empty());
    ASSERT_EQ(r_ink.size(), l_ink.size());
    for (size_t i = 0; i < r_ink.size(); ++i)
        EXPECT_NEAR(glm::distance(l_ink[i], r_ink[i] - glm::vec3(0.03f, 0, 0)), 0.0f, 1e-5f);
    auto r_name = colored(right.data(), name_ink), l_name = colored(left.data(), name_ink);
    ASSERT_EQ(r_name.size(), l_name.size());
    for (size_t i = 0; i < r_name.size(); ++i)
        EXPECT_NEAR(glm::distance(l_name[i], r_name[i] + glm::vec3(0.44f, 0, 0)), 0.0f, 1e-5f);
}

TEST(NpcBuilderProps, OrchardBoardsKvassSignAndTheCarsSides) {
    MeshKit orchard;
    B::_orchard_fence(orchard, 1.0f);
    EXPECT_EQ(fronts_at(orchard.data(), B::ORCHARD_FENCE_Z + 0.014f, 0.05f).size(), 16u);

    // "КВАС": 0.69 m of letters centred on the board, the same on either side.
    MeshKit kr, kl;
    B::_kiosk_box(kr, 1.0f);
    B::_kiosk_box(kl, -1.0f);
    const glm::vec3 ink(0.66f, 0.12f, 0.1f);
    const auto letters = colored(kr.data(), ink);
    ASSERT_FALSE(letters.empty());
    float lo = 1e9f, hi = -1e9f;
    for (const glm::vec3& p : letters) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    EXPECT_NEAR(hi - lo, 0.69f, 0.006f);
    EXPECT_NEAR((hi + lo) * 0.5f, 0.0f, 0.006f);
    EXPECT_EQ(colored(kl.data(), ink), letters);

    // Tolya's car: the brown strip on the flank toward him, the pail on his other side.
    for (float s : {1.0f, -1.0f}) {
        MeshKit car;
        B::_car(car, s);
        const auto strip = colored(car.data(), {0.6f, 0.3f, 0.16f});
        const auto pail = colored(car.data(), {0.56f, 0.64f, 0.7f});
        ASSERT_FALSE(strip.empty());
        ASSERT_FALSE(pail.empty());
        float strip_x = 0.0f, pail_x = 0.0f;
        for (const glm::vec3& p : strip) strip_x += p.x / static_cast<float>(strip.size());
        for (const glm::vec3& p : pail) pail_x += p.x / static_cast<float>(pail.size());
        EXPECT_LT(strip_x * s, 0.0f);
        EXPECT_GT(strip_x * s, -0.5f);
        EXPECT_NEAR(pail_x, -0.46f * s, 0.01f);
        // Three wheels: the rear one away from him is missing.
        const auto tyres = colored(car.data(), {0.208f, 0.1992f, 0.208f});
        EXPECT_EQ(tyres.size(), 3u * 8u * 4u * 3u);
    }
}
