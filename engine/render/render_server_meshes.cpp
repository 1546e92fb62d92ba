// render_server_meshes.cpp: meshes and their buffers, textures, models, fonts, multimeshes
// and instances.
#include "engine/render/render_server.h"
#include "engine/render/internal/render_server_impl.h"

// ---------------------------------------------------------------- Impl: buffers

// Every texture the server makes: the level 0 texels, its wrap, linear filters and, if asked,
// mipmaps; float texels filter only with an extension, so they take nearest and stay complete.
// Rows of one or two bytes a texel are not 4-byte aligned for odd widths.
TextureHandle RenderServer::Impl::make_texture_of(Texture t, GLenum internal, GLenum format, const void* texels,
                                                  TextureRepeat repeat) {
    // The descriptor t comes in by value with its size and flags filled in; only the GL name is
    // added here, and the finished copy goes into the texture pool, whose handle is returned.
    glGenTextures(1, &t.name);
    glBindTexture(GL_TEXTURE_2D, t.name);
    // Unpack alignment is context state. With the GL default of 4, a one-byte texture 5 texels
    // wide would be read as if each row took 8 bytes, which skews the image and reads past its
    // end.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), t.width, t.height, 0, format,
                 t.floats ? GL_FLOAT : GL_UNSIGNED_BYTE, texels);
    const GLint wrap = repeat == TextureRepeat::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    const GLint filter = t.floats ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // The chain is built from level 0, so this must come after glTexImage2D.
    if (t.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    // A mipmapping min filter is set only when the chain exists; without the lower levels the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : filter);
    return textures.add(t);
}

// With srgb set, the hardware decodes the colour channels to linear on sampling while alpha stays
// as stored; without it all four channels are read as plain fractions of 255.
TextureHandle RenderServer::Impl::make_texture(int w, int h, const uint8_t* rgba, bool mipmaps, TextureRepeat repeat, bool srgb) {
    Texture t;
    t.width = w;
    t.height = h;
    t.srgb = srgb;
    t.mipmaps = mipmaps;
    return make_texture_of(t, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, GL_RGBA, rgba, repeat);
}

// Keeps red and green of a four-channel image and drops the rest, which halves the memory. The
// input must hold at least w * h * 4 bytes, as nothing here checks its size.
TextureHandle RenderServer::Impl::make_texture_rg(int w, int h, const std::vector<uint8_t>& rgba, TextureRepeat repeat) {
    std::vector<uint8_t> rg(static_cast<size_t>(w) * static_cast<size_t>(h) * 2);
    for (size_t i = 0, n = rg.size() / 2; i < n; ++i) {
        // Texel 3, for example, is read from bytes 12 and 13 and written to bytes 6 and 7.
        rg[2 * i] = rgba[4 * i];
        rg[2 * i + 1] = rgba[4 * i + 1];
    }
    Texture t;
    t.width = w;
    t.height = h;
    t.channels = 2;
    // The two channels are sampled as stored, with no sRGB decoding.
    t.srgb = false;
    t.mipmaps = true;
    return make_texture_of(t, GL_RG8, GL_RG, rg.data(), repeat);
}

// One byte a texel, read back through the red channel. Null texels ask for a blank texture.
TextureHandle RenderServer::Impl::make_texture_r8(int w, int h, const uint8_t* texels, TextureRepeat repeat) {
    Texture t;
    t.width = w;
    t.height = h;
    t.channels = 1;
    t.srgb = false;
    // GLES leaves a texture made from null undefined; filtering at a glyph's edge reads its gap.
    std::vector<uint8_t> zeros;
    // The zero buffer is filled only for null input, and it has to outlive the upload call below,
    // so it is declared at function scope.
    if (!texels) zeros.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    return make_texture_of(t, GL_R8, GL_RED, texels ? texels : zeros.data(), repeat);
}

// Four floats a texel, 16 bytes, clamped at the edges. Null texels give a texture of zeros, as in
// make_texture_r8.
TextureHandle RenderServer::Impl::make_texture_rgba32f(int w, int h, const float* texels) {
    Texture t;
    t.width = w;
    t.height = h;
    // This flag makes make_texture_of pass GL_FLOAT and pick nearest filtering, and later makes
    // the byte update calls refuse the texture.
    t.floats = true;
    t.srgb = false;
    std::vector<float> zeros;
    if (!texels) zeros.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0.0f);
    return make_texture_of(t, GL_RGBA32F, GL_RGBA, texels ? texels : zeros.data(), TextureRepeat::Clamp);
}

