// plant_looks.h: the kinds' own look recipes. Each draws one plant into `pm` and fills the
// look's settings; PlantKit::look seeds `rng` from the look key and finishes the mesh.
#pragma once
#include "game/strike/plant_kit.h"

namespace plant_looks {
void nettle(PlantMesh& pm, PlantKit::Look& lk, Random& rng);
void grass_tuft(PlantMesh& pm, PlantKit::Look& lk, Random& rng);
// Odd variants carry an open yellow flower, even ones a seed clock.
void dandelion(PlantMesh& pm, PlantKit::Look& lk, Random& rng, int variant);
void burdock(PlantMesh& pm, PlantKit::Look& lk, Random& rng);
void thistle(PlantMesh& pm, PlantKit::Look& lk, Random& rng);
void reed(PlantMesh& pm, PlantKit::Look& lk, Random& rng);
void fork_bush(PlantMesh& pm, PlantKit::Look& lk, Random& rng);
// Any height `h` and stem radius `r` (metres); above 2.5 m the big form.
void hogweed(PlantMesh& pm, PlantKit::Look& lk, Random& rng, float h, float r);
// True for every kind of PlantKit::KINDS: each has its own recipe.
bool has_recipe(const std::string& kind);
}  // namespace plant_looks
