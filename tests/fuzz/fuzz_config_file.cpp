// telemetry.cfg and any other INI-style file of the user folder; a parsed file must write back.
#include "engine/platform/config_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_quiet();
    ConfigFile config;
    config.parse(fuzz_text(data, size), "telemetry.cfg");
    for (const std::string& section : config.get_sections())
        for (const std::string& key : config.get_keys(section)) {
            (void)config.get_int(section, key);
            (void)config.get_real(section, key);
            (void)config.get_bool(section, key);
        }
    ConfigFile again;
    again.parse(config.to_text(), "telemetry.cfg");
    return 0;
}
