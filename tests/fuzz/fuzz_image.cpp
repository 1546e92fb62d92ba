// JPEG and PNG pictures.
#include "engine/ui/image.h"
#include "tests/fuzz/fuzz_support.h"

// Hands arbitrary bytes to the picture loader and discards whatever comes back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_quiet();
    (void)Image::load_from_memory(std::span<const uint8_t>(data, size), "fuzz");
    return 0;
}
