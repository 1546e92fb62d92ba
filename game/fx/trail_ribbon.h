// trail_ribbon.h: TrailRibbon, what the two swing trails share: a run of ageing samples split
// into strips, dropped from the front once dead or beyond a cap, and a triangle-list mesh rebuilt
// every frame while samples live, on the scaled frame time. A subclass keeps its own per-sample
// data beside the ages (push_sample/drop_samples) and builds the vertices (build).
// Contract: placed in world coordinates (top level, identity), so a trail does not follow the
// walker that holds it. Unshaded, alpha blended, both faces, no fog; depth testing is the
// subclass's choice; its own material only when none is set on the node. Without a render server
// it keeps its samples and the last built vertex arrays. Units: seconds. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/render_types.h"
#include "engine/scene/mesh_instance_3d.h"

class TrailRibbon : public MeshInstance3D {
public:
    ~TrailRibbon() override;

    float lifetime;  // s until a sample is gone

    void end();  // the next sample starts a new strip

    // One frame of `delta` scaled seconds: ages the samples, drops the dead ones, rebuilds.
    void advance(double delta);

    // What was built last: a triangle list with per-vertex colour (empty: nothing drawn).
    const MeshData& get_built() const { return built_; }
    int get_triangle_count() const { return built_.triangle_count(); }
    int get_clear_count() const { return clears_; }  // times a drawn mesh was emptied
    MaterialHandle get_trail_material() const { return material_; }

protected:
    // always_own_material: make our material even over one set on the node (the blade trail);
    // otherwise a material already set is used as it is (the swing trail).
    TrailRibbon(const char* node_name, float lifetime_sec, bool depth_test, bool always_own_material = false);

    void on_enter_tree() override;
    void on_process(double delta) override { advance(delta); }

    // Appends a sample of age 0 (the first after end(), or ever, starts a strip) and drops the
    // oldest beyond `limit`, the then oldest starting a strip. The subclass has pushed its own
    // data for the sample already.
    void push_sample(int limit);
    virtual void drop_samples(size_t count) = 0;  // the subclass drops its oldest `count`
    virtual void build(MeshData& out) = 0;        // into an emptied `out`, from the samples

    size_t sample_count() const { return ages_.size(); }
    float age_of(size_t i) const { return ages_[i]; }
    bool starts_strip(size_t i) const { return starts_[i] != 0; }

private:
    void drop_front(size_t count);
    void rebuild();
    void push_mesh();

    bool depth_test_;
    bool always_own_;
    std::vector<float> ages_;
    std::vector<uint8_t> starts_;
    bool next_starts_ = true;
    bool holds_ = false;  // the mesh has something in it
    int clears_ = 0;
    MeshData built_;

    uint64_t serial_ = 0;  // the server mesh_ and material_ were made on
    MeshHandle mesh_;
    MaterialHandle material_;  // ours only when own_material_
    bool own_material_ = false;
};
