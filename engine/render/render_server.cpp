#include "engine/render/render_server.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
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

// ---------------------------------------------------------------- bounds and mesh data

void RenderBounds::merge(const glm::vec3& p) {
    if (empty) {
        lo = hi = p;
        empty = false;
        return;
    }
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
}

void RenderBounds::merge(const RenderBounds& b) {
    if (b.empty) return;
    merge(b.lo);
    merge(b.hi);
}

RenderBounds RenderBounds::transformed(const glm::mat4& m) const {
    RenderBounds out;
    if (empty) return out;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        out.merge(glm::vec3(m * glm::vec4(c, 1.0f)));
    }
    return out;
}

RenderBounds RenderBounds::grown(float margin) const {
    RenderBounds out = *this;
    if (empty) return out;
    out.lo -= glm::vec3(margin);
    out.hi += glm::vec3(margin);
    return out;
}

RenderBounds MeshData::bounds() const {
    RenderBounds b;
    for (const glm::vec3& p : positions) b.merge(p);
    return b;
}

namespace {

constexpr int vertex_floats = 18;    // position 3, normal 3, colour 4, uv0 2, uv1 2, custom 4
constexpr int instance_floats = 20;  // three affine rows 12, colour 4, custom 4

RenderServer* g_active_server = nullptr;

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
    bool srgb = true;
    bool mipmaps = false;
};

struct MultiMesh {
    MeshHandle mesh;
    std::vector<float> data;  // instance_floats per instance
    int count = 0;
    int visible = -1;
    GLuint buffer = 0;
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

struct DrawItem {
    const Surface* surface;
    const Material* material;
    const Instance* instance;
    MultiMesh* multimesh;
    float depth;  // view distance of the bounds' centre
    int priority;
    bool blended;
};

glm::vec3 srgb_to_linear(const glm::vec3& c) {
    const auto f = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return {f(c.r), f(c.g), f(c.b)};
}

// A resource path stays under the root: no absolute paths, no "..".
bool is_safe_resource_path(std::string_view path) {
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
bool draw_less_opaque(const DrawItem& a, const DrawItem& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    return a.depth < b.depth;
}

bool draw_less_blended(const DrawItem& a, const DrawItem& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    return a.depth > b.depth;
}

}  // namespace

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
    unsigned gl_errors = 0;
    glm::vec2 last_window{1.0f, 1.0f};

    glm::mat4 view{1.0f}, projection{1.0f};

    // -- helpers
    int add_program(const std::string& label, const std::string& source) {
        ProgramSource p;
        p.label = label;
        p.parsed = parse_shader_source(source);
        programs.push_back(std::move(p));
        return static_cast<int>(programs.size() - 1);
    }

    ShaderProgram* program_variant(int index, bool instanced) {
        if (index < 0 || index >= static_cast<int>(programs.size())) return nullptr;
        ProgramSource& src = programs[index];
        std::unique_ptr<ShaderProgram>& slot = instanced ? src.instanced : src.plain;
        bool& failed = instanced ? src.failed_instanced : src.failed_plain;
        if (slot) return slot.get();
        if (failed) return nullptr;
        auto program = std::make_unique<ShaderProgram>();
        std::string error;
        if (!program->build(src.label, builtin_shaders::prelude, src.parsed, instanced ? "#define INSTANCED\n" : "",
                            &error)) {
            log_warning(str_printf("RenderServer: shader '%s' does not compile (%s)", src.label.c_str(), error.c_str()));
            failed = true;
            return nullptr;
        }
        slot = std::move(program);
        return slot.get();
    }

