// render_server.cpp: bounds, the server's init and shutdown.
#include "engine/render/render_server.h"
#include "engine/render/internal/render_server_impl.h"

// ---------------------------------------------------------------- bounds and mesh data

void RenderBounds::merge(const glm::vec3& p) {
    // The first point replaces both corners, so whatever lo and hi held before cannot stretch the
    // box.
    if (empty) {
        lo = hi = p;
        empty = false;
        return;
    }
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
}

// Two opposite corners are enough to cover an axis-aligned box. An empty one is skipped, as its
// corners mean nothing.
void RenderBounds::merge(const RenderBounds& b) {
    if (b.empty) return;
    merge(b.lo);
    merge(b.hi);
}

// Takes all eight corners, since a rotation can make any of them the extreme one; bits of i choose
// hi or lo, so i = 5 is hi.x, lo.y, hi.z. The result can be looser than the contents: a unit cube
// turned 45 degrees about y becomes about 1.414 wide in x and z. The w component is dropped, so m
// has to be affine.
RenderBounds RenderBounds::transformed(const glm::mat4& m) const {
    RenderBounds out;
    if (empty) return out;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        out.merge(glm::vec3(m * glm::vec4(c, 1.0f)));
    }
    return out;
}

// The margin goes on both sides: a width of 2 grown by 0.5 becomes 3. An empty box stays empty.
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

// ---------------------------------------------------------------- public API

RenderServer::RenderServer() : impl_(std::make_unique<Impl>()) {}

// Counts from 1, and has no lock.
uint64_t RenderServer::next_serial() {
    static uint64_t last = 0;  // main thread only, like every server
    return ++last;
}

// Needs the GL context still current if the server is ready. The active pointer is cleared only
// when it names this server, so another registered one stays.
RenderServer::~RenderServer() {
    shutdown();
    if (g_active_server == this) g_active_server = nullptr;
}

RenderServer* RenderServer::get_active() { return g_active_server; }
void RenderServer::set_active(RenderServer* server) { g_active_server = server; }

bool RenderServer::init(const std::string& resource_root) {
    Impl& d = *impl_;
    // A repeated call succeeds without taking the new root.
    if (d.ready) return true;
    d.root = resource_root;
    pin_gl_drivers();
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // glGetString returns null on an error, hence the check before the search.
    d.parallel_compile = extensions && std::strstr(extensions, "GL_KHR_parallel_shader_compile") != nullptr;
    d.add_program("standard", builtin_shaders::standard);
    d.add_program("final", builtin_shaders::final_pass);
    d.add_program("plain_sky", builtin_shaders::plain_sky);
    // All four go to the driver before the first is asked about.
    d.begin_variant(0, false);
    d.begin_variant(1, false);
    d.begin_variant(0, true);
    d.begin_variant(2, false);
    // Only the plain variants of the first two programs decide success; the other two started
    // above are not asked about here.
    if (!d.program_variant(0, false) || !d.program_variant(1, false)) {
        log_warning("RenderServer: the built-in programs do not compile; nothing will be drawn");
        d.programs.clear();
        d.pending_programs = 0;
        return false;
    }
    const uint8_t white[4] = {255, 255, 255, 255};
    d.white = d.make_texture(1, 1, white, false, TextureRepeat::Repeat, true);
    const uint8_t black[4] = {0, 0, 0, 255};
    d.black = d.make_texture(1, 1, black, false, TextureRepeat::Repeat, true);
    uint8_t checker[8 * 8 * 4];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Squares of 4 texels: x = 5, y = 2 gives 1 + 0, odd, so magenta; x = 5, y = 6 gives 1
            // + 1, even, so dark grey.
            const bool odd = ((x / 4) + (y / 4)) % 2 != 0;
            uint8_t* px = &checker[(y * 8 + x) * 4];
            px[0] = odd ? 255 : 40;
            px[1] = odd ? 0 : 40;
            px[2] = odd ? 255 : 40;
            px[3] = 255;
        }
    d.checker = d.make_texture(8, 8, checker, false, TextureRepeat::Repeat, true);
    d.default_material = material_create_standard();
    // One oversized triangle covers the whole -1..1 square: its long edge runs along x + y = 2,
    // through the corner (1, 1). There is no diagonal seam as with two triangles.
    const float tri[9] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
    glGenVertexArrays(1, &d.fullscreen_vao);
    glGenBuffers(1, &d.fullscreen_vbo);
    glBindVertexArray(d.fullscreen_vao);
    glBindBuffer(GL_ARRAY_BUFFER, d.fullscreen_vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(tri), tri, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this moment, so the buffer must be bound before
    // this call.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glGenBuffers(1, &d.frame_ubo);
    glBindBuffer(GL_UNIFORM_BUFFER, d.frame_ubo);
    // Null data only reserves the storage; its contents are undefined until the first upload,
    // which is why the sent flag is cleared below.
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, frame_block_binding, d.frame_ubo);
    d.frame_uniforms_sent = false;
    Impl::set_attribute_defaults();
    d.globals["ground_shade"] = glm::vec4(0.0f);
    ++d.globals_version;
    d.ready = true;
    // GL can hold several error flags and returns one per call, so setup errors are drained here
    // and not left for a later check.
    while (glGetError() != GL_NO_ERROR) {
    }
    return true;
}

// Does nothing unless init() succeeded, so the destructor may call it again. GL names stored in
// records are deleted before the containers are cleared, as the names would be lost with them.
void RenderServer::shutdown() {
    Impl& d = *impl_;
    if (!d.ready) return;
    serial_ = next_serial();  // every handle given out so far is gone
    // GL only marks a program for deletion while it is in use, so everything is unbound first.
    glUseProgram(0);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    d.meshes.for_each([&](Mesh& m) {
        for (Surface& s : m.surfaces) d.free_surface(s);
    });
    d.textures.for_each([](Texture& t) {
        if (t.name) glDeleteTextures(1, &t.name);
    });
    d.multimeshes.for_each([](MultiMesh& mm) { Impl::free_multimesh_gl(mm); });
    d.meshes.clear();
    d.textures.clear();
    d.multimeshes.clear();
    d.instances.clear();
    d.materials.clear();
    d.programs.clear();
    d.pending_programs = 0;
    d.bound_program = nullptr;
    d.bound_material = nullptr;
    // These lookups must go along with the objects they lead to, or a later init() would be served
    // entries from before.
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
    if (d.frame_ubo) glDeleteBuffers(1, &d.frame_ubo);
    // Zero means not created, which the checks above rely on if the server is started and shut
    // down again.
    d.fbo = d.color_tex = d.depth_rb = d.fullscreen_vao = d.fullscreen_vbo = d.frame_ubo = 0;
    d.target_w = d.target_h = 0;
    d.ready = false;
}

bool RenderServer::is_ready() const { return impl_->ready; }
const std::string& RenderServer::get_resource_root() const { return impl_->root; }

// Root "res" and "textures/x.png" give "res/textures/x.png"; with an empty root the path is
// returned unchanged.
std::string RenderServer::resource_path(std::string_view relative) const {
    if (impl_->root.empty()) return std::string(relative);
    return impl_->root + "/" + std::string(relative);
}

