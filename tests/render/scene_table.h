// scene_table.h: the small scenes the renderer is checked on, shared by the desktop render
// tests (GoogleTest) and the browser page (tests/web/render): each scene is built from the
// engine's nodes, drawn once at 160 x 120 and checked for what must be visible (region
// colours, coverage, draw calls), never for exact pixels. No GoogleTest here.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/render/render_server.h"

class Camera3D;
class DirectionalLight3D;
class MeshInstance3D;
class WorldEnvironment;

struct GrabbedFrame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom
    glm::ivec4 at(int x, int y) const;
    // Mean colour of the pixels within `radius` of a window point.
    glm::vec4 mean_around(glm::vec2 pixel, int radius) const;
    // Mean colour of a box given as fractions of the frame (0..1).
    glm::vec4 mean(float x0, float y0, float x1, float y1) const;
    // Share of pixels in the box whose colour is within `tolerance` (per channel, 0..255) of `rgb`.
    float coverage(float x0, float y0, float x1, float y1, glm::vec3 rgb, float tolerance) const;
};

// The standard little world: a camera at (0, 1.5, 5) looking at (0, 0.5, 0), a sun, and an
// environment with a blue background and a grey ambient light.
struct SceneWorld {
    explicit SceneWorld(RenderServer& server);
    ~SceneWorld();
    RenderServer& rs;
    std::unique_ptr<SceneTree> tree;
    Camera3D* camera = nullptr;
    DirectionalLight3D* sun = nullptr;
    WorldEnvironment* env = nullptr;

    MeshInstance3D* add_box(glm::vec3 pos, glm::vec3 size, glm::vec4 color, bool unshaded = false);
    void step(int frames = 1);
    glm::vec2 pixel_of(const glm::vec3& world) const;  // in the last frame
    GrabbedFrame render(int width = 160, int height = 120);
};

// What a check found: each line names the expectation and says whether it held.
struct Probes {
    struct Probe {
        std::string what;
        bool ok;
        std::string values;
    };
    std::vector<Probe> list;
    void gt(double a, double b, const char* what) { add(a > b, what, a, b); }
    void lt(double a, double b, const char* what) { add(a < b, what, a, b); }
    void eq(double a, double b, const char* what) { add(a == b, what, a, b); }
    void near(double a, double b, double tolerance, const char* what) { add(a - b <= tolerance && b - a <= tolerance, what, a, b); }

private:
    void add(bool ok, const char* what, double a, double b);
};

struct SceneCase {
    const char* name;
    std::function<void(SceneWorld&)> build;
    std::function<void(SceneWorld&, const GrabbedFrame&, const FrameStats&, Probes&)> check;
};

const std::vector<SceneCase>& scene_table();
// Builds the scene in a fresh world on `server`, draws it and checks it.
Probes run_scene(RenderServer& server, const SceneCase& scene, GrabbedFrame* frame_out = nullptr);
