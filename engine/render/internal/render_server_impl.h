// render_server_impl.h: what the render server's files share: the pools, the GPU-side
// records of meshes, materials, textures and instances, and RenderServer::Impl. Inside
// engine/render only; the map of which file holds what is in render_server.h.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/render/internal/gl_driver_pin.h"
#include "engine/render/canvas_renderer.h"
#include "engine/render/internal/builtin_shaders.h"
#include "engine/render/internal/gl.h"
#include "engine/render/internal/image_decode.h"
#include "engine/render/internal/shader_program.h"
#include "engine/render/sdf_font.h"
#include "engine/render/vertex_format.h"

namespace render_server_internal {

// Per-instance channels of a multimesh, each at its attribute location (rows 6 to 8, colour 9,
// custom 10) and each stored only once an instance sets it off its default.
enum InstanceChannel { InstanceTransform = 0, InstanceColor, InstanceCustom, InstanceChannelCount };
constexpr int instance_channel_floats[InstanceChannelCount] = {12, 4, 4};  // three affine rows, colour, custom
constexpr GLuint instance_first_location = 6;

inline RenderServer* g_active_server = nullptr;

template <class Tag, class T>
class Pool {
public:
    using Handle = RenderHandle<Tag>;
    Handle add(T value) {
        uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = static_cast<uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& s = slots_[slot];
        s.value = std::move(value);
        s.used = true;
        return Handle{slot + 1, s.generation};
    }
    T* get(Handle h) {
        if (h.index == 0 || h.index > slots_.size()) return nullptr;
        Slot& s = slots_[h.index - 1];
        return (s.used && s.generation == h.generation) ? &s.value : nullptr;
    }
    const T* get(Handle h) const { return const_cast<Pool*>(this)->get(h); }
    bool remove(Handle h) {
        if (!get(h)) return false;
        Slot& s = slots_[h.index - 1];
        s.value = T{};
        s.used = false;
        ++s.generation;
        free_.push_back(h.index - 1);
        return true;
    }
    template <class F>
    void for_each(F&& f) {
        for (Slot& s : slots_)
            if (s.used) f(s.value);
    }
    void clear() {
        slots_.clear();
        free_.clear();
    }

private:
    struct Slot {
        T value{};
        uint32_t generation = 1;
        bool used = false;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

struct Surface {
    GLuint vao = 0, vbo = 0, ibo = 0;
    vertex_format::Layout layout;
    uint64_t serial = 0;  // new with every upload: instanced vertex arrays made for it know it
    GLenum index_type = 0;  // 0: not indexed
    int element_count = 0;
    int triangles = 0;
    RenderBounds bounds;
    MaterialHandle material;
};

struct Mesh {
    std::vector<Surface> surfaces;
    RenderBounds custom_bounds;  // used when not empty
    bool shared = false;         // a cached primitive
};

enum class MaterialKind { Standard, Shader };

struct Material {
    MaterialKind kind = MaterialKind::Standard;
    StandardMaterialDesc standard;
    RenderState state;
    std::string shader_path;
    int program_index = -1;  // into the shader sources; -1 = the standard program
    std::unordered_map<std::string, ShaderParamValue> params;
    bool fog = true;
};

struct Texture {
    GLuint name = 0;
    int width = 0, height = 0;
    int channels = 4;  // 4: RGBA8 (sRGB or not) or RGBA32F, 2: RG8, 1: R8
    bool floats = false;  // RGBA32F: no byte updates
    bool srgb = true;
    bool mipmaps = false;
};

struct MultiMesh {
    MeshHandle mesh;
    // Per channel: empty while every instance has the default, else instance_channel_floats a one.
    std::vector<float> channels[InstanceChannelCount];
    int count = 0;
    int visible = -1;
    GLuint buffer = 0;     // the present channels interleaved
    unsigned uploaded = 0;  // bit per channel the buffer holds
    // One vertex array a surface drawn with these instances: the surface's vertices and the
    // instance buffer, made once rather than rebound every draw.
    struct Vao {
        uint64_t surface = 0;
        GLuint name = 0;
    };
    std::vector<Vao> vaos;
    bool dirty = true;
    bool bounds_dirty = true;
    RenderBounds custom_bounds;
    RenderBounds bounds;  // cached merge of the instances
};

struct Instance {
    MeshHandle mesh;
    MultiMeshHandle multimesh;
    glm::mat4 transform{1.0f};
    bool visible = true;
    MaterialHandle material_override;
    float cull_margin = 0.0f;
    RenderBounds custom_bounds;
    float transparency = 0.0f;
    int sort_offset = 0;
};

// One compiled source (a file or a built-in) and its two variants.
struct ProgramSource {
    std::string label;
    ParsedShaderSource parsed;
    std::unique_ptr<ShaderProgram> plain, instanced;
    bool failed_plain = false, failed_instanced = false;
};

// The per-frame uniform block BuryFrame of the prelude, in its std140 layout (a mat3 takes
// three vec4 columns, a vec3 a whole vec4 unless a float follows it).
struct FrameUniforms {
    float view[16];
    float projection[16];
    float view_projection[16];
    float inv_view_projection[16];
    float sky_rotation[12];
    float camera_position[3];
    float time;
    float sun_direction[3];
    float fog_density;
    float sun_color[3];
    float pad0;
    float ambient[3];
    float pad1;
    float fog_color[3];
    float pad2;
};
static_assert(sizeof(FrameUniforms) == 384, "std140 layout of BuryFrame");

// The GL state the 3D passes set, as last set (known = false: ask nothing, set all).
struct DrawState {
    bool known = false;
    bool depth_test = false, depth_write = false, cull = false, blend = false;
    GLenum cull_face = 0, front_face = 0;
    BlendMode blend_mode = BlendMode::Opaque;
    bool blend_func_known = false;
};

constexpr int cached_texture_units = 16;  // units 1.. of material samplers whose binding is remembered

struct DrawItem {
    const Surface* surface;
    const Material* material;
    const Instance* instance;
    MultiMesh* multimesh;
    float depth;  // view distance of the bounds' centre
    int priority;
    bool blended;
};

inline glm::vec3 srgb_to_linear(const glm::vec3& c) {
    const auto f = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return {f(c.r), f(c.g), f(c.b)};
}

// A resource path stays under the root: no absolute paths, no "..".
inline bool is_safe_resource_path(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// Sorted-by-distance order key pieces.
inline bool draw_less_opaque(const DrawItem& a, const DrawItem& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    return a.depth < b.depth;
}

inline bool draw_less_blended(const DrawItem& a, const DrawItem& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    return a.depth > b.depth;
}

}  // namespace render_server_internal

using namespace render_server_internal;

// ---------------------------------------------------------------- Impl

struct RenderServer::Impl {
    bool ready = false;
    std::string root;
    std::unique_ptr<Resources> files;  // over root; made on the first read after root changes

