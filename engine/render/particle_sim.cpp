/*
 * Simulates a fixed pool of particle slots, each with its own emission time inside a repeating
 * cycle of one lifetime. Settings fix the pool size and those times; a step then ages and moves
 * the live particles before it emits the slots whose time the cycle has just passed. Spawning
 * overwrites a slot in place, drawing its random values from the sim's own generator. Output reads
 * the live slots only, so writing instances does not change the simulation.
 */
#include "engine/render/particle_sim.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float deg = 3.14159265358979f / 180.0f;

// The cone around +z of half-angle `spread` (radians), squashed toward the xz fan by flatness.
glm::vec3 spread_direction(float u1, float u2, float spread, float flatness) {
    // Both fractions map 0..1 to -1..1, so 0.5 and 0.5 point straight along +z. With flatness 1
    // the second angle is 0 and the direction stays in the xz plane.
    const float a1 = (u1 * 2.0f - 1.0f) * spread;
    const float a2 = (u2 * 2.0f - 1.0f) * (1.0f - flatness) * spread;
    const glm::vec3 xz(std::sin(a1), 0.0f, std::cos(a1));
    const float yz_y = std::sin(a2);
    float yz_z = std::cos(a2);
    // Dividing by its own root leaves the signed square root of the cosine; the floor avoids a
    // division by zero at 90 degrees.
    yz_z = yz_z / std::max(0.0001f, std::sqrt(std::abs(yz_z)));
    return glm::normalize(glm::vec3(xz.x * yz_z, yz_y, xz.z * yz_z));
}

}  // namespace

// Expects points in ascending t and holds the end values outside them. Between (0, 0) and (1, 2),
// t = 0.25 gives s = 0.0625 * 2.5 = 0.15625 and so 0.3125, less than the 0.5 of a straight line.
float ParticleCurve::sample(float t) const {
    if (points.empty()) return 1.0f;
    if (t <= points.front().x) return points.front().y;
    for (size_t i = 1; i < points.size(); ++i) {
        if (t <= points[i].x) {
            const glm::vec2 a = points[i - 1], b = points[i];
            const float span = b.x - a.x;
            const float u = span > 0.0f ? (t - a.x) / span : 1.0f;
            const float s = u * u * (3.0f - 2.0f * u);  // level tangents at both points
            return a.y + (b.y - a.y) * s;
        }
    }
    return points.back().y;
}

// The seed comes from the global generator; set_seed() replaces it when a repeatable run is
// wanted.
ParticleSim::ParticleSim() : random_(global_random().next_u32()) {}

void ParticleSim::set_settings(const ParticleSettings& settings) {
    settings_ = settings;
    settings_.amount = std::max(0, settings_.amount);
    // The floor keeps the cycle length above zero, which the wrap in advance() divides by.
    settings_.lifetime = std::max(0.001f, settings_.lifetime);
    // Slots that remain keep their particles, and added ones start dead. The cycle time is left as
    // it is.
    particles_.resize(static_cast<size_t>(settings_.amount));
    emit_time_.resize(particles_.size());
    // With 8 slots, a 1 s lifetime and explosiveness 0 the times are 0, 0.125 up to 0.875; 0.5
    // packs them into the first half, and 1 makes them all 0.
    const float window = settings_.lifetime * (1.0f - std::clamp(settings_.explosiveness, 0.0f, 1.0f));
    for (size_t i = 0; i < emit_time_.size(); ++i)
        emit_time_[i] = settings_.amount > 0 ? window * static_cast<float>(i) / static_cast<float>(settings_.amount) : 0.0f;
}

