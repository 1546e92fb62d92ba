// The voice lines file (event -> array of lines).
#include "game/voice/voice_director.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_quiet();
    static VoiceDirector* voice = new VoiceDirector();  // one, as the game has; built once
    voice->load_lines_text(fuzz_text(data, size), "data/lines_1985.json");
    return 0;
}
