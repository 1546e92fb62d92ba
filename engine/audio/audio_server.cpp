/*
 * Mixes playing voices into a tree of buses and hands Master's sum to a sink as interleaved stereo
 * floats. process_frame drives it: it delivers end notices, decodes what playing voices need
 * within a time budget, mixes as many frames as the sink wants, publishes peaks and pushes. Within
 * a block, voices add into their buses, then order_ is walked deepest bus first, so each bus is
 * complete before it goes into its send. Buses are held by index with Master at 0, and a changed
 * send needs rebuild_order. Voices are reached through an index plus a generation, which makes
 * handles to freed voices fail.
 */
#include "engine/audio/audio_server.h"

#include "engine/audio/audio_db.h"
#include "engine/audio/internal/vorbis.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The first server constructed takes this place and its destructor clears it; servers built in the
// meantime leave it alone.
AudioServer* g_singleton = nullptr;

constexpr int cursor_window = 2048;  // frames decoded at a time by a streamed voice

// Decodes a streamed stream for one voice, keeping a window of frames around the read point.
class StreamCursor {
public:
    // A failed open leaves ok_ false, and frame() then answers nullptr for any index.
    explicit StreamCursor(const AudioStream& stream) {
        const auto& bytes = stream.get_ogg_bytes();
        ok_ = decoder_.open(bytes.data(), bytes.size());
        channels_ = ok_ ? decoder_.channels() : 1;
        window_.resize(static_cast<size_t>(cursor_window) * channels_);
    }

    // The frame's samples, or nullptr past the end or on a decoding failure.
    const float* frame(int64_t index) {
        // The pointer handed out lies in window_ or last_frame_, so it holds only until a later
        // call refills them.
        if (index >= base_ && index < base_ + count_) return &window_[static_cast<size_t>((index - base_) * channels_)];
        // With frames 0..2047 in the window, a read at 2047.5 needs 2047 and then 2048, which
        // refills the window. The next slow step, say 2047.75, asks for 2047 again; last_frame_
        // answers it without seeking back and decoding a window twice.
        if (index == last_index_) return last_frame_;  // interpolating across a window edge
        if (!ok_ || index < 0) return nullptr;
        // Must run before the read below overwrites the window.
        if (count_ > 0) {
            last_index_ = base_ + count_ - 1;
            for (int c = 0; c < channels_; ++c)
                last_frame_[c] = window_[static_cast<size_t>((count_ - 1) * channels_ + c)];
        }
        // decoded_to_ is the frame the decoder would give next. Playing straight on, the window
        // 0..2047 is followed by index 2048 and no seek is needed; a loop's jump back or a start
        // in the middle seeks.
        if (index != decoded_to_) {
            if (!decoder_.seek(index)) return nullptr;
            decoded_to_ = index;
        }
        base_ = index;
        count_ = decoder_.read(window_.data(), cursor_window);
        decoded_to_ += count_;
        if (count_ <= 0) return nullptr;
        return window_.data();
    }

private:
    vorbis::Decoder decoder_;
    std::vector<float> window_;
    int64_t base_ = 0;
    int64_t count_ = 0;
    int64_t decoded_to_ = 0;
    int64_t last_index_ = -1;  // the last frame of the window before this one
    float last_frame_[2] = {0.0f, 0.0f};
    int channels_ = 1;
    bool ok_ = false;
};

// Callers test isfinite first, because std::clamp passes a NaN through. The floor of -100 dB is
// above silence_db, so it gives a factor of 0.00001 and not 0.
float clamp_db(float db) { return std::clamp(db, -100.0f, AudioServer::max_volume_db); }

// A decoded voice's plain stretch: every step reads a frame and the next, both decoded and inside
// the stream (the place below plain_end, under the stream's last frame), so none of the general
// step's cases can come up. The same sums as the general step, with the gain ramp dropped when
// it is flat (Steady).
struct PlainRun {
    const int16_t* samples;
    int channels;
    // Stream frames per output frame: a stream at half the mix rate advances 0.5 at pitch 1.
    double step;
    double plain_end;
    // The gain for block frame i is from + step * (i + 1).
    float from_l, step_l, from_r, step_r;
};

// Mixes frames i.. while the place stays below plain_end; returns the first frame it did not
// mix. A step past the stream's end leaves it above plain_end too, for the caller to end it.
template <bool Stereo, bool Steady>
int plain_run(const PlainRun& run, double& pos, float* buf, int i, int frames) {
    constexpr float short_scale = 1.0f / 32768.0f;
    const int stride = run.channels;
    // The caller picks up at the returned i with pos already advanced, so switching between this
    // loop and the general step neither repeats nor drops a frame.
    while (i < frames && pos < run.plain_end) {
        const int64_t index = static_cast<int64_t>(pos);
        const float frac = static_cast<float>(pos - static_cast<double>(index));
        // Samples are interleaved, so f[stride] is the same channel one frame later.
        const int16_t* f = run.samples + index * stride;
        // At a whole place frac is 0 and this is the frame itself, exactly.
        const float al = f[0] * short_scale, bl = f[stride] * short_scale;
        const float l = al + (bl - al) * frac;
        float r = l;
        if constexpr (Stereo) {
            // Stereo is chosen for two channels, where f[3] is the right sample of the next frame.
            const float ar = f[1] * short_scale, br = f[3] * short_scale;
            r = ar + (br - ar) * frac;
        }
        if constexpr (Steady) {
            buf[i * 2] += l * run.from_l;
            buf[i * 2 + 1] += r * run.from_r;
        } else {
            // i counts from the start of the block, not of this run, so the ramp stays continuous
            // when a block is mixed in several runs.
            const float t = static_cast<float>(i + 1);
            buf[i * 2] += l * (run.from_l + run.step_l * t);
            buf[i * 2 + 1] += r * (run.from_r + run.step_r * t);
        }
        ++i;
        pos += run.step;
    }
    return i;
}

}  // namespace

