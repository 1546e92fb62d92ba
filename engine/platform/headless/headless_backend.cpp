#include "engine/platform/headless/headless_backend.h"

#include "engine/core/log.h"
#ifndef BURY_WEB
#include <SDL.h>

#include "engine/platform/sdl/sdl_backend.h"
#endif

HeadlessBackend::HeadlessBackend() = default;

HeadlessBackend::~HeadlessBackend() { shutdown(); }

bool HeadlessBackend::init(const BackendConfig& config, BackendEvents* events) {
    events_ = events;
    size_ = config.size;
#ifdef BURY_WEB
    // A browser build runs windowless only under node (its frame benchmark): nothing to draw on.
    if (config.want_gl) log_warning("HeadlessBackend: no offscreen GL in the browser build, running without drawing");
    return true;
#else
    if (!config.want_gl) return true;
    BackendConfig gl_config = config;
    gl_config.vsync = false;
    gl_config.resizable = false;
    gl_ = std::make_unique<SdlBackend>("offscreen");
    // The offscreen window never sends events, so the GL backend reports to nobody.
    if (!gl_->init(gl_config, nullptr)) {
        log_warning("HeadlessBackend: no offscreen GL context, running without drawing");
        gl_.reset();
    }
    return true;
#endif
}

#ifdef BURY_WEB
void HeadlessBackend::shutdown() {}
void HeadlessBackend::poll_events() {}
void HeadlessBackend::present() {}
bool HeadlessBackend::has_gl() const { return false; }
#else
void HeadlessBackend::shutdown() {
    if (gl_) gl_->shutdown();
    gl_.reset();
}

void HeadlessBackend::poll_events() {
    // Offscreen SDL still queues its own window notices; drain them, they mean nothing here.
    if (gl_) gl_->poll_events();
}

void HeadlessBackend::present() {
    if (gl_) gl_->present();
}

bool HeadlessBackend::has_gl() const { return gl_ && gl_->has_gl(); }
#endif

void HeadlessBackend::request_window_size(glm::ivec2 size) {
    if (size.x <= 0 || size.y <= 0) return;
    if (size == size_) return;
    size_ = size;
    // The offscreen surface keeps its first size; only the reported size follows.
    if (events_) events_->backend_resized(size_);
}

std::string HeadlessBackend::get_os_name() const {
#ifdef BURY_WEB
    return "Web";
#else
    const char* name = SDL_GetPlatform();  // needs no SDL_Init
    return name ? name : "Linux";
#endif
}

void HeadlessBackend::run_loop(std::function<bool()> frame) {
    while (frame()) {
    }
}
