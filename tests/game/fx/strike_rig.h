// strike_rig.h: a slicer that made its strike feedback, on the simulated clock, with the real
// effects bank and screen juice (either may be left out), a camera 1 m up looking down −z
// (or none), and a seeded lens generator. Weeds are made by the factory and stand in the tree.
#pragma once
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/camera_3d.h"
#include "game/fx/fx_bank.h"
#include "game/fx/juice_fx.h"
#include "game/fx/strike_fx.h"
#include "game/strike/slicer.h"
#include "game/strike/weed_factory.h"
#include "game/strike/weed_stalk.h"

struct SimulatedClock {
    SimulatedClock() { clocks::use_simulated_time(0.0); }
    ~SimulatedClock() { clocks::use_real_time(); }
};

struct StrikeRig {
    // A hit point 1.3 m from the camera, so sappy cuts may splash.
    static constexpr glm::vec3 POINT{0.0f, 0.5f, -1.2f};

    SimulatedClock clock;  // first: the tree and the feedback's seed read it
    SceneTree tree;
    FxBank* bank = nullptr;
    JuiceFx* juice = nullptr;
    Camera3D* camera = nullptr;
    Slicer* slicer = nullptr;
    StrikeFx* fxs = nullptr;

    explicit StrikeRig(bool with_fx = true, bool with_juice = true, bool with_camera = true) {
        if (with_fx) bank = tree.add_app_object(std::make_unique<FxBank>());
        if (with_juice) juice = tree.add_app_object(std::make_unique<JuiceFx>());
        if (with_camera) {
            camera = tree.get_root()->make_child<Camera3D>();
            camera->set_position({0.0f, 1.0f, 0.0f});
            camera->make_current();
        }
        auto s = std::make_unique<Slicer>();
        s->set_camera(camera);
        slicer = tree.get_root()->add_child(std::move(s));
        fxs = slicer->strike_fx.get();
        if (fxs) fxs->rng.set_seed(7);
    }
    WeedStalk* weed(const char* kind, glm::vec3 at = glm::vec3(0.0f, 0.0f, -1.2f)) {
        auto w = WeedFactory::make(kind, 0);
        w->set_position(at);
        return tree.get_root()->add_child(std::move(w));
    }
    void hit(WeedStalk* stalk, const HitResult& r) { slicer->stalk_hit.emit(stalk, r); }
    void frame(double dt) {
        clocks::advance_simulated(dt);
        tree.process_frame(dt);
    }
    void run_for(double seconds, double dt = 1.0 / 60.0) {
        const int n = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < n; ++i) frame(dt);
    }
    // Real seconds until the running hitstop ends (0 when none runs), in 1 ms frames.
    double hitstop_left() {
        double t = 0.0;
        while (juice && juice->is_hitstop_active() && t < 1.0) {
            frame(0.001);
            t += 0.001;
        }
        return t;
    }
};
