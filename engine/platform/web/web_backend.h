// web_backend.h: the browser backend: the page's #canvas with a WebGL2 context, the main
// loop on animation frames, and the page's touch, mouse, key, motion, focus and
// visibility events (html5.h callbacks, all on the main thread between frames).
// The canvas is kept at its CSS size times the device pixel ratio. Touches cancel the
// browser's compatibility mouse events, so a finger is never also a mouse.
// Gravity: devicemotion's acceleration including gravity minus the acceleration when the
// browser gives both, else none (callers then use the accelerometer). Units m/s².
#pragma once
#include <map>

#include <glm/vec3.hpp>

#include "engine/platform/backend.h"

struct EmscriptenTouchEvent;
struct EmscriptenMouseEvent;
struct EmscriptenKeyboardEvent;

class WebBackend : public Backend {
public:
    WebBackend() = default;
    ~WebBackend() override;

    const char* get_name() const override { return "web"; }
    bool init(const BackendConfig& config, BackendEvents* events) override;
    void shutdown() override;
    void poll_events() override;
    void present() override {}  // the browser shows the canvas after each animation frame
    bool has_gl() const override { return context_ != 0; }
    bool has_display() const override { return true; }
    glm::ivec2 get_window_size() const override { return size_; }
    WindowRect get_safe_area() const override;
    void set_orientation(ScreenOrientation orientation) override;
    void vibrate(int msec) override;
    bool can_vibrate() const override;
    std::string get_os_name() const override { return "Web"; }
    void run_loop(std::function<bool()> frame) override;

    // Callback bodies (public for the C callbacks in the .cpp).
    bool on_touch(int type, const EmscriptenTouchEvent& e);
    bool on_mouse(int type, const EmscriptenMouseEvent& e);
    bool on_key(int type, const EmscriptenKeyboardEvent& e);
    void on_motion(glm::dvec3 accel, glm::dvec3 accel_with_gravity, int fields);
    void on_focus(bool focused);
    void on_visibility(bool hidden);
    void fit_canvas();
    void tick();

protected:
    void show_pointer_shape(PointerShape shape) override;

private:
    int finger_index(long id, bool allocate);

    BackendEvents* events_ = nullptr;
    int context_ = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    glm::ivec2 size_{0};
    double pixel_ratio_ = 1.0;
    glm::vec2 last_mouse_{0.0f};
    std::map<long, int> fingers_;
    std::map<long, glm::vec2> finger_at_;  // last position of each finger, pixels
    std::function<bool()> frame_;
};
