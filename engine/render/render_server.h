// render_server.h: the render "server": owns every GL object of the 3D picture (meshes,
// materials and their programs, textures, instanced meshes, instances) behind handles, and
// draws one frame: scene at the render scale into an offscreen target, the painted sky behind
// it, then one final pass (linear tone map, saturation, contrast, sRGB encoding) to the window.
// Contract: main thread only, with the GL context current from init() to shutdown(). Handles
// that are invalid or stale are ignored. Resource paths ("shaders/street", "textures/x.png")
// are relative to the resource root. Expected failures (a missing file, a shader that does not
// compile) log one warning "RenderServer: ..." and fall back (checker texture, default material).
// Only this module includes GL. Left out: shadows, the 2D canvas (engine/render/canvas_*,
// which draws through the overlay hooks below), window and context creation (platform).
// Files: render_server.cpp (bounds, init and shutdown), render_server_meshes.cpp (meshes and
// their buffers, textures, models, fonts, multimeshes, instances), render_server_materials.cpp
// (programs and materials), render_server_frame.cpp (the view and the frame's submission);
// what they share is internal/render_server_impl.h; how vertices are packed is vertex_format.h.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/glb_model.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/render_types.h"

class SdfFont;

class RenderServer {
public:
    RenderServer();
    ~RenderServer();
    RenderServer(const RenderServer&) = delete;
    RenderServer& operator=(const RenderServer&) = delete;

    // The server nodes reach (set by whoever creates it; nullptr when there is none).
    static RenderServer* get_active();
    static void set_active(RenderServer* server);
    // A number no other server of this process shares, new again after each shutdown: callers
    // that keep handles across frames compare it rather than the server's address, which a
    // later server may reuse.
    uint64_t get_serial() const { return serial_; }

    // Needs a current GLES 3.0 / WebGL2 context. False (and a warning) if the built-in programs
    // cannot be made; the server then draws nothing.
    bool init(const std::string& resource_root);
    void shutdown();  // frees every GL object; call before the context goes
    bool is_ready() const;
    const std::string& get_resource_root() const;
    std::string resource_path(std::string_view relative) const;

    // --- Meshes: a list of surfaces, each one vertex array set and an optional material.
    MeshHandle mesh_create();
    void mesh_free(MeshHandle mesh);
    // Adds a surface; returns its index (-1 for an invalid mesh).
    int mesh_add_surface(MeshHandle mesh, const MeshData& data, MaterialHandle material = {});
    // Replaces surface `index` in place (its material kept); past the end it adds one.
    void mesh_set_surface(MeshHandle mesh, int index, const MeshData& data);
    void mesh_surface_set_material(MeshHandle mesh, int index, MaterialHandle material);
    MaterialHandle mesh_surface_get_material(MeshHandle mesh, int index) const;
    void mesh_clear(MeshHandle mesh);  // no surfaces: draws nothing
    int mesh_get_surface_count(MeshHandle mesh) const;
    int mesh_get_triangle_count(MeshHandle mesh) const;
    // The box used for culling: the vertices' own unless a fixed one was set.
    void mesh_set_custom_bounds(MeshHandle mesh, const RenderBounds& bounds);
    RenderBounds mesh_get_bounds(MeshHandle mesh) const;
    // A shared, cached primitive shape (never free it; it lives as long as the server).
    MeshHandle primitive_mesh(const PrimitiveDesc& desc);
    int get_primitive_cache_size() const;

    // --- Materials.
    MaterialHandle material_create_standard(const StandardMaterialDesc& desc = {});
    // A program from res/shaders ("shaders/sky_paint" reads shaders/sky_paint.glsl), compiled
    // once and shared; a program that fails to load makes the material draw as the standard one.
    // The file's program is compiled in the background where the driver can; a failure is
    // warned and turns the material into the standard fallback at its first draw (or query).
    MaterialHandle material_create_shader(std::string_view shader_path);
    // Starts compiling a shader file's program now (its instanced variant too when asked), so
    // the first material or draw of it waits little or not at all. Nothing when not ready.
    void prepare_shader(std::string_view shader_path, bool instanced);
    void material_free(MaterialHandle material);
    void material_set_standard(MaterialHandle material, const StandardMaterialDesc& desc);
    StandardMaterialDesc material_get_standard(MaterialHandle material) const;
    void material_set_state(MaterialHandle material, const RenderState& state);
    RenderState material_get_state(MaterialHandle material) const;
    // Named parameter of a shader material; a parameter never set keeps the shader's default.
    void material_set_param(MaterialHandle material, std::string_view name, const ShaderParamValue& value);
    bool material_has_param(MaterialHandle material, std::string_view name) const;  // declared by its program
    void material_set_fog(MaterialHandle material, bool fog);  // shader materials read it as u_fog_enabled

