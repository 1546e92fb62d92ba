/*
 * Auditions one voice event inside one sound scene: becoming ready enters the scene, then
 * accumulated frame time triggers a single request, whose outcome goes to the log.
 */
#include "game/audio/sound_preview.h"

#include "engine/core/log.h"
#include "game/audio/sfx_bank.h"
#include "game/voice/voice_director.h"

SoundPreview::SoundPreview(std::string scene, std::string event)
    : Node("SoundPreview"), scene_(std::move(scene)), event_(std::move(event)) {
    set_process(true);
}

std::unique_ptr<SoundPreview> SoundPreview::make_from_args(const std::vector<std::string>& args, size_t at) {
    std::vector<std::string> given;  // the plain words after the flag, up to the next flag
    // Stops at two words or the next flag, so "title --frames" yields scene title and the default
    // event day_start.
    for (size_t i = at + 1; i < args.size() && given.size() < 2 && args[i].rfind("--", 0) != 0; ++i)
        given.push_back(args[i]);
    return std::make_unique<SoundPreview>(given.size() > 0 ? given[0] : "title",
                                          given.size() > 1 ? given[1] : "day_start");
}

void SoundPreview::on_ready() { SfxBank::enter(scene_); }

void SoundPreview::on_process(double delta) {
    clock_ += delta;
    if (said_ || clock_ < SAY_AFTER_SEC) return;
    // Set before the lookup, so a missing director or a refused line is not retried.
    said_ = true;
    VoiceDirector* voice = VoiceDirector::find();
    const std::string line = voice && voice->say(event_, true) ? "says " + voice->current.id : "says nothing";
    log_print(str_printf("SoundPreview: %s in the %s scene %s", event_.c_str(), scene_.c_str(), line.c_str()));
}
