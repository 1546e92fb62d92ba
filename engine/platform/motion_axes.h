// motion_axes.h: the browser's device-motion readings turned into the engine's sensor axes.
// The engine reads gravity as it pulls: in the device's axes (x right, y to the top of the
// device, z out of the screen), a phone held upright and still reads about (0, -9.81, 0).
// Browsers report the opposite, the force holding the device up (W3C: upright gives
// (0, +9.81, 0)); Safari on iOS reports that with all three signs flipped, so its readings
// already point as the engine's do. Pure functions; any thread.
#pragma once
#include <glm/vec3.hpp>

// One reading of `accelerationIncludingGravity` (or the gravity part derived from it),
// m/s², as the browser gave it, in the engine's axes.
glm::vec3 motion_to_engine_axes(const glm::vec3& browser, bool ios);
