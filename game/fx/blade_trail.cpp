#include "game/fx/blade_trail.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render_server.h"

BladeTrail::BladeTrail() {
    set_name(NODE_NAME);
    set_process(true);
}

BladeTrail::~BladeTrail() {
    RenderServer* rs = RenderServer::get_active();
    if (!rs || rs->get_serial() != serial_) return;
    set_mesh({});
    rs->mesh_free(mesh_);
    rs->material_free(material_);
}

void BladeTrail::on_enter_tree() {
    // World points: the trail does not follow the walker that holds it.
    set_top_level(true);
    set_global_transform(Transform3D());
    RenderServer* rs = RenderServer::get_active();
    if (!rs || !rs->is_ready() || rs->get_serial() == serial_) return;
    serial_ = rs->get_serial();
    mesh_ = rs->mesh_create();
    StandardMaterialDesc d;
    d.unshaded = true;
    d.vertex_color_as_albedo = true;
    d.fog = false;
    d.state.blend = BlendMode::Mix;
    d.state.cull = CullMode::Disabled;
    d.state.depth_test = false;  // the smear shows over the plants it cuts through
    material_ = rs->material_create_standard(d);
    set_material_override(material_);
    set_mesh(mesh_);
    holds_ = false;
    push_mesh();
}

void BladeTrail::add(const glm::vec3& inner, const glm::vec3& outer) {
    inner_.push_back(inner);
    outer_.push_back(outer);
    ages_.push_back(0.0f);
    starts_.push_back(next_starts_ ? 1 : 0);
    next_starts_ = false;
    const size_t limit = static_cast<size_t>(std::max(max_pairs, 0));
    if (ages_.size() > limit) drop_front(ages_.size() - limit);
}

void BladeTrail::end() { next_starts_ = true; }

void BladeTrail::drop_front(size_t count) {
    count = std::min(count, ages_.size());
    const auto n = static_cast<std::ptrdiff_t>(count);
    inner_.erase(inner_.begin(), inner_.begin() + n);
    outer_.erase(outer_.begin(), outer_.begin() + n);
    ages_.erase(ages_.begin(), ages_.begin() + n);
    starts_.erase(starts_.begin(), starts_.begin() + n);
    if (!starts_.empty()) starts_.front() = 1;
}

void BladeTrail::advance(double delta) {
    if (ages_.empty()) {
        if (holds_) {
            built_ = MeshData();
            push_mesh();
        }
        return;
    }
    const float dt = std::isfinite(delta) && delta > 0.0 ? static_cast<float>(delta) : 0.0f;
    for (float& a : ages_) a += dt;
    size_t dead = 0;
    while (dead < ages_.size() && ages_[dead] >= lifetime) ++dead;
    if (dead > 0) drop_front(dead);
    rebuild();
}

void BladeTrail::rebuild() {
    built_ = MeshData();
    const float life_span = std::max(lifetime, 0.001f);
    auto vertex = [&](const glm::vec3& p, size_t i, float share) {
        const float life = std::clamp(1.0f - ages_[i] / life_span, 0.0f, 1.0f);
        built_.positions.push_back(p);
        built_.colors.emplace_back(color.r, color.g, color.b, color.a * life * life * share);
    };
    for (size_t i = 1; i < ages_.size(); ++i) {
        if (starts_[i]) continue;
        const size_t j = i - 1;
        vertex(inner_[j], j, INNER_ALPHA);
        vertex(outer_[j], j, 1.0f);
        vertex(inner_[i], i, INNER_ALPHA);
        vertex(outer_[j], j, 1.0f);
        vertex(outer_[i], i, 1.0f);
        vertex(inner_[i], i, INNER_ALPHA);
    }
    push_mesh();
}

void BladeTrail::push_mesh() {
    const bool held = holds_;
    holds_ = !built_.positions.empty();
    if (held && !holds_) ++clears_;
    RenderServer* rs = RenderServer::get_active();
    if (!rs || rs->get_serial() != serial_ || !mesh_) return;
    if (holds_) rs->mesh_set_surface(mesh_, 0, built_);
    else rs->mesh_clear(mesh_);
}
