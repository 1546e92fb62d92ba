// The renderer on a street-sized load, offscreen on whatever GL the machine has (llvmpipe in
// CI): 8 street meshes of 20,000 triangles, one instanced field of 24,000 blades and 300
// particles in 25 one-shot emitters. Reports the CPU time to build and submit one frame (the
// GL work itself is not waited for) and, as counters, the draw calls and triangles per frame.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/directional_light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/multi_mesh_instance_3d.h"
#include "engine/scene/particles_3d.h"
#include "engine/scene/world_environment.h"

namespace {

// Times whole frames through the render server, and the particle simulation alone. The window, GL
// context, server and scene live in one Bench, built on the first call to bench() and shared by
// both frame benchmarks, so emitter state carries over from one run to the next. frame() does the
// timing and skips with an error when the setup did not finish. BM_ParticleStep300 uses
// simulations of its own and needs no GL.
constexpr int window_w = 960, window_h = 540;

// A 16 m street chunk as one mesh: a bumpy grid of 100 × 100 quads (20,000 triangles).
MeshData street_chunk(Random& rng) {
    MeshData d;
    constexpr int n = 100;
    // Both loops include n, because 100 quads need 101 points along an edge: 10,201 vertices in
    // all.
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            const float fx = static_cast<float>(x) / n, fz = static_cast<float>(z) / n;
            d.positions.emplace_back(fx * 8.0f - 4.0f, static_cast<float>(rng.randf()) * 0.05f, -fz * 16.0f);
            d.normals.emplace_back(0, 1, 0);
            d.colors.emplace_back(0.5f, 0.45f, 0.35f, 1.0f);
        }
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // Corners of one quad in rows of 101 vertices. For z = 0, x = 0: a = 0, b = 1, c =
            // 102, e = 101, which gives the triangles (0, 101, 102) and (0, 102, 1).
            const uint32_t a = static_cast<uint32_t>(z * (n + 1) + x), b = a + 1, c = a + n + 2, e = a + n + 1;
            d.indices.insert(d.indices.end(), {a, e, c, a, c, b});
        }
    return d;
}

// Points 0 and 2 are the foot, 3 and 4 the half-height pair and 1 the tip. Three triangles a blade
// make 72,000 for the whole field.
MeshData blade() {
    MeshData d;
    d.positions = {{-0.02f, 0, 0}, {0.0f, 0.3f, 0}, {0.02f, 0, 0}, {-0.01f, 0.15f, 0}, {0.01f, 0.15f, 0}};
    d.indices = {0, 3, 2, 3, 1, 4, 3, 4, 2};
    return d;
}

struct Bench {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<RenderServer> server;
    std::unique_ptr<SceneTree> tree;
    std::vector<Particles3D*> emitters;
    bool ok = false;

    // Every failed step returns early and leaves ok false; whatever was made by then stays in the
    // members for the destructor to release.
    Bench() {
        // The last argument 0 keeps a video driver already set in the environment, so the
        // benchmark can also be run on a real display.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        // The context attributes must be set before the window and the context are created, or
        // they do not apply to them.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window = SDL_CreateWindow("bench", 0, 0, window_w, window_h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return;
        context = SDL_GL_CreateContext(window);
        if (!context) return;
        // Found from the executable's own path, so the benchmark can be started from any working
        // directory.
        const auto res = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "res";
        server = std::make_unique<RenderServer>();
        if (!server->init(res.string())) return;
        RenderServer::set_active(server.get());
        build();
        ok = true;
    }

