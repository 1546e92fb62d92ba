/*
 * Negates a reading unless ios is set: (0, 9.81, 0) becomes (0, -9.81, 0).
 */
#include "engine/platform/motion_axes.h"

glm::vec3 motion_to_engine_axes(const glm::vec3& browser, bool ios) { return ios ? browser : -browser; }
