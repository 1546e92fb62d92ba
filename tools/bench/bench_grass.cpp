// The grass field at its cap: 24,000 tufts (density 60 on the 20 m × 20 m patch) drawn from the
// walker's eye, offscreen on whatever GL the machine has (llvmpipe in CI). Every frame the walker
// moves on 2.3 cm (1.4 m/s), the window follows and one air cut of 0.22 m crosses the view, so
// the mask changes and goes up once a frame. Figures: the CPU time of the field's own frame
// (follow, cut, upload), of one cut, and of a whole drawn frame (submitted, not waited for), with
// the draw calls, triangles and tufts as counters.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/scene_tree.h"
#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/directional_light_3d.h"
#include "engine/scene/world_environment.h"
#include "game/world/grass_field.h"

namespace {

constexpr int window_w = 540, window_h = 960;
constexpr float step_m = 1.4f / 60.0f;

struct Bench {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<RenderServer> server;
    std::unique_ptr<SceneTree> tree;
    GrassField* grass = nullptr;
    Camera3D* camera = nullptr;
    float walker_z = 0.0f;
    int frames = 0;
    bool ok = false;

    Bench() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window = SDL_CreateWindow("bench", 0, 0, window_w, window_h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return;
        context = SDL_GL_CreateContext(window);
        if (!context) return;
        const auto res = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "res";
        server = std::make_unique<RenderServer>();
        if (!server->init(res.string())) return;
        RenderServer::set_active(server.get());
        build();
        ok = grass->get_tuft_count() == GrassField::MAX_TUFTS;
    }

    ~Bench() {
        tree.reset();
        server.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    void build() {
        tree = std::make_unique<SceneTree>();
        Node* root = tree->get_root();
        camera = root->make_child<Camera3D>();
        camera->set_fov(70.0f);
        auto* sun = root->make_child<DirectionalLight3D>();
        sun->look_at({-0.4f, -1.0f, -0.3f});
        auto* env = root->make_child<WorldEnvironment>();
        EnvironmentData e;
        e.fog_enabled = true;
        e.fog_density = 0.01f;
        e.ambient_color = {0.6f, 0.65f, 0.9f};
        env->set_environment(e);
        auto field = std::make_unique<GrassField>();
        field->set_density(60.0f);
        grass = root->add_child(std::move(field));
        place_eye();
    }

    void place_eye() {
        camera->set_position({0.0f, 1.0f, walker_z});
        camera->set_rotation({-12.0f * 3.14159265f / 180.0f, 0.0f, 0.0f});
    }

    // The field's part of one frame: the walk, the window, one air cut; the upload comes in
    // the tree's frame.
    void walk_and_cut() {
        walker_z -= step_m;
        place_eye();
        grass->follow_walker({0.0f, 0.0f, walker_z});
        const float z = walker_z - 1.6f;
        const float x = (frames % 2 == 0) ? 1.0f : -1.0f;
        grass->cut_segment({-x, 0.0f, z}, {x, 0.0f, z - 0.3f}, 0.22f);
        ++frames;
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_GrassFieldFrame(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    const int uploads = b.grass->get_upload_count();
    int frames = 0;
    for (auto _ : state) {
        b.walk_and_cut();
        b.tree->process_frame(1.0 / 60.0);
        ++frames;
        if (frames % 8 == 0) b.server->wait_idle();
    }
    state.counters["uploads_per_frame"] =
        frames > 0 ? static_cast<double>(b.grass->get_upload_count() - uploads) / frames : 0.0;
}

void BM_GrassCutSegment(benchmark::State& state) {
    GrassField field;
    field.set_center({0.0f, 0.0f, -8.5f});
    int i = 0;
    for (auto _ : state) {
        const float z = -2.0f - 0.05f * static_cast<float>(i++ % 100);
        field.cut_segment({-1.0f, 0.0f, z}, {1.0f, 0.0f, z - 0.3f}, 0.22f);
    }
    benchmark::DoNotOptimize(field.cut_fraction());
}

void BM_GrassDrawnFrame(benchmark::State& state) {
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    int frames = 0;
    for (auto _ : state) {
        b.walk_and_cut();
        b.tree->process_frame(1.0 / 60.0);
        b.server->render_frame(window_w, window_h);
        ++frames;
        if (frames % 8 == 0) b.server->wait_idle();
    }
    const FrameStats& st = b.server->get_stats();
    state.counters["draw_calls"] = st.draw_calls;
    state.counters["triangles"] = st.triangles;
    state.counters["tufts"] = b.grass->get_drawn_count();
}

}  // namespace

BENCHMARK(BM_GrassFieldFrame);
BENCHMARK(BM_GrassCutSegment);
BENCHMARK(BM_GrassDrawnFrame);
