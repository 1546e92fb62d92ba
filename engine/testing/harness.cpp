/*
 * Runs a whole App headless for tests, with frame delta, start date and random seed fixed by the
 * options. The constructor starts the app and installs two hooks: one advances time_ at frame
 * start and lets the script player feed events to Input, the other captures a drawn frame for
 * grab(). Gestures and scripts only queue actions; they play out as step(), step_seconds() or
 * grab() run frames. If init() fails, ok_ is false and stepping does nothing.
 */
#include "engine/testing/harness.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/testing/state_dump.h"

Harness::Harness(HarnessOptions options) {
    AppConfig config;
    config.backend = BackendKind::Headless;
    config.window_size = options.size;
    config.want_gl = options.gl;
    // A zero or negative delta falls back to 1/60 s, since step_seconds() could not finish if time
    // stood still.
    config.fixed_delta = options.delta > 0.0 ? options.delta : 1.0 / 60.0;
    const auto start = clocks::parse_iso_utc(options.date);
    if (!start) log_warning(str_printf("Harness: '%s' is not a UTC date, starting at 1985-06-01", options.date.c_str()));
    config.start_unix = static_cast<double>(start ? *start : clocks::unix_from_utc(1985, 6, 1, 9));
    config.random_seed = options.seed;
    config.res_root = options.res_root;
    config.audio_null = options.audio_null;
    user_dir_ = options.user_dir;
    if (user_dir_.empty()) {
        // A test never touches the player's real folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "buryanoboy-harness-XXXXXX").string();
        // mkdtemp() writes the real name over the X characters, so pattern then holds the path.
        // Ownership is noted only here, which keeps the destructor from deleting a folder the
        // caller passed in.
        if (mkdtemp(pattern.data())) {
            user_dir_ = pattern;
            own_user_dir_ = true;
        } else {
            log_warning("Harness: cannot make a temporary user folder");
        }
    }
    config.user_dir = user_dir_;
    app_ = std::make_unique<App>(config);
    ok_ = app_->init();
    if (!ok_) return;
    app_->add_frame_started_hook([this](uint64_t) {
        // Time moves before the player runs, so it is asked for actions up to the frame now
        // starting.
        time_ += app_->get_real_delta();
        player_.advance(time_, glm::vec2(app_->get_window_size()),
                        [this](const InputEvent& e) { app_->get_input().parse_event(e); });
    });
    app_->add_frame_drawn_hook([this](uint64_t) {
        if (!grab_next_) return;
        grab_next_ = false;
        grabbed_ = read_frame(app_->get_window_size());
    });
    // The scene comes from a factory called here, so its nodes are built only after init() has
    // succeeded.
    if (options.scene) scene_ = app_->set_main_scene(options.scene());
}

Harness::~Harness() {
    // The app goes first, so that it no longer uses the folder when it is removed. The error_code
    // overload keeps a failed removal from throwing out of the destructor.
    app_.reset();
    if (own_user_dir_) {
        std::error_code ec;
        std::filesystem::remove_all(user_dir_, ec);
    }
}

SceneTree& Harness::tree() { return app_->get_tree(); }

Input& Harness::input() { return app_->get_input(); }

void Harness::step(int frames) {
    if (!ok_) return;
    for (int i = 0; i < frames; ++i) app_->step_frame();
}

void Harness::step_seconds(double seconds) {
    if (!ok_) return;
    // The small slack absorbs rounding: sixty steps of 1/60 may sum to just under 1.0, and without
    // it step_seconds(1.0) could run a 61st frame. Zero seconds runs no frame.
    const double until = time_ + seconds - 1e-9;
    while (time_ < until) app_->step_frame();
}

void Harness::add_action(ScriptAction a) {
    // Action times are relative to now: at time_ 2.0, an action at 0.5 is queued for 2.5. No frame
    // runs while play_script() adds its actions, so they share one starting point.
    a.time += time_;
    player_.add(a);
}

void Harness::tap(glm::vec2 at, int finger) {
    add_action({.verb = ScriptVerb::Tap, .from = at, .to = at, .finger = finger});
}

void Harness::swipe(glm::vec2 from, glm::vec2 to, double seconds, int finger) {
    // A swipe needs a positive duration, so zero or less becomes one millisecond.
    add_action({.verb = ScriptVerb::Swipe, .from = from, .to = to, .duration = seconds > 0.0 ? seconds : 1e-3,
                .finger = finger});
}

void Harness::press(glm::vec2 at, int finger) {
    add_action({.verb = ScriptVerb::Press, .from = at, .to = at, .finger = finger});
}

void Harness::drag(glm::vec2 to, int finger) {
    add_action({.verb = ScriptVerb::Drag, .from = to, .to = to, .finger = finger});
}

void Harness::release(int finger) { add_action({.verb = ScriptVerb::Release, .finger = finger}); }

void Harness::key(Key key) { add_action({.verb = ScriptVerb::Key, .key = key}); }

void Harness::key_down(Key key) { add_action({.verb = ScriptVerb::KeyDown, .key = key}); }

void Harness::key_up(Key key) { add_action({.verb = ScriptVerb::KeyUp, .key = key}); }

bool Harness::play_script(std::string_view text, std::string* error) {
    ScriptParseResult parsed = parse_input_script(text);
    // The whole text is parsed before anything is queued, so a script with an error leaves the
    // player as it was.
    if (!parsed.ok()) {
        if (error) *error = parsed.error;
        return false;
    }
    for (const ScriptAction& a : parsed.actions) add_action(a);
    return true;
}

Node* Harness::find(std::string_view path) {
    if (!ok_) return nullptr;
    return tree().get_root()->get_node(path);
}

FrameImage Harness::grab() {
    // Drops any earlier image, so a harness without GL returns an empty one.
    grabbed_ = {};
    if (!ok_ || !app_->has_gl()) return grabbed_;
    // Arms the drawn hook for exactly one frame, which also advances time and plays due actions.
    grab_next_ = true;
    step(1);
    // Disarms the request if that frame did not reach the hook, so a later step does not capture
    // unasked.
    grab_next_ = false;
    return std::move(grabbed_);
}

Dict Harness::dump() {
    StateDump* d = engine_services().dump;
    // Gives an empty object when init() failed or no dump service is registered.
    return ok_ && d ? d->build(*app_) : Dict::object();
}
