/*
 * Owns the window, its GL context and the system cursors, and translates SDL's event queue into
 * calls on the BackendEvents given to init(). poll_events() drains the queue through handle(),
 * which maps keys, buttons and fingers to the engine's own values and delivers each event before
 * the next is read. Two pieces of state link separate events: the last mouse position, used for
 * motion deltas and wheel events, and the table of fingers now down. init() comes first; without a
 * window or context, present(), show_pointer_shape() and request_window_size() do nothing.
 */
#include "engine/platform/sdl/sdl_backend.h"

#include <cstring>

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/input/input_event.h"

namespace {

Key map_key(SDL_Keycode k) {
    // Depends on Key listing F1 to F12 in a row, as SDL does: SDLK_F5 is 4 past SDLK_F1 and gives
    // Key::F1 + 4.
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_SPACE: return Key::Space;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return Key::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return Key::Ctrl;
        case SDLK_LALT:
        case SDLK_RALT: return Key::Alt;
        case SDLK_AC_BACK: return Key::Back;
        default: return Key::None;
    }
}

MouseButton map_button(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return MouseButton::Left;
        case SDL_BUTTON_RIGHT: return MouseButton::Right;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        default: return MouseButton::None;
    }
}

// The engine's bits are left 1, right 2, middle 4. SDL has middle and right the other way round,
// so its state cannot be passed on as it is.
int mask_from_sdl(Uint32 state) {
    int mask = 0;
    if (state & SDL_BUTTON_LMASK) mask |= 1;
    if (state & SDL_BUTTON_RMASK) mask |= 2;
    if (state & SDL_BUTTON_MMASK) mask |= 4;
    return mask;
}

// The event stamped with the time SDL queued it (SDL_GetTicks milliseconds).
InputEvent stamped(InputEvent ev, Uint32 stamp) {
    const Uint32 now = SDL_GetTicks();
    // The age goes over in seconds: now 5030 and stamp 5000 give 0.03. A stamp later than now
    // counts as age 0, since the unsigned subtraction would otherwise yield a huge number.
    ev.time_usec = input_time_from_age(SDL_TICKS_PASSED(now, stamp) ? static_cast<double>(now - stamp) / 1000.0 : 0.0);
    return ev;
}

}  // namespace

Key sdl_key(int32_t keycode, int scancode) {
    // Letter and digit keys have their ASCII code as value: the scancode of D is 3 past that of A,
    // so it gives 'A' + 3 = 'D'.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return static_cast<Key>('A' + (scancode - SDL_SCANCODE_A));
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return static_cast<Key>('1' + (scancode - SDL_SCANCODE_1));
    // SDL places the scancode of 0 after that of 9, so it cannot join the range above.
    if (scancode == SDL_SCANCODE_0) return static_cast<Key>('0');
    return map_key(static_cast<SDL_Keycode>(keycode));
}

SdlBackend::~SdlBackend() { shutdown(); }

bool SdlBackend::init(const BackendConfig& config, BackendEvents* events) {
    events_ = events;
    // Hints come before SDL_InitSubSystem: the video driver is chosen there, and a later hint
    // would not change it.
    if (video_driver_) SDL_SetHint(SDL_HINT_VIDEODRIVER, video_driver_);
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Makes Android's back button arrive as the key SDLK_AC_BACK, which handle() turns into a back
    // request, instead of leaving the app.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log_warning(str_printf("SdlBackend: cannot start video (%s)", SDL_GetError()));
        return false;
    }
    started_ = true;
    // One extra load keeps the GL library mapped for the whole process (SDL unloads it
    // with the last GL window): tests open many contexts, and an unloaded driver's
    // leftovers read as leaks with no name to them.
    static bool gl_pinned = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)gl_pinned;
    // These attributes must be set before SDL_CreateWindow and SDL_GL_CreateContext, which read
    // them when they choose the pixel format and the context version.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (video_driver_ && std::strcmp(video_driver_, "offscreen") == 0) flags |= SDL_WINDOW_HIDDEN;
    // A real display smaller than the asked size (a small laptop, a portrait monitor) gets
    // the window scaled down with its shape; an offscreen run keeps the exact size.
    glm::ivec2 size = config.size;
    SDL_Rect usable{};
    if (!(flags & SDL_WINDOW_HIDDEN) && SDL_GetDisplayUsableBounds(0, &usable) == 0)
        size = fit_window_size(size, {{usable.x, usable.y}, {usable.w, usable.h}});
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                               flags);
    if (!window_) {
        log_warning(str_printf("SdlBackend: cannot open a window (%s)", SDL_GetError()));
        // Releases whatever has been made so far, so a failed init() leaves no window or context
        // behind.
        shutdown();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        log_warning(str_printf("SdlBackend: no OpenGL ES 3.0 context (%s)", SDL_GetError()));
        shutdown();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
    return true;
}