    // --- Textures (sampled as sRGB colour).
    // Cached by path, misses remembered (one warning per path); a miss gives the checker texture.
    TextureHandle texture_load(std::string_view path, TextureRepeat repeat = TextureRepeat::Repeat);
    bool texture_exists(std::string_view path);  // same cache; no warning
    // A picture whose red and green hold data, not colour: kept as two linear channels (RG8,
    // half of RGBA8), mipmapped, cached and failing as texture_load.
    TextureHandle texture_load_rg(std::string_view path, TextureRepeat repeat = TextureRepeat::Repeat);
    TextureHandle texture_create_rgba8(int width, int height, const uint8_t* rgba, bool mipmaps,
                                       TextureRepeat repeat = TextureRepeat::Clamp, bool srgb = true);
    // One channel (shaders read .r; linear, never sRGB, no mipmaps): distance fields, masks.
    // Null texels start as zeros.
    TextureHandle texture_create_r8(int width, int height, const uint8_t* texels,
                                    TextureRepeat repeat = TextureRepeat::Clamp);
    // Four exact floats a texel, for shaders that texelFetch data (nearest, clamped, no
    // mipmaps; declare the sampler highp); null texels start as zeros. Byte updates are refused.
    TextureHandle texture_create_rgba32f(int width, int height, const float* texels);
    // Replaces every texel (same size; no mipmaps kept); wrong sizes warn and do nothing.
    void texture_update_rgba8(TextureHandle texture, const uint8_t* rgba, size_t byte_count);
    // Replaces rows first_row .. first_row + row_count - 1 from `rgba`, which holds the whole
    // image (byte_count as above); rows outside the texture are cut off.
    void texture_update_rgba8_rows(TextureHandle texture, const uint8_t* rgba, size_t byte_count, int first_row,
                                   int row_count);
    // Replaces one rectangle (texel x, y from the top left row of the data), rows packed tight
    // in the texture's own channels; mipmaps are made again. Outside the texture warns, does nothing.
    void texture_update_rect(TextureHandle texture, int x, int y, int width, int height, const uint8_t* texels);
    // A width × 1 (linear) or width × width (radial, centre to edge) gradient through sRGB stops.
    struct GradientStop {
        float offset;
        glm::vec4 color;
    };
    TextureHandle texture_create_gradient(const std::vector<GradientStop>& stops, int width, bool radial);
    void texture_free(TextureHandle texture);
    glm::ivec2 texture_get_size(TextureHandle texture) const;
    TextureHandle get_checker_texture() const;
    TextureHandle get_white_texture() const;
    // The GL name of a texture for the 2D canvas of this module (0 when invalid).
    unsigned texture_get_gl_name(TextureHandle texture) const;

    // --- Models: a GLB read once per path ("models/hand.glb"), its meshes made with one
    // standard material per surface. A missing or broken file is an empty model (warned once).
    struct LoadedModel {
        ModelData data;
        std::vector<MeshHandle> meshes;  // one per data.meshes entry
    };
    const LoadedModel& model_load(std::string_view path);

    // --- Fonts for 3D text: cached by path ("fonts/game.ttf"); nullptr (one warning) when missing.
    SdfFont* get_font(std::string_view path);

