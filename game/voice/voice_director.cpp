/*
 * Chooses, times and plays spoken lines, one current line at a time. say filters a request through
 * the hold, the gaps and the chances, draw_line picks a line and start_line makes it current;
 * speak skips the filters. advance drives the rest each frame: it fades a cut line, ends the
 * lead-in through begin_sound, closes the line through end_line and lets serve_queue start a
 * waiting event. These steps share clock_, the last_* times and free_at_. Lines must be loaded
 * before say finds an event, and the players exist only once the node has entered the tree.
 */
#include "game/voice/voice_director.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/utf8.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/platform/environment.h"
#include "engine/resources/resources.h"
#include "engine/scene/audio_player.h"
#include "engine/testing/state_dump.h"
#include "game/audio/audio_buses.h"
#include "game/meta/hitch.h"

namespace {

struct EventPriority {
    const char* event;
    int priority;
};

// These numbers only order the waiting queue: which entry is dropped when it overflows and which
// is served first. They do not decide whether say accepts an event. An event not listed gets 10,
// which puts it between miss (12) and idle (6).
constexpr EventPriority priorities[] = {
    {"stick_broken", 100}, {"boss_seen", 90}, {"find_stick", 80}, {"skill_get_spin", 76}, {"skill_get_tape", 76},
    {"skill_get_stare", 76}, {"level_up", 75}, {"combo_50", 72}, {"combo_25", 71}, {"combo_10", 70},
    {"bet_won", 66}, {"bet_lost", 66}, {"swap_good", 65}, {"swap_bad", 65}, {"bet_start", 64},
    {"spin_use", 62}, {"rage", 60}, {"tape_use", 58}, {"spare_out", 57}, {"tape_fail", 56},
    {"stick_crack", 55}, {"burn", 50}, {"belly_ache", 47}, {"stare_dog", 46}, {"stare_geese", 46},
    {"stare_fail", 46}, {"encounter_grandpa", 45}, {"pickup_tar", 45}, {"pickup_soda", 45}, {"pickup_kvass", 45},
    {"pickup_apple", 45}, {"pickup_plantain", 45}, {"gnome_whisper", 41}, {"flowers_hit", 40}, {"gnome_hit", 40},
    {"daily_end_ok", 38}, {"daily_end_fail", 38}, {"narration", 36}, {"kiosk", 35}, {"evening", 35},
    {"daily_start", 34}, {"see_nettle", 32}, {"see_burdock", 32}, {"see_thistle", 32}, {"see_dandelion", 32},
    {"see_reed", 32}, {"fluff", 30}, {"clean_cut", 30}, {"mow", 30}, {"kill_nettle", 28},
    {"kill_burdock", 28}, {"kill_thistle", 28}, {"kill_dandelion", 28}, {"kill_reed", 28}, {"kill_hogweed", 28},
    {"gun_piu", 26}, {"cut", 25}, {"see_big", 22}, {"weak_hit", 20}, {"rage_end", 20},
    {"spin_wait", 18}, {"miss", 12}, {"idle", 6}, {"walk", 5}, {"zen", 4},
    {"hit", 3},
};

constexpr const char* breakers[] = {"stick_broken", "boss_seen", "find_stick"};
constexpr const char* frequent[] = {"fluff",       "weak_hit",     "clean_cut",    "mow",          "cut",
                                    "miss",        "see_big",      "gun_piu",      "kill_nettle",  "kill_burdock",
                                    "kill_thistle", "kill_dandelion", "kill_reed", "kill_hogweed"};

template <size_t N>
bool listed(const char* const (&list)[N], std::string_view event) {
    return std::find(std::begin(list), std::end(list), event) != std::end(list);
}

// Line ids name files: only plain names reach a path.
bool is_plain_id(std::string_view id) {
    if (id.empty()) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// The default source_. A missing file is an ordinary answer, since choose_audio tries several
// names in turn. Without an audio server the bytes are decoded here as Ogg.
std::shared_ptr<AudioStream> load_packaged(const std::string& path) {
    if (!Resources::get().exists(path)) return nullptr;
    if (AudioServer* audio = AudioServer::get_singleton()) return audio->load_stream(path);
    std::optional<std::vector<uint8_t>> bytes = Resources::get().read_bytes(path);
    return bytes ? AudioStream::from_ogg_memory(std::move(*bytes), path) : nullptr;
}

// U+0410 to U+044F covers А to я; Ё and ё lie outside that range and are tested separately.
bool is_cyrillic_letter(char32_t cp) { return (cp >= 0x0410 && cp <= 0x044F) || cp == 0x0401 || cp == 0x0451; }

// One list for the whole program, created on first use, so the static film functions work before a
// director exists. Keys are lower case, which film_text relies on for its lookups.
std::map<std::string, std::string, std::less<>>& film_stars() {
    static std::map<std::string, std::string, std::less<>> stars;
    return stars;
}

// The starred form in the casing of the word it replaces.
std::string cased_like(const std::string& word, const std::string& starred) {
    const std::u32string cps = utf8::decode(word);
    // One letter alone does not count as all caps and falls to the first-letter rule below. With
    // the starred form "д*м", the word "ДОМ" gives "Д*М", "Дом" gives "Д*м" and "дом" leaves it as
    // it is.
    const bool all_caps = cps.size() > 1 && utf8::to_upper(word) == word && utf8::to_lower(word) != word;
    if (all_caps) return utf8::to_upper(starred);
    if (!cps.empty() && utf8::to_lower(cps[0]) != cps[0]) {
        std::u32string out = utf8::decode(starred);
        if (!out.empty()) out[0] = utf8::to_upper(out[0]);
        return utf8::encode(out);
    }
    return starred;
}

}  // namespace

std::optional<VoiceLine> VoiceLine::from_dict(const Dict& d) {
    const Dict* id = dict::find(d, "id");
    const Dict* text = dict::find(d, "text");
    if (!id || !text || !id->is_string() || !text->is_string()) return std::nullopt;
    VoiceLine line;
    line.id = id->get<std::string>();
    line.text = text->get<std::string>();
    if (line.id.empty()) return std::nullopt;
    if (const Dict* bleep = dict::find(d, "bleep"); bleep && bleep->is_string()) line.bleep = bleep->get<std::string>();
    line.speaker = dict::get_string(d, "speaker", "hero");
    line.quiet = dict::get_bool(d, "quiet", false);
    return line;
}

bool VoiceDirector::is_breaker(std::string_view event) { return listed(breakers, event); }
bool VoiceDirector::is_frequent(std::string_view event) { return listed(frequent, event); }
bool VoiceDirector::is_fast(std::string_view event) { return event == "hit"; }

int VoiceDirector::priority_of(std::string_view event) {
    for (const EventPriority& p : priorities)
        if (event == p.event) return p.priority;
    return DEFAULT_PRIORITY;
}

VoiceDirector::VoiceDirector() : Node("Voice"), source_(load_packaged) {
    rng_.randomize();
    // era still has its default here, so this reads data/lines_1985.json. Whoever changes era must
    // call load_lines again, while choose_audio follows the new value at once.
    load_lines();
    if (Environment::get_env_or("QZT_FILM_CENSOR") == "1") film_load_stars();
}

VoiceDirector::~VoiceDirector() = default;

VoiceDirector* VoiceDirector::find() {
    App* app = engine_services().app;
    return app ? app->get_tree().get_app_object<VoiceDirector>("Voice") : nullptr;
}

// ---- the lines ----------------------------------------------------------------------------

bool VoiceDirector::load_lines(const std::string& path) {
    // The old lines go first, so a failed load leaves no events: say then refuses everything,
    // while speak still works.
    pools_.clear();
    const std::string file = path.empty() ? "data/lines_" + era + ".json" : path;
    Resources& res = Resources::get();
    if (!res.exists(file)) {
        log_warning(str_printf("VoiceDirector: no lines file at %s", file.c_str()));
        return false;
    }
    const std::optional<std::string> text = res.read_text(file);
    return load_lines_text(text ? std::string_view(*text) : std::string_view(), file);
}

bool VoiceDirector::load_lines_text(std::string_view text, const std::string& origin) {
    pools_.clear();
    const std::optional<Dict> json = dict::try_parse(text);
    if (!json || !json->is_object()) {
        log_error(str_printf("VoiceDirector: %s is not a JSON object", origin.c_str()));
        return false;
    }
    for (const auto& [event, value] : json->items()) {
        if (!value.is_array()) continue;  // not an event
        // The pool is created before its items are read, so an event whose items are all unusable
        // still counts for has_event, and draw_line then finds nothing to say.
        std::vector<VoiceLine>& pool = pools_[event];
        for (const Dict& item : value)
            if (std::optional<VoiceLine> line = VoiceLine::from_dict(item)) pool.push_back(std::move(*line));
    }
    return !pools_.empty();
}

bool VoiceDirector::has_event(std::string_view event) const { return pools_.find(event) != pools_.end(); }

// ---- asking -------------------------------------------------------------------------------

bool VoiceDirector::say(const std::string& event, const Dict& ctx) {
    return say(event, dict::get_bool(ctx, "force", false));
}

bool VoiceDirector::say(const std::string& event, bool force) {
    if (!has_event(event)) return false;
    if (hold && !force) return false;  // breakers too
    const bool urgent = force || is_breaker(event);
    if (!current.is_empty()) {
        if (urgent) queue_urgent(event);  // never interrupts the current line
        return false;
    }
    const bool fast = is_fast(event);
    // The times start at minus infinity, so nothing holds back the first line. Both main gaps must
    // pass: a line that starts at 10 s and ends at 11.2 s blocks main lines until 13.8 s (start
    // gap); if it ends at 13 s, until 14.4 s (end gap). Fast lines leave the main times alone.
    if (!urgent) {
        if (fast) {
            if (clock_ - last_end_ < FAST_GAP || clock_ - last_fast_start_ < FAST_COOLDOWN) return false;
        } else if (clock_ - last_main_end_ < GAP_AFTER || clock_ - last_main_start_ < START_GAP) {
            return false;
        }
        // The draws come only after the gaps passed.
        if (is_frequent(event) && !(rng_.randf() < FREQUENT_CHANCE)) return false;
        if (fast && !(rng_.randf() < FAST_CHANCE)) return false;
    }
    std::optional<VoiceLine> line = draw_line(event, urgent);
    if (!line) return false;
    start_line(event, *line);
    return true;
}

bool VoiceDirector::speak(const VoiceLine& entry, const std::string& event) {
    if (entry.id.empty() || entry.text.empty()) return false;
    queue_.clear();
    start_line(event, entry);
    return true;
}

bool VoiceDirector::speak(const Dict& entry, const std::string& event) {
    std::optional<VoiceLine> line = VoiceLine::from_dict(entry);
    return line ? speak(*line, event) : false;
}

void VoiceDirector::stop() {
    // The queue is emptied before end_line, so whatever a line_ended listener starts or queues is
    // kept.
    queue_.clear();
    if (!current.is_empty()) end_line(true);
}

VoiceLine VoiceDirector::pick_line(const std::string& event) {
    std::optional<VoiceLine> line = draw_line(event, true);
    return line ? *line : VoiceLine{};
}

std::optional<VoiceLine> VoiceDirector::draw_line(const std::string& event, bool must) {
    auto found = pools_.find(event);
    if (found == pools_.end() || found->second.empty()) return std::nullopt;
    const std::vector<VoiceLine>& pool = found->second;
    const std::vector<std::string>& history = is_fast(event) ? fast_history_ : history_;
    auto said_at = [&](const std::string& id) {
        // The position in the history, where the front is the oldest. An id not found gives
        // history.size(), which marks the line as fresh. Nothing is recorded here; start_line
        // writes the history.
        return static_cast<int>(std::find(history.begin(), history.end(), id) - history.begin());
    };
    std::vector<const VoiceLine*> fresh;
    for (const VoiceLine& line : pool)
        if (said_at(line.id) == static_cast<int>(history.size())) fresh.push_back(&line);
    if (!fresh.empty()) return *fresh[rng_.randi_range(0, static_cast<int64_t>(fresh.size()) - 1)];
    if (!must) return std::nullopt;
    // Every line was said lately: the one said longest ago (pool order among equals).
    const VoiceLine* oldest = &pool[0];
    for (const VoiceLine& line : pool)
        if (said_at(line.id) < said_at(oldest->id)) oldest = &line;
    return *oldest;
}

bool VoiceDirector::queue_urgent(const std::string& event) {
    for (const Waiting& w : queue_)
        if (w.event == event) return false;  // its expiry stays
    queue_.push_back({event, clock_ + QUEUE_SEC});
    // The new entry takes part in the cut and may be the one dropped. With priorities 100, 90 and
    // 80 already waiting, a forced idle (6) goes out again at once.
    while (static_cast<int>(queue_.size()) > QUEUE_SIZE) {
        size_t lowest = 0;  // the earliest queued among equals
        for (size_t i = 1; i < queue_.size(); ++i)
            if (priority_of(queue_[i].event) < priority_of(queue_[lowest].event)) lowest = i;
        queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(lowest));
    }
    return true;
}

