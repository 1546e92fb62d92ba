// GLB models: a file written by tinygltf comes back with its names, tree, meshes and bounds,
// wound our way; broken files warn and give an empty model, broken parts are left out.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/render/glb_model.h"
#include "engine/scene/model_instance.h"
#include "tests/support/glb_writer.h"
#include "tests/support/test_support.h"

namespace {

// Parents are positions in this list, so Body must stay first. The tests below also count on the
// order: node 1 is HeadTag, mesh 0 is the body's box and mesh 1 the head's, while Marker has no
// box at all.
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
    // A node without a box still comes through, with -1 for its mesh.
    EXPECT_EQ(model.nodes[static_cast<size_t>(model.find_node("Marker"))].mesh, -1);
    const RenderBounds b = model.bounds();
    EXPECT_NEAR(b.lo.y, -0.8f, 1e-4f);
    EXPECT_NEAR(b.hi.y, 1.125f, 1e-4f);  // head centre at 1.0 plus half its size
    // The body's half width, 0.5 / 2. Marker sits further out at x 0.4 but has no mesh, so it must
    // not widen the bounds.
    EXPECT_NEAR(b.hi.x, 0.25f, 1e-4f);

    // Front faces: seen from outside each triangle now winds clockwise (normal · cross < 0).
    const ModelSurface& s = model.meshes[0].surfaces.at(0);
    int clockwise = 0;
    // Written as t + 2 < size because the size is unsigned: size - 2 would wrap round on an empty
    // list.
    for (size_t t = 0; t + 2 < s.data.indices.size(); t += 3) {
        const glm::vec3 a = s.data.positions[s.data.indices[t]];
        const glm::vec3 bb = s.data.positions[s.data.indices[t + 1]];
        const glm::vec3 c = s.data.positions[s.data.indices[t + 2]];
        if (glm::dot(glm::cross(bb - a, c - a), s.data.normals[s.data.indices[t]]) < 0.0f) ++clockwise;
    }
    // Compared with the full triangle count, so a single face left in the file's winding fails.
    EXPECT_EQ(clockwise, s.data.triangle_count());
    // Linear colour 0.2 reads back as sRGB (about 0.48).
    EXPECT_NEAR(s.data.colors.at(0).r, 0.484f, 0.01f);

    // As nodes: the tree keeps the names the game looks up.
    auto root = instantiate_model(model, {});
    // HeadTag hangs under Body, so this search has to go deeper than the root's own children; the
    // path below checks the parent link itself.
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
    // Half the bytes leave the header's stated length longer than the file. Twenty bytes are the
    // 12-byte header and the first chunk's 8-byte header, with no JSON after them. The 0x7f run is
    // long enough to hold both headers but has the wrong magic.
    const Case cases[] = {
        {"truncated.glb", bytes.substr(0, bytes.size() / 2)},
        {"header_only.glb", bytes.substr(0, 20)},
        {"garbage.glb", std::string(200, '\x7f')},
        {"missing.glb", ""},
    };
    for (const Case& c : cases) {
        const std::string path = dir.str() + "/" + c.name;
        // Empty content marks the missing case: nothing is written, so the loader is given a path
        // that does not exist. For the others the stream closes at the end of this block, which
        // puts the bytes on disk before the load.
        if (!c.content.empty()) {
            std::ofstream out(path, std::ios::binary);
            out << c.content;
        }
        LogCapture log;
        const ModelData model = load_glb_file(path);
        EXPECT_TRUE(model.empty()) << c.name;
        // ASSERT rather than EXPECT, since the next line reads element 0. There, rfind from
        // position 0 is a plain prefix test.
        ASSERT_EQ(log.warnings().size(), 1u) << c.name;
        EXPECT_EQ(log.warnings()[0].rfind("GlbModel: ", 0), 0u) << c.name;
        EXPECT_EQ(instantiate_model(model, {})->get_child_count(), 0) << c.name;
    }
}

// A GLB file's two chunks, to break one part of a good file at a time.
struct GlbParts {
    nlohmann::json json;
    std::string bin;
};

