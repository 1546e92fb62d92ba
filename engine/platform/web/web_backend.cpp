/*
 * Ties the page's canvas to the engine: opens a WebGL 2 context, turns browser events into engine
 * events and runs the frame function on animation frames. The browser holds this object's address
 * as user data; the small *_cb functions turn it back into a WebBackend and call its methods. Most
 * events go on to events_, while motion goes to the Input service. Pointer positions arrive in CSS
 * pixels and are multiplied by pixel_ratio_, which fit_canvas() refreshes at init, on resize and
 * before each frame.
 */
#include "engine/platform/web/web_backend.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_event.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/platform/features.h"
#include "engine/platform/motion_axes.h"
#include "engine/testing/state_dump.h"

namespace {

constexpr const char* canvas_id = "#canvas";

// The page's safe-area insets in CSS pixels, read through a probe element that pads itself
// with env(safe-area-inset-*). Writes left, top, right, bottom.
EM_JS(void, web_safe_insets, (int* out), {
    var probe = document.getElementById('bury-safe-probe');
    if (!probe) {
        // Made on the first call and found by its id afterwards. Script cannot read env()
        // directly, but the computed padding is resolved, such as "47px", which parseFloat turns
        // into 47; storing it in HEAP32 cuts off a fraction.
        probe = document.createElement('div');
        probe.id = 'bury-safe-probe';
        probe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
            'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left);';
        document.body.appendChild(probe);
    }
    var s = getComputedStyle(probe);
    HEAP32[(out >> 2) + 0] = parseFloat(s.paddingLeft) || 0;
    HEAP32[(out >> 2) + 1] = parseFloat(s.paddingTop) || 0;
    HEAP32[(out >> 2) + 2] = parseFloat(s.paddingRight) || 0;
    HEAP32[(out >> 2) + 3] = parseFloat(s.paddingBottom) || 0;
});

EM_JS(int, web_can_vibrate, (), { return (typeof navigator.vibrate === 'function') ? 1 : 0; });

/* The canvas's CSS cursor: 0 default, 1 pointer, 2 text, 3 move, 4 not-allowed. */
EM_JS(void, web_set_cursor, (int shape), {
    var c = document.getElementById('canvas');
    if (!c) return;
    var names = ['default', 'pointer', 'text', 'move', 'not-allowed'];
    c.style.cursor = names[shape] || 'default';
});

// window.buryanoboyDump(): the state dump (the driver's --dump) as JSON text, for page
// scripts and browser tests. The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bury_dump_json() {
    // Static, so the returned pointer stays good after the call; the page copies the text at once
    // with UTF8ToString.
    static std::string text;
    EngineServices& s = engine_services();
    // Gives "{}" until both the dump and the app exist. The replace handler swaps bytes that are
    // not valid UTF-8 for a substitute character instead of throwing.
    text = (s.dump && s.app) ? s.dump->build(*s.app).dump(-1, ' ', false, Dict::error_handler_t::replace) : "{}";
    return text.c_str();
}

// window.buryanoboyHeap(): the top of the wasm heap (sbrk) in bytes, all the page's memory the
// game has taken (static data and stack below it); the benchmarks sample it for its high-water.
extern "C" EMSCRIPTEN_KEEPALIVE double bury_heap_top() {
    // A double holds a 32-bit address exactly; passed as a signed int, an address above 2 GiB
    // would reach the page negative.
    return static_cast<double>(reinterpret_cast<uintptr_t>(sbrk(0)));
}

// Touches must not also arrive as mouse events; the html5 callbacks cannot say so for
// every browser, so the page's own listener stops them (passive: false lets it).
EM_JS(void, web_install_page_glue, (), {
    window.buryanoboyDump = function() { return UTF8ToString(_bury_dump_json()); };
    window.buryanoboyHeap = function() { return _bury_heap_top(); };
    var c = document.getElementById('canvas');
    if (!c) return;
    var stop = function(e) { e.preventDefault(); };
    c.addEventListener('touchstart', stop, {passive: false});
    c.addEventListener('touchmove', stop, {passive: false});
    c.addEventListener('touchend', stop, {passive: false});
    c.addEventListener('contextmenu', stop);
    /* iOS gives motion events only after a permission asked from a user gesture. */
    if (typeof DeviceMotionEvent !== 'undefined' && typeof DeviceMotionEvent.requestPermission === 'function') {
        // Runs on the first touch or click, whichever comes first, and removes itself from both,
        // so the question is asked once. The empty catch keeps a refusal from showing up as an
        // unhandled rejection.
        var ask = function() {
            DeviceMotionEvent.requestPermission().catch(function() {});
            c.removeEventListener('touchend', ask);
            c.removeEventListener('click', ask);
        };
        c.addEventListener('touchend', ask);
        c.addEventListener('click', ask);
    }
});

