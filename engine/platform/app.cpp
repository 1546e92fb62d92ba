#include "engine/platform/app.h"

#include <algorithm>
#include <cassert>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/input/input_router.h"
#include "engine/platform/engine_services.h"
#include "engine/platform/services.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui_root.h"


App::App(AppConfig config) : config_(std::move(config)) {}

App::~App() {
    if (!initialized_) return;
    // The tree goes first: its nodes may still hold server handles.
    tree_.reset();
    pending_scene_.reset();
    destroy_engine_services();
    backend_->shutdown();
    if (config_.fixed_delta > 0.0) {
        clocks::use_real_time();
        Random::clear_replay_seed();
    }
}

bool App::init() {
    assert(!initialized_);
    assert(engine_services().app == nullptr && "one App at a time");
    if (config_.fixed_delta > 0.0) {
        clocks::use_simulated_time(config_.start_unix >= 0.0 ? config_.start_unix : 0.0);
        global_random().set_seed(config_.random_seed);
        Random::set_replay_seed(config_.random_seed);
    } else {
        global_random().randomize();
    }
    backend_ = make_backend(config_.backend);
    BackendConfig bc;
    bc.title = config_.title;
    bc.size = config_.window_size;
    bc.want_gl = config_.want_gl;
    if (!backend_->init(bc, this)) {
        log_warning(str_printf("App: the %s backend cannot start", backend_->get_name()));
        if (config_.fixed_delta > 0.0) {
            clocks::use_real_time();
            Random::clear_replay_seed();
        }
        return false;
    }
    platform_services_start({config_.user_dir, config_.res_root, config_.user_args});
    create_engine_services(*this);
    tree_ = std::make_unique<SceneTree>();
    Input& input = get_input();
    // The interface root, the first app-wide object: it lays out, draws and routes the 2D layer.
    UiRoot* ui = tree_->add_app_object(std::make_unique<UiRoot>());
    ui->set_window_size(backend_->get_window_size());
    const WindowRect safe = backend_->get_safe_area();
    ui->set_safe_area(CanvasRect{glm::vec2(safe.position), glm::vec2(safe.size)});
    UiRoot::load_default_font(get_res_root());  // the resolved root: --res may be empty
    // The pointer shows the cursor of the control under it (a hand over buttons); the two
    // enums list the same shapes in the same order.
    static_assert(static_cast<int>(CursorShape::Forbidden) == static_cast<int>(PointerShape::Forbidden));
    ui->cursor_shape_changed.connect(nullptr, [this](CursorShape shape) {
        backend_->set_pointer_shape(static_cast<PointerShape>(static_cast<int>(shape)));
    });
    // Receivers (the page-level pass) first, then the controls under the pointer.
    input.set_router([this](const InputEvent& e) {
        if (route_input_to_tree(*tree_, e)) return;
        if (UiRoot* root = tree_->get_app_object<UiRoot>(UiRoot::app_name)) root->handle_event(e);
    });
    input.set_vibrate_hook([this](int msec) { backend_->vibrate(msec); });
    initialized_ = true;
    return true;
}

Node* App::set_main_scene(std::unique_ptr<Node> scene) {
    if (!scene) return nullptr;
    Node* raw = scene.get();
    pending_scene_ = std::move(scene);
    add_pending_scene();
    return raw;
}

void App::add_pending_scene() {
    // The game reads its profile on entering the tree: on the web only after the user
    // folder's first sync from IndexedDB.
    if (pending_scene_ && platform_services_ready()) tree_->get_root()->add_child(std::move(pending_scene_));
}

const std::string& App::get_res_root() const { return Resources::get().get_root(); }

Input& App::get_input() { return *engine_services().input; }

double App::get_delta() const { return real_delta_ * tree_->get_time_scale(); }

glm::ivec2 App::get_window_size() const { return backend_->get_window_size(); }

WindowRect App::get_safe_area() const { return backend_->get_safe_area(); }

void App::set_orientation(ScreenOrientation orientation) {
    orientation_ = orientation;
    backend_->set_orientation(orientation);
}

bool App::is_debug_build() {
#ifdef BURY_DEBUG_BUILD
    return true;
#else
    return false;
#endif
}

void App::quit(int exit_code) {
    quitting_ = true;
    exit_code_ = exit_code;
}

void App::add_frame_started_hook(std::function<void(uint64_t)> hook) { started_hooks_.push_back(std::move(hook)); }

void App::add_frame_drawn_hook(std::function<void(uint64_t)> hook) { drawn_hooks_.push_back(std::move(hook)); }

