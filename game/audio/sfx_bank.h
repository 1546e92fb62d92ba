// sfx_bank.h: SfxBank, the sound bank: the app-wide object `Sfx` that plays every one-shot
// sound of the game from a pool of stream players, keeps the loops of the current sound
// scene with fades, plays footsteps from the walking speed, lowers ambience, music and
// effects under voice lines (ducking), and in the browser build stays silent until the
// first touch or mouse press.
// Contract:
// - Made once at start-up by make_app_objects (game/main/app_objects.h), after `Voice`:
//   the bank looks the voice director up when it enters the tree, and without it works the
//   same, only without ducking. The manifest (data/sfx.json) is read when the bank is made,
//   so a bank outside the tree can still pick streams (the radios' throw-away bank).
// - Per frame, also while the game is paused, in this order: Hitch::frame() (the bank is its
//   only caller), the bank clock, the loops, the ducking, the footsteps. All its times are
//   the frame's scaled time (slow motion and hitstop slow the fades and the steps).
// - Sound files are "audio/sfx/<sound>_<k>.ogg" for k = 1..n, loaded on first use and kept
//   for the run; a missing or broken file is skipped.
// - A sound the manifest lacks is ignored by every call (db_of gives 0). Without a display
//   (AudioBuses::can_play() false) nothing sounds, but play() still chooses variants, stamps
//   repeat times and returns variant numbers, and loop records stay.
// Units: dB for volumes and their targets, dB per second for fades, seconds, m/s.
// Main thread only. Left out: the day's sound layer, the radios and the district beds.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/node.h"
#include "engine/core/random.h"

class AudioPlayer;
class AudioStream;
class VoiceDirector;
struct InputEvent;

class SfxBank : public Node {
public:
    static constexpr int POOL_SIZE = 14;
    static constexpr double MIN_REPEAT_SEC = 0.045;
    static constexpr double SILENT_DB = -50.0;       // where a loop starts and stops
    static constexpr double FADE_DB_PER_SEC = 45.0;  // loops' default fade
    static constexpr double DUCK_DB = -7.0;          // ambience and music under voice
    static constexpr double DUCK_SFX_DB = -3.0;      // effects under voice
    static constexpr double DUCK_DB_PER_SEC = 30.0;
    static constexpr double DUCK_MIN_LINE_SEC = 0.9;
    static constexpr double DUCK_HOLD_SEC = 0.4;
    static constexpr double STRIDE_M = 0.62;
    static constexpr double STEP_MIN_MPS = 0.05;  // at or below: standing
    static constexpr const char* MANIFEST = "data/sfx.json";

    // Scene id -> the loop sounds it wants, each at a volume relative to its manifest db.
    using SceneLoops = std::vector<std::pair<std::string, double>>;
    static const std::map<std::string, SceneLoops, std::less<>>& SCENES();

    // Loads a variant by resource path: nullptr or an empty stream when it is missing or
    // broken. The default reads the packaged file through the AudioServer; tests hand in
    // tones of their own.
    using StreamSource = std::function<std::shared_ptr<AudioStream>(const std::string& path)>;

    SfxBank();  // seeds its generator randomly and reads the manifest
    ~SfxBank() override;
    const char* get_class_name() const override { return "SfxBank"; }

    // --- class-level calls, each safe when no bank exists ---
    // The object named `Sfx` at the root of the running app's tree, or nullptr.
    static SfxBank* bank();
    static void fire(const std::string& sound, double volume_db = 0.0, double pitch_jitter = 0.06);
    static void enter(const std::string& new_scene);
    // "audio/sfx/<sound>_<k>.ogg", k counted from 1.
    static std::string variant_path(std::string_view sound, int k);

    // --- the manifest ---
    // Replaces every sound record; true when at least one sound was read. A missing file
    // gives no message; a file of the wrong shape the error "SfxBank: <path> is not a sound
    // list"; an entry that is not an object is skipped with a warning.
    bool load_manifest(const std::string& path = MANIFEST);
    // The same from the manifest's text in memory; `path` names it in the messages.
    bool load_manifest_text(std::string_view text, const std::string& path);
    bool has_sound(std::string_view sound) const;
    double db_of(std::string_view sound) const;  // 0 when the manifest lacks the sound

