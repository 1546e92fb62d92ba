/*
 * Turns requests by sound name into running players: a one-shot borrows a player from a fixed
 * pool, while a loop gets a child player of its own whose volume is steered frame by frame. Both
 * work from the same manifest records, which also keep the streams loaded on first use and the
 * last variant chosen. Loop, scene and voice calls set targets and rates, and advance() moves the
 * actual levels toward them. The lock treats the two kinds differently: a one-shot asked for while
 * locked is dropped, but a loop waits as a record without a player until unlock().
 */
#include "game/audio/sfx_bank.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_db.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream.h"
#include "engine/core/dict.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/platform/features.h"
#include "engine/resources/resources.h"
#include "engine/scene/audio_player.h"
#include "engine/testing/state_dump.h"
#include "game/audio/audio_buses.h"
#include "game/meta/hitch.h"
#include "game/voice/voice_director.h"

namespace {

// The packaged file through the server's shared cache (quietly absent when missing).
std::shared_ptr<AudioStream> load_packaged(const std::string& path) {
    if (!Resources::get().exists(path)) return nullptr;
    // Without an audio server the file's bytes are decoded directly, so streams can still be
    // loaded and chosen.
    if (AudioServer* audio = AudioServer::get_singleton()) return audio->load_stream(path);
    std::optional<std::vector<uint8_t>> bytes = Resources::get().read_bytes(path);
    return bytes ? AudioStream::from_ogg_memory(std::move(*bytes), path) : nullptr;
}

// Clamps at the target instead of overshooting, so a level lands on it exactly. At 45 dB/s and a
// frame of 1/60 s the step is 0.75: -50 becomes -49.25, and -0.5 heading for 0 becomes 0.
double move_toward(double from, double to, double step) {
    if (from < to) return std::min(to, from + step);
    return std::max(to, from - step);
}

bool is_browser() { return Features::has("web"); }

}  // namespace

// The numbers are offsets added to each sound's manifest db. A sound listed in both the old and
// the new scene keeps its player and only glides: going from "day" to "zen" moves amb_street 5 dB
// down without restarting it.
const std::map<std::string, SfxBank::SceneLoops, std::less<>>& SfxBank::SCENES() {
    static const std::map<std::string, SceneLoops, std::less<>> scenes = {
        {"title", {{"music_title", 0.0}}},
        {"day", {{"amb_street", 0.0}}},
        {"zen", {{"amb_street", -5.0}, {"amb_meadow", 3.0}}},
        {"boss", {{"amb_street", -4.0}}},
        {"evening", {{"amb_kitchen", 0.0}, {"music_evening", 0.0}}},
    };
    return scenes;
}

SfxBank::SfxBank() : Node("Sfx"), source_(load_packaged) {
    rng_.randomize();
    load_manifest();
}

SfxBank::~SfxBank() = default;

// ---- class-level calls ---------------------------------------------------------------------

SfxBank* SfxBank::bank() {
    // Looked up anew on each call, so no pointer to the bank is held between calls.
    App* app = engine_services().app;
    return app ? app->get_tree().get_app_object<SfxBank>("Sfx") : nullptr;
}

void SfxBank::fire(const std::string& sound, double volume_db, double pitch_jitter) {
    if (SfxBank* b = bank()) b->play(sound, volume_db, pitch_jitter);
}

void SfxBank::enter(const std::string& new_scene) {
    if (SfxBank* b = bank()) b->set_scene(new_scene);
}

std::string SfxBank::variant_path(std::string_view sound, int k) {
    // A string_view need not end in a null character, so its length is passed along with its data.
    return str_printf("audio/sfx/%.*s_%d.ogg", static_cast<int>(sound.size()), sound.data(), k);
}

// ---- the manifest --------------------------------------------------------------------------

