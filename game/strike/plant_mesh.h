// plant_mesh.h: the procedural triangle builder of every plant look and of everything drawn
// with the weed shaders. A caller sets the pen state (transform, thin, glow, flat or radial
// shading, the clip anchor), calls primitives, may recolour, and commits one MeshData in the
// plant vertex format:
//   position  mesh space, y up, the plant's foot at the origin (after `xf`)
//   normal    given for radial vertices, else area-weighted from the faces at commit
//   colour    r, g, b, and a = the pen's `thin` (1 on sheets: blades, ribbons, spikes)
//   uv0       u = flutter weight (0 fixed, growing to the free end); v = 1 where the normal is given
//   custom    x, y, z = the clip point (mesh space), w = the pen's `glow`
//   indices   triangles whose (c − a) × (b − a) points outward: clockwise seen from outside
// The builder is a plain object owned by its caller; main thread or any, no shared state.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/render_types.h"

class Random;

namespace plant_color {
inline glm::vec4 mix(const glm::vec4& a, const glm::vec4& b, float t) { return a + (b - a) * t; }
inline glm::vec4 darkened(const glm::vec4& c, float k) { return {c.r * (1 - k), c.g * (1 - k), c.b * (1 - k), c.a}; }
inline glm::vec4 lightened(const glm::vec4& c, float k) {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}
inline glm::vec4 rgb(const glm::vec3& c) { return {c, 1.0f}; }
inline glm::vec4 rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }
}  // namespace plant_color

class PlantMesh {
public:
    struct LeafSpec {
        float length = 0.15f;
        float width = 0.08f;
        int rows = 8;
        int across = 1;
        std::vector<float> profile{0.0f, 0.8f, 1.0f, 0.85f, 0.5f, 0.0f};
        int teeth = 0;
        float tooth_depth = 0.3f;
        float tooth_sweep = 0.0f;
        float base_lobe = 0.0f;
        float pitch = 0.3f;
        float droop = 0.8f;
        float droop_pow = 1.4f;
        float fold = 0.25f;
        float twist = 0.0f;
        float wave = 0.0f;
        float wave_freq = 2.5f;
        glm::vec4 col_base{0.1f, 0.4f, 0.15f, 1.0f};
        glm::vec4 col_tip{0.2f, 0.6f, 0.2f, 1.0f};
        glm::vec4 col_rib{0.5f, 0.75f, 0.4f, 1.0f};
        float rib = 0.5f;
        glm::vec4 col_spine{0.0f, 0.0f, 0.0f, 0.0f};
        float saw = 0.0f;
        int saw_per_row = 1;
        float saw_lean = 0.75f;
        float edge_shade = 1.0f;
        float petiole = 0.0f;
        float petiole_radius = 0.004f;
        glm::vec4 petiole_col{0.3f, 0.6f, 0.3f, 1.0f};
        float flutter = 1.0f;
    };

    // --- pen state
    glm::mat4 xf{1.0f};
    float thin = 0.0f;
    float glow = 0.0f;
    bool flat = false;
    bool radial = false;
    glm::vec3 normal_from{0.0f};
    glm::vec3 pin{0.0f, -100.0f, 0.0f};
    bool clip_fixed = false;
    glm::vec3 clip_point{0.0f};

    int triangle_count() const { return static_cast<int>(indices_.size() / 3); }
    int vertex_count() const { return static_cast<int>(positions_.size()); }
    bool is_empty() const { return indices_.empty(); }
    void pin_at(const glm::vec3& at) { pin = apply(at); }
    void pin_reset() { pin = glm::vec3(0.0f, -100.0f, 0.0f); }

    // Empty MeshData (no positions) when nothing was drawn; the builder keeps its data.
    MeshData commit() const;

    // --- recolouring
    void shade_root(float up_to, float strength = 0.45f, float reach = 0.25f);
    void tint_from(int from, const glm::vec4& mult);
    void speckle(int from, const glm::vec4& col, float share, Random& rng, float amount = 0.75f);

    // --- primitives (builder space)
    void tube(const std::vector<glm::vec3>& points, const std::vector<float>& radii, const std::vector<glm::vec4>& colors,
              int sides = 6, bool cap = true, float rib = 0.0f, float flutter = 0.0f);
    glm::vec3 leaf(const glm::vec3& base, float yaw, const LeafSpec& s);
    void ribbon(const std::vector<glm::vec3>& points, const std::vector<float>& widths,
                const std::vector<glm::vec4>& colors, const glm::vec3& side, float flutter = 0.0f);
    void spike(const glm::vec3& base, const glm::vec3& tip, float width, const glm::vec4& col_base,
               const glm::vec4& col_tip, float flutter = 0.0f);
    void ball(const glm::vec3& centre, const glm::vec3& radius, const glm::vec4& col_bottom, const glm::vec4& col_top,
              int segs = 6, int rings = 4, float rough = 0.0f, Random* rng = nullptr);
    void lathe(const glm::vec3& centre, const std::vector<glm::vec2>& profile, const std::vector<glm::vec4>& colors,
               int sides = 8);
    void box(const glm::vec3& centre, const glm::vec3& size, const glm::vec4& col, const glm::mat3& basis = glm::mat3(1.0f));
    void disc(const glm::vec3& centre, const glm::vec3& normal, float radius, const glm::vec4& col_mid,
              const glm::vec4& col_rim, int sides = 6, float dome = 0.0f);
    void ring(const glm::vec3& centre, const glm::vec3& normal, float inner, float outer, const glm::vec4& col_in,
              const glm::vec4& col_out, int sides = 8);

    // Raw data, for checks.
    const std::vector<glm::vec3>& positions() const { return positions_; }
    const std::vector<glm::vec4>& colors() const { return colors_; }
    const std::vector<glm::vec4>& customs() const { return custom_; }
    const std::vector<uint32_t>& indices() const { return indices_; }

private:
    glm::vec3 apply(const glm::vec3& q) const { return glm::vec3(xf * glm::vec4(q, 1.0f)); }
    glm::vec3 apply_dir(const glm::vec3& d) const { return glm::mat3(xf) * d; }
    int vertex(const glm::vec3& q, const glm::vec4& col, float flutter);
    void triangle(int a, int b, int c, const glm::vec3& hint);
    void quad(int a, int b, int c, int d, const glm::vec3& hint) {
        triangle(a, b, c, hint);
        triangle(a, c, d, hint);
    }
    void raise_pin(const glm::vec3& q);
    int copy_vertex(int i);

    std::vector<glm::vec3> positions_;
    std::vector<glm::vec3> normals_;
    std::vector<glm::vec4> colors_;
    std::vector<glm::vec2> uvs_;
    std::vector<glm::vec4> custom_;
    std::vector<uint32_t> indices_;
};