// One effect in a bus's chain. A block that finds mix away from its target crossfades all the way,
// so after any block mix is exactly 0 or 1, which mix_block's equality tests rely on. Starting at
// 1, a newly added effect is fully wet at once.
struct AudioServer::BusEffect {
    std::string name;
    std::unique_ptr<AudioEffect> effect;
    bool enabled = true;
    float mix = 1.0f;  // the wet share now; glides toward enabled
};

struct AudioServer::Bus {
    std::string name;
    // The name of the bus really sent to: when a request falls back to Master, this says Master.
    std::string send_name;
    int send = -1;  // index; -1 for Master
    float volume_db = 0.0f;
    float volume_gain = 1.0f;  // volume_db as a factor
    bool mute = false;
    // The first mixed block takes the target directly, so a new bus does not fade in.
    float gain = -1.0f;  // the smoothed gain (negative: not started)
    std::vector<BusEffect> effects;
    std::vector<float> buffer;  // this block's mix; only when live
    bool live = false;  // something was mixed into buffer this block (else it is silence)
    // peak_acc gathers the largest linear level since the last publish_peaks(); peak_db keeps what
    // was published then.
    float peak_acc[2] = {0.0f, 0.0f};
    float peak_db[2] = {silence_db, silence_db};
};

// One player's slot. player_free puts it back to these defaults and raises the generation, so an
// old id no longer matches when the slot is used again.
struct AudioServer::Voice {
    uint32_t generation = 1;
    bool alive = false;
    std::shared_ptr<AudioStream> stream;
    std::unique_ptr<StreamCursor> cursor;
    // The name asked for, kept even when no such bus exists. bus is then 0 until add_bus creates
    // the name and moves the voice over.
    std::string bus_name = master_bus;
    int bus = 0;
    float volume_db = 0.0f;
    float max_db = max_volume_db;
    // Kept ready so the mixer needs no power function per block; whoever changes volume_db or
    // max_db must compute it again.
    float base_gain = 1.0f;  // min(volume_db, max_db) as a factor
    float pitch = 1.0f;
    bool playing = false;
    // Set by the mixer when playback ends and turned into a callback by the next process_frame.
    // Play, stop and a new stream clear it, which withdraws the notice.
    bool end_pending = false;
    // Fractional, since pitch and sample rates rarely step by whole frames; it may stand past the
    // end once a play has finished.
    double pos = 0.0;  // in stream frames
    bool positional = false;
    bool attenuation = true;
    float unit_size = 10.0f;
    float max_distance = 0.0f;
    glm::vec3 position{0.0f};
    float gain_l = -1.0f;  // smoothed gains (negative: not started)
    float gain_r = -1.0f;
    std::function<void()> on_finished;
};

// Master has to be the first bus: index 0 is treated as the root of the tree throughout.
AudioServer::AudioServer() {
    auto master = std::make_unique<Bus>();
    master->name = master_bus;
    buses_.push_back(std::move(master));
    rebuild_order();
    if (!g_singleton) g_singleton = this;
}

AudioServer::~AudioServer() {
    if (g_singleton == this) g_singleton = nullptr;
}

AudioServer* AudioServer::get_singleton() { return g_singleton; }

// --- output ---

void AudioServer::open_output(bool headless) {
    std::unique_ptr<AudioSink> sink;
    if (!headless) {
        sink = open_device_audio_sink();  // warns itself when none opens
    }
    // Without a device a null sink stands in, so process_frame still has something to ask for
    // frames.
    if (!sink) sink = std::make_unique<NullAudioSink>();
    set_sink(std::move(sink));
}

void AudioServer::set_sink(std::unique_ptr<AudioSink> sink) { sink_ = std::move(sink); }

// A voice that ends during this call's mix gets its notice on the next call, before that call
// mixes. A callback that starts another sound therefore has it in the very next block mixed.
void AudioServer::process_frame(double real_delta) {
    // Notices first, from a snapshot: a callback may play, stop or free any voice.
    std::vector<AudioPlayerId> ended;
    for (uint32_t i = 0; i < voices_.size(); ++i) {
        Voice& v = *voices_[i];
        if (v.alive && v.end_pending) {
            // Cleared while gathering, so a callback that plays the voice again cannot have a
            // fresh state wiped afterwards.
            v.end_pending = false;
            ended.push_back({i, v.generation});
        }
    }
    for (const AudioPlayerId& id : ended) {
        // Looked up again by id: an earlier callback may have freed this voice, or even reused its
        // slot under a new generation.
        Voice* v = voice(id);
        if (v && v->on_finished) {
            auto callback = v->on_finished;  // the callback may replace itself
            callback();
        }
    }
    if (!sink_) return;
    // Runs before the sink is asked, so decoding moves on even in frames where the sink wants
    // nothing.
    decode_in_flight(decode_budget_us_);
    const int frames = sink_->frames_wanted(real_delta);
    if (frames <= 0) return;
    scratch_.resize(static_cast<size_t>(frames) * 2);
    mix(scratch_.data(), frames);
    publish_peaks();
    sink_->push(scratch_.data(), frames);
}

// Mixes into the caller's memory, frames * 2 floats, without touching the sink. A negative budget
// decodes every needed stream to its end first, so the result does not depend on timing. End
// notices stay pending until process_frame runs.
void AudioServer::render(float* out, int frames) {
    if (frames <= 0) return;
    decode_in_flight(-1);
    mix(out, frames);
    publish_peaks();
}

// A voice that merely holds the stream without playing does not count, so its decoded samples may
// be dropped by enforce_decoded_cap and decoded again at the next play.
bool AudioServer::is_in_flight(const AudioStream* stream) const {
    for (const auto& v : voices_)
        if (v->alive && v->playing && v->stream.get() == stream) return true;
    return false;
}

// When the file cannot be read the stream is left as it was, still without a source.
void AudioServer::refill(const std::string& path, AudioStream& stream) {
    std::optional<std::vector<uint8_t>> bytes = Resources::get().read_bytes(path);
    if (bytes) stream.set_source(std::move(*bytes));
}

