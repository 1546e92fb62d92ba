#include "engine/audio/audio_effect.h"

#include "engine/audio/audio_db.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int sub_block = 8;                // frames between coefficient updates while gliding
constexpr float glide_seconds = 0.004f;     // time constant of the parameter glide

}  // namespace

AudioEffectLowPass::AudioEffectLowPass(float cutoff_hz, float resonance)
    : cutoff_hz_(cutoff_hz), resonance_(resonance) {}

void AudioEffectLowPass::update_coefficients(float cutoff, float q, int rate) {
    // The usual RBJ cookbook low-pass.
    const double w0 = 2.0 * std::numbers::pi * cutoff / rate;
    const double cw = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    b0_ = static_cast<float>((1.0 - cw) * 0.5 / a0);
    b1_ = static_cast<float>((1.0 - cw) / a0);
    b2_ = b0_;
    a1_ = static_cast<float>(-2.0 * cw / a0);
    a2_ = static_cast<float>((1.0 - alpha) / a0);
}

void AudioEffectLowPass::process(float* samples, int frames, int rate) {
    const float target_cutoff = std::clamp(cutoff_hz_, 10.0f, 0.45f * static_cast<float>(rate));
    const float target_q = std::clamp(resonance_, 0.1f, 20.0f);
    if (cur_cutoff_ < 0.0f) {
        cur_cutoff_ = target_cutoff;
        cur_q_ = target_q;
        update_coefficients(cur_cutoff_, cur_q_, rate);
    }
    const float k = 1.0f - std::exp(-static_cast<float>(sub_block) / (glide_seconds * static_cast<float>(rate)));
    for (int start = 0; start < frames; start += sub_block) {
        if (cur_cutoff_ != target_cutoff || cur_q_ != target_q) {
            // Glide the cutoff in the log domain, so an octave takes as long anywhere.
            const float ratio = target_cutoff / cur_cutoff_;
            cur_cutoff_ = std::abs(ratio - 1.0f) < 1e-4f ? target_cutoff : cur_cutoff_ * std::pow(ratio, k);
            cur_q_ = std::abs(target_q - cur_q_) < 1e-4f ? target_q : cur_q_ + (target_q - cur_q_) * k;
            update_coefficients(cur_cutoff_, cur_q_, rate);
        }
        const int end = std::min(frames, start + sub_block);
        for (int i = start; i < end; ++i) {
            // Direct form I: its memory holds plain signal values, so gliding coefficients
            // do not leave a stale state behind (a transposed form would click).
            for (int c = 0; c < 2; ++c) {
                float& s = samples[i * 2 + c];
                const float x = s;
                const float y = b0_ * x + b1_ * x1_[c] + b2_ * x2_[c] - a1_ * y1_[c] - a2_ * y2_[c];
                x2_[c] = x1_[c];
                x1_[c] = x;
                y2_[c] = y1_[c];
                y1_[c] = y;
                s = y;
            }
        }
    }
    // Keep denormals out of the filter's memory once the input falls silent.
    for (int c = 0; c < 2; ++c) {
        if (std::abs(y1_[c]) < 1e-15f) y1_[c] = 0.0f;
        if (std::abs(y2_[c]) < 1e-15f) y2_[c] = 0.0f;
    }
}

bool AudioEffectLowPass::skip_silence(int /*frames*/, int rate) {
    if (cur_cutoff_ < 0.0f) return false;
    const float target_cutoff = std::clamp(cutoff_hz_, 10.0f, 0.45f * static_cast<float>(rate));
    const float target_q = std::clamp(resonance_, 0.1f, 20.0f);
    if (cur_cutoff_ != target_cutoff || cur_q_ != target_q) return false;
    for (int c = 0; c < 2; ++c)
        if (x1_[c] != 0.0f || x2_[c] != 0.0f || y1_[c] != 0.0f || y2_[c] != 0.0f) return false;
    return true;
}

void AudioEffectLowPass::reset() {
    for (int c = 0; c < 2; ++c) x1_[c] = x2_[c] = y1_[c] = y2_[c] = 0.0f;
    cur_cutoff_ = -1.0f;
}

void AudioEffectAmplify::process(float* samples, int frames, int /*rate*/) {
    const float target = db_to_linear(std::clamp(volume_db_, -80.0f, 24.0f));
    if (gain_ < 0.0f) gain_ = target;
    if (frames <= 0) return;
    const float from = gain_;
    const float step = (target - from) / static_cast<float>(frames);
    for (int i = 0; i < frames; ++i) {
        const float g = from + step * static_cast<float>(i + 1);
        samples[i * 2] *= g;
        samples[i * 2 + 1] *= g;
    }
    gain_ = target;
}

bool AudioEffectAmplify::skip_silence(int /*frames*/, int /*rate*/) {
    gain_ = db_to_linear(std::clamp(volume_db_, -80.0f, 24.0f));  // silence scaled: still silence
    return true;
}
