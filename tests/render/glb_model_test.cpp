// GLB models: a file written by tinygltf comes back with its names, tree, meshes and bounds,
// wound our way; broken files warn and give an empty model.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/render/glb_model.h"
#include "engine/scene/model_instance.h"
#include "tests/support/glb_writer.h"
#include "tests/support/test_support.h"

namespace {

std::vector<GlbTestNode> npc_like() {
    return {
        {"Body", -1, {0, 0, 0}, true, {0.5f, 1.6f, 0.3f}, {0.2f, 0.4f, 0.8f, 1.0f}},
        {"HeadTag", 0, {0, 1.0f, 0}, true, {0.25f, 0.25f, 0.25f}, {1, 1, 1, 1}},
        {"Marker", 0, {0.4f, 0, 0}, false},
    };
}

TEST(GlbModel, RoundTripKeepsNamesTreeMeshesAndBounds) {
    TempDir dir;
    const std::string path = dir.str() + "/npc.glb";
    ASSERT_TRUE(write_test_glb(path, npc_like()));
    LogCapture log;
    const ModelData model = load_glb_file(path);
    EXPECT_TRUE(log.warnings().empty());
    ASSERT_EQ(model.nodes.size(), 3u);
    EXPECT_EQ(model.meshes.size(), 2u);
    ASSERT_EQ(model.roots, std::vector<int>{0});
    const int head = model.find_node("HeadTag");
    ASSERT_GE(head, 0);
    EXPECT_EQ(model.nodes[static_cast<size_t>(head)].parent, 0);
    EXPECT_EQ(model.find_node("Marker") >= 0, true);
    EXPECT_EQ(model.nodes[static_cast<size_t>(model.find_node("Marker"))].mesh, -1);
    const RenderBounds b = model.bounds();
    EXPECT_NEAR(b.lo.y, -0.8f, 1e-4f);
    EXPECT_NEAR(b.hi.y, 1.125f, 1e-4f);  // head centre at 1.0 plus half its size
    EXPECT_NEAR(b.hi.x, 0.25f, 1e-4f);

    // Front faces: seen from outside each triangle now winds clockwise (normal · cross < 0).
    const ModelSurface& s = model.meshes[0].surfaces.at(0);
    int clockwise = 0;
    for (size_t t = 0; t + 2 < s.data.indices.size(); t += 3) {
        const glm::vec3 a = s.data.positions[s.data.indices[t]];
        const glm::vec3 bb = s.data.positions[s.data.indices[t + 1]];
        const glm::vec3 c = s.data.positions[s.data.indices[t + 2]];
        if (glm::dot(glm::cross(bb - a, c - a), s.data.normals[s.data.indices[t]]) < 0.0f) ++clockwise;
    }
    EXPECT_EQ(clockwise, s.data.triangle_count());
    // Linear colour 0.2 reads back as sRGB (about 0.48).
    EXPECT_NEAR(s.data.colors.at(0).r, 0.484f, 0.01f);

    // As nodes: the tree keeps the names the game looks up.
    auto root = instantiate_model(model, {});
    EXPECT_NE(root->find_child("HeadTag"), nullptr);
    EXPECT_NE(root->get_node("Body/Marker"), nullptr);
}

TEST(GlbModel, BrokenFilesWarnAndGiveAnEmptyModel) {
    TempDir dir;
    const std::string good = dir.str() + "/good.glb";
    ASSERT_TRUE(write_test_glb(good, npc_like()));
    const std::string bytes = read_text_file(good);
    struct Case {
        const char* name;
        std::string content;  // empty name: no file at all
    };
    const Case cases[] = {
        {"truncated.glb", bytes.substr(0, bytes.size() / 2)},
        {"header_only.glb", bytes.substr(0, 20)},
        {"garbage.glb", std::string(200, '\x7f')},
        {"missing.glb", ""},
    };
    for (const Case& c : cases) {
        const std::string path = dir.str() + "/" + c.name;
        if (!c.content.empty()) {
            std::ofstream out(path, std::ios::binary);
            out << c.content;
        }
        LogCapture log;
        const ModelData model = load_glb_file(path);
        EXPECT_TRUE(model.empty()) << c.name;
        ASSERT_EQ(log.warnings().size(), 1u) << c.name;
        EXPECT_EQ(log.warnings()[0].rfind("GlbModel: ", 0), 0u) << c.name;
        EXPECT_EQ(instantiate_model(model, {})->get_child_count(), 0) << c.name;
    }
}

}  // namespace
