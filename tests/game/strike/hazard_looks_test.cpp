// The hazards' meshes: what each kind is made of, that they come out the same every run,
// and that one mesh per kind is shared.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/render/render_server.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/strike/hazard.h"
#include "game/strike/hazard_looks.h"
#include "game/strike/plant_kit.h"
#include "game/strike/prop_mesh.h"
#include "tests/support/mesh_summary.h"

namespace {

struct ActiveServer {
    RenderServer server;
    ActiveServer() {
        RenderServer::set_active(&server);
        PlantKit::_drop_all();
        Hazard::_drop_looks();
    }
    ~ActiveServer() {
        PlantKit::_drop_all();
        Hazard::_drop_looks();
        RenderServer::set_active(nullptr);
    }
};

MeshData drawn(const char* kind) {
    PlantMesh pm;
    hazard_looks::draw(pm, kind);
    return pm.commit();
}

}  // namespace

TEST(HazardLooks, EachKindIsMadeOfItsParts) {
    struct Case {
        const char* kind;
        int triangles;        // balls, tubes, lathes and discs as the recipe lists them
        float top_lo, top_hi;  // the highest point
        std::set<int> glows;  // hundredths
    };
    const Case cases[] = {
        // Three rough balls and a glint disc.
        {"stone", 56 + 36 + 20 + 5, 0.14f, 0.165f, {0, 75}},
        // A 21-ring bar, its capped bright end and the concrete lump.
        {"rebar", 240 + 30 + 36, 0.885f, 0.905f, {0, 55}},
        // Five stems with two leaves each (pointed tips drop a triangle per side), three
        // daisies, two tulips and seven border stones.
        {"flowers", 5 * 16 + 10 * 10 + 3 * 60 + 2 * 48 + 7 * 20, 0.47f, 0.49f, {0, 20}},
        // Boots, body, buckle, arms and hands, head, beard, nose, eyes, cheeks, hat (its tip
        // closes), glint.
        {"gnome", 48 + 112 + 12 + 80 + 64 + 42 + 20 + 64 + 56 + 5, 0.399f, 0.401f, {0, 40, 80}},
    };
    for (const Case& c : cases) {
        const MeshSummary m(drawn(c.kind));
        EXPECT_EQ(m.triangles, c.triangles) << c.kind;
        EXPECT_GE(m.hi.y, c.top_lo) << c.kind;
        EXPECT_LE(m.hi.y, c.top_hi) << c.kind;
        EXPECT_EQ(m.glows, c.glows) << c.kind;
        EXPECT_GE(m.lo.y, -0.1f) << c.kind << " sits on the ground";
    }
    // The bar leans toward +x, 7 degrees off the vertical.
    const MeshData rebar = drawn("rebar");
    const MeshSummary bar(rebar);
    EXPECT_NEAR(bar.hi.x, 0.1097f * 0.994f + 0.014f, 0.01f);
    EXPECT_GT(bar.lo.x, -0.09f);
    // Tulips yellow and white, daisies red, pink and orange.
    const MeshData bed = drawn("flowers");
    for (const glm::vec3& c : Hazard::FLOWER_COLORS) EXPECT_TRUE(wears(bed, c)) << c.r << "," << c.g << "," << c.b;
    // The gnome faces +z: its beard, eyes and buckle are all in front.
    const MeshData gnome = drawn("gnome");
    EXPECT_TRUE(wears(gnome, {0.15f, 0.38f, 0.88f})) << "the blue coat";
    int front = 0;
    for (uint32_t i : gnome.indices) {
        const glm::vec3 c(gnome.colors[i]);
        const bool face = glm::length(c - glm::vec3(1.0f, 1.0f, 0.98f)) < 0.002f ||
                          glm::length(c - glm::vec3(0.05f, 0.05f, 0.08f)) < 0.002f ||
                          glm::length(c - glm::vec3(1.0f, 0.85f, 0.2f)) < 0.002f;
        if (!face) continue;
        ++front;
        EXPECT_GT(gnome.positions[i].z, 0.0f);
    }
    EXPECT_GT(front, 0);
}

TEST(HazardLooks, EveryRunDrawsTheSameMeshes) {
    for (const char* kind : Hazard::KINDS) {
        const MeshData a = drawn(kind), b = drawn(kind);
        EXPECT_EQ(a.positions, b.positions) << kind;
        EXPECT_EQ(a.colors, b.colors) << kind;
    }
}

TEST(HazardLooks, OneSharedMeshPerKindAndTheStoneForAnyOther) {
    ActiveServer rs;
    auto first = Hazard::make("stone");
    const int builds = Hazard::look_build_count();
    auto second = Hazard::make("stone");
    auto brick = Hazard::make("brick");
    EXPECT_EQ(Hazard::look_build_count(), builds) << "the second stone and the brick build no mesh";
    auto* a = dynamic_cast<MeshInstance3D*>(first->find_child("Look", false));
    auto* b = dynamic_cast<MeshInstance3D*>(second->find_child("Look", false));
    auto* c = dynamic_cast<MeshInstance3D*>(brick->find_child("Look", false));
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(a->get_mesh().is_valid());
    EXPECT_EQ(a->get_mesh(), b->get_mesh());
    EXPECT_EQ(c->get_mesh(), a->get_mesh());
    EXPECT_EQ(&Hazard::look_mesh("brick"), &Hazard::look_mesh("stone"));
    EXPECT_EQ(a->get_material_override(), PlantKit::still_material());

    auto bed = Hazard::make("flowers");
    EXPECT_EQ(Hazard::look_build_count(), builds + 1);
    auto* look = dynamic_cast<MeshInstance3D*>(bed->find_child("Look", false));
    ASSERT_NE(look, nullptr);
    EXPECT_NE(look->get_mesh(), a->get_mesh());
    EXPECT_EQ(look->get_material_override(), PlantKit::breeze_material()) << "the bed sways in the breeze";
}
