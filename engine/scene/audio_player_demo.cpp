#include "engine/scene/audio_player_demo.h"

#include "engine/audio/audio_server.h"
#include "engine/core/dict.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/engine_services.h"
#include "engine/scene/audio_player.h"
#include "engine/testing/state_dump.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A low note with a bright overtone: the low-pass at 800 Hz keeps the first, takes the second.
std::shared_ptr<AudioStream> make_demo_tone() {
    constexpr int rate = AudioServer::mix_rate;
    constexpr int frames = rate;  // one second, looped
    std::vector<float> samples(frames);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        samples[static_cast<size_t>(i)] = static_cast<float>(0.3 * std::sin(2.0 * std::numbers::pi * 220.0 * t) +
                                                             0.2 * std::sin(2.0 * std::numbers::pi * 3520.0 * t));
    }
    auto stream = AudioStream::from_samples(std::move(samples), 1, rate, "demo tone");
    stream->set_loop(true);
    return stream;
}

}  // namespace

AudioPlayerDemo::AudioPlayerDemo() {
    set_name("AudioPlayerDemo");
    set_process(true);
    set_process_mode(ProcessMode::Always);
}

void AudioPlayerDemo::on_enter_tree() {
    // 1. The bus, sent to Master, with its low-pass found later by name.
    if (AudioServer* audio = AudioServer::get_singleton()) {
        if (!audio->has_bus(bus_name)) {
            audio->add_bus(bus_name, AudioServer::master_bus);
            audio->add_bus_effect(bus_name, effect_name, std::make_unique<AudioEffectLowPass>(800.0f));
        }
        audio->set_bus_volume_db(bus_name, -12.0f);
        audio->set_bus_effect_enabled(bus_name, effect_name, true);
    }
    // 2. A player on that bus with a generated stream.
    if (!player_) {
        auto player = std::make_unique<AudioPlayer>("Tone");
        player->set_stream(make_demo_tone());
        player->set_bus(bus_name);
        player_ = add_child(std::move(player));
    }
    player_->play();
    if (StateDump* dump = engine_services().dump) {
        dump_section_ = dump->add_section("audio", [this](Dict& out) {
            out["demo_peak_db"] = peak_db_;
            out["demo_playing"] = player_ && player_->is_playing();
        });
    }
}

void AudioPlayerDemo::on_exit_tree() {
    if (StateDump* dump = engine_services().dump) dump->remove_section(dump_section_);
    dump_section_ = 0;
}

void AudioPlayerDemo::on_process(double /*delta*/) {
    // 3. The bus's peak, read each frame (a speech bubble's mouth reads the Voice bus so).
    AudioServer* audio = AudioServer::get_singleton();
    if (!audio) return;
    peak_db_ = std::max(audio->get_bus_peak_db(bus_name, 0), audio->get_bus_peak_db(bus_name, 1));
    SceneTree* tree = get_tree();
    since_print_ += tree ? tree->get_real_delta() : 0.0;
    if (since_print_ >= 1.0) {
        since_print_ = 0.0;
        log_print(str_printf("AudioPlayerDemo: %s bus peak %.1f dB (%s)", bus_name, static_cast<double>(peak_db_),
                             audio->is_output_audible() ? "audible" : "silent output"));
    }
}
