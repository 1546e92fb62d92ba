// stick_rig.h: StickRig, the hero's first-person hands and stick. It hangs under the walker's
// camera, so its frame is the camera's (x right, y up, -z forward, metres). It holds the stick
// at the lower right of the view, swings it along each strike (a backswing, the pass at the
// strike's pace and a follow-through), settles it on a finish pose chosen by the swipe's
// direction and brings it back; it jolts and wobbles on hits, gives the camera its sway and
// punch (WalkRig::Hands), samples the blade for the blade trail, mirrors itself for left-handed
// play and lowers the stick while `stowed`.
// Files: stick_rig.cpp (the motion), stick_rig_look.cpp (the nodes, hands, sleeves, material
// parameters, ghosting and the broken-off piece). The prefab is game/fx/fx_scenes.cpp.
// Contract: made by the walker under its camera; updates on the scaled frame time (a hitstop
// slows it); reads the "lefty" setting from the app-wide `Run` when present. The director's
// calls (swing, kick, impact, break_stick, set_stick) are all optional. Main thread only.
// Left out: tweens (every motion is a counter advanced by the frame), the blade trail itself.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/random.h"
#include "engine/core/signal.h"
#include "engine/math/basis.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/render_types.h"
#include "engine/scene/node_3d.h"
#include "game/shared/stick_stats.h"
#include "game/world/walk_rig.h"

class Camera3D;
class MeshInstance3D;

class StickRig : public Node3D, public WalkRig::Hands {
public:
    enum class Phase { Ready, Swing, Settle, Hold, Return };

    static constexpr const char* PREFAB = "scenes/stick/stick_rig";
    static constexpr const char* NODE_NAME = "StickRig";
    static constexpr const char* HAND_MODEL = "models/hand.glb";
    static constexpr const char* STICK_SHADER = "shaders/stick";
    static constexpr const char* SKIN_SHADER = "shaders/skin";
    static constexpr const char* FLANNEL_SHADER = "shaders/flannel";

    static constexpr double HAND_DEPTH = 0.48;      // m taken off the reach for the visible stick
    static constexpr double VIEW_TALL = 0.75;       // aspect at and below which the view is tall
    static constexpr double VIEW_WIDE = 1.5;        // aspect at and above which it is fully wide
    static constexpr double VIEW_FOV = 70.0;        // degrees the poses are laid out for
    static constexpr double WIDE_HAND_SIDE = 0.46;  // share of the half width for the ready hand
    static constexpr double WIDE_HAND_MAX_X = 0.36; // m
    static constexpr double CHUNK_LIFE = 1.2;       // s of flight of the broken piece
    static const glm::vec3 WIDE_DIR_ADD;            // added to the ready direction when wide
    static const glm::vec3 ARM_DIR;                 // the sleeve mesh's axis, wrist to elbow
    static const glm::vec3 WRIST_OUT;               // forearm leaving the stick hand, grip frame

    StickRig();
    ~StickRig() override;
    const char* get_class_name() const override { return "StickRig"; }

    // ---- Settings (the prefab may change them before the rig enters the tree) ----
    glm::vec3 ready_hand{0.1f, -0.215f, -0.5f};
    glm::vec3 ready_dir{0.1f, 0.92f, 0.3f};
    glm::vec3 low_hand{0.04f, -0.33f, -0.46f};
    glm::vec3 low_dir{0.05f, -0.42f, -0.9f};
    glm::vec3 stow_hand{0.2f, -0.5f, -0.4f};
    glm::vec3 stow_dir{0.1f, -0.5f, -0.85f};
    glm::vec3 swing_pivot{0.02f, -0.3f, -0.42f};
    double hand_travel = 0.07;       // m, half the hands' slide
    double backswing_deg = 70.0;
    double follow_angle_deg = 60.0;
    double follow_time = 0.1;        // s
    double settle_time = 0.16;       // s
    double hold_time = 0.26;         // s
    double return_time = 0.34;       // s
    double bend_per_speed = 0.006;   // per m/s of tip speed
    double max_bend = 0.22;
    double wobble_hz = 9.0;
    double wobble_decay = 8.0;       // 1/s
    double grip_length = 0.2;        // m of stick below the grip point
    double stub_reach = 0.6;         // share of the reach left when the rig snaps the stick
    // The look's settings.
    double second_hand_drop = 0.088; // m along the stick
    double hand_scale = 1.0;
    double hand_turn_deg = 42.0;
    glm::vec4 stick_color{0.48f, 0.34f, 0.19f, 1.0f};  // until a record gives one
    glm::vec3 skin_color{0.95f, 0.82f, 0.74f};

    // ---- Public state ----
    double flex = 1.0;     // 0.1..1.2, from the record
    double reach = 1.8;    // m, at least 0.5, from the record
    bool lefty = false;    // set through set_lefty
    Phase phase = Phase::Ready;
    bool stowed = false;   // the rest pose is the stow pose (talks)

    // Two world points on the blade (0.62 of the way to the tip, and the tip) at every swing
    // sub-step once the stick has come forward of three quarters of the backswing.
    Signal<glm::vec3, glm::vec3> blade_moved;
    Signal<> swing_ended;  // the follow-through is over

