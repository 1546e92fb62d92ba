// scenes.h: registers every prefabricated scene of the game with the tree's registry.
#pragma once

class SceneRegistry;

void register_game_scenes(SceneRegistry& scenes);