// Uses the event's code, which names the key's place on the board and not its character, so
// movement keys stay together on other layouts.
Key map_key(const EmscriptenKeyboardEvent& e) {
    const char* code = e.code;
    // Letters and digits carry their ASCII value in Key: "KeyA" gives 'A', 65. The test for the
    // closing zero refuses longer names.
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == 0) return static_cast<Key>(code[3]);
    if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == 0) {
        return static_cast<Key>(code[5]);
    }
    if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
        // "F5" gives Key::F1 + 4, so F1 to F12 must stay consecutive in Key. "F13" parses as 13,
        // fails the range test and ends as None.
        const int n = std::atoi(code + 1);
        if (n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
    }
    struct Named {
        const char* code;
        Key key;
    };
    // Left and right modifiers share one Key, as do Enter and the keypad's Enter.
    static const Named named[] = {
        {"Escape", Key::Escape},     {"Enter", Key::Enter},     {"NumpadEnter", Key::Enter},
        {"Space", Key::Space},       {"Tab", Key::Tab},         {"Backspace", Key::Backspace},
        {"ArrowLeft", Key::Left},    {"ArrowRight", Key::Right}, {"ArrowUp", Key::Up},
        {"ArrowDown", Key::Down},    {"ShiftLeft", Key::Shift}, {"ShiftRight", Key::Shift},
        {"ControlLeft", Key::Ctrl},  {"ControlRight", Key::Ctrl}, {"AltLeft", Key::Alt},
        {"AltRight", Key::Alt},      {"BrowserBack", Key::Back},
    };
    for (const Named& n : named) {
        if (std::strcmp(code, n.code) == 0) return n.key;
    }
    return Key::None;
}

// The DOM numbers single buttons in another order than its mask bits: middle is button 1 but mask
// value 4. The two mappings must not be swapped.
MouseButton map_button(unsigned short b) {
    switch (b) {
        case 0: return MouseButton::Left;
        case 1: return MouseButton::Middle;
        case 2: return MouseButton::Right;
        default: return MouseButton::None;
    }
}

// Cuts off the DOM's values 8 and 16 for the back and forward buttons: 9 (left and back) becomes
// 1.
int mask_from_buttons(unsigned short buttons) {
    // DOM: 1 left, 2 right, 4 middle; ours: bit 0 left, bit 1 right, bit 2 middle.
    return buttons & 7;
}

// The event stamped with the page's time of it (event.timeStamp, milliseconds on the
// performance.now() clock).
InputEvent stamped(InputEvent ev, double stamp_ms) {
    // Only the event's age crosses between the clocks: with now at 5000 ms and a stamp of 4984 ms
    // the age is 0.016 s.
    ev.time_usec = input_time_from_age((emscripten_get_now() - stamp_ms) / 1000.0);
    return ev;
}

WebBackend* self(void* user) { return static_cast<WebBackend*>(user); }

// For these three callbacks the result decides what the browser does next: true makes Emscripten
// call preventDefault(), false leaves the default action in place.
EM_BOOL touch_cb(int type, const EmscriptenTouchEvent* e, void* user) { return self(user)->on_touch(type, *e); }
EM_BOOL mouse_cb(int type, const EmscriptenMouseEvent* e, void* user) { return self(user)->on_mouse(type, *e); }
EM_BOOL key_cb(int type, const EmscriptenKeyboardEvent* e, void* user) { return self(user)->on_key(type, *e); }
EM_BOOL motion_cb(int, const EmscriptenDeviceMotionEvent* e, void* user) {
    self(user)->on_motion({e->accelerationX, e->accelerationY, e->accelerationZ},
                          {e->accelerationIncludingGravityX, e->accelerationIncludingGravityY,
                           e->accelerationIncludingGravityZ},
                          e->supportedFields);
    return EM_FALSE;
}
// Serves both focus and blur; the type tells them apart.
EM_BOOL focus_cb(int type, const EmscriptenFocusEvent*, void* user) {
    self(user)->on_focus(type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
}
EM_BOOL visibility_cb(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    self(user)->on_visibility(e->hidden);
    return EM_FALSE;
}
EM_BOOL resize_cb(int, const EmscriptenUiEvent*, void* user) {
    self(user)->fit_canvas();
    return EM_FALSE;
}
void frame_cb(void* user) { self(user)->tick(); }

}  // namespace

