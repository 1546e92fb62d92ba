// pickup_looks.h: the pickups' own meshes, each drawn into a fresh builder: the five finds,
// the glint star, the stick in its colour and the glowing ring under a stick. The tar and the
// apple take their few random draws from fixed seeds, so every run draws them the same.
#pragma once
#include <string_view>

#include <glm/vec3.hpp>

class PlantMesh;

namespace pickup_looks {
void glint(PlantMesh& pm);
void tar(PlantMesh& pm);
void soda(PlantMesh& pm);
void kvass(PlantMesh& pm);
void apple(PlantMesh& pm);
void plantain(PlantMesh& pm);
// A stick stuck in the ground, leaning toward +x, with a knot and a twig.
void stick(PlantMesh& pm, const glm::vec3& color);
void stick_ring(PlantMesh& pm);
// The find's recipe; the apple for any other kind.
void find(PlantMesh& pm, std::string_view kind);
// Where a stick's tip is: 0.75 m up, turned 14 degrees toward +x.
glm::vec3 stick_tip();
}  // namespace pickup_looks