    TextureHandle make_texture(int w, int h, const uint8_t* rgba, bool mipmaps, TextureRepeat repeat, bool srgb) {
        Texture t;
        t.width = w;
        t.height = h;
        t.srgb = srgb;
        t.mipmaps = mipmaps;
        glGenTextures(1, &t.name);
        glBindTexture(GL_TEXTURE_2D, t.name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        const GLint wrap = repeat == TextureRepeat::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (mipmaps) {
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        } else {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        }
        return textures.add(t);
    }

    void free_surface(Surface& s) {
        if (s.vao) glDeleteVertexArrays(1, &s.vao);
        if (s.vbo) glDeleteBuffers(1, &s.vbo);
        if (s.ibo) glDeleteBuffers(1, &s.ibo);
        s = Surface{};
    }

    void upload_surface(Surface& s, const MeshData& d) {
        const size_t n = d.positions.size();
        std::vector<float> v(n * vertex_floats);
        for (size_t i = 0; i < n; ++i) {
            float* o = &v[i * vertex_floats];
            const glm::vec3& p = d.positions[i];
            const glm::vec3 nn = i < d.normals.size() ? d.normals[i] : glm::vec3(0, 1, 0);
            const glm::vec4 c = i < d.colors.size() ? d.colors[i] : glm::vec4(1.0f);
            const glm::vec2 a = i < d.uv0.size() ? d.uv0[i] : glm::vec2(0.0f);
            const glm::vec2 b = i < d.uv1.size() ? d.uv1[i] : glm::vec2(0.0f);
            const glm::vec4 k = i < d.custom.size() ? d.custom[i] : glm::vec4(0.0f);
            const float src[vertex_floats] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, c.r, c.g, c.b,
                                              c.a, a.x, a.y, b.x, b.y, k.x, k.y, k.z, k.w};
            std::memcpy(o, src, sizeof(src));
        }
        // Indices that point past the vertices would read out of bounds on some drivers.
        bool indices_ok = true;
        for (uint32_t idx : d.indices)
            if (idx >= n) indices_ok = false;
        if (!indices_ok) log_warning("RenderServer: mesh indices point past its vertices; surface left empty");
        const bool usable = n > 0 && indices_ok;
        if (!s.vao) glGenVertexArrays(1, &s.vao);
        if (!s.vbo) glGenBuffers(1, &s.vbo);
        glBindVertexArray(s.vao);
        glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.empty() ? nullptr : v.data(),
                     GL_STATIC_DRAW);
        const GLsizei stride = vertex_floats * sizeof(float);
        const int sizes[6] = {3, 3, 4, 2, 2, 4};
        size_t offset = 0;
        for (int a = 0; a < 6; ++a) {
            glEnableVertexAttribArray(static_cast<GLuint>(a));
            glVertexAttribPointer(static_cast<GLuint>(a), sizes[a], GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offset * sizeof(float)));
            offset += static_cast<size_t>(sizes[a]);
        }
        s.index_type = 0;
        s.element_count = usable ? static_cast<int>(n) : 0;
        if (usable && !d.indices.empty()) {
            if (!s.ibo) glGenBuffers(1, &s.ibo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
            if (n <= 65536) {
                std::vector<uint16_t> small(d.indices.begin(), d.indices.end());
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(small.size() * 2), small.data(),
                             GL_STATIC_DRAW);
                s.index_type = GL_UNSIGNED_SHORT;
            } else {
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * 4), d.indices.data(),
                             GL_STATIC_DRAW);
                s.index_type = GL_UNSIGNED_INT;
            }
            s.element_count = static_cast<int>(d.indices.size());
        }
        s.element_count -= s.element_count % 3;
        s.triangles = s.element_count / 3;
        glBindVertexArray(0);
        s.bounds = usable ? d.bounds() : RenderBounds{};
    }

    RenderBounds mesh_bounds(const Mesh& m) const {
        if (!m.custom_bounds.empty) return m.custom_bounds;
        RenderBounds b;
        for (const Surface& s : m.surfaces) b.merge(s.bounds);
        return b;
    }

    RenderBounds multimesh_bounds(MultiMesh& mm) {
        if (!mm.custom_bounds.empty) return mm.custom_bounds;
        if (!mm.bounds_dirty) return mm.bounds;
        mm.bounds = RenderBounds{};
        const Mesh* mesh = meshes.get(mm.mesh);
        if (mesh) {
            const RenderBounds local = mesh_bounds(*mesh);
            const int n = mm.visible < 0 ? mm.count : std::min(mm.visible, mm.count);
            for (int i = 0; i < n; ++i) {
                const float* r = &mm.data[static_cast<size_t>(i) * instance_floats];
                const glm::mat4 m(r[0], r[4], r[8], 0, r[1], r[5], r[9], 0, r[2], r[6], r[10], 0, r[3], r[7], r[11], 1);
                mm.bounds.merge(local.transformed(m));
            }
        }
        mm.bounds_dirty = false;
        return mm.bounds;
    }

    void ensure_target(int w, int h) {
        if (fbo && w == target_w && h == target_h) return;
        if (!fbo) glGenFramebuffers(1, &fbo);
        if (!color_tex) glGenTextures(1, &color_tex);
        if (!depth_rb) glGenRenderbuffers(1, &depth_rb);
        glBindTexture(GL_TEXTURE_2D, color_tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_rb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_tex, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_rb);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            log_warning("RenderServer: the scene target is incomplete");
        target_w = w;
        target_h = h;
    }

    void apply_state(const RenderState& st, bool blended, bool mirrored) {
        if (st.depth_test) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask((blended ? st.force_depth_write : st.depth_write) ? GL_TRUE : GL_FALSE);
        if (st.cull == CullMode::Disabled) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(st.cull == CullMode::Back ? GL_BACK : GL_FRONT);
        }
        // Our front faces wind clockwise; a mirrored transform turns them around.
        glFrontFace(mirrored ? GL_CCW : GL_CW);
        if (!blended) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            if (st.blend == BlendMode::Add)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
    }

    void set_frame_uniforms(ShaderProgram& p) {
        if (p.frame_stamp == frame) return;
        p.frame_stamp = frame;
        const glm::mat4 vp = projection * view;
        const glm::mat4 inv_vp = glm::inverse(vp);
        const glm::mat4 cam = glm::inverse(view);
        glUniformMatrix4fv(p.location("u_view"), 1, GL_FALSE, glm::value_ptr(view));
        glUniformMatrix4fv(p.location("u_projection"), 1, GL_FALSE, glm::value_ptr(projection));
        glUniformMatrix4fv(p.location("u_view_projection"), 1, GL_FALSE, glm::value_ptr(vp));
        glUniformMatrix4fv(p.location("u_inv_view_projection"), 1, GL_FALSE, glm::value_ptr(inv_vp));
        glUniform3fv(p.location("u_camera_position"), 1, glm::value_ptr(glm::vec3(cam[3])));
        glUniform1f(p.location("u_time"), static_cast<float>(time));
        glm::vec3 to_sun(0.0f, 1.0f, 0.0f);
        glm::vec3 sun_color(0.0f);
        if (light.enabled) {
            const float len = glm::length(light.direction);
            to_sun = len > 0.0f ? -light.direction / len : glm::vec3(0, 1, 0);
            sun_color = srgb_to_linear(light.color) * light.energy;
        }
        glUniform3fv(p.location("u_sun_direction"), 1, glm::value_ptr(to_sun));
        glUniform3fv(p.location("u_sun_color"), 1, glm::value_ptr(sun_color));
        const glm::vec3 ambient = srgb_to_linear(environment.ambient_color) * environment.ambient_energy;
        glUniform3fv(p.location("u_ambient"), 1, glm::value_ptr(ambient));
        const glm::vec3 fog = srgb_to_linear(environment.fog_color);
        glUniform3fv(p.location("u_fog_color"), 1, glm::value_ptr(fog));
        glUniform1f(p.location("u_fog_density"), environment.fog_enabled ? std::max(0.0f, environment.fog_density) : 0.0f);
        const glm::mat3 sky = glm::mat3(glm::rotate(glm::mat4(1.0f), environment.sky_rotation, glm::vec3(0, 1, 0)));
        // The sky turns with its rotation: a direction in the world reads the painted sky turned back.
        const glm::mat3 sky_inv = glm::transpose(sky);
        glUniformMatrix3fv(p.location("u_sky_rotation"), 1, GL_FALSE, glm::value_ptr(sky_inv));
        for (const auto& [name, value] : globals) {
            const GLint loc = p.location(name.c_str());
            if (loc >= 0) glUniform4fv(loc, 1, glm::value_ptr(value));
        }
    }

    // Material parameters: the set value or the program's default. Returns the next free unit.
    void set_material_uniforms(ShaderProgram& p, const Material& m) {
        for (const ShaderParam& param : p.params()) {
            if (param.location < 0) continue;
            const ShaderParamValue* value = &param.default_value;
            auto it = m.params.find(param.name);
            if (it != m.params.end()) value = &it->second;
            switch (param.type) {
                case ParamType::Float:
                    if (auto* v = std::get_if<float>(value)) glUniform1f(param.location, *v);
                    break;
                case ParamType::Vec2:
                    if (auto* v = std::get_if<glm::vec2>(value)) glUniform2fv(param.location, 1, glm::value_ptr(*v));
                    break;
                case ParamType::Vec3:
                    if (auto* v = std::get_if<glm::vec3>(value)) glUniform3fv(param.location, 1, glm::value_ptr(*v));
                    else if (auto* v4 = std::get_if<glm::vec4>(value)) glUniform3f(param.location, v4->x, v4->y, v4->z);
                    break;
                case ParamType::Vec4:
                    if (auto* v = std::get_if<glm::vec4>(value)) glUniform4fv(param.location, 1, glm::value_ptr(*v));
                    else if (auto* v3 = std::get_if<glm::vec3>(value)) glUniform4f(param.location, v3->x, v3->y, v3->z, 1.0f);
                    break;
                case ParamType::Mat4:
                    if (auto* v = std::get_if<glm::mat4>(value))
                        glUniformMatrix4fv(param.location, 1, GL_FALSE, glm::value_ptr(*v));
                    break;
                case ParamType::Sampler2D: {
                    TextureHandle t = std::holds_alternative<float>(param.default_value) ? black : white;
                    if (auto* v = std::get_if<TextureHandle>(value))
                        if (textures.get(*v)) t = *v;
                    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(param.sampler_unit));
                    glBindTexture(GL_TEXTURE_2D, textures.get(t) ? textures.get(t)->name : 0);
                    break;
                }
                case ParamType::Other: break;
            }
        }
        glActiveTexture(GL_TEXTURE0);
    }

    // The standard description as the standard program's parameters.
    static void standard_to_params(const StandardMaterialDesc& d, Material& m) {
        m.params["albedo"] = d.albedo;
        m.params["albedo_texture"] = d.albedo_texture;
        m.params["roughness"] = d.roughness;
        m.params["specular"] = d.specular;
        m.params["emission"] = d.emission;
        m.params["emission_energy"] = d.emission_energy;
        m.params["use_vertex_color"] = d.vertex_color_as_albedo ? 1.0f : 0.0f;
        m.params["unshaded"] = d.unshaded ? 1.0f : 0.0f;
        m.params["billboard"] = d.billboard ? 1.0f : 0.0f;
        m.fog = d.fog;
        m.state = d.state;
    }

    void draw_fullscreen() {
        glBindVertexArray(fullscreen_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
    }

    void draw_item(const DrawItem& item) {
        const Material& mat = *item.material;
        const bool instanced = item.multimesh != nullptr;
        ShaderProgram* p = program_variant(mat.program_index < 0 ? 0 : mat.program_index, instanced);
        const Material* use = &mat;
        if (!p) {  // a shader that failed draws as the default material
            p = program_variant(0, instanced);
            use = materials.get(default_material);
            if (!p || !use) return;
        }
        glUseProgram(p->gl_name());
        set_frame_uniforms(*p);
        set_material_uniforms(*p, *use);
        glUniformMatrix4fv(p->location("u_model"), 1, GL_FALSE, glm::value_ptr(item.instance->transform));
        glUniform1f(p->location("u_fog_enabled"), mat.fog ? 1.0f : 0.0f);
        glUniform1f(p->location("u_instance_alpha"), 1.0f - std::clamp(item.instance->transparency, 0.0f, 1.0f));
        const bool mirrored = glm::determinant(glm::mat3(item.instance->transform)) < 0.0f;
        apply_state(mat.state, item.blended, mirrored);

        const Surface& s = *item.surface;
        glBindVertexArray(s.vao);
        int draw_instances = 1;
        if (instanced) {
            MultiMesh& mm = *item.multimesh;
            draw_instances = mm.visible < 0 ? mm.count : std::min(mm.visible, mm.count);
            glBindBuffer(GL_ARRAY_BUFFER, mm.buffer);
            const GLsizei stride = instance_floats * sizeof(float);
            for (int a = 0; a < 5; ++a) {
                const GLuint loc = static_cast<GLuint>(6 + a);
                glEnableVertexAttribArray(loc);
                glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<const void*>(static_cast<size_t>(a) * 4 * sizeof(float)));
                glVertexAttribDivisor(loc, 1);
            }
        }
        if (s.index_type) {
            if (instanced)
                glDrawElementsInstanced(GL_TRIANGLES, s.element_count, s.index_type, nullptr, draw_instances);
            else
                glDrawElements(GL_TRIANGLES, s.element_count, s.index_type, nullptr);
        } else {
            if (instanced)
                glDrawArraysInstanced(GL_TRIANGLES, 0, s.element_count, draw_instances);
            else
                glDrawArrays(GL_TRIANGLES, 0, s.element_count);
        }
        if (instanced)
            for (int a = 0; a < 5; ++a) {
                glVertexAttribDivisor(static_cast<GLuint>(6 + a), 0);
                glDisableVertexAttribArray(static_cast<GLuint>(6 + a));
            }
        glBindVertexArray(0);
        stats.draw_calls += 1;
        stats.triangles += s.triangles * draw_instances;
    }

    void draw_sky() {
        const Material* sky = materials.get(environment.sky_material);
        int index = 2;
        if (sky && sky->kind == MaterialKind::Shader && sky->program_index >= 0) index = sky->program_index;
        ShaderProgram* p = program_variant(index, false);
        if (!p && index != 2) {
            p = program_variant(2, false);
            sky = nullptr;
        }
        if (!p) return;
        glUseProgram(p->gl_name());
        set_frame_uniforms(*p);
        static const Material empty;
        set_material_uniforms(*p, sky ? *sky : empty);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        draw_fullscreen();
        stats.draw_calls += 1;
        stats.triangles += 1;
    }

    void compute_view(float aspect) {
        glm::mat4 cam = camera.transform * glm::translate(glm::mat4(1.0f), camera.view_offset);
        view = glm::inverse(cam);
        projection = projection_for(aspect);
    }

    glm::mat4 projection_for(float aspect) const {
        aspect = aspect > 0.0f ? aspect : 1.0f;
        float fov = glm::radians(std::clamp(camera.fov_degrees, 1.0f, 179.0f));
        if (camera.keep_width) fov = 2.0f * std::atan(std::tan(fov * 0.5f) / aspect);
        const float near_plane = std::max(camera.near_plane, 1e-4f);
        const float far_plane = std::max(camera.far_plane, near_plane * 1.001f);
        return glm::perspective(fov, aspect, near_plane, far_plane);
    }
};

