// The packaged statistics configuration (data/telemetry_config.json): cleaned as the game
// reads it, and a usable one turned into the collect URL and a post of one captured event.
#include "game/analytics/telemetry.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_quiet();
    static const bool captured = [] {
        Telemetry::start_capture();
        Telemetry::event("fuzz_event", OrderedDict{{"n", 1}});
        return true;
    }();
    (void)captured;
    const OrderedDict config = Telemetry::config_from_text(fuzz_text(data, size));
    if (!config.empty()) (void)Telemetry::replay_capture(config);
    return 0;
}