// Works through voices in slot order, finishing one stream before the next. The budget is in
// microseconds, negative for none, and is tested after each slice: at least one slice is decoded
// even at 0. With 2000 and slices of 600, four run and it stops at 2400.
void AudioServer::decode_in_flight(int64_t budget_us) {
    const uint64_t started = clocks::ticks_usec();
    bool sliced = false;
    for (auto& v : voices_) {
        if (!v->alive || !v->playing || !v->stream || v->stream->is_decoded()) continue;
        AudioStream& stream = *v->stream;
        if (stream.needs_source()) {
            auto path = stream_paths_.find(&stream);
            if (path != stream_paths_.end()) refill(path->second, stream);  // else it turns silent
        }
        while (!stream.decode_some(decode_slice_frames)) {
            sliced = true;
            if (budget_us >= 0 && static_cast<int64_t>(clocks::ticks_usec() - started) >= budget_us) break;
        }
        // A stream finished by a single call never entered the loop body, but its time has to be
        // counted too.
        sliced = true;
        // Also ends the voice loop after the inner loop broke off for the budget.
        if (budget_us >= 0 && static_cast<int64_t>(clocks::ticks_usec() - started) >= budget_us) break;
    }
    last_decode_us_ = sliced ? static_cast<int64_t>(clocks::ticks_usec() - started) : 0;
    most_decode_us_ = std::max(most_decode_us_, last_decode_us_);
    enforce_decoded_cap();  // also once voices have stopped and their sounds may go
}

// Unloads the cached streams played longest ago until the total fits. Just deferred streams
// qualify, and none that a voice is playing, whose samples the mixer reads. If those alone exceed
// the cap, the total stays above it.
void AudioServer::enforce_decoded_cap() {
    size_t total = get_decoded_stream_bytes();
    while (total > decoded_cap_bytes_) {
        CachedStream* oldest = nullptr;
        for (auto& [path, entry] : streams_) {
            AudioStream& s = *entry.stream;
            // A stream with 0 decoded bytes is passed over, since dropping it would not lower the
            // total.
            if (!s.is_deferred() || !s.is_decoded() || s.get_decoded_bytes() == 0 || is_in_flight(&s)) continue;
            if (!oldest || entry.used < oldest->used) oldest = &entry;
        }
        if (!oldest) return;  // everything left is playing
        // The size is read before unload() gives the samples up.
        total -= oldest->stream->get_decoded_bytes();
        oldest->stream->unload();
    }
}

// Cuts the request into blocks of at most block_frames; were that 512, 1200 frames would go as
// 512, 512 and 176. Gains ramp once per block, so the block length is also the glide time.
void AudioServer::mix(float* out, int frames) {
    for (int done = 0; done < frames;) {
        const int n = std::min(block_frames, frames - done);
        mix_block(out + done * 2, n);
        done += n;
    }
    mixed_since_publish_ += frames;
}

void AudioServer::publish_peaks() {
    // Very short mixes (a fast frame loop) would read a fraction of a wave: keep gathering.
    if (mixed_since_publish_ < peak_min_frames) return;
    // Buses that stayed silent publish silence_db, since linear_to_db maps 0 to it.
    for (auto& bus : buses_) {
        for (int c = 0; c < 2; ++c) {
            bus->peak_db[c] = linear_to_db(bus->peak_acc[c]);
            bus->peak_acc[c] = 0.0f;
        }
    }
    mixed_since_publish_ = 0;
}

// Renders one block: voices into their buses, each bus through its effects and gain into its send,
// and Master clamped into out. Gains and crossfades end exactly on their targets at the last
// frame, so the next block starts without a step.
void AudioServer::mix_block(float* out, int frames) {
    const size_t samples = static_cast<size_t>(frames) * 2;
    // Buses start silent and are cleared only when something is mixed into them: most of the
    // tree is quiet most of the time, and silence passes every stage as silence.
    for (auto& bus : buses_) bus->live = false;
    for (auto& v : voices_) {
        if (v->alive && v->playing) render_voice(*v, *buses_[static_cast<size_t>(v->bus)], frames);
    }
    for (const int index : order_) {
        Bus& bus = *buses_[static_cast<size_t>(index)];
        for (BusEffect& fx : bus.effects) {
            const float target = fx.enabled ? 1.0f : 0.0f;
            // Fully off: the effect is not called, and its history was already reset when its
            // crossfade ended.
            if (fx.mix == 0.0f && target == 0.0f) continue;
            if (fx.mix == 1.0f && target == 1.0f) {
                // An effect may still sound after its input stops, as a low-pass rings out. When
                // skip_silence says so, the bus gets a buffer of zeros to process and becomes live
                // with that tail. A true answer means the effect has already brought its own state
                // up to date.
                if (!bus.live && fx.effect->skip_silence(frames, mix_rate)) continue;
                make_live(bus, samples);
                fx.effect->process(bus.buffer.data(), frames, mix_rate);
                continue;
            }
            // Switching: crossfade dry and wet over this block.
            make_live(bus, samples);
            float* buf = bus.buffer.data();
            // process() works in place, so the dry signal must be copied before it.
            dry_.assign(buf, buf + samples);
            fx.effect->process(buf, frames, mix_rate);
            const float from = fx.mix;
            const float step = (target - from) / static_cast<float>(frames);
            for (int i = 0; i < frames; ++i) {
                // Switching on over 4 frames gives weights 0.25, 0.5, 0.75 and 1.
                const float w = from + step * static_cast<float>(i + 1);
                for (int c = 0; c < 2; ++c) {
                    const size_t s = static_cast<size_t>(i * 2 + c);
                    buf[s] = dry_[s] + (buf[s] - dry_[s]) * w;
                }
            }
            fx.mix = target;
            // Only once fully faded out, so that switching on again does not bring back old sound.
            if (target == 0.0f) fx.effect->reset();
        }
        const float target = bus.mute ? 0.0f : bus.volume_gain;
        // Negative means never mixed: start at the target.
        if (bus.gain < 0.0f) bus.gain = target;
        const float from = bus.gain;
        // Moved on even when the bus is silent, so a volume changed during silence is in place,
        // not gliding, when sound returns.
        bus.gain = target;
        if (!bus.live) continue;  // its peak stays, its send gets nothing
        float* buf = bus.buffer.data();
        float peak_l = bus.peak_acc[0], peak_r = bus.peak_acc[1];
        if (from == target) {
            // A settled gain: what the glide below gives for a step of 0, without the ramp.
            if (target != 1.0f) {
                for (size_t s = 0; s < samples; ++s) buf[s] *= target;
            }
            // Peaks are taken after effects and gain, before Master's clamp, so they can read
            // above 0 dB.
            for (int i = 0; i < frames; ++i) {
                peak_l = std::max(peak_l, std::abs(buf[i * 2]));
                peak_r = std::max(peak_r, std::abs(buf[i * 2 + 1]));
            }
        } else {
            const float step = (target - from) / static_cast<float>(frames);
            for (int i = 0; i < frames; ++i) {
                const float g = from + step * static_cast<float>(i + 1);
                buf[i * 2] *= g;
                buf[i * 2 + 1] *= g;
                peak_l = std::max(peak_l, std::abs(buf[i * 2]));
                peak_r = std::max(peak_r, std::abs(buf[i * 2 + 1]));
            }
        }
        bus.peak_acc[0] = peak_l;
        bus.peak_acc[1] = peak_r;
        // Master has no send. With depth 0 it is also last in order_.
        if (index == 0) continue;
        Bus& dst = *buses_[static_cast<size_t>(bus.send < 0 ? 0 : bus.send)];
        if (!dst.live) {
            // The first into a silent bus: its sum with silence, which is what the add gives.
            dst.buffer.resize(samples);
            float* d = dst.buffer.data();
            // Adding 0.0f changes nothing but a negative zero, which becomes plain zero just as it
            // would when added into a cleared buffer.
            for (size_t s = 0; s < samples; ++s) d[s] = buf[s] + 0.0f;
            dst.live = true;
            continue;
        }
        float* d = dst.buffer.data();
        for (size_t s = 0; s < samples; ++s) d[s] += buf[s];
    }
    const Bus& master = *buses_[0];
    // Nothing else writes to out, so silence has to be written explicitly.
    if (!master.live) {
        std::fill(out, out + samples, 0.0f);
        return;
    }
    const float* m = master.buffer.data();
    // The one place where levels are limited; buses below may exceed 1 and be turned down further
    // along.
    for (size_t s = 0; s < samples; ++s) out[s] = std::clamp(m[s], -1.0f, 1.0f);
}

