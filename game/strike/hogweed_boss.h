// hogweed_boss.h: the giant hogweed of a boss day: a 3 m trunk with three sides to notch
// before it can be cut, in a ring of six smaller hogweeds. Its parts are ordinary weed stalks
// (children of the boss) that the slicer cuts by the stalk rules; the boss topples the ring once
// the trunk is harmless, makes every standing part loom toward the camera and nod at it, tells
// the camera where to look so the whole plant fits the view, and reports parts and the whole
// as felled. The fight around it is the day director's. Lengths in metres, angles in radians
// unless a name says degrees. Main thread only.
#pragma once
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/handle.h"
#include "engine/core/signal.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/node_3d.h"
#include "game/shared/hit_result.h"
#include "game/strike/weed_stalk.h"

class HogweedBoss : public Node3D {
public:
    static constexpr double TRUNK_HEIGHT = 3.0;
    static constexpr double TRUNK_RADIUS = 0.06;
    static constexpr double TRUNK_TOUGHNESS = 3.0;
    static constexpr int TRUNK_POINTS = 100;
    static constexpr int TRUNK_SIDES = 3;
    static constexpr int RING_COUNT = 6;
    static constexpr double RING_RADIUS = 0.55;
    static constexpr double RING_TOUGHNESS = 2.0;
    static constexpr double RING_RADIUS_STEM = 0.03;
    static constexpr int RING_POINTS = 30;
    static constexpr double MARK_HEIGHT = 1.15;
    static constexpr double LOW_SEE = 0.75;
    static constexpr double CROWN_TOP = 3.1;
    static constexpr double EDGE_MARGIN_DEG = 3.0;
    static constexpr double LOOM_M = 0.16;
    static constexpr double NOD_EVERY_SEC = 2.6;

    HogweedBoss();
    const char* get_class_name() const override { return "HogweedBoss"; }

    // A new boss named BossHogweed with its trunk and ring built, at the origin, outside the tree.
    static std::unique_ptr<HogweedBoss> make();

    // The seven parts, trunk first; a handle reads empty once its part was freed by others.
    const std::vector<Handle<WeedStalk>>& parts() const { return parts_; }
    WeedStalk* trunk() const { return parts_.empty() ? nullptr : parts_.front().get(); }
    // Parts that still exist and are not harmless.
    int parts_left() const;
    // The trunk's sides not yet notched (0 without a trunk).
    int sides_left() const;

    // Where a camera at `eye` with the vertical field of view `fov_deg` should look so the boss fits.
    glm::vec3 look_point(const glm::vec3& eye, double fov_deg) const;
    // The camera pitch for an eye `eye_h` above the boss's foot and `flat` from it horizontally
    // (at least 0.3 m), limited to −12..40 degrees.
    static double look_pitch(double eye_h, double flat, double fov_deg);

    // The camera the parts loom toward and nod at; empty: the tree's current camera.
    Handle<Camera3D> eye_camera;

    Signal<WeedStalk*> part_felled;  // once per part, when first seen harmless
    Signal<> felled;                 // once, when no part is left standing

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;

private:
    void on_trunk_cut(const HitResult& result);
    glm::vec3 position_of(const WeedStalk& part) const;

    std::vector<Handle<WeedStalk>> parts_;
    std::vector<bool> reported_;
    double nod_wait_ = 1.0;
    bool felled_sent_ = false;
};
