// render_server_frame.cpp: the frame's submission: the view, culling and sorting, GL state,
// frame uniforms, the draws, the sky and the final pass.
#include "engine/render/render_server.h"
#include "engine/render/internal/render_server_impl.h"

// ---------------------------------------------------------------- Impl: submission

void RenderServer::Impl::ensure_target(int w, int h) {
    // Matching sizes return at once. On a resize the three GL names stay and only their storage is
    // specified again, so code holding color_tex keeps a valid name.
    if (fbo && w == target_w && h == target_h) return;
    if (!fbo) glGenFramebuffers(1, &fbo);
    if (!color_tex) glGenTextures(1, &color_tex);
    if (!depth_rb) glGenRenderbuffers(1, &depth_rb);
    glBindTexture(GL_TEXTURE_2D, color_tex);
    // An sRGB texture is decoded when sampled, so the final pass reads linear colour. The null
    // pointer only reserves storage, and its contents are undefined until the frame clears them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // There is a single level, so the minifying filter must not ask for mipmaps; GL's default
    // filter does and would make the texture incomplete. Linear filtering also smooths the stretch
    // to the window when the render scale is below 1.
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
    // The size is stored even after the warning above, so an incomplete target is reported once
    // per size and not on each frame.
    target_w = w;
    target_h = h;
}