// Must come before anything is added to a bus's buffer: it replaces what the last block left there
// with zeros. Once the bus is live, further calls in the block do nothing.
void AudioServer::make_live(Bus& bus, size_t samples) {
    if (bus.live) return;
    bus.buffer.assign(samples, 0.0f);
    bus.live = true;
}

// Gives the gains the voice should reach by the end of the block; render_voice glides to them. A
// voice that is not positional, or any voice before a listener is set, gets its base gain in both
// ears.
void AudioServer::voice_target_gains(const Voice& v, float& left, float& right) const {
    const float base = v.base_gain;
    left = right = base;
    if (!v.positional || !has_listener_) return;
    // Into the listener's frame: x right, y up, -z ahead.
    const glm::vec3 local = glm::transpose(listener_basis_) * (v.position - listener_origin_);
    const float horizontal = std::sqrt(local.x * local.x + local.z * local.z);
    // Straight right gives 1, straight left -1, ahead or behind 0. Directly above or below there
    // is no sideways direction, and the test avoids dividing by zero.
    const float pan = horizontal > 1e-4f ? local.x / horizontal : 0.0f;  // sine of the azimuth
    // The far ear keeps 30 %, so a sound straight to one side does not vanish from the other.
    left = base * (1.0f - 0.7f * std::max(0.0f, pan));
    // A source straight to the left has pan -1: right gets 0.3 of the base gain and left keeps all
    // of it.
    right = base * (1.0f - 0.7f * std::max(0.0f, -pan));
    if (v.attenuation) {
        const float distance = glm::length(local);
        // Full level within unit_size, then inverse to distance: with a unit_size of 10, a
        // distance of 20 gives 0.5 and 40 gives 0.25.
        float gain = distance > 1e-3f ? std::min(1.0f, v.unit_size / distance) : 1.0f;
        // A hard limit, softened by the block's ramp. The exact 0 lets render_voice take its
        // silent shortcut from the next block on.
        if (v.max_distance > 0.0f && distance > v.max_distance) gain = 0.0f;
        left *= gain;
        right *= gain;
    }
}

