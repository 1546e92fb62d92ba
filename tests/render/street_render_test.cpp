// The street drawn on llvmpipe: its shaders compile, the footpath and the poles show over the
// ground, the fog swallows the far end, and the day tint and the night reach the picture.
#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/render/render_server.h"
#include "game/fx/stick_rig.h"
#include "game/world/day_world.h"
#include "game/world/grass_field.h"
#include "game/world/street.h"
#include "game/world/street_preview.h"
#include "game/world/walk_rig.h"
#include "tests/render/render_fixture.h"

namespace {

using StreetRender = RenderFixture;

float brightness(const glm::vec4& c) { return (c.r + c.g + c.b) / 3.0f; }

TEST_F(StreetRender, StraightStreetLitTintedAndFogged) {
    LogCapture log;
    SceneTree tree;
    auto* preview = add_bare_street_preview(tree);
    tree.process_frame(1.0 / 60.0);
    Street* street = preview->get_street();
    // The street alone: the hands would stand over the footpath.
    if (StickRig* hands = preview->get_walker()->get_stick_rig()) hands->hide();
    // ...and the grass would stand over the ground whose fog is measured.
    for (GrassField* grass : preview->get_world()->get_fields()) grass->hide();
    // The street alone: a plain fog background in place of the painted sky, so the fog can be
    // measured against it, under a fixed low sun and the morning tint.
    EnvironmentData plain;
    plain.background_color = glm::vec3(0.86f, 0.84f, 0.8f);
    plain.ambient_color = glm::vec3(0.64f, 0.7f, 0.96f);
    plain.ambient_energy = 0.7f;
    plain.fog_enabled = true;
    plain.fog_color = plain.background_color;
    plain.fog_density = 0.014f;
    server().set_environment(plain);
    DirectionalLightData sun;
    sun.enabled = true;
    sun.direction = glm::normalize(glm::vec3(0.5f, -0.45f, -0.6f));
    sun.color = glm::vec3(1.0f, 0.9f, 0.74f);
    sun.energy = 1.1f;
    server().set_light(sun);
    street->set_day_tint({1.12f, 1.08f, 0.92f, 1.0f});
    street->set_night(0.0f);
    EXPECT_EQ(log.count_containing("shaders/"), 0);
    EXPECT_TRUE(server().material_has_param(street->get_street_material(), "night"));
    EXPECT_TRUE(server().material_has_param(street->get_street_material(), "to_map"));
    EXPECT_TRUE(server().material_has_param(street->get_ground_material(), "color"));

    const GrabbedFrame day = render(240, 160);
    keep(day, "street_day");
    // Every chunk sits in its fixed box, whatever its vertices span.
    const RenderBounds box = server().mesh_get_bounds(street->get_cached_mesh(street->get_slot(0).key));
    EXPECT_EQ(box.lo, glm::vec3(-90.0f, -1.0f, -30.0f));
    EXPECT_EQ(box.hi, glm::vec3(90.0f, 41.0f, 14.0f));
    EXPECT_GE(server().get_stats().draw_calls, 8);

    // The footpath at the bottom middle is light dirt; the ground beside it is dark green.
    const glm::vec4 path = day.mean(0.47f, 0.9f, 0.53f, 1.0f);
    const glm::vec4 ground = day.mean(0.02f, 0.9f, 0.2f, 1.0f);
    EXPECT_GT(brightness(path), brightness(ground) + 40.0f);
    EXPECT_GT(path.r, path.b + 20.0f);
    EXPECT_GT(ground.g, ground.b);
    // Toward the horizon the ground fades into the fog (the background is the fog colour).
    const glm::vec3 fog(219, 214, 204);
    auto fog_distance = [&](int y) {
        const glm::ivec4 c = day.at(10, y);
        return glm::length(glm::vec3(c.r, c.g, c.b) - fog);
    };
    EXPECT_LT(fog_distance(0), 4.0f);
    EXPECT_GT(fog_distance(day.height - 1), 80.0f);
    int horizon = day.height - 1;
    while (horizon > 0 && fog_distance(horizon - 1) > 4.0f) --horizon;
    EXPECT_GT(horizon, day.height / 3);
    EXPECT_LT(fog_distance(horizon), 25.0f);
    for (int y = horizon + 4; y < day.height; y += 4) EXPECT_GE(fog_distance(y) + 2.0f, fog_distance(y - 4)) << y;
    // The pole on the right stands out against the fog.
    EXPECT_LT(day.coverage(0.6f, 0.05f, 0.8f, 0.45f, glm::vec3(219, 214, 204), 6.0f), 0.99f);

    // A blue tint makes the footpath bluer.
    street->set_day_tint({0.7f, 0.8f, 1.3f, 1.0f});
    const GrabbedFrame blue = render(240, 160);
    const glm::vec4 blue_path = blue.mean(0.47f, 0.9f, 0.53f, 1.0f);
    EXPECT_GT(blue_path.b - blue_path.r, path.b - path.r + 20.0f);
    street->set_day_tint({1.0f, 1.0f, 1.0f, 1.0f});

    // At night under a dark sky the lamps still glow: the frame's brightest pixels are lamps.
    street->set_night(1.0f);
    DirectionalLightData light = server().get_light();
    light.energy = 0.0f;
    server().set_light(light);
    EnvironmentData env = server().get_environment();
    env.ambient_energy = 0.05f;
    env.fog_enabled = false;
    env.background_color = glm::vec3(0.02f);
    server().set_environment(env);
    const GrabbedFrame night = render(240, 160);
    keep(night, "street_night");
    int bright = 0;
    for (int y = 0; y < night.height; ++y)
        for (int x = 0; x < night.width; ++x)
            if (night.at(x, y).r > 200 && night.at(x, y).g > 160) ++bright;
    EXPECT_GT(bright, 0);
    EXPECT_LT(bright, night.width * night.height / 50);
}

TEST_F(StreetRender, TheFootpathReadsAsDryEarthAtEveryHour) {
    // Under the day's own sky at each key of the day: warm earth (red over green over blue:
    // never the sky's pink or violet), never washed out to white, lighter than the grass by
    // day and dimmer by night.
    float noon_path = 0.0f;
    for (double progress : {0.0, 0.3, 0.6, 0.8, 1.0}) {
        SCOPED_TRACE(progress);
        SceneTree tree;
        auto* preview = tree.get_root()->add_child(std::make_unique<StreetPreview>(progress));
        // The footpath alone: the hands would stand over it.
        if (StickRig* hands = preview->get_walker()->get_stick_rig()) hands->hide();
        for (int i = 0; i < 3; ++i) tree.process_frame(1.0 / 60.0);
        const GrabbedFrame f = render(240, 160);
        keep(f, "street_path_" + std::to_string(static_cast<int>(progress * 10)));
        const glm::vec4 path = f.mean(0.47f, 0.9f, 0.53f, 1.0f);
        const glm::vec4 ground = f.mean(0.02f, 0.9f, 0.2f, 1.0f);
        EXPECT_LT(std::max(path.r, std::max(path.g, path.b)), 215.0f) << "washed out";
        if (progress < 1.0) {
            EXPECT_GT(path.r, path.g + 8.0f);
            EXPECT_GT(path.g, path.b + 3.0f) << "the sky's hue took over";
            EXPECT_GT(brightness(path), brightness(ground) + 25.0f);
        }
        if (progress == 0.0) noon_path = brightness(path);
        if (progress == 1.0) {
            EXPECT_LT(brightness(path), noon_path * 0.6f);
        }
    }
}

TEST_F(StreetRender, VillageJunctionKeepsItsDeeperBox) {
    LogCapture log;
    SceneTree tree;
    StreetPreview* preview = add_bare_street_preview(tree, 0.2);
    preview->stand_at_village("ploshchad");
    tree.process_frame(1.0 / 60.0);
    Street* street = preview->get_street();
    ASSERT_TRUE(street->is_village());
    const GrabbedFrame frame = render(320, 180);
    keep(frame, "street_village_ploshchad");
    EXPECT_EQ(log.count_containing("shaders/"), 0);
    // The river bank of a junction reaches 40 m along the river and 90 m to the water.
    const RenderBounds junction = server().mesh_get_bounds(street->get_cached_mesh("jn:ploshchad"));
    EXPECT_EQ(junction.lo, glm::vec3(-90.0f, -1.0f, -106.0f));
    EXPECT_EQ(junction.hi, glm::vec3(90.0f, 41.0f, 90.0f));
    const RenderBounds home = server().mesh_get_bounds(street->get_cached_mesh("lm:home"));
    EXPECT_EQ(home.lo, glm::vec3(-90.0f, -1.0f, -30.0f));
    EXPECT_EQ(home.hi, glm::vec3(90.0f, 41.0f, 14.0f));
    EXPECT_GE(server().get_stats().draw_calls, 8);
}

}  // namespace