// ---------------------------------------------------------------- public API

RenderServer::RenderServer() : impl_(std::make_unique<Impl>()) {}

uint64_t RenderServer::next_serial() {
    static uint64_t last = 0;  // main thread only, like every server
    return ++last;
}

RenderServer::~RenderServer() {
    shutdown();
    if (g_active_server == this) g_active_server = nullptr;
}

RenderServer* RenderServer::get_active() { return g_active_server; }
void RenderServer::set_active(RenderServer* server) { g_active_server = server; }

bool RenderServer::init(const std::string& resource_root) {
    Impl& d = *impl_;
    if (d.ready) return true;
    d.root = resource_root;
    pin_gl_drivers();
    d.add_program("standard", builtin_shaders::standard);
    d.add_program("final", builtin_shaders::final_pass);
    d.add_program("plain_sky", builtin_shaders::plain_sky);
    if (!d.program_variant(0, false) || !d.program_variant(1, false)) {
        log_warning("RenderServer: the built-in programs do not compile; nothing will be drawn");
        d.programs.clear();
        return false;
    }
    const uint8_t white[4] = {255, 255, 255, 255};
    d.white = d.make_texture(1, 1, white, false, TextureRepeat::Repeat, true);
    const uint8_t black[4] = {0, 0, 0, 255};
    d.black = d.make_texture(1, 1, black, false, TextureRepeat::Repeat, true);
    uint8_t checker[8 * 8 * 4];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool odd = ((x / 4) + (y / 4)) % 2 != 0;
            uint8_t* px = &checker[(y * 8 + x) * 4];
            px[0] = odd ? 255 : 40;
            px[1] = odd ? 0 : 40;
            px[2] = odd ? 255 : 40;
            px[3] = 255;
        }
    d.checker = d.make_texture(8, 8, checker, false, TextureRepeat::Repeat, true);
    d.default_material = material_create_standard();
    const float tri[9] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
    glGenVertexArrays(1, &d.fullscreen_vao);
    glGenBuffers(1, &d.fullscreen_vbo);
    glBindVertexArray(d.fullscreen_vao);
    glBindBuffer(GL_ARRAY_BUFFER, d.fullscreen_vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(tri), tri, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindVertexArray(0);
    d.globals["ground_shade"] = glm::vec4(0.0f);
    d.ready = true;
    while (glGetError() != GL_NO_ERROR) {
    }
    return true;
}

