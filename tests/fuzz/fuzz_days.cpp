// The day table: parsed, every day read, and the first stretch of the first days planned.
#include "game/run/stretch_builder.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_quiet();
    const OrderedDict table = StretchBuilder::parse_table(fuzz_text(data, size), "data/days_1985.json");
    const int days = StretchBuilder::day_count(table);
    for (int day = 1; day <= std::min(days, 3); ++day) {
        const DayConfig cfg = StretchBuilder::day_config(table, day);
        (void)StretchBuilder::theme_for(cfg, 0);
        (void)StretchBuilder::build(cfg, 0, 0.0, 1);
    }
    (void)StretchBuilder::mode_config(table, "zen");
    (void)StretchBuilder::daily_config(table, "2026-12-31");
    return 0;
}