WebBackend::~WebBackend() { shutdown(); }

bool WebBackend::init(const BackendConfig& config, BackendEvents* events) {
    (void)config;  // the page decides the canvas size
    // Set before the callbacks are registered; the handlers that use events_ test it for null
    // first.
    events_ = events;
    EmscriptenWebGLContextAttributes attrs;
    // Fills in the defaults, so the fields not set below have defined values.
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    // The 3D draws into its own target with depth; the window gets only the final pass and
    // the interface, which test no depth: a depth buffer there is memory and clears for nothing.
    attrs.depth = EM_FALSE;
    attrs.antialias = EM_TRUE;
    attrs.preserveDrawingBuffer = EM_TRUE;  // lets the page (and the browser test) read the canvas
    context_ = emscripten_webgl_create_context(canvas_id, &attrs);
    // Errors come back as zero or negative values. Resetting to 0 keeps shutdown() from destroying
    // a context that was never made.
    if (context_ <= 0) {
        log_warning("WebBackend: no WebGL2 context on #canvas");
        context_ = 0;
        return false;
    }
    emscripten_webgl_make_context_current(context_);
    // Sizes the canvas before the first frame; as the first size, it is not announced through
    // backend_resized().
    fit_canvas();

    web_install_page_glue();
    emscripten_set_touchstart_callback(canvas_id, this, EM_TRUE, touch_cb);
    emscripten_set_touchmove_callback(canvas_id, this, EM_TRUE, touch_cb);
    emscripten_set_touchend_callback(canvas_id, this, EM_TRUE, touch_cb);
    emscripten_set_touchcancel_callback(canvas_id, this, EM_TRUE, touch_cb);
    emscripten_set_mousedown_callback(canvas_id, this, EM_TRUE, mouse_cb);
    // Releases and motion outside the canvas still end a drag.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, mouse_cb);
    emscripten_set_mousemove_callback(canvas_id, this, EM_TRUE, mouse_cb);
    emscripten_set_mouseenter_callback(canvas_id, this, EM_TRUE, mouse_cb);
    emscripten_set_mouseleave_callback(canvas_id, this, EM_TRUE, mouse_cb);
    // Keys are heard on the window, because a canvas does not take keyboard focus by default.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, key_cb);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, key_cb);
    emscripten_set_devicemotion_callback(this, EM_TRUE, motion_cb);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, focus_cb);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, focus_cb);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, visibility_cb);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, resize_cb);
    return true;
}

// May run more than once: the destructor calls it too, and the zeroed handle makes a second call
// do nothing.
void WebBackend::shutdown() {
    if (context_) emscripten_webgl_destroy_context(context_);
    context_ = 0;
}

void WebBackend::poll_events() {
    // Events arrive through the callbacks between animation frames; nothing is queued.
}

void WebBackend::fit_canvas() {
    double css_w = 0.0, css_h = 0.0;
    emscripten_get_element_css_size(canvas_id, &css_w, &css_h);
    pixel_ratio_ = emscripten_get_device_pixel_ratio();
    if (pixel_ratio_ <= 0.0) pixel_ratio_ = 1.0;
    const glm::ivec2 size(static_cast<int>(css_w * pixel_ratio_ + 0.5), static_cast<int>(css_h * pixel_ratio_ + 0.5));
    // A hidden or not yet laid out canvas measures zero; the last good size is kept.
    if (size.x <= 0 || size.y <= 0) return;
    // Setting a canvas's size clears it even when the numbers are the same, and this runs before
    // each frame, so an unchanged size must stop here.
    if (size == size_) return;
    emscripten_set_canvas_element_size(canvas_id, size.x, size.y);
    const bool first = size_.x == 0;
    size_ = size;
    if (!first && events_) events_->backend_resized(size_);
}

// Browser touch ids can be large or keep growing, so each finger gets the lowest free index. With
// fingers 0 and 1 down, lifting 0 and touching again gives 0, while the other finger stays 1.
// Without allocate, an unknown id gives -1.
int WebBackend::finger_index(long id, bool allocate) {
    auto it = fingers_.find(id);
    if (it != fingers_.end()) return it->second;
    if (!allocate) return -1;
    int index = 0;
    for (;; ++index) {
        bool taken = false;
        for (const auto& [fid, i] : fingers_) taken = taken || i == index;
        if (!taken) break;
    }
    fingers_[id] = index;
    return index;
}