void RenderServer::Impl::free_surface(Surface& s) {
    if (s.vao) glDeleteVertexArrays(1, &s.vao);
    if (s.vbo) glDeleteBuffers(1, &s.vbo);
    if (s.ibo) glDeleteBuffers(1, &s.ibo);
    // Resetting the whole struct clears the GL names, so a second call deletes nothing, and a
    // later upload_surface on the same slot generates new objects.
    s = Surface{};
}

// Records the surface's vertex format into whichever vertex array is bound, so the caller must
// bind its own first. upload_surface uses it for the plain array and instanced_vao for each
// per-multimesh one.
void RenderServer::Impl::bind_vertex_layout(const Surface& s) {
    using namespace vertex_format;
    // glVertexAttribPointer captures the buffer bound to GL_ARRAY_BUFFER at the time of the call,
    // so this bind has to precede the loop.
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    const auto stride = static_cast<GLsizei>(s.layout.stride);
    for (int c = 0; c < ChannelCount; ++c) {
        // A channel's enum value doubles as its attribute location; shaders have to declare their
        // inputs with the same numbers.
        const auto loc = static_cast<GLuint>(c);
        const Kind kind = s.layout.kind[static_cast<size_t>(c)];
        if (kind == Kind::None) {
            // A disabled attribute reads the context's generic value, which set_attribute_defaults
            // provides.
            glDisableVertexAttribArray(loc);
            continue;
        }
        // With a buffer bound, GL takes this pointer argument as a byte offset into it, hence the
        // cast from an integer.
        const void* at = reinterpret_cast<const void*>(static_cast<size_t>(s.layout.offset[static_cast<size_t>(c)]));
        glEnableVertexAttribArray(loc);
        switch (kind) {
            case Kind::Float3: glVertexAttribPointer(loc, 3, GL_FLOAT, GL_FALSE, stride, at); break;
            // The normalized flag maps the packed signed integers to -1..1; the unsigned bytes
            // below map to 0..1 in the same way.
            case Kind::Int2101010: glVertexAttribPointer(loc, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride, at); break;
            case Kind::Unorm8x4: glVertexAttribPointer(loc, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at); break;
            case Kind::Half2: glVertexAttribPointer(loc, 2, GL_HALF_FLOAT, GL_FALSE, stride, at); break;
            case Kind::Half4: glVertexAttribPointer(loc, 4, GL_HALF_FLOAT, GL_FALSE, stride, at); break;
            case Kind::None: break;
        }
    }
    // The element buffer binding is part of the vertex array's state, so binding it here lets a
    // draw get its indices from the vertex array alone.
    if (s.ibo) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
}

// Generic attribute values belong to the context, not to a vertex array, so one call serves all
// arrays until some code changes the values.
void RenderServer::Impl::set_attribute_defaults() {
    using namespace vertex_format;
    // The loop starts at Normal, so channels before it get no default and have to come from the
    // vertex buffer.
    for (int c = Normal; c < ChannelCount; ++c) {
        const glm::vec4 v = default_value(static_cast<Channel>(c));
        glVertexAttrib4f(static_cast<GLuint>(c), v.x, v.y, v.z, v.w);
    }
    // An instance without its own transform sits at identity, white, with zero custom.
    glVertexAttrib4f(instance_first_location + 0, 1, 0, 0, 0);
    // Offsets 0 to 2 are the three rows of the instance matrix, 3 the colour and 4 the custom
    // value. instanced_vao steps through the locations in the same order, so the two must change
    // together.
    glVertexAttrib4f(instance_first_location + 1, 0, 1, 0, 0);
    glVertexAttrib4f(instance_first_location + 2, 0, 0, 1, 0);
    glVertexAttrib4f(instance_first_location + 3, 1, 1, 1, 1);
    glVertexAttrib4f(instance_first_location + 4, 0, 0, 0, 0);
}

