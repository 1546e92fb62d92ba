#include "engine/platform/engine_services.h"

#include <memory>

#include "engine/input/input.h"
#include "engine/platform/app.h"
#include "engine/testing/state_dump.h"

namespace {

// The owners behind the registry's plain pointers.
struct ServiceOwners {
    std::unique_ptr<StateDump> dump;
    std::unique_ptr<Input> input;
};

ServiceOwners& owners() {
    static ServiceOwners o;
    return o;
}

}  // namespace

EngineServices& engine_services() {
    static EngineServices services;
    return services;
}

void create_engine_services(App& app) {
    EngineServices& s = engine_services();
    ServiceOwners& o = owners();
    s.app = &app;
    o.dump = std::make_unique<StateDump>();
    s.dump = o.dump.get();
    o.input = std::make_unique<Input>();
    s.input = o.input.get();
}

void step_engine_services(double real_delta) { (void)real_delta; }

void draw_engine_services() {}

void destroy_engine_services() {
    EngineServices& s = engine_services();
    ServiceOwners& o = owners();
    s.input = nullptr;
    o.input.reset();
    s.dump = nullptr;
    o.dump.reset();
    s.app = nullptr;
}
