// render_server_materials.cpp: programs (built in and from files) and materials.
#include "engine/render/render_server.h"
#include "engine/render/internal/render_server_impl.h"

// ---------------------------------------------------------------- Impl: programs and uniforms

int RenderServer::Impl::add_program(const std::string& label, const std::string& source) {
    // Only parses the source; compiling waits for begin_variant. The returned index is what
    // materials keep as program_index, so entries must not be moved or removed.
    ProgramSource p;
    p.label = label;
    p.parsed = parse_shader_source(source);
    programs.push_back(std::move(p));
    return static_cast<int>(programs.size() - 1);
}

namespace {

// The same value of the same type, bit for bit (so -0 and NaN are sent as they come).
bool same_value(const ShaderParamValue& a, const ShaderParamValue& b) {
    // Also protects the std::get below, which throws if the two variants hold different types.
    if (a.index() != b.index()) return false;
    return std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            return std::memcmp(&x, &std::get<T>(b), sizeof(T)) == 0;
        },
        a);
}

}  // namespace

// Starts compiling one variant without waiting for the result. An existing slot or an earlier
// failure makes it do nothing, so callers may repeat it freely and a broken shader is not compiled
// again.
void RenderServer::Impl::begin_variant(int index, bool instanced) {
    if (index < 0 || index >= static_cast<int>(programs.size())) return;
    ProgramSource& src = programs[static_cast<size_t>(index)];
    std::unique_ptr<ShaderProgram>& slot = instanced ? src.instanced : src.plain;
    if (slot || (instanced ? src.failed_instanced : src.failed_plain)) return;
    slot = std::make_unique<ShaderProgram>();
    // Both variants share one source; the INSTANCED define is what tells them apart.
    slot->begin(builtin_shaders::prelude, src.parsed, instanced ? "#define INSTANCED\n" : "");
    ++pending_programs;
}

// Settles a variant that was begun and tells whether it can be used. It does not start one: a slot
// that was never begun gives false without being marked as failed.
bool RenderServer::Impl::finish_variant(int index, bool instanced) {
    if (index < 0 || index >= static_cast<int>(programs.size())) return false;
    ProgramSource& src = programs[static_cast<size_t>(index)];
    std::unique_ptr<ShaderProgram>& slot = instanced ? src.instanced : src.plain;
    if (!slot) return false;
    if (!slot->is_pending()) return slot->is_valid();
    // Reached once per begun variant, because a settled one returns above. That keeps the counter
    // in balance with begin_variant.
    --pending_programs;
    bound_program = nullptr;  // finishing sets the sampler units through glUseProgram
    std::string error;
    if (slot->finish(&error)) return true;
    log_warning(str_printf("RenderServer: shader '%s' does not compile (%s)", src.label.c_str(), error.c_str()));
    // The empty slot together with the flag means failed for good: begin_variant refuses it and
    // later calls here return false.
    slot.reset();
    (instanced ? src.failed_instanced : src.failed_plain) = true;
    // Programs 0 to 2 are the built-in ones and have no file to fall back from. A failed instanced
    // variant leaves its materials alone, since their plain draws may still work.
    if (!instanced && index > 2) fall_back_to_standard(index);
    return false;
}

void RenderServer::Impl::fall_back_to_standard(int index) {
    // Every material of a file whose program failed draws as the default standard one, with
    // the state, fog and parameters its owner set kept (what creation did when it compiled
    // there and then).
    for (auto& [path, at] : program_by_path)
        if (at == index) at = -1;
    materials.for_each([&](Material& m) {
        if (m.kind != MaterialKind::Shader || m.program_index != index) return;
        // The defaults go into a temporary, so the material's own state and fog are not
        // overwritten. The owner's parameters are then laid over them: an albedo already set wins
        // over the default one.
        Material standard;
        standard_to_params(StandardMaterialDesc{}, standard);
        for (auto& [name, value] : m.params) standard.params[name] = value;
        m.params = std::move(standard.params);
        m.kind = MaterialKind::Standard;
        m.program_index = -1;
    });
}

// Settles variants whose background compile has ended, so that their first draw need not do it.
// Without parallel compiling it does nothing, and each variant is settled when it is first asked
// for.
void RenderServer::Impl::poll_programs() {
    if (pending_programs <= 0 || !parallel_compile) return;
    for (size_t i = 0; i < programs.size(); ++i)
        for (bool instanced : {false, true}) {
            const std::unique_ptr<ShaderProgram>& slot = instanced ? programs[i].instanced : programs[i].plain;
            if (slot && slot->is_pending() && slot->is_done(true)) finish_variant(static_cast<int>(i), instanced);
        }
}

// Returns a program ready for use, or null if the index is out of range or the variant failed. The
// first request may have to wait for the compiler; later ones only look up the slot.
ShaderProgram* RenderServer::Impl::program_variant(int index, bool instanced) {
    if (index < 0 || index >= static_cast<int>(programs.size())) return nullptr;
    begin_variant(index, instanced);
    if (!finish_variant(index, instanced)) return nullptr;
    ProgramSource& src = programs[static_cast<size_t>(index)];
    return (instanced ? src.instanced : src.plain).get();
}

