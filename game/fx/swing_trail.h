// swing_trail.h: SwingTrail, a camera-facing ribbon of single world points whose width and
// opacity follow the speed given with each point, narrowing with the square of each point's
// remaining life and fading linearly. The walker makes it as its child "SwingTrail" (or takes the
// one its scene brings) and hands it out through WalkRig::get_trail(); nothing in the game feeds
// it yet, so it draws nothing, but it works when fed.
// Contract: placed in world coordinates (top level, identity); its mesh is rebuilt every frame
// while points live, on the scaled frame time; the ribbon faces the tree's current camera (or the
// point (0, 1, 0) without one). Unshaded, alpha blended, both faces, no fog, depth tested; its own
// material only when none is set on the node. Units: metres, seconds, m/s. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/render_types.h"
#include "engine/scene/mesh_instance_3d.h"

class SwingTrail : public MeshInstance3D {
public:
    static constexpr const char* NODE_NAME = "SwingTrail";

    SwingTrail();
    ~SwingTrail() override;
    const char* get_class_name() const override { return "SwingTrail"; }

    float lifetime = 0.22f;   // s until a point is gone
    float min_width = 0.05f;  // m at speed 0
    float max_width = 0.16f;  // m at full speed
    float full_speed = 4.0f;  // m/s of full width and opacity
    glm::vec4 color{1.0f, 0.99f, 0.92f, 0.95f};  // sRGB; alpha: a fresh point at full speed
    int max_points = 48;

    // Appends a point of age 0; the first after end() (or ever) starts a strip. Beyond
    // max_points the oldest are dropped, and the then oldest starts a strip.
    void add_point(const glm::vec3& world, float speed);
    void end();
    int get_point_count() const { return static_cast<int>(ages_.size()); }
    int get_triangle_count() const { return triangles_; }  // drawn last

    // One frame of `delta` scaled seconds: ages the points, drops the dead ones, rebuilds.
    void advance(double delta);

    const MeshData& get_built() const { return built_; }

protected:
    void on_enter_tree() override;
    void on_process(double delta) override { advance(delta); }

private:
    void drop_front(size_t count);
    void rebuild();
    void push_mesh();
    glm::vec3 eye() const;

    std::vector<glm::vec3> points_;
    std::vector<float> speeds_;
    std::vector<float> ages_;
    std::vector<uint8_t> starts_;
    bool next_starts_ = true;
    bool holds_ = false;
    int triangles_ = 0;
    MeshData built_;

    uint64_t serial_ = 0;
    MeshHandle mesh_;
    MaterialHandle material_;  // ours only when own_material_
    bool own_material_ = false;
};
