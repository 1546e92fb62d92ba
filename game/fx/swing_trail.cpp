/*
 * Keeps a position and a speed for each sample beside the ages held by the base class, and turns
 * them into quads that face the camera. Index i must mean the same sample in all these arrays, so
 * every append and drop goes through both classes.
 */
#include "game/fx/swing_trail.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/camera_3d.h"

SwingTrail::SwingTrail() : TrailRibbon(NODE_NAME, 0.22f, true) {}

void SwingTrail::add_point(const glm::vec3& world, float speed) {
    points_.push_back(world);
    speeds_.push_back(std::isfinite(speed) ? speed : 0.0f);
    // Comes last because it may call drop_samples at once, which expects the new point and speed
    // to be in place already.
    push_sample(max_points);
}

void SwingTrail::drop_samples(size_t count) {
    const auto n = static_cast<std::ptrdiff_t>(count);
    points_.erase(points_.begin(), points_.begin() + n);
    speeds_.erase(speeds_.begin(), speeds_.begin() + n);
}

glm::vec3 SwingTrail::eye() const {
    if (const Camera3D* cam = Camera3D::get_current(get_tree())) return cam->get_global_position();
    return {0.0f, 1.0f, 0.0f};
}

void SwingTrail::build(MeshData& out) {
    const size_t n = sample_count();
    const glm::vec3 from = eye();
    // The floor keeps the divisions below finite when lifetime or full_speed is set to 0.
    const float life_span = std::max(lifetime, 0.001f);
    const float speed_span = std::max(full_speed, 0.001f);
    std::vector<glm::vec3> left(n), right(n);
    std::vector<glm::vec4> colors(n);
    glm::vec3 side(0.0f, 1.0f, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const size_t prev = starts_strip(i) ? i : i - 1;
        const size_t next = (i + 1 == n || starts_strip(i + 1)) ? i : i + 1;
        const glm::vec3 tangent = points_[next] - points_[prev];
        const glm::vec3 cross = glm::cross(tangent, from - points_[i]);
        // A degenerate turn keeps the side of the point before.
        if (glm::dot(cross, cross) > 1e-7f) side = glm::normalize(cross);
        const float k = std::clamp(speeds_[i] / speed_span, 0.0f, 1.0f);
        const float life = std::clamp(1.0f - age_of(i) / life_span, 0.0f, 1.0f);
        // Life counts twice here and once in the opacity, so an old point thins out before it
        // fades. At 2 m/s and half its life, k is 0.5 and the full width is 0.105 m * 0.25, about
        // 0.026 m.
        const float half = (min_width + (max_width - min_width) * k) * 0.5f * life * life;
        left[i] = points_[i] - side * half;
        right[i] = points_[i] + side * half;
        // A point at speed 0 keeps a quarter of the opacity: 0.95 * 0.25 is about 0.24 when fresh.
        colors[i] = glm::vec4(glm::vec3(color), color.a * (0.25f + 0.75f * k) * life);
    }
    auto vertex = [&](const glm::vec3& p, size_t i) {
        out.positions.push_back(p);
        out.colors.push_back(colors[i]);
    };
    // Each neighbouring pair in a strip gives two triangles, so a strip of 4 points makes 18
    // vertices. Skipping a strip's first point leaves the gap between strips.
    for (size_t i = 1; i < n; ++i) {
        if (starts_strip(i)) continue;
        const size_t j = i - 1;
        vertex(left[j], j);
        vertex(right[j], j);
        vertex(left[i], i);
        vertex(right[j], j);
        vertex(right[i], i);
        vertex(left[i], i);
    }
}