// Copied with memcpy because the offset need not be aligned for a uint32_t. The value takes the
// host's byte order, which matches GLB's on a little-endian machine; at + 4 must lie within the
// string.
uint32_t u32_at(const std::string& s, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

void put_u32(std::string* s, size_t at, uint32_t v) { std::memcpy(s->data() + at, &v, 4); }

// Expects a well-formed file, JSON chunk first and BIN second. With 400 bytes of JSON, the text
// runs from 20 to 420, the BIN length is at 420, its type at 424 and its data from 428.
GlbParts split_glb(const std::string& glb) {
    const uint32_t json_size = u32_at(glb, 12);
    const uint32_t bin_size = u32_at(glb, 20 + json_size);
    return {nlohmann::json::parse(glb.substr(20, json_size)), glb.substr(28 + json_size, bin_size)};
}

// Takes text rather than a parsed value so that JSON which does not parse can be packed too.
// Spaces pad it to the four-byte step GLB asks for, 401 bytes becoming 404; bin is added as it is,
// so it must already be padded.
std::string join_glb(const std::string& json_text, const std::string& bin) {
    std::string json = json_text;
    while (json.size() % 4) json += ' ';
    // 28 is the 12-byte file header plus two 8-byte chunk headers. Sized after the padding, so the
    // lengths written below agree with the bytes.
    std::string out(28 + json.size(), '\0');
    std::memcpy(out.data(), "glTF", 4);
    put_u32(&out, 4, 2);
    put_u32(&out, 8, static_cast<uint32_t>(out.size() + bin.size()));
    put_u32(&out, 12, static_cast<uint32_t>(json.size()));
    std::memcpy(out.data() + 16, "JSON", 4);
    std::memcpy(out.data() + 20, json.data(), json.size());
    put_u32(&out, 20 + json.size(), static_cast<uint32_t>(bin.size()));
    std::memcpy(out.data() + 24 + json.size(), "BIN\0", 4);
    return out + bin;
}

TEST(GlbModel, BrokenPartsOfAGoodFileWarnOnceAndNeverReachPastTheirBytes) {
    TempDir dir;
    const std::string good_path = dir.str() + "/good.glb";
    ASSERT_TRUE(write_test_glb(good_path, npc_like()));
    const std::string good = read_text_file(good_path);
    const GlbParts parts = split_glb(good);
    // The body's box: its POSITION accessor and its index accessor's view.
    const nlohmann::json& body = parts.json["meshes"][0]["primitives"][0];
    // Looked up in the file's own JSON, so the cases damage the body's data wherever the writer
    // placed it.
    const size_t position = body["attributes"]["POSITION"].get<size_t>();
    const size_t index_view = parts.json["accessors"][body["indices"].get<size_t>()]["bufferView"].get<size_t>();
    // glTF lets byteOffset be left out, meaning 0. The body's indices are taken to begin where
    // their view begins.
    const size_t first_index = parts.json["bufferViews"][index_view].value("byteOffset", size_t{0});

    // Empty: the whole file is refused. BodyDropped: the body's mesh loses its surface and the
    // rest stays. TreeCut: a bad parent link is dropped and both boxes stay.
    enum class Outcome { Empty, BodyDropped, TreeCut };
    struct Case {
        const char* name;
        std::function<std::string()> make;
        Outcome outcome;
    };
    // Wraps a JSON edit as a maker of file bytes. The edit is captured by value because the
    // argument is gone by the time the maker runs; parts outlives the makers and is copied on
    // every run, so one case's damage never reaches the next.
    auto with_json = [&](auto edit) {
        return [&, edit] {
            GlbParts p = parts;
            edit(p.json);
            return join_glb(p.json.dump(), p.bin);
        };
    };
    // The huge sizes also probe the arithmetic: 0xfffffff0 + 20 wraps to 4 in 32 bits, so a bounds
    // check done in that width would let the chunk through.
    const Case cases[] = {
        {"wrong magic", [&] { std::string s = good; s[0] = 'G'; return s; }, Outcome::Empty},
        {"version 1", [&] { std::string s = good; put_u32(&s, 4, 1); return s; }, Outcome::Empty},
        {"length past the end", [&] { std::string s = good; put_u32(&s, 8, static_cast<uint32_t>(s.size() + 4)); return s; },
         Outcome::Empty},
        {"JSON chunk past the end", [&] { std::string s = good; put_u32(&s, 12, 0xfffffff0u); return s; }, Outcome::Empty},
        {"BIN chunk past the end", [&] { std::string s = good; put_u32(&s, 20 + u32_at(s, 12), 0xfffffff0u); return s; },
         Outcome::Empty},
        {"broken JSON", [&] { return join_glb("{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [", parts.bin); },
         Outcome::Empty},
        {"no asset", with_json([](nlohmann::json& j) { j.erase("asset"); }), Outcome::Empty},
        {"nodes not a list", with_json([](nlohmann::json& j) { j["nodes"] = "Body"; }), Outcome::Empty},
        {"accessor past its view", with_json([&](nlohmann::json& j) { j["accessors"][position]["count"] = 25; }),
         Outcome::BodyDropped},
        {"accessor offset past its view",
         with_json([&](nlohmann::json& j) { j["accessors"][position]["byteOffset"] = 0x7ffffff0; }), Outcome::BodyDropped},
        {"view past its buffer", with_json([&](nlohmann::json& j) { j["bufferViews"][j["accessors"][position]["bufferView"].get<size_t>()]["byteLength"] = 1 << 20; }),
         Outcome::BodyDropped},
        {"no such accessor", with_json([](nlohmann::json& j) { j["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 99; }),
         Outcome::BodyDropped},
        {"negative accessor", with_json([](nlohmann::json& j) { j["meshes"][0]["primitives"][0]["indices"] = -1; }),
         Outcome::BodyDropped},
        {"index past the vertices",
         [&] {
             // Two 0xff bytes make the first index at least 65535, whether it is stored in 16 or
             // 32 bits. The JSON stays valid, so the damage shows up only when the index values
             // themselves are checked.
             GlbParts p = parts;
             p.bin[first_index] = '\xff';
             p.bin[first_index + 1] = '\xff';
             return join_glb(p.json.dump(), p.bin);
         },
         Outcome::BodyDropped},
        {"child cycle", with_json([](nlohmann::json& j) { j["nodes"][1]["children"] = {0}; }), Outcome::TreeCut},
    };
    for (const Case& c : cases) {
        // Built before the log capture starts, and kept in a local because parse_glb is handed a
        // bare pointer into it.
        const std::string bytes = c.make();
        LogCapture log;
        const ModelData model = parse_glb(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "npc.glb");
        ASSERT_EQ(log.warnings().size(), 1u) << c.name;
        EXPECT_EQ(log.warnings()[0].rfind("GlbModel: ", 0), 0u) << c.name;
        if (c.outcome == Outcome::Empty) {
            EXPECT_TRUE(model.empty()) << c.name;
            continue;
        }
        // The rest of the model stays: its tree, names and the head's box.
        ASSERT_EQ(model.nodes.size(), 3u) << c.name;
        // A dropped body keeps its place as a mesh with no surfaces, so the head's box is still
        // mesh 1.
        ASSERT_EQ(model.meshes.size(), 2u) << c.name;
        EXPECT_EQ(model.meshes[1].surfaces.size(), 1u) << c.name;
        EXPECT_EQ(model.meshes[0].surfaces.size(), c.outcome == Outcome::BodyDropped ? 0u : 1u) << c.name;
        // Body lists HeadTag and HeadTag now lists Body. The link back to Body is the one cut:
        // Body stays a root and HeadTag stays its child.
        if (c.outcome == Outcome::TreeCut) {
            EXPECT_EQ(model.nodes[1].parent, 0) << c.name;
            EXPECT_EQ(model.nodes[0].parent, -1) << c.name;
        }
    }
}

}  // namespace