// Fills a new surface or refills an old one: GL names that exist are reused, and everything
// derived from the data is set again. The material is not touched, so it survives a re-upload.
void RenderServer::Impl::upload_surface(Surface& s, const MeshData& d) {
    const size_t n = d.positions.size();
    // Indices that point past the vertices would read out of bounds on some drivers.
    bool indices_ok = true;
    // The whole index list is checked before any of it reaches GL; one bad index rejects the
    // surface, not just its triangle.
    for (uint32_t idx : d.indices)
        if (idx >= n) indices_ok = false;
    if (!indices_ok) log_warning("RenderServer: mesh indices point past its vertices; surface left empty");
    const bool usable = n > 0 && indices_ok;
    s.layout = vertex_format::layout_for(d);
    // Each upload takes a fresh serial. Multimeshes key their vertex arrays by it, so arrays built
    // for the previous contents stop matching and instanced_vao replaces them.
    s.serial = ++next_surface_serial;
    const std::vector<uint8_t> v = vertex_format::pack(d, s.layout);
    if (!s.vao) glGenVertexArrays(1, &s.vao);
    if (!s.vbo) glGenBuffers(1, &s.vbo);
    // The surface's own vertex array must be bound before the element buffer is, since that
    // binding is stored in whichever array is current.
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size()), v.empty() ? nullptr : v.data(), GL_STATIC_DRAW);
    // Zero means the surface has no indices and is drawn straight from its vertices; the element
    // count then starts as the vertex count.
    s.index_type = 0;
    // Unusable data ends with a count of zero, so there is nothing to draw although the GL objects
    // exist.
    s.element_count = usable ? static_cast<int>(n) : 0;
    if (usable && !d.indices.empty()) {
        if (!s.ibo) glGenBuffers(1, &s.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
        // With 65536 vertices the highest index is 65535, which still fits 16 bits; one vertex
        // more needs 32. The narrow form halves the index memory.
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
    bind_vertex_layout(s);
    // Surfaces are triangle lists, so a trailing partial triangle is cut: 7 elements become 6,
    // which is 2 triangles.
    s.element_count -= s.element_count % 3;
    s.triangles = s.element_count / 3;
    // Unbinding keeps later element buffer binds elsewhere from being recorded into this surface's
    // array.
    glBindVertexArray(0);
    s.bounds = usable ? d.bounds() : RenderBounds{};
}

// The vertex arrays go along with the buffer because their instance attributes point into it. The
// cleared list and zeroed name make a repeat call do nothing.
void RenderServer::Impl::free_multimesh_gl(MultiMesh& mm) {
    for (MultiMesh::Vao& v : mm.vaos) glDeleteVertexArrays(1, &v.name);
    mm.vaos.clear();
    if (mm.buffer) glDeleteBuffers(1, &mm.buffer);
    mm.buffer = 0;
}

// Packs the instance channels that hold data into one buffer. Bit c of the mask stands for channel
// c, and floats is the size of one instance: a 12-float transform with a 4-float colour gives 16
// floats, or 64 bytes.
void RenderServer::Impl::upload_multimesh(MultiMesh& mm) {
    unsigned present = 0;
    size_t floats = 0;
    for (int c = 0; c < InstanceChannelCount; ++c)
        if (!mm.channels[c].empty()) {
            present |= 1u << c;
            floats += static_cast<size_t>(instance_channel_floats[c]);
        }
    if (present != mm.uploaded) {  // another set of channels: the vertex arrays point wrong
        for (MultiMesh::Vao& v : mm.vaos) glDeleteVertexArrays(1, &v.name);
        mm.vaos.clear();
        // The mask is kept because instanced_vao derives its stride and offsets from it; it must
        // describe what the buffer holds.
        mm.uploaded = present;
    }
    if (!mm.buffer) glGenBuffers(1, &mm.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, mm.buffer);
    const size_t count = static_cast<size_t>(mm.count);
    const float* data = nullptr;
    std::vector<float> interleaved;
    // With no channel in use or no instances, data stays null and the buffer is given zero size;
    // every instance then reads the generic defaults.
    if (present == 0 || count == 0) {
    } else if ((present & (present - 1)) == 0) {  // one channel: its array as it is
        for (const std::vector<float>& ch : mm.channels)
            if (!ch.empty()) data = ch.data();
    } else {
        // Each instance's channels lie side by side in ascending channel order, the order
        // instanced_vao assumes when it adds up its offsets.
        interleaved.resize(count * floats);
        for (size_t i = 0; i < count; ++i) {
            float* o = &interleaved[i * floats];
            for (int c = 0; c < InstanceChannelCount; ++c) {
                if (mm.channels[c].empty()) continue;
                const size_t k = static_cast<size_t>(instance_channel_floats[c]);
                // Channel c keeps k floats per instance, so instance i starts at i * k there, but
                // at i * floats in the interleaved array.
                std::memcpy(o, &mm.channels[c][i * k], k * sizeof(float));
                o += k;
            }
        }
        data = interleaved.data();
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data ? count * floats * sizeof(float) : 0), data,
                 GL_DYNAMIC_DRAW);
    mm.dirty = false;
}

