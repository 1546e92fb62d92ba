/*
 * Gives canvas tests a real GL target without showing a window. The constructor makes a hidden
 * window, a context and a framebuffer backed by an RGBA8 renderbuffer, and sets ok_ only once that
 * framebuffer is complete. A test checks ok(), clears, lets the renderer draw into the bound
 * framebuffer, then reads the pixels back as an Image.
 */
#include "tests/engine/ui/gl_fixture.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <cstdio>
#include <vector>

GlFixture::GlFixture(int width, int height) : w_(width), h_(height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    // The attributes apply to windows and contexts made later, so they must come before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* win = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!win) return;
    window_ = win;
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) return;
    context_ = ctx;
    SDL_GL_MakeCurrent(win, ctx);
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &rb_);
    glBindRenderbuffer(GL_RENDERBUFFER, rb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_);
    ok_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glViewport(0, 0, width, height);
}

GlFixture::~GlFixture() {
    if (context_) {
        // GL names can be deleted only while their context exists, so they go first, then the
        // context, then its window.
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (rb_) glDeleteRenderbuffers(1, &rb_);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlFixture::clear(float r, float g, float b, float a) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

Image GlFixture::read() {
    std::vector<uint8_t> px(static_cast<size_t>(w_) * static_cast<size_t>(h_) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    Image img = Image::from_rgba(w_, h_, std::move(px));
    // GL returns the bottom row first.
    img.flip_vertical();
    return img;
}

void GlFixture::save(const Image& img, const std::string& name) {
    img.save_png(name + ".png");
}
