#include "tests/render/render_fixture.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>

#include "tests/support/test_support.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;

}  // namespace

glm::ivec4 GrabbedFrame::at(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

glm::vec4 GrabbedFrame::mean(float x0, float y0, float x1, float y1) const {
    glm::dvec4 sum(0.0);
    int n = 0;
    for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
        for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
            sum += glm::dvec4(at(x, y));
            ++n;
        }
    return n ? glm::vec4(sum / static_cast<double>(n)) : glm::vec4(0.0f);
}

glm::vec4 GrabbedFrame::mean_around(glm::vec2 pixel, int radius) const {
    glm::dvec4 sum(0.0);
    int n = 0;
    for (int y = static_cast<int>(pixel.y) - radius; y <= static_cast<int>(pixel.y) + radius; ++y)
        for (int x = static_cast<int>(pixel.x) - radius; x <= static_cast<int>(pixel.x) + radius; ++x) {
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            sum += glm::dvec4(at(x, y));
            ++n;
        }
    return n ? glm::vec4(sum / static_cast<double>(n)) : glm::vec4(-1.0f);
}

glm::vec2 RenderFixture::pixel_of(const glm::vec3& world) const {
    return server_->unproject_position(world, glm::vec2(server_->get_window_size()));
}

float GrabbedFrame::coverage(float x0, float y0, float x1, float y1, glm::vec3 rgb, float tolerance) const {
    int hit = 0, n = 0;
    for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
        for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
            const glm::ivec4 c = at(x, y);
            ++n;
            if (std::abs(c.r - rgb.r) <= tolerance && std::abs(c.g - rgb.g) <= tolerance &&
                std::abs(c.b - rgb.b) <= tolerance)
                ++hit;
        }
    return n ? static_cast<float>(hit) / static_cast<float>(n) : 0.0f;
}

void RenderFixture::SetUpTestSuite() {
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
    ASSERT_NE(g_context, nullptr);
    server_ = std::make_unique<RenderServer>();
    ASSERT_TRUE(server_->init(test_res_dir()));
    RenderServer::set_active(server_.get());
}

void RenderFixture::TearDown() {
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

bool GrabbedFrame::save_png(const std::string& path) const {
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

void RenderFixture::keep(const GrabbedFrame& frame, const std::string& name) const {
    const char* dir = std::getenv("BURY_RENDER_SHOTS");
    if (dir && *dir) frame.save_png(std::string(dir) + "/" + name + ".png");
}
