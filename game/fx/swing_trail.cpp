#include "game/fx/swing_trail.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"

SwingTrail::SwingTrail() {
    set_name(NODE_NAME);
    set_process(true);
}

SwingTrail::~SwingTrail() {
    RenderServer* rs = RenderServer::get_active();
    if (!rs || rs->get_serial() != serial_) return;
    set_mesh({});
    rs->mesh_free(mesh_);
    if (own_material_) rs->material_free(material_);
}

void SwingTrail::on_enter_tree() {
    set_top_level(true);
    set_global_transform(Transform3D());
    RenderServer* rs = RenderServer::get_active();
    if (!rs || !rs->is_ready() || rs->get_serial() == serial_) return;
    serial_ = rs->get_serial();
    mesh_ = rs->mesh_create();
    own_material_ = !get_material_override();
    if (own_material_) {
        StandardMaterialDesc d;
        d.unshaded = true;
        d.vertex_color_as_albedo = true;
        d.fog = false;
        d.state.blend = BlendMode::Mix;
        d.state.cull = CullMode::Disabled;
        material_ = rs->material_create_standard(d);
        set_material_override(material_);
    }
    set_mesh(mesh_);
    holds_ = false;
    push_mesh();
}

void SwingTrail::add_point(const glm::vec3& world, float speed) {
    points_.push_back(world);
    speeds_.push_back(std::isfinite(speed) ? speed : 0.0f);
    ages_.push_back(0.0f);
    starts_.push_back(next_starts_ ? 1 : 0);
    next_starts_ = false;
    const size_t limit = static_cast<size_t>(std::max(max_points, 0));
    if (ages_.size() > limit) drop_front(ages_.size() - limit);
}

void SwingTrail::end() { next_starts_ = true; }

void SwingTrail::drop_front(size_t count) {
    count = std::min(count, ages_.size());
    const auto n = static_cast<std::ptrdiff_t>(count);
    points_.erase(points_.begin(), points_.begin() + n);
    speeds_.erase(speeds_.begin(), speeds_.begin() + n);
    ages_.erase(ages_.begin(), ages_.begin() + n);
    starts_.erase(starts_.begin(), starts_.begin() + n);
    if (!starts_.empty()) starts_.front() = 1;
}

void SwingTrail::advance(double delta) {
    if (ages_.empty()) {
        if (holds_) {
            built_ = MeshData();
            triangles_ = 0;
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

glm::vec3 SwingTrail::eye() const {
    if (const Camera3D* cam = Camera3D::get_current(get_tree())) return cam->get_global_position();
    return {0.0f, 1.0f, 0.0f};
}

void SwingTrail::rebuild() {
    built_ = MeshData();
    triangles_ = 0;
    const size_t n = ages_.size();
    if (n >= 2) {
        const glm::vec3 from = eye();
        const float life_span = std::max(lifetime, 0.001f);
        const float speed_span = std::max(full_speed, 0.001f);
        std::vector<glm::vec3> left(n), right(n);
        std::vector<glm::vec4> colors(n);
        glm::vec3 side(0.0f, 1.0f, 0.0f);
        for (size_t i = 0; i < n; ++i) {
            const size_t prev = starts_[i] ? i : i - 1;
            const size_t next = (i + 1 == n || starts_[i + 1]) ? i : i + 1;
            const glm::vec3 tangent = points_[next] - points_[prev];
            const glm::vec3 cross = glm::cross(tangent, from - points_[i]);
            // A degenerate turn keeps the side of the point before.
            if (glm::dot(cross, cross) > 1e-7f) side = glm::normalize(cross);
            const float k = std::clamp(speeds_[i] / speed_span, 0.0f, 1.0f);
            const float life = std::clamp(1.0f - ages_[i] / life_span, 0.0f, 1.0f);
            const float half = (min_width + (max_width - min_width) * k) * 0.5f * life * life;
            left[i] = points_[i] - side * half;
            right[i] = points_[i] + side * half;
            colors[i] = glm::vec4(glm::vec3(color), color.a * (0.25f + 0.75f * k) * life);
        }
        auto vertex = [&](const glm::vec3& p, size_t i) {
            built_.positions.push_back(p);
            built_.colors.push_back(colors[i]);
        };
        for (size_t i = 1; i < n; ++i) {
            if (starts_[i]) continue;
            const size_t j = i - 1;
            vertex(left[j], j);
            vertex(right[j], j);
            vertex(left[i], i);
            vertex(right[j], j);
            vertex(right[i], i);
            vertex(left[i], i);
            triangles_ += 2;
        }
    }
    push_mesh();
}

void SwingTrail::push_mesh() {
    holds_ = !built_.positions.empty();
    RenderServer* rs = RenderServer::get_active();
    if (!rs || rs->get_serial() != serial_ || !mesh_) return;
    if (holds_) rs->mesh_set_surface(mesh_, 0, built_);
    else rs->mesh_clear(mesh_);
}
