// gl_fixture.h: an offscreen GLES 3.0 context (SDL's offscreen driver on llvmpipe) with a
// framebuffer of a chosen size, read back into an Image with its rows top first. Tests skip
// when no context can be made.
#pragma once
#include <string>

#include <glm/vec2.hpp>

#include "engine/ui/image.h"

class GlFixture {
public:
    GlFixture(int width, int height);
    ~GlFixture();
    bool ok() const { return ok_; }
    void clear(float r, float g, float b, float a = 1.0f);
    Image read();
    // Writes the picture beside the test binary, for looking at.
    static void save(const Image& img, const std::string& name);

private:
    bool ok_ = false;
    int w_ = 0, h_ = 0;
    void* window_ = nullptr;
    void* context_ = nullptr;
    unsigned fbo_ = 0, rb_ = 0;
};
