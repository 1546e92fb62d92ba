// voice_director.h: VoiceDirector, the app-wide object `Voice` that decides which voice line
// is heard and when. Callers ask for a voice event (say: the hold, the gaps, the chances of
// frequent remarks and urgency decide; urgent requests that find it busy wait in a queue of
// 3 for up to 12 s) or hand over a line of their own (speak: dialogue, narration), which
// starts at once. Lines come from "data/lines_<era>.json" (event -> array of lines); their
// audio is "audio/vo/<era>/<id>.ogg", "<id>_b.ogg" for the bleeped text, and
// "audio/vo_beep/<era>/<id>.ogg" for film censoring. A line without audio runs on a timer.
// Contract:
// - Made once at start-up by make_app_objects (game/main/app_objects.h), before `Sfx`,
//   whose ducking listens to line_started and line_ended.
// - Two stream players on the Voice bus: a cut line fades out on one while the next plays
//   on the other. Each line owes a breath (0.25 s, 0.37 s after a cut) before the next.
// - All times are the director's own clock, the sum of the scaled frame times it is given
//   (advance); recorded audio plays in real time, so a line with audio ends when its player
//   reports the end, a line without audio by the clock. It stops while the tree is paused.
// - Signals are synchronous, from say, speak, stop or advance. line_ended comes after
//   `current` was emptied, so a listener may start the next line from it.
// - Two lengths, kept apart: `line_started` carries the sound length (without the lead-in);
//   `current.duration` is lead-in + sound length.
// - Film censoring (class-level; QZT_FILM_CENSOR=1 switches it on when a director is made):
//   film_text stars the swear words of "tools/film/stars.json", keeping their casing. The UI
//   kit passes every plain text through it.
// Units: seconds. Main thread only. Left out: lip motion (the neighbours follow line_time).
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/dict.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/signal.h"

class AudioPlayer;
class AudioStream;

// One spoken line, as the lines file or a page gives it.
struct VoiceLine {
    std::string id;
    std::string text;
    std::optional<std::string> bleep;  // the softened text, when the line has one
    std::string speaker = "hero";
    bool quiet = false;  // raises no line_started: no bubble, no face

    bool is_empty() const { return id.empty(); }
    // From a record: nullopt unless it is an object with text `id` and `text`.
    static std::optional<VoiceLine> from_dict(const Dict& d);
};

// The line now current (set up, in its lead-in or sounding). Decided by VoiceDirector.
struct VoiceCurrent {
    std::string id;  // empty: no line
    std::string text;     // as shown: bleep text and film starring applied
    std::string event;    // the voice event; "narration" or "dialogue" for speak
    std::string speaker;  // "hero" when the line names none
    double duration = 0.0;  // lead-in + sound length, s
    double lead = 0.0;      // the lead-in before the sound begins, s
    bool fast = false;
    bool quiet = false;

    bool is_empty() const { return id.empty(); }
};

class VoiceDirector : public Node {
public:
    static constexpr double GAP_AFTER = 1.4;      // after a main line ends
    static constexpr double START_GAP = 3.8;      // after a main line starts
    static constexpr double FAST_GAP = 0.35;      // a fast line after any line ends
    static constexpr double FAST_COOLDOWN = 2.2;  // between fast lines
    static constexpr double CHATTER_GAP = 3.6;
    static constexpr double BREATH = 0.25;
    static constexpr double CUT_FADE = 0.12;
    static constexpr double LATE_MAX = 1.5;
    static constexpr double FADE_FLOOR_DB = -40.0;
    static constexpr double QUEUE_SEC = 12.0;
    static constexpr int QUEUE_SIZE = 3;
    static constexpr int HISTORY_SIZE = 120;
    static constexpr int FAST_HISTORY = 20;
    static constexpr double SEC_PER_CHAR = 0.06;
    static constexpr double MIN_DURATION = 1.2;
    static constexpr double MIN_FAST_DURATION = 0.5;
    static constexpr double FREQUENT_CHANCE = 0.55;
    static constexpr double FAST_CHANCE = 0.5;
    static constexpr int DEFAULT_PRIORITY = 10;

    static bool is_breaker(std::string_view event);   // always urgent
    static bool is_frequent(std::string_view event);  // said with FREQUENT_CHANCE
    static bool is_fast(std::string_view event);      // own gaps, chance and history
    // The queue's order of an event: its priority, else DEFAULT_PRIORITY.
    static int priority_of(std::string_view event);

    // Same as StreamSource of the sound bank: nullptr or an empty stream when missing.
    using StreamSource = std::function<std::shared_ptr<AudioStream>(const std::string& path)>;

    VoiceDirector();  // seeds its generator randomly, reads the lines, film censoring by env
    ~VoiceDirector() override;
    const char* get_class_name() const override { return "VoiceDirector"; }