    // A resource's bytes through the one reader every loader uses; false, with no warning of
    // its own, when it is missing (the caller names what falls back).
    bool read_resource(std::string_view path, std::vector<uint8_t>* out) {
        const std::string want = root.empty() ? "." : root;
        if (!files || files->get_root() != want) files = std::make_unique<Resources>(want);
        if (!files->exists(path)) return false;
        std::optional<std::vector<uint8_t>> bytes = files->read_bytes(path);
        if (!bytes) return false;
        *out = std::move(*bytes);
        return true;
    }
    Pool<MeshTag, Mesh> meshes;
    Pool<MaterialTag, Material> materials;
    Pool<TextureTag, Texture> textures;
    Pool<MultiMeshTag, MultiMesh> multimeshes;
    Pool<InstanceTag, Instance> instances;
    std::vector<ProgramSource> programs;  // 0 standard, 1 final pass, 2 plain sky, then files
    std::unordered_map<std::string, int> program_by_path;
    std::unordered_map<uint64_t, MeshHandle> primitive_cache;
    struct TextureEntry {
        TextureHandle handle;  // invalid = a remembered miss
    };
    std::unordered_map<std::string, TextureEntry> texture_cache;
    TextureHandle white, black, checker;
    std::unordered_map<std::string, std::unique_ptr<SdfFont>> fonts;  // null = a remembered miss
    std::unordered_map<std::string, std::unique_ptr<LoadedModel>> models;
    MaterialHandle default_material;

    CameraData camera;
    DirectionalLightData light;
    EnvironmentData environment;
    std::map<std::string, glm::vec4, std::less<>> globals;
    float render_scale = 1.0f;
    double time = 0.0;
    OverlayHook hooks[2];

