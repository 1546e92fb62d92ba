// Ogg Vorbis and WAV sounds, picked by the first bytes as a loader picks by name.
#include <cstring>
#include <vector>

#include "engine/audio/audio_stream.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_quiet();
    std::vector<uint8_t> bytes(data, data + size);
    const bool wav = size >= 4 && std::memcmp(data, "RIFF", 4) == 0;
    std::shared_ptr<AudioStream> stream = wav ? AudioStream::from_wav_memory(bytes, "fuzz.wav")
                                              : AudioStream::from_ogg_memory(std::move(bytes), "fuzz.ogg");
    (void)stream;
    return 0;
}
