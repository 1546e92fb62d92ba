// swipe_solver.h: is there a short straight swipe on the screen, seen from a nominal camera,
// whose strike hits a target capsule and none of the blockers? Class-level only.
// The test of one swipe is the slicer's wedge test, so the planner measures with the geometry
// of a real strike. Screen points are pixels with y growing downward; angles on the screen run
// from the rightward axis toward the downward one. World space: y up, the walker heads to -z.
// Everything is computed with steady trigonometry: the answers are the same on every target.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/world/walker_view.h"

// A target or blocker: a capsule from a (bottom of its axis) to b (top).
struct Capsule {
    glm::dvec3 a{0.0};
    glm::dvec3 b{0.0};
    double radius = 0.0;  // m
    std::string kind;
};

struct FoundSwipe {
    glm::dvec2 p1{0.0};
    glm::dvec2 p2{0.0};
    double angle = 0.0;     // degrees
    double at = 0.0;        // the height share aimed at
    double walker_d = 0.0;  // set by StretchBuilder::clear_swipe: where the walker stands
};

// A camera pose: its position and its rotation (columns: right, up, back).
struct ViewPose {
    glm::dvec3 origin{0.0};
    glm::dmat3 basis{1.0};
};

struct ScreenSize {
    double width = 1080.0;
    double height = 2400.0;
};

class SwipeSolver {
public:
    static constexpr double EYE_HEIGHT = walker_view::EYE_HEIGHT;
    static constexpr double PITCH_DEG = walker_view::PITCH_DEG;
    static constexpr double FOV_DEG = walker_view::FOV;
    static constexpr ScreenSize NOMINAL_SIZE{1080.0, 2400.0};
    static constexpr double HALF_LEN_SH = 0.09;
    static constexpr double EDGE_MARGIN = 0.02;
    static constexpr int PIECES = 4;
    static constexpr double ALL_ANGLES[] = {0, 45, 135, 20, 160, 70, 110, 90};
    static constexpr double DEFAULT_HEIGHTS[] = {0.2, 0.45, 0.75};

    // The camera at walker + (0, EYE_HEIGHT, 0), pitched 12 degrees down, then turned by yaw
    // (radians; positive turns the view to the left).
    static ViewPose nominal_camera(const glm::dvec3& walker, double yaw = 0.0);
    // Unit world direction through a screen point.
    static glm::dvec3 ray_dir(const ViewPose& cam, const glm::dvec2& screen_pos, ScreenSize size,
                              double fov_deg = FOV_DEG);
    // (screen x, screen y, depth); (0, 0, 0) for a point at or behind the eye.
    static glm::dvec3 project(const ViewPose& cam, const glm::dvec3& world, ScreenSize size, double fov_deg = FOV_DEG);

    // Swipe directions (degrees) and height shares tried for a kind, in order.
    static std::vector<double> angles_for(const std::string& kind);
    static std::vector<double> heights_for(const std::string& kind);

    // Whether the swipe p1 -> p2 strikes the capsule with its radius changed by grow.
    static bool swipe_hits(const ViewPose& cam, ScreenSize size, double fov_deg, double near, double reach,
                           const glm::dvec2& p1, const glm::dvec2& p2, const Capsule& thing, double grow = 0.0);
    // The first swipe that strikes the target (radius less shrink) and no blocker (radius
    // plus shrink); nullopt when there is none.
    static std::optional<FoundSwipe> solve(const ViewPose& cam, ScreenSize size, double fov_deg, double near,
                                           double reach, const Capsule& target, const std::vector<Capsule>& blockers,
                                           double shrink = 0.0);
};
