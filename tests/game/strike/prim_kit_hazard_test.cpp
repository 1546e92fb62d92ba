// The primitive kit's caches and transforms, and the hazards built from it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/render/render_server.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/strike/hazard.h"
#include "game/strike/prim_kit.h"

namespace {

// An active render server without a window: handles work, nothing is drawn.
struct ActiveServer {
    // The destructor's body runs before this member is destroyed, so the active pointer is cleared
    // while the server still exists. It is reset to null rather than to an earlier server, so two
    // of these must not be nested.
    RenderServer server;
    ActiveServer() { RenderServer::set_active(&server); }
    ~ActiveServer() { RenderServer::set_active(nullptr); }
};

// The tolerance bounds the distance between the two points, not each coordinate by itself.
void expect_vec(const glm::vec3& got, const glm::vec3& want, float tolerance = 1e-5f) {
    EXPECT_NEAR(glm::length(got - want), 0.0f, tolerance) << got.x << "," << got.y << "," << got.z;
}

}  // namespace

TEST(PrimKit, SharesOneMeshPerPrimitiveAndOneMaterialPerColourAndShading) {
    ActiveServer rs;
    EXPECT_TRUE(PrimKit::sphere().is_valid());
    EXPECT_EQ(PrimKit::sphere(), PrimKit::sphere());
    EXPECT_NE(PrimKit::sphere(), PrimKit::box());
    EXPECT_NE(PrimKit::cylinder(), PrimKit::cone());
    const MaterialHandle red = PrimKit::material(glm::vec3(1.0f, 0.0f, 0.0f));
    // 0.001 × 255 = 0.255 rounds to 0, so both colours make the same key and share one material.
    EXPECT_EQ(PrimKit::material(glm::vec3(1.0f, 0.001f, 0.0f)), red) << "same 8-bit channels";
    EXPECT_NE(PrimKit::material(glm::vec3(1.0f, 0.0f, 0.0f), true), red);
    EXPECT_EQ(rs.server.material_get_standard(red).roughness, 0.9f);
    // 0.5 × 255 = 127.5 rounds up to 128, hex 80; the digit after the slash is the shading flag.
    EXPECT_EQ(PrimKit::material_key(glm::vec4(1.0f, 0.5f, 0.0f, 1.0f), true), "ff8000ff/1");
    // Declared after the server, the parent is destroyed first, while the server is still active.
    Node3D parent;
    MeshInstance3D* part = PrimKit::add(&parent, PrimKit::box(), glm::vec3(0.2f), PrimKit::place({0, 1, 0}, {1, 2, 3}));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->get_parent(), &parent);
    EXPECT_EQ(part->get_material_override(), PrimKit::material(glm::vec3(0.2f)));
}

TEST(PrimKit, PlaceAndAlongBuildTheirTransforms) {
    const Transform3D post = PrimKit::place({1, 0.6f, 0}, {0.07f, 1.2f, 0.07f});
    // The scale applies before the move: 1 + 0.5 × 0.07 = 1.035 and 0.6 + 0.5 × 1.2 = 1.2.
    expect_vec(post.xform({0.5f, 0.5f, 0.5f}), {1.035f, 1.2f, 0.035f});
    expect_vec(post.origin, {1, 0.6f, 0});

    // The y column runs from the first point to the second, and x × y = z must hold in each case,
    // or the part would be mirrored.
    const Transform3D up = PrimKit::along({0, 0, 0}, {0, 1, 0}, 1, 1);
    expect_vec(up.basis.get_column(0), {0, 0, 1});
    expect_vec(up.basis.get_column(1), {0, 1, 0});
    expect_vec(up.basis.get_column(2), {-1, 0, 0});
    const Transform3D side = PrimKit::along({0, 0, 0}, {1, 0, 0}, 1, 1);
    expect_vec(side.basis.get_column(0), {0, 0, -1});
    expect_vec(side.basis.get_column(1), {1, 0, 0});
    expect_vec(side.basis.get_column(2), {0, -1, 0});
    // The y column carries the full distance, 2, and the origin is the midpoint, so a mesh of unit
    // height centred on its origin spans both ends.
    const Transform3D scaled = PrimKit::along({0, 0, 0}, {0, 0, 2}, 0.1f, 0.2f);
    EXPECT_NEAR(glm::length(scaled.basis.get_column(0)), 0.1f, 1e-6f);
    EXPECT_NEAR(glm::length(scaled.basis.get_column(1)), 2.0f, 1e-6f);
    expect_vec(scaled.origin, {0, 0, 1});
    // A quarter turn about the length takes the x column from +z, as in the unrolled case above,
    // to +x.
    const Transform3D rolled = PrimKit::along({0, 0, 0}, {0, 1, 0}, 1, 1, 1.5707963f);
    expect_vec(rolled.basis.get_column(0), {1, 0, 0});
    // Equal ends give no direction to normalise; the basis must be zero, so the part collapses to
    // a point instead of carrying NaN.
    const Transform3D none = PrimKit::along({1, 1, 1}, {1, 1, 1}, 1, 1);
    for (int i = 0; i < 3; ++i) expect_vec(none.basis.get_column(i), {0, 0, 0});
}

