// grass_field.h: GrassField, one patch of cuttable grass: up to MAX_TUFTS two-blade tufts drawn
// as one instanced mesh ("Blades", placed in world coordinates) of CLUMP tufts an instance, their
// randoms in a float texture (a software rasteriser spends tens of microseconds an instance, so
// ten thousand one-tuft instances cost it a tenth of a second a frame), and a cut mask, a repeating
// RGBA8 texture of the field's plane that records the mown ground (R) and the lean beside a cut
// (G, B: push along pose-local x and z, 128 = none).
// The patch is a window of patch_size that scrolls texel by texel with the walker over the
// wrapping mask, so a cut stays where it was made while the window moves on; rows and columns
// entering the window are cleared only when they were written. The tufts carry no positions:
// res/shaders/grass.glsl places each one from its four random numbers inside the strip around
// the window's centre and reads the mask there.
// Contract: the mask lives on the CPU and is uploaded at most once a frame, in the field's own
// update, only when it changed and only the rows that changed; without a render server the field keeps its mask, counts and
// settings and draws nothing. The mask, the texture and the fixed shader parameters are made
// once (on first use / entering the tree); later changes of patch_size, mask_resolution,
// edge_fade, path_half_width or path_period do nothing. Handles are freed only on the server
// they were made on. Units: metres, seconds; density in tufts per square metre. Main thread only.
// Joins the group day_tint in the tree. The virtual calls are the ones a test double
// overrides to watch the day world.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/math/transform_3d.h"
#include "engine/render/render_types.h"
#include "engine/scene/node_3d.h"
#include "game/world/day_lit.h"

class MultiMeshInstance3D;
class RenderServer;

class GrassField : public Node3D, public DayLit {
public:
    static constexpr int MAX_TUFTS = 24000;
    static constexpr float NO_CROSS = 1e9f;  // cross_z of a field without a crossing path
    static constexpr int TUFT_TRIANGLES = 6;
    static constexpr int TUFT_VERTICES = 10;
    static constexpr int CLUMP = 128;         // tufts an instance (the shader's clump_size)
    static constexpr int RANDOMS_ROW = 256;   // texels a row of the randoms texture
    static constexpr int MAX_WATER = 6;
    static constexpr const char* SHADER = "shaders/grass";
    static constexpr const char* BLADES_NAME = "Blades";

    GrassField() : Node3D("GrassField") { set_process(true); }
    ~GrassField() override;
    const char* get_class_name() const override { return "GrassField"; }

    // The settings a prefab may change; the day world copies all of them to its spare fields.
    // density goes through set_density (a change rebuilds the tufts in the tree).
    glm::vec2 patch_size{20.0f, 20.0f};
    int mask_resolution = 256;         // used clamped to 16..1024 and made even
    glm::vec2 blade_area{0.0f, 0.0f};  // either part <= 0: the whole patch is grassed
    glm::vec2 edge_fade{0.6f, 2.5f};   // m over which the strip's sides and the window's ends fade
    float blade_height = 0.38f;
    float blade_width = 0.05f;          // of one blade at its base
    glm::vec2 focus_point{0.0f, 8.5f};  // window centre from the walker: x aside, y ahead
    bool follow_x = false;
    float lean_margin = 0.3f;
    float path_half_width = 0.0f;       // of the footpath the grass leaves bare; 0 = none
    float path_period = 16.0f;          // the footpath's wave length (Street::path_x)
    int64_t layout_seed = 1985;

    // Tufts per square metre, 0..60 (negative reads as 0); rebuilds while in the tree.
    virtual void set_density(float density);
    float get_density() const { return density_; }

    // Width of the grassed strip (not of a blade): clamp(width, 1, patch width); the depth
    // stays. Rebuilds only on a change.
    virtual void set_blade_width(float width);
    float get_blade_width() const;  // blade_area.x, or the patch width while unset

    // The drawn share of the tufts, reached evenly over `seconds` (0: at once). The first
    // int(count × share) tufts are drawn (all from 0.999 up); their random places thin evenly.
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
    // Map rectangles (x0, y0, x1, y1: map x and y, through the map frame) where no grass grows,
    // such as a river's water; the first MAX_WATER are kept, an empty one is dropped.
    virtual void set_water(const std::vector<glm::vec4>& rects);
    const std::vector<glm::vec4>& get_water() const { return water_; }
    // False where a water rectangle holds the world point (the shader also thins 0.3 m around it).
    bool is_dry_at(const glm::vec3& world) const;

    // The field's ground plane in the world; the node itself does not move for it.
    virtual void set_pose(const Transform3D& pose);
    const Transform3D& get_pose() const { return pose_; }

