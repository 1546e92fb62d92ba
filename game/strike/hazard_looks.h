// hazard_looks.h: the hazards' own meshes, each drawn into a fresh builder. The random draws
// come from small fixed seeds, so every run draws the same stone, rebar and flower bed.
#pragma once
#include <string_view>

class PlantMesh;

namespace hazard_looks {
void stone(PlantMesh& pm);
void rebar(PlantMesh& pm);
void flowers(PlantMesh& pm);
void gnome(PlantMesh& pm);
// The kind's recipe; the stone for a kind outside the table.
void draw(PlantMesh& pm, std::string_view kind);
}  // namespace hazard_looks