std::vector<std::string> VoiceDirector::get_queued_events() const {
    std::vector<std::string> out;
    for (const Waiting& w : queue_) out.push_back(w.event);
    return out;
}

// ---- a line's life ------------------------------------------------------------------------

std::shared_ptr<AudioStream> VoiceDirector::load_audio(const std::string& path, const std::string& id) {
    const int64_t started = Hitch::begin();
    std::shared_ptr<AudioStream> stream = source_ ? source_(path) : nullptr;
    Hitch::end(started, "voice " + id);
    return stream && !stream->is_empty() ? stream : nullptr;
}

// Film audio is tried first, but only while bleep is off; then, with bleep on, the softened file;
// then the plain one. With both switches on the film folder is not tried. A nullptr result means
// the line runs on the timer.
std::shared_ptr<AudioStream> VoiceDirector::choose_audio(const std::string& id) {
    if (!is_plain_id(id) || !is_plain_id(era)) return nullptr;
    const std::string base = "audio/vo/" + era + "/" + id;
    if (film_censor && !bleep)
        if (auto s = load_audio("audio/vo_beep/" + era + "/" + id + ".ogg", id)) return s;
    if (bleep)
        if (auto s = load_audio(base + "_b.ogg", id)) return s;
    // With bleeping on, a line without a `_b` file plays its plain audio under the soft text.
    return load_audio(base + ".ogg", id);
}

