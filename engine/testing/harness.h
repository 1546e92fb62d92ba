// harness.h: the game booted headless for scenario tests (GoogleTest): a fixed delta,
// simulated clocks from a fixed date, a fixed random seed, scripted touches, swipes, taps
// and keys, N frames at a time, tree queries and frame grabs.
//
//   Harness h({.scene = [] { return make_main_scene(); }});
//   h.step(30);
//   h.swipe({0.2f, 0.6f}, {0.8f, 0.4f}, 0.25);
//   h.step_seconds(0.5);
//   EXPECT_NE(h.find("/root/Main/Hud"), nullptr);
//
// Positions are viewport fractions (0..1, x right, y down); times are seconds. Input given
// by code starts at the next frame. One Harness (one App) at a time; main thread only.
// Without `gl` nothing is drawn and grab() returns an empty image.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/core/dict.h"
#include "engine/input/input_event.h"
#include "engine/render/frame_grab.h"
#include "engine/testing/input_script.h"

class App;
class Input;
class Node;
class SceneTree;

struct HarnessOptions {
    std::function<std::unique_ptr<Node>()> scene;  // the main scene; none: an empty tree
    double delta = 1.0 / 60.0;
    glm::ivec2 size{960, 540};
    bool gl = false;  // an offscreen GL context, for grabs
    std::string date = "1985-06-01T09:00:00Z";
    uint64_t seed = 1985;
    std::string user_dir;  // empty: a fresh temporary folder, removed with the harness
    std::string res_root;  // empty: found beside the binary
    // The silent sink plays as a device would (the driver's --audio null): the game starts
    // its players, the mixer runs and bus peaks can be read.
    bool audio_null = false;
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // False when the app could not start (then every call below is a no-op).
    bool ok() const { return ok_; }
    App& app() { return *app_; }
    SceneTree& tree();
    Input& input();
    Node* scene() { return scene_; }
    // The run's user data folder.
    const std::string& user_dir() const { return user_dir_; }

    void step(int frames = 1);
    // Steps whole frames until at least `seconds` of simulated time passed.
    void step_seconds(double seconds);
    // Simulated seconds since the start.
    double time() const { return time_; }

    void tap(glm::vec2 at, int finger = 0);
    void swipe(glm::vec2 from, glm::vec2 to, double seconds, int finger = 0);
    void press(glm::vec2 at, int finger = 0);
    void drag(glm::vec2 to, int finger = 0);
    void release(int finger = 0);
    void key(Key key);  // press, released 0.05 s later
    void key_down(Key key);
    void key_up(Key key);
    // Adds a whole script, its times counted from now. False (with the reason) when malformed.
    bool play_script(std::string_view text, std::string* error = nullptr);
    // True when every scripted action has been played.
    bool input_done() const { return player_.is_finished(); }

    Node* find(std::string_view path);
    template <class T>
    T* find_as(std::string_view path) {
        return dynamic_cast<T*>(find(path));
    }

    // Steps one frame and returns what it drew (empty without GL).
    FrameImage grab();
    Dict dump();

private:
    void add_action(ScriptAction a);

    std::string user_dir_;
    bool own_user_dir_ = false;
    std::unique_ptr<App> app_;
    Node* scene_ = nullptr;
    InputScriptPlayer player_;
    double time_ = 0.0;
    bool ok_ = false;
    bool grab_next_ = false;
    FrameImage grabbed_;
};