// Gives the program in use its parameters from a material. The loop follows what the program
// declares, so a material parameter it does not know is ignored, and one the material lacks takes
// the declared default.
void RenderServer::Impl::set_material_uniforms(ShaderProgram& p, const Material& m) {
    const std::vector<ShaderParam>& params = p.params();
    for (size_t i = 0; i < params.size(); ++i) {
        const ShaderParam& param = params[i];
        if (param.location < 0) continue;
        const ShaderParamValue* value = &param.default_value;
        auto it = m.params.find(param.name);
        if (it != m.params.end()) value = &it->second;
        if (param.type == ParamType::Sampler2D) {
            // The placeholder for a missing texture: a sampler whose default holds a float gets
            // black, others get white. A handle that finds no texture leaves it in place.
            TextureHandle t = std::holds_alternative<float>(param.default_value) ? black : white;
            if (auto* v = std::get_if<TextureHandle>(value))
                if (textures.get(*v)) t = *v;
            const Texture* tex = textures.get(t);
            // Textures skip the comparison with sent_params because units are shared between
            // programs, so another program may have replaced the binding. bind_unit_texture does
            // its own check.
            bind_unit_texture(param.sampler_unit, tex ? tex->name : 0);
            continue;
        }
        // A program keeps what it was given: send a value only when it differs.
        std::optional<ShaderParamValue>& sent = p.sent_params[i];
        if (sent && same_value(*sent, *value)) continue;
        sent = *value;
        // A value whose type does not fit the parameter sends nothing, and the uniform stays as it
        // was. Vec3 and Vec4 accept each other.
        switch (param.type) {
            case ParamType::Float:
                if (auto* v = std::get_if<float>(value)) glUniform1f(param.location, *v);
                break;
            case ParamType::Vec2:
                if (auto* v = std::get_if<glm::vec2>(value)) glUniform2fv(param.location, 1, glm::value_ptr(*v));
                break;
            // A four-part value loses its last part here, so a colour with alpha can feed a Vec3.
            case ParamType::Vec3:
                if (auto* v = std::get_if<glm::vec3>(value)) glUniform3fv(param.location, 1, glm::value_ptr(*v));
                else if (auto* v4 = std::get_if<glm::vec4>(value)) glUniform3f(param.location, v4->x, v4->y, v4->z);
                break;
            // A three-part value gets 1.0 as its last part: (0.2, 0.4, 0.6) is sent as (0.2, 0.4,
            // 0.6, 1.0).
            case ParamType::Vec4:
                if (auto* v = std::get_if<glm::vec4>(value)) glUniform4fv(param.location, 1, glm::value_ptr(*v));
                else if (auto* v3 = std::get_if<glm::vec3>(value)) glUniform4f(param.location, v3->x, v3->y, v3->z, 1.0f);
                break;
            case ParamType::Mat4:
                if (auto* v = std::get_if<glm::mat4>(value))
                    glUniformMatrix4fv(param.location, 1, GL_FALSE, glm::value_ptr(*v));
                break;
            case ParamType::Sampler2D:
            case ParamType::Other: break;
        }
    }
    restore_unit();
}

void RenderServer::Impl::standard_to_params(const StandardMaterialDesc& d, Material& m) {
    m.params["albedo"] = d.albedo;
    m.params["albedo_texture"] = d.albedo_texture;
    m.params["roughness"] = d.roughness;
    m.params["specular"] = d.specular;
    m.params["emission"] = d.emission;
    m.params["emission_energy"] = d.emission_energy;
    // Switches are passed as floats, 1 for on and 0 for off.
    m.params["use_vertex_color"] = d.vertex_color_as_albedo ? 1.0f : 0.0f;
    m.params["unshaded"] = d.unshaded ? 1.0f : 0.0f;
    m.params["billboard"] = d.billboard ? 1.0f : 0.0f;
    m.fog = d.fog;
    m.state = d.state;
}

// ---------------------------------------------------------------- public API

// ---- materials

MaterialHandle RenderServer::material_create_standard(const StandardMaterialDesc& desc) {
    Material m;
    m.kind = MaterialKind::Standard;
    m.standard = desc;
    Impl::standard_to_params(desc, m);
    return impl_->materials.add(std::move(m));
}

int RenderServer::Impl::program_for_path(const std::string& shader_path) {
    auto it = program_by_path.find(shader_path);
    // Failures are remembered as -1 too, so a bad path is read and reported once, however many
    // materials name it.
    if (it != program_by_path.end()) return it->second;
    std::string file = shader_path;
    // Adds the ending where it is missing: "water" becomes "water.glsl". The length test comes
    // first because size() - 5 would wrap around on a shorter name.
    if (file.size() < 5 || file.compare(file.size() - 5, 5, ".glsl") != 0) file += ".glsl";
    std::vector<uint8_t> bytes;
    int index = -1;
    if (!is_safe_resource_path(file)) {
        log_warning(str_printf("RenderServer: refusing shader path '%s'", shader_path.c_str()));
    } else if (!read_resource(file, &bytes)) {
        log_warning(str_printf("RenderServer: cannot read shader '%s' (not found)", shader_path.c_str()));
    } else {
        // Included files pass the same path check as the main one before they are read.
        const ShaderFileReader read_include = [&](const std::string& path, std::string* text) {
            std::vector<uint8_t> included;
            if (!is_safe_resource_path(path) || !read_resource(path, &included)) return false;
            text->assign(included.begin(), included.end());
            return true;
        };
        std::string source, error;
        if (expand_shader_includes(std::string(bytes.begin(), bytes.end()), read_include, &source, &error))
            index = add_program(shader_path, source);
        else
            log_warning(str_printf("RenderServer: shader '%s': %s", shader_path.c_str(), error.c_str()));
    }
    program_by_path[shader_path] = index;
    return index;
}

