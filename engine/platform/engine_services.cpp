/*
 * Builds, steps, draws and tears down the app-wide servers. Ownership and access are split: one
 * static struct holds the unique_ptrs, while the registry that other code reads holds plain
 * pointers to the same objects. Creation publishes each pointer once its object is built, and
 * destruction withdraws it before the object goes. Stepping and drawing check the pointers they
 * use, so a run without a renderer still steps the rest.
 */
#include "engine/platform/engine_services.h"

#include <memory>

#include "engine/audio/audio_server.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/physics/physics_server.h"
#include "engine/platform/app.h"
#include "engine/platform/late_packages.h"
#include "engine/platform/services.h"
#include "engine/render/render_server.h"
#include "engine/scene/camera_3d.h"
#include "engine/testing/state_dump.h"

namespace {

// The owners behind the registry's plain pointers.
struct ServiceOwners {
    std::unique_ptr<StateDump> dump;
    std::unique_ptr<Input> input;
    std::unique_ptr<AudioServer> audio;
    std::unique_ptr<PhysicsServer> physics;
    std::unique_ptr<RenderServer> render;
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
    LatePackages::start_up();
    o.input = std::make_unique<Input>();
    s.input = o.input.get();
    o.audio = std::make_unique<AudioServer>();
    // A headless run or one with null audio passes true here; the server exists and is stepped
    // either way.
    o.audio->open_output(app.is_headless() || app.is_audio_null());
    s.audio = o.audio.get();
    o.physics = std::make_unique<PhysicsServer>();
    s.physics = o.physics.get();
    if (app.has_gl()) {
        o.render = std::make_unique<RenderServer>();
        if (o.render->init(app.get_res_root())) {
            s.render = o.render.get();
            RenderServer::set_active(s.render);
        } else {
            // A renderer that failed to start is dropped at once and s.render stays null, so
            // draw_engine_services() does nothing.
            o.render.reset();
        }
    }
}

void step_engine_services(double real_delta) {
    EngineServices& s = engine_services();
    platform_services_poll();  // HTTP completions
    // Physics takes the app's own delta, whereas audio below gets real_delta and keeps running
    // while the tree is paused.
    if (s.physics && s.app && !s.app->get_tree().is_paused()) s.physics->process_frame(s.app->get_delta());
    if (s.audio) {
        // Positional players pan against the tree's current camera.
        if (Camera3D* camera = s.app ? Camera3D::get_current(&s.app->get_tree()) : nullptr) {
            // Without a current camera this is skipped, and no new listener position is sent that
            // frame.
            const Transform3D& t = camera->get_global_transform();
            s.audio->set_listener(t.origin, t.basis.m);
        }
        s.audio->process_frame(real_delta);
    }
}

void draw_engine_services() {
    EngineServices& s = engine_services();
    if (s.render && s.app) {
        s.render->set_time(s.app->get_tree().get_process_time());
        const glm::ivec2 size = s.app->get_window_size();
        s.render->render_frame(size.x, size.y);
    }
}

void destroy_engine_services() {
    EngineServices& s = engine_services();
    ServiceOwners& o = owners();
    // Both routes to the renderer are cleared before it is destroyed, so code running during its
    // teardown finds null. The same order is kept for each server below, and s.app goes last.
    RenderServer::set_active(nullptr);
    s.render = nullptr;
    o.render.reset();
    s.physics = nullptr;
    o.physics.reset();
    s.audio = nullptr;
    o.audio.reset();
    s.input = nullptr;
    o.input.reset();
    s.dump = nullptr;
    o.dump.reset();
    s.app = nullptr;
}
