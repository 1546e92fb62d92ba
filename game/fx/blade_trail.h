// blade_trail.h: BladeTrail, the bright smear behind the stick's blade during a swing: pairs of
// world points across the blade (an inner one and the tip) joined into a ribbon that fades with
// the square of each pair's remaining life; the tip's edge is bright, the inner edge nearly clear.
// Contract: fed by StickRig::blade_moved (add) and swing_ended (end), joined by the walker, which
// makes the trail as its child "BladeTrail". The node is placed in world coordinates (top level,
// identity) and its mesh is rebuilt every frame while pairs live, on the scaled frame time, so a
// hitstop slows the fading too; an idle trail costs one empty check. Drawn unshaded, alpha
// blended, both faces, no fog, over everything (no depth test). Without a render server it keeps
// its pairs and the last built vertex arrays. Units: metres, seconds. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/render_types.h"
#include "engine/scene/mesh_instance_3d.h"

class BladeTrail : public MeshInstance3D {
public:
    static constexpr const char* NODE_NAME = "BladeTrail";
    static constexpr float INNER_ALPHA = 0.08f;  // the inner edge's share of the outer alpha

    BladeTrail();
    ~BladeTrail() override;
    const char* get_class_name() const override { return "BladeTrail"; }

    float lifetime = 0.2f;                          // s until a pair is gone
    glm::vec4 color{1.0f, 0.99f, 0.93f, 0.7f};      // sRGB; alpha: a fresh outer edge
    int max_pairs = 64;

    // Appends a pair of age 0; the first after end() (or ever) starts a new strip. Beyond
    // max_pairs the oldest are dropped, and the then oldest starts a strip.
    void add(const glm::vec3& inner, const glm::vec3& outer);
    void end();  // the next pair starts a new strip
    int get_pair_count() const { return static_cast<int>(ages_.size()); }

    // One frame of `delta` scaled seconds: ages the pairs, drops the dead ones, rebuilds.
    void advance(double delta);

    // What was built last: a triangle list with per-vertex colour (empty: nothing drawn).
    const MeshData& get_built() const { return built_; }
    int get_triangle_count() const { return built_.triangle_count(); }
    int get_clear_count() const { return clears_; }  // times a drawn mesh was emptied
    MaterialHandle get_trail_material() const { return material_; }

protected:
    void on_enter_tree() override;
    void on_process(double delta) override { advance(delta); }

private:
    void drop_front(size_t count);
    void rebuild();
    void push_mesh();

    std::vector<glm::vec3> inner_;
    std::vector<glm::vec3> outer_;
    std::vector<float> ages_;
    std::vector<uint8_t> starts_;
    bool next_starts_ = true;
    bool holds_ = false;  // the mesh has something in it
    int clears_ = 0;
    MeshData built_;

    uint64_t serial_ = 0;  // the server mesh_ and material_ were made on
    MeshHandle mesh_;
    MaterialHandle material_;
};