void RenderServer::shutdown() {
    Impl& d = *impl_;
    if (!d.ready) return;
    serial_ = next_serial();  // every handle given out so far is gone
    glUseProgram(0);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    d.meshes.for_each([&](Mesh& m) {
        for (Surface& s : m.surfaces) d.free_surface(s);
    });
    d.textures.for_each([](Texture& t) {
        if (t.name) glDeleteTextures(1, &t.name);
    });
    d.multimeshes.for_each([](MultiMesh& mm) {
        if (mm.buffer) glDeleteBuffers(1, &mm.buffer);
    });
    d.meshes.clear();
    d.textures.clear();
    d.multimeshes.clear();
    d.instances.clear();
    d.materials.clear();
    d.programs.clear();
    d.program_by_path.clear();
    d.primitive_cache.clear();
    d.texture_cache.clear();
    d.fonts.clear();
    d.models.clear();
    if (d.fbo) glDeleteFramebuffers(1, &d.fbo);
    if (d.color_tex) glDeleteTextures(1, &d.color_tex);
    if (d.depth_rb) glDeleteRenderbuffers(1, &d.depth_rb);
    if (d.fullscreen_vao) glDeleteVertexArrays(1, &d.fullscreen_vao);
    if (d.fullscreen_vbo) glDeleteBuffers(1, &d.fullscreen_vbo);
    d.fbo = d.color_tex = d.depth_rb = d.fullscreen_vao = d.fullscreen_vbo = 0;
    d.target_w = d.target_h = 0;
    d.ready = false;
}

bool RenderServer::is_ready() const { return impl_->ready; }
const std::string& RenderServer::get_resource_root() const { return impl_->root; }

std::string RenderServer::resource_path(std::string_view relative) const {
    if (impl_->root.empty()) return std::string(relative);
    return impl_->root + "/" + std::string(relative);
}

// ---- meshes

MeshHandle RenderServer::mesh_create() { return impl_->meshes.add(Mesh{}); }

void RenderServer::mesh_free(MeshHandle mesh) {
    Mesh* m = impl_->meshes.get(mesh);
    if (!m || m->shared) return;
    for (Surface& s : m->surfaces) impl_->free_surface(s);
    impl_->meshes.remove(mesh);
}

int RenderServer::mesh_add_surface(MeshHandle mesh, const MeshData& data, MaterialHandle material) {
    Mesh* m = impl_->meshes.get(mesh);
    if (!m || !impl_->ready) return -1;
    m->surfaces.emplace_back();
    impl_->upload_surface(m->surfaces.back(), data);
    m->surfaces.back().material = material;
    return static_cast<int>(m->surfaces.size() - 1);
}

void RenderServer::mesh_set_surface(MeshHandle mesh, int index, const MeshData& data) {
    Mesh* m = impl_->meshes.get(mesh);
    if (!m || !impl_->ready) return;
    if (index < 0 || index >= static_cast<int>(m->surfaces.size())) {
        mesh_add_surface(mesh, data);
        return;
    }
    impl_->upload_surface(m->surfaces[static_cast<size_t>(index)], data);
}

void RenderServer::mesh_surface_set_material(MeshHandle mesh, int index, MaterialHandle material) {
    Mesh* m = impl_->meshes.get(mesh);
    if (!m || index < 0 || index >= static_cast<int>(m->surfaces.size())) return;
    m->surfaces[static_cast<size_t>(index)].material = material;
}

MaterialHandle RenderServer::mesh_surface_get_material(MeshHandle mesh, int index) const {
    const Mesh* m = impl_->meshes.get(mesh);
    if (!m || index < 0 || index >= static_cast<int>(m->surfaces.size())) return {};
    return m->surfaces[static_cast<size_t>(index)].material;
}

void RenderServer::mesh_clear(MeshHandle mesh) {
    Mesh* m = impl_->meshes.get(mesh);
    if (!m || m->shared) return;
    for (Surface& s : m->surfaces) impl_->free_surface(s);
    m->surfaces.clear();
}

int RenderServer::mesh_get_surface_count(MeshHandle mesh) const {
    const Mesh* m = impl_->meshes.get(mesh);
    return m ? static_cast<int>(m->surfaces.size()) : 0;
}

int RenderServer::mesh_get_triangle_count(MeshHandle mesh) const {
    const Mesh* m = impl_->meshes.get(mesh);
    int n = 0;
    if (m)
        for (const Surface& s : m->surfaces) n += s.triangles;
    return n;
}

void RenderServer::mesh_set_custom_bounds(MeshHandle mesh, const RenderBounds& bounds) {
    if (Mesh* m = impl_->meshes.get(mesh)) m->custom_bounds = bounds;
}

RenderBounds RenderServer::mesh_get_bounds(MeshHandle mesh) const {
    const Mesh* m = impl_->meshes.get(mesh);
    return m ? impl_->mesh_bounds(*m) : RenderBounds{};
}