// Deletes the context before the window it was made for. Handles are set to null and the maps
// emptied, so a second call, such as the destructor's after an explicit shutdown, frees nothing
// twice.
void SdlBackend::shutdown() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    // SDL's video stays up until the process ends: quitting it unloads the GL driver,
    // which then reports its own allocations as leaks, and the next context (tests make
    // many) would pay the driver's load again.
    started_ = false;
    fingers_.clear();
    for (auto& [shape, cursor] : cursors_)
        if (cursor) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor));
    cursors_.clear();
}

void SdlBackend::show_pointer_shape(PointerShape shape) {
    if (!window_ || !has_display()) return;
    // A reference into the map: the first use of a shape inserts null here and the new cursor is
    // stored through it. If creation fails the entry stays null, and the next call tries again.
    void*& cursor = cursors_[static_cast<int>(shape)];
    if (!cursor) {
        SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
        switch (shape) {
            case PointerShape::Arrow: id = SDL_SYSTEM_CURSOR_ARROW; break;
            case PointerShape::PointingHand: id = SDL_SYSTEM_CURSOR_HAND; break;
            case PointerShape::IBeam: id = SDL_SYSTEM_CURSOR_IBEAM; break;
            case PointerShape::Move: id = SDL_SYSTEM_CURSOR_SIZEALL; break;
            case PointerShape::Forbidden: id = SDL_SYSTEM_CURSOR_NO; break;
        }
        cursor = SDL_CreateSystemCursor(id);
    }
    // A display without system cursors keeps the one it has.
    if (cursor) SDL_SetCursor(static_cast<SDL_Cursor*>(cursor));
}

void SdlBackend::poll_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

int SdlBackend::finger_index(int64_t finger_id, bool allocate) {
    auto it = fingers_.find(finger_id);
    if (it != fingers_.end()) return it->second;
    // A move or release of a finger that was never seen going down gets -1, and handle() drops it.
    if (!allocate) return -1;
    // The lowest free index, as phones number fingers.
    int index = 0;
    // With indices 0 and 2 in use, the first round finds 0 taken, the second finds 1 free and
    // breaks before the increment, so the new finger gets 1.
    for (bool taken = true; taken; ++index) {
        taken = false;
        for (const auto& [id, i] : fingers_) taken = taken || i == index;
        if (!taken) break;
    }
    fingers_[finger_id] = index;
    return index;
}