    GLuint fbo = 0, color_tex = 0, depth_rb = 0;
    int target_w = 0, target_h = 0;
    GLuint fullscreen_vao = 0, fullscreen_vbo = 0;
    FrameStats stats;
    uint64_t frame = 0;
    // The program and material the last draw of a pass left set: a draw of the same pair
    // neither binds the program nor sets the material's uniforms and textures again.
    const ShaderProgram* bound_program = nullptr;
    const Material* bound_material = nullptr;
    DrawState draw_state;
    GLuint unit_textures[cached_texture_units] = {};  // reset each frame: a freed name may come back
    bool unit_moved = false;                           // the active unit is not 0
    GLuint frame_ubo = 0;
    FrameUniforms frame_uniforms{};
    bool frame_uniforms_sent = false;
    uint64_t globals_version = 1;  // bumped when a global parameter changes
    bool parallel_compile = false;  // KHR_parallel_shader_compile: a link can be asked if it is done
    int pending_programs = 0;
    unsigned gl_errors = 0;
    glm::vec2 last_window{1.0f, 1.0f};

    glm::mat4 view{1.0f}, projection{1.0f};

    // -- helpers
    int add_program(const std::string& label, const std::string& source);

    // A program variant ready to draw with (finished now if it was still compiling); nullptr
    // when it failed (warned once).
    ShaderProgram* program_variant(int index, bool instanced);
    // Hands a variant's sources to the driver without waiting for it.
    void begin_variant(int index, bool instanced);
    // Asks how a begun variant went (waiting for it if need be); false when it failed.
    bool finish_variant(int index, bool instanced);
    // Finishes, without waiting, every variant the driver says is done (parallel compile only).
    void poll_programs();
    // A file program failed: its materials and later ones of its path draw as standard.
    void fall_back_to_standard(int index);
    // The program index of a shader path, loading and parsing its file the first time (-1: a miss).
    int program_for_path(const std::string& shader_path);

    // Makes t's GL texture from level 0 texels (its size, channels and mipmaps set by the caller).
    TextureHandle make_texture_of(Texture t, GLenum internal, GLenum format, const void* texels, TextureRepeat repeat);
    TextureHandle make_texture(int w, int h, const uint8_t* rgba, bool mipmaps, TextureRepeat repeat, bool srgb);
    // One channel, linear, no mipmaps; null texels are zeros.
    TextureHandle make_texture_r8(int w, int h, const uint8_t* texels, TextureRepeat repeat);
    TextureHandle make_texture_rgba32f(int w, int h, const float* texels);
    // Red and green of RGBA8 texels, as linear RG8 with mipmaps.
    TextureHandle make_texture_rg(int w, int h, const std::vector<uint8_t>& rgba, TextureRepeat repeat);

    void free_surface(Surface& s);

    void upload_surface(Surface& s, const MeshData& d);

    // The surface's vertex and index buffers into the bound vertex array.
    static void bind_vertex_layout(const Surface& s);

    // What a shader reads for a channel a mesh or multimesh leaves out (generic attributes).
    static void set_attribute_defaults();

    void upload_multimesh(MultiMesh& mm);

    GLuint instanced_vao(MultiMesh& mm, const Surface& s);

    static void free_multimesh_gl(MultiMesh& mm);

    uint64_t next_surface_serial = 0;

    RenderBounds mesh_bounds(const Mesh& m) const;

    RenderBounds multimesh_bounds(MultiMesh& mm);

    void ensure_target(int w, int h);

    void apply_state(const RenderState& st, bool blended, bool mirrored);

    void upload_frame_uniforms();
    void set_globals(ShaderProgram& p);
    // Binds a material sampler's unit (1..), unless it holds that texture already; the active
    // unit stays moved until restore_unit().
    void bind_unit_texture(int unit, GLuint name);
    void restore_unit();

    // Material parameters: the set value or the program's default. Returns the next free unit.
    void set_material_uniforms(ShaderProgram& p, const Material& m);

    // The standard description as the standard program's parameters.
    static void standard_to_params(const StandardMaterialDesc& d, Material& m);

    void draw_fullscreen();

    void draw_item(const DrawItem& item);

    void draw_sky();

    void compute_view(float aspect);

    glm::mat4 projection_for(float aspect) const;
};