// Starts compiling ahead of the first draw, so the wait does not fall into a frame. It creates no
// material, and material_create_shader later finds the same program by its path.
void RenderServer::prepare_shader(std::string_view shader_path, bool instanced) {
    Impl& d = *impl_;
    if (!d.ready) return;
    const int index = d.program_for_path(std::string(shader_path));
    if (index < 0) return;
    // The plain variant is begun even for instanced use, because draw_item settles it first for
    // any shader material.
    d.begin_variant(index, false);
    if (instanced) d.begin_variant(index, true);
}

MaterialHandle RenderServer::material_create_shader(std::string_view shader_path) {
    Impl& d = *impl_;
    Material m;
    m.kind = MaterialKind::Shader;
    m.shader_path = std::string(shader_path);
    m.program_index = d.program_for_path(m.shader_path);
    // Compiled in the background where the driver can; how it went is asked at the first draw,
    // and a failure turns this material into the standard fallback then.
    if (m.program_index >= 0 && d.ready) d.begin_variant(m.program_index, false);
    if (m.program_index < 0) {
        // Draw as the default standard material, but keep the state a caller sets.
        m.kind = MaterialKind::Standard;
        Impl::standard_to_params(StandardMaterialDesc{}, m);
    }
    return d.materials.add(std::move(m));
}

void RenderServer::material_free(MaterialHandle material) {
    // The default material must outlive the others, since surfaces without a material and failed
    // shaders draw with it.
    if (material == impl_->default_material) return;
    impl_->materials.remove(material);
}

void RenderServer::material_set_standard(MaterialHandle material, const StandardMaterialDesc& desc) {
    Material* m = impl_->materials.get(material);
    // A compile still running is settled first, as its outcome decides whether the description
    // applies. On failure *m has become standard by the next line and is accepted; a working
    // shader material is left unchanged.
    if (m && m->kind == MaterialKind::Shader) impl_->finish_variant(m->program_index, false);  // a failure makes it standard
    if (!m || m->kind != MaterialKind::Standard || m->program_index >= 0) return;
    m->standard = desc;
    // Only the parameters named by the description are replaced; others added through
    // material_set_param remain.
    Impl::standard_to_params(desc, *m);
}

StandardMaterialDesc RenderServer::material_get_standard(MaterialHandle material) const {
    const Material* m = impl_->materials.get(material);
    // Returns the stored description, which does not reflect single values changed through
    // material_set_param. An unknown handle gives the defaults.
    return m ? m->standard : StandardMaterialDesc{};
}

void RenderServer::material_set_state(MaterialHandle material, const RenderState& state) {
    Material* m = impl_->materials.get(material);
    if (!m) return;
    m->state = state;
    // The state is held twice, once for drawing and once in the description. Both are set, so
    // material_get_standard agrees with what is drawn.
    m->standard.state = state;
}

RenderState RenderServer::material_get_state(MaterialHandle material) const {
    const Material* m = impl_->materials.get(material);
    return m ? m->state : RenderState{};
}

void RenderServer::material_set_param(MaterialHandle material, std::string_view name, const ShaderParamValue& value) {
    Material* m = impl_->materials.get(material);
    if (!m) return;
    // The type is not checked here but when the value is sent, and a name the program does not
    // declare is stored without effect.
    m->params[std::string(name)] = value;
}

// Asks whether the material's program declares the parameter, not whether a value was set. The
// parsed source answers this, so no compiled program is needed for a standard material.
bool RenderServer::material_has_param(MaterialHandle material, std::string_view name) const {
    const Material* m = impl_->materials.get(material);
    if (!m) return false;
    if (m->kind == MaterialKind::Shader) impl_->finish_variant(m->program_index, false);  // a failure makes it standard
    // Standard materials have no index of their own and use program 0. The check below covers a
    // list that is still empty.
    const int index = m->program_index < 0 ? 0 : m->program_index;
    if (index >= static_cast<int>(impl_->programs.size())) return false;
    for (const ShaderParam& p : impl_->programs[static_cast<size_t>(index)].parsed.params)
        if (p.name == name) return true;
    return false;
}

void RenderServer::material_set_fog(MaterialHandle material, bool fog) {
    if (Material* m = impl_->materials.get(material)) {
        // As with the state, the description's copy is kept in step with the one used for drawing.
        m->fog = fog;
        m->standard.fog = fog;
    }
}

