// The evenings file: a whole evening played through its pages with each file, for every
// variant, so each picture page reads its entry (narration, remark, voices) as the game does.
#include <optional>

#include "engine/core/dict.h"
#include "game/meta/run_state.h"
#include "game/ui/evening_scene.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_quiet();
    static EveningScene* scene = new EveningScene();  // one page, as the game has; built once
    std::optional<OrderedDict> file = dict::try_parse_ordered(fuzz_text(data, size));
    scene->load_evenings_from(file ? std::move(*file) : OrderedDict::object());
    for (int day = 1; day <= EveningScene::VARIANTS; ++day) {
        DaySummary summary;
        summary.ok = day % 2 == 1;
        summary.day_index = day;
        scene->play(summary);
        for (int page = 0; page < 8 && scene->page >= 0; ++page) {
            (void)scene->narration_text();
            (void)scene->background_text();
            scene->advance();
        }
    }
    return 0;
}
