// slicer.h: the hit test of the stick. The class-level wedge test is shared with the planner's
// swipe check, so that a planned target is measured with the same geometry as a real strike.
// The node drives one swing at a time for the strike player: the eye rays through window
// points, the start of a swing, and the swept steps tested against the standing weeds, the
// hazards, the pickups and any other collider on the hazard layers, nearest first, each touch
// announced by signal. Every frame it also lights the weeds in reach and watches the
// view-blocking weeds the walker passes.
// The camera is held by handle (a freed camera reads as none); the stick record is the one
// the director hands over. Listeners may free stalks, hazards and pickups (or the slicer)
// mid-step: every loop works on handles taken before it began.
// Units: metres, window pixels, seconds. Main thread only.
#pragma once
#include <map>
#include <optional>
#include <unordered_set>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/handle.h"
#include "engine/physics/physics_shape.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/node_3d.h"
#include "game/shared/hit_result.h"
#include "game/shared/stick_stats.h"

class WeedStalk;
class Pickup;
class StrikeFx;
class SwipeTracker;

class Slicer : public Node3D {
public:
    static constexpr double DEFAULT_REACH = 1.8;
    static constexpr double DEFAULT_NEAR = 0.6;
    static constexpr double DEFAULT_POWER = 1.0;
    static constexpr double HALF_THICKNESS = 0.02;  // half the wedge's thickness across the swing plane, m
    static constexpr uint32_t HAZARD_LAYER_BITS = 4;     // layer 3: hard hazards
    static constexpr uint32_t FORBIDDEN_LAYER_BITS = 8;  // layer 4: forbidden hazards
    static constexpr int PIERCE_DEFAULT = 1;
    static constexpr double DRAIN_PER_TOUGHNESS = 0.1;
    static constexpr double MAX_DRAIN = 0.3;
    static constexpr double WIND_UP_FLOOR = 0.35;
    static constexpr double REACH_GLOW_RATE = 9.0;  // glow change per second
    static constexpr double LIGHT_FLEX = 1.0;
    static constexpr double PASS_SIDE_M = 0.85;
    static constexpr double PASS_WATCH_M = 8.0;
    static constexpr int ZONE_SAMPLES = 6;

    Slicer();
    const char* get_class_name() const override { return "Slicer"; }

    void set_camera(Camera3D* camera) { camera_ = Handle<Camera3D>(camera); }
    Camera3D* get_camera() const { return camera_.get(); }
    // The stick's reach, DEFAULT_REACH when the record has none.
    double get_reach() const { return stick.reach > 0.0 ? stick.reach : DEFAULT_REACH; }

    // The unit eye ray through a window point; the camera's forward when there is no camera.
    virtual glm::vec3 ray_dir(glm::vec2 screen_pos) const;
    // A new swing: every weed and hazard may be touched once more.
    virtual void begin_swipe();
    // One released step of the swing, from a to b (world points at the reach) seen from eye
    // (the camera's position when absent). Empty without a camera or outside the tree.
    virtual std::vector<HitResult> slice_world(const glm::vec3& a, const glm::vec3& b, double speed,
                                               std::optional<glm::vec3> eye = std::nullopt);
    // The same from the camera through two window points.
    std::vector<HitResult> slice_step(glm::vec2 p1, glm::vec2 p2, double speed);
    // Cuts every step of a tracker at once (the game drives the slicer through the strike
    // player instead).
    void bind_tracker(SwipeTracker* tracker);
    // The swing bounced off something hard since begin_swipe.
    virtual bool has_bounced() const { return bounced_; }
    int swipe_serial() const { return swing_serial_; }
    double swing_left() const { return swing_left_; }
    double swing_length() const { return swing_length_; }
    int lit_count() const { return static_cast<int>(lit_.size()); }

    // Per-frame halves, public so tests and the director's own step can drive them.
    void update_reach(double delta);
    void check_passed();

    StickStats stick;
    glm::vec2 screen_size{0.0f};  // override when both parts are positive; else the App's window
    bool show_reach = true;
    bool fx_enabled = true;
    Handle<StrikeFx> strike_fx;  // the strike effects, made when the slicer enters the tree
    glm::vec3 last_swing_dir{-1.0f, 0.0f, 0.0f};
    bool watch_passing = true;

    Signal<WeedStalk*, HitResult> stalk_hit;
    Signal<Node3D*, int> hazard_hit;  // the object and its layer, 3 or 4
    Signal<Pickup*> pickup_hit;
    Signal<glm::vec3, glm::vec3, double> air_cut;  // far a, far b, speed in screen heights/s
    Signal<WeedStalk*> weed_passed;

    // --- class-level ---
    // The wedge between two eye rays d1, d2 from origin, between near and reach from the eye,
    // thickened by half_thickness, against the capsule a..b of the given radius.
    // Returns the share 0..1 along a..b at the middle of the part inside the wedge, or -1 for
    // a miss.
    static double wedge_hit(const glm::dvec3& origin, const glm::dvec3& d1, const glm::dvec3& d2, double near,
                            double reach, double half_thickness, const glm::dvec3& a, const glm::dvec3& b,
                            double radius);
    static float wedge_hit(const glm::vec3& origin, const glm::vec3& d1, const glm::vec3& d2, float near,
                           float reach, float half_thickness, const glm::vec3& a, const glm::vec3& b, float radius);
    // Force share of a stick with a wind-up, along_m into the swing.
    static double wind_factor(double wind_up_m, double along_m);
    // Swing left kept after a stem of this toughness past the pierce count.
    static double drain_after(double toughness);
    static bool is_light(const StickStats& stats);
    static bool zone_point(const glm::vec3& eye, const glm::vec3& forward, const glm::vec3& p, double radius,
                           double near, double reach);
    static bool in_strike_zone(const glm::vec3& eye, const glm::vec3& forward, const glm::vec3& base,
                               const glm::vec3& top, double radius, double near, double reach);

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;
    // Makes the strike effects as the child "StrikeFx" and binds them, so that they hear
    // every hit before anyone who connects later.
    virtual void make_strike_fx();

    bool bounced_ = false;

private:
    struct Wedge {
        double near = DEFAULT_NEAR;
        double reach = DEFAULT_REACH;
        double power = DEFAULT_POWER;
    };
    // The stick's wedge bounds and power, each bad value replaced by its default (one warning
    // per stick record).
    Wedge wedge_of_stick();
    std::vector<HitResult> slice(const glm::vec3& origin, const glm::vec3& d1, const glm::vec3& d2, double speed);
    glm::vec2 view_size() const;
    // tan of the half field of view across and up.
    glm::vec2 view_tans() const;
    bool on_screen(const glm::vec3& p) const;
    bool worth_lighting(const WeedStalk& stalk, const glm::vec3& eye, const glm::vec3& forward, double near,
                        double reach) const;
    bool touched(ObjectId id) const { return touched_.count(id) != 0; }

    Handle<Camera3D> camera_;
    std::unordered_set<ObjectId> touched_;
    int swing_serial_ = 0;
    int stems_ = 0;
    double swing_left_ = 1.0;
    double swing_length_ = 0.0;
    std::map<ObjectId, Handle<WeedStalk>> lit_;
    std::map<ObjectId, Handle<WeedStalk>> ahead_;
    PhysicsShape query_shape_;
    std::string warned_stick_;  // the id whose bad record was already reported
    bool warned_any_ = false;
};
