// The CPU emitter's motion: what a burst of the effects bank and the drifting motes rely on.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/particle_sim.h"

namespace {

// Steps ParticleSim by hand, with no renderer, and checks counts, positions, colours and curve
// samples against bounds worked out from the settings. The burst helper gives a one-second,
// gravity-free upward burst that tests adjust, and positions reads the particles back through
// write_instances. Settings go in first, then restart with the emitter's transform, then steps
// that each take the transform again. Particle speeds and directions vary, so most motion checks
// are ranges rather than exact values.
ParticleSettings burst(int amount) {
    ParticleSettings s;
    s.amount = amount;
    s.lifetime = 1.0f;
    s.one_shot = true;
    s.explosiveness = 1.0f;
    s.direction = {0, 1, 0};
    s.spread = 30.0f;
    s.velocity_min = 2.0f;
    s.velocity_max = 5.0f;
    s.gravity = {0, 0, 0};
    return s;
}

std::vector<glm::vec3> positions(const ParticleSim& sim) {
    std::vector<glm::mat4> t;
    std::vector<glm::vec4> c;
    sim.write_instances(&t, &c, false, glm::mat3(1.0f));
    std::vector<glm::vec3> out;
    // The fourth column of each matrix is its translation; the colours are fetched only because
    // write_instances fills both lists.
    for (const glm::mat4& m : t) out.emplace_back(m[3]);
    return out;
}

TEST(ParticleSim, OneShotBurstLeavesAtOnceStaysInWorldAndExpires) {
    ParticleSim sim;
    sim.set_settings(burst(12));
    const glm::mat4 at = glm::translate(glm::mat4(1.0f), {5, 0, 0});
    sim.restart(at);
    EXPECT_EQ(sim.live_count(), 12);  // visible in the very frame of the burst
    sim.step(0.1, at);
    // Moving the emitter away leaves world-space particles where they were.
    const glm::mat4 away = glm::translate(glm::mat4(1.0f), {-50, 0, 0});
    // If particles followed the emitter they would now be near x = -50, far outside the tolerance
    // of 1 around 5.
    sim.step(0.1, away);
    for (const glm::vec3& p : positions(sim)) {
        EXPECT_NEAR(p.x, 5.0f, 1.0f);
        // The slowest particle at the cone's edge rises 2 * cos(30°) * 0.2 = 0.35, and the fastest
        // straight up 5 * 0.2 = 1.0, hence the two bounds.
        EXPECT_GT(p.y, 0.3f);  // up the cone at 2..5 m/s for 0.2 s
        EXPECT_LT(p.y, 1.01f);
    }
    // Total age becomes 0.1 + 0.1 + 0.85 = 1.05 s, just past the one-second lifetime.
    sim.step(0.85, away);
    EXPECT_EQ(sim.live_count(), 0);
    EXPECT_FALSE(sim.is_active());
    // Restart drops what is alive and fires again.
    sim.restart(at);
    // At half their lifetime all 12 are still alive, so the restart has something to drop.
    sim.step(0.5, at);
    sim.restart(at);
    EXPECT_EQ(sim.live_count(), 12);
}

TEST(ParticleSim, SpreadFlatnessDampingAndGravity) {
    struct Case {
        const char* name;
        float spread, flatness, damping;
        glm::vec3 gravity;
        std::function<void(const std::vector<glm::vec3>&)> check;
    };
    const Case cases[] = {
        {"zero spread goes straight up", 0.0f, 0.0f, 0.0f, {0, 0, 0},
         [](const std::vector<glm::vec3>& ps) {
             for (const glm::vec3& p : ps) {
                 EXPECT_NEAR(p.x, 0.0f, 1e-4f);
                 EXPECT_NEAR(p.z, 0.0f, 1e-4f);
             }
         }},
        {"a flat fan keeps to one plane", 60.0f, 1.0f, 0.0f, {0, 0, 0},
         [](const std::vector<glm::vec3>& ps) {
             float spread_x = 0.0f, spread_z = 0.0f;
             for (const glm::vec3& p : ps) {
                 spread_x = std::max(spread_x, std::abs(p.x));
                 spread_z = std::max(spread_z, std::abs(p.z));
             }
             // Without this check, particles that never spread at all would pass as flat. Taking
             // the larger and smaller extent lets the fan lie along either x or z.
             EXPECT_GT(std::max(spread_x, spread_z), 0.1f);
             EXPECT_LT(std::min(spread_x, spread_z), 1e-4f);
         }},
        {"damping stops them within the cone's reach", 0.0f, 0.0f, 100.0f, {0, 0, 0},
         [](const std::vector<glm::vec3>& ps) {
             // Stopping from 5 m/s at 100 m/s² takes about 5² / (2 * 100) = 0.125 m; undamped,
             // even the slowest would reach 0.6 m.
             for (const glm::vec3& p : ps) EXPECT_LT(p.y, 0.15f);  // 5 m/s lost in 0.05 s
         }},
        {"gravity pulls them back down", 0.0f, 0.0f, 0.0f, {0, -60, 0},
         [](const std::vector<glm::vec3>& ps) {
             // After 0.3 s the fastest is at 5 * 0.3 - 0.5 * 60 * 0.3² = -1.2, so slower ones are
             // lower still.
             for (const glm::vec3& p : ps) EXPECT_LT(p.y, 0.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSettings s = burst(40);
        s.spread = c.spread;
        s.flatness = c.flatness;
        s.damping_min = s.damping_max = c.damping;
        s.gravity = c.gravity;
        ParticleSim sim;
        sim.set_settings(s);
        sim.restart(glm::mat4(1.0f));
        // Thirty steps make 0.3 s, well within the lifetime, so all 40 must still be present.
        for (int i = 0; i < 30; ++i) sim.step(0.01, glm::mat4(1.0f));
        const auto ps = positions(sim);
        // The case checks loop over the positions and some would pass on an empty list, so the
        // count has to hold first.
        ASSERT_EQ(ps.size(), 40u);
        c.check(ps);
    }
}

TEST(ParticleSim, ContinuousEmitterWithPreRunIsFullAtOnceAndKeepsItsCount) {
    ParticleSettings s;
    s.amount = 40;
    s.lifetime = 7.0f;
    s.preprocess = 7.0f;
    s.shape = EmissionShape::Box;
    s.box_extents = {2.4f, 1.3f, 5.0f};
    s.velocity_min = 0.05f;
    s.velocity_max = 0.22f;
    s.gravity = {0, 0.02f, 0};
    s.alpha_curve.points = {{0, 0}, {0.15f, 1}, {0.8f, 1}, {1, 0}};
    ParticleSim sim;
    sim.set_settings(s);
    sim.restart(glm::mat4(1.0f));
    EXPECT_GE(sim.live_count(), 39);
    // Ten seconds exceeds the seven-second lifetime, so the count now depends on particles being
    // replaced, not on those from the pre-run.
    for (int i = 0; i < 600; ++i) sim.step(1.0 / 60.0, glm::mat4(1.0f));
    EXPECT_GE(sim.live_count(), 39);
    std::vector<glm::mat4> t;
    std::vector<glm::vec4> c;
    sim.write_instances(&t, &c, true, glm::mat3(1.0f));
    for (const glm::mat4& m : t) {
        // The limit is 2.4 + 0.22 * 7 + 0.01 = 3.95; gravity acts on y alone and adds nothing to
        // x.
        EXPECT_LE(std::abs(m[3].x), 2.4f + 0.22f * 7.0f + 0.01f);  // inside the box plus its drift
    }
    // Starting at 1 makes an empty colour list fail the check instead of passing it.
    float faint = 1.0f;
    for (const glm::vec4& col : c) faint = std::min(faint, col.a);
    EXPECT_LT(faint, 0.5f);  // someone is always fading in or out
}

TEST(ParticleSim, CurvesPassThroughTheirPointsWithLevelTangents) {
    ParticleCurve curve;
    curve.points = {{0.0f, 1.0f}, {0.6f, 0.8f}, {1.0f, 0.15f}};
    EXPECT_FLOAT_EQ(curve.sample(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.sample(0.6f), 0.8f);
    EXPECT_FLOAT_EQ(curve.sample(1.0f), 0.15f);
    EXPECT_FLOAT_EQ(curve.sample(0.3f), 0.9f);  // halfway between two points
    // This is what tells level tangents from straight lines, which also give 0.9 at 0.3: a
    // straight line would read about 0.8033 here, outside the tolerance.
    EXPECT_NEAR(curve.sample(0.59f), 0.8f, 0.001f);  // flat on arrival
    EXPECT_FLOAT_EQ(ParticleCurve{}.sample(0.4f), 1.0f);
}

}  // namespace