bool WebBackend::on_touch(int type, const EmscriptenTouchEvent& e) {
    if (!events_) return true;
    const float k = static_cast<float>(pixel_ratio_);
    for (int i = 0; i < e.numTouches; ++i) {
        const EmscriptenTouchPoint& t = e.touches[i];
        // The list also holds fingers that did not change in this event; sending those would
        // repeat old input.
        if (!t.isChanged) continue;
        const glm::vec2 pos(static_cast<float>(t.targetX) * k, static_cast<float>(t.targetY) * k);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            events_->backend_input(stamped(InputEvent::touch(finger_index(t.identifier, true), pos, true), e.timestamp));
            finger_at_[t.identifier] = pos;
        } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            const int index = finger_index(t.identifier, false);
            // A move of a finger whose start was not seen here has no index and is dropped.
            if (index < 0) continue;
            const glm::vec2 before = finger_at_.count(t.identifier) ? finger_at_[t.identifier] : pos;
            events_->backend_input(stamped(InputEvent::drag(index, pos, pos - before), e.timestamp));
            finger_at_[t.identifier] = pos;
        } else {
            // Both touchend and touchcancel come here, so a touch the system takes over is
            // released too and no finger stays down. The index is freed after the release has been
            // sent.
            const int index = finger_index(t.identifier, false);
            if (index >= 0) events_->backend_input(stamped(InputEvent::touch(index, pos, false), e.timestamp));
            fingers_.erase(t.identifier);
            finger_at_.erase(t.identifier);
        }
    }
    return true;
}

bool WebBackend::on_mouse(int type, const EmscriptenMouseEvent& e) {
    if (!events_) return false;
    const float k = static_cast<float>(pixel_ratio_);
    // A CSS position of 100 at a pixel ratio of 2 becomes 200, in the same units as size_.
    const glm::vec2 pos(static_cast<float>(e.targetX) * k, static_cast<float>(e.targetY) * k);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
        case EMSCRIPTEN_EVENT_MOUSEUP: {
            const MouseButton b = map_button(e.button);
            // Extra buttons, such as back and forward, are left to the page.
            if (b == MouseButton::None) return false;
            // A release outside the canvas has window coordinates; keep the last canvas point.
            const glm::vec2 at = type == EMSCRIPTEN_EVENT_MOUSEUP ? last_mouse_ : pos;
            if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) last_mouse_ = pos;
            events_->backend_input(stamped(
                InputEvent::mouse_button(b, at, type == EMSCRIPTEN_EVENT_MOUSEDOWN, mask_from_buttons(e.buttons)),
                e.timestamp));
            // Only the press stops the browser's default action. Releases are heard on the whole
            // window and may belong to other parts of the page.
            return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
        }
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            events_->backend_input(
                stamped(InputEvent::mouse_motion(pos, pos - last_mouse_, mask_from_buttons(e.buttons)), e.timestamp));
            // Updated after the event is built, because the motion is measured from the old point;
            // a later release reports this one.
            last_mouse_ = pos;
            return true;
        case EMSCRIPTEN_EVENT_MOUSEENTER:
            events_->backend_mouse_inside(true);
            return false;
        case EMSCRIPTEN_EVENT_MOUSELEAVE:
            events_->backend_mouse_inside(false);
            return false;
        default:
            return false;
    }
}

// F5, F11 and F12 have a Key and are sent to the game too, but the false returned for them lets
// the browser reload, go full screen or open its tools as usual.
bool WebBackend::on_key(int type, const EmscriptenKeyboardEvent& e) {
    if (!events_) return false;
    const Key key = map_key(e);
    if (key == Key::None) return false;  // the page keeps keys we do not use (F5, browser shortcuts)
    const bool pressed = type == EMSCRIPTEN_EVENT_KEYDOWN;
    events_->backend_input(InputEvent::key_event(key, pressed, e.repeat));
    // The back key is sent both as a key and as a request to go back; holding it down makes one
    // request, not one for each repeat.
    if (key == Key::Back && pressed && !e.repeat) events_->backend_back_request();
    // Our keys do not scroll the page or move the focus.
    return key != Key::F5 && key != Key::F11 && key != Key::F12;
}

