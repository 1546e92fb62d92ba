/*
 * Turns elapsed real time into whole frames to mix, carries the fraction over, and stores pushed
 * frames only while capturing.
 */
#include "engine/audio/audio_sink.h"

#include "engine/audio/audio_server.h"

#include <cmath>

int NullAudioSink::frames_wanted(double real_delta) {
    if (!(real_delta > 0.0)) return 0;
    carry_ += real_delta * AudioServer::mix_rate;
    // A tiny bias keeps 1/60 s × 48000 from landing on 799.99999.
    const double whole = std::floor(carry_ + 1e-6);
    carry_ -= whole;
    // The bias can round up past the carry, leaving it just below zero.
    if (carry_ < 0.0) carry_ = 0.0;
    return static_cast<int>(whole);
}

void NullAudioSink::push(const float* samples, int frames) {
    if (capture_ && frames > 0) captured_.insert(captured_.end(), samples, samples + frames * 2);
}
