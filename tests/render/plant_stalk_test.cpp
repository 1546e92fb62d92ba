// Plain stalks drawn with the weed shaders on llvmpipe: a tilted cut shows its face with no
// holes in the stem, and the stalk's look values (shake, hang, clip planes) as they reach the
// materials.
#include <cmath>

#include "engine/scene/camera_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/rigid_body_3d.h"
#include "game/strike/plant_kit.h"
#include "game/strike/prim_kit.h"
#include "game/strike/weed_factory.h"
#include "game/strike/severed_tops.h"
#include "game/strike/weed_stalk.h"
#include "tests/render/render_fixture.h"

namespace {

constexpr double DEG = 3.14159265358979 / 180.0;

class PlantStalk : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        PlantKit::_drop_all();  // every test has a fresh server
    }
    void TearDown() override {
        PlantKit::_drop_all();
        RenderFixture::TearDown();
    }
};

WeedStalk* add_stalk(SceneWorld& w, glm::vec3 at, double height = 1.0, double radius = 0.05) {
    auto s = std::make_unique<WeedStalk>();
    s->height = height;
    s->stem_radius = radius;
    s->paired_leaves = false;
    s->segment_count = 5;
    s->set_position(at);
    return w.tree->get_root()->add_child(std::move(s));
}

Plane tilted(double deg, const glm::vec3& point) {
    return Plane(glm::vec3(static_cast<float>(std::sin(deg * DEG)), static_cast<float>(std::cos(deg * DEG)), 0.0f), point);
}

glm::vec2 shake_of(const WeedStalk& s) {
    auto v = PlantKit::get_param(s.get_look_material(), "shake");
    return v ? std::get<glm::vec2>(*v) : glm::vec2(-1.0f);
}

bool is_background(const glm::vec4& c) { return c.b > 150 && c.r < 60 && c.g < 60; }

}  // namespace

TEST_F(PlantStalk, ATiltedCutShowsItsFaceAndNoHoles) {
    SceneWorld w(server());
    WeedStalk* s = add_stalk(w, {0, 0, 0});
    w.step();
    s->_sever(3, {1, 0, 0}, 1.0, tilted(40.0, {0, 0.6f, 0}));
    // Only the standing look is judged here; the falling top is the pool's.
    if (SeveredTops* tops = SeveredTops::get_for(w.tree.get())) tops->set_visible(false);
    ASSERT_TRUE(s->is_visually_cut());
    const Plane cut = *s->cut_plane();
    EXPECT_NEAR(std::acos(cut.normal.y) / DEG, 24.0, 0.01) << "40 degrees clip at the limit";
    EXPECT_EQ(server().mesh_get_surface_count(s->get_cut_face()->get_mesh()), 1);

    // Seen from the front and from behind, above the cut and at its level.
    const glm::vec3 eyes[] = {{0.15f, 0.95f, 0.55f}, {-0.2f, 0.8f, -0.6f}, {0.6f, 0.62f, 0.1f}};
    for (const glm::vec3& eye : eyes) {
        w.camera->set_position(eye);
        w.camera->look_at({0, 0.45f, 0});
        w.step();
        const GrabbedFrame f = w.render(160, 120);
        keep(f, "plant_cut_" + std::to_string(static_cast<int>(eye.x * 100)));
        const glm::vec3 face = s->to_global(cut.project(glm::vec3(0, 0.6f, 0)));
        const glm::vec4 centre = f.mean_around(w.pixel_of(face), 1);
        if (eye.y > 0.7f) {
            // The face is pale and lit by its glow; the stem around it is darker green.
            EXPECT_GT(centre.g, 170) << eye.x;
            EXPECT_GT(centre.r, 120) << eye.x;
        }
        // Down the stem below the cut every pixel is plant, never the background behind it.
        for (float y = 0.05f; y < 0.55f; y += 0.05f) {
            EXPECT_FALSE(is_background(f.mean_around(w.pixel_of({0, y, 0}), 0))) << "hole at " << y << " from " << eye.x;
        }
        EXPECT_TRUE(is_background(f.mean_around(w.pixel_of({0, 0.85f, 0}), 0))) << "the top is clipped away";
    }
    EXPECT_EQ(server().take_gl_error_count(), 0u);
}