int App::run() {
    if (!initialized_) return 1;
    backend_->run_loop([this] { return step_frame(); });
    return exit_code_;
}

double App::measure_delta() {
    if (config_.fixed_delta > 0.0) return config_.fixed_delta;
    const uint64_t now = clocks::ticks_usec();
    double delta = have_last_ ? static_cast<double>(now - last_usec_) / 1e6 : 0.0;
    last_usec_ = now;
    have_last_ = true;
    return std::min(delta, max_real_delta);
}

bool App::step_frame() {
    if (!initialized_ || quitting_) return false;
#ifdef BURY_WEB
    // The browser paces frames; above the cap, whole animation frames are skipped.
    if (max_fps_ > 0 && have_last_) {
        const double since = static_cast<double>(clocks::ticks_usec() - last_usec_) / 1e6;
        if (since + 0.002 < 1.0 / max_fps_) return true;
    }
#endif
    const uint64_t frame_start = clocks::ticks_usec();
    real_delta_ = measure_delta();
    if (config_.fixed_delta > 0.0) clocks::advance_simulated(real_delta_);
    ++frames_;

    backend_->poll_events();
    add_pending_scene();
    for (auto& hook : started_hooks_) hook(frames_);

    tree_->process_frame(real_delta_);
    step_engine_services(real_delta_);
    // The draw lays the interface out; a frame without GL does it here instead, so what the
    // next frame fits from minimum sizes reads the same widths and rectangles as a drawn run.
    // (Not both: a second pass in a drawn frame costs about a millisecond and moves nothing.)
    const bool draw = backend_->has_gl() && frames_ >= static_cast<uint64_t>(std::max(config_.draw_from, 0));
    if (!draw)
        if (UiRoot* ui = tree_->get_app_object<UiRoot>(UiRoot::app_name)) ui->layout();
    if (draw) {
        draw_engine_services();
        drawing.emit();
        for (auto& hook : drawn_hooks_) hook(frames_);
    }
    backend_->present();
    get_input().end_frame();

    // Frames per second over whole seconds of the clock in use.
    const uint64_t now = clocks::ticks_usec();
    if (!fps_started_) {
        fps_started_ = true;
        fps_start_usec_ = now;
    } else {
        ++fps_frames_;
        if (now - fps_start_usec_ >= 1000000) {
            fps_ = fps_frames_ * 1e6 / static_cast<double>(now - fps_start_usec_);
            fps_frames_ = 0;
            fps_start_usec_ = now;
        }
    }

#ifndef BURY_WEB
    if (max_fps_ > 0 && config_.fixed_delta <= 0.0) {
        const double spent = static_cast<double>(clocks::ticks_usec() - frame_start) / 1e6;
        backend_->sleep(1.0 / max_fps_ - spent);
    }
#else
    (void)frame_start;
#endif
    if (config_.max_frames > 0 && frames_ >= static_cast<uint64_t>(config_.max_frames)) quitting_ = true;
    return !quitting_;
}

void App::backend_input(const InputEvent& event) { get_input().parse_event(event); }

void App::backend_resized(glm::ivec2 size) {
    if (UiRoot* ui = tree_ ? tree_->get_app_object<UiRoot>(UiRoot::app_name) : nullptr) {
        ui->set_window_size(size);
        const WindowRect safe = backend_->get_safe_area();
        ui->set_safe_area(CanvasRect{glm::vec2(safe.position), glm::vec2(safe.size)});
    }
    window_resized.emit(size);
}

void App::backend_focus(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    if (focused) {
        focus_entered.emit();
    } else {
        // Releases of what is held now will not arrive.
        get_input().release_all();
        focus_lost.emit();
    }
}

void App::backend_paused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        app_paused.emit();
    } else {
        app_resumed.emit();
    }
}

void App::backend_close_request() {
    close_requested.emit();
    if (auto_accept_quit_) quit(0);
}

void App::backend_back_request() { back_requested.emit(); }

void App::backend_mouse_inside(bool inside) {
    if (inside == mouse_inside_) return;
    mouse_inside_ = inside;
    // Off the window nothing is hovered: no tooltip lingers, the arrow comes back.
    if (!inside)
        if (UiRoot* ui = tree_ ? tree_->get_app_object<UiRoot>(UiRoot::app_name) : nullptr) ui->pointer_left();
    if (inside) {
        mouse_entered.emit();
    } else {
        mouse_exited.emit();
    }
}
