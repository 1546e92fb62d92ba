// audio_db.h: decibel helpers shared by the mixer, the effects and the players.
// 0 dB is a gain of 1; silence_db stands for "no signal" in peak readings.
#pragma once
#include <cmath>

constexpr float silence_db = -200.0f;

inline float db_to_linear(float db) { return db <= silence_db ? 0.0f : std::pow(10.0f, db / 20.0f); }
inline float linear_to_db(float linear) {
    return linear <= 1e-10f ? silence_db : 20.0f * std::log10(linear);
}