bool SfxBank::load_manifest(const std::string& path) {
    // Cleared before the file is looked for, so a missing manifest leaves the bank empty rather
    // than with its former sounds.
    sounds_.clear();
    Resources& res = Resources::get();
    if (!res.exists(path)) return false;  // no sounds, no message
    const std::optional<std::string> text = res.read_text(path);
    // A file that exists but cannot be read goes on as empty text and ends in the "not a sound
    // list" error.
    return load_manifest_text(text ? std::string_view(*text) : std::string_view(), path);
}

bool SfxBank::load_manifest_text(std::string_view text, const std::string& path) {
    // Dropping the records also drops their loaded streams, last choices and repeat stamps. Loop
    // records are held apart in loops_ and survive a reload.
    sounds_.clear();
    const std::optional<Dict> json = dict::try_parse(text);
    const Dict* list = json ? dict::find(*json, "sounds") : nullptr;
    if (!list || !list->is_object()) {
        log_error(str_printf("SfxBank: %s is not a sound list", path.c_str()));
        return false;
    }
    for (const auto& [name, entry] : list->items()) {
        if (!entry.is_object()) {
            log_warning(str_printf("SfxBank: %s in %s is not an object, skipped", name.c_str(), path.c_str()));
            continue;
        }
        Sound s;
        // Clamped while still 64 bits wide, so a huge number cannot wrap when narrowed to int: 0
        // becomes 1 and 5000 becomes 1000.
        s.n = static_cast<int>(std::clamp<int64_t>(dict::get_int(entry, "n", 1), 1, 1000));
        s.db = dict::get_real(entry, "db", 0.0);
        s.bus = dict::get_string(entry, "bus", "Sfx");
        s.loop = dict::get_bool(entry, "loop", false);
        s.from = dict::get_real(entry, "from", 0.0);
        sounds_[name] = std::move(s);
    }
    return !sounds_.empty();
}

bool SfxBank::has_sound(std::string_view sound) const { return find_sound(sound) != nullptr; }

double SfxBank::db_of(std::string_view sound) const {
    const Sound* s = find_sound(sound);
    return s ? s->db : 0.0;
}

SfxBank::Sound* SfxBank::find_sound(std::string_view sound) {
    auto it = sounds_.find(sound);
    return it == sounds_.end() ? nullptr : &it->second;
}

const SfxBank::Sound* SfxBank::find_sound(std::string_view sound) const {
    auto it = sounds_.find(sound);
    return it == sounds_.end() ? nullptr : &it->second;
}

// A non-empty list marks the sound as loaded. If no file could be loaded the list stays empty, the
// caller gets false, and the next call tries the files again.
bool SfxBank::load_variants(const std::string& name, Sound& sound) {
    if (!sound.streams.empty()) return true;
    for (int k = 1; k <= sound.n; ++k) {
        const int64_t started = Hitch::begin();
        std::shared_ptr<AudioStream> stream = source_ ? source_(variant_path(name, k)) : nullptr;
        Hitch::end(started, "sound " + name);
        // Skipped files leave no gap in the list, so an index need not match the file number. With
        // n = 3 and file 2 missing, index 1 holds file 3.
        if (!stream || stream->is_empty()) continue;
        if (sound.loop) {
            // Looping is a property of the stream, not of the player, so a caller that gets this
            // stream from pick_stream() has it looping too.
            stream->set_loop(true);
            stream->set_loop_start(sound.from);
        }
        sound.streams.push_back(std::move(stream));
    }
    return !sound.streams.empty();
}

int SfxBank::choose_variant(Sound& sound) {
    const int count = static_cast<int>(sound.streams.size());
    int pick = 0;
    if (count > 1) {
        // Every variant but the last one is equally likely: none follows itself.
        pick = static_cast<int>(rng_.randi_range(0, count - 2));
        // Drawing from one fewer and stepping over the last choice avoids a retry loop. With 4
        // streams and last = 2 the draw is 0, 1 or 2, and 2 becomes 3. With 2 streams the draw is
        // 0 each time, so they alternate.
        if (sound.last >= 0 && pick >= sound.last) pick += 1;
    }
    sound.last = pick;
    return pick;
}

