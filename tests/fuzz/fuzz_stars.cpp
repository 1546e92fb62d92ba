// The film's list of starred words, then a line censored with it.
#include "game/voice/voice_director.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_quiet();
    VoiceDirector::film_censor = true;
    VoiceDirector::film_stars_from_text(fuzz_text(data, size));
    (void)VoiceDirector::film_text("Ну блин, опять этот бурьян! Чёрт, чёрт.");
    return 0;
}
