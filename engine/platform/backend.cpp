#include "engine/platform/backend.h"

#ifdef BURY_WEB
#include "engine/platform/web/web_backend.h"

std::unique_ptr<Backend> make_backend(BackendKind) { return std::make_unique<WebBackend>(); }
#else
#include "engine/platform/headless/headless_backend.h"
#include "engine/platform/sdl/sdl_backend.h"

std::unique_ptr<Backend> make_backend(BackendKind kind) {
    if (kind == BackendKind::Headless) return std::make_unique<HeadlessBackend>();
    return std::make_unique<SdlBackend>();
}
#endif
