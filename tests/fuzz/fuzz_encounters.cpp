// The encounters file: every record read as the dialogue page reads it, and each one's talks,
// call-outs and replies resolved for a few visits.
#include <optional>

#include "engine/core/dict.h"
#include "game/ui/encounter_panel.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_quiet();
    static EncounterPanel* panel = new EncounterPanel();  // one page, as the game has; built once
    const std::optional<OrderedDict> file = dict::try_parse_ordered(fuzz_text(data, size));
    panel->load_records(file ? *file : OrderedDict::object(), "data/encounters_1985.json");
    for (const std::string& id : panel->ids()) {
        (void)panel->npc_kind(id);
        const EncounterRecord rec = panel->get_encounter(id);
        for (int visit = -1; visit <= 2; ++visit) {
            (void)panel->talk_lines(id, visit);
            for (const EncounterChoice& c : rec.choices) (void)panel->reply_lines(id, c.id, visit);
        }
    }
    return 0;
}