void WebBackend::on_motion(glm::dvec3 accel, glm::dvec3 accel_with_gravity, int fields) {
    Input* input = engine_services().input;
    // Motion events do not wait for the engine, so a reading that comes while there is no Input is
    // dropped.
    if (!input) return;
    const bool has_total = fields & EMSCRIPTEN_DEVICE_MOTION_EVENT_SUPPORTS_ACCELERATION_INCLUDING_GRAVITY;
    const bool has_linear = fields & EMSCRIPTEN_DEVICE_MOTION_EVENT_SUPPORTS_ACCELERATION;
    // The browsers' axes point the other way from ours, and iOS flips them again.
    const bool ios = Features::has("web_ios");
    const glm::vec3 total = has_total ? motion_to_engine_axes(glm::vec3(accel_with_gravity), ios) : glm::vec3(0.0f);
    // Gravity is the full reading minus the device's own movement: 10.1 with a linear part of 0.3
    // on one axis leaves 9.8. It needs both readings; with either missing, zero is passed on.
    const glm::vec3 gravity =
        has_total && has_linear ? motion_to_engine_axes(glm::vec3(accel_with_gravity - accel), ios) : glm::vec3(0.0f);
    input->set_sensors(gravity, total);
}

void WebBackend::on_focus(bool focused) {
    if (events_) events_->backend_focus(focused);
}

// A hidden page counts as paused. Browsers also hold back animation frames then, so the notice
// must come from this event and not from tick().
void WebBackend::on_visibility(bool hidden) {
    if (events_) events_->backend_paused(hidden);
}

// Scales the insets from CSS to canvas pixels. With a canvas of 1170 x 2532, a ratio of 3 and
// insets of 47 at the top and 34 at the bottom, the area starts at (0, 141) and measures 1170 x
// 2289. The clamp keeps the size from going negative when the insets exceed the canvas.
WindowRect WebBackend::get_safe_area() const {
    int insets[4] = {0, 0, 0, 0};
    web_safe_insets(insets);
    const double k = pixel_ratio_;
    const glm::ivec2 lt(static_cast<int>(insets[0] * k), static_cast<int>(insets[1] * k));
    const glm::ivec2 rb(static_cast<int>(insets[2] * k), static_cast<int>(insets[3] * k));
    return {lt, glm::max(size_ - lt - rb, glm::ivec2(0))};
}

// Landscape accepts both ways of holding the device, portrait just the upright one. Many browsers
// grant a lock only in full screen and the result is not checked, so a canvas of another shape
// must still work.
void WebBackend::set_orientation(ScreenOrientation orientation) {
    switch (orientation) {
        case ScreenOrientation::Landscape:
            emscripten_lock_orientation(EMSCRIPTEN_ORIENTATION_LANDSCAPE_PRIMARY |
                                        EMSCRIPTEN_ORIENTATION_LANDSCAPE_SECONDARY);
            break;
        case ScreenOrientation::Portrait:
            emscripten_lock_orientation(EMSCRIPTEN_ORIENTATION_PORTRAIT_PRIMARY);
            break;
        case ScreenOrientation::Sensor:
            emscripten_unlock_orientation();
            break;
    }
}

void WebBackend::vibrate(int msec) {
    // Zero is filtered out because the browser takes vibrate(0) as an order to stop a vibration
    // already running.
    if (msec > 0 && can_vibrate()) emscripten_vibrate(msec);
}

bool WebBackend::can_vibrate() const { return web_can_vibrate() != 0; }

// The enum's values index the name list in web_set_cursor(), so both must keep the same order; a
// value beyond the list shows the default cursor.
void WebBackend::show_pointer_shape(PointerShape shape) { web_set_cursor(static_cast<int>(shape)); }

// Returns at once while the browser goes on calling tick(), so this object must outlive the call.
// The function is stored first, so the first tick finds it.
void WebBackend::run_loop(std::function<bool()> frame) {
    frame_ = std::move(frame);
    // 0 fps: the browser's animation frames; false: main() returns and the page keeps us.
    emscripten_set_main_loop_arg(frame_cb, this, 0, EM_FALSE);
}

void WebBackend::tick() {
    // Fitting first lets the frame draw at the current size, and also catches layout or pixel
    // ratio changes that come without a resize event.
    fit_canvas();
    // A false result from the frame function ends the loop.
    if (frame_ && !frame_()) emscripten_cancel_main_loop();
}
