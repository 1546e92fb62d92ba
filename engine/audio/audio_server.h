// audio_server.h: the mixer "server": named buses with one send each (a tree ending in Master),
// bus effects found by name, and the voices that stream players drive through handles.
//
// Contract:
// - Main thread only, mixing included: process_frame mixes as many 48 kHz stereo float
//   frames as the sink wants and hands them over, so no game code and no server state is
//   ever touched from an audio thread.
// - The app makes one server at start-up and calls, once a frame:
//       audio.process_frame(real_delta);      // real (unscaled) seconds
//   after choosing the output once with audio.open_output(headless).
//   Without a sink the server mixes nothing and players do not advance.
// - Decoding: a sound the resources give (load_stream) keeps only its length until a player
//   first plays it; its file is read again then and decoded
//   in slices at the start of process_frame until decode_budget_us has gone (at least one
//   slice a frame), so no frame stalls on a long clip; a voice whose samples are not there yet
//   waits, silent and at its place, and starts late. Decoded samples are 16-bit. Past
//   decoded_cap_bytes the sounds played longest ago give their samples back (never one a voice
//   is playing) and are decoded again when next played. One thread: the slices run in the frame.
// - End notices: a voice that ends during a mix calls its finished callback at the start of
//   the next process_frame, once per play; play() or stop() drops a notice not yet given.
// - Handles: AudioPlayerId is an index plus a generation; a freed or stale id is ignored by
//   every call (getters give defaults).
// - Units: dB for volumes (0 dB = unity), seconds for positions and lengths, metres for the
//   positional players; pitch is a rate factor (at least min_pitch).
// - A missing bus: a player sent to it plays on Master (one warning); a bus sent to a bus that
//   is missing or would close a loop sends to Master (one warning). Bus setters on a missing
//   bus do nothing and return false.
// Left out: removing buses, Doppler, more than two output channels, recording.
#pragma once
#include "engine/audio/audio_effect.h"
#include "engine/audio/audio_sink.h"
#include "engine/audio/audio_stream.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct AudioPlayerId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no player
    bool is_valid() const { return generation != 0; }
    bool operator==(const AudioPlayerId& o) const { return index == o.index && generation == o.generation; }
};

class AudioServer {
public:
    static constexpr int mix_rate = 48000;
    static constexpr int block_frames = 256;  // mixing granule; also the volume glide (5.3 ms)
    static constexpr float min_pitch = 0.05f;
    static constexpr int peak_min_frames = 480;  // peaks span at least 10 ms of mix
    static constexpr float max_volume_db = 24.0f;
    static constexpr const char* master_bus = "Master";

    AudioServer();  // Master only, no sink
    ~AudioServer();
    AudioServer(const AudioServer&) = delete;
    AudioServer& operator=(const AudioServer&) = delete;

    // The app's server (the first one made and still alive), or nullptr. Nodes reach it here.
    static AudioServer* get_singleton();

    // --- output ---
    // headless: a silent real-time sink; otherwise the platform device, falling back to a
    // silent sink (one warning) when none opens.
    void open_output(bool headless);
    void set_sink(std::unique_ptr<AudioSink> sink);
    AudioSink* get_sink() const { return sink_.get(); }
    // True when the mix reaches a device the player can hear.
    bool is_output_audible() const { return sink_ && sink_->is_audible(); }
    // Once a frame: end notices of the last mix, then the mix the sink wants.
    void process_frame(double real_delta);
    // Mixes `frames` frames into `out` (interleaved stereo) now, bypassing the sink; for the
    // sinks' own use, offline tests and benchmarks. Updates the peaks like process_frame.
    void render(float* out, int frames);

    // --- buses ---
    // Adds a bus (or finds it: an existing name keeps its settings); returns its index.
    int add_bus(std::string_view name, std::string_view send = master_bus);
    int get_bus_index(std::string_view name) const;  // -1 when missing
    bool has_bus(std::string_view name) const { return get_bus_index(name) >= 0; }
    int get_bus_count() const { return static_cast<int>(buses_.size()); }
    const std::string& get_bus_name(int index) const;
    bool set_bus_send(std::string_view bus, std::string_view send);
    std::string get_bus_send(std::string_view bus) const;  // empty for Master and missing buses
    bool set_bus_volume_db(std::string_view bus, float db);
    float get_bus_volume_db(std::string_view bus) const;
    bool set_bus_mute(std::string_view bus, bool mute);
    bool is_bus_mute(std::string_view bus) const;
    // The bus's loudest sample (after its effects and volume) in the last mix of at least
    // peak_min_frames, per channel (0 left, 1 right), in dB; silence_db when silent or missing.
    float get_bus_peak_db(std::string_view bus, int channel) const;

    // --- bus effects ---
    // Adds an effect under a name; position -1 appends, 0 inserts at the head. Returns it.
    AudioEffect* add_bus_effect(std::string_view bus, std::string_view effect_name,
                                std::unique_ptr<AudioEffect> effect, int position = -1);
    // The first effect of that name on the bus, or nullptr.
    AudioEffect* get_bus_effect(std::string_view bus, std::string_view effect_name) const;
    template <class T>
    T* get_bus_effect_as(std::string_view bus, std::string_view effect_name) const {
        return dynamic_cast<T*>(get_bus_effect(bus, effect_name));
    }
    int get_bus_effect_count(std::string_view bus) const;
    std::string get_bus_effect_name(std::string_view bus, int index) const;
    // Switching crossfades over one block, so it never clicks. False when missing.
    bool set_bus_effect_enabled(std::string_view bus, std::string_view effect_name, bool on);
    bool is_bus_effect_enabled(std::string_view bus, std::string_view effect_name) const;