// Brings GL to the state of one draw by comparing it with draw_state. Code that changes these
// settings directly must clear draw_state.known, or later draws skip calls they need.
void RenderServer::Impl::apply_state(const RenderState& st, bool blended, bool mirrored) {
    // Only what differs from the last draw goes to GL: on the web every call is a crossing.
    DrawState& g = draw_state;
    const bool first = !g.known;
    if (first) {  // what another user of the context may have left: sent again when needed
        // Zero is neither GL_FRONT nor GL_BACK, so the next draw that culls has to send its face.
        // Face and blend function need this separate reset because they are sent only while
        // culling or blending is on, which the first draw may not use.
        g.cull_face = 0;
        g.blend_func_known = false;
    }
    g.known = true;
    if (first || st.depth_test != g.depth_test) {
        if (st.depth_test) {
            // GL_LEQUAL lets a fragment at exactly the cleared depth of 1.0 pass, which GL_LESS
            // would reject.
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        g.depth_test = st.depth_test;
    }
    // A blended draw ignores depth_write and writes depth only with force_depth_write. This
    // includes an opaque material that blends just because its instance is partly transparent.
    const bool write = blended ? st.force_depth_write : st.depth_write;
    if (first || write != g.depth_write) {
        glDepthMask(write ? GL_TRUE : GL_FALSE);
        g.depth_write = write;
    }
    const bool cull = st.cull != CullMode::Disabled;
    if (first || cull != g.cull) {
        if (cull) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
        g.cull = cull;
    }
    const GLenum face = st.cull == CullMode::Front ? GL_FRONT : GL_BACK;
    // With culling off the face has no effect, so it is neither sent nor recorded; the cached
    // value stays what GL really holds.
    if (cull && face != g.cull_face) {
        glCullFace(face);
        g.cull_face = face;
    }
    // Our front faces wind clockwise; a mirrored transform turns them around.
    const GLenum front = mirrored ? GL_CCW : GL_CW;
    if (first || front != g.front_face) {
        glFrontFace(front);
        g.front_face = front;
    }
    if (first || blended != g.blend) {
        if (blended) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
        g.blend = blended;
    }
    // Anything but Add counts as Mix. That covers Opaque, which arrives here with blending on when
    // the instance's transparency is above 0.
    const BlendMode mode = st.blend == BlendMode::Add ? BlendMode::Add : BlendMode::Mix;
    if (blended && (!g.blend_func_known || mode != g.blend_mode)) {
        // Add puts source times alpha on top of the colour and leaves the target's alpha alone.
        // Mix accumulates coverage in alpha: 0.5 drawn over 0.5 gives 0.5 + 0.5 * (1 - 0.5) =
        // 0.75.
        if (mode == BlendMode::Add)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        g.blend_mode = mode;
        g.blend_func_known = true;
    }
}

// Builds the whole uniform block from the current view, light and environment, then uploads it
// only if it differs from the last one sent. compute_view must have run first, since view and
// projection are read here.
void RenderServer::Impl::upload_frame_uniforms() {
    // Starting from zeros gives elements not written below, such as the fourth of a sky_rotation
    // column, the same value each time, so they cannot upset the comparison at the end.
    FrameUniforms u{};
    const glm::mat4 vp = projection * view;
    const glm::mat4 inv_vp = glm::inverse(vp);
    const glm::mat4 cam = glm::inverse(view);
    std::memcpy(u.view, glm::value_ptr(view), sizeof(u.view));
    std::memcpy(u.projection, glm::value_ptr(projection), sizeof(u.projection));
    std::memcpy(u.view_projection, glm::value_ptr(vp), sizeof(u.view_projection));
    std::memcpy(u.inv_view_projection, glm::value_ptr(inv_vp), sizeof(u.inv_view_projection));
    const glm::mat3 sky = glm::mat3(glm::rotate(glm::mat4(1.0f), environment.sky_rotation, glm::vec3(0, 1, 0)));
    // The sky turns with its rotation: a direction in the world reads the painted sky turned back.
    const glm::mat3 sky_inv = glm::transpose(sky);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) u.sky_rotation[c * 4 + r] = sky_inv[c][r];
    // The last column of the inverse view is the eye's position in the world, with the camera's
    // view_offset already included.
    const glm::vec3 eye(cam[3]);
    std::memcpy(u.camera_position, glm::value_ptr(eye), sizeof(u.camera_position));
    u.time = static_cast<float>(time);
    // A disabled light still gets a unit direction, pointing up, and a black colour, so it adds
    // nothing without the block needing an extra flag.
    glm::vec3 to_sun(0.0f, 1.0f, 0.0f);
    glm::vec3 sun_color(0.0f);
    if (light.enabled) {
        const float len = glm::length(light.direction);
        // The light's direction is the way it travels, while the block holds the way towards the
        // sun: (0, -2, 0) becomes (0, 1, 0). A zero vector would divide by zero, so it falls back
        // to straight up.
        to_sun = len > 0.0f ? -light.direction / len : glm::vec3(0, 1, 0);
        // Energy scales the colour after conversion to linear; scaling the sRGB value first would
        // not change brightness in proportion.
        sun_color = srgb_to_linear(light.color) * light.energy;
    }
    std::memcpy(u.sun_direction, glm::value_ptr(to_sun), sizeof(u.sun_direction));
    std::memcpy(u.sun_color, glm::value_ptr(sun_color), sizeof(u.sun_color));
    const glm::vec3 ambient = srgb_to_linear(environment.ambient_color) * environment.ambient_energy;
    std::memcpy(u.ambient, glm::value_ptr(ambient), sizeof(u.ambient));
    const glm::vec3 fog = srgb_to_linear(environment.fog_color);
    std::memcpy(u.fog_color, glm::value_ptr(fog), sizeof(u.fog_color));
    // Fog that is switched off is sent as density 0, and a negative density is raised to 0.
    u.fog_density = environment.fog_enabled ? std::max(0.0f, environment.fog_density) : 0.0f;
    // The time is part of the block, so the upload is skipped only if the time matches too, for
    // example while the clock stands still.
    if (frame_uniforms_sent && std::memcmp(&u, &frame_uniforms, sizeof(u)) == 0) return;
    frame_uniforms = u;
    frame_uniforms_sent = true;
    glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(u), &u);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

// Sends the global parameters to a program that has not seen the current version. The program must
// already be in use, because glUniform4fv writes to the current one.
void RenderServer::Impl::set_globals(ShaderProgram& p) {
    if (p.globals_sent == globals_version) return;
    p.globals_sent = globals_version;
    for (const auto& [name, value] : globals) {
        auto it = p.global_locations.find(name);
        // A location of -1 is stored as well, so a global this program does not use costs one
        // lookup and not one per change.
        if (it == p.global_locations.end())
            it = p.global_locations.emplace(name, glGetUniformLocation(p.gl_name(), name.c_str())).first;
        if (it->second >= 0) glUniform4fv(it->second, 1, glm::value_ptr(value));
    }
}