    // --- Instanced meshes: per-instance transform, colour (sRGB) and four custom floats.
    MultiMeshHandle multimesh_create();
    void multimesh_free(MultiMeshHandle multimesh);
    void multimesh_set_mesh(MultiMeshHandle multimesh, MeshHandle mesh);
    // All identity, white, zero; a channel (transform, colour, custom) takes memory only once an
    // instance sets it to something else.
    void multimesh_allocate(MultiMeshHandle multimesh, int count);
    int multimesh_get_count(MultiMeshHandle multimesh) const;
    void multimesh_set_instance(MultiMeshHandle multimesh, int index, const glm::mat4& transform,
                                const glm::vec4& color = glm::vec4(1.0f), const glm::vec4& custom = glm::vec4(0.0f));
    void multimesh_set_instance_transform(MultiMeshHandle multimesh, int index, const glm::mat4& transform);
    void multimesh_set_instance_color(MultiMeshHandle multimesh, int index, const glm::vec4& color);
    void multimesh_set_instance_custom(MultiMeshHandle multimesh, int index, const glm::vec4& custom);
    // -1 draws all; otherwise the first n.
    void multimesh_set_visible_count(MultiMeshHandle multimesh, int count);
    int multimesh_get_visible_count(MultiMeshHandle multimesh) const;
    // Fixed box in the multimesh's own space; without one the instances' boxes are merged.
    void multimesh_set_custom_bounds(MultiMeshHandle multimesh, const RenderBounds& bounds);

    // --- Instances: one placed mesh or multimesh.
    InstanceHandle instance_create();
    void instance_free(InstanceHandle instance);
    void instance_set_mesh(InstanceHandle instance, MeshHandle mesh);
    void instance_set_multimesh(InstanceHandle instance, MultiMeshHandle multimesh);
    void instance_set_transform(InstanceHandle instance, const glm::mat4& transform);
    void instance_set_visible(InstanceHandle instance, bool visible);
    void instance_set_material_override(InstanceHandle instance, MaterialHandle material);
    void instance_set_cull_margin(InstanceHandle instance, float margin);
    void instance_set_custom_bounds(InstanceHandle instance, const RenderBounds& bounds);  // local space
    // 0 opaque as the material says; above 0 draws blended with alpha × (1 − transparency).
    void instance_set_transparency(InstanceHandle instance, float transparency);
    // Extra sort offset added to the material's render priority.
    void instance_set_sort_offset(InstanceHandle instance, int priority_offset);

    // --- The view.
    void set_camera(const CameraData& camera);
    const CameraData& get_camera() const;
    void set_light(const DirectionalLightData& light);
    const DirectionalLightData& get_light() const;
    void set_environment(const EnvironmentData& environment);
    const EnvironmentData& get_environment() const;
    // Project-wide shader parameters ("ground_shade", a vec4) seen by every program declaring them.
    void set_global_param(std::string_view name, const glm::vec4& value);
    glm::vec4 get_global_param(std::string_view name) const;
    void set_render_scale(float scale);  // clamped to 0.1..1
    float get_render_scale() const;
    void set_time(double seconds);  // u_time of every shader

    glm::ivec2 get_window_size() const;  // of the last render_frame (1 × 1 before the first)
    // Camera helpers at the current window size (the last frame's, or the given one).
    glm::mat4 get_view_matrix() const;
    glm::mat4 get_projection_matrix(float aspect) const;
    glm::vec2 unproject_position(const glm::vec3& world, glm::vec2 window_size) const;  // pixels, y down
    bool is_position_behind(const glm::vec3& world) const;

    // --- The frame.
    enum class OverlayStage { BeforeTonemap, AfterTonemap };
    // Called during render_frame with the bound target's pixel size: BeforeTonemap inside the
    // scene target (linear colour, render scale), AfterTonemap on the window (sRGB).
    using OverlayHook = std::function<void(int width, int height)>;
    void set_overlay_hook(OverlayStage stage, OverlayHook hook);
    // Draws everything into the currently bound default framebuffer of the window size; the
    // 2D canvas overlay (run_canvas_overlay) comes last, after the AfterTonemap hook.
    void render_frame(int window_width, int window_height);
    const FrameStats& get_stats() const;
    // Reads the window framebuffer after render_frame: RGBA8 rows top to bottom.
    std::vector<uint8_t> read_window_pixels(int width, int height) const;
    // Blocks until GL has finished every queued command (benchmarks, read-backs).
    void wait_idle() const;
    // GL errors seen since the last call (0 = none); the tests and the web test read it.
    unsigned take_gl_error_count();

private:
    TextureHandle load_texture_(std::string_view path, TextureRepeat repeat, bool rg);
    static uint64_t next_serial();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    uint64_t serial_ = next_serial();
};
