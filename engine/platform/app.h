// app.h: the App: owns the backend, the engine services and the SceneTree, and runs the
// frame loop: events, the tree's process, the servers' step and draw, present.
//
// Contract. One App at a time (it registers itself in engine_services()). Main thread only.
// Frame order: the simulated clock moves (headless), the backend's events are routed
// (input first, then window notices), frame_started hooks run (scripted input), the tree
// processes (scaled delta = real delta × time scale), the servers step, then, when there
// is GL, they draw (which lays the interface out) and `drawing` is emitted, frame_drawn hooks
// run (frame grabs), and the frame is presented; without GL the interface is laid out in the
// draw's place, so a frame leaves the same rectangles with and without GL.
// Times are seconds. A real frame's delta is the measured wall time, capped at
// max_real_delta so that a stall (a hidden tab, a debugger) does not jump the game; a
// headless run uses the fixed delta and the clocks follow simulated time.
// Sizes are window pixels.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/signal.h"
#include "engine/platform/backend.h"

class SceneTree;
class Node;
class Input;

struct AppConfig {
    BackendKind backend = BackendKind::Default;
    std::string title = "Бурьянобой";
    glm::ivec2 window_size{1280, 720};
    bool want_gl = true;            // headless: open an offscreen context
    double fixed_delta = 0.0;       // > 0: every frame steps by exactly this (headless)
    int max_frames = 0;             // > 0: quit after this many frames
    int draw_from = 0;              // > 1: frames before it are not drawn (laid out as without GL)
    double start_unix = -1.0;       // >= 0 with a fixed delta: the simulated clock's start
    uint64_t random_seed = 0;       // with a fixed delta: seeds global_random() and every randomize()
    std::string res_root;           // --res: the resource root (empty: see resources.h)
    std::string user_dir;           // --user-dir: the user data folder instead of the system's
    std::vector<std::string> user_args;  // command-line arguments the engine did not take
    // --audio null: mix into the silent sink and let the game play there as on a device, so a
    // headless run renders its sound (bus peaks) offline.
    bool audio_null = false;
};

class App : public BackendEvents {
public:
    static constexpr double max_real_delta = 0.25;

    explicit App(AppConfig config);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Opens the backend and creates the engine services and the tree. False (after a
    // warning) when the backend cannot start.
    bool init();
    // Adds the main scene under the tree's root (after the app-wide objects) once the
    // platform services are ready (web: the user folder synced in; desktop: at once).
    // Returns the scene, which may enter the tree a few frames later on the web.
    Node* set_main_scene(std::unique_ptr<Node> scene);
    // True while the main scene waits for the platform services (web: the first sync).
    bool has_pending_scene() const { return pending_scene_ != nullptr; }
    // Runs frames until quit() or max_frames; returns the exit code. On the web it starts
    // the browser's loop and returns 0 at once.
    int run();
    // One whole frame; false once the app should stop. The harness steps with it.
    bool step_frame();

    SceneTree& get_tree() { return *tree_; }
    Input& get_input();
    Backend& get_backend() { return *backend_; }
    const AppConfig& get_config() const { return config_; }
    const std::string& get_res_root() const;

    // Timing.
    double get_real_delta() const { return real_delta_; }
    double get_delta() const;  // scaled by the tree's time scale
    double get_fps() const { return fps_; }  // frames over the last whole second
    // 0 = no cap. The web build paces by animation frames and skips frames above the cap.
    void set_max_fps(int fps) { max_fps_ = fps < 0 ? 0 : fps; }
    int get_max_fps() const { return max_fps_; }
    uint64_t get_frames_drawn() const { return frames_; }

    // Window.
    glm::ivec2 get_window_size() const;
    void set_window_size(glm::ivec2 size) { backend_->request_window_size(size); }
    WindowRect get_safe_area() const;
    void set_orientation(ScreenOrientation orientation);
    ScreenOrientation get_orientation() const { return orientation_; }
    bool is_window_focused() const { return focused_; }
    bool is_mouse_inside() const { return mouse_inside_; }

    // Process.
    void quit(int exit_code = 0);
    bool is_quitting() const { return quitting_; }
    // When true (the default) a close request quits after close_requested is emitted.
    void set_auto_accept_quit(bool on) { auto_accept_quit_ = on; }
    static bool is_debug_build();
    bool has_display() const { return backend_->has_display(); }
    bool has_gl() const { return backend_->has_gl(); }
    std::string get_os_name() const { return backend_->get_os_name(); }
    const char* get_backend_name() const { return backend_->get_name(); }
    bool is_headless() const { return config_.backend == BackendKind::Headless; }
    // Started with `--audio null` (AppConfig::audio_null).
    bool is_audio_null() const { return config_.audio_null; }

    // Notices.
    Signal<glm::ivec2> window_resized;
    Signal<> focus_lost, focus_entered;
    Signal<> app_paused, app_resumed;  // to the background and back (page hidden/shown)
    Signal<> close_requested, back_requested;
    Signal<> mouse_entered, mouse_exited;
    // Each frame with GL, after the servers drew and before present (the stand-in draws here).
    Signal<> drawing;

    // Hooks for the driver and the harness: before the tree's process (frame number from 1),
    // and after drawing (with GL only).
    void add_frame_started_hook(std::function<void(uint64_t frame)> hook);
    void add_frame_drawn_hook(std::function<void(uint64_t frame)> hook);

    // BackendEvents.
    void backend_input(const InputEvent& event) override;
    void backend_resized(glm::ivec2 size) override;
    void backend_focus(bool focused) override;
    void backend_paused(bool paused) override;
    void backend_close_request() override;
    void backend_back_request() override;
    void backend_mouse_inside(bool inside) override;

private:
    double measure_delta();
    void add_pending_scene();

    AppConfig config_;
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<SceneTree> tree_;
    std::unique_ptr<Node> pending_scene_;
    bool initialized_ = false;
    bool quitting_ = false;
    bool auto_accept_quit_ = true;
    int exit_code_ = 0;
    bool focused_ = true;
    bool mouse_inside_ = false;
    bool paused_ = false;
    ScreenOrientation orientation_ = ScreenOrientation::Landscape;
    uint64_t frames_ = 0;
    double real_delta_ = 0.0;
    uint64_t last_usec_ = 0;
    bool have_last_ = false;
    double fps_ = 0.0;
    uint64_t fps_start_usec_ = 0;
    int fps_frames_ = 0;
    bool fps_started_ = false;
    int max_fps_ = 0;
    std::vector<std::function<void(uint64_t)>> started_hooks_;
    std::vector<std::function<void(uint64_t)>> drawn_hooks_;
};
