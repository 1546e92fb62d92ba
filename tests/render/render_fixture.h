// render_fixture.h: an offscreen GLES 3.0 context (SDL offscreen driver on llvmpipe) with a
// ready RenderServer over the built resource tree, and small readers of the grabbed frame.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_server.h"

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
    bool save_png(const std::string& path) const;
};

class RenderFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

public:
    GrabbedFrame render(int width = 160, int height = 120);
    // Writes the frame to $BURY_RENDER_SHOTS/<name>.png when that variable is set (for looking).
    void keep(const GrabbedFrame& frame, const std::string& name) const;

    RenderServer& server() { return *server_; }
    // Where a world point lands in the last frame (window pixels, y down).
    glm::vec2 pixel_of(const glm::vec3& world) const;

private:
    std::unique_ptr<RenderServer> server_;
};