// Returns the vertex array that joins one surface's vertices with this multimesh's instance
// buffer, building it on first use. upload_multimesh has to run first, since the mask and buffer
// name are read from mm. A newly built array is left bound; a cached one is returned without
// binding it.
GLuint RenderServer::Impl::instanced_vao(MultiMesh& mm, const Surface& s) {
    for (const MultiMesh::Vao& v : mm.vaos)
        if (v.surface == s.serial) return v.name;
    // Drop the arrays of surfaces the mesh no longer has (re-uploaded or another mesh).
    const Mesh* mesh = meshes.get(mm.mesh);
    // Pruning happens only on a miss, so the usual lookup stays a short scan. The predicate also
    // deletes the GL object of each entry it rejects, since erasing the entry alone would leak it.
    mm.vaos.erase(std::remove_if(mm.vaos.begin(), mm.vaos.end(),
                                 [&](const MultiMesh::Vao& v) {
                                     const bool kept = mesh && std::any_of(mesh->surfaces.begin(), mesh->surfaces.end(),
                                                                           [&](const Surface& o) {
                                                                               return o.serial == v.surface;
                                                                           });
                                     if (!kept) glDeleteVertexArrays(1, &v.name);
                                     return !kept;
                                 }),
                  mm.vaos.end());
    MultiMesh::Vao v;
    v.surface = s.serial;
    glGenVertexArrays(1, &v.name);
    glBindVertexArray(v.name);
    // This binds the surface's vertex buffer, so the instance buffer can be bound only afterwards;
    // otherwise the instance attributes below would point into the mesh's vertices.
    bind_vertex_layout(s);
    GLsizei stride = 0;
    // The stride counts only uploaded channels: transform and colour together give 48 + 16 = 64
    // bytes.
    for (int c = 0; c < InstanceChannelCount; ++c)
        if (mm.uploaded & (1u << c)) stride += instance_channel_floats[c] * static_cast<GLsizei>(sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, mm.buffer);
    size_t offset = 0;
    GLuint loc = instance_first_location;
    for (int c = 0; c < InstanceChannelCount; ++c) {
        const int vec4s = instance_channel_floats[c] / 4;
        // The location advances for absent channels too, but the offset does not. With colour as
        // the only channel, the first three locations are skipped and colour sits at location
        // offset 3, byte offset 0.
        for (int k = 0; k < vec4s; ++k, ++loc) {
            if (!(mm.uploaded & (1u << c))) continue;  // the generic default stands in
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
            // A divisor of 1 steps the attribute once per instance instead of once per vertex.
            glVertexAttribDivisor(loc, 1);
            offset += 4 * sizeof(float);
        }
    }
    mm.vaos.push_back(v);
    return v.name;
}

// Custom bounds win whenever they are not empty, so setting empty bounds returns the mesh to the
// union of its surfaces.
RenderBounds RenderServer::Impl::mesh_bounds(const Mesh& m) const {
    if (!m.custom_bounds.empty) return m.custom_bounds;
    RenderBounds b;
    for (const Surface& s : m.surfaces) b.merge(s.bounds);
    return b;
}

// Computes the box round the visible instances and caches it until bounds_dirty is set. Custom
// bounds are tested before the cache, so changing them needs no dirty flag.
RenderBounds RenderServer::Impl::multimesh_bounds(MultiMesh& mm) {
    if (!mm.custom_bounds.empty) return mm.custom_bounds;
    if (!mm.bounds_dirty) return mm.bounds;
    mm.bounds = RenderBounds{};
    const Mesh* mesh = meshes.get(mm.mesh);
    if (mesh) {
        const RenderBounds local = mesh_bounds(*mesh);
        // A negative visible count means all instances, and a larger one is cut to the allocated
        // count: visible 50 of 20 gives 20.
        const int n = mm.visible < 0 ? mm.count : std::min(mm.visible, mm.count);
        const std::vector<float>& rows = mm.channels[InstanceTransform];
        if (rows.empty() && n > 0) mm.bounds = local;  // every instance at identity
        for (int i = 0; i < n && !rows.empty(); ++i) {
            const float* r = &rows[static_cast<size_t>(i) * 12];
            // Instances are stored as three rows of four floats while glm takes columns, so every
            // fourth float makes one column. The translation comes from r[3], r[7] and r[11], and
            // the last row is restored as 0 0 0 1.
            const glm::mat4 m(r[0], r[4], r[8], 0, r[1], r[5], r[9], 0, r[2], r[6], r[10], 0, r[3], r[7], r[11], 1);
            mm.bounds.merge(local.transformed(m));
        }
    }
    mm.bounds_dirty = false;
    return mm.bounds;
}

// ---------------------------------------------------------------- public API

// ---- meshes

MeshHandle RenderServer::mesh_create() { return impl_->meshes.add(Mesh{}); }

void RenderServer::mesh_free(MeshHandle mesh) {
    Mesh* m = impl_->meshes.get(mesh);
    // Shared meshes come from the primitive cache and may be held by several callers, so one of
    // them cannot free it for the rest.
    if (!m || m->shared) return;
    for (Surface& s : m->surfaces) impl_->free_surface(s);
    impl_->meshes.remove(mesh);
}

