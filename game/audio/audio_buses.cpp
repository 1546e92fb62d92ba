/*
 * Builds the named buses on the audio server and forwards effect, volume and mute changes to it.
 * Nothing is cached here: the server is fetched anew on each use, so its bus list is the state
 * these functions share. ensure() has to run before the other calls can reach the buses it adds.
 */
#include "game/audio/audio_buses.h"

#include <memory>

#include "engine/audio/audio_effect.h"
#include "engine/audio/audio_server.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"

const char* AudioBuses::send_of(std::string_view bus) {
    if (bus == "Radio") return "Music";
    if (bus == "Far") return "Ambience";
    return AudioServer::master_bus;
}

void AudioBuses::ensure() {
    AudioServer* audio = AudioServer::get_singleton();
    if (!audio) return;
    // NAMES lists Music before Radio and Ambience before Far, so a send target already exists when
    // the bus that needs it is added.
    for (const char* name : NAMES) {
        if (audio->has_bus(name)) continue;
        audio->add_bus(name, send_of(name));
        // The names are char pointers; string_view compares their text, where == on the pointers
        // would compare addresses.
        if (std::string_view(name) == "Far") {
            audio->add_bus_effect(name, FAR_LOWPASS, std::make_unique<AudioEffectLowPass>(FAR_CUTOFF_HZ));
        } else if (std::string_view(name) == "Voice") {
            audio->add_bus_effect(name, MOUTH_FULL, std::make_unique<AudioEffectLowPass>(MOUTH_CUTOFF_HZ));
            audio->set_bus_effect_enabled(name, MOUTH_FULL, false);
        }
    }
}

void AudioBuses::set_effect(std::string_view bus, std::string_view effect, bool on) {
    AudioServer* audio = AudioServer::get_singleton();
    if (!audio || !audio->get_bus_effect(bus, effect)) return;
    if (audio->is_bus_effect_enabled(bus, effect) != on) audio->set_bus_effect_enabled(bus, effect, on);
}

void AudioBuses::set_db(std::string_view bus, float db) {
    if (AudioServer* audio = AudioServer::get_singleton()) audio->set_bus_volume_db(bus, db);
}

bool AudioBuses::can_play() {
    const App* app = engine_services().app;
    if (!app || !AudioServer::get_singleton()) return false;
    return app->has_display() || app->is_audio_null();
}

void AudioBuses::set_sound(bool on) {
    if (AudioServer* audio = AudioServer::get_singleton()) audio->set_bus_mute(AudioServer::master_bus, !on);
}
