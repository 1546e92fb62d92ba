// weed_stalk.h: the cuttable weed. A 3D node standing on the street, split into equal segments
// stacked from the ground up; every stick hit goes through on_stick_hit(), which decides by the
// stalk's tuning and the hit's geometry and force whether it cuts (clean or plain), takes the
// seed head, cracks the stem, notches a side, bounces or does nothing, applies the result and
// returns it as a HitResult.
// Tuning fields are public and set by the factory before build(). Lengths are metres in the
// stalk's own frame; shares are of the full height; colours are linear 0..1 RGB.
// The stalk is freed by whoever spawned it; nothing here frees itself. A standing stalk is in
// the group GROUP. Main thread only.
// What the stalk shows (shake, hang, clip, curls, notches, the falling top) lives in
// weed_stalk_visuals.cpp; the rules here call it by name.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/math/plane.h"
#include "engine/scene/area_3d.h"
#include "engine/scene/node_3d.h"
#include "game/shared/hit_result.h"
#include "game/strike/plant_kit.h"

class MeshInstance3D;

// The caller's options for one hit; every field optional.
struct HitOptions {
    bool cut_all = false;                // rage or a spin
    std::optional<double> tolerance_deg; // clean-cut tolerance, 20 when absent
    std::optional<glm::vec3> eye;        // the eye the swing came from
    bool light = false;                  // the stick is light
};

// One segment's trigger area on the weed layer; carries its index.
class StalkSegment : public Area3D {
public:
    explicit StalkSegment(int index);
    const char* get_class_name() const override { return "StalkSegment"; }
    int segment = 0;
};

class WeedStalk : public Node3D {
public:
    static constexpr const char* GROUP = "weed_stalks";
    static constexpr uint32_t WEED_LAYER_BITS = 2;  // collision layer 2
    static constexpr double ALONG_LIMIT = 0.3;
    static constexpr double CLEAN_TOLERANCE_DEG = 20.0;
    static constexpr double LEVEL_TOLERANCE_DEG = 25.0;
    static constexpr double DOWN_LIMIT = 0.3;
    static constexpr double WRONG_SIDE_FACTOR = 0.5;
    static constexpr double HARMLESS_SHARE = 0.35;
    static constexpr int STUMP_POINTS = 1;

    WeedStalk();
    ~WeedStalk() override;
    const char* get_class_name() const override { return "WeedStalk"; }

    // --- tuning ---
    std::string kind = "weed";
    bool burns = false;
    double toughness = 1.0;
    double ideal_angle = 1.0;
    int points = 5;
    int stem_points = 0;
    double height = 1.4;
    int segment_count = 5;
    double hit_radius = 0.05;
    double stem_radius = 0.018;
    glm::vec3 stem_color{0.25f, 0.5f, 0.18f};
    glm::vec3 leaf_color{0.2f, 0.42f, 0.14f};
    bool paired_leaves = true;
    std::string look;
    int look_variant = -1;
    int64_t look_seed = 0;
    double head_from = 0.0;
    std::string head_rule;
    double head_radius = 0.06;
    glm::vec3 head_color{1.0f, 1.0f, 1.0f};
    bool from_above = false;
    bool clean_from_above = false;
    bool light_bounces = false;
    bool curl_on_cut = false;
    bool blocks_view = false;
    int sides = 0;
    bool heavy_top = false;
    bool any_angle = false;
    double crack_from = 0.5;
    double crack_factor = 0.5;
    int max_cracks = 1;
    double chunk_radius = 0.0;

    // --- hits ---
    // plane: the cut plane through the hit point (unit normal); swing_dir: unit, world;
    // force: non-negative. Acts the result out on the stalk before returning it.
    HitResult on_stick_hit(const Plane& plane, const glm::vec3& swing_dir, double force, const glm::vec3& hit_point,
                           const HitOptions& opts = {});
    // Fells the whole stalk toward a horizontal direction (no result, no pay).
    void topple(const glm::vec3& dir);
    // Builds the segments and the look once; later calls do nothing.
    void build();
    bool is_built() const { return built_; }

    Signal<HitResult> cut;  // every stem or head cut, just before on_stick_hit returns

