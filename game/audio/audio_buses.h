// audio_buses.h: AudioBuses, the game's six named buses on the AudioServer and the few
// calls every sound part makes on them: create them (ensure), switch an effect by name, set
// a bus volume, mute everything, and ask whether audio may play at all.
// Class-level functions, never instanced; main thread only. Every call is safe without an
// AudioServer (nothing happens; can_play() is false). Volumes are dB, cutoffs Hz.
// Bus tree (each sends to one bus): Voice, Sfx, Ambience, Music -> Master; Radio -> Music;
// Far -> Ambience. Effects are always found by name, never by position: "mouth_full"
// (a low-pass on Voice, made switched off and never switched on in this game) and
// "far_lowpass" (on Far, on); the volume settings add "player_volume" amplifiers themselves.
// Left out: the volume settings' amplifiers (the settings page makes them).
#pragma once
#include <array>
#include <string_view>

class AudioBuses {
public:
    AudioBuses() = delete;

    // In creation order, after the platform's Master (bus 0).
    static constexpr std::array<const char*, 6> NAMES = {"Voice", "Sfx", "Ambience", "Music", "Radio", "Far"};
    static constexpr const char* MOUTH_FULL = "mouth_full";
    static constexpr const char* FAR_LOWPASS = "far_lowpass";
    static constexpr const char* PLAYER_VOLUME = "player_volume";
    static constexpr float MOUTH_CUTOFF_HZ = 650.0f;
    static constexpr float FAR_CUTOFF_HZ = 1300.0f;

    // The bus a bus of NAMES sends to ("Master" for the ones without an entry, and for any
    // other name).
    static const char* send_of(std::string_view bus);

    // Creates each bus of NAMES that does not exist yet, with its send and effects; a bus
    // that exists is left exactly as it is.
    static void ensure();
    // Enables or disables the first effect of that name, only when its state differs;
    // nothing when the bus or the effect is missing.
    static void set_effect(std::string_view bus, std::string_view effect, bool on);
    // The bus volume in dB; nothing when the bus is missing.
    static void set_db(std::string_view bus, float db);
    // False when the run has no display (headless), unless the app was started with the
    // silent sink playing (`--audio null`, HarnessOptions::audio_null); false without an app.
    // Every place that starts a stream player asks this first.
    static bool can_play();
    // The `sound` setting: mutes Master when off, unmutes it when on.
    static void set_sound(bool on);
};
