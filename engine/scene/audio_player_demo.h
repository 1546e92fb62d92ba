// audio_player_demo.h: AudioPlayerDemo, the example of the audio calls in the order a game
// makes them: a bus with a send and a low-pass effect found by name, a generated tone on an
// AudioPlayer, and the bus's peak read each frame. The driver's stand-in scene carries one,
// so a window, a headless run and the browser all play a tone through a low-passed bus; the
// peak is printed once a second ("AudioPlayerDemo: ...") and put in the state dump ("audio").
// Browsers start sound only after the first click or key. Main thread only.
#pragma once
#include "engine/core/node.h"

class AudioPlayer;

class AudioPlayerDemo : public Node {
public:
    static constexpr const char* bus_name = "Demo";
    static constexpr const char* effect_name = "demo_lowpass";

    AudioPlayerDemo();
    const char* get_class_name() const override { return "AudioPlayerDemo"; }

    float get_peak_db() const { return peak_db_; }  // the louder channel of the last frame

protected:
    void on_enter_tree() override;
    void on_exit_tree() override;
    void on_process(double delta) override;

private:
    AudioPlayer* player_ = nullptr;
    float peak_db_ = -200.0f;
    double since_print_ = 0.0;
    int dump_section_ = 0;
};
