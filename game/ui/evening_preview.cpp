/*
 * Plays a made-up day into the evening scene and steps to one of its pages. The page number is
 * read from the arguments first; the node does the rest when it becomes ready. It acts out a short
 * day on the run, takes the summary from it, adds fixed results and starts the scene.
 */
#include "game/ui/evening_preview.h"

#include <cstdlib>

#include "engine/core/node.h"
#include "engine/ui/canvas_layer.h"
#include "game/meta/run_state.h"
#include "game/ui/evening_scene.h"
#include "game/ui/ui_kit.h"

namespace {

class EveningPreview : public Node {
public:
    explicit EveningPreview(int page) : Node("EveningPreview"), page_(page) {}

protected:
    void on_ready() override {
        // Without the main screen nobody has read the profile yet.
        if (RunState* run = UiKit::find_run(this); run && !run->files) run->load_profile();
        auto* layer = make_child<CanvasLayer>("Pages", 1);
        auto* scene = layer->make_child<EveningScene>();
        DaySummary summary;
        summary.day_index = 3;
        if (RunState* run = UiKit::find_run(this)) {
            run->start_day(3);
            run->give_stick("ski_pole");
            run->give_stick("wooden_sword");
            run->apply_find("tar");
            run->apply_find("soda");
            run->apply_find("tar");
            run->add_coins(12);
            summary = run->end_day(true);
            run->stat_points = 2;
            run->skill_picks = 1;
        }
        // Set after end_day(), whose result replaces the whole summary; without a run these fixed
        // figures and the day index are all there is.
        summary.score = 1840;
        summary.clean_cuts = 23;
        summary.best_combo = 31;
        summary.burns = 2;
        summary.stars = 7;
        summary.stars_max = 9;
        summary.grade = 0;
        summary.xp_gained = 84;
        summary.levels_gained = 1;
        summary.level = 3;
        scene->play(summary);
        // The evening is walked through page by page: 2 means two advances after play().
        for (int i = 0; i < page_; ++i) scene->advance();
    }

private:
    int page_ = 0;
};

}  // namespace

std::unique_ptr<Node> make_evening_preview(const std::vector<std::string>& user_args) {
    int page = 0;
    // The bound skips a flag with no value behind it. If the flag is repeated the last one wins,
    // and a word that is no number gives 0.
    for (size_t i = 0; i + 1 < user_args.size(); ++i)
        if (user_args[i] == "--evening-page") page = std::atoi(user_args[i + 1].c_str());
    // Held to 0 to 4: -1 opens page 0 and 9 opens page 4.
    return std::make_unique<EveningPreview>(page < 0 ? 0 : page > 4 ? 4 : page);
}
