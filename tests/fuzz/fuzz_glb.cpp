// GLB models as the renderer reads them.
#include "engine/render/glb_model.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_quiet();
    (void)parse_glb(data, size, "fuzz.glb");
    return 0;
}
