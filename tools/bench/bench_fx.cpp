// bench_fx: the effects at their peak: the bank kept at its budget of 300 counted particles
// (bursts of every kind at full strength, refilled as they expire) with all 8 floating words
// showing and the screen juice shaking the camera. Reports the CPU time of one frame's update
// (the bank, its 25 emitters and 8 words, the juice), with and without a render server, and of
// drawing that frame offscreen (the GL work itself is not waited for); as counters the
// particles counted and alive, the words showing, the draw calls and the triangles.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/directional_light_3d.h"
#include "engine/scene/particles_3d.h"
#include "game/fx/fx_bank.h"
#include "game/fx/juice_fx.h"

namespace {

constexpr int window_w = 960, window_h = 540;
constexpr double frame_sec = 1.0 / 60.0;

struct FxScene {
    std::unique_ptr<SceneTree> tree;
    FxBank* bank = nullptr;
    JuiceFx* juice = nullptr;
    int frames = 0;
    size_t next_kind = 0;

    FxScene() {
        tree = std::make_unique<SceneTree>();
        Node* root = tree->get_root();
        bank = tree->add_app_object(std::make_unique<FxBank>());
        juice = tree->add_app_object(std::make_unique<JuiceFx>());
        auto* cam = root->make_child<Camera3D>();
        cam->set_position({0, 1.6f, 1.0f});
        cam->look_at({0, 1.0f, -2.0f});
        auto* sun = root->make_child<DirectionalLight3D>();
        sun->look_at({-0.4f, -1.0f, -0.3f});
    }

    // Bursts at full strength until the budget is spent, and words until all 8 show.
    void top_up() {
        for (size_t tries = 0; tries < FxBank::SPECS.size() && bank->get_live_particles() < FxBank::MAX_LIVE; ++tries) {
            const float x = static_cast<float>(next_kind) * 0.3f - 1.0f;
            bank->burst(FxBank::SPECS[next_kind].kind, {x, 1.0f, -2.0f}, {0.3f, 1.0f, 0.0f}, 5.0);
            next_kind = (next_kind + 1) % FxBank::SPECS.size();
        }
        while (bank->get_active_popups() < FxBank::MAX_POPUPS)
            bank->popup("Чистый срез!", {0.0f, 1.3f, -2.0f}, {1.0f, 0.93f, 0.55f, 1.0f});
        if (frames % 20 == 0) juice->shake(10.0);
    }

    void step() {
        top_up();
        tree->process_frame(frame_sec);
        ++frames;
    }

    int particles_alive() const {
        int n = 0;
        for (const FxBank::BurstSpec& spec : FxBank::SPECS)
            for (int i = 0; i < spec.pool; ++i) n += bank->get_emitter(spec.kind, i)->get_live_count();
        return n;
    }

    void count(benchmark::State& state) const {
        state.counters["particles_counted"] = bank->get_live_particles();
        state.counters["particles_alive"] = particles_alive();
        state.counters["popups"] = bank->get_active_popups();
    }
};

struct Gl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<RenderServer> server;
    std::unique_ptr<FxScene> scene;
    bool ok = false;

    Gl() {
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
        scene = std::make_unique<FxScene>();
        for (int i = 0; i < 60; ++i) scene->step();  // reach the peak before measuring
        server->render_frame(window_w, window_h);
        ok = true;
    }

    ~Gl() {
        scene.reset();
        RenderServer::set_active(nullptr);
        server.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

Gl& gl() {
    static Gl g;
    return g;
}

void BM_FxUpdatePeak(benchmark::State& state) {
    Gl& g = gl();
    if (!g.ok) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    for (auto _ : state) g.scene->step();
    g.scene->count(state);
}

void BM_FxDrawPeak(benchmark::State& state) {
    Gl& g = gl();
    if (!g.ok) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g.scene->step();
        state.ResumeTiming();
        g.server->render_frame(window_w, window_h);
        if (++frames % 8 == 0) g.server->wait_idle();  // let the GL queue drain now and then
    }
    const FrameStats& st = g.server->get_stats();
    state.counters["draw_calls"] = st.draw_calls;
    state.counters["triangles"] = st.triangles;
    g.scene->count(state);
}

// The same update with no render server (nothing uploaded): the bank's own bookkeeping and
// the particle simulation.
void BM_FxUpdatePeakNoServer(benchmark::State& state) {
    RenderServer* active = RenderServer::get_active();
    RenderServer::set_active(nullptr);
    {
        FxScene scene;
        for (int i = 0; i < 60; ++i) scene.step();
        for (auto _ : state) scene.step();
        scene.count(state);
    }
    RenderServer::set_active(active);
}

}  // namespace

BENCHMARK(BM_FxUpdatePeak)->MinTime(1.0);
BENCHMARK(BM_FxDrawPeak)->MinTime(1.0);
BENCHMARK(BM_FxUpdatePeakNoServer);