    // --- one-shots ---
    // Plays one variant once; returns its number counted from 1, or 0 when nothing was
    // chosen (locked, unknown sound, repeated within MIN_REPEAT_SEC, no files).
    int play(const std::string& sound, double volume_db = 0.0, double pitch_jitter = 0.06, double pitch = 1.0);
    // One variant's stream by the same no-repeat choice, for callers with players of their
    // own; nullptr for an unknown sound or one without files. Ignores the lock and the
    // repeat limit.
    std::shared_ptr<AudioStream> pick_stream(const std::string& sound);

    // --- loops ---
    // Starts a loop, or retargets one that exists, at db + volume_db, moving at `fade` dB/s.
    void loop(const std::string& sound, double volume_db = 0.0, double fade = FADE_DB_PER_SEC);
    // Fades the loop out at `fade` dB/s and frees it at SILENT_DB.
    void stop_loop(const std::string& sound, double fade = FADE_DB_PER_SEC);
    bool is_looping(std::string_view sound) const;  // a record that is not stopping

    // --- scenes, steps, the lock ---
    void set_scene(const std::string& new_scene);
    // The walker's speed, given every frame by the day's sound layer; 0 when not walking.
    void set_walk_speed(double mps);
    // Allows sound from now on and starts every waiting loop.
    void unlock();

    // One frame of the bank (the tree's per-frame update calls it with the scaled delta).
    void advance(double delta);

    // Locked only in the browser build, until the first touch or mouse press.
    bool unlocked = true;
    std::string scene;  // empty before the first switch

    // --- for tests, the dump and the debug counters ---
    void set_stream_source(StreamSource source) { source_ = std::move(source); }
    double get_clock() const { return clock_; }
    double get_duck_db() const { return duck_db_; }
    double get_walk_speed() const { return walk_speed_; }
    // The loop's player volume in dB; SILENT_DB when it has no player or no record.
    double get_loop_db(std::string_view sound) const;
    bool has_loop_player(std::string_view sound) const;
    AudioPlayer* get_pool_player(int index) const;
    Random& get_random() { return rng_; }

protected:
    void on_enter_tree() override;
    void on_exit_tree() override;
    void on_process(double delta) override;

private:
    struct Sound {
        int n = 1;
        double db = 0.0;
        std::string bus = "Sfx";
        bool loop = false;
        double from = 0.0;
        std::vector<std::shared_ptr<AudioStream>> streams;  // loaded variants, in k order
        int last = -1;                                       // index of the last choice
        double last_play = -std::numeric_limits<double>::infinity();
    };
    struct Loop {
        AudioPlayer* player = nullptr;  // our child; none until started
        double target_db = 0.0;
        double volume_db = SILENT_DB;
        bool stopping = false;
        double rate = FADE_DB_PER_SEC;
    };

    Sound* find_sound(std::string_view sound);
    const Sound* find_sound(std::string_view sound) const;
    bool load_variants(const std::string& name, Sound& sound);
    int choose_variant(Sound& sound);
    AudioPlayer* choose_pool_player(const std::string& sound);
    // False when the loop has no files and its record should go.
    bool start_loop(const std::string& name, Loop& loop);
    void free_loop_player(Loop& loop);
    void step_loops(double delta);
    void step_duck(double delta);
    void step_footsteps(double delta);
    void on_line_started(const std::string& id, const std::string& text, double duration);
    void on_line_ended(const std::string& id);
    void on_input_event(const InputEvent& event);

    std::map<std::string, Sound, std::less<>> sounds_;
    std::map<std::string, Loop, std::less<>> loops_;
    std::vector<AudioPlayer*> pool_;  // our children
    int cursor_ = 0;
    Random rng_;
    StreamSource source_;
    double clock_ = 0.0;
    double walk_speed_ = 0.0;
    double walked_ = STRIDE_M * 0.5;
    double duck_db_ = 0.0;
    double duck_target_ = 0.0;
    double duck_hold_ = 0.0;
    bool long_line_ = false;  // a line of at least DUCK_MIN_LINE_SEC started and has not ended
    Handle<VoiceDirector> voice_;
    uint64_t input_connection_ = 0;
    int dump_section_ = 0;
};
