// walker_view.h: the walker's first-person view, shared by the walker's camera and the
// planner's swipe check, so both measure from the same eye.
// Units: metres and degrees. The field of view is vertical; fov_for keeps the horizontal view
// of a 16:9 screen on wider screens. Computed with steady trigonometry so the planner's
// answers are the same on every target.
#pragma once
#include <algorithm>

#include "game/run/steady_math.h"

namespace walker_view {

inline constexpr double EYE_HEIGHT = 1.0;   // camera height above the walker's feet, m
inline constexpr double PITCH_DEG = -12.0;  // 12 degrees below the horizon
inline constexpr double FOV = 70.0;         // vertical field of view, degrees
inline constexpr double NEAR = 0.05;        // camera clip planes, m
inline constexpr double FAR = 300.0;

// Vertical field of view in degrees for aspect = width / height: 70 up to 16:9, narrower
// beyond it (never below 54): 1920 x 1080 gives 70, 2400 x 1080 about 58.5.
inline double fov_for(double aspect) {
    constexpr double wide = 16.0 / 9.0;
    if (!(aspect > wide)) return FOV;
    const double half = steady::atan(steady::tan(steady::deg_to_rad(FOV / 2.0)) * wide / aspect);
    return std::max(54.0, steady::rad_to_deg(2.0 * half));
}

}  // namespace walker_view