int RenderServer::mesh_add_surface(MeshHandle mesh, const MeshData& data, MaterialHandle material) {
    Mesh* m = impl_->meshes.get(mesh);
    if (!m || !impl_->ready) return -1;
    m->surfaces.emplace_back();
    // The slot is added before the upload, so data that upload_surface rejects still takes an
    // index and leaves an empty surface there.
    impl_->upload_surface(m->surfaces.back(), data);
    m->surfaces.back().material = material;
    return static_cast<int>(m->surfaces.size() - 1);
}

void RenderServer::mesh_set_surface(MeshHandle mesh, int index, const MeshData& data) {
    Mesh* m = impl_->meshes.get(mesh);
    if (!m || !impl_->ready) return;
    // An index outside the list, negative ones included, appends instead: index 7 on a mesh of two
    // surfaces creates surface 2. An index in range keeps its material.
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
    // An empty handle stands both for an unknown mesh or index and for a surface with no material
    // set.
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

// Equal descriptions share one mesh, built on the first request and looked up by key afterwards.
MeshHandle RenderServer::primitive_mesh(const PrimitiveDesc& desc) {
    const uint64_t key = primitive_key(desc);
    auto it = impl_->primitive_cache.find(key);
    // The cached handle is also resolved, so an entry whose mesh no longer exists is rebuilt and
    // overwritten.
    if (it != impl_->primitive_cache.end() && impl_->meshes.get(it->second)) return it->second;
    const MeshHandle mesh = mesh_create();
    mesh_add_surface(mesh, build_primitive(desc));
    // From here on mesh_free and mesh_clear leave the mesh alone.
    impl_->meshes.get(mesh)->shared = true;
    impl_->primitive_cache[key] = mesh;
    return mesh;
}

int RenderServer::get_primitive_cache_size() const { return static_cast<int>(impl_->primitive_cache.size()); }

// ---- textures

TextureHandle RenderServer::texture_load(std::string_view path, TextureRepeat repeat) {
    return load_texture_(path, repeat, false);
}

TextureHandle RenderServer::texture_load_rg(std::string_view path, TextureRepeat repeat) {
    return load_texture_(path, repeat, true);
}

TextureHandle RenderServer::load_texture_(std::string_view path, TextureRepeat repeat, bool rg) {
    Impl& d = *impl_;
    // Wrap mode and channel count are fixed when the GL texture is made, so they are part of the
    // key: "a.png" repeated is "a.png#r", and its clamped two-channel form is "a.png#gc".
    // texture_exists lists the same suffixes.
    const std::string key = std::string(path) + (rg ? "#g" : "#") + (repeat == TextureRepeat::Repeat ? "r" : "c");
    auto it = d.texture_cache.find(key);
    // An entry with an empty handle records a load that gave no texture; it answers with the
    // checker and does not read the file or warn again.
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
        else if (d.ready && rg)
            handle = d.make_texture_rg(image.width, image.height, image.rgba, repeat);
        else if (d.ready)
            handle = d.make_texture(image.width, image.height, image.rgba.data(), true, repeat, true);
    }
    // Every outcome is stored, failures included. The empty handle is cached rather than the
    // checker, so texture_exists can tell the two apart.
    d.texture_cache[key] = {handle};
    return handle ? handle : d.checker;
}

bool RenderServer::texture_exists(std::string_view path) {
    Impl& d = *impl_;
    // A path already requested is answered from its first cached variant, without touching the
    // file.
    for (const char* suffix : {"#r", "#c", "#gr", "#gc"}) {
        auto it = d.texture_cache.find(std::string(path) + suffix);
        if (it != d.texture_cache.end()) return it->second.handle.is_valid();
    }
    if (!is_safe_resource_path(path)) return false;
    std::vector<uint8_t> bytes;
    // For a path not yet requested this shows only that the file can be read, not that it decodes;
    // the bytes are dropped and nothing is cached.
    return d.read_resource(path, &bytes);
}

TextureHandle RenderServer::texture_create_rgba8(int width, int height, const uint8_t* rgba, bool mipmaps,
                                                 TextureRepeat repeat, bool srgb) {
    // Bad sizes are refused before any GL call; callers get an empty handle, not the checker.
    if (!impl_->ready || width <= 0 || height <= 0) return {};
    return impl_->make_texture(width, height, rgba, mipmaps, repeat, srgb);
}

TextureHandle RenderServer::texture_create_r8(int width, int height, const uint8_t* texels, TextureRepeat repeat) {
    if (!impl_->ready || width <= 0 || height <= 0) return {};
    return impl_->make_texture_r8(width, height, texels, repeat);
}