MeshHandle RenderServer::primitive_mesh(const PrimitiveDesc& desc) {
    const uint64_t key = primitive_key(desc);
    auto it = impl_->primitive_cache.find(key);
    if (it != impl_->primitive_cache.end() && impl_->meshes.get(it->second)) return it->second;
    const MeshHandle mesh = mesh_create();
    mesh_add_surface(mesh, build_primitive(desc));
    impl_->meshes.get(mesh)->shared = true;
    impl_->primitive_cache[key] = mesh;
    return mesh;
}

int RenderServer::get_primitive_cache_size() const { return static_cast<int>(impl_->primitive_cache.size()); }

// ---- materials

MaterialHandle RenderServer::material_create_standard(const StandardMaterialDesc& desc) {
    Material m;
    m.kind = MaterialKind::Standard;
    m.standard = desc;
    Impl::standard_to_params(desc, m);
    return impl_->materials.add(std::move(m));
}

MaterialHandle RenderServer::material_create_shader(std::string_view shader_path) {
    Impl& d = *impl_;
    Material m;
    m.kind = MaterialKind::Shader;
    m.shader_path = std::string(shader_path);
    auto it = d.program_by_path.find(m.shader_path);
    if (it != d.program_by_path.end()) {
        m.program_index = it->second;
    } else {
        std::string file = m.shader_path;
        if (file.size() < 5 || file.compare(file.size() - 5, 5, ".glsl") != 0) file += ".glsl";
        std::vector<uint8_t> bytes;
        int index = -1;
        if (!is_safe_resource_path(file)) {
            log_warning(str_printf("RenderServer: refusing shader path '%s'", m.shader_path.c_str()));
        } else if (!d.read_resource(file, &bytes)) {
            log_warning(str_printf("RenderServer: cannot read shader '%s' (not found)", m.shader_path.c_str()));
        } else {
            const ShaderFileReader read_include = [&](const std::string& path, std::string* text) {
                std::vector<uint8_t> included;
                if (!is_safe_resource_path(path) || !d.read_resource(path, &included)) return false;
                text->assign(included.begin(), included.end());
                return true;
            };
            std::string source, error;
            if (expand_shader_includes(std::string(bytes.begin(), bytes.end()), read_include, &source, &error)) {
                index = d.add_program(m.shader_path, source);
                if (d.ready && !d.program_variant(index, false)) index = -1;  // warned; kept as a miss
            } else {
                log_warning(str_printf("RenderServer: shader '%s': %s", m.shader_path.c_str(), error.c_str()));
            }
        }
        d.program_by_path[m.shader_path] = index;
        m.program_index = index;
    }
    if (m.program_index < 0) {
        // Draw as the default standard material, but keep the state a caller sets.
        m.kind = MaterialKind::Standard;
        Impl::standard_to_params(StandardMaterialDesc{}, m);
    }
    m.shader_path = std::string(shader_path);
    return d.materials.add(std::move(m));
}

void RenderServer::material_free(MaterialHandle material) {
    if (material == impl_->default_material) return;
    impl_->materials.remove(material);
}

void RenderServer::material_set_standard(MaterialHandle material, const StandardMaterialDesc& desc) {
    Material* m = impl_->materials.get(material);
    if (!m || m->kind != MaterialKind::Standard || m->program_index >= 0) return;
    m->standard = desc;
    Impl::standard_to_params(desc, *m);
}

StandardMaterialDesc RenderServer::material_get_standard(MaterialHandle material) const {
    const Material* m = impl_->materials.get(material);
    return m ? m->standard : StandardMaterialDesc{};
}

void RenderServer::material_set_state(MaterialHandle material, const RenderState& state) {
    Material* m = impl_->materials.get(material);
    if (!m) return;
    m->state = state;
    m->standard.state = state;
}

RenderState RenderServer::material_get_state(MaterialHandle material) const {
    const Material* m = impl_->materials.get(material);
    return m ? m->state : RenderState{};
}

void RenderServer::material_set_param(MaterialHandle material, std::string_view name, const ShaderParamValue& value) {
    Material* m = impl_->materials.get(material);
    if (!m) return;
    m->params[std::string(name)] = value;
}

bool RenderServer::material_has_param(MaterialHandle material, std::string_view name) const {
    const Material* m = impl_->materials.get(material);
    if (!m) return false;
    const int index = m->program_index < 0 ? 0 : m->program_index;
    if (index >= static_cast<int>(impl_->programs.size())) return false;
    for (const ShaderParam& p : impl_->programs[static_cast<size_t>(index)].parsed.params)
        if (p.name == name) return true;
    return false;
}

void RenderServer::material_set_fog(MaterialHandle material, bool fog) {
    if (Material* m = impl_->materials.get(material)) {
        m->fog = fog;
        m->standard.fog = fog;
    }
}

// ---- textures

TextureHandle RenderServer::texture_load(std::string_view path, TextureRepeat repeat) {
    Impl& d = *impl_;
    const std::string key = std::string(path) + (repeat == TextureRepeat::Repeat ? "#r" : "#c");
    auto it = d.texture_cache.find(key);
    if (it != d.texture_cache.end()) return it->second.handle ? it->second.handle : d.checker;
    TextureHandle handle;
    std::vector<uint8_t> bytes;
    if (!is_safe_resource_path(path)) {
        log_warning(str_printf("RenderServer: refusing texture path '%.*s'", static_cast<int>(path.size()), path.data()));
    } else if (!d.read_resource(path, &bytes)) {
        log_warning(str_printf("RenderServer: cannot read texture '%.*s' (not found)", static_cast<int>(path.size()),
                               path.data()));
    } else {
        std::string error;
        DecodedImage image = decode_image(bytes.data(), bytes.size(), &error);
        if (!image.ok())
            log_warning(str_printf("RenderServer: cannot decode texture '%.*s' (%s)", static_cast<int>(path.size()),
                                   path.data(), error.c_str()));
        else if (d.ready)
            handle = d.make_texture(image.width, image.height, image.rgba.data(), true, repeat, true);
    }
    d.texture_cache[key] = {handle};
    return handle ? handle : d.checker;
}

bool RenderServer::texture_exists(std::string_view path) {
    Impl& d = *impl_;
    for (const char* suffix : {"#r", "#c"}) {
        auto it = d.texture_cache.find(std::string(path) + suffix);
        if (it != d.texture_cache.end()) return it->second.handle.is_valid();
    }
    if (!is_safe_resource_path(path)) return false;
    std::vector<uint8_t> bytes;
    return d.read_resource(path, &bytes);
}

