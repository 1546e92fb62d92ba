// sdl_backend.h: the desktop backend: an SDL2 window with an OpenGL ES 3.0 context.
// SDL is started for video and events only; the audio server opens its own device
// (SDL_InitSubSystem(SDL_INIT_AUDIO)) when the engine services are created, so this
// backend leaves audio alone. Touch screens report fingers; SDL's own mouse-from-touch
// and touch-from-mouse are off, the Input object emulates touches from the mouse.
// Also used by the headless backend for its offscreen context (`offscreen` driver).
#pragma once
#include <cstdint>
#include <map>

#include "engine/input/input_event.h"
#include "engine/platform/backend.h"

struct SDL_Cursor;
struct SDL_Window;
union SDL_Event;

class SdlBackend : public Backend {
public:
    // video_driver: nullptr for SDL's choice, or e.g. "offscreen" for a windowless context.
    explicit SdlBackend(const char* video_driver = nullptr) : video_driver_(video_driver) {}
    ~SdlBackend() override;

    const char* get_name() const override { return "sdl"; }
    bool init(const BackendConfig& config, BackendEvents* events) override;
    void shutdown() override;
    void poll_events() override;
    void present() override;
    bool has_gl() const override { return context_ != nullptr; }
    bool has_display() const override;
    glm::ivec2 get_window_size() const override;
    WindowRect get_safe_area() const override;
    std::string get_os_name() const override;
    void request_window_size(glm::ivec2 size) override;
    void run_loop(std::function<bool()> frame) override;
    void sleep(double seconds) override;

protected:
    void show_pointer_shape(PointerShape shape) override;

private:
    void handle(const SDL_Event& e);
    int finger_index(int64_t finger_id, bool allocate);

    const char* video_driver_ = nullptr;
    BackendEvents* events_ = nullptr;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool started_ = false;
    glm::vec2 last_mouse_{0.0f};
    std::map<int64_t, int> fingers_;  // SDL finger id -> our finger index
    std::map<int, void*> cursors_;    // system cursors by PointerShape, made on first use
};

// The game's key for an SDL key event (its keycode and scancode): letters and digits by their
// place on the keyboard, so that F and A/D stay where they are under a Russian or any other
// layout; every other key by its keycode. Key::None for keys the game does not use.
Key sdl_key(int32_t keycode, int scancode);