TEST_F(PlantStalk, ShakeHangAndClipValuesReachTheMaterial) {
    SceneWorld w(server());
    WeedStalk* whole = add_stalk(w, {-1, 0, 0});
    WeedStalk* stub = add_stalk(w, {1, 0, 0});
    w.step();
    stub->_sever(1, {1, 0, 0}, 1.0, tilted(0.0, {0, 0.2f, 0}));  // 0.2 m left of 1 m
    whole->shake(1.0, {1, 0, 0});
    stub->shake(1.0, {1, 0, 0});
    EXPECT_TRUE(whole->is_shaking());
    w.step();
    const glm::vec2 a = shake_of(*whole), b = shake_of(*stub);
    EXPECT_GT(a.x, 0.0f);
    EXPECT_NEAR(b.x / a.x, 4.0f, 1e-3f) << "0.2 / 0.05 against 1.0 / 1.0";
    whole->nod({1, 0, 0});
    EXPECT_EQ(shake_of(*whole), a) << "a nod does not restart a running shake";
    w.step(40);
    EXPECT_FALSE(whole->is_shaking());
    EXPECT_EQ(shake_of(*whole), glm::vec2(0.0f));
    whole->set_reach_glow(0.7);
    EXPECT_EQ(std::get<float>(*PlantKit::get_param(whole->get_look_material(), "in_reach")), 0.7f);

    // A crack hangs the top: the shader's lean × k² in the world is the hit geometry's offset.
    WeedStalk* cracked = add_stalk(w, {0, 0, -1}, 1.4, 0.02);
    cracked->rotate_y(0.7f);
    w.step();
    const glm::vec3 before = cracked->top_point();
    const glm::vec3 p(0, 1.0f, 0);
    EXPECT_EQ(cracked->on_stick_hit(tilted(45, cracked->to_global(p)), {0, 0, 1}, 0.6, cracked->to_global(p)).outcome,
              HitOutcome::Crack);
    ASSERT_TRUE(cracked->is_hanging());
    const glm::vec2 lean = cracked->get_lean();
    const glm::vec3 drawn = cracked->get_visual()->get_global_transform().basis.xform(glm::vec3(lean.x, 0, lean.y));
    EXPECT_NEAR(glm::distance(cracked->top_point() - before, drawn), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(drawn), 0.3f * 1.4f, 1e-4f);

    // The cut copy carries what was set and leaves unset what never was.
    const MaterialHandle cut = stub->get_look_material();
    EXPECT_FALSE(PlantKit::get_param(cut, "in_reach").has_value());
    EXPECT_TRUE(PlantKit::get_param(cut, "plant_height").has_value());
    EXPECT_TRUE(server().material_has_param(cut, "clip_hi"));
    const MaterialHandle still = PlantKit::cut_material(cut, true);
    EXPECT_EQ(std::get<float>(*PlantKit::get_param(still, "wind_strength")), 0.0f);
    EXPECT_EQ(std::get<float>(*PlantKit::get_param(still, "in_reach")), 0.0f);
    EXPECT_EQ(PlantKit::still_material(), PlantKit::still_material());
}

TEST_F(PlantStalk, AFelledStubIsNearlyLevel) {
    SceneWorld w(server());
    WeedStalk* s = add_stalk(w, {0, 0, 0});
    w.step();
    s->_sever(0, {1, 0, 0}, 1.0, tilted(50.0, {0, 0.1f, 0}));
    EXPECT_NEAR(std::acos(s->cut_plane()->normal.y) / DEG, 6.0, 0.01);
    EXPECT_NEAR(s->cut_plane()->distance_to({0, 0.04f, 0}), 0.0f, 1e-5f);
}

