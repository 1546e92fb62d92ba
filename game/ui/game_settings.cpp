/*
 * Passes stored setting values on to the audio buses, the voice director and the screen. apply()
 * picks the target by key and converts the loose JSON value to the type that target needs. A
 * volume ends up as an amplifier effect plus a mute flag on its bus, and volume_of() reads it back
 * from there, so no second copy is kept here. The only state of its own is the last orientation
 * asked for.
 */
#include "game/ui/game_settings.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/audio/audio_db.h"
#include "engine/audio/audio_effect.h"
#include "engine/audio/audio_server.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "game/audio/audio_buses.h"
#include "game/meta/run_state.h"
#include "game/ui/ui_kit.h"
#include "game/voice/voice_director.h"

namespace {

// Anything that is neither a boolean nor a number, such as null or a string, counts as false.
bool as_bool(const Dict& v) {
    if (v.is_boolean()) return v.get<bool>();
    return v.is_number() && v.get<double>() != 0.0;
}

double as_real(const Dict& v, double fallback) {
    if (v.is_number()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    return fallback;
}

}  // namespace

void GameSettings::apply_all(const RunState* run, VoiceDirector* voice) {
    if (!run) return;
    // Walks the keys of the defaults, so a stored key without a default is not applied.
    for (const auto& [key, def] : RunState::setting_defaults()) apply(key, run->setting(key), voice);
}

void GameSettings::apply(std::string_view key, const Dict& value, VoiceDirector* voice) {
    if (key == "bleep") {
        if (voice) voice->bleep = as_bool(value);
    } else if (key == "sound") {
        AudioBuses::set_sound(as_bool(value));
    } else if (const char* bus = bus_of(key)) {
        set_volume(bus, as_real(value, 1.0));
    } else if (key == "orient") {
        apply_orientation(static_cast<int>(as_real(value, RunState::ORIENT_WIDE)));
    }
}

void GameSettings::apply_orientation(int orient) {
    const bool tall = orient == RunState::ORIENT_TALL;
    // Recorded before the handheld check, so the request can be read on a desktop too, where the
    // screen is left alone.
    orientation_asked = tall ? RunState::ORIENT_TALL : RunState::ORIENT_WIDE;
    if (!UiKit::is_handheld()) return;
    App* app = engine_services().app;
    const ScreenOrientation wanted = tall ? ScreenOrientation::Portrait : ScreenOrientation::Landscape;
    if (app && app->get_orientation() != wanted) app->set_orientation(wanted);
}

void GameSettings::set_volume(std::string_view bus, double linear) {
    AudioBuses::ensure();
    AudioServer* audio = AudioServer::get_singleton();
    if (!audio || !audio->has_bus(bus)) return;
    // std::clamp would let a NaN through, so a value that is not finite becomes full volume first.
    const double v = std::clamp(std::isfinite(linear) ? linear : 1.0, 0.0, 1.0);
    auto* amp = audio->get_bus_effect_as<AudioEffectAmplify>(bus, AMP_NAME);
    if (!amp) {
        // Skipped only while no amplifier exists. Once there is one, a return to 1 must go on to
        // set 0 dB and lift the mute.
        if (std::abs(v - 1.0) < 1e-6) return;  // unity needs no amplifier
        if (audio->get_bus_effect(bus, AMP_NAME)) return;  // the name is taken by something else
        amp = static_cast<AudioEffectAmplify*>(
            audio->add_bus_effect(bus, AMP_NAME, std::make_unique<AudioEffectAmplify>(), 0));
        if (!amp) return;
    }
    // The floor keeps log10 away from zero: 0.0001 gives -80 dB, the same as MIN_DB. A volume of
    // 0.5 gives about -6 dB.
    const double db = 20.0 * std::log10(std::max(v, 0.0001));
    amp->set_volume_db(static_cast<float>(std::clamp(db, static_cast<double>(MIN_DB), 0.0)));
    // Set on every call, so raising the volume from 0 also unmutes the bus.
    audio->set_bus_mute(bus, v <= 0.001);
}

double GameSettings::volume_of(std::string_view bus) {
    const AudioServer* audio = AudioServer::get_singleton();
    if (!audio || !audio->has_bus(bus)) return 1.0;
    const auto* amp = audio->get_bus_effect_as<AudioEffectAmplify>(bus, AMP_NAME);
    if (!amp) return 1.0;
    // Checked before the gain, because a muted bus still has a small gain that would read back as
    // slightly above 0.
    if (audio->is_bus_mute(bus)) return 0.0;
    return db_to_linear(amp->get_volume_db());
}

const char* GameSettings::bus_of(std::string_view key) {
    for (const auto& [k, bus] : VOLUME_BUSES)
        if (key == k) return bus;
    return nullptr;
}
