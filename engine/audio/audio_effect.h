// audio_effect.h: the effects a bus can carry: a low-pass biquad and an amplifier.
// An effect is owned by its bus (AudioServer::add_bus_effect) and found there by name.
// Parameters are set from the main thread at any time; the mixer (also on the main thread)
// glides every parameter over a few milliseconds, so no change clicks.
// Units: Hz for the cutoff, a Q factor for the resonance, dB for gains.
// Left out: every other effect kind (reverb, compressor, EQ bands).
#pragma once

class AudioEffect {
public:
    virtual ~AudioEffect() = default;
    virtual const char* get_class_name() const = 0;
    // Mixer: filters `frames` interleaved stereo frames in place, at `rate` Hz.
    virtual void process(float* samples, int frames, int rate) = 0;
    // Mixer: forgets the signal history (called when the effect was fully switched off).
    virtual void reset() {}
    // Mixer: this block's input is silence. True when process() would give silence too and the
    // effect now stands as process() would have left it; false: the mixer calls process().
    virtual bool skip_silence(int /*frames*/, int /*rate*/) { return false; }
};

class AudioEffectLowPass : public AudioEffect {
public:
    static constexpr float default_resonance = 0.7071f;  // Butterworth: no bump at the cutoff

    explicit AudioEffectLowPass(float cutoff_hz = 2000.0f, float resonance = default_resonance);
    const char* get_class_name() const override { return "AudioEffectLowPass"; }

    // Clamped to 10 Hz .. 0.45 × the mix rate when used.
    void set_cutoff_hz(float hz) { cutoff_hz_ = hz; }
    float get_cutoff_hz() const { return cutoff_hz_; }
    // Q of the biquad, clamped to 0.1 .. 20.
    void set_resonance(float q) { resonance_ = q; }
    float get_resonance() const { return resonance_; }

    void process(float* samples, int frames, int rate) override;
    void reset() override;
    // Once its glide has settled and its memory has decayed to zero.
    bool skip_silence(int frames, int rate) override;

private:
    void update_coefficients(float cutoff, float q, int rate);

    float cutoff_hz_;
    float resonance_;
    float cur_cutoff_ = -1.0f;  // the smoothed values (negative: not started)
    float cur_q_ = -1.0f;
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_[2] = {0, 0}, x2_[2] = {0, 0};  // per channel: the last inputs and outputs
    float y1_[2] = {0, 0}, y2_[2] = {0, 0};
};

class AudioEffectAmplify : public AudioEffect {
public:
    explicit AudioEffectAmplify(float volume_db = 0.0f) : volume_db_(volume_db) {}
    const char* get_class_name() const override { return "AudioEffectAmplify"; }

    void set_volume_db(float db) { volume_db_ = db; }
    float get_volume_db() const { return volume_db_; }

    void process(float* samples, int frames, int rate) override;
    void reset() override { gain_ = -1.0f; }
    bool skip_silence(int frames, int rate) override;

private:
    float volume_db_;
    float gain_ = -1.0f;  // the smoothed linear gain (negative: not started)
};