TEST_F(PlantStalk, AKitLookFallsAsItsOwnLookClippedToWhatWasCutOff) {
    SceneWorld w(server());
    WeedStalk* s = w.tree->get_root()->add_child(WeedFactory::make("dandelion", 1));
    w.step();
    SeveredTops* tops = SeveredTops::get_for(w.tree.get());
    auto body = [&](int i) { return static_cast<RigidBody3D*>(tops->get_child(i)); };
    auto mesh_of = [&](int i) { return static_cast<MeshInstance3D*>(body(i)->get_child(0)); };
    auto plane_param = [](MaterialHandle m, const char* name) -> std::optional<glm::vec4> {
        auto v = PlantKit::get_param(m, name);
        if (!v) return std::nullopt;
        return std::get<glm::vec4>(*v);
    };
    const glm::vec3 head(0.0f, 0.5f, 0.0f);
    ASSERT_EQ(s->on_stick_hit(Plane({0, 1, 0}, head), {1, 0, 0}, 5.0, head).bonus, "head");
    ASSERT_EQ(tops->get_child_count(), 1);
    const Plane first = *s->cut_plane();
    EXPECT_EQ(mesh_of(0)->get_mesh(), s->get_visual()->get_mesh()) << "the look itself, not a stick";
    const MaterialHandle m0 = mesh_of(0)->get_material_override();
    EXPECT_EQ(plane_param(m0, "clip_lo"), glm::vec4(first.normal, first.d));
    EXPECT_FALSE(plane_param(m0, "clip_hi").has_value());
    EXPECT_EQ(std::get<float>(*PlantKit::get_param(m0, "wind_strength")), 0.0f);
    // Launched from where it stood: the piece's world placement is the standing look's.
    const Transform3D drawn = mesh_of(0)->get_global_transform(), stood = s->get_visual()->get_global_transform();
    EXPECT_NEAR(glm::distance(drawn.origin, stood.origin), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(drawn.basis.get_column(1), stood.basis.get_column(1)), 0.0f, 1e-5f);

    // A second cut lower: its piece lies between the new cut and the first.
    const glm::vec3 low(0.0f, 0.2f, 0.0f);
    ASSERT_TRUE(s->on_stick_hit(Plane({0, 1, 0}, low), {1, 0, 0}, 5.0, low).scores());
    ASSERT_EQ(tops->get_child_count(), 2);
    const Plane second = *s->cut_plane();
    const MaterialHandle m1 = mesh_of(1)->get_material_override();
    EXPECT_EQ(plane_param(m1, "clip_lo"), glm::vec4(second.normal, second.d));
    EXPECT_EQ(plane_param(m1, "clip_hi"), glm::vec4(first.normal, first.d));

    // A plain look with a head drops a chunk in the head's colour.
    auto plain = std::make_unique<WeedStalk>();
    plain->head_from = 0.6;
    plain->head_rule = "any";
    plain->head_color = glm::vec3(0.9f, 0.8f, 0.1f);
    plain->set_position({1.0f, 0.0f, 0.0f});
    WeedStalk* p = w.tree->get_root()->add_child(std::move(plain));
    const glm::vec3 at(1.0f, 1.2f, 0.0f);
    ASSERT_EQ(p->on_stick_hit(Plane({0, 1, 0}, at), {1, 0, 0}, 5.0, at).bonus, "head");
    EXPECT_EQ(mesh_of(2)->get_material_override(), PrimKit::material(p->head_color));

    w.camera->set_position({0.3f, 0.6f, 1.4f});
    w.camera->look_at({0.4f, 0.3f, 0});
    w.step(6);
    keep(w.render(200, 150), "plant_tops_falling");
    EXPECT_EQ(server().take_gl_error_count(), 0u);
}
