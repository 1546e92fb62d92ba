// The radio programme: every clip counts as present, so the stations are built and asked.
#include "game/audio/radio_map.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_quiet();
    static RadioMap* radio = [] {
        auto* r = new RadioMap();
        r->set_file_test([](const std::string&) { return true; });
        return r;
    }();
    if (!radio->load_data_text(fuzz_text(data, size))) return 0;
    for (const auto& [name, station] : radio->stations) (void)radio->station_now(name);
    return 0;
}
