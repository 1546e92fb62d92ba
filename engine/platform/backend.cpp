// backend.cpp: the choice of backend for this build, and the desktop window's opening size.
#include "engine/platform/backend.h"

#include <algorithm>
#include <cmath>

glm::ivec2 fit_window_size(glm::ivec2 wanted, WindowRect usable) {
    const glm::ivec2 room(usable.size.x, usable.size.y - TITLE_ALLOWANCE);
    if (usable.size.x <= 0 || usable.size.y <= 0 || wanted.x <= 0 || wanted.y <= 0 || room.y <= 0) return wanted;
    const double k = std::min({1.0, static_cast<double>(room.x) / wanted.x, static_cast<double>(room.y) / wanted.y});
    return {std::max(1, static_cast<int>(std::floor(wanted.x * k))), std::max(1, static_cast<int>(std::floor(wanted.y * k)))};
}

#ifdef BURY_WEB
#include "engine/platform/headless/headless_backend.h"
#include "engine/platform/web/web_backend.h"

// Headless in a browser build: the windowless run under node (the code's frame benchmark).
std::unique_ptr<Backend> make_backend(BackendKind kind) {
    if (kind == BackendKind::Headless) return std::make_unique<HeadlessBackend>();
    return std::make_unique<WebBackend>();
}
#else
#include "engine/platform/headless/headless_backend.h"
#include "engine/platform/sdl/sdl_backend.h"

std::unique_ptr<Backend> make_backend(BackendKind kind) {
    if (kind == BackendKind::Headless) return std::make_unique<HeadlessBackend>();
    return std::make_unique<SdlBackend>();
}
#endif
