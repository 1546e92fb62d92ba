// render_types.h: the plain values the render server takes and hands out: handles, vertex
// arrays, material and camera descriptions, frame statistics.
// Handles are index + generation: a freed or never-made handle reads as invalid and every server
// call given one does nothing (queries return defaults). Units: metres, radians, seconds.
// Colours given here are sRGB (as authored); the server linearises them for shading.
// Deliberately absent: scene nodes (engine/scene), 2D canvas drawing (engine/render/canvas_*).
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

// A typed weak reference to one server resource. `Tag` only keeps the kinds apart.
template <class Tag>
struct RenderHandle {
    uint32_t index = 0;       // slot + 1; 0 is the invalid handle
    uint32_t generation = 0;  // bumped when the slot is freed
    bool is_valid() const { return index != 0; }
    explicit operator bool() const { return is_valid(); }
    bool operator==(const RenderHandle&) const = default;
};

using MeshHandle = RenderHandle<struct MeshTag>;
using MaterialHandle = RenderHandle<struct MaterialTag>;
using TextureHandle = RenderHandle<struct TextureTag>;
using MultiMeshHandle = RenderHandle<struct MultiMeshTag>;
using InstanceHandle = RenderHandle<struct InstanceTag>;

// Axis-aligned box in some space; empty until something is merged in.
struct RenderBounds {
    glm::vec3 lo{0.0f};
    glm::vec3 hi{0.0f};
    bool empty = true;
    void merge(const glm::vec3& p);
    void merge(const RenderBounds& b);
    glm::vec3 center() const { return (lo + hi) * 0.5f; }
    glm::vec3 size() const { return hi - lo; }
    RenderBounds transformed(const glm::mat4& m) const;  // box around the 8 moved corners
    RenderBounds grown(float margin) const;
};

// One surface's vertex arrays. Every array but positions may be empty (defaults: normal up,
// white, zero UVs and custom). Triangles wind clockwise seen from the front.
struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec4> colors;  // sRGB, straight alpha
    std::vector<glm::vec2> uv0;
    std::vector<glm::vec2> uv1;
    std::vector<glm::vec4> custom;
    std::vector<uint32_t> indices;  // empty: plain triangle list; stored as u16 when it fits
    int triangle_count() const {
        return static_cast<int>((indices.empty() ? positions.size() : indices.size()) / 3);
    }
    RenderBounds bounds() const;
};

enum class BlendMode { Opaque, Mix, Add };
enum class CullMode { Back, Front, Disabled };

// Render state shared by standard and shader materials.
struct RenderState {
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    bool depth_test = true;
    bool depth_write = true;  // ignored (off) for blended materials unless forced
    bool force_depth_write = false;
    int render_priority = 0;  // lower draws first within its pass
};

struct StandardMaterialDesc {
    glm::vec4 albedo{1.0f};            // sRGB; alpha used when blended
    bool vertex_color_as_albedo = false;  // albedo × vertex colour
    TextureHandle albedo_texture;      // sampled with UV0, multiplied in
    float roughness = 1.0f;
    float specular = 0.5f;
    glm::vec3 emission{0.0f};          // sRGB
    float emission_energy = 1.0f;
    bool unshaded = false;
    bool fog = true;
    bool billboard = false;            // quads face the camera (the node's scale kept)
    RenderState state;
};

using ShaderParamValue = std::variant<float, glm::vec2, glm::vec3, glm::vec4, glm::mat4, TextureHandle>;

enum class TextureRepeat { Repeat, Clamp };

struct CameraData {
    glm::mat4 transform{1.0f};  // camera to world (looks along its −z)
    float fov_degrees = 75.0f;  // vertical, or horizontal when keep_width
    bool keep_width = false;
    float near_plane = 0.05f;
    float far_plane = 400.0f;
    glm::vec3 view_offset{0.0f};  // metres in camera axes, added after the transform (shake)
};

struct DirectionalLightData {
    bool enabled = false;
    glm::vec3 direction{0.0f, -1.0f, 0.0f};  // the way the light travels, world axes
    glm::vec3 color{1.0f};                   // sRGB
    float energy = 1.0f;
};

struct EnvironmentData {
    glm::vec3 background_color{0.3f, 0.3f, 0.35f};  // sRGB; used when there is no sky material
    MaterialHandle sky_material;                    // a shader material painting the sky
    float sky_rotation = 0.0f;                      // radians about +y
    glm::vec3 ambient_color{0.0f};                  // sRGB
    float ambient_energy = 1.0f;
    bool fog_enabled = false;
    glm::vec3 fog_color{0.5f, 0.6f, 0.7f};  // sRGB
    float fog_density = 0.01f;              // exponential, per metre
    float exposure = 1.0f;                  // linear tone mapping
    bool adjustments = false;
    float saturation = 1.0f;
    float contrast = 1.0f;
};

struct FrameStats {
    int draw_calls = 0;  // scene draws (meshes, instanced batches, sky); not the final pass
    int triangles = 0;   // instanced batches count every drawn instance
    int instances_culled = 0;
    int width = 0, height = 0;  // the scene target at render scale
};