void VoiceDirector::start_line(const std::string& event, const VoiceLine& line) {
    if (!current.is_empty()) end_line(true);  // its signals come before anything of the new line
    const bool fast = is_fast(event);
    const std::string shown = film_text(bleep && line.bleep ? *line.bleep : line.text);
    audio_ = choose_audio(line.id);
    // Without audio the text sets the length: 40 characters give 2.4 s, while 10 give 0.6 s, which
    // is raised to 1.2 s for a main line and kept for a fast one. A known audio length replaces
    // it, even one shorter than the minimum.
    sound_length_ = std::max(fast ? MIN_FAST_DURATION : MIN_DURATION,
                             SEC_PER_CHAR * static_cast<double>(utf8::length(shown)));
    if (audio_ && audio_->get_length() > 0.0) sound_length_ = audio_->get_length();
    // Read after the end_line call above, which may just have moved free_at_: a line cut while its
    // audio plays leaves 0.12 + 0.25 = 0.37 s of lead-in.
    const double lead = std::max(0.0, free_at_ - clock_);  // the breath still owed

    current = VoiceCurrent{};
    current.id = line.id;
    current.text = shown;
    current.event = event;
    current.speaker = line.speaker.empty() ? "hero" : line.speaker;
    current.duration = lead + sound_length_;
    current.lead = lead;
    current.fast = fast;
    current.quiet = line.quiet;

    std::vector<std::string>& history = fast ? fast_history_ : history_;
    // Removing the id first keeps each id in the list once and moves a repeated line to the newest
    // end, as draw_line expects.
    std::erase(history, line.id);
    history.push_back(line.id);
    const size_t keep = fast ? FAST_HISTORY : HISTORY_SIZE;
    if (history.size() > keep) history.erase(history.begin(), history.end() - static_cast<std::ptrdiff_t>(keep));

    if (fast) {
        last_fast_start_ = clock_;
    } else {
        last_main_start_ = clock_;
    }
    begun_ = false;
    sounding_ = false;
    sound_done_ = false;
    lead_left_ = lead;
    end_at_ = clock_ + lead + sound_length_;
    // With no lead-in the sound begins, and line_started is emitted, before say or speak returns,
    // so current and the times must be set by now.
    if (lead <= 0.0) begin_sound(0.0);
}

