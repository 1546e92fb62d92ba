// swing_trail.h: SwingTrail, a camera-facing ribbon of single world points whose width and
// opacity follow the speed given with each point, narrowing with the square of each point's
// remaining life and fading linearly. The walker makes it as its child "SwingTrail" (or takes the
// one its scene brings) and hands it out through WalkRig::get_trail(); nothing in the game feeds
// it yet, so it draws nothing, but it works when fed.
// Contract: a TrailRibbon (world coordinates, rebuilt every frame on the scaled frame time), depth
// tested; the ribbon faces the tree's current camera (or the point (0, 1, 0) without one).
// Units: metres, seconds, m/s. Main thread only.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "game/fx/trail_ribbon.h"

class SwingTrail : public TrailRibbon {
public:
    static constexpr const char* NODE_NAME = "SwingTrail";

    SwingTrail();
    const char* get_class_name() const override { return "SwingTrail"; }

    float min_width = 0.05f;  // m at speed 0
    float max_width = 0.16f;  // m at full speed
    float full_speed = 4.0f;  // m/s of full width and opacity
    glm::vec4 color{1.0f, 0.99f, 0.92f, 0.95f};  // sRGB; alpha: a fresh point at full speed
    int max_points = 48;

    // Appends a point of age 0; the first after end() (or ever) starts a strip. Beyond
    // max_points the oldest are dropped, and the then oldest starts a strip.
    void add_point(const glm::vec3& world, float speed);
    int get_point_count() const { return static_cast<int>(sample_count()); }

protected:
    void drop_samples(size_t count) override;
    void build(MeshData& out) override;

private:
    glm::vec3 eye() const;

    std::vector<glm::vec3> points_;
    std::vector<float> speeds_;
};
