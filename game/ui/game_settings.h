// game_settings.h: GameSettings, which applies the stored settings that act on the sound,
// the voice and the screen at once: the master mute (`sound`), the volumes of the Sfx, Voice
// and Radio buses, bleeping of the voice lines and, in the phone app, the orientation. Every
// other setting is read by the part that uses it, or on RunState::setting_changed.
// Contract: class-level only, never instanced; main thread only. Values are the run state's
// cleaned JSON values. A missing voice director skips `bleep`; a missing bus skips its
// volume; without an AudioServer nothing sounds and volume_of answers 1. Volumes are linear
// 0..1 here and dB on the bus: the player's volume is an amplifier "player_volume" at the
// head of its bus, made only once a volume leaves 1, and the bus is muted at 0.001 or less.
// The main screen and the title call apply_all at start; the settings page calls apply
// after each store.
#pragma once
#include <array>
#include <string_view>
#include <utility>

#include "engine/core/dict.h"

class RunState;
class VoiceDirector;

class GameSettings {
public:
    GameSettings() = delete;

    static constexpr std::array<std::pair<const char*, const char*>, 3> VOLUME_BUSES = {
        {{"vol_sfx", "Sfx"}, {"vol_voice", "Voice"}, {"vol_radio", "Radio"}}};
    static constexpr const char* AMP_NAME = "player_volume";
    static constexpr float MIN_DB = -80.0f;

    // The last orientation asked for (RunState::ORIENT_WIDE or ORIENT_TALL); -1 before.
    static inline int orientation_asked = -1;

    // Nothing without a run state; else apply() for every setting, in the defaults' order.
    static void apply_all(const RunState* run, VoiceDirector* voice);
    // `bleep` to the voice, `sound` to the master mute, the volumes to their buses,
    // `orient` to the screen; any other key does nothing.
    static void apply(std::string_view key, const Dict& value, VoiceDirector* voice);
    // Portrait for ORIENT_TALL, landscape for anything else; asked of the platform only in
    // the phone app and only when the screen shows another orientation.
    static void apply_orientation(int orient);
    // Makes sure the game's buses exist, then sets the bus's player volume (clamped to 0..1).
    static void set_volume(std::string_view bus, double linear);
    // The bus's player volume: 1 when the bus or its amplifier is missing, 0 when muted.
    static double volume_of(std::string_view bus);
    // The bus of a volume setting, or nullptr.
    static const char* bus_of(std::string_view key);
};
