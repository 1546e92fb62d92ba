// audio_player_3d.h: AudioPlayer3D, a stream player placed in the world. Its global position
// is panned against the listener (the current camera); with attenuation on, it also fades
// with distance (min(1, unit_size / distance), silent beyond max_distance when that is > 0).
// Turn attenuation off when the game computes the loudness itself. No Doppler.
// The rest of the contract is AudioPlayer's (audio_player.h). Main thread only.
#pragma once
#include "engine/scene/audio_player.h"

class AudioPlayer3D : public AudioPlayerBase<Node3D> {
public:
    AudioPlayer3D() = default;
    explicit AudioPlayer3D(std::string name) { set_name(std::move(name)); }
    const char* get_class_name() const override { return "AudioPlayer3D"; }

    void set_attenuation(bool on);
    bool has_attenuation() const { return attenuation_; }
    void set_unit_size(float metres);
    float get_unit_size() const { return unit_size_; }
    void set_max_distance(float metres);  // 0: no limit
    float get_max_distance() const { return max_distance_; }

protected:
    void on_transform_changed() override;
    void apply_extra(AudioServer& server) override;

private:
    bool attenuation_ = true;
    float unit_size_ = 10.0f;
    float max_distance_ = 0.0f;
};
