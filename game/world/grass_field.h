// grass_field.h: GrassField, one patch of cuttable grass, as far as the day world needs it.
// This is the field's outward shape only: its thirteen settings, the strip width, the drawn
// share, the junction setters (yield rectangle, cross path, map frame), the pose, cutting and
// following the walker. It keeps what it is told and draws nothing; the tufts, the cut mask
// and the grass shader replace the bodies of these calls later, behind the same names.
// Units: metres, seconds; tufts per square metre. Main thread only.
// Joins the group day_tint in the tree. The virtual calls are the ones a test double
// overrides to watch the day world.
#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/math/transform_3d.h"
#include "engine/scene/node_3d.h"
#include "game/world/day_lit.h"

class GrassField : public Node3D, public DayLit {
public:
    static constexpr int MAX_TUFTS = 24000;
    static constexpr float NO_CROSS = 1e9f;  // cross_z of a field without a crossing path

    GrassField() : Node3D("GrassField") { set_process(true); }
    const char* get_class_name() const override { return "GrassField"; }

    // The settings a prefab may change; the day world copies all of them to its spare fields.
    // density goes through set_density (a change rebuilds the tufts in the tree).
    glm::vec2 patch_size{20.0f, 20.0f};
    int mask_resolution = 256;
    glm::vec2 blade_area{0.0f, 0.0f};  // either part <= 0: the whole patch is grassed
    glm::vec2 edge_fade{0.6f, 2.5f};
    float blade_height = 0.38f;
    float blade_width = 0.05f;          // of one blade at its base
    glm::vec2 focus_point{0.0f, 8.5f};  // window centre from the walker: x aside, y ahead
    bool follow_x = false;
    float lean_margin = 0.3f;
    float path_half_width = 0.0f;
    float path_period = 16.0f;
    int64_t layout_seed = 1985;

    // Tufts per square metre, 0..60 (negative reads as 0); rebuilds while in the tree.
    virtual void set_density(float density);
    float get_density() const { return density_; }

    // Width of the grassed strip (not of a blade): clamp(width, 1, patch width); the depth
    // stays. Rebuilds only on a change.
    virtual void set_blade_width(float width);
    float get_blade_width() const;  // blade_area.x, or the patch width while unset

    // The drawn share of the tufts, reached evenly over `seconds` (0: at once).
    virtual void set_share(float share, float seconds = 0.0f);
    float get_share() const { return share_; }

    // (x0, z0, width, depth) of the field's plane where the grass gives way; size 0 = off.
    virtual void set_yield(const glm::vec4& rect);
    const glm::vec4& get_yield() const { return yield_; }
    bool is_yield_on() const { return yield_.z != 0.0f || yield_.w != 0.0f; }
    // Field-local z of a path across the field; not finite = none (NO_CROSS).
    virtual void set_cross_path(float z);
    float get_cross_z() const { return cross_z_; }
    // World to village map, for the shader's map-space patterns.
    virtual void set_map_frame(const Transform3D& to_map);
    const Transform3D& get_map_frame() const { return to_map_; }

    // The field's ground plane in the world; the node itself does not move for it.
    virtual void set_pose(const Transform3D& pose);
    const Transform3D& get_pose() const { return pose_; }

    // Mows a capsule of `radius` around the world segment a-b.
    virtual void cut_segment(const glm::vec3& a, const glm::vec3& b, float radius);
    virtual void clear_cuts() {}
    // Moves the window to run focus_point ahead of the walker's world point.
    virtual void follow_walker(const glm::vec3& walker);
    void set_center(const glm::vec3& world);
    glm::vec3 get_center() const { return center_; }  // (x, 0, z) in the field's plane
    bool has_center() const { return center_set_; }

    // The sky's tint for the grass (group day_tint), r, g, b.
    void set_day_tint(const glm::vec4& tint) override { tint_ = glm::vec3(tint); }
    const glm::vec3& get_day_tint() const { return tint_; }

    int get_rebuild_count() const { return rebuilds_; }

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;
    void rebuild_tufts() { ++rebuilds_; }

private:
    float density_ = 10.0f;
    float share_ = 1.0f;
    float share_goal_ = 1.0f;
    float share_rate_ = 0.0f;
    glm::vec4 yield_{0.0f};
    float cross_z_ = NO_CROSS;
    Transform3D to_map_;
    Transform3D pose_;
    glm::vec3 center_{0.0f};
    glm::vec3 tint_{1.0f};
    bool center_set_ = false;
    int rebuilds_ = 0;
};