// late is how far the lead-in overran. With 0.25 s of lead-in and frames of 0.1 s, the third frame
// overruns by 0.05 s, and the start is put back by that much.
void VoiceDirector::begin_sound(double late) {
    begun_ = true;
    // A lead-in that ends inside a frame does not stretch the line.
    sound_start_ = clock_ - late;
    end_at_ = sound_start_ + sound_length_;
    AudioBuses::set_effect("Voice", AudioBuses::MOUTH_FULL, false);
    AudioPlayer* front = players_[front_];
    // Without audio, a player or leave to play, sounding_ stays false and advance ends the line by
    // the clock, still after the audio's length when that is known.
    if (audio_ && front && AudioBuses::can_play()) {
        front->set_stream(audio_);
        front->set_volume_db(0.0f);
        front->set_pitch(1.0f);
        front->play();
        sounding_ = true;
    }
    if (!current.quiet) {
        // Copies, since a listener may call stop or speak and replace current during the signal.
        const std::string id = current.id, text = current.text;
        line_started.emit(id, text, sound_length_);
    }
}

void VoiceDirector::end_line(bool cut) {
    // A line ended in its lead-in never began to sound, so it leaves the gaps and the breath as
    // they were. A line on the timer updates the gaps but owes no breath.
    if (begun_) {
        last_end_ = clock_;
        if (!current.fast) last_main_end_ = clock_;
        if (sounding_) free_at_ = clock_ + BREATH;
        AudioPlayer* front = players_[front_];
        if (cut && sounding_ && front && front->is_playing()) {
            line_cut.emit(current.id, std::max(0.0, end_at_ - clock_));
            // The cut line fades on its own player while the next plays on the other.
            if (tail_ >= 0 && players_[tail_]) {
                // The older tail sits on the player that is about to become the front one, so it
                // is silenced at once instead of finishing its fade.
                players_[tail_]->stop();
                players_[tail_]->set_volume_db(0.0f);
            }
            tail_ = front_;
            tail_left_ = CUT_FADE;
            front_ = 1 - front_;
            free_at_ = clock_ + CUT_FADE + BREATH;
        }
    }
    // The id is copied and the state reset before the signal, because a listener may start the
    // next line, which a later reset would wipe.
    const std::string id = current.id;
    current = VoiceCurrent{};
    audio_.reset();
    begun_ = false;
    sounding_ = false;
    sound_done_ = false;
    line_ended.emit(id);
}