    // --- listener (the current camera) ---
    // Positional voices pan against this; `basis` columns are the camera's x, y, z axes.
    void set_listener(const glm::vec3& origin, const glm::mat3& basis);
    void clear_listener() { has_listener_ = false; }

    // --- streams ---
    // The stream of a packaged resource ("audio/sfx/cut_1.ogg"), loaded once and shared by
    // every caller; a missing or broken one is silent (one warning) and not kept, so a later
    // call tries again. Files outside the resources: AudioStream::load_file.
    std::shared_ptr<AudioStream> load_stream(const std::string& path,
                                             AudioStreamMode mode = AudioStreamMode::Auto);
    // Bytes held by the streams load_stream keeps (every sound once loaded), for memory checks.
    size_t get_cached_stream_bytes() const;
    // Of those, the decoded samples, which decoded_cap_bytes bounds (voices in flight apart).
    size_t get_decoded_stream_bytes() const;
    static constexpr size_t default_decoded_cap_bytes = 4u << 20;
    void set_decoded_cap_bytes(size_t bytes) { decoded_cap_bytes_ = bytes; }
    size_t get_decoded_cap_bytes() const { return decoded_cap_bytes_; }
    static constexpr int default_decode_budget_us = 1000;
    static constexpr int decode_slice_frames = 4096;
    void set_decode_budget_us(int us) { decode_budget_us_ = us; }  // below 0: no limit
    // Microseconds the last process_frame spent decoding, and the most any frame has.
    int64_t get_last_decode_us() const { return last_decode_us_; }
    int64_t get_most_decode_us() const { return most_decode_us_; }

    // --- voices (driven by AudioPlayer and AudioPlayer3D) ---
    AudioPlayerId player_create();
    void player_free(AudioPlayerId id);
    bool player_exists(AudioPlayerId id) const;
    void player_set_stream(AudioPlayerId id, std::shared_ptr<AudioStream> stream);  // stops it
    std::shared_ptr<AudioStream> player_get_stream(AudioPlayerId id) const;
    void player_set_bus(AudioPlayerId id, std::string_view bus);
    std::string player_get_bus(AudioPlayerId id) const;
    void player_set_volume_db(AudioPlayerId id, float db);
    // The loudest the player may be, whatever its volume says.
    void player_set_max_db(AudioPlayerId id, float db);
    void player_set_pitch(AudioPlayerId id, float pitch);
    // Starts from `from_seconds` (wrapped into the loop when looping; past the end of a plain
    // stream it ends at once, with its notice).
    void player_play(AudioPlayerId id, double from_seconds = 0.0);
    void player_stop(AudioPlayerId id);
    bool player_is_playing(AudioPlayerId id) const;
    double player_get_position(AudioPlayerId id) const;  // seconds into the stream
    void player_set_finished_callback(AudioPlayerId id, std::function<void()> callback);
    // Positional voices: panned by their azimuth seen from the listener; with attenuation
    // on, the gain is min(1, unit_size / distance) and 0 beyond max_distance (0: no limit).
    void player_set_positional(AudioPlayerId id, bool positional);
    void player_set_position(AudioPlayerId id, const glm::vec3& position);
    void player_set_attenuation(AudioPlayerId id, bool on, float unit_size = 10.0f, float max_distance = 0.0f);
    int get_playing_count() const;
    // Players created and not yet freed (for leak checks).
    int get_player_count() const { return static_cast<int>(voices_.size() - free_voices_.size()); }

private:
    struct Voice;
    struct Bus;
    struct BusEffect;

    Bus* find_bus(std::string_view name);
    const Bus* find_bus(std::string_view name) const;
    Voice* voice(AudioPlayerId id);
    const Voice* voice(AudioPlayerId id) const;
    int resolve_send(int bus, std::string_view send) const;
    void rebuild_order();
    void mix(float* out, int frames);
    void mix_block(float* out, int frames);
    void render_voice(Voice& v, Bus& bus, int frames);
    // Clears the bus's buffer for this block unless something is in it already.
    static void make_live(Bus& bus, size_t samples);
    void voice_target_gains(const Voice& v, float& left, float& right) const;
    void publish_peaks();
    // Slices of decoding for the streams voices are playing; budget_us < 0: all of it.
    void decode_in_flight(int64_t budget_us);
    bool is_in_flight(const AudioStream* stream) const;
    void refill(const std::string& path, AudioStream& stream);
    void enforce_decoded_cap();

    std::vector<std::unique_ptr<Bus>> buses_;
    std::vector<int> order_;  // bus indices, every bus before the bus it sends to
    std::vector<std::unique_ptr<Voice>> voices_;
    std::vector<uint32_t> free_voices_;
    std::unique_ptr<AudioSink> sink_;
    std::vector<float> scratch_;
    std::vector<float> dry_;
    struct CachedStream {
        std::shared_ptr<AudioStream> stream;
        uint64_t used = 0;  // the play serial it was last played at
    };
    std::unordered_map<std::string, CachedStream> streams_;
    std::unordered_map<const AudioStream*, std::string> stream_paths_;
    uint64_t play_serial_ = 0;
    size_t decoded_cap_bytes_ = default_decoded_cap_bytes;
    int decode_budget_us_ = default_decode_budget_us;
    int64_t last_decode_us_ = 0;
    int64_t most_decode_us_ = 0;
    glm::vec3 listener_origin_{0.0f};
    glm::mat3 listener_basis_{1.0f};
    bool has_listener_ = false;
    int mixed_since_publish_ = 0;  // frames gathered into the peaks not yet published
};
