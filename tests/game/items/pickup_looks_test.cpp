// The pickups' meshes: what each is made of, that they come out the same every run, and how
// finds and sticks share them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/render/render_server.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/items/pickup.h"
#include "game/items/pickup_looks.h"
#include "game/items/sticks.h"
#include "game/strike/plant_kit.h"
#include "game/strike/prop_mesh.h"
#include "tests/support/mesh_summary.h"

namespace {

struct ActiveServer {
    RenderServer server;
    ActiveServer() {
        RenderServer::set_active(&server);
        PlantKit::_drop_all();
        Pickup::_drop_looks();
    }
    ~ActiveServer() {
        PlantKit::_drop_all();
        Pickup::_drop_looks();
        RenderServer::set_active(nullptr);
    }
};

const glm::vec3 HAZEL{0.62f, 0.45f, 0.25f};

MeshData drawn(const std::string& what) {
    PlantMesh pm;
    if (what == "glint") pickup_looks::glint(pm);
    else if (what == "stick_ring") pickup_looks::stick_ring(pm);
    else if (what == "stick") pickup_looks::stick(pm, HAZEL);
    else pickup_looks::find(pm, what);
    return pm.commit();
}

MeshInstance3D* mesh_child(Node* n, const char* name, bool recursive) {
    return dynamic_cast<MeshInstance3D*>(n->find_child(name, recursive));
}

}  // namespace

TEST(PickupLooks, EachLookIsMadeOfItsParts) {
    struct Case {
        const char* what;
        int triangles;
        float top_lo, top_hi;
        std::set<int> glows;  // hundredths
    };
    const Case cases[] = {
        // A rough lump and two highlights.
        {"tar", 56 + 10, 0.3f, 0.315f, {0, 70}},
        // The glass (its closed bottom drops a triangle a side), the drink's top, four bubbles.
        {"soda", 70 + 10 + 64, 0.296f, 0.303f, {0, 50}},
        // The mug, the foam head with three lumps and the handle.
        {"kvass", 90 + 32 + 60 + 40, 0.35f, 0.356f, {0}},
        // The body (closed at both poles), the stalk and a leaf with pointed ends.
        {"apple", 90 + 20 + 12, 0.345f, 0.37f, {0}},
        // Four stalked leaves with pointed tips and the capped flower spike.
        {"plantain", 4 * (44 + 12) + 45, 0.384f, 0.39f, {0}},
        // Four ribbons pointed at both ends.
        {"glint", 8, 0.057f, 0.059f, {100}},
        {"stick_ring", 16, 0.0149f, 0.0151f, {80}},
        // The stick with its knot and the twig.
        {"stick", 90 + 20, 0.72f, 0.74f, {0}},
    };
    for (const Case& c : cases) {
        const MeshSummary m(drawn(c.what));
        EXPECT_EQ(m.triangles, c.triangles) << c.what;
        EXPECT_GE(m.hi.y, c.top_lo) << c.what;
        EXPECT_LE(m.hi.y, c.top_hi) << c.what;
        EXPECT_EQ(m.glows, c.glows) << c.what;
    }
    // The star stands in two crossed vertical planes.
    const MeshSummary star(drawn("glint"));
    EXPECT_NEAR(star.hi.x, 0.058f, 1e-4f);
    EXPECT_NEAR(star.lo.z, -0.058f, 1e-4f);
    EXPECT_NEAR(star.lo.y, -0.058f, 1e-4f);
    // The stick leans toward +x, its swelling dark and its cut end pale.
    const MeshData stick = drawn("stick");
    EXPECT_NEAR(MeshSummary(stick).hi.x, 0.1814f + 0.02f, 0.02f);
    EXPECT_TRUE(wears(stick, HAZEL * 0.75f));
    EXPECT_TRUE(wears(stick, HAZEL + (glm::vec3(1.0f) - HAZEL) * 0.4f));
    EXPECT_TRUE(wears(drawn("soda"), {0.86f, 0.95f, 1.0f})) << "the glass above the syrup";
}

TEST(PickupLooks, EveryRunDrawsTheSameMeshes) {
    for (const char* what : {"tar", "soda", "kvass", "apple", "plantain", "glint", "stick"}) {
        const MeshData a = drawn(what), b = drawn(what);
        EXPECT_EQ(a.positions, b.positions) << what;
        EXPECT_EQ(a.colors, b.colors) << what;
    }
}

TEST(PickupLooks, FindsShareOneMeshAndSticksOnePerColour) {
    ActiveServer rs;
    auto apple = Pickup::make("apple");
    const int builds = Pickup::look_build_count();
    auto water = Pickup::make("water");
    EXPECT_EQ(Pickup::look_build_count(), builds) << "an unknown find is the apple";
    EXPECT_EQ(water->kind, "water");
    ASSERT_TRUE(mesh_child(apple.get(), "Look", true) && mesh_child(water.get(), "Look", true));
    EXPECT_TRUE(mesh_child(apple.get(), "Look", true)->get_mesh().is_valid());
    EXPECT_EQ(mesh_child(water.get(), "Look", true)->get_mesh(), mesh_child(apple.get(), "Look", true)->get_mesh());
    EXPECT_EQ(mesh_child(apple.get(), "Glint", false)->get_mesh(), Pickup::glint_mesh().mesh());

    auto pole = Pickup::make("stick:ski_pole");
    const int with_pole = Pickup::look_build_count();
    EXPECT_EQ(with_pole, builds + 2) << "the pole and the ring";
    auto pole2 = Pickup::make("stick:ski_pole");
    EXPECT_EQ(Pickup::look_build_count(), with_pole);
    auto sword = Pickup::make("stick:wooden_sword");
    EXPECT_EQ(Pickup::look_build_count(), with_pole + 1);
    EXPECT_EQ(mesh_child(pole2.get(), "Look", true)->get_mesh(), mesh_child(pole.get(), "Look", true)->get_mesh());
    EXPECT_NE(mesh_child(sword.get(), "Look", true)->get_mesh(), mesh_child(pole.get(), "Look", true)->get_mesh());
    for (Pickup* p : {pole.get(), sword.get()}) {
        MeshInstance3D* ring = mesh_child(p, "Ring", false);
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->get_parent(), p) << "the ring stays still, off the body";
        EXPECT_FLOAT_EQ(ring->get_transparency(), 0.45f);
        auto* name = dynamic_cast<Label3D*>(p->find_child("Name", false));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->get_text(), Sticks::name_of(p->stick_id()));
    }
    EXPECT_EQ(Pickup::stick_key(Sticks::get_stats("ski_pole").color), "stick/bdc7d6ff");

    // A stick the catalogue lacks shows the default stick's colour and name.
    auto odd = Pickup::make("stick:no_such_stick");
    auto hazel = Pickup::make(std::string("stick:") + std::string(Sticks::DEFAULT_ID));
    EXPECT_EQ(mesh_child(odd.get(), "Look", true)->get_mesh(), mesh_child(hazel.get(), "Look", true)->get_mesh());
    EXPECT_EQ(dynamic_cast<Label3D*>(odd->find_child("Name", false))->get_text(),
              Sticks::get_stats(Sticks::DEFAULT_ID).name_ru);
}