    // The object named `Voice` at the root of the running app's tree, or nullptr.
    static VoiceDirector* find();

    // A line started sounding (after its lead-in): id, shown text, sound length in s.
    Signal<std::string, std::string, double> line_started;
    // The current line ended, was cut or replaced (also quiet lines and lead-in ends).
    Signal<std::string> line_ended;
    // A line whose audio still played was cut: id and the seconds it had left.
    Signal<std::string, double> line_cut;

    // Asks for a line of the event; ctx key `force` (bool) makes the request forced. True
    // only when a line was set up now; false when refused, queued or without a line.
    bool say(const std::string& event, const Dict& ctx);
    bool say(const std::string& event, bool force = false);
    // Starts the entry at once (cutting the current line, emptying the queue); false when
    // it lacks `id` or `text`. Not subject to the hold, the gaps, the chances or the file.
    bool speak(const VoiceLine& entry, const std::string& event = "narration");
    bool speak(const Dict& entry, const std::string& event = "narration");
    // Empties the queue and cuts the current line.
    void stop();
    // The line a forced say would choose now; empty when none. Records nothing.
    VoiceLine pick_line(const std::string& event);

    bool is_speaking() const { return !current.is_empty(); }  // lead-in included
    bool is_audible() const;  // audio on the front player, or a cut line's tail fading
    bool wants_chatter() const;
    bool has_event(std::string_view event) const;  // an empty pool counts
    // Seconds into the current line's sound (0 in its lead-in or with no line).
    double line_time() const;

    // Reads "data/lines_<era>.json" when `path` is empty; true when an event was read.
    bool load_lines(const std::string& path = {});
    // The same from text in memory; `origin` names it in the error.
    bool load_lines_text(std::string_view text, const std::string& origin);

    // One frame of the director's clock (the per-frame update calls it).
    void advance(double delta);

    // --- film censoring (class-level) ---
    // Turns censoring on (even when the list turns out missing) and reads the list.
    static bool film_load_stars(const std::string& path = "tools/film/stars.json");
    // Replaces the list with the one in `text` (a JSON object word -> starred form).
    static bool film_stars_from_text(std::string_view text);
    static std::string film_text(std::string_view text);
    static inline bool film_censor = false;
    static void film_reset_for_testing();

    bool bleep = false;  // softened texts and audio (the `bleep` setting)
    bool hold = false;   // refuse every request that is not forced
    std::string era = "1985";
    std::string bus = "Voice";
    VoiceCurrent current;

    // --- for tests and the dump ---
    void set_stream_source(StreamSource source) { source_ = std::move(source); }
    double get_clock() const { return clock_; }
    int get_queue_size() const { return static_cast<int>(queue_.size()); }
    std::vector<std::string> get_queued_events() const;
    AudioPlayer* get_front_player() const;
    AudioPlayer* get_tail_player() const;  // the fading cut line's player, or nullptr
    const std::vector<std::string>& get_history(bool fast) const { return fast ? fast_history_ : history_; }
    Random& get_random() { return rng_; }

protected:
    void on_enter_tree() override;
    void on_exit_tree() override;
    void on_process(double delta) override;

private:
    struct Waiting {
        std::string event;
        double expiry = 0.0;
    };

    static constexpr double never = -std::numeric_limits<double>::infinity();

    bool queue_urgent(const std::string& event);
    std::optional<VoiceLine> choose_line(const std::string& event, bool must) const;
    std::optional<VoiceLine> draw_line(const std::string& event, bool must);
    std::shared_ptr<AudioStream> choose_audio(const std::string& id);
    std::shared_ptr<AudioStream> load_audio(const std::string& path, const std::string& id);
    void start_line(const std::string& event, const VoiceLine& line);
    void begin_sound(double late);
    void end_line(bool cut);
    void step_tail(double delta);
    void serve_queue();
    void on_player_finished(int index);

    std::map<std::string, std::vector<VoiceLine>, std::less<>> pools_;
    std::vector<std::string> history_;
    std::vector<std::string> fast_history_;
    std::vector<Waiting> queue_;
    Random rng_;
    StreamSource source_;
    double clock_ = 0.0;
    double last_main_start_ = never;
    double last_end_ = never;
    double last_main_end_ = never;
    double last_fast_start_ = never;
    // The current line.
    std::shared_ptr<AudioStream> audio_;
    double sound_length_ = 0.0;
    double sound_start_ = 0.0;
    double end_at_ = 0.0;
    double lead_left_ = 0.0;
    bool begun_ = false;
    bool sounding_ = false;
    bool sound_done_ = false;
    double free_at_ = never;
    // The two players (our children), the front one, and the fading tail.
    AudioPlayer* players_[2] = {nullptr, nullptr};
    int front_ = 0;
    int tail_ = -1;
    double tail_left_ = 0.0;
    int dump_section_ = 0;
};