void RenderServer::Impl::bind_unit_texture(int unit, GLuint name) {
    // Unit 0 is left out of the cache because uploads and the canvas bind there without telling
    // it. Units beyond the cached range are simply bound each time.
    if (unit >= 1 && unit < cached_texture_units) {
        if (unit_textures[unit] == name) return;
        unit_textures[unit] = name;
    }
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, name);
    // Marks that the active unit may no longer be 0. Callers run restore_unit once after their
    // last bind, which saves switching back after each texture.
    unit_moved = true;
}

void RenderServer::Impl::restore_unit() {
    // Everything else binds on unit 0 (uploads, the canvas): leave it active.
    if (!unit_moved) return;
    glActiveTexture(GL_TEXTURE0);
    unit_moved = false;
}

// Covers the target with one triangle of three vertices. The caller must have set the program, its
// uniforms and the GL state.
void RenderServer::Impl::draw_fullscreen() {
    glBindVertexArray(fullscreen_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

// Draws one surface, sending only what differs from the draw before. It relies on bound_program
// and bound_material describing GL's real state, so render_frame clears bound_program wherever
// something else may have changed it.
void RenderServer::Impl::draw_item(const DrawItem& item) {
    const Material& mat = *item.material;
    const bool instanced = item.multimesh != nullptr;
    if (mat.kind == MaterialKind::Shader) finish_variant(mat.program_index, false);  // a failure makes it standard
    // mat refers to the live material, so if the finish above failed, its program_index already
    // reads -1 here and program 0 is taken.
    ShaderProgram* p = program_variant(mat.program_index < 0 ? 0 : mat.program_index, instanced);
    const Material* use = &mat;
    if (!p) {  // a shader that failed draws as the default material
        // This also catches an instanced variant that failed while the plain one works: the
        // material stays a shader material, and only its instanced draws use the default.
        p = program_variant(0, instanced);
        use = materials.get(default_material);
        if (!p || !use) return;
    }
    if (p != bound_program) {
        glUseProgram(p->gl_name());
        set_globals(*p);
    }
    // Uniform values belong to a program, so a new program needs them even for the same material.
    // The call also binds textures, which live on units shared between programs.
    if (p != bound_program || use != bound_material) set_material_uniforms(*p, *use);
    bound_program = p;
    bound_material = use;
    // A program keeps its uniforms: send only what this draw changes.
    const glm::mat4& model = item.instance->transform;
    if (p->model_location >= 0 && std::memcmp(&model, &p->sent_model, sizeof(model)) != 0) {
        glUniformMatrix4fv(p->model_location, 1, GL_FALSE, glm::value_ptr(model));
        p->sent_model = model;
    }
    // Fog here and the render state below come from the item's own material, even when the default
    // material supplies the parameters.
    const float fog_on = mat.fog ? 1.0f : 0.0f;
    if (p->fog_location >= 0 && fog_on != p->sent_fog) {
        glUniform1f(p->fog_location, fog_on);
        p->sent_fog = fog_on;
    }
    // Transparency is the opposite of alpha and is limited to 0..1 first: 0.25 gives 0.75, and 3.0
    // gives 0.
    const float alpha = 1.0f - std::clamp(item.instance->transparency, 0.0f, 1.0f);
    if (p->alpha_location >= 0 && std::memcmp(&alpha, &p->sent_alpha, sizeof(alpha)) != 0) {
        glUniform1f(p->alpha_location, alpha);
        p->sent_alpha = alpha;
    }
    // A negative determinant means the transform mirrors, as a scale of (-1, 1, 1) does with -1.
    // Without the turned winding, culling would remove the wrong side.
    const bool mirrored = glm::determinant(glm::mat3(item.instance->transform)) < 0.0f;
    apply_state(mat.state, item.blended, mirrored);

    const Surface& s = *item.surface;
    int draw_instances = 1;
    if (instanced) {
        MultiMesh& mm = *item.multimesh;
        // A negative visible means the full count, and a larger one is cut to it: with a count of
        // 10, -1 draws 10, 4 draws 4 and 25 draws 10.
        draw_instances = mm.visible < 0 ? mm.count : std::min(mm.visible, mm.count);
        glBindVertexArray(instanced_vao(mm, s));
    } else {
        glBindVertexArray(s.vao);
    }
    // An index_type of 0 marks a surface without indices. For indexed ones the null pointer is
    // offset 0 in the index buffer held by the vertex array.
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
    glBindVertexArray(0);
    stats.draw_calls += 1;
    stats.triangles += s.triangles * draw_instances;
}

void RenderServer::Impl::draw_sky() {
    const Material* sky = materials.get(environment.sky_material);
    if (sky && sky->kind == MaterialKind::Shader) finish_variant(sky->program_index, false);
    // Program 2 is the built-in sky. It serves when the handle finds no material or finds one that
    // is not a shader; the finish above may just have turned a failed one into a standard
    // material.
    int index = 2;
    if (sky && sky->kind == MaterialKind::Shader && sky->program_index >= 0) index = sky->program_index;
    ShaderProgram* p = program_variant(index, false);
    if (!p && index != 2) {
        p = program_variant(2, false);
        // The built-in program should not take the failed material's parameters, so it runs on its
        // own defaults.
        sky = nullptr;
    }
    if (!p) return;
    glUseProgram(p->gl_name());
    set_globals(*p);
    // A material without parameters makes set_material_uniforms use the defaults the program
    // declares.
    static const Material empty;
    set_material_uniforms(*p, sky ? *sky : empty);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The sky is tested against depth but does not write it, so blended draws that follow are
    // hidden by opaque surfaces alone.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // The calls above went past apply_state, so its cache no longer matches GL and the next item
    // must send its state in full.
    draw_state.known = false;
    draw_fullscreen();
    stats.draw_calls += 1;
    stats.triangles += 1;
}

void RenderServer::Impl::compute_view(float aspect) {
    // Multiplying on the right applies the offset along the camera's own axes, before the camera
    // is placed in the world.
    glm::mat4 cam = camera.transform * glm::translate(glm::mat4(1.0f), camera.view_offset);
    view = glm::inverse(cam);
    projection = projection_for(aspect);
}

glm::mat4 RenderServer::Impl::projection_for(float aspect) const {
    aspect = aspect > 0.0f ? aspect : 1.0f;
    float fov = glm::radians(std::clamp(camera.fov_degrees, 1.0f, 179.0f));
    // With keep_width the angle is the horizontal one, while glm::perspective wants the vertical.
    // At 90 degrees and aspect 2, tan(45) / 2 = 0.5 gives about 53.1 degrees.
    if (camera.keep_width) fov = 2.0f * std::atan(std::tan(fov * 0.5f) / aspect);
    // The near plane must be above 0 and the far plane beyond it, or the projection divides by
    // zero. A near of 1 with a far of 0.5 yields a far of 1.001.
    const float near_plane = std::max(camera.near_plane, 1e-4f);
    const float far_plane = std::max(camera.far_plane, near_plane * 1.001f);
    return glm::perspective(fov, aspect, near_plane, far_plane);
}

// ---------------------------------------------------------------- public API

// ---- view

void RenderServer::set_camera(const CameraData& camera) { impl_->camera = camera; }
const CameraData& RenderServer::get_camera() const { return impl_->camera; }
void RenderServer::set_light(const DirectionalLightData& light) { impl_->light = light; }
const DirectionalLightData& RenderServer::get_light() const { return impl_->light; }
void RenderServer::set_environment(const EnvironmentData& environment) { impl_->environment = environment; }
const EnvironmentData& RenderServer::get_environment() const { return impl_->environment; }

void RenderServer::set_global_param(std::string_view name, const glm::vec4& value) {
    auto it = impl_->globals.find(name);
    // An unchanged value must not raise the version, since a new version makes each program in use
    // send its full set of globals again.
    if (it != impl_->globals.end() && std::memcmp(&it->second, &value, sizeof(value)) == 0) return;
    impl_->globals[std::string(name)] = value;  // programs pick it up with the next frame
    ++impl_->globals_version;
}

glm::vec4 RenderServer::get_global_param(std::string_view name) const {
    auto it = impl_->globals.find(name);
    return it == impl_->globals.end() ? glm::vec4(0.0f) : it->second;
}

void RenderServer::set_render_scale(float scale) { impl_->render_scale = std::clamp(scale, 0.1f, 1.0f); }
float RenderServer::get_render_scale() const { return impl_->render_scale; }
void RenderServer::set_time(double seconds) { impl_->time = seconds; }

// The size of the last frame that passed render_frame's early checks; a call with an empty window
// leaves it as it was.
glm::ivec2 RenderServer::get_window_size() const { return glm::ivec2(impl_->last_window); }

// Worked out from the camera and not taken from the frame's stored view, so a camera set since the
// last frame counts at once.
glm::mat4 RenderServer::get_view_matrix() const {
    const CameraData& c = impl_->camera;
    return glm::inverse(c.transform * glm::translate(glm::mat4(1.0f), c.view_offset));
}

glm::mat4 RenderServer::get_projection_matrix(float aspect) const { return impl_->projection_for(aspect); }

// Turns a world position into window pixels with the origin at the top left. In an 800 by 600
// window, a point in the centre of the view gives (400, 300).
glm::vec2 RenderServer::unproject_position(const glm::vec3& world, glm::vec2 window_size) const {
    const float aspect = window_size.y > 0.0f ? window_size.x / window_size.y : 1.0f;
    const glm::vec4 clip = get_projection_matrix(aspect) * get_view_matrix() * glm::vec4(world, 1.0f);
    // A w near 0 means the point lies in the plane of the eye and has no projection. The (0, 0)
    // returned is also a valid corner, so callers cannot tell the two apart.
    if (std::abs(clip.w) < 1e-6f) return glm::vec2(0.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * window_size.x, (0.5f - ndc.y * 0.5f) * window_size.y};
}

bool RenderServer::is_position_behind(const glm::vec3& world) const {
    const glm::vec3 p = glm::vec3(get_view_matrix() * glm::vec4(world, 1.0f));
    // The camera looks along -Z, so points in front have negative z. With a near plane of 0.1, z =
    // -0.05 counts as behind and z = -5 does not.
    return p.z > -impl_->camera.near_plane;
}

// ---- frame

void RenderServer::set_overlay_hook(OverlayStage stage, OverlayHook hook) {
    // Each stage holds one hook, so a new one replaces the old. An empty hook switches the stage
    // off, since render_frame tests it before calling.
    impl_->hooks[stage == OverlayStage::BeforeTonemap ? 0 : 1] = std::move(hook);
}

// Runs one whole frame: target and uniforms, gathering and sorting, opaque draws, sky, blended
// draws, the final pass and the overlays. The statistics are cleared before the early return, so a
// skipped frame reports zeros.
void RenderServer::render_frame(int window_width, int window_height) {
    Impl& d = *impl_;
    d.stats = FrameStats{};
    if (!d.ready || window_width <= 0 || window_height <= 0) return;
    ++d.frame;
    d.last_window = glm::vec2(static_cast<float>(window_width), static_cast<float>(window_height));
    // Rounding can reach 0 for tiny windows, so at least one pixel is kept: 3 * 0.1 = 0.3 rounds
    // to 0 and becomes 1.
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(window_width) * d.render_scale)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(window_height) * d.render_scale)));
    d.ensure_target(w, h);
    d.stats.width = w;
    d.stats.height = h;
    d.compute_view(static_cast<float>(w) / static_cast<float>(h));
    d.poll_programs();
    // The binding point is the context's: another server on it may have taken it.
    glBindBufferBase(GL_UNIFORM_BUFFER, frame_block_binding, d.frame_ubo);
    d.upload_frame_uniforms();
    // Hooks, the canvas or other users may have changed GL since the last frame, so neither the
    // cached state nor the cached textures can be relied on.
    d.draw_state.known = false;
    std::fill(std::begin(d.unit_textures), std::end(d.unit_textures), 0u);

    // Gather what the camera can see.
    const glm::mat4 vp = d.projection * d.view;
    glm::vec4 planes[6];
    // glm stores columns, so the transpose makes t[i] row i of the matrix. A point is inside when
    // -w <= x, y, z <= w; planes[0], for example, is w + x >= 0. The planes stay unnormalised
    // because only the sign is used.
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
            // Picks the box corner farthest along the plane's normal. If even that one is outside,
            // the whole box is; a box that crosses the plane is kept.
            const glm::vec3 corner(n.x >= 0 ? b.hi.x : b.lo.x, n.y >= 0 ? b.hi.y : b.lo.y, n.z >= 0 ? b.hi.z : b.lo.z);
            if (glm::dot(n, corner) + p.w < 0.0f) return false;
        }
        return true;
    };
    // The items hold plain pointers to surfaces, materials and instances, so these must stay in
    // place until the last draw below.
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
            // Custom bounds replace the computed ones, which helps when a shader moves vertices
            // beyond the mesh's own box.
            local = inst.custom_bounds.empty ? d.multimesh_bounds(*mm) : inst.custom_bounds;
        } else {
            mesh = d.meshes.get(inst.mesh);
            if (!mesh) return;
            local = inst.custom_bounds.empty ? d.mesh_bounds(*mesh) : inst.custom_bounds;
        }
        // The margin is added after the transform, so it is in world units and does not grow with
        // the instance's scale.
        const RenderBounds world = local.transformed(inst.transform).grown(inst.cull_margin);
        if (!visible(world)) {
            d.stats.instances_culled += 1;
            return;
        }
        // Negated because the camera looks along -Z: a centre 5 units ahead gives 5. The surfaces
        // of one instance share this depth.
        const float depth = -(d.view * glm::vec4(world.center(), 1.0f)).z;
        for (const Surface& s : mesh->surfaces) {
            if (s.element_count == 0) continue;
            // The instance's override comes first, then the surface's own material, then the
            // default one.
            const Material* mat = d.materials.get(inst.material_override);
            if (!mat) mat = d.materials.get(s.material);
            if (!mat) mat = fallback;
            if (!mat) continue;
            const bool is_blended = mat->state.blend != BlendMode::Opaque || inst.transparency > 0.0f;
            DrawItem item{&s, mat, &inst, mm, depth, mat->state.render_priority + inst.sort_offset, is_blended};
            (is_blended ? blended : opaque).push_back(item);
        }
    });
    // Stable sorting keeps items that compare equal in the order they were gathered, so ties are
    // settled the same way each time.
    std::stable_sort(opaque.begin(), opaque.end(), draw_less_opaque);
    std::stable_sort(blended.begin(), blended.end(), draw_less_blended);

    // Upload changed instance data once.
    d.multimeshes.for_each([&d](MultiMesh& mm) {
        if (mm.dirty) d.upload_multimesh(mm);
    });

    glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
    glViewport(0, 0, w, h);
    const glm::vec3 bg = srgb_to_linear(d.environment.background_color);
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    // glClear obeys the depth mask and the scissor test. A mask left off by an earlier draw would
    // keep the old depth, and a scissor would clear only part of the target.
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    d.bound_program = nullptr;
    // Opaque surfaces fill the depth first, so the sky is shaded only where they leave gaps.
    // Blended items come last because they mix with what is already behind them.
    for (const DrawItem& item : opaque) d.draw_item(item);
    if (d.environment.sky_material) d.draw_sky();
    d.bound_program = nullptr;  // the sky used its own program and textures
    for (const DrawItem& item : blended) d.draw_item(item);
    d.bound_program = nullptr;
    // Gives the hook a known state and not whatever the last item left. The hook draws into the
    // scene target, so it receives the scaled size.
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
        // With adjustments off, saturation and contrast are sent as a neutral 1, while exposure
        // applies either way.
        tone.params["saturation"] = d.environment.adjustments ? d.environment.saturation : 1.0f;
        tone.params["contrast"] = d.environment.adjustments ? d.environment.contrast : 1.0f;
        d.set_material_uniforms(*p, tone);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, d.color_tex);
        // Has to follow set_material_uniforms: tone holds no scene texture, so that call put a
        // placeholder on this unit, which is replaced here.
        if (const ShaderParam* scene = p->find_param("scene"); scene && scene->location >= 0) {
            d.bind_unit_texture(scene->sampler_unit, d.color_tex);
            d.restore_unit();
        }
        d.draw_fullscreen();
    }
    if (d.hooks[1]) d.hooks[1](window_width, window_height);
    run_canvas_overlay(window_width, window_height);  // the 2D interface, over the finished frame
    glUseProgram(0);
    // glGetError returns one recorded error per call, so it is read until none is left. Only the
    // first since the counter was last taken is logged, which keeps a repeating error from
    // flooding the log.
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
    // GL returns the bottom row first, while the result starts at the top: with a height of 3,
    // output row 0 comes from raw row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(height - 1 - y) * row], row);
    return out;
}

void RenderServer::wait_idle() const {
    if (impl_->ready) glFinish();
}

unsigned RenderServer::take_gl_error_count() {
    const unsigned n = impl_->gl_errors;
    // Setting the counter back also lets render_frame log the next error again.
    impl_->gl_errors = 0;
    return n;
}