TextureHandle RenderServer::texture_create_rgba8(int width, int height, const uint8_t* rgba, bool mipmaps,
                                                 TextureRepeat repeat, bool srgb) {
    if (!impl_->ready || width <= 0 || height <= 0) return {};
    return impl_->make_texture(width, height, rgba, mipmaps, repeat, srgb);
}

void RenderServer::texture_update_rgba8(TextureHandle texture, const uint8_t* rgba, size_t byte_count) {
    Texture* t = impl_->textures.get(texture);
    if (!t || !rgba) return;
    const size_t want = static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4;
    if (byte_count != want) {
        log_warning(str_printf("RenderServer: texture update of %zu bytes for a %dx%d texture ignored", byte_count,
                               t->width, t->height));
        return;
    }
    glBindTexture(GL_TEXTURE_2D, t->name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (t->mipmaps) {
        // Re-uploads keep one level: the mask changes every frame and needs no mip chain.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        t->mipmaps = false;
    }
}

TextureHandle RenderServer::texture_create_gradient(const std::vector<GradientStop>& stops, int width, bool radial) {
    width = std::clamp(width, 1, 4096);
    const int height = radial ? width : 1;
    std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const auto sample = [&](float t) {
        if (stops.empty()) return glm::vec4(1.0f);
        if (t <= stops.front().offset) return stops.front().color;
        for (size_t i = 1; i < stops.size(); ++i)
            if (t <= stops[i].offset) {
                const float span = stops[i].offset - stops[i - 1].offset;
                const float f = span > 0.0f ? (t - stops[i - 1].offset) / span : 1.0f;
                return glm::mix(stops[i - 1].color, stops[i].color, f);
            }
        return stops.back().color;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float t;
            if (radial) {
                const glm::vec2 p((static_cast<float>(x) + 0.5f) / static_cast<float>(width) - 0.5f,
                                  (static_cast<float>(y) + 0.5f) / static_cast<float>(height) - 0.5f);
                t = glm::length(p) / 0.5f;  // 0 at the centre, 1 at the edge midpoint
            } else {
                t = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            }
            const glm::vec4 c = glm::clamp(sample(std::clamp(t, 0.0f, 1.0f)), 0.0f, 1.0f);
            uint8_t* o = &px[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            for (int k = 0; k < 4; ++k) o[k] = static_cast<uint8_t>(std::lround(c[k] * 255.0f));
        }
    return texture_create_rgba8(width, height, px.data(), false, TextureRepeat::Clamp, true);
}

void RenderServer::texture_free(TextureHandle texture) {
    if (texture == impl_->white || texture == impl_->black || texture == impl_->checker) return;
    Texture* t = impl_->textures.get(texture);
    if (!t) return;
    glDeleteTextures(1, &t->name);
    impl_->textures.remove(texture);
    for (auto& [key, entry] : impl_->texture_cache)
        if (entry.handle == texture) entry.handle = {};
}

glm::ivec2 RenderServer::texture_get_size(TextureHandle texture) const {
    const Texture* t = impl_->textures.get(texture);
    return t ? glm::ivec2(t->width, t->height) : glm::ivec2(0);
}

TextureHandle RenderServer::get_checker_texture() const { return impl_->checker; }
TextureHandle RenderServer::get_white_texture() const { return impl_->white; }

unsigned RenderServer::texture_get_gl_name(TextureHandle texture) const {
    const Texture* t = impl_->textures.get(texture);
    return t ? t->name : 0;
}

// ---- models

const RenderServer::LoadedModel& RenderServer::model_load(std::string_view path) {
    Impl& d = *impl_;
    const std::string key(path);
    auto it = d.models.find(key);
    if (it != d.models.end()) return *it->second;
    auto model = std::make_unique<LoadedModel>();
    if (!is_safe_resource_path(path)) log_warning(str_printf("GlbModel: refusing path '%s'", key.c_str()));
    else {
        std::vector<uint8_t> bytes;
        if (d.read_resource(path, &bytes)) model->data = parse_glb(bytes.data(), bytes.size(), key);
        else log_warning(str_printf("GlbModel: cannot read '%s' (not found)", key.c_str()));
    }
    for (const ModelMesh& mesh : model->data.meshes) {
        const MeshHandle handle = mesh_create();
        for (const ModelSurface& s : mesh.surfaces) {
            StandardMaterialDesc mat;
            mat.albedo = s.base_color;
            mat.vertex_color_as_albedo = s.has_vertex_colors;
            mat.roughness = s.roughness;
            if (s.double_sided) mat.state.cull = CullMode::Disabled;
            if (s.blend) mat.state.blend = BlendMode::Mix;
            mesh_add_surface(handle, s.data, material_create_standard(mat));
        }
        model->meshes.push_back(handle);
    }
    const LoadedModel& out = *model;
    d.models[key] = std::move(model);
    return out;
}

// ---- fonts

SdfFont* RenderServer::get_font(std::string_view path) {
    Impl& d = *impl_;
    const std::string key(path);
    auto it = d.fonts.find(key);
    if (it != d.fonts.end()) return it->second.get();
    std::unique_ptr<SdfFont> font;
    // Read through the shared bytes, so the interface's Font of the same file is the one copy.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    if (is_safe_resource_path(path)) bytes = Resources::read_file_shared((d.root.empty() ? "." : d.root) + "/" + key);
    if (!bytes) {
        log_warning(str_printf("RenderServer: cannot read font '%s' (not found)", key.c_str()));
    } else {
        font = std::make_unique<SdfFont>();
        if (!font->load_shared(std::move(bytes))) {
            log_warning(str_printf("RenderServer: '%s' is not a font", key.c_str()));
            font.reset();
        }
    }
    SdfFont* raw = font.get();
    d.fonts[key] = std::move(font);
    return raw;
}

// ---- multimeshes

MultiMeshHandle RenderServer::multimesh_create() { return impl_->multimeshes.add(MultiMesh{}); }

void RenderServer::multimesh_free(MultiMeshHandle multimesh) {
    MultiMesh* mm = impl_->multimeshes.get(multimesh);
    if (!mm) return;
    if (mm->buffer) glDeleteBuffers(1, &mm->buffer);
    impl_->multimeshes.remove(multimesh);
}

void RenderServer::multimesh_set_mesh(MultiMeshHandle multimesh, MeshHandle mesh) {
    if (MultiMesh* mm = impl_->multimeshes.get(multimesh)) {
        mm->mesh = mesh;
        mm->bounds_dirty = true;
    }
}

void RenderServer::multimesh_allocate(MultiMeshHandle multimesh, int count) {
    MultiMesh* mm = impl_->multimeshes.get(multimesh);
    if (!mm) return;
    count = std::max(0, count);
    mm->count = count;
    mm->data.assign(static_cast<size_t>(count) * instance_floats, 0.0f);
    for (int i = 0; i < count; ++i) {
        float* r = &mm->data[static_cast<size_t>(i) * instance_floats];
        r[0] = r[5] = r[10] = 1.0f;
        r[12] = r[13] = r[14] = r[15] = 1.0f;
    }
    mm->dirty = mm->bounds_dirty = true;
}

int RenderServer::multimesh_get_count(MultiMeshHandle multimesh) const {
    const MultiMesh* mm = impl_->multimeshes.get(multimesh);
    return mm ? mm->count : 0;
}

void RenderServer::multimesh_set_instance(MultiMeshHandle multimesh, int index, const glm::mat4& transform,
                                          const glm::vec4& color, const glm::vec4& custom) {
    multimesh_set_instance_transform(multimesh, index, transform);
    multimesh_set_instance_color(multimesh, index, color);
    multimesh_set_instance_custom(multimesh, index, custom);
}

void RenderServer::multimesh_set_instance_transform(MultiMeshHandle multimesh, int index, const glm::mat4& m) {
    MultiMesh* mm = impl_->multimeshes.get(multimesh);
    if (!mm || index < 0 || index >= mm->count) return;
    float* r = &mm->data[static_cast<size_t>(index) * instance_floats];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) r[row * 4 + col] = m[col][row];
    mm->dirty = mm->bounds_dirty = true;
}

void RenderServer::multimesh_set_instance_color(MultiMeshHandle multimesh, int index, const glm::vec4& color) {
    MultiMesh* mm = impl_->multimeshes.get(multimesh);
    if (!mm || index < 0 || index >= mm->count) return;
    std::memcpy(&mm->data[static_cast<size_t>(index) * instance_floats + 12], &color[0], 4 * sizeof(float));
    mm->dirty = true;
}

void RenderServer::multimesh_set_instance_custom(MultiMeshHandle multimesh, int index, const glm::vec4& custom) {
    MultiMesh* mm = impl_->multimeshes.get(multimesh);
    if (!mm || index < 0 || index >= mm->count) return;
    std::memcpy(&mm->data[static_cast<size_t>(index) * instance_floats + 16], &custom[0], 4 * sizeof(float));
    mm->dirty = true;
}

void RenderServer::multimesh_set_visible_count(MultiMeshHandle multimesh, int count) {
    if (MultiMesh* mm = impl_->multimeshes.get(multimesh)) {
        mm->visible = count < 0 ? -1 : count;
        mm->bounds_dirty = true;
    }
}

int RenderServer::multimesh_get_visible_count(MultiMeshHandle multimesh) const {
    const MultiMesh* mm = impl_->multimeshes.get(multimesh);
    return mm ? mm->visible : -1;
}

void RenderServer::multimesh_set_custom_bounds(MultiMeshHandle multimesh, const RenderBounds& bounds) {
    if (MultiMesh* mm = impl_->multimeshes.get(multimesh)) mm->custom_bounds = bounds;
}

// ---- instances

InstanceHandle RenderServer::instance_create() { return impl_->instances.add(Instance{}); }
void RenderServer::instance_free(InstanceHandle instance) { impl_->instances.remove(instance); }

void RenderServer::instance_set_mesh(InstanceHandle instance, MeshHandle mesh) {
    if (Instance* i = impl_->instances.get(instance)) {
        i->mesh = mesh;
        i->multimesh = {};
    }
}

void RenderServer::instance_set_multimesh(InstanceHandle instance, MultiMeshHandle multimesh) {
    if (Instance* i = impl_->instances.get(instance)) {
        i->multimesh = multimesh;
        i->mesh = {};
    }
}

void RenderServer::instance_set_transform(InstanceHandle instance, const glm::mat4& transform) {
    if (Instance* i = impl_->instances.get(instance)) i->transform = transform;
}

void RenderServer::instance_set_visible(InstanceHandle instance, bool visible) {
    if (Instance* i = impl_->instances.get(instance)) i->visible = visible;
}

void RenderServer::instance_set_material_override(InstanceHandle instance, MaterialHandle material) {
    if (Instance* i = impl_->instances.get(instance)) i->material_override = material;
}

void RenderServer::instance_set_cull_margin(InstanceHandle instance, float margin) {
    if (Instance* i = impl_->instances.get(instance)) i->cull_margin = std::max(0.0f, margin);
}

void RenderServer::instance_set_custom_bounds(InstanceHandle instance, const RenderBounds& bounds) {
    if (Instance* i = impl_->instances.get(instance)) i->custom_bounds = bounds;
}

void RenderServer::instance_set_transparency(InstanceHandle instance, float transparency) {
    if (Instance* i = impl_->instances.get(instance)) i->transparency = std::clamp(transparency, 0.0f, 1.0f);
}

void RenderServer::instance_set_sort_offset(InstanceHandle instance, int priority_offset) {
    if (Instance* i = impl_->instances.get(instance)) i->sort_offset = priority_offset;
}

// ---- view

void RenderServer::set_camera(const CameraData& camera) { impl_->camera = camera; }
const CameraData& RenderServer::get_camera() const { return impl_->camera; }
void RenderServer::set_light(const DirectionalLightData& light) { impl_->light = light; }
const DirectionalLightData& RenderServer::get_light() const { return impl_->light; }
void RenderServer::set_environment(const EnvironmentData& environment) { impl_->environment = environment; }
const EnvironmentData& RenderServer::get_environment() const { return impl_->environment; }

void RenderServer::set_global_param(std::string_view name, const glm::vec4& value) {
    impl_->globals[std::string(name)] = value;  // programs pick it up with the next frame
}

glm::vec4 RenderServer::get_global_param(std::string_view name) const {
    auto it = impl_->globals.find(name);
    return it == impl_->globals.end() ? glm::vec4(0.0f) : it->second;
}

void RenderServer::set_render_scale(float scale) { impl_->render_scale = std::clamp(scale, 0.1f, 1.0f); }
float RenderServer::get_render_scale() const { return impl_->render_scale; }
void RenderServer::set_time(double seconds) { impl_->time = seconds; }

glm::ivec2 RenderServer::get_window_size() const { return glm::ivec2(impl_->last_window); }

glm::mat4 RenderServer::get_view_matrix() const {
    const CameraData& c = impl_->camera;
    return glm::inverse(c.transform * glm::translate(glm::mat4(1.0f), c.view_offset));
}

glm::mat4 RenderServer::get_projection_matrix(float aspect) const { return impl_->projection_for(aspect); }

glm::vec2 RenderServer::unproject_position(const glm::vec3& world, glm::vec2 window_size) const {
    const float aspect = window_size.y > 0.0f ? window_size.x / window_size.y : 1.0f;
    const glm::vec4 clip = get_projection_matrix(aspect) * get_view_matrix() * glm::vec4(world, 1.0f);
    if (std::abs(clip.w) < 1e-6f) return glm::vec2(0.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * window_size.x, (0.5f - ndc.y * 0.5f) * window_size.y};
}

bool RenderServer::is_position_behind(const glm::vec3& world) const {
    const glm::vec3 p = glm::vec3(get_view_matrix() * glm::vec4(world, 1.0f));
    return p.z > -impl_->camera.near_plane;
}

// ---- frame

void RenderServer::set_overlay_hook(OverlayStage stage, OverlayHook hook) {
    impl_->hooks[stage == OverlayStage::BeforeTonemap ? 0 : 1] = std::move(hook);
}

void RenderServer::render_frame(int window_width, int window_height) {
    Impl& d = *impl_;
    d.stats = FrameStats{};
    if (!d.ready || window_width <= 0 || window_height <= 0) return;
    ++d.frame;
    d.last_window = glm::vec2(static_cast<float>(window_width), static_cast<float>(window_height));
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(window_width) * d.render_scale)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(window_height) * d.render_scale)));
    d.ensure_target(w, h);
    d.stats.width = w;
    d.stats.height = h;
    d.compute_view(static_cast<float>(w) / static_cast<float>(h));

    // Gather what the camera can see.
    const glm::mat4 vp = d.projection * d.view;
    glm::vec4 planes[6];
    const glm::mat4 t = glm::transpose(vp);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    const auto visible = [&](const RenderBounds& b) {
        if (b.empty) return false;
        for (const glm::vec4& p : planes) {
            const glm::vec3 n(p);
            const glm::vec3 corner(n.x >= 0 ? b.hi.x : b.lo.x, n.y >= 0 ? b.hi.y : b.lo.y, n.z >= 0 ? b.hi.z : b.lo.z);
            if (glm::dot(n, corner) + p.w < 0.0f) return false;
        }
        return true;
    };
    std::vector<DrawItem> opaque, blended;
    const Material* fallback = d.materials.get(d.default_material);
    d.instances.for_each([&](Instance& inst) {
        if (!inst.visible) return;
        Mesh* mesh = nullptr;
        MultiMesh* mm = nullptr;
        RenderBounds local;
        if (inst.multimesh) {
            mm = d.multimeshes.get(inst.multimesh);
            if (!mm || mm->count == 0 || mm->visible == 0) return;
            mesh = d.meshes.get(mm->mesh);
            if (!mesh) return;
            local = inst.custom_bounds.empty ? d.multimesh_bounds(*mm) : inst.custom_bounds;
        } else {
            mesh = d.meshes.get(inst.mesh);
            if (!mesh) return;
            local = inst.custom_bounds.empty ? d.mesh_bounds(*mesh) : inst.custom_bounds;
        }
        const RenderBounds world = local.transformed(inst.transform).grown(inst.cull_margin);
        if (!visible(world)) {
            d.stats.instances_culled += 1;
            return;
        }
        const float depth = -(d.view * glm::vec4(world.center(), 1.0f)).z;
        for (const Surface& s : mesh->surfaces) {
            if (s.element_count == 0) continue;
            const Material* mat = d.materials.get(inst.material_override);
            if (!mat) mat = d.materials.get(s.material);
            if (!mat) mat = fallback;
            if (!mat) continue;
            const bool is_blended = mat->state.blend != BlendMode::Opaque || inst.transparency > 0.0f;
            DrawItem item{&s, mat, &inst, mm, depth, mat->state.render_priority + inst.sort_offset, is_blended};
            (is_blended ? blended : opaque).push_back(item);
        }
    });
    std::stable_sort(opaque.begin(), opaque.end(), draw_less_opaque);
    std::stable_sort(blended.begin(), blended.end(), draw_less_blended);

    // Upload changed instance data once.
    d.multimeshes.for_each([](MultiMesh& mm) {
        if (!mm.dirty) return;
        if (!mm.buffer) glGenBuffers(1, &mm.buffer);
        glBindBuffer(GL_ARRAY_BUFFER, mm.buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mm.data.size() * sizeof(float)),
                     mm.data.empty() ? nullptr : mm.data.data(), GL_DYNAMIC_DRAW);
        mm.dirty = false;
    });

    glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
    glViewport(0, 0, w, h);
    const glm::vec3 bg = srgb_to_linear(d.environment.background_color);
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const DrawItem& item : opaque) d.draw_item(item);
    if (d.environment.sky_material) d.draw_sky();
    for (const DrawItem& item : blended) d.draw_item(item);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CW);
    if (d.hooks[0]) d.hooks[0](w, h);

    // Final pass to the window.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, window_width, window_height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    if (ShaderProgram* p = d.program_variant(1, false)) {
        glUseProgram(p->gl_name());
        Material tone;
        tone.params["exposure"] = d.environment.exposure;
        tone.params["saturation"] = d.environment.adjustments ? d.environment.saturation : 1.0f;
        tone.params["contrast"] = d.environment.adjustments ? d.environment.contrast : 1.0f;
        d.set_material_uniforms(*p, tone);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, d.color_tex);
        if (const ShaderParam* scene = p->find_param("scene"); scene && scene->location >= 0) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(scene->sampler_unit));
            glBindTexture(GL_TEXTURE_2D, d.color_tex);
            glActiveTexture(GL_TEXTURE0);
        }
        d.draw_fullscreen();
    }
    if (d.hooks[1]) d.hooks[1](window_width, window_height);
    run_canvas_overlay(window_width, window_height);  // the 2D interface, over the finished frame
    glUseProgram(0);
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (d.gl_errors == 0) log_warning(str_printf("RenderServer: GL error 0x%04x during the frame", e));
        ++d.gl_errors;
    }
}

const FrameStats& RenderServer::get_stats() const { return impl_->stats; }

std::vector<uint8_t> RenderServer::read_window_pixels(int width, int height) const {
    std::vector<uint8_t> out;
    if (!impl_->ready || width <= 0 || height <= 0) return out;
    std::vector<uint8_t> raw(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    out.resize(raw.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(height - 1 - y) * row], row);
    return out;
}

void RenderServer::wait_idle() const {
    if (impl_->ready) glFinish();
}

unsigned RenderServer::take_gl_error_count() {
    const unsigned n = impl_->gl_errors;
    impl_->gl_errors = 0;
    return n;
}