    // Mows a capsule of `radius` around the world segment a-b (a disc when shorter than 1 mm)
    // and leans the grass in a ring of lean_margin beside it. Only texels inside the window
    // change; the cut amount only grows, and a weaker push never replaces a stronger one.
    virtual void cut_segment(const glm::vec3& a, const glm::vec3& b, float radius);
    virtual void clear_cuts();  // the whole mask back to empty
    // Moves the window to run focus_point ahead of the walker's world point.
    virtual void follow_walker(const glm::vec3& walker);
    // Moves the window's centre to the texel corner nearest the world point; rows and columns
    // entering the window are cleared when they were written.
    void set_center(const glm::vec3& world);
    glm::vec3 get_center() const;  // (x, 0, z) in the field's plane
    bool has_center() const { return center_set_; }
    glm::ivec2 get_center_index() const { return center_index_; }

    // The sky's tint for the grass (group day_tint), r, g, b.
    void set_day_tint(const glm::vec4& tint) override;
    const glm::vec3& get_day_tint() const { return tint_; }

    // False outside the window, even where a cut was made before the window moved away.
    bool is_cut_at(const glm::vec3& world) const;
    float cut_fraction() const;  // share of all res × res texels with R > 127
    TextureHandle get_cut_mask() const { return texture_; }
    int get_tuft_count() const { return tuft_count_; }  // 0 before the tufts exist
    int get_drawn_count() const;
    int get_triangle_count() const { return TUFT_TRIANGLES * get_drawn_count(); }

    // The mask as stored: res × res texels of R, G, B, A, rows of increasing z index. Empty
    // until first used.
    int get_mask_size() const { return res_; }
    const std::vector<uint8_t>& get_mask_bytes() const { return mask_; }
    bool is_mask_dirty() const { return dirty_; }
    int get_upload_count() const { return uploads_; }
    int get_rebuild_count() const { return rebuilds_; }
    MaterialHandle get_material() const { return material_; }
    MultiMeshInstance3D* get_blades() const;
    MultiMeshHandle get_multimesh() const { return multimesh_; }

    // The mask side for a resolution setting: clamped to 16..1024, an odd value less 1.
    static int mask_size_for(int resolution);
    // The four randoms of every tuft in order, as the layout seed draws them (x, z, yaw, look).
    static std::vector<glm::vec4> tuft_randoms(int64_t seed, int count);
    // One tuft: two blades, 10 vertices, 6 triangles (positions, uv0, normals, indices).
    static MeshData tuft_mesh(float blade_height, float blade_width);
    // `tufts` copies of the tuft one after another, as one instance draws them.
    static MeshData clump_mesh(float blade_height, float blade_width, int tufts);
    // Instances that draw `tufts` tufts: whole clumps, the last one cut short by tuft_limit.
    static int clumps_for(int tufts) { return tufts <= 0 ? 0 : (tufts + CLUMP - 1) / CLUMP; }
    TextureHandle get_randoms_texture() const { return randoms_; }

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;
    void rebuild_tufts();

private:
    glm::vec2 strip() const;
    glm::vec2 texel() const { return mask_extent_ / static_cast<float>(res_); }
    glm::vec2 to_plane(const glm::vec3& world) const;  // pose-local (x, z)
    void make_mask();
    void make_texture(RenderServer& rs);
    bool in_window(const glm::ivec2& index) const;
    size_t slot_of(const glm::ivec2& index) const;  // byte offset of the index's texel
    void clear_entering(int from, int to, bool rows);
    void mark_dirty(size_t row);
    void mark_all_dirty();
    void upload_mask(RenderServer& rs);
    void place_window();
    void apply_share();
    bool has_material() const;
    void push_junction_params();
    void free_render();

    float density_ = 10.0f;
    float share_ = 1.0f;
    float share_goal_ = 1.0f;
    float share_rate_ = 0.0f;
    glm::vec4 yield_{0.0f};
    float cross_z_ = NO_CROSS;
    Transform3D to_map_;
    std::vector<glm::vec4> water_;
    Transform3D pose_;
    Transform3D pose_inverse_;
    glm::ivec2 center_index_{0};
    glm::vec3 tint_{1.0f};
    bool center_set_ = false;

    // The mask: res_ × res_ texels; empty (res_ 0) until first used.
    int res_ = 0;
    glm::vec2 mask_extent_{20.0f, 20.0f};  // patch_size when the mask was made
    std::vector<uint8_t> mask_;
    std::vector<uint8_t> empty_mask_;
    std::vector<uint8_t> row_used_;
    std::vector<uint8_t> column_used_;
    // Rows changed since the last upload: only their span goes up.
    std::vector<uint8_t> dirty_rows_;
    bool dirty_ = false;
    int uploads_ = 0;

    int tuft_count_ = 0;
    int rebuilds_ = 0;

    // Render side, on the server of serial_.
    uint64_t serial_ = 0;
    Handle<MultiMeshInstance3D> blades_;
    MaterialHandle material_;
    bool own_material_ = false;
    TextureHandle texture_;
    TextureHandle randoms_;
    MeshHandle tuft_mesh_;
    MultiMeshHandle multimesh_;
};
