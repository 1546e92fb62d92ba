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
// True for the kinds above: the rest still wear the kit's stand-in.
bool has_recipe(const std::string& kind);
}  // namespace plant_looks
