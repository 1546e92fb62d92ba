// engine_services.h: the one registry of the app-wide engine objects (servers, input).
// The App creates them after its backend is up (with the GL context current when the run
// has one) and destroys them in reverse order before the backend goes down. Each server's
// module adds its pointer to EngineServices and its create/destroy lines to
// engine_services.cpp, and nowhere else. A pointer is nullptr while no app runs, or when
// that server could not start (no GL, no audio device): every user checks and skips.
// Main thread only.
#pragma once

class App;
class AudioServer;
class Input;
class PhysicsServer;
class RenderServer;
class StateDump;

struct EngineServices {
    App* app = nullptr;
    Input* input = nullptr;
    StateDump* dump = nullptr;  // the --dump snapshot's sections
    AudioServer* audio = nullptr;      // mixes once a frame; a silent sink when no device opens
    PhysicsServer* physics = nullptr;  // steps with the scaled delta, not while paused
    RenderServer* render = nullptr;    // with GL only; also RenderServer::get_active()
};

// The registry of the running app; all nullptr outside a run.
EngineServices& engine_services();

// Called by the App only, in this order during a run.
void create_engine_services(App& app);
// Once a frame after the tree's process: servers that step (audio mixing, physics) and
// the render server's draw. `real_delta` is unscaled seconds.
void step_engine_services(double real_delta);
void draw_engine_services();
void destroy_engine_services();