void VoiceDirector::step_tail(double delta) {
    if (tail_ < 0) return;
    AudioPlayer* tail = players_[tail_];
    tail_left_ -= delta;
    if (tail && tail_left_ > 0.0) {
        // The level falls evenly in decibels: 0 dB with 0.12 s left, -20 dB with 0.06 s left and
        // close to -40 dB at the end. The player is then stopped and set back to 0 dB for its next
        // line.
        tail->set_volume_db(static_cast<float>(FADE_FLOOR_DB - FADE_FLOOR_DB * (tail_left_ / CUT_FADE)));
        return;
    }
    if (tail) {
        tail->stop();
        tail->set_volume_db(0.0f);
    }
    tail_ = -1;
}

// Connected to both players' finished signals. For the front player it only sets a flag; advance
// sees it and ends the line, so line_ended is not emitted from inside the player's signal.
void VoiceDirector::on_player_finished(int index) {
    if (index == tail_) {
        if (AudioPlayer* tail = players_[tail_]) tail->set_volume_db(0.0f);
        tail_ = -1;
    } else if (index == front_ && sounding_) {
        sound_done_ = true;
    }
}

// The gaps, the chances and the hold are not asked again; only the expiry counts. An entry queued
// at 5 s can start up to and including 17 s. Any breath still owed becomes the lead-in in
// start_line.
void VoiceDirector::serve_queue() {
    if (!current.is_empty() || queue_.empty()) return;
    size_t best = 0;  // the earliest queued among equals
    for (size_t i = 1; i < queue_.size(); ++i)
        if (priority_of(queue_[i].event) > priority_of(queue_[best].event)) best = i;
    const Waiting entry = queue_[best];
    queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(best));
    if (clock_ > entry.expiry) return;  // expired: the next one is tried a frame later
    if (std::optional<VoiceLine> line = draw_line(entry.event, true)) start_line(entry.event, *line);
}

