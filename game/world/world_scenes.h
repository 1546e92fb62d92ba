// world_scenes.h: the prefabricated scenes of the street and world: the day world
// (scenes/world/day_world), the walker (scenes/world/walk_rig) and a grass field
// (scenes/world/grass_field). Each factory builds a fresh tree the caller owns.
#pragma once

class SceneRegistry;

void register_world_scenes(SceneRegistry& scenes);