// ---- one-shots -----------------------------------------------------------------------------

int SfxBank::play(const std::string& sound, double volume_db, double pitch_jitter, double pitch) {
    Sound* s = find_sound(sound);
    if (!unlocked || !s) return 0;
    // The clock moves once per frame, so a second request for the same sound in one frame sees a
    // difference of 0 and is dropped. The initial stamp of minus infinity lets the first request
    // through.
    if (clock_ - s->last_play < MIN_REPEAT_SEC) return 0;
    if (!load_variants(sound, *s)) return 0;
    const int index = choose_variant(*s);
    // Choice and stamp come before the checks on the pool and the display, so the returned numbers
    // and the repeat limit do not depend on whether a player was available.
    s->last_play = clock_;
    if (pool_.empty() || !AudioBuses::can_play()) return index + 1;
    AudioPlayer* player = choose_pool_player(sound);
    if (!player) return index + 1;  // a footstep with the pool full
    player->set_stream(s->streams[index]);
    player->set_bus(s->bus);
    player->set_volume_db(static_cast<float>(s->db + volume_db));
    const double jitter = rng_.randf_range(-pitch_jitter, pitch_jitter);
    // With pitch 1 and jitter 0.06 the result lies between 0.94 and 1.06. The floor keeps a large
    // jitter from giving a zero or negative pitch.
    player->set_pitch(static_cast<float>(std::max(0.05, pitch * (1.0 + jitter))));
    player->play();
    return index + 1;
}

std::shared_ptr<AudioStream> SfxBank::pick_stream(const std::string& sound) {
    Sound* s = find_sound(sound);
    if (!s || !load_variants(sound, *s)) return nullptr;
    // Shares its last choice with play(), so a pick here also changes what play() may choose next.
    return s->streams[choose_variant(*s)];
}

AudioPlayer* SfxBank::choose_pool_player(const std::string& sound) {
    const int size = static_cast<int>(pool_.size());
    for (int i = 0; i < size; ++i) {
        // The search starts after the player handed out last and wraps round, which spreads sounds
        // over the pool.
        const int k = (cursor_ + i) % size;
        if (!pool_[k]->is_playing()) {
            cursor_ = (k + 1) % size;
            return pool_[k];
        }
    }
    // Footsteps give way when all players are busy; other sounds may cut one off.
    if (sound == "step") return nullptr;
    // Take over the sound nearest its end; the cursor stays.
    AudioPlayer* best = nullptr;
    double best_left = 0.0;
    for (AudioPlayer* p : pool_) {
        // The floor keeps the division below away from zero.
        const double pitch = std::max(0.05, static_cast<double>(p->get_pitch()));
        const double left = p->get_stream_length() / pitch - p->get_playback_position();
        if (!best || left < best_left) {
            best = p;
            best_left = left;
        }
    }
    return best;
}

// ---- loops ---------------------------------------------------------------------------------

void SfxBank::loop(const std::string& sound, double volume_db, double fade) {
    const Sound* s = find_sound(sound);
    if (!s) return;
    Loop& rec = loops_[sound];
    // An existing loop keeps its current volume and only gets a new target and rate. Clearing the
    // stopping flag below also rescues a loop in mid fade-out, which then rises from where it was.
    rec.target_db = s->db + volume_db;
    rec.rate = fade;
    rec.stopping = false;
    // While locked the record simply waits for unlock(). A failed start means there are no files,
    // so the record is removed and is_looping() does not report a loop that cannot sound.
    if (unlocked && !start_loop(sound, rec)) loops_.erase(sound);
}

