// sound_preview.h: a scene for hearing the sound bank and the voice director alone: it
// enters a sound scene at once and, SAY_AFTER_SEC later, asks `Voice` for one event as a
// forced request. Not part of the game: `buryanoboy --headless --audio null --frames 90
// --dump out.json -- --sound-preview title day_start` shows it in place of the main scene;
// the dump's "sound" section gives every bus's peak and volume, "voice" the line.
// The app-wide `Voice` and `Sfx` come from make_app_objects; without them it does nothing.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"

class SoundPreview : public Node {
public:
    static constexpr double SAY_AFTER_SEC = 0.5;

    SoundPreview(std::string scene, std::string event);
    // From the user arguments after "--sound-preview": [scene [event]], defaults title, day_start.
    // `at` is the index of "--sound-preview" itself.
    static std::unique_ptr<SoundPreview> make_from_args(const std::vector<std::string>& args, size_t at);
    const char* get_class_name() const override { return "SoundPreview"; }

protected:
    void on_ready() override;
    void on_process(double delta) override;

private:
    std::string scene_;
    std::string event_;
    double clock_ = 0.0;
    bool said_ = false;
};
