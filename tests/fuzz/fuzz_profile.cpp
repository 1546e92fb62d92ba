// The profile as read at start: JSON text, then the migration and the reader over it.
#include "engine/core/dict.h"
#include "game/meta/run_state.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_quiet();
    const std::optional<Dict> raw = dict::try_parse(fuzz_text(data, size));
    if (!raw) return 0;
    (void)RunState::migrate(*raw);
    RunState state;
    state.profile_from_dict(*raw);
    (void)state.profile_to_dict();
    return 0;
}