// Adds one block of the voice to its bus and advances its place. Whole stretches of decoded
// samples go through plain_run; the general step deals with the ends, loops, samples still
// decoding and streamed windows.
void AudioServer::render_voice(Voice& v, Bus& bus, int frames) {
    const AudioStream* stream = v.stream.get();
    const int64_t length = stream ? stream->get_frame_count() : 0;
    // No stream or an empty one: the play ends here, with its notice, and adds nothing.
    if (length <= 0) {
        v.playing = false;
        v.end_pending = true;
        return;
    }
    float target_l, target_r;
    voice_target_gains(v, target_l, target_r);
    // The first block after player_play starts at its target, so attacks are not softened by a
    // glide.
    if (v.gain_l < 0.0f) {
        v.gain_l = target_l;
        v.gain_r = target_r;
    }
    const float from_l = v.gain_l, from_r = v.gain_r;
    const float step_l = (target_l - from_l) / static_cast<float>(frames);
    const float step_r = (target_r - from_r) / static_cast<float>(frames);
    v.gain_l = target_l;
    v.gain_r = target_r;

    const int channels = stream->get_channels();
    const int16_t* decoded = stream->get_samples();
    const int64_t ready = stream->get_decoded_frames();
    // Samples still being decoded: the voice waits where it is (and starts late) rather than
    // reading past what is there.
    const bool partial = !stream->is_streamed() && ready < length;
    // A step reads a frame and its neighbour. With 1000 frames ready, a voice at 998 waits, and
    // its bus is not made live for nothing.
    if (partial && v.pos + 2.0 >= static_cast<double>(ready)) return;
    // Opened on the first block that needs it, and kept until the voice gets another stream.
    if (!decoded && stream->is_streamed() && !v.cursor) v.cursor = std::make_unique<StreamCursor>(*stream);
    const bool loop = stream->is_loop();
    const int64_t loop_start =
        std::clamp<int64_t>(static_cast<int64_t>(stream->get_loop_start() * stream->get_rate()), 0, length - 1);
    // The clamp above keeps loop_start at most length - 1, so the region is at least 1 and the
    // fmod below never divides by zero.
    const double region = static_cast<double>(length - loop_start);
    // At pitch 2, a 24000 Hz stream mixed at 48000 Hz advances exactly 1 frame per step.
    const double step = static_cast<double>(std::max(v.pitch, min_pitch)) * stream->get_rate() / mix_rate;
    const double length_d = static_cast<double>(length);
    double pos = v.pos;
    auto finish = [&] {
        v.pos = pos;
        v.playing = false;
        v.end_pending = true;
    };

    // Both the old and the new gains must be 0, as a voice still fading out has to be heard to the
    // end of its ramp. Streamed voices go the long way, since only reading shows whether their
    // decoder ends early.
    if (decoded && from_l == 0.0f && from_r == 0.0f && step_l == 0.0f && step_r == 0.0f) {
        // Silent (out of reach): only its place moves, as the loop below would move it.
        for (int i = 0; i < frames; ++i) {
            if (pos >= length_d) {
                if (!loop) return finish();
                // The overshoot is carried over: with length 1000 and loop start 200, place 1000.5
                // becomes 200.5. The fmod covers steps longer than the loop itself: 2650
                // overshoots by 1650, which is 50 into the region, so 250.
                pos = static_cast<double>(loop_start) + std::fmod(pos - length_d, region);
            }
            if (partial && static_cast<int64_t>(pos) + 1 >= ready) break;
            pos += step;
            if (!loop && pos >= length_d) return finish();
        }
        v.pos = pos;
        return;
    }

    make_live(bus, static_cast<size_t>(frames) * 2);
    float* buf = bus.buffer.data();
    constexpr float short_scale = 1.0f / 32768.0f;
    // Reads one frame as left and right, doubling mono. On failure l and r are left untouched,
    // which the interpolation below relies on.
    auto fetch = [&](int64_t index, float& l, float& r) -> bool {
        if (decoded) {
            if (index >= ready) return false;
            const int16_t* f = decoded + index * channels;
            l = f[0] * short_scale;
            r = channels == 2 ? f[1] * short_scale : l;
            return true;
        }
        const float* f = v.cursor ? v.cursor->frame(index) : nullptr;
        if (!f) return false;
        l = f[0];
        r = channels == 2 ? f[1] : f[0];
        return true;
    };
    // plain_end is the last readable frame: with 1000 frames decoded it is 999, so a place below
    // it has index 998 at most and its neighbour exists. For a streamed voice it is -1, which no
    // place is below.
    const PlainRun run{decoded,
                       channels,
                       step,
                       decoded ? static_cast<double>(std::min(length, ready) - 1) : -1.0,
                       from_l,
                       step_l,
                       from_r,
                       step_r};
    const bool steady = step_l == 0.0f && step_r == 0.0f;
    // Alternates between the two paths: plain_run moves i up to the first frame it cannot mix, the
    // general step mixes that one, and after a loop's wrap plain_run takes over again.
    for (int i = 0; i < frames; ++i) {
        if (pos < run.plain_end) {
            if (channels == 2) i = steady ? plain_run<true, true>(run, pos, buf, i, frames)
                                          : plain_run<true, false>(run, pos, buf, i, frames);
            else i = steady ? plain_run<false, true>(run, pos, buf, i, frames)
                            : plain_run<false, false>(run, pos, buf, i, frames);
            // plain_run stops after its last step and may have gone past the end; the play must
            // end now even if the block is full.
            if (!loop && pos >= length_d) return finish();
            if (i >= frames) break;
        }
        // The general step: the end, the loop's wrap, a frame still decoding, a streamed window.
        if (pos >= length_d) {
            if (!loop) return finish();
            pos = static_cast<double>(loop_start) + std::fmod(pos - length_d, region);
        }
        const int64_t index = static_cast<int64_t>(pos);
        const float frac = static_cast<float>(pos - static_cast<double>(index));
        // Caught up with the decoder: the rest of the block stays silent and the place is kept, so
        // the voice resumes there.
        if (partial && index + 1 >= ready) break;
        float al, ar;
        if (!fetch(index, al, ar)) {  // a stream that ends early (or breaks) ends the play
            if (!loop) return finish();
            pos = static_cast<double>(loop_start);
            // The continue uses up this output frame, so a looping stream that gives no samples at
            // all still ends the block instead of spinning.
            continue;
        }
        float bl = al, br = ar;
        // At a whole place the neighbour has no weight, and fetching it could refill a streamed
        // window needlessly.
        if (frac > 0.0f) {
            int64_t next = index + 1;
            // When looping, the last frame blends into the loop's first, so the seam is smooth;
            // otherwise it blends with itself.
            if (next >= length) next = loop ? loop_start : index;
            // The result may be ignored: if the neighbour cannot be read, bl and br still hold the
            // current frame.
            fetch(next, bl, br);
        }
        const float l = al + (bl - al) * frac;
        const float r = ar + (br - ar) * frac;
        const float t = static_cast<float>(i + 1);
        buf[i * 2] += l * (from_l + step_l * t);
        buf[i * 2 + 1] += r * (from_r + step_r * t);
        pos += step;
        if (!loop && pos >= length_d) return finish();  // ends with its last frame, not a block later
    }
    v.pos = pos;
}

// --- buses ---

AudioServer::Bus* AudioServer::find_bus(std::string_view name) {
    for (auto& bus : buses_)
        if (bus->name == name) return bus.get();
    return nullptr;
}

