// headless_backend.h: no window and no events. The App steps it at a fixed delta; input
// comes from scripts through the testing harness. On request (BackendConfig::want_gl) it
// opens an offscreen GL ES context through SDL's `offscreen` video driver (Mesa llvmpipe),
// so frames can be drawn and read back; without GL nothing is drawn. In the browser build it has
// no GL at all: there it serves the windowless runs under node.
#pragma once
#include <memory>

#include "engine/platform/backend.h"

class SdlBackend;

class HeadlessBackend : public Backend {
public:
    HeadlessBackend();
    ~HeadlessBackend() override;

    const char* get_name() const override { return "headless"; }
    bool init(const BackendConfig& config, BackendEvents* events) override;
    void shutdown() override;
    void poll_events() override;
    void present() override;
    bool has_gl() const override;
    bool has_display() const override { return false; }
    glm::ivec2 get_window_size() const override { return size_; }
    std::string get_os_name() const override;
    void request_window_size(glm::ivec2 size) override;
    void run_loop(std::function<bool()> frame) override;

private:
    BackendEvents* events_ = nullptr;
#ifndef BURY_WEB
    std::unique_ptr<SdlBackend> gl_;  // only when GL was asked for and came up
#endif
    glm::ivec2 size_{0};
};
