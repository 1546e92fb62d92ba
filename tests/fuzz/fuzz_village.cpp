// The village map: parsed and asked whether a village day can be walked on it.
#include "game/run/village_map.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_quiet();
    const VillageMap map = VillageMap::from_text(fuzz_text(data, size), "data/village_1985.json");
    (void)map.is_empty();
    return 0;
}