// The order matters: the clock moves first so the later steps compare against the new time, and
// the queue comes last so a line ending now can be followed in the same frame. If a line_ended
// listener has already started one, the queue waits.
void VoiceDirector::advance(double delta) {
    clock_ += delta;
    step_tail(delta);
    if (!current.is_empty() && !begun_) {
        lead_left_ -= delta;
        if (lead_left_ <= 0.0) begin_sound(-lead_left_);
    }
    if (!current.is_empty() && begun_) {
        AudioPlayer* front = players_[front_];
        const bool playing = sounding_ && front && front->is_playing();
        // Recorded sound ends on the player's report, or when its time is up and the player is not
        // playing. A 2 s sound still playing 3.5 s after its start is cut.
        if (sounding_) {
            if (sound_done_ || (clock_ >= end_at_ && !playing)) {
                end_line(false);
            } else if (clock_ >= end_at_ + LATE_MAX && playing) {
                end_line(true);  // a player that never reports its end
            }
        } else if (clock_ >= end_at_) {
            end_line(false);
        }
    }
    serve_queue();
}

void VoiceDirector::on_process(double delta) { advance(delta); }

// ---- queries ------------------------------------------------------------------------------

bool VoiceDirector::is_audible() const {
    const AudioPlayer* front = players_[front_];
    return (sounding_ && front && front->is_playing()) || tail_ >= 0;
}

bool VoiceDirector::wants_chatter() const {
    return !hold && current.is_empty() && queue_.empty() && clock_ - last_main_end_ >= CHATTER_GAP &&
           clock_ - last_end_ >= FAST_GAP;
}

double VoiceDirector::line_time() const {
    if (current.is_empty() || !begun_) return 0.0;
    const AudioPlayer* front = players_[front_];
    // The player's own position is used while it plays, so the result follows what is heard. On
    // the timer, or once playback has stopped, the clock stands in, held between 0 and the sound
    // length.
    if (sounding_ && front && front->is_playing()) return front->get_playback_position();
    return std::clamp(clock_ - sound_start_, 0.0, sound_length_);
}