TextureHandle RenderServer::texture_create_rgba32f(int width, int height, const float* texels) {
    if (!impl_->ready || width <= 0 || height <= 0) return {};
    return impl_->make_texture_rgba32f(width, height, texels);
}

namespace {

// Byte updates of a float texture would be a GL error: refused with a warning.
bool takes_bytes(const Texture& t) {
    if (!t.floats) return true;
    log_warning("RenderServer: texture update of bytes for a float texture ignored");
    return false;
}

}  // namespace

void RenderServer::texture_update_rect(TextureHandle texture, int x, int y, int width, int height,
                                       const uint8_t* texels) {
    Texture* t = impl_->textures.get(texture);
    if (!t || !texels || width <= 0 || height <= 0 || !takes_bytes(*t)) return;
    // A rectangle that sticks out is refused whole, not clipped: 16 texels at x 250 would end at
    // 266, past a 256-wide texture.
    if (x < 0 || y < 0 || x + width > t->width || y + height > t->height) {
        log_warning(str_printf("RenderServer: texture update of %dx%d at %d,%d outside a %dx%d texture ignored", width,
                               height, x, y, t->width, t->height));
        return;
    }
    glBindTexture(GL_TEXTURE_2D, t->name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The texels must be tightly packed in the texture's own channel count, since nothing converts
    // them.
    const GLenum format = t->channels == 1 ? GL_RED : t->channels == 2 ? GL_RG : GL_RGBA;
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, format, GL_UNSIGNED_BYTE, texels);
    // The lower levels still hold the old image until they are rebuilt from level 0.
    if (t->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
}

void RenderServer::texture_update_rgba8(TextureHandle texture, const uint8_t* rgba, size_t byte_count) {
    Texture* t = impl_->textures.get(texture);
    if (!t || !rgba || !takes_bytes(*t)) return;
    const size_t want = static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4;
    if (t->channels != 4) {
        log_warning("RenderServer: texture update of RGBA texels for a one-channel texture ignored");
        return;
    }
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
        // Clearing the flag makes the switch lasting: later calls, texture_update_rect included,
        // stop rebuilding the chain that is no longer sampled.
        t->mipmaps = false;
    }
}

// Uploads a band of rows out of a complete image: rgba points at row 0 and byte_count covers the
// whole texture, even when few rows change.
void RenderServer::texture_update_rgba8_rows(TextureHandle texture, const uint8_t* rgba, size_t byte_count,
                                             int first_row, int row_count) {
    Texture* t = impl_->textures.get(texture);
    if (!t || !rgba || !takes_bytes(*t)) return;
    const size_t want = static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4;
    if (byte_count != want) {
        log_warning(str_printf("RenderServer: texture update of %zu bytes for a %dx%d texture ignored", byte_count,
                               t->width, t->height));
        return;
    }
    const int first = std::max(first_row, 0);
    // The sum is taken in 64 bits so a huge row count cannot overflow. Both ends are clipped:
    // first row -2 with 5 rows uploads rows 0 to 2, and row 90 with 20 rows in a texture 100 high
    // uploads 10.
    const int end = static_cast<int>(std::min<int64_t>(int64_t{first_row} + std::max(row_count, 0), t->height));
    if (end <= first) return;
    glBindTexture(GL_TEXTURE_2D, t->name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, t->width, end - first, GL_RGBA, GL_UNSIGNED_BYTE,
                    rgba + static_cast<size_t>(first) * static_cast<size_t>(t->width) * 4);
    if (t->mipmaps) {
        // Only level 0 was refreshed, so sampling leaves the lower levels, as in
        // texture_update_rgba8.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        t->mipmaps = false;
    }
}