bool SfxBank::start_loop(const std::string& name, Loop& rec) {
    // Also true outside the tree, where no player can be added yet: the record must stay so that
    // on_enter_tree() can start it.
    if (rec.player || !is_inside_tree()) return true;
    Sound* s = find_sound(name);
    if (!s || !load_variants(name, *s)) return false;
    // The browser's loops start at their target: the page was silent until the first touch.
    rec.volume_db = is_browser() ? rec.target_db : SILENT_DB;
    auto player = std::make_unique<AudioPlayer>("Loop_" + name);
    player->set_stream(s->streams[0]);  // loops never vary
    player->set_bus(s->bus);
    player->set_volume_db(static_cast<float>(rec.volume_db));
    rec.player = add_child(std::move(player));
    // If playback is not possible now, step_loops() starts the player once it is.
    if (AudioBuses::can_play()) rec.player->play();
    return true;
}

void SfxBank::free_loop_player(Loop& rec) {
    if (!rec.player) return;
    rec.player->stop();
    // The tree owns the player, so it is queued for removal and the pointer cleared, leaving the
    // record nothing to reach it by.
    rec.player->queue_free();
    rec.player = nullptr;
}

void SfxBank::stop_loop(const std::string& sound, double fade) {
    auto it = loops_.find(sound);
    if (it == loops_.end()) return;
    // A loop that has not started has nothing to fade, so its record goes at once and unlock()
    // will not start it later.
    if (!it->second.player) {
        loops_.erase(it);
        return;
    }
    it->second.stopping = true;
    it->second.rate = fade;
}

bool SfxBank::is_looping(std::string_view sound) const {
    auto it = loops_.find(sound);
    return it != loops_.end() && !it->second.stopping;
}

double SfxBank::get_loop_db(std::string_view sound) const {
    auto it = loops_.find(sound);
    return it != loops_.end() && it->second.player ? it->second.volume_db : SILENT_DB;
}

bool SfxBank::has_loop_player(std::string_view sound) const {
    auto it = loops_.find(sound);
    return it != loops_.end() && it->second.player;
}

AudioPlayer* SfxBank::get_pool_player(int index) const {
    return index >= 0 && index < static_cast<int>(pool_.size()) ? pool_[index] : nullptr;
}

// Moves each started loop toward its target, or toward SILENT_DB when stopping. A full fade from 0
// dB at the default 45 dB/s takes about 1.1 s.
void SfxBank::step_loops(double delta) {
    const bool can_play = AudioBuses::can_play();
    for (auto it = loops_.begin(); it != loops_.end();) {
        Loop& rec = it->second;
        if (!rec.player) {
            ++it;
            continue;
        }
        const double goal = rec.stopping ? SILENT_DB : rec.target_db;
        rec.volume_db = move_toward(rec.volume_db, goal, rec.rate * delta);
        rec.player->set_volume_db(static_cast<float>(rec.volume_db));
        if (rec.stopping && std::abs(rec.volume_db - SILENT_DB) <= 0.01) {
            free_loop_player(rec);
            // erase() hands back the next record, so the iterator must not be advanced again.
            it = loops_.erase(it);
            continue;
        }
        // Also restarts a player that has run out, such as one whose manifest entry does not set
        // "loop".
        if (!rec.player->is_playing() && can_play) rec.player->play();
        ++it;
    }
}

// ---- scenes, steps, the lock -------------------------------------------------------------

void SfxBank::set_scene(const std::string& new_scene) {
    scene = new_scene;
    static const SceneLoops none;
    auto found = SCENES().find(new_scene);
    // A scene that is not in the table wants no loops, so entering it fades out everything
    // running.
    const SceneLoops& wanted = found == SCENES().end() ? none : found->second;
    auto is_wanted = [&](const std::string& sound) {
        return std::any_of(wanted.begin(), wanted.end(), [&](const auto& w) { return w.first == sound; });
    };
    // Names are gathered first because stop_loop() may erase a record, which would break the walk
    // over loops_.
    std::vector<std::string> unwanted;  // the district beds' loops too
    for (const auto& [sound, rec] : loops_)
        if (!is_wanted(sound)) unwanted.push_back(sound);
    for (const std::string& sound : unwanted) stop_loop(sound, FADE_DB_PER_SEC);
    for (const auto& [sound, db] : wanted) loop(sound, db, FADE_DB_PER_SEC);
    // Without this, footsteps would go on at the last speed given, since step_footsteps() does not
    // look at the scene.
    if (new_scene != "day" && new_scene != "zen") set_walk_speed(0.0);
}

