// blade_trail.h: BladeTrail, the bright smear behind the stick's blade during a swing: pairs of
// world points across the blade (an inner one and the tip) joined into a ribbon that fades with
// the square of each pair's remaining life; the tip's edge is bright, the inner edge nearly clear.
// Contract: fed by StickRig::blade_moved (add) and swing_ended (end), joined by the walker, which
// makes the trail as its child "BladeTrail". A TrailRibbon: world coordinates, rebuilt every frame
// on the scaled frame time, so a hitstop slows the fading too; an idle trail costs one empty
// check. Drawn over everything (no depth test). Units: metres, seconds. Main thread only.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "game/fx/trail_ribbon.h"

class BladeTrail : public TrailRibbon {
public:
    static constexpr const char* NODE_NAME = "BladeTrail";
    static constexpr float INNER_ALPHA = 0.08f;  // the inner edge's share of the outer alpha

    BladeTrail();
    const char* get_class_name() const override { return "BladeTrail"; }

    glm::vec4 color{1.0f, 0.99f, 0.93f, 0.7f};      // sRGB; alpha: a fresh outer edge
    int max_pairs = 64;

    // Appends a pair of age 0; the first after end() (or ever) starts a new strip. Beyond
    // max_pairs the oldest are dropped, and the then oldest starts a strip.
    void add(const glm::vec3& inner, const glm::vec3& outer);
    int get_pair_count() const { return static_cast<int>(sample_count()); }

protected:
    void drop_samples(size_t count) override;
    void build(MeshData& out) override;

private:
    std::vector<glm::vec3> inner_;
    std::vector<glm::vec3> outer_;
};