TEST(Hazard, KindsLayersAndCapsules) {
    // The empty kind lands on layer 3 too, the same as stone and rebar.
    for (const char* k : {"stone", "rebar", "", "brick"}) EXPECT_EQ(Hazard::layer_of(k), 3) << k;
    for (const char* k : {"flowers", "gnome"}) EXPECT_EQ(Hazard::layer_of(k), 4) << k;

    auto rebar = Hazard::make("rebar");
    EXPECT_EQ(rebar->get_name(), "Rebar");
    EXPECT_FALSE(rebar->is_forbidden());
    EXPECT_EQ(rebar->get_collision_layer(), Hazard::HARD_LAYER_BITS);
    EXPECT_EQ(rebar->get_collision_mask(), 0u);
    // This is a 0.9 long rod leaning 7 degrees toward +x: 0.9 × sin 7° = 0.1097 and 0.9 × cos 7° =
    // 0.8933.
    expect_vec(rebar->hit_b, {0.1097f, 0.8933f, 0.0f}, 1e-4f);
    EXPECT_DOUBLE_EQ(rebar->hit_radius, 0.03);
    rebar->set_position({2, 0, 0});
    rebar->rotate_y(3.14159265f);
    // The half turn flips the lean, so the top comes to 2 − 0.1097 = 1.8903, while the foot at the
    // node's origin stays put.
    EXPECT_LT(rebar->hit_b_world().x, 2.0f) << "turned half a turn it leans toward world -x";
    expect_vec(rebar->hit_a_world(), {2, 0, 0});

    auto gnome = Hazard::make("gnome");
    EXPECT_TRUE(gnome->is_forbidden());
    EXPECT_EQ(gnome->get_collision_layer(), Hazard::FORBIDDEN_LAYER_BITS);
    expect_vec(gnome->hit_b, {0, 0.28f, 0});

    auto brick = Hazard::make("brick");
    EXPECT_EQ(brick->get_name(), "Brick");
    EXPECT_EQ(brick->kind, "brick");
    EXPECT_DOUBLE_EQ(brick->hit_radius, 0.12);
    expect_vec(brick->hit_b, {0, 0.03f, 0});
    EXPECT_NE(brick->find_child("Look", false), nullptr);
}

TEST(Hazard, JoinsTheSetAndAnnouncesEveryStrike) {
    SceneTree tree;
    // The tree takes ownership and hands back a plain pointer, which is valid while the tree keeps
    // the node.
    Hazard* h = tree.get_root()->add_child(Hazard::make("flowers"));
    EXPECT_TRUE(h->is_in_group(Hazard::GROUP));
    std::vector<std::string> heard;
    // The handler holds a reference to the local list, so no strike may be sent once the list is
    // gone.
    h->struck.connect(nullptr, [&](std::string k) { heard.push_back(k); });
    h->strike();
    // A second strike must be announced like the first: a strike neither uses up the hazard, hides
    // it nor takes it out of the group.
    h->strike();
    EXPECT_EQ(heard, (std::vector<std::string>{"flowers", "flowers"}));
    EXPECT_TRUE(h->is_in_group(Hazard::GROUP));
    EXPECT_TRUE(h->is_visible());

    // Made without make(), it builds on entering the tree.
    auto plain = std::make_unique<Hazard>();
    // The kind has to be set before add_child, because entering the tree builds the hazard from
    // it.
    plain->kind = "gnome";
    Hazard* g = tree.get_root()->add_child(std::move(plain));
    EXPECT_TRUE(g->is_built());
    EXPECT_EQ(g->layer(), 4);
}
