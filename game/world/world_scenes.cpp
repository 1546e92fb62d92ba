#include "game/world/world_scenes.h"

#include <memory>

#include "engine/core/scene_registry.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/directional_light_3d.h"
#include "engine/scene/world_environment.h"
#include "game/world/day_sky.h"
#include "game/world/day_world.h"
#include "game/world/grass_field.h"
#include "game/world/street.h"
#include "game/world/walk_rig.h"

namespace {

// Fence to fence on a phone held upright; wide views widen it (DayWorld::WIDE_GRASS).
constexpr float PHONE_GRASS_WIDTH = 2.0f * Street::FENCE_X;

std::unique_ptr<Node> make_grass_field() { return std::make_unique<GrassField>(); }

std::unique_ptr<Node> make_walk_rig() {
    auto rig = std::make_unique<WalkRig>();
    auto camera = std::make_unique<Camera3D>();
    camera->set_name(WalkRig::CAMERA_NAME);
    rig->add_child(std::move(camera));
    return rig;
}

std::unique_ptr<Node> make_day_world(const SceneRegistry& scenes) {
    auto world = std::make_unique<DayWorld>();
    Street* street = world->add_child(std::make_unique<Street>());

    std::unique_ptr<Node> made = scenes.instantiate(DayWorld::GRASS_PREFAB);
    std::unique_ptr<GrassField> grass(dynamic_cast<GrassField*>(made.get()));
    if (grass) made.release();
    else grass = std::make_unique<GrassField>();
    grass->set_name("GrassField");
    grass->blade_area = glm::vec2(PHONE_GRASS_WIDTH, grass->patch_size.y);
    // The footpath stays bare: the grass gives way where the street lays its dirt.
    grass->path_half_width = street->path_half_width;
    grass->path_period = street->chunk_length;
    // A summer verge is thick: at 10 a square metre the blades stand apart like spikes.
    grass->set_density(60.0f);
    world->add_child(std::move(grass));

    auto sky = std::make_unique<DaySky>();
    sky->set_name("DaySky");
    world->add_child(std::move(sky));
    // The sky lights these two; they stand here so that it finds rather than makes them.
    auto sun = std::make_unique<DirectionalLight3D>();
    sun->set_name("Sun");
    world->add_child(std::move(sun));
    auto env = std::make_unique<WorldEnvironment>();
    env->set_name("WorldEnvironment");
    world->add_child(std::move(env));
    return world;
}

}  // namespace

void register_world_scenes(SceneRegistry& scenes) {
    scenes.register_scene(DayWorld::GRASS_PREFAB, make_grass_field);
    scenes.register_scene("scenes/world/walk_rig", make_walk_rig);
    // The registry outlives its factories' calls: it is the tree's own.
    scenes.register_scene("scenes/world/day_world", [&scenes] { return make_day_world(scenes); });
}