// The order of the random draws is part of the result: moving or adding one changes what a given
// seed produces.
void ParticleSim::spawn(Particle& p, const glm::mat4& emitter) {
    const ParticleSettings& s = settings_;
    glm::vec3 local(0.0f);
    if (s.shape == EmissionShape::Sphere) {
        // Uniform inside the ball: a direction and the cube root of a fraction.
        const float z = rand_range(-1.0f, 1.0f);
        const float phi = rand_range(0.0f, 6.2831853f);
        // Half the radius encloses an eighth of the volume, so a fraction of 0.125 must land at
        // 0.5; without the root, particles would crowd the centre.
        const float r = s.sphere_radius * std::cbrt(static_cast<float>(random_.randf()));
        const float xy = std::sqrt(std::max(0.0f, 1.0f - z * z));
        local = glm::vec3(xy * std::cos(phi), xy * std::sin(phi), z) * r;
    } else if (s.shape == EmissionShape::Box) {
        local = glm::vec3(rand_range(-1, 1), rand_range(-1, 1), rand_range(-1, 1)) * s.box_extents;
    }
    glm::vec3 dir = glm::length(s.direction) > 1e-6f ? glm::normalize(s.direction) : glm::vec3(0, 1, 0);
    glm::vec3 binormal = glm::cross(glm::vec3(0, 1, 0), dir);
    // A direction straight up or down is parallel to the helper axis and the cross product
    // vanishes, so z is used instead.
    if (glm::dot(binormal, binormal) < 1e-8f) binormal = glm::vec3(0, 0, 1);
    binormal = glm::normalize(binormal);
    const glm::vec3 normal = glm::cross(binormal, dir);
    const float u1 = static_cast<float>(random_.randf());
    const float u2 = static_cast<float>(random_.randf());
    const glm::vec3 sd = spread_direction(u1, u2, std::clamp(s.spread, 0.0f, 180.0f) * deg, std::clamp(s.flatness, 0.0f, 1.0f));
    glm::vec3 velocity = (binormal * sd.x + normal * sd.y + dir * sd.z) * rand_range(s.velocity_min, s.velocity_max);
    // World-space particles take the emitter's transform once, here. Local ones stay in emitter
    // axes, which is why advance() turns gravity instead.
    if (s.world_space) {
        p.position = glm::vec3(emitter * glm::vec4(local, 1.0f));
        velocity = glm::mat3(emitter) * velocity;
    } else {
        p.position = local;
    }
    p.velocity = velocity;
    p.age = 0.0f;
    // Randomness only shortens: a 2 s lifetime with 0.5 gives between 1 and 2 s. As life never
    // exceeds the cycle, a particle's time is up when its slot comes round again.
    p.life = s.lifetime * (1.0f - std::clamp(s.lifetime_randomness, 0.0f, 1.0f) * static_cast<float>(random_.randf()));
    p.scale = rand_range(s.scale_min, s.scale_max);
    p.angle = rand_range(s.angle_min, s.angle_max) * deg;
    p.spin = rand_range(s.angular_velocity_min, s.angular_velocity_max) * deg;
    p.damping = rand_range(s.damping_min, s.damping_max);
    p.alive = true;
}

void ParticleSim::restart(const glm::mat4& emitter) {
    for (Particle& p : particles_) p.alive = false;
    cycle_time_ = 0.0;
    finished_cycle_ = false;
    emitting_ = true;
    // What leaves at once shows in this very frame, not one step later.
    for (size_t i = 0; i < particles_.size(); ++i)
        if (emit_time_[i] <= 0.0f) spawn(particles_[i], emitter);
    // Just past zero, so the slots spawned above are not emitted a second time by the next
    // advance().
    cycle_time_ = 1e-9;
    // Pre-run in steps of 1/30 s, as if the emitter had been running.
    double left = std::max(0.0f, settings_.preprocess);
    while (left > 1e-9) {
        const double dt = std::min(left, 1.0 / 30.0);
        advance(dt, emitter);
        left -= dt;
    }
}

void ParticleSim::set_emitting(bool emitting) {
    // Only a change from off to on starts a new cycle. Unlike restart(), this keeps the live
    // particles and does no pre-run.
    if (emitting && !emitting_) {
        cycle_time_ = 0.0;
        finished_cycle_ = false;
    }
    emitting_ = emitting;
}

void ParticleSim::step(double delta, const glm::mat4& emitter) {
    if (delta <= 0.0) return;
    advance(delta, emitter);
}