const AudioServer::Bus* AudioServer::find_bus(std::string_view name) const {
    for (const auto& bus : buses_)
        if (bus->name == name) return bus.get();
    return nullptr;
}

int AudioServer::get_bus_index(std::string_view name) const {
    for (size_t i = 0; i < buses_.size(); ++i)
        if (buses_[i]->name == name) return static_cast<int>(i);
    return -1;
}

const std::string& AudioServer::get_bus_name(int index) const {
    // Static, since the function returns a reference that must outlive the call.
    static const std::string none;
    if (index < 0 || index >= get_bus_count()) return none;
    return buses_[static_cast<size_t>(index)]->name;
}

// Turns a send name into an index that keeps the buses a tree. A missing name or one that would
// close a loop gives Master, with a warning.
int AudioServer::resolve_send(int bus, std::string_view send) const {
    const int target = get_bus_index(send);
    if (target < 0) {
        log_warning(str_printf("AudioServer: bus '%s' sends to missing bus '%.*s', using Master",
                               buses_[static_cast<size_t>(bus)]->name.c_str(), static_cast<int>(send.size()),
                               send.data()));
        return 0;
    }
    // Walk up from the target: reaching this bus would close a loop.
    for (int at = target, steps = 0; at > 0 && steps <= get_bus_count(); ++steps) {
        if (at == bus) {
            log_warning(str_printf("AudioServer: bus '%s' sending to '%.*s' would loop, using Master",
                                   buses_[static_cast<size_t>(bus)]->name.c_str(), static_cast<int>(send.size()),
                                   send.data()));
            return 0;
        }
        const int up = buses_[static_cast<size_t>(at)]->send;
        at = up < 0 ? 0 : up;
    }
    return target;
}

int AudioServer::add_bus(std::string_view name, std::string_view send) {
    const int existing = get_bus_index(name);
    // A name already present keeps its send as it is; the one passed here is ignored.
    if (existing >= 0) return existing;
    if (name.empty()) {
        log_warning("AudioServer: a bus needs a name, using Master");
        return 0;
    }
    auto bus = std::make_unique<Bus>();
    bus->name = std::string(name);
    // Added before its send is resolved: resolve_send reads the bus's name for its warnings, and a
    // bus naming itself must be found to be refused.
    buses_.push_back(std::move(bus));
    const int index = get_bus_count() - 1;
    const int target = resolve_send(index, send.empty() ? std::string_view(master_bus) : send);
    buses_.back()->send = target;
    buses_.back()->send_name = buses_[static_cast<size_t>(target)]->name;
    rebuild_order();
    // Voices waiting for this bus by name move onto it.
    for (auto& v : voices_)
        if (v->alive && v->bus_name == name) v->bus = index;
    return index;
}

bool AudioServer::set_bus_send(std::string_view name, std::string_view send) {
    const int index = get_bus_index(name);
    // Refuses Master as well as unknown names, since the root must not send anywhere. True is
    // returned even when the send fell back to Master.
    if (index <= 0) return false;
    const int target = resolve_send(index, send);
    buses_[static_cast<size_t>(index)]->send = target;
    buses_[static_cast<size_t>(index)]->send_name = buses_[static_cast<size_t>(target)]->name;
    rebuild_order();
    return true;
}

std::string AudioServer::get_bus_send(std::string_view name) const {
    const int index = get_bus_index(name);
    if (index <= 0) return {};
    return buses_[static_cast<size_t>(index)]->send_name;
}

// A bus's depth is its number of steps to Master. With drums into music into Master, the depths
// are 2, 1 and 0, and drums are mixed first. Must run after any change to sends or buses.
void AudioServer::rebuild_order() {
    // Deeper buses first, so each bus is complete before it is added into its send.
    const int count = get_bus_count();
    std::vector<int> depth(static_cast<size_t>(count), 0);
    for (int i = 1; i < count; ++i) {
        int d = 0;
        // Stopping once d passes count bounds the walk, as no path in a tree is longer.
        for (int at = i; at > 0 && d <= count; ++d) {
            const int up = buses_[static_cast<size_t>(at)]->send;
            at = up < 0 ? 0 : up;
        }
        depth[static_cast<size_t>(i)] = d;
    }
    order_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order_[static_cast<size_t>(i)] = i;
    // Stable, so buses of equal depth keep the order they were added in.
    std::stable_sort(order_.begin(), order_.end(),
                     [&](int a, int b) { return depth[static_cast<size_t>(a)] > depth[static_cast<size_t>(b)]; });
}

bool AudioServer::set_bus_volume_db(std::string_view name, float db) {
    Bus* bus = find_bus(name);
    if (!bus) return false;
    // A volume that is not finite becomes 0 dB. The mixer glides to the new gain over its next
    // block.
    bus->volume_db = std::isfinite(db) ? clamp_db(db) : 0.0f;
    bus->volume_gain = db_to_linear(bus->volume_db);
    return true;
}

float AudioServer::get_bus_volume_db(std::string_view name) const {
    const Bus* bus = find_bus(name);
    return bus ? bus->volume_db : 0.0f;
}

bool AudioServer::set_bus_mute(std::string_view name, bool mute) {
    Bus* bus = find_bus(name);
    if (!bus) return false;
    // Kept apart from the volume, so unmuting returns to the volume set, including one changed
    // while muted.
    bus->mute = mute;
    return true;
}

bool AudioServer::is_bus_mute(std::string_view name) const {
    const Bus* bus = find_bus(name);
    return bus && bus->mute;
}

float AudioServer::get_bus_peak_db(std::string_view name, int channel) const {
    const Bus* bus = find_bus(name);
    if (!bus || channel < 0 || channel > 1) return silence_db;
    return bus->peak_db[channel];
}

// --- bus effects ---