    // The order matters: nodes go before the server that made their meshes and materials, and the
    // server goes while the GL context still exists. The null checks cover a constructor that
    // stopped half-way.
    ~Bench() {
        tree.reset();
        server.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    void build() {
        RenderServer& rs = *server;
        tree = std::make_unique<SceneTree>();
        Node* root = tree->get_root();
        auto* cam = root->make_child<Camera3D>();
        cam->set_position({0, 1.6f, 2});
        cam->look_at({0, 1.2f, -10});
        auto* sun = root->make_child<DirectionalLight3D>();
        sun->look_at({-0.4f, -1.0f, -0.3f});
        auto* env = root->make_child<WorldEnvironment>();
        EnvironmentData e;
        e.sky_material = rs.material_create_shader("shaders/sky_paint");
        e.fog_enabled = true;
        e.fog_density = 0.01f;
        e.ambient_color = {0.6f, 0.65f, 0.9f};
        e.adjustments = true;
        e.saturation = 1.12f;
        e.contrast = 1.04f;
        env->set_environment(e);

        // One seeded generator feeds the chunks first and the field after them, so adding or
        // reordering random calls changes everything built later.
        Random rng(7);
        StandardMaterialDesc street;
        street.vertex_color_as_albedo = true;
        const MaterialHandle street_mat = rs.material_create_standard(street);
        // Each chunk gets a mesh of its own. A chunk runs from its local z = 0 to -16, so steps of
        // 16 m lay the eight end to end over 128 m.
        for (int i = 0; i < 8; ++i) {
            const MeshHandle mesh = rs.mesh_create();
            rs.mesh_add_surface(mesh, street_chunk(rng), street_mat);
            auto* chunk = root->make_child<MeshInstance3D>();
            chunk->set_mesh(mesh, true);
            chunk->set_position({0, 0, -16.0f * static_cast<float>(i)});
        }

        const MultiMeshHandle field = rs.multimesh_create();
        const MeshHandle blade_mesh = rs.mesh_create();
        rs.mesh_add_surface(blade_mesh, blade());
        rs.multimesh_set_mesh(field, blade_mesh);
        rs.multimesh_allocate(field, 24000);
        for (int i = 0; i < 24000; ++i) {
            const glm::vec3 p(static_cast<float>(rng.randf_range(-4, 4)), 0, static_cast<float>(rng.randf_range(-30, 0)));
            // The rotation acts on the blade first and the translation after it, so each blade
            // turns about its own foot instead of swinging around the origin.
            const glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.0f), p), static_cast<float>(rng.randf() * 6.28),
                                            glm::vec3(0, 1, 0));
            rs.multimesh_set_instance(field, i, m, {0.3f, 0.6f, 0.2f, 1.0f}, {static_cast<float>(rng.randf()), 0, 0, 0});
        }
        // Bounds for the whole field, given by hand: 0.4 m of height leaves room above the 0.3 m
        // blades.
        RenderBounds box;
        box.merge(glm::vec3(-4, 0, -30));
        box.merge(glm::vec3(4, 0.4f, 0));
        rs.multimesh_set_custom_bounds(field, box);
        StandardMaterialDesc grass;
        // The blades are flat and turned at random, so many face away from the camera and would
        // vanish with culling on.
        grass.state.cull = CullMode::Disabled;
        auto* grass_node = root->make_child<MultiMeshInstance3D>();
        grass_node->set_multimesh(field);
        grass_node->set_material_override(rs.material_create_standard(grass));

        ParticleSettings ps;
        // 12 particles in each of the 25 emitters make the 300.
        ps.amount = 12;
        ps.lifetime = 1.0f;
        ps.one_shot = true;
        ps.explosiveness = 1.0f;
        ps.direction = {0, 1, 0};
        ps.spread = 40.0f;
        ps.velocity_min = 1.0f;
        ps.velocity_max = 3.0f;
        ps.gravity = {0, -9, 0};
        ps.align_y_to_velocity = true;
        const MeshHandle drop = rs.primitive_mesh(sphere_desc(0.02f, 0.07f, 6, 3));
        for (int i = 0; i < 25; ++i) {
            auto* p = root->make_child<Particles3D>();
            p->set_settings(ps);
            p->set_draw_mesh(drop);
            // A grid of 5 by 5, one metre apart: i = 7 lands at x = 0, z = -3.
            p->set_position({static_cast<float>(i % 5) - 2.0f, 1.0f, -2.0f - static_cast<float>(i / 5)});
            emitters.push_back(p);
        }
    }

    void burst_all() {
        for (Particles3D* p : emitters) p->restart();
    }
};

// The benchmark library may call a benchmark function several times while it settles on an
// iteration count; the static keeps the costly setup to one.
Bench& bench() {
    static Bench b;
    return b;
}

void frame(benchmark::State& state, bool with_tree) {
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    int frames = 0;
    for (auto _ : state) {
        // Particles live 1 s and 50 frames of 1/60 s take about 0.83 s, so a burst is renewed
        // before it runs out. The count starts at 0 in each call, so a run opens with a burst.
        if (frames % 50 == 0) b.burst_all();  // keep all 300 particles alive
        if (with_tree) b.tree->process_frame(1.0 / 60.0);
        b.server->render_frame(window_w, window_h);
        ++frames;
        // This wait is inside the timed loop, so its cost is spread over eight frames.
        if (frames % 8 == 0) b.server->wait_idle();  // let the GL queue drain now and then
    }
    // Read after the loop, so the counters describe the last frame drawn and not an average.
    const FrameStats& st = b.server->get_stats();
    state.counters["draw_calls"] = st.draw_calls;
    state.counters["triangles"] = st.triangles;
    int live = 0;
    for (Particles3D* p : b.emitters) live += p->get_live_count();
    state.counters["particles"] = live;
}

// Leaves process_frame out, so the difference from BM_FrameWithParticles is the cost of updating
// the scene tree.
void BM_RenderSubmit(benchmark::State& state) { frame(state, false); }
void BM_FrameWithParticles(benchmark::State& state) { frame(state, true); }

void BM_ParticleStep300(benchmark::State& state) {
    std::vector<ParticleSim> sims(25);
    ParticleSettings ps;
    ps.amount = 12;
    ps.lifetime = 1.0f;
    ps.one_shot = true;
    ps.explosiveness = 1.0f;
    ps.spread = 40.0f;
    ps.velocity_max = 3.0f;
    for (ParticleSim& s : sims) s.set_settings(ps);
    std::vector<glm::mat4> t;
    std::vector<glm::vec4> c;
    int frames = 0;
    for (auto _ : state) {
        // The same 50-frame renewal as in frame(); the post-increment makes the very first pass a
        // restart, before any step.
        if (frames++ % 50 == 0)
            for (ParticleSim& s : sims) s.restart(glm::mat4(1.0f));
        for (ParticleSim& s : sims) {
            s.step(1.0 / 60.0, glm::mat4(1.0f));
            s.write_instances(&t, &c, false, glm::mat3(1.0f));
        }
        benchmark::DoNotOptimize(t.data());
    }
}

}  // namespace

BENCHMARK(BM_RenderSubmit)->MinTime(1.0);
BENCHMARK(BM_FrameWithParticles)->MinTime(1.0);
BENCHMARK(BM_ParticleStep300);
