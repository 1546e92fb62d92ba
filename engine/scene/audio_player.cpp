/*
 * Keeps a player's settings in the node and mirrors them to a voice in the AudioServer. Each
 * setter stores its value first and forwards it only if server() finds a live voice, so settings
 * made outside the tree wait for on_enter_tree(), which creates the voice and applies them all.
 * on_exit_tree() frees the voice. The 3D player adds distance settings and position through
 * apply_extra().
 */
#include "engine/scene/audio_player.h"

#include "engine/scene/audio_player_3d.h"

template <class Base>
AudioServer* AudioPlayerBase<Base>::server() const {
    // `this->` is required: the base is a template parameter, so a plain call would not be looked
    // up in it.
    if (!this->is_inside_tree()) return nullptr;
    AudioServer* s = AudioServer::get_singleton();
    return s && s->player_exists(voice_) ? s : nullptr;
}

template <class Base>
void AudioPlayerBase<Base>::set_stream(std::shared_ptr<AudioStream> stream) {
    stream_ = std::move(stream);
    if (AudioServer* s = server()) s->player_set_stream(voice_, stream_);
}

template <class Base>
void AudioPlayerBase<Base>::set_bus(std::string bus) {
    if (bus == bus_) return;
    bus_ = std::move(bus);
    if (AudioServer* s = server()) s->player_set_bus(voice_, bus_);
}

template <class Base>
void AudioPlayerBase<Base>::set_volume_db(float db) {
    volume_db_ = db;
    if (AudioServer* s = server()) s->player_set_volume_db(voice_, db);
}

template <class Base>
void AudioPlayerBase<Base>::set_max_db(float db) {
    max_db_ = db;
    if (AudioServer* s = server()) s->player_set_max_db(voice_, db);
}

template <class Base>
void AudioPlayerBase<Base>::set_pitch(float pitch) {
    // The clamped value is stored, so get_pitch() reports what the voice was given.
    pitch_ = pitch < AudioServer::min_pitch ? AudioServer::min_pitch : pitch;
    if (AudioServer* s = server()) s->player_set_pitch(voice_, pitch_);
}

template <class Base>
void AudioPlayerBase<Base>::play(double from_seconds) {
    // Nothing is stored here: a play() made before the node enters the tree is lost, not delayed.
    if (AudioServer* s = server()) s->player_play(voice_, from_seconds);
}

template <class Base>
void AudioPlayerBase<Base>::stop() {
    if (AudioServer* s = server()) s->player_stop(voice_);
}

template <class Base>
bool AudioPlayerBase<Base>::is_playing() const {
    AudioServer* s = server();
    return s && s->player_is_playing(voice_);
}

template <class Base>
double AudioPlayerBase<Base>::get_playback_position() const {
    AudioServer* s = server();
    return s ? s->player_get_position(voice_) : 0.0;
}

template <class Base>
double AudioPlayerBase<Base>::get_stream_length() const {
    // Asks the stream, not the voice, so the length is known outside the tree too.
    return stream_ ? stream_->get_length() : 0.0;
}

template <class Base>
void AudioPlayerBase<Base>::on_enter_tree() {
    AudioServer* s = AudioServer::get_singleton();
    if (!s) return;
    voice_ = s->player_create();
    s->player_set_stream(voice_, stream_);
    // Master is not sent, which relies on a new voice already being on it.
    if (bus_ != AudioServer::master_bus) s->player_set_bus(voice_, bus_);
    s->player_set_volume_db(voice_, volume_db_);
    s->player_set_max_db(voice_, max_db_);
    s->player_set_pitch(voice_, pitch_);
    // The voice is freed on exit, so the callback never outlives this node.
    s->player_set_finished_callback(voice_, [this] { finished.emit(); });
    apply_extra(*s);
}

template <class Base>
void AudioPlayerBase<Base>::on_exit_tree() {
    if (AudioServer* s = AudioServer::get_singleton()) s->player_free(voice_);
    voice_ = {};
}

// The header declares these two instantiations extern, so they must be made here, after the member
// definitions. Another base class would need its own line.
template class AudioPlayerBase<Node>;
template class AudioPlayerBase<Node3D>;

// --- AudioPlayer3D ---

void AudioPlayer3D::set_attenuation(bool on) {
    attenuation_ = on;
    if (AudioServer* s = server()) apply_extra(*s);
}

void AudioPlayer3D::set_unit_size(float metres) {
    // Zero or a negative size falls back to 10, so -3 gives 10, not a fade with no reach.
    unit_size_ = metres > 0.0f ? metres : 10.0f;
    if (AudioServer* s = server()) apply_extra(*s);
}

void AudioPlayer3D::set_max_distance(float metres) {
    max_distance_ = metres > 0.0f ? metres : 0.0f;
    if (AudioServer* s = server()) apply_extra(*s);
}

void AudioPlayer3D::on_transform_changed() {
    // Read even without a live voice: skipping it would leave the notice unarmed and later moves
    // unreported.
    const glm::vec3 at = get_global_transform().origin;  // reading it re-arms the notice
    if (AudioServer* s = server()) s->player_set_position(voice_, at);
}

// Reached from on_enter_tree() for a new voice and from the setters above, so it sends the full
// set each time.
void AudioPlayer3D::apply_extra(AudioServer& server) {
    server.player_set_positional(voice_, true);
    server.player_set_attenuation(voice_, attenuation_, unit_size_, max_distance_);
    server.player_set_position(voice_, get_global_transform().origin);
}