void SdlBackend::handle(const SDL_Event& e) {
    if (!events_) return;
    // In drawable pixels; the finger events below scale by it.
    const glm::vec2 size(get_window_size());
    switch (e.type) {
        case SDL_QUIT:
            events_->backend_close_request();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            events_->backend_paused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            events_->backend_paused(false);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED: events_->backend_resized(get_window_size()); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: events_->backend_focus(true); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: events_->backend_focus(false); break;
                case SDL_WINDOWEVENT_ENTER: events_->backend_mouse_inside(true); break;
                case SDL_WINDOWEVENT_LEAVE: events_->backend_mouse_inside(false); break;
                case SDL_WINDOWEVENT_MINIMIZED: events_->backend_paused(true); break;
                case SDL_WINDOWEVENT_RESTORED: events_->backend_paused(false); break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const Key key = sdl_key(e.key.keysym.sym, e.key.keysym.scancode);
            if (key == Key::None) break;
            events_->backend_input(InputEvent::key_event(key, e.type == SDL_KEYDOWN, e.key.repeat != 0));
            // The request follows the ordinary key event, and repeats are left out, so holding the
            // button down asks once.
            if (key == Key::Back && e.type == SDL_KEYDOWN && !e.key.repeat) events_->backend_back_request();
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            const glm::vec2 pos(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            events_->backend_input(
                stamped(InputEvent::mouse_motion(pos, pos - last_mouse_, mask_from_sdl(e.motion.state)), e.motion.timestamp));
            // Updated only after the delta has been taken from the old position; set earlier,
            // every delta would be zero.
            last_mouse_ = pos;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const MouseButton b = map_button(e.button.button);
            if (b == MouseButton::None) break;
            const glm::vec2 pos(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            // A click moves the remembered position too, so the next motion's delta starts from
            // here.
            last_mouse_ = pos;
            // SDL's button event holds no mask of the other buttons, so the current mouse state is
            // asked for.
            events_->backend_input(stamped(
                InputEvent::mouse_button(b, pos, e.type == SDL_MOUSEBUTTONDOWN, mask_from_sdl(SDL_GetMouseState(nullptr, nullptr))),
                e.button.timestamp));
            break;
        }
        case SDL_MOUSEWHEEL: {
            // A purely horizontal scroll has y = 0 and is dropped.
            if (e.wheel.y == 0) break;
            const MouseButton b = e.wheel.y > 0 ? MouseButton::WheelUp : MouseButton::WheelDown;
            // The wheel is reported as a button pressed and released at once, at the last known
            // mouse position. One SDL event makes one such pair, however large y is.
            events_->backend_input(InputEvent::mouse_button(b, last_mouse_, true, 0));
            events_->backend_input(InputEvent::mouse_button(b, last_mouse_, false, 0));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // SDL gives finger positions as fractions of the window: x = 0.5 on a drawable 1280
            // wide becomes 640.
            const glm::vec2 pos(e.tfinger.x * size.x, e.tfinger.y * size.y);
            // Only a finger going down may claim an index.
            const int index = finger_index(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (index < 0) break;
            if (e.type == SDL_FINGERMOTION) {
                events_->backend_input(stamped(
                    InputEvent::drag(index, pos, glm::vec2(e.tfinger.dx * size.x, e.tfinger.dy * size.y)), e.tfinger.timestamp));
            } else {
                events_->backend_input(stamped(InputEvent::touch(index, pos, e.type == SDL_FINGERDOWN), e.tfinger.timestamp));
                // Freed after the release has been delivered, so the index can go to the next
                // finger that touches down.
                if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
            }
            break;
        }
        default:
            break;
    }
}

void SdlBackend::present() {
    if (window_ && context_) SDL_GL_SwapWindow(window_);
}

// The offscreen and dummy drivers can have a window that nobody sees, so the driver's name is
// checked as well as the window.
bool SdlBackend::has_display() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return window_ && driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// The drawable's size, not the window's: on a high-DPI screen at scale 2, a 1280x720 window can
// report 2560x1440. Zero without a window.
glm::ivec2 SdlBackend::get_window_size() const {
    if (!window_) return glm::ivec2(0);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

WindowRect SdlBackend::get_safe_area() const {
    // Desktop windows have no notch; phones would report their insets here.
    return {glm::ivec2(0), get_window_size()};
}

void SdlBackend::request_window_size(glm::ivec2 size) {
    if (window_ && size.x > 0 && size.y > 0) SDL_SetWindowSize(window_, size.x, size.y);
}

std::string SdlBackend::get_os_name() const {
    const char* name = SDL_GetPlatform();
    return name ? name : "Linux";
}

// Blocks until frame() returns false; pacing is left to frame() itself.
void SdlBackend::run_loop(std::function<bool()> frame) {
    while (frame()) {
    }
}

void SdlBackend::sleep(double seconds) {
    // Cut to whole milliseconds: 0.0166 s waits 16 ms. The test above keeps negative values out of
    // the unsigned cast.
    if (seconds > 0.0) SDL_Delay(static_cast<Uint32>(seconds * 1000.0));
}