void SfxBank::set_walk_speed(double mps) {
    walk_speed_ = std::max(0.0, mps);
    // Standing resets the distance to half a stride, so the first step comes after 0.31 m rather
    // than a full 0.62 m. At 1.24 m/s that is 0.25 s, then one step every 0.5 s.
    if (walk_speed_ <= STEP_MIN_MPS) walked_ = STRIDE_M * 0.5;
}

void SfxBank::step_footsteps(double delta) {
    if (walk_speed_ <= STEP_MIN_MPS) return;
    walked_ += walk_speed_ * delta;
    if (walked_ < STRIDE_M) return;
    // The remainder carries over to keep the rhythm even: 0.65 m leaves 0.03 m. A long frame
    // covering several strides still gives one step.
    walked_ = std::fmod(walked_, STRIDE_M);
    // Slow walking is quieter: 0.4 m/s gives -3 dB, and 1 m/s or more gives 0 dB.
    play("step", -5.0 * (1.0 - std::min(1.0, walk_speed_)), 0.09);
}

// Can be called repeatedly: a loop that already has a player is left as it is. Loops that turn out
// to have no files lose their records here.
void SfxBank::unlock() {
    unlocked = true;
    for (auto it = loops_.begin(); it != loops_.end();) {
        if (!it->second.stopping && !start_loop(it->first, it->second)) {
            it = loops_.erase(it);
            continue;
        }
        ++it;
    }
}

void SfxBank::on_input_event(const InputEvent& event) {
    if (unlocked || !event.pressed) return;
    // Keys do not count: the browser lets a page sound only after a touch or a click.
    if (event.type == InputEventType::ScreenTouch || event.type == InputEventType::MouseButton) unlock();
}

// ---- ducking -------------------------------------------------------------------------------

void SfxBank::on_line_started(const std::string&, const std::string&, double duration) {
    if (duration < DUCK_MIN_LINE_SEC) return;
    long_line_ = true;
    duck_target_ = DUCK_DB;
}

void SfxBank::on_line_ended(const std::string&) { long_line_ = false; }

// A voice counts as heard through the flag set by the line signals or, failing that, by asking the
// director directly, which also covers audio for which no start signal arrived.
void SfxBank::step_duck(double delta) {
    bool heard = long_line_;
    if (!heard) {
        if (const VoiceDirector* v = voice_.get(); v && v->is_audible()) {
            // A fade tail alone counts as a long line.
            const double duration = v->current.is_empty() ? DUCK_MIN_LINE_SEC : v->current.duration;
            heard = !v->current.fast && duration >= DUCK_MIN_LINE_SEC;
        }
    }
    if (heard) {
        duck_target_ = DUCK_DB;
        // Refilled on each frame with voice, so the levels stay down for 0.4 s after it ends. A
        // line that follows sooner finds them still lowered.
        duck_hold_ = DUCK_HOLD_SEC;
    } else {
        duck_hold_ -= delta;
        if (duck_hold_ <= 0.0) duck_target_ = 0.0;
    }
    // Exact comparison works here because move_toward() returns the target itself on arrival.
    if (duck_db_ == duck_target_) return;  // buses are written only while the level moves
    duck_db_ = move_toward(duck_db_, duck_target_, DUCK_DB_PER_SEC * delta);
    AudioBuses::set_db("Ambience", static_cast<float>(duck_db_));
    AudioBuses::set_db("Music", static_cast<float>(duck_db_));
    // Effects follow the same curve scaled by 3/7, so all three buses arrive together: at -3.5 dB
    // for music, effects stand at -1.5 dB.
    AudioBuses::set_db("Sfx", static_cast<float>(duck_db_ * DUCK_SFX_DB / DUCK_DB));
}

