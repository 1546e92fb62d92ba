// plant_recipe.h: the shorthands every look recipe draws with (the plants, the hazards and the
// pickups), so a recipe reads as its list of steps. Recipes open it with `using namespace
// plant_recipe;` inside their own unnamed namespace.
#pragma once
#include <algorithm>

#include <glm/glm.hpp>

#include "engine/core/random.h"
#include "game/strike/plant_kit.h"
#include "game/strike/plant_mesh.h"

namespace plant_recipe {

constexpr float PI = 3.14159265359f;
constexpr float TAU = 2.0f * PI;
inline const glm::vec3 UP(0.0f, 1.0f, 0.0f);
inline const glm::vec4 WHITE(1.0f);

using V4 = glm::vec4;
using plant_color::darkened;
using plant_color::lightened;
using plant_color::mix;
using plant_color::rgb;

// Draws: keep each in a named local, since C++ leaves the order of arguments open and one key
// must always give the same plant.
inline float U(Random& r) { return static_cast<float>(r.randf()); }
inline float U(Random& r, float a, float b) { return static_cast<float>(r.randf_range(a, b)); }
inline int I(Random& r, int a, int b) { return static_cast<int>(r.randi_range(a, b)); }

inline float fmix(float a, float b, float t) { return a + (b - a) * t; }
inline float smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
inline glm::vec3 out(float yaw) { return PlantKit::_out(yaw); }

}  // namespace plant_recipe
