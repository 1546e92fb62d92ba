/*
 * Keeps two parallel point lists, inner and outer, whose indices match the samples TrailRibbon
 * ages, and turns neighbouring pairs into two triangles each.
 */
#include "game/fx/blade_trail.h"

#include <algorithm>

BladeTrail::BladeTrail() : TrailRibbon(NODE_NAME, 0.2f, false, true) {}  // over the plants it cuts

void BladeTrail::add(const glm::vec3& inner, const glm::vec3& outer) {
    inner_.push_back(inner);
    outer_.push_back(outer);
    // Comes after both pushes, so the lists already hold the new pair if trimming to max_pairs
    // calls drop_samples.
    push_sample(max_pairs);
}

void BladeTrail::drop_samples(size_t count) {
    // Both lists lose the same front entries, keeping index i in step with age_of(i); count must
    // not exceed their length.
    const auto n = static_cast<std::ptrdiff_t>(count);
    inner_.erase(inner_.begin(), inner_.begin() + n);
    outer_.erase(outer_.begin(), outer_.begin() + n);
}

void BladeTrail::build(MeshData& out) {
    const float life_span = std::max(lifetime, 0.001f);
    auto vertex = [&](const glm::vec3& p, size_t i, float share) {
        // Halfway through its lifetime a pair has life 0.5, so the outer alpha is 0.7 * 0.25 =
        // 0.175.
        const float life = std::clamp(1.0f - age_of(i) / life_span, 0.0f, 1.0f);
        out.positions.push_back(p);
        out.colors.emplace_back(color.r, color.g, color.b, color.a * life * life * share);
    };
    for (size_t i = 1; i < sample_count(); ++i) {
        if (starts_strip(i)) continue;
        const size_t j = i - 1;
        vertex(inner_[j], j, INNER_ALPHA);
        vertex(outer_[j], j, 1.0f);
        vertex(inner_[i], i, INNER_ALPHA);
        vertex(outer_[j], j, 1.0f);
        vertex(outer_[i], i, 1.0f);
        vertex(inner_[i], i, INNER_ALPHA);
    }
}
