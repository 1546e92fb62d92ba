// slicer.h: the hit test of the stick. The class-level wedge test is shared with the planner's
// swipe check, so that a planned target is measured with the same geometry as a real strike.
// The node drives one swing at a time for the strike player: the eye rays through window
// points, the start of a swing, and the swept steps tested against the world.
// The camera is held by handle (a freed camera reads as none); the stick record is the one
// the director hands over. Units: metres, window pixels. Main thread only.
// TODO: slice_world is a stand-in that tests nothing yet; the slicer's hit tests and signals
// come with the slicer itself.
#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/handle.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/node_3d.h"
#include "game/shared/stick_stats.h"

class Slicer : public Node3D {
public:
    static constexpr double DEFAULT_REACH = 1.8;

    Slicer() : Node3D("Slicer") {}
    const char* get_class_name() const override { return "Slicer"; }

    void set_camera(Camera3D* camera) { camera_ = Handle<Camera3D>(camera); }
    Camera3D* get_camera() const { return camera_.get(); }
    // The stick's reach, DEFAULT_REACH when the record has none.
    double get_reach() const { return stick.reach > 0.0 ? stick.reach : DEFAULT_REACH; }

    // The unit eye ray through a window point; the camera's forward when there is no camera.
    virtual glm::vec3 ray_dir(glm::vec2 screen_pos) const;
    // A new swing: every weed may be hit once more.
    virtual void begin_swipe();
    // One released step of the swing, from a to b (world points at the reach) seen from eye.
    virtual void slice_world(const glm::vec3& a, const glm::vec3& b, double speed, const glm::vec3& eye);
    // The swing bounced off something hard since begin_swipe.
    virtual bool has_bounced() const { return bounced_; }

    StickStats stick;

    static constexpr double HALF_THICKNESS = 0.02;  // half the wedge's thickness across the swing plane, m

    // The wedge between two eye rays d1, d2 from origin, between near and reach from the eye,
    // thickened by half_thickness, against the capsule a..b of the given radius.
    // Returns the share 0..1 along a..b at the middle of the part inside the wedge, or -1 for
    // a miss.
    static double wedge_hit(const glm::dvec3& origin, const glm::dvec3& d1, const glm::dvec3& d2, double near,
                            double reach, double half_thickness, const glm::dvec3& a, const glm::dvec3& b,
                            double radius);
    static float wedge_hit(const glm::vec3& origin, const glm::vec3& d1, const glm::vec3& d2, float near,
                           float reach, float half_thickness, const glm::vec3& a, const glm::vec3& b, float radius);

protected:
    bool bounced_ = false;

private:
    Handle<Camera3D> camera_;
};
