// The headless driver's input script.
#include "engine/testing/input_script.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_quiet();
    (void)parse_input_script(fuzz_text(data, size));
    return 0;
}
