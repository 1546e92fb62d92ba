// particle_sim.h: the CPU particle emitter: one-shot bursts and continuous emission with the
// usual parameter set, stepped by the frame time and written out as instance transforms.
// Pure CPU, main thread, owned by a Particles3D node (engine/scene). Units: metres, seconds,
// degrees for angles in the settings (radians inside). World-space emitters keep each particle
// where it was emitted, whatever the emitter does next; local ones move with it.
#pragma once
#include <vector>

#include "engine/core/random.h"
#include "engine/render/render_types.h"

enum class EmissionShape { Point, Sphere, Box };

// A curve of (t, value) points over t in 0..1, passing through each with a level tangent.
struct ParticleCurve {
    std::vector<glm::vec2> points;  // empty = 1 everywhere
    float sample(float t) const;
};

struct ParticleSettings {
    int amount = 8;
    float lifetime = 1.0f;
    bool one_shot = false;
    float explosiveness = 0.0f;        // 1: all leave at once; 0: spread over the lifetime
    float lifetime_randomness = 0.0f;  // share a lifetime may be shortened by
    float preprocess = 0.0f;           // seconds simulated when emission starts (pre-run)
    bool world_space = true;

    EmissionShape shape = EmissionShape::Point;
    float sphere_radius = 1.0f;
    glm::vec3 box_extents{1.0f};  // half extents

    glm::vec3 direction{1.0f, 0.0f, 0.0f};  // emitter axes
    float spread = 45.0f;                  // half-angle of the cone, degrees
    float flatness = 0.0f;                 // 0 round cone, 1 flat fan
    float velocity_min = 0.0f, velocity_max = 0.0f;
    float damping_min = 0.0f, damping_max = 0.0f;  // m/s lost per second
    glm::vec3 gravity{0.0f, -9.8f, 0.0f};          // world axes, m/s²

    float scale_min = 1.0f, scale_max = 1.0f;
    ParticleCurve scale_curve;
    ParticleCurve alpha_curve;
    glm::vec4 color{1.0f};  // sRGB, times the alpha curve

    float angle_min = 0.0f, angle_max = 0.0f;                      // degrees, about the particle's axis
    float angular_velocity_min = 0.0f, angular_velocity_max = 0.0f;  // degrees per second
    bool align_y_to_velocity = false;
    bool rotate_y = false;  // meshes turn about their y axis (else about the view axis for quads)
};

class ParticleSim {
public:
    ParticleSim();

    void set_settings(const ParticleSettings& settings);  // resizes the pool to `amount`
    const ParticleSettings& settings() const { return settings_; }
    void set_seed(uint64_t seed) { random_.set_seed(seed); }

    // Starts emitting (again): every live particle vanishes, the cycle starts over and the
    // pre-run is simulated at `emitter` (the emitter's global transform).
    void restart(const glm::mat4& emitter);
    void set_emitting(bool emitting);
    bool is_emitting() const { return emitting_; }
    void step(double delta, const glm::mat4& emitter);
    int live_count() const;
    bool is_active() const;  // emitting or particles still alive

    // Instance transforms and colours of the live particles; `camera_basis` turns quads to the
    // camera when billboard. Transforms are in world space for world-space emitters, else local.
    int write_instances(std::vector<glm::mat4>* transforms, std::vector<glm::vec4>* colors, bool billboard,
                        const glm::mat3& camera_basis) const;

private:
    struct Particle {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float life = 1.0f;
        float scale = 1.0f;
        float angle = 0.0f;
        float spin = 0.0f;
        float damping = 0.0f;
        bool alive = false;
    };
    void spawn(Particle& p, const glm::mat4& emitter);
    void advance(double delta, const glm::mat4& emitter);
    float rand_range(float a, float b) { return static_cast<float>(random_.randf_range(a, b)); }

    ParticleSettings settings_;
    std::vector<Particle> particles_;
    std::vector<float> emit_time_;  // each slot's emission time within the cycle
    Random random_;
    double cycle_time_ = 0.0;
    bool emitting_ = false;
    bool finished_cycle_ = false;
};
