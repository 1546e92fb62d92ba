// The blade trail drawn: a swing's smear shows bright along the tip's path even behind a box
// (it is drawn over everything), the inner edge stays nearly clear, a strip of one pair draws
// nothing, and the faded trail leaves the picture as it was.
#include <memory>

#include "engine/scene/mesh_instance_3d.h"
#include "engine/render/render_server.h"
#include "game/fx/blade_trail.h"
#include "game/fx/swing_trail.h"
#include "tests/render/render_fixture.h"

namespace {

using TrailRender = RenderFixture;

float brightness(const glm::vec4& c) { return (c.r + c.g + c.b) / 3.0f; }

TEST_F(TrailRender, BladeSmearShowsOverTheSceneAndFades) {
    SceneWorld w(server());
    // A dark box in the middle; the smear runs behind it.
    w.add_box({0.0f, 0.6f, 0.0f}, {1.2f, 1.2f, 0.4f}, {0.1f, 0.1f, 0.1f, 1.0f}, true);
    auto* trail = w.tree->get_root()->make_child<BladeTrail>();
    w.step();
    const GrabbedFrame empty = w.render();

    // A sweep from left to right, blade pointing up: inner points low, tips high.
    for (int i = 0; i <= 12; ++i) {
        const float x = -1.5f + 0.25f * static_cast<float>(i);
        trail->add({x, 0.2f, -1.0f}, {x, 1.2f, -1.0f});
    }
    trail->advance(0.0);
    EXPECT_EQ(trail->get_triangle_count(), 24);
    const GrabbedFrame drawn = w.render();
    keep(drawn, "blade_trail");
    const glm::vec2 tip = w.pixel_of({0.0f, 1.15f, -1.0f});    // over the box
    const glm::vec2 inner = w.pixel_of({0.0f, 0.25f, -1.0f});  // over the box too
    const float tip_rise = brightness(drawn.mean_around(tip, 2)) - brightness(empty.mean_around(tip, 2));
    const float inner_rise = brightness(drawn.mean_around(inner, 2)) - brightness(empty.mean_around(inner, 2));
    EXPECT_GT(tip_rise, 80.0f);
    EXPECT_LT(inner_rise, tip_rise / 2.0f) << "the inner edge stays nearly clear";

    // A swing of one pair draws nothing; neither does the trail once its pairs have died.
    trail->end();
    trail->advance(0.25);
    trail->add({0.0f, 0.2f, -1.0f}, {0.0f, 1.2f, -1.0f});
    trail->advance(0.0);
    EXPECT_EQ(trail->get_triangle_count(), 0);
    const GrabbedFrame faded = w.render();
    EXPECT_NEAR(brightness(faded.mean_around(tip, 2)), brightness(empty.mean_around(tip, 2)), 1.0f);
}

// The blade trail always draws with its own material, even over one set on the node before it
// entered the tree; the swing trail takes a material it is given.
TEST_F(TrailRender, TheBladeTrailKeepsItsOwnMaterial) {
    SceneWorld w(server());
    StandardMaterialDesc d;
    d.unshaded = true;
    const MaterialHandle given = server().material_create_standard(d);
    auto blade = std::make_unique<BladeTrail>();
    blade->set_material_override(given);
    auto swing = std::make_unique<SwingTrail>();
    swing->set_material_override(given);
    BladeTrail* b = w.tree->get_root()->add_child(std::move(blade));
    SwingTrail* s = w.tree->get_root()->add_child(std::move(swing));
    w.step();
    EXPECT_TRUE(b->get_trail_material().is_valid());
    EXPECT_NE(b->get_trail_material(), given);
    EXPECT_EQ(b->get_material_override(), b->get_trail_material());
    EXPECT_EQ(s->get_trail_material(), given);
    w.tree->get_root()->remove_child(b);  // frees only the material it made
    w.tree->get_root()->remove_child(s);
    server().material_free(given);
}

}  // namespace
