// mesh_summary.h: what a committed plant-format mesh is made of, for structural checks:
// triangles, the box round its vertices, the glow values it carries and its colours.
#pragma once
#include <algorithm>
#include <cmath>
#include <set>

#include <glm/glm.hpp>

#include "engine/render/render_types.h"

struct MeshSummary {
    int triangles = 0;
    glm::vec3 lo{1e9f}, hi{-1e9f};
    std::set<int> glows;  // custom w in hundredths

    explicit MeshSummary(const MeshData& d) {
        triangles = static_cast<int>(d.indices.size() / 3);
        // Only indexed vertices count: faceted parts leave their first corners unused.
        for (uint32_t i : d.indices) {
            lo = glm::min(lo, d.positions[i]);
            hi = glm::max(hi, d.positions[i]);
            glows.insert(static_cast<int>(std::lround(d.custom[i].w * 100.0f)));
        }
    }
};

// True when some indexed vertex wears the colour (r, g, b within 0.002).
inline bool wears(const MeshData& d, const glm::vec3& c) {
    return std::any_of(d.indices.begin(), d.indices.end(), [&](uint32_t i) {
        return glm::length(glm::vec3(d.colors[i]) - c) < 0.002f;
    });
}