AudioPlayer* VoiceDirector::get_front_player() const { return players_[front_]; }

AudioPlayer* VoiceDirector::get_tail_player() const { return tail_ >= 0 ? players_[tail_] : nullptr; }

// ---- film censoring -----------------------------------------------------------------------

bool VoiceDirector::film_load_stars(const std::string& path) {
    // Set before reading: with no list, film_text leaves texts unchanged, but choose_audio still
    // tries the film audio first.
    film_censor = true;
    auto& stars = film_stars();
    stars.clear();
    Resources& res = Resources::get();
    if (!res.exists(path)) {
        log_warning(str_printf("VoiceDirector: no list of swear words at %s", path.c_str()));
        return false;
    }
    const std::optional<std::string> text = res.read_text(path);
    return film_stars_from_text(text ? std::string_view(*text) : std::string_view());
}

bool VoiceDirector::film_stars_from_text(std::string_view text) {
    auto& stars = film_stars();
    stars.clear();
    const std::optional<Dict> json = dict::try_parse(text);
    if (json && json->is_object())
        for (const auto& [word, starred] : json->items())
            if (starred.is_string() && !word.empty()) stars[utf8::to_lower(word)] = starred.get<std::string>();
    return !stars.empty();
}

// Replaces whole words only, where a word is an unbroken run of Cyrillic letters. A listed "дом"
// does not touch "домой", and "кто-то" is looked up as "кто" and then "то". Needs both film_censor
// and a list that is not empty.
std::string VoiceDirector::film_text(std::string_view text) {
    const auto& stars = film_stars();
    if (!film_censor || stars.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t at = pos;
        char32_t cp = utf8::next(text, at);
        if (!is_cyrillic_letter(cp)) {
            out.append(text.substr(pos, at - pos));  // copied byte for byte
            pos = at;
            continue;
        }
        const size_t start = pos;
        size_t end = at;
        while (end < text.size()) {
            size_t next = end;
            if (!is_cyrillic_letter(utf8::next(text, next))) break;
            end = next;
        }
        const std::string word(text.substr(start, end - start));
        auto found = stars.find(utf8::to_lower(word));
        out += found == stars.end() ? word : cased_like(word, found->second);
        pos = end;
    }
    return out;
}

void VoiceDirector::film_reset_for_testing() {
    film_censor = false;
    film_stars().clear();
}

// ---- the tree -----------------------------------------------------------------------------

void VoiceDirector::on_enter_tree() {
    set_process(true);
    AudioBuses::ensure();
    // Created once: on a second entry the players and their connections are still there, so the
    // handler is not attached twice.
    if (!players_[0]) {
        AudioServer* audio = AudioServer::get_singleton();
        const std::string on_bus = audio && audio->has_bus(bus) ? bus : AudioServer::master_bus;
        for (int i = 0; i < 2; ++i) {
            auto player = std::make_unique<AudioPlayer>(str_printf("Player%d", i));
            player->set_bus(on_bus);
            players_[i] = add_child(std::move(player));
            players_[i]->finished.connect(this, [this, i] { on_player_finished(i); });
        }
    }
    // The callback holds this, so on_exit_tree has to remove the section before the director goes
    // away.
    if (StateDump* dump = engine_services().dump)
        dump_section_ = dump->add_section("voice", [this](Dict& out) {
            out["id"] = current.id;
            out["text"] = current.text;
            out["event"] = current.event;
            out["speaker"] = current.speaker;
            out["speaking"] = is_speaking();
            out["audible"] = is_audible();
            out["queue"] = get_queued_events();
            out["hold"] = hold;
        });
}

void VoiceDirector::on_exit_tree() {
    if (StateDump* dump = engine_services().dump) dump->remove_section(dump_section_);
    dump_section_ = 0;
}
