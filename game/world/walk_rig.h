// walk_rig.h: WalkRig, the hero's body: a point that walks along its parent's -z and the
// first-person camera on it (eye height, fixed downward pitch, step bob, stumble, head turn,
// corner roll and an eased look toward a point).
// Units: metres, seconds, degrees. The view constants live in walker_view.h so the swipe
// planner measures from the same eye.
// The hands are the camera's child "StickRig": the prefab's own when it brings one, else one
// made from scenes/stick/stick_rig; the camera reads them through WalkRig::Hands (a child
// that is no Hands leaves the camera as if the stick were at rest). Beside the camera it holds
// the two trails (game/fx): "SwingTrail" and "BladeTrail", the latter fed by the rig's blade
// samples. Main thread only.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/scene/node_3d.h"
#include "game/world/walker_view.h"

class Camera3D;
class BladeTrail;
class StickRig;
class SwingTrail;

class WalkRig : public Node3D {
public:
    // What the camera needs from the hands under it; the stick rig implements it.
    class Hands {
    public:
        virtual ~Hands() = default;
        virtual glm::vec2 get_sway() const = 0;   // sideways x, vertical y, in units
        virtual double get_punch() const = 0;     // units
        virtual void set_view(double aspect, double fov_degrees) = 0;
    };

    static constexpr double EYE_HEIGHT = walker_view::EYE_HEIGHT;
    static constexpr double PITCH_DEG = walker_view::PITCH_DEG;
    static constexpr double LEAN_LIMIT = 1.2;
    static constexpr double STUMBLE_TIME = 0.45;
    static constexpr double FOV = walker_view::FOV;
    static constexpr double WIDE_ASPECT = 16.0 / 9.0;
    static constexpr double FOV_MIN = 54.0;
    static constexpr double LOOK_RATE = 3.5;  // 1/s, easing of the look weight
    static constexpr const char* CAMERA_NAME = "Camera3D";
    static constexpr const char* HANDS_NAME = "StickRig";  // the hands' child of the camera

    // Walks on its own each frame until the day director switches processing off.
    WalkRig() : Node3D("WalkRig") { set_process(true); }
    const char* get_class_name() const override { return "WalkRig"; }

    double speed = 0.0;
    double lane_x = 0.0;
    double lean_rate = 5.0;
    double step_length = 0.6;
    double bob_height = 0.022;
    double bob_sway = 0.012;
    double bob_full_speed = 1.4;
    double swing_yaw = 4.5;
    double swing_roll = 2.6;
    double swing_pitch = 2.2;
    double punch_pitch = 1.6;
    double punch_fov = 2.5;
    double punch_push = 0.03;
    double turn_roll = 0.0;
    double head_yaw = 0.0;
    double head_roll = 0.0;

    void advance(double delta);
    void look_toward(const glm::vec3& world_point, double weight);
    void lean(double x);
    void reset_lean();
    void stumble();
    static double fov_for(double aspect) { return walker_view::fov_for(aspect); }
    void fit_view();                          // from the window's size; refit on every resize
    void fit_view(int width, int height);     // a 0 size keeps the fitted fov

    double get_fov() const { return fitted_fov_; }
    Camera3D* get_camera() const { return camera_; }
    double get_lean() const { return lean_; }
    double look_weight() const { return look_weight_; }
    double get_distance() const { return distance_; }
    bool is_stumbling() const { return stumble_timer_ >= 0.0; }

    // The stick rig under the camera (nullptr before entering the tree or once it is gone).
    StickRig* get_stick_rig() const;
    Hands* get_hands() const;
    // The swing trail (its scene's "SwingTrail" or one made; nothing feeds it) and the blade
    // trail made here and joined to the stick rig's blade_moved and swing_ended.
    SwingTrail* get_trail() const;
    BladeTrail* get_blade_trail() const;

protected:
    void on_enter_tree() override;
    void on_process(double delta) override { advance(delta); }

private:
    void pose_camera();
    void on_view_resized(glm::ivec2 size) { fit_view(size.x, size.y); }

    void adopt_hands_();
    void adopt_trails_();

    Camera3D* camera_ = nullptr;
    Handle<Node3D> hands_node_;  // the camera's "StickRig" child
    Hands* hands_ = nullptr;     // the same node as Hands; valid while hands_node_ is
    Handle<SwingTrail> swing_trail_;
    Handle<BladeTrail> blade_trail_;
    Handle<StickRig> joined_rig_;  // the rig whose signals feed the blade trail
    double lean_ = 0.0;
    double lean_target_ = 0.0;
    double phase_ = 0.0;
    double distance_ = 0.0;
    double stumble_timer_ = -1.0;
    double stumble_side_ = 1.0;
    glm::vec3 look_point_{0.0f};
    double look_target_ = 0.0;
    double look_weight_ = 0.0;
    double fitted_fov_ = FOV;
};
