// The sound manifest.
#include "game/audio/sfx_bank.h"
#include "tests/fuzz/fuzz_support.h"

// Loads each input as a manifest into one long-lived bank, then asks for one name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_quiet();
    static SfxBank* bank = new SfxBank();
    bank->load_manifest_text(fuzz_text(data, size), "data/sfx.json");
    (void)bank->db_of("swish");
    return 0;
}