    // --- queries ---
    double segment_height() const { return height / segment_count_clamped(); }
    double standing_height() const { return segment_height() * remaining_; }
    int remaining_segments() const { return remaining_; }
    double current_need() const;
    bool is_cracked() const { return cracks_ > 0; }
    int crack_count() const { return cracks_; }
    bool is_felled() const { return built_ && remaining_ == 0; }
    bool is_harmless() const;
    int head_segment() const;
    bool has_head() const { return head_from > 0.0 && remaining_ > head_segment(); }
    glm::vec3 up_dir() const;
    glm::vec3 base_point() const { return get_global_position(); }
    glm::vec3 head_low_point() const;
    glm::vec3 head_high_point() const;
    glm::vec3 top_point() const;
    int sides_left() const;
    bool is_side_notched(int i) const;
    int side_of(const glm::vec3& eye) const;
    StalkSegment* segment_node(int index) const;
    std::optional<glm::vec3> last_eye() const { return last_eye_; }
    // Where a severed top falls: the swing, or for a heavy top away from the last eye
    // (flattened) plus 0.35 of the swing, normalised.
    glm::vec3 top_fall_dir(const glm::vec3& swing_dir) const;

    // The in-reach glow, 0..1 (clamped); the slicer moves it. The look shows it.
    void set_reach_glow(double glow);
    double get_reach_glow() const { return reach_glow_; }
    // A small nod along a world direction as the stalk comes into reach (look only).
    void nod(const glm::vec3& dir);
    // --- the look (weed_stalk_visuals.cpp)
    static constexpr double SHAKE_SEC = 0.55;
    static constexpr double HANG_SHARE = 0.3;
    static constexpr double NOTCH_SAG = 0.035;
    static constexpr double MAX_CUT_TILT_DEG = 24.0;
    static constexpr double STUB_HEIGHT = 0.04;
    // A damped wobble; dir is a world direction (zero: along the look's x).
    void shake(double strength, const glm::vec3& dir = glm::vec3(0.0f));
    bool is_shaking() const;
    // Extra lean toward the eye (a world offset); visual only.
    void set_loom(const glm::vec3& world_offset);
    glm::vec2 get_lean() const;  // the material's lean, zero without a material
    // Painted crosses, one per side, at stalk height h (made once).
    void show_side_marks(double h);
    std::vector<MeshInstance3D*> side_marks() const;
    bool is_visually_cut() const;
    std::optional<Plane> cut_plane() const;  // in the look's frame
    bool is_hanging() const;
    int notch_count() const;
    const PlantKit::Look* get_look() const;
    MeshInstance3D* get_visual() const;
    MaterialHandle get_look_material() const;
    MeshInstance3D* get_curls() const;
    MeshInstance3D* get_cut_face() const;
    double look_scale() const;

    // Kept by this name and argument order: the warm-up severs a sample stalk through it.
    void _sever(int seg, const glm::vec3& swing_dir, double force, const Plane& plane = Plane());

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;

private:
    // The warm-up's narrow way to the look's curls and notches (game/meta/prewarm.cpp).
    friend struct PrewarmAccess;

    int segment_count_clamped() const { return segment_count < 1 ? 1 : segment_count > 8 ? 8 : segment_count; }
    // The stalk's own height of a world point above its base.
    double height_of(const glm::vec3& point) const;
    HitResult notch_hit(HitResult result, double h, double effective_force, bool cut_all,
                        const std::optional<glm::vec3>& eye, const glm::vec3& swing_dir);

    // The look's half (weed_stalk_visuals.cpp).
    void build_look();
    void shake_look(double strength, const glm::vec3& along);
    void hang_top(const glm::vec3& along);
    void undo_hang();
    void show_curls();
    void add_notch(int side, double h, const std::optional<glm::vec3>& eye, const glm::vec3& swing_dir);
    glm::vec3 hang_offset_at(double h) const;
    void show_reach_glow(double glow);
    void nod_look(const glm::vec3& dir);
    void look_after_sever(int seg, const glm::vec3& swing_dir, double force, const Plane& plane, double piece_length,
                          bool carries_head);
    void cut_look(const Plane& plane);
    void launch_top(int seg, const glm::vec3& swing_dir, double force, double piece_length, bool carries_head,
                    const std::optional<Plane>& previous, bool was_cut);
    void drop_hung_meshes();

    bool built_ = false;
    std::vector<StalkSegment*> segments_;
    int remaining_ = 0;
    int cracks_ = 0;
    bool main_paid_ = false;
    std::vector<bool> notched_;
    std::optional<glm::vec3> last_eye_;
    double reach_glow_ = 0.0;
    struct LookState;
    std::unique_ptr<LookState> look_;
};