AudioEffect* AudioServer::add_bus_effect(std::string_view name, std::string_view effect_name,
                                         std::unique_ptr<AudioEffect> effect, int position) {
    Bus* bus = find_bus(name);
    // Without a bus the effect is destroyed along with the argument.
    if (!bus || !effect) return nullptr;
    BusEffect entry;
    entry.name = std::string(effect_name);
    entry.effect = std::move(effect);
    AudioEffect* raw = entry.effect.get();
    const int count = static_cast<int>(bus->effects.size());
    // A negative or too large position appends; 0 puts the effect first in the chain.
    const int at = position < 0 || position > count ? count : position;
    bus->effects.insert(bus->effects.begin() + at, std::move(entry));
    // Inserting other effects moves the entries but not the effect each one points to, so this
    // pointer stays valid while the entry exists.
    return raw;
}

AudioEffect* AudioServer::get_bus_effect(std::string_view name, std::string_view effect_name) const {
    const Bus* bus = find_bus(name);
    if (!bus) return nullptr;
    // Names are not checked for duplicates when added: the first in the chain is the one found.
    for (const BusEffect& fx : bus->effects)
        if (fx.name == effect_name) return fx.effect.get();
    return nullptr;
}

int AudioServer::get_bus_effect_count(std::string_view name) const {
    const Bus* bus = find_bus(name);
    return bus ? static_cast<int>(bus->effects.size()) : 0;
}

std::string AudioServer::get_bus_effect_name(std::string_view name, int index) const {
    const Bus* bus = find_bus(name);
    if (!bus || index < 0 || index >= static_cast<int>(bus->effects.size())) return {};
    return bus->effects[static_cast<size_t>(index)].name;
}

bool AudioServer::set_bus_effect_enabled(std::string_view name, std::string_view effect_name, bool on) {
    Bus* bus = find_bus(name);
    if (!bus) return false;
    for (BusEffect& fx : bus->effects) {
        if (fx.name == effect_name) {
            // Sets just the goal; mix_block does the crossfade in its next block.
            fx.enabled = on;
            return true;
        }
    }
    return false;
}

bool AudioServer::is_bus_effect_enabled(std::string_view name, std::string_view effect_name) const {
    const Bus* bus = find_bus(name);
    if (!bus) return false;
    for (const BusEffect& fx : bus->effects)
        if (fx.name == effect_name) return fx.enabled;
    return false;
}

// --- listener and streams ---

void AudioServer::set_listener(const glm::vec3& origin, const glm::mat3& basis) {
    listener_origin_ = origin;
    // Only the rotation matters for the pan: drop any scale.
    glm::mat3 b = basis;
    for (int c = 0; c < 3; ++c) {
        const float len = glm::length(b[c]);
        // A column too short to normalise is replaced by its own unit axis, for c = 1 the vector
        // (0, 1, 0). Unit columns let voice_target_gains use the transpose as the inverse.
        b[c] = len > 1e-6f ? b[c] / len : glm::vec3(c == 0, c == 1, c == 2);
    }
    listener_basis_ = b;
    // Until the first call, positional voices play centred and without attenuation.
    has_listener_ = true;
}

// Gives the same shared stream for the same path, so its samples are decoded once for all its
// voices. On a cached path mode is ignored: the first load decides it.
std::shared_ptr<AudioStream> AudioServer::load_stream(const std::string& path, AudioStreamMode mode) {
    auto it = streams_.find(path);
    if (it != streams_.end()) return it->second.stream;
    // Resources warns about a missing or refused path itself.
    std::optional<std::vector<uint8_t>> bytes = Resources::get().read_bytes(path);
    if (!bytes) return AudioStream::make_silent(path);
    // The ending is compared exactly, lower case included; whatever is not ".wav" is taken as Ogg.
    std::shared_ptr<AudioStream> stream = path.size() > 4 && path.compare(path.size() - 4, 4, ".wav") == 0
                                              ? AudioStream::from_wav_memory(*bytes, path)
                                              : AudioStream::from_ogg_deferred(std::move(*bytes), path, mode);
    if (!stream->is_empty()) {
        streams_[path] = {stream, play_serial_};
        // Lets code holding just the stream find its path. The raw pointer stays good because the
        // cache entry above shares ownership.
        stream_paths_[stream.get()] = path;
        stream->release_source();  // read again when it first plays: what is never heard holds nothing
    }
    return stream;
}

size_t AudioServer::get_cached_stream_bytes() const {
    size_t bytes = 0;
    for (const auto& [path, entry] : streams_) bytes += entry.stream->get_memory_bytes();
    return bytes;
}

// Counts cached streams only; one handed to a player from elsewhere is outside the cap.
size_t AudioServer::get_decoded_stream_bytes() const {
    size_t bytes = 0;
    for (const auto& [path, entry] : streams_) bytes += entry.stream->get_decoded_bytes();
    return bytes;
}

// --- voices ---

AudioServer::Voice* AudioServer::voice(AudioPlayerId id) {
    if (!id.is_valid() || id.index >= voices_.size()) return nullptr;
    Voice* v = voices_[id.index].get();
    return v->alive && v->generation == id.generation ? v : nullptr;
}

const AudioServer::Voice* AudioServer::voice(AudioPlayerId id) const {
    if (!id.is_valid() || id.index >= voices_.size()) return nullptr;
    const Voice* v = voices_[id.index].get();
    return v->alive && v->generation == id.generation ? v : nullptr;
}

AudioPlayerId AudioServer::player_create() {
    uint32_t index;
    if (!free_voices_.empty()) {
        index = free_voices_.back();
        free_voices_.pop_back();
    } else {
        index = static_cast<uint32_t>(voices_.size());
        voices_.push_back(std::make_unique<Voice>());
    }
    Voice& v = *voices_[index];
    // The generation is carried across the reset; starting again at 1 would make ids from the
    // slot's earlier uses valid again.
    const uint32_t generation = v.generation;
    v = Voice();
    v.generation = generation;
    v.alive = true;
    return {index, generation};
}

void AudioServer::player_free(AudioPlayerId id) {
    Voice* v = voice(id);
    if (!v) return;
    // Skips 0 on wrapping: 4294967295 is followed by 1.
    const uint32_t next = v->generation + 1 == 0 ? 1 : v->generation + 1;
    *v = Voice();
    v->generation = next;
    free_voices_.push_back(id.index);
}

