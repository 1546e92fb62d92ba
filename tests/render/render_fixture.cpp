/*
 * Keeps one hidden window and GL context for a whole test suite, and inside it gives each test its
 * own RenderServer. The server needs the current context, so SetUp refuses to run without one, and
 * TearDown destroys the server while the context still exists. Frames are drawn and read back
 * through that server, and can be kept as PNGs. A separate helper puts a street preview without
 * its scenery into a scene tree.
 */
#include "tests/render/render_fixture.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/scene_registry.h"
#include "engine/core/scene_tree.h"
#include "game/world/street.h"
#include "game/world/street_preview.h"
#include "game/world/world_scenes.h"
#include "tests/support/test_support.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;

}  // namespace

void RenderFixture::SetUpTestSuite() {
    // The final 0 leaves a driver already set in the environment alone, so the tests can be run on
    // another one.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    g_window = SDL_CreateWindow("render test", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(g_window, nullptr) << SDL_GetError();
    g_context = SDL_GL_CreateContext(g_window);
    ASSERT_NE(g_context, nullptr) << SDL_GetError();
}

void RenderFixture::TearDownTestSuite() {
    if (g_context) SDL_GL_DeleteContext(g_context);
    if (g_window) SDL_DestroyWindow(g_window);
    g_context = nullptr;
    g_window = nullptr;
    SDL_Quit();
}

void RenderFixture::SetUp() {
    // A fatal assertion in SetUpTestSuite returns from that function alone, so the context is
    // checked again before the server is initialised on it.
    ASSERT_NE(g_context, nullptr);
    server_ = std::make_unique<RenderServer>();
    ASSERT_TRUE(server_->init(test_res_dir()));
    RenderServer::set_active(server_.get());
}

void RenderFixture::TearDown() {
    // GoogleTest calls TearDown even after a fatal failure in SetUp, when there may be no server
    // to ask.
    if (server_) {
        EXPECT_EQ(server_->take_gl_error_count(), 0u);
    }
    RenderServer::set_active(nullptr);
    server_.reset();
}

GrabbedFrame RenderFixture::render(int width, int height) {
    GrabbedFrame f;
    server_->render_frame(width, height);
    f.width = width;
    f.height = height;
    f.rgba = server_->read_window_pixels(width, height);
    return f;
}

bool save_png(const GrabbedFrame& f, const std::string& path) {
    return stbi_write_png(path.c_str(), f.width, f.height, 4, f.rgba.data(), f.width * 4) != 0;
}

void RenderFixture::keep(const GrabbedFrame& frame, const std::string& name) const {
    const char* dir = std::getenv("BURY_RENDER_SHOTS");
    if (dir && *dir) save_png(frame, std::string(dir) + "/" + name + ".png");
}

StreetPreview* add_bare_street_preview(SceneTree& tree, double progress) {
    // The game's own prefabs, kept for the program's life (their factories refer to it).
    static SceneRegistry* prefabs = [] {
        auto* r = new SceneRegistry;
        register_world_scenes(*r);
        return r;
    }();
    SceneRegistry& scenes = tree.get_scenes();
    scenes.register_scene("scenes/world/walk_rig", [] { return prefabs->instantiate("scenes/world/walk_rig"); });
    scenes.register_scene("scenes/world/day_world", [] {
        std::unique_ptr<Node> world = prefabs->instantiate("scenes/world/day_world");
        // The composer is replaced before the world is handed out; a null world, or one without a
        // Street, passes through unchanged.
        if (Street* street = world ? world->get_node_as<Street>("Street") : nullptr)
            street->set_composer("dacha", [](MeshKit&, Random&, int) {});
        return world;
    });
    return tree.get_root()->add_child(std::make_unique<StreetPreview>(progress));
}