// Bakes colour stops into a strip one texel high, or into a square when radial. The stops must be
// sorted by offset, as the search takes the first one at or past t.
TextureHandle RenderServer::texture_create_gradient(const std::vector<GradientStop>& stops, int width, bool radial) {
    width = std::clamp(width, 1, 4096);
    const int height = radial ? width : 1;
    std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const auto sample = [&](float t) {
        if (stops.empty()) return glm::vec4(1.0f);
        // Before the first stop its colour holds, and after the last stop the last colour does; an
        // empty list gives white.
        if (t <= stops.front().offset) return stops.front().color;
        for (size_t i = 1; i < stops.size(); ++i)
            if (t <= stops[i].offset) {
                const float span = stops[i].offset - stops[i - 1].offset;
                // Between stops at 0.2 and 0.6, t = 0.3 gives f = 0.25. Two stops at one offset
                // make a hard edge: t at that offset takes the first, anything past it blends on
                // from the second.
                const float f = span > 0.0f ? (t - stops[i - 1].offset) / span : 1.0f;
                return glm::mix(stops[i - 1].color, stops[i].color, f);
            }
        return stops.back().color;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float t;
            if (radial) {
                // Texels are sampled at their centres, then shifted so the middle of the square is
                // the origin. In a 4 by 4 gradient the corner texel lies at (-0.375, -0.375),
                // giving t of about 1.06, which is clamped to 1 below.
                const glm::vec2 p((static_cast<float>(x) + 0.5f) / static_cast<float>(width) - 0.5f,
                                  (static_cast<float>(y) + 0.5f) / static_cast<float>(height) - 0.5f);
                t = glm::length(p) / 0.5f;  // 0 at the centre, 1 at the edge midpoint
            } else {
                t = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            }
            const glm::vec4 c = glm::clamp(sample(std::clamp(t, 0.0f, 1.0f)), 0.0f, 1.0f);
            uint8_t* o = &px[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            // Rounding to nearest turns 0.5 into 128; a plain cast would give 127.
            for (int k = 0; k < 4; ++k) o[k] = static_cast<uint8_t>(std::lround(c[k] * 255.0f));
        }
    return texture_create_rgba8(width, height, px.data(), false, TextureRepeat::Clamp, true);
}

void RenderServer::texture_free(TextureHandle texture) {
    // The built-in textures are handed out by other calls, the checker for every failed load, so a
    // caller releasing what it received must not destroy them.
    if (texture == impl_->white || texture == impl_->black || texture == impl_->checker) return;
    Texture* t = impl_->textures.get(texture);
    if (!t) return;
    glDeleteTextures(1, &t->name);
    impl_->textures.remove(texture);
    // Cached paths that point at the texture are emptied, so the cache does not keep a handle
    // whose texture is gone.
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
    // Zero is GL's name for no texture, so an unknown handle can be bound without error.
    return t ? t->name : 0;
}

// ---- models

const RenderServer::LoadedModel& RenderServer::model_load(std::string_view path) {
    Impl& d = *impl_;
    // Models are cached by path whether or not they load; a file that cannot be read is stored
    // without meshes, and its warning is given once.
    const std::string key(path);
    auto it = d.models.find(key);
    if (it != d.models.end()) return *it->second;
    // The model lives behind a unique_ptr, so references returned earlier stay valid when the map
    // grows.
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
            // Every surface gets a material of its own, built from the file's colour, roughness,
            // sidedness and blending.
            StandardMaterialDesc mat;
            mat.albedo = s.base_color;
            mat.vertex_color_as_albedo = s.has_vertex_colors;
            mat.roughness = s.roughness;
            if (s.double_sided) mat.state.cull = CullMode::Disabled;
            if (s.blend) mat.state.blend = BlendMode::Mix;
            mesh_add_surface(handle, s.data, material_create_standard(mat));
        }
        // Handles are added in file order, so meshes[i] belongs to data.meshes[i].
        model->meshes.push_back(handle);
    }
    // The reference is taken before the move; moving the pointer into the map does not move the
    // model itself.
    const LoadedModel& out = *model;
    d.models[key] = std::move(model);
    return out;
}

// ---- fonts

SdfFont* RenderServer::get_font(std::string_view path) {
    Impl& d = *impl_;
    const std::string key(path);
    auto it = d.fonts.find(key);
    // A null entry means an earlier attempt failed, and it is returned without another try.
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
    // The cache owns the font and callers get a plain pointer that they must not delete.
    d.fonts[key] = std::move(font);
    return raw;
}

// ---- multimeshes

MultiMeshHandle RenderServer::multimesh_create() { return impl_->multimeshes.add(MultiMesh{}); }

void RenderServer::multimesh_free(MultiMeshHandle multimesh) {
    MultiMesh* mm = impl_->multimeshes.get(multimesh);
    if (!mm) return;
    // The GL objects are released while mm is still valid, before its slot is removed from the
    // pool.
    Impl::free_multimesh_gl(*mm);
    impl_->multimeshes.remove(multimesh);
}

void RenderServer::multimesh_set_mesh(MultiMeshHandle multimesh, MeshHandle mesh) {
    if (MultiMesh* mm = impl_->multimeshes.get(multimesh)) {
        // Only the bounds depend on the mesh here; vertex arrays of the old mesh are dropped by
        // instanced_vao when it next misses.
        mm->mesh = mesh;
        mm->bounds_dirty = true;
    }
}

