// backend.h: what the App needs from a platform: a window (or none), a GL context, events,
// a loop. Three exist: sdl (desktop window, GLES 3.0), web (canvas, WebGL2, animation
// frames) and headless (no window; an offscreen GL context on request).
// The App owns its backend. A backend reports events through BackendEvents, on the main
// thread, from poll_events() (web: from the browser's callbacks between frames).
// Sizes are window pixels (on the web: canvas pixels, CSS size × device pixel ratio).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

struct InputEvent;

// A rectangle in window pixels: top-left corner and size.
struct WindowRect {
    glm::ivec2 position{0};
    glm::ivec2 size{0};
};

enum class ScreenOrientation { Landscape, Portrait, Sensor };

// The size a desktop window opens at: `wanted`, scaled down with its shape kept until it fits
// the display's usable bounds less a title bar's allowance (`TITLE_ALLOWANCE` pixels of
// height). A usable area without a size leaves `wanted` as it is.
inline constexpr int TITLE_ALLOWANCE = 48;
glm::ivec2 fit_window_size(glm::ivec2 wanted, WindowRect usable);

// The pointer's look over the window, as the interface asks for it (a hand over what takes a
// click). Phones and windowless runs show none; they only remember it.
enum class PointerShape { Arrow, PointingHand, IBeam, Move, Forbidden };

struct BackendConfig {
    std::string title;
    glm::ivec2 size{1280, 720};
    bool want_gl = true;     // headless: make an offscreen context; others always have one
    bool resizable = true;
    bool vsync = true;
};

// Where a backend sends what happened; the App implements it.
class BackendEvents {
public:
    virtual ~BackendEvents() = default;
    virtual void backend_input(const InputEvent& event) = 0;
    virtual void backend_resized(glm::ivec2 size) = 0;
    virtual void backend_focus(bool focused) = 0;
    virtual void backend_paused(bool paused) = 0;  // app to the background / page hidden
    virtual void backend_close_request() = 0;
    virtual void backend_back_request() = 0;
    virtual void backend_mouse_inside(bool inside) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    // "sdl", "web" or "headless".
    virtual const char* get_name() const = 0;
    // Opens the window and context. False (after one warning) when that is impossible.
    virtual bool init(const BackendConfig& config, BackendEvents* events) = 0;
    virtual void shutdown() = 0;
    virtual void poll_events() = 0;
    // Shows the drawn frame (swap). A headless run without GL does nothing.
    virtual void present() = 0;
    virtual bool has_gl() const = 0;
    virtual bool has_display() const = 0;
    virtual glm::ivec2 get_window_size() const = 0;
    // The part of the window no notch or rounded corner covers; the whole window by default.
    virtual WindowRect get_safe_area() const { return {glm::ivec2(0), get_window_size()}; }
    virtual void set_orientation(ScreenOrientation orientation) { (void)orientation; }
    // Asks for a new window size; the change is reported through backend_resized.
    virtual void request_window_size(glm::ivec2 size) { (void)size; }
    virtual void vibrate(int msec) { (void)msec; }
    virtual bool can_vibrate() const { return false; }
    virtual std::string get_os_name() const = 0;
    // Calls frame() until it returns false. The web backend schedules frame() on animation
    // frames and returns at once; the page then keeps it running.
    virtual void run_loop(std::function<bool()> frame) = 0;
    // Desktop frame cap: sleeps about `seconds` (no-op where the browser paces frames).
    virtual void sleep(double seconds) { (void)seconds; }
    // Shows the pointer's shape from now on; the App passes the interface's cursor here.
    void set_pointer_shape(PointerShape shape) {
        if (shape == pointer_) return;
        pointer_ = shape;
        show_pointer_shape(shape);
    }
    PointerShape get_pointer_shape() const { return pointer_; }

protected:
    // The platform's part of set_pointer_shape; nothing where there is no pointer to show.
    virtual void show_pointer_shape(PointerShape shape) { (void)shape; }

private:
    PointerShape pointer_ = PointerShape::Arrow;
};

enum class BackendKind { Default, Headless };

// The desktop build makes sdl or headless; the web build always makes web.
std::unique_ptr<Backend> make_backend(BackendKind kind);