void ParticleSim::advance(double delta, const glm::mat4& emitter) {
    const ParticleSettings& s = settings_;
    const float dt = static_cast<float>(delta);
    glm::vec3 gravity = s.gravity;
    // The transpose of a pure rotation is its inverse, so this holds only for an emitter without
    // scale.
    if (!s.world_space) gravity = glm::transpose(glm::mat3(emitter)) * gravity;  // into emitter axes (rigid)
    // Runs before emission, so a new particle is not moved twice in one step, and before the
    // emitting test, so particles live out their time after emission stops.
    for (Particle& p : particles_) {
        if (!p.alive) continue;
        p.age += dt;
        if (p.age >= p.life) {
            p.alive = false;
            continue;
        }
        p.velocity += gravity * dt;
        if (p.damping > 0.0f) {
            const float speed = glm::length(p.velocity);
            // Damping takes off a fixed speed per second: 5 m/s with damping 2 over 0.1 s becomes
            // 4.8. The floor at 0 stops it from reversing the motion.
            const float slower = std::max(0.0f, speed - p.damping * dt);
            p.velocity = speed > 0.0f ? p.velocity * (slower / speed) : p.velocity;
        }
        p.position += p.velocity * dt;
        p.angle += p.spin * dt;
    }
    if (!emitting_) return;
    // Emission: slot i leaves when the cycle passes its time; continuous emitters loop.
    const double before = cycle_time_;
    cycle_time_ += delta;
    for (size_t i = 0; i < particles_.size(); ++i) {
        const double t = emit_time_[i];
        // Half-open range: a slot exactly at the step's end waits for the next step, so
        // consecutive steps neither skip nor repeat it.
        if (t >= before && t < cycle_time_) {
            spawn(particles_[i], emitter);
            // What is left of this step moves the new particle too.
            const float rest = static_cast<float>(cycle_time_ - t);
            particles_[i].age = rest;
            particles_[i].position += particles_[i].velocity * rest;
        }
    }
    if (cycle_time_ >= s.lifetime) {
        if (s.one_shot) {
            emitting_ = false;
            finished_cycle_ = true;
        } else {
            // Wrap, then emit the slots the wrap passed over.
            const double wrapped = std::fmod(cycle_time_ - s.lifetime, static_cast<double>(s.lifetime));
            for (size_t i = 0; i < particles_.size(); ++i)
                if (emit_time_[i] < wrapped) spawn(particles_[i], emitter);
            // With a 1 s lifetime, 0.95 plus a 0.1 step wraps to 0.05. Slots before 0.05 were
            // emitted just above, and the next step takes over from there.
            cycle_time_ = wrapped;
        }
    }
}

int ParticleSim::live_count() const {
    int n = 0;
    for (const Particle& p : particles_) n += p.alive ? 1 : 0;
    return n;
}

// Stays true after a one-shot cycle ends until its last particle dies.
bool ParticleSim::is_active() const { return emitting_ || live_count() > 0; }

// Both vectors are cleared and filled in step, one entry per live particle. Dead slots are
// skipped, so an index here is not a slot number.
int ParticleSim::write_instances(std::vector<glm::mat4>* transforms, std::vector<glm::vec4>* colors, bool billboard,
                                 const glm::mat3& camera_basis) const {
    transforms->clear();
    colors->clear();
    for (const Particle& p : particles_) {
        if (!p.alive) continue;
        const float t = std::clamp(p.age / std::max(p.life, 1e-6f), 0.0f, 1.0f);
        const float size = p.scale * settings_.scale_curve.sample(t);
        glm::mat3 basis(1.0f);
        if (billboard) {
            const float c = std::cos(p.angle), sn = std::sin(p.angle);
            // Spin about the view axis.
            basis = camera_basis * glm::mat3(glm::vec3(c, sn, 0), glm::vec3(-sn, c, 0), glm::vec3(0, 0, 1));
        } else {
            if (settings_.align_y_to_velocity && glm::dot(p.velocity, p.velocity) > 1e-10f) {
                const glm::vec3 y = glm::normalize(p.velocity);
                glm::vec3 x = glm::cross(y, glm::vec3(0, 0, 1));
                // A velocity along z gives no usable cross product, so x serves as the helper axis
                // there.
                if (glm::dot(x, x) < 1e-6f) x = glm::cross(y, glm::vec3(1, 0, 0));
                x = glm::normalize(x);
                basis = glm::mat3(x, y, glm::cross(x, y));
            }
            if (p.angle != 0.0f) {
                const float c = std::cos(p.angle), sn = std::sin(p.angle);
                basis = basis * glm::mat3(glm::vec3(c, 0, -sn), glm::vec3(0, 1, 0), glm::vec3(sn, 0, c));
            }
        }
        glm::mat4 m(basis * size);
        // Set after scaling, so size affects the shape and not the position.
        m[3] = glm::vec4(p.position, 1.0f);
        transforms->push_back(m);
        glm::vec4 color = settings_.color;
        color.a *= settings_.alpha_curve.sample(t);
        colors->push_back(color);
    }
    return static_cast<int>(transforms->size());
}