    // A swing through the first and last of `world_points` (fewer than 2: ignored); lead and
    // pass in seconds. Starts over from wherever the stick is, in any phase.
    void swing(const std::vector<glm::vec3>& world_points, double lead, double pass_time);
    void set_stick(const StickStats& stats);
    void break_stick();           // snaps the stick (unless a stub) and throws the lost piece
    void kick(double strength);   // a jolt, used 0..3
    void impact(double strength); // a soft hit, used 0..1
    glm::vec3 get_tip_position() const;  // world
    glm::vec2 get_sway() const override;
    double get_punch() const override { return punch_; }
    void set_view(double aspect, double fov_degrees = VIEW_FOV) override;
    void set_lefty(bool on);
    // Hooks the director calls; the hands do not chase the finger.
    void follow(const glm::vec2& /*screen_pos*/, double /*speed*/) {}
    void follow_world(const glm::vec3& /*world_point*/, double /*speed*/) {}
    void rest() {}

    // One update of `delta` scaled seconds (the rig's own per-frame update calls it).
    void advance(double delta);

    // ---- Queries for diagnostics and tests ----
    bool is_stub() const { return stub_ || snapped_; }
    bool is_taped() const { return taped_; }
    double get_stick_length() const { return length_; }
    double get_ghost() const { return ghost_; }
    glm::vec3 get_hand() const { return hand_; }
    glm::vec3 get_direction() const { return dir_; }
    glm::vec3 get_ready_hand() const;
    glm::vec3 get_ready_direction() const;
    glm::vec3 get_mirrored_direction() const;
    double get_wobble() const { return wobble_amp_; }
    glm::vec3 get_kick() const { return kick_; }
    glm::vec3 get_stick_color() const { return glm::vec3(color_); }
    MeshInstance3D* get_flying_chunk() const;
    Camera3D* get_camera() const;

    // What the materials were last given (kept also without a render server).
    struct Look {
        glm::vec4 base_color{0.0f};
        glm::vec4 tip_color{0.0f};
        float flex = 1.0f;
        float stub = 0.0f;
        float tape = 0.0f;
        glm::vec2 tape_span{0.0f};
        glm::vec2 bend{0.0f};
        float ghost = 0.0f;
        glm::vec3 skin_tint{1.0f};
        glm::vec3 axis{0.0f};
        glm::vec3 side_a{0.0f};
        glm::vec3 side_b{0.0f};
    };
    const Look& get_look() const { return look_; }
    MaterialHandle get_stick_material() const { return stick_material_; }
    MaterialHandle get_skin_material() const { return skin_material_; }
    MaterialHandle get_flannel_material() const { return flannel_material_; }
    // The prefab hands over a material it made for the rig, freed with the rig.
    void own_material(MaterialHandle material);
    // The stick's mesh of unit length: a hazel switch a little thicker at the butt, with
    // rings enough for the bend to curve it.
    static PrimitiveDesc stick_mesh_desc();

protected:
    void on_enter_tree() override;
    void on_process(double delta) override { advance(delta); }

private:
    struct Pose {
        glm::vec3 hand{0.0f};
        glm::vec3 dir{0.0f, 1.0f, 0.0f};
    };
    Pose ready_pose_() const;
    Pose rest_pose_() const;
    Pose low_pose_() const;
    Pose mirrored_pose_() const;
    double length_rule_() const;
    void end_points_(glm::vec3& first, glm::vec3& last) const;
    void swing_step_();
    void pose_();
    void on_setting_changed_(std::string key, Dict value);  // the signal's own signature

    // The look (stick_rig_look.cpp).
    void build_look_();
    void apply_shape_();
    void place_arms_(const Basis& grip, const glm::vec3& grip_point, const glm::vec3& stick_dir);
    void apply_ghost_();
    void fly_chunk_(double dt);
    void set_stick_param_(const char* name, const ShaderParamValue& value);

    bool started_ = false;
    glm::vec3 hand_{0.0f};
    glm::vec3 dir_{0.0f, 1.0f, 0.0f};
    Pose from_{glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f)};
    Pose finish_{glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f)};
    bool finish_ready_ = true;
    std::vector<glm::vec3> path_;
    double lead_ = 0.1;
    double pass_ = 0.07;
    double time_ = 0.0;
    glm::vec2 along_{-1.0f, 0.0f};
    double idle_time_ = 0.0;
    glm::vec2 sway_{0.0f};
    double punch_ = 0.0;
    glm::vec3 kick_{0.0f};
    double wobble_amp_ = 0.0;
    double wobble_phase_ = 0.0;
    glm::vec3 wobble_dir_{1.0f, 0.0f, 0.0f};
    glm::vec3 tip_velocity_{0.0f};
    glm::vec3 last_move_{-1.0f, 0.0f, 0.0f};
    double length_ = 1.3;
    bool stub_ = false;
    bool snapped_ = false;
    bool taped_ = false;
    glm::vec4 color_{0.48f, 0.34f, 0.19f, 1.0f};
    bool color_given_ = false;
    double ghost_ = 0.0;
    double view_shift_ = 0.0;
    glm::vec3 view_dir_add_{0.0f};
    double view_scale_ = 1.0;

    // Nodes: the prefab's, and those made at start; all are our descendants.
    Node3D* pivot_ = nullptr;
    MeshInstance3D* stick_ = nullptr;
    Node3D* arm_ = nullptr;
    Node3D* arm2_ = nullptr;
    MeshInstance3D* chunk_ = nullptr;
    double chunk_age_ = -1.0;
    glm::vec3 chunk_velocity_{0.0f};
    glm::vec3 chunk_spin_{0.0f};
    Random chunk_random_;

    MaterialHandle stick_material_;
    MaterialHandle chunk_material_;
    MaterialHandle skin_material_;
    MaterialHandle flannel_material_;
    std::vector<MaterialHandle> owned_materials_;
    uint64_t owned_serial_ = 0;  // the server the owned materials were made on
    Look look_;
};
