// audio_player.h: stream players as nodes. AudioPlayer plays a stream as it is; AudioPlayer3D
// (audio_player_3d.h) is a Node3D whose world position is panned against the listener.
// Both are thin: the AudioServer owns the voice; the node keeps its settings, creates the
// voice when it enters the tree (applying every setting), and frees it when it leaves.
// Outside the tree, or when the app runs without an AudioServer, play() does nothing and
// is_playing() is false. `finished` is emitted in the frame after the sound ended (never from
// an audio thread), once per play; stop() and a new play() drop a pending notice.
// Units: dB, seconds; pitch is a rate factor clamped to at least AudioServer::min_pitch.
// Main thread only.
#pragma once
#include "engine/audio/audio_server.h"
#include "engine/core/node.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <string>

// The shared body of both players, over a Node or a Node3D.
template <class Base>
class AudioPlayerBase : public Base {
public:
    void set_stream(std::shared_ptr<AudioStream> stream);  // stops the player
    const std::shared_ptr<AudioStream>& get_stream() const { return stream_; }
    void set_bus(std::string bus);  // a missing bus plays on Master (one warning)
    const std::string& get_bus() const { return bus_; }
    void set_volume_db(float db);
    float get_volume_db() const { return volume_db_; }
    // The loudest the player may sound, whatever set_volume_db says.
    void set_max_db(float db);
    float get_max_db() const { return max_db_; }
    void set_pitch(float pitch);
    float get_pitch() const { return pitch_; }

    void play(double from_seconds = 0.0);
    void stop();
    bool is_playing() const;
    double get_playback_position() const;  // seconds into the stream
    double get_stream_length() const;      // 0 without a stream

    Signal<> finished;

protected:
    void on_enter_tree() override;
    void on_exit_tree() override;
    // The positional player adds its own settings here.
    virtual void apply_extra(AudioServer& server) { (void)server; }

    AudioServer* server() const;  // nullptr outside the tree or without a server
    AudioPlayerId voice_;

private:
    std::shared_ptr<AudioStream> stream_;
    std::string bus_ = AudioServer::master_bus;
    float volume_db_ = 0.0f;
    float max_db_ = AudioServer::max_volume_db;
    float pitch_ = 1.0f;
};

extern template class AudioPlayerBase<Node>;
extern template class AudioPlayerBase<Node3D>;

class AudioPlayer : public AudioPlayerBase<Node> {
public:
    AudioPlayer() = default;
    explicit AudioPlayer(std::string name) { set_name(std::move(name)); }
    const char* get_class_name() const override { return "AudioPlayer"; }
};