bool AudioServer::player_exists(AudioPlayerId id) const { return voice(id) != nullptr; }

// Stops the voice without a notice and rewinds it. The cursor goes first, as it was opened on the
// old stream; a new one is made when needed.
void AudioServer::player_set_stream(AudioPlayerId id, std::shared_ptr<AudioStream> stream) {
    Voice* v = voice(id);
    if (!v) return;
    v->playing = false;
    v->end_pending = false;
    v->cursor.reset();
    v->pos = 0.0;
    v->stream = std::move(stream);
}

std::shared_ptr<AudioStream> AudioServer::player_get_stream(AudioPlayerId id) const {
    const Voice* v = voice(id);
    return v ? v->stream : nullptr;
}

void AudioServer::player_set_bus(AudioPlayerId id, std::string_view name) {
    Voice* v = voice(id);
    if (!v) return;
    v->bus_name = std::string(name);
    const int index = get_bus_index(name);
    if (index < 0)
        log_warning(str_printf("AudioServer: no bus '%.*s' yet, playing on Master", static_cast<int>(name.size()),
                               name.data()));
    v->bus = index < 0 ? 0 : index;
}

std::string AudioServer::player_get_bus(AudioPlayerId id) const {
    const Voice* v = voice(id);
    return v ? v->bus_name : std::string();
}

void AudioServer::player_set_volume_db(AudioPlayerId id, float db) {
    Voice* v = voice(id);
    if (!v) return;
    // The setting is kept even above max_db, which caps just base_gain, so raising the cap later
    // brings it back.
    v->volume_db = std::isfinite(db) ? clamp_db(db) : 0.0f;
    v->base_gain = db_to_linear(std::min(v->volume_db, v->max_db));
}

void AudioServer::player_set_max_db(AudioPlayerId id, float db) {
    Voice* v = voice(id);
    if (!v) return;
    v->max_db = std::isfinite(db) ? clamp_db(db) : max_volume_db;
    v->base_gain = db_to_linear(std::min(v->volume_db, v->max_db));
}

void AudioServer::player_set_pitch(AudioPlayerId id, float pitch) {
    if (Voice* v = voice(id)) v->pitch = std::isfinite(pitch) ? std::clamp(pitch, min_pitch, 16.0f) : 1.0f;
}

// Starts or restarts the voice at the given second. Nothing is mixed here; the sound begins with
// the next block, once its samples are decoded.
void AudioServer::player_play(AudioPlayerId id, double from_seconds) {
    Voice* v = voice(id);
    if (!v) return;
    v->end_pending = false;
    // Forgets the last play's gains, so this one does not glide in from them.
    v->gain_l = v->gain_r = -1.0f;
    const AudioStream* stream = v->stream.get();
    if (!stream || stream->is_empty()) {
        // Nothing to hear: it ends at once, with its notice.
        v->playing = true;
        v->pos = 0.0;
        return;
    }
    // A start that is negative or not finite means the beginning.
    double pos = std::isfinite(from_seconds) && from_seconds > 0.0 ? from_seconds * stream->get_rate() : 0.0;
    const double length = static_cast<double>(stream->get_frame_count());
    if (pos >= length && stream->is_loop()) {
        const double start =
            std::clamp(stream->get_loop_start() * stream->get_rate(), 0.0, std::max(0.0, length - 1.0));
        // A start past the end lands where looping would have brought it: with length 1000 and
        // loop start 200, frame 1900 is 900 over, 100 into the region, so 300. Without a loop the
        // place stays past the end and the mixer finishes the play.
        pos = start + std::fmod(pos - length, length - start);
    }
    v->pos = pos;
    v->playing = true;
    // A count of plays serves as the clock for enforce_decoded_cap: the lowest stamp is the stream
    // played longest ago.
    ++play_serial_;
    if (auto path = stream_paths_.find(stream); path != stream_paths_.end()) {
        auto entry = streams_.find(path->second);
        if (entry != streams_.end()) entry->second.used = play_serial_;
    }
}

// Ends the play without a finished notice, also dropping one not yet delivered. The place stays
// readable until the next play.
void AudioServer::player_stop(AudioPlayerId id) {
    Voice* v = voice(id);
    if (!v) return;
    v->playing = false;
    v->end_pending = false;
}

bool AudioServer::player_is_playing(AudioPlayerId id) const {
    const Voice* v = voice(id);
    return v && v->playing;
}

double AudioServer::player_get_position(AudioPlayerId id) const {
    const Voice* v = voice(id);
    if (!v || !v->stream || v->stream->get_rate() <= 0) return 0.0;
    // Capped, because a finished voice is left at or beyond the end by its last step.
    return std::min(v->pos, static_cast<double>(v->stream->get_frame_count())) / v->stream->get_rate();
}

void AudioServer::player_set_finished_callback(AudioPlayerId id, std::function<void()> callback) {
    if (Voice* v = voice(id)) v->on_finished = std::move(callback);
}

void AudioServer::player_set_positional(AudioPlayerId id, bool positional) {
    if (Voice* v = voice(id)) v->positional = positional;
}

void AudioServer::player_set_position(AudioPlayerId id, const glm::vec3& position) {
    if (Voice* v = voice(id)) v->position = position;
}

void AudioServer::player_set_attenuation(AudioPlayerId id, bool on, float unit_size, float max_distance) {
    Voice* v = voice(id);
    if (!v) return;
    v->attenuation = on;
    // The comparisons are false for NaN as well, so that too gives the default size, or no
    // distance limit.
    v->unit_size = unit_size > 0.0f ? unit_size : 10.0f;
    v->max_distance = max_distance > 0.0f ? max_distance : 0.0f;
}

// Includes voices still waiting for their samples to be decoded.
int AudioServer::get_playing_count() const {
    int n = 0;
    for (const auto& v : voices_)
        if (v->alive && v->playing) ++n;
    return n;
}