void RenderServer::multimesh_allocate(MultiMeshHandle multimesh, int count) {
    MultiMesh* mm = impl_->multimeshes.get(multimesh);
    if (!mm) return;
    // Allocation discards all instance values, even when the count stays the same, and leaves the
    // visible count as it was.
    mm->count = std::max(0, count);
    for (std::vector<float>& ch : mm->channels) ch.clear();  // every instance back to its defaults
    mm->dirty = mm->bounds_dirty = true;
}

int RenderServer::multimesh_get_count(MultiMeshHandle multimesh) const {
    const MultiMesh* mm = impl_->multimeshes.get(multimesh);
    return mm ? mm->count : 0;
}

namespace {

// Instance `index`'s floats of one channel, the channel made (all defaults) on its first
// value off the default; null when the value is the default and the channel is not kept.
float* instance_slot(MultiMesh& mm, int index, InstanceChannel c, const float* value, const float* fallback) {
    const size_t k = static_cast<size_t>(instance_channel_floats[c]);
    std::vector<float>& ch = mm.channels[c];
    if (ch.empty()) {
        // The comparison is bitwise, so -0.0 counts as different from 0.0 and creates the channel.
        if (std::memcmp(value, fallback, k * sizeof(float)) == 0) return nullptr;
        // The channel is made for all instances at once, each filled with the fallback, so those
        // never set keep their default look. With 1000 instances the first tint allocates 4000
        // floats.
        ch.resize(static_cast<size_t>(mm.count) * k);
        for (size_t i = 0; i < static_cast<size_t>(mm.count); ++i) std::memcpy(&ch[i * k], fallback, k * sizeof(float));
    }
    return &ch[static_cast<size_t>(index) * k];
}

// Three rows of four, the layout that set_instance_transform writes and set_attribute_defaults
// mirrors for multimeshes with no transform channel.
constexpr float identity_rows[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
constexpr float white[4] = {1, 1, 1, 1};
constexpr float zeros[4] = {0, 0, 0, 0};

}  // namespace

void RenderServer::multimesh_set_instance(MultiMeshHandle multimesh, int index, const glm::mat4& transform,
                                          const glm::vec4& color, const glm::vec4& custom) {
    // Each setter checks the handle and index itself, and a channel left at its default stays
    // unallocated.
    multimesh_set_instance_transform(multimesh, index, transform);
    multimesh_set_instance_color(multimesh, index, color);
    multimesh_set_instance_custom(multimesh, index, custom);
}

void RenderServer::multimesh_set_instance_transform(MultiMeshHandle multimesh, int index, const glm::mat4& m) {
    MultiMesh* mm = impl_->multimeshes.get(multimesh);
    if (!mm || index < 0 || index >= mm->count) return;
    float rows[12];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) rows[row * 4 + col] = m[col][row];
    float* r = instance_slot(*mm, index, InstanceTransform, rows, identity_rows);
    // Null means the value equals the default and the channel does not exist, so nothing changed
    // and no upload is needed.
    if (!r) return;
    std::memcpy(r, rows, sizeof(rows));
    mm->dirty = mm->bounds_dirty = true;
}

void RenderServer::multimesh_set_instance_color(MultiMeshHandle multimesh, int index, const glm::vec4& color) {
    MultiMesh* mm = impl_->multimeshes.get(multimesh);
    if (!mm || index < 0 || index >= mm->count) return;
    float* r = instance_slot(*mm, index, InstanceColor, &color[0], white);
    if (!r) return;
    std::memcpy(r, &color[0], 4 * sizeof(float));
    // Colour moves nothing, so the buffer is marked for upload but the cached bounds stay valid.
    mm->dirty = true;
}

void RenderServer::multimesh_set_instance_custom(MultiMeshHandle multimesh, int index, const glm::vec4& custom) {
    MultiMesh* mm = impl_->multimeshes.get(multimesh);
    if (!mm || index < 0 || index >= mm->count) return;
    float* r = instance_slot(*mm, index, InstanceCustom, &custom[0], zeros);
    if (!r) return;
    std::memcpy(r, &custom[0], 4 * sizeof(float));
    mm->dirty = true;
}

void RenderServer::multimesh_set_visible_count(MultiMeshHandle multimesh, int count) {
    if (MultiMesh* mm = impl_->multimeshes.get(multimesh)) {
        // Any negative count is stored as -1, meaning all. The value is not clamped to the
        // allocation here; multimesh_bounds does that when it reads it.
        mm->visible = count < 0 ? -1 : count;
        // Only visible instances count towards the bounds, so they are recomputed, while the
        // buffer's contents stay as they are.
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
        // An instance refers to a mesh or a multimesh, not both: setting one clears the other,
        // here and in instance_set_multimesh.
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
    // A negative margin would shrink the bounds, so it is raised to zero.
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