// ---- the frame -----------------------------------------------------------------------------

void SfxBank::advance(double delta) {
    Hitch::frame();
    // The clock moves before the footsteps run, so the repeat check in play() sees this frame's
    // time.
    clock_ += delta;
    step_loops(delta);
    step_duck(delta);
    step_footsteps(delta);
}

void SfxBank::on_process(double delta) { advance(delta); }

void SfxBank::on_enter_tree() {
    // Keeps fades and ducking running while the tree is paused.
    set_process_mode(ProcessMode::Always);
    set_process(true);
    AudioBuses::ensure();
    // Must be settled before the waiting loops are considered further down.
    unlocked = !is_browser();
    // The pool is built once; entering the tree again reuses the same players.
    if (pool_.empty()) {
        for (int i = 0; i < POOL_SIZE; ++i) {
            auto player = std::make_unique<AudioPlayer>(str_printf("Pool%d", i));
            player->set_bus("Sfx");
            pool_.push_back(add_child(std::move(player)));
        }
    }
    VoiceDirector* voice = get_tree()->get_app_object<VoiceDirector>("Voice");
    // The handle remembers which director is connected, so entering again with the same one does
    // not connect the signals twice.
    if (voice && voice_.get() != voice) {
        voice_ = Handle<VoiceDirector>(voice);
        voice->line_started.connect(this, [this](const std::string& id, const std::string& text, double duration) {
            on_line_started(id, text, duration);
        });
        voice->line_ended.connect(this, [this](const std::string& id) { on_line_ended(id); });
    } else if (!voice && App::is_debug_build()) {
        log_warning("SfxBank: no voice director `Voice` yet; sounds will not duck under voice lines");
    }
    if (Input* input = engine_services().input)
        input_connection_ = input->event_received.connect(this, [this](const InputEvent& e) { on_input_event(e); });
    // Loops asked for before the bank entered the tree start now.
    if (unlocked) unlock();
    if (StateDump* dump = engine_services().dump)
        dump_section_ = dump->add_section("sound", [this](Dict& out) {
            out["scene"] = scene;
            out["unlocked"] = unlocked;
            out["duck_db"] = std::round(duck_db_ * 100.0) / 100.0;
            Dict loops = Dict::object();
            for (const auto& [sound, rec] : loops_) loops[sound] = std::round(rec.volume_db * 100.0) / 100.0;
            out["loops"] = std::move(loops);
            Dict buses = Dict::object();
            if (AudioServer* audio = AudioServer::get_singleton()) {
                for (int i = 0; i < audio->get_bus_count(); ++i) {
                    const std::string& name = audio->get_bus_name(i);
                    // The louder of the two channels stands for the bus.
                    const float peak = std::max(audio->get_bus_peak_db(name, 0), audio->get_bus_peak_db(name, 1));
                    buses[name] = {{"peak_db", std::round(static_cast<double>(peak) * 10.0) / 10.0},
                                   {"volume_db", std::round(static_cast<double>(audio->get_bus_volume_db(name)) * 100.0) / 100.0}};
                }
            }
            out["buses"] = std::move(buses);
        });
}

void SfxBank::on_exit_tree() {
    // The input handler and the dump section both capture this bank, so they are detached when it
    // leaves the tree.
    if (Input* input = engine_services().input) input->event_received.disconnect(input_connection_);
    input_connection_ = 0;
    if (StateDump* dump = engine_services().dump) dump->remove_section(dump_section_);
    dump_section_ = 0;
}
