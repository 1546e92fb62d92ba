// render_server_materials.cpp: programs (built in and from files) and materials.
#include "engine/render/render_server.h"
#include "engine/render/internal/render_server_impl.h"

// ---------------------------------------------------------------- Impl: programs and uniforms

int RenderServer::Impl::add_program(const std::string& label, const std::string& source) {
    ProgramSource p;
    p.label = label;
    p.parsed = parse_shader_source(source);
    programs.push_back(std::move(p));
    return static_cast<int>(programs.size() - 1);
}

ShaderProgram* RenderServer::Impl::program_variant(int index, bool instanced) {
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

void RenderServer::Impl::set_material_uniforms(ShaderProgram& p, const Material& m) {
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

void RenderServer::Impl::standard_to_params(const StandardMaterialDesc& d, Material& m) {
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

// ---------------------------------------------------------------- public API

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

