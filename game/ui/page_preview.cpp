#include "game/ui/page_preview.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/ui_root.h"
#include "game/meta/run_state.h"
#include "game/ui/daily_panel.h"
#include "game/ui/day_over_panel.h"
#include "game/ui/pause_panel.h"
#include "game/ui/tap_button.h"
#include "game/ui/title_screen.h"
#include "game/ui/ui_kit.h"
#include "game/world/street_preview.h"

namespace {

// 2026-07-05 21:59:30 UTC: the daily countdown reads 02:00:30.
constexpr long long SAMPLE_NOW = 1783288770;

void fill_sample(RunState& run) {
    run.now_override = SAMPLE_NOW;
    run.days_done = 2;
    run.zen_cuts_total = 57;
    run.day_index = 3;
    run.score = 230;
    run.day_resume = Dict{{"day", 3}, {"stretch", 2}};
    const int today = RunState::day_number(run.today_key());
    const int scores[] = {412, 0, 380, 505, 0, 266};
    for (int back = 0; back < 6; ++back) {
        if (scores[back] == 0) continue;
        DailyRecord r;
        r.score = scores[back];
        r.clean_cuts = scores[back] / 14;
        r.burns = back % 3;
        r.stick = back != 2;
        r.ok = back != 2;
        run.daily[RunState::key_of_day(today - back)] = r;
    }
}

class PagePreview : public Node {
public:
    PagePreview(std::string page, bool tall_design)
        : Node("PagePreview"), page_(std::move(page)), tall_design_(tall_design) {}

protected:
    void on_ready() override {
        // The main screen makes `Run` in the game; a preview run may have none yet.
        RunState* run = get_tree()->get_app_object<RunState>("Run");
        if (!run) run = get_tree()->add_app_object(std::make_unique<RunState>());
        if (run) fill_sample(*run);
        // --tall-design: a view whose short side is 1920 units in landscape (1080 × 1920 fitted
        // inside the window), to compare with the game's 1080-unit short side.
        if (tall_design_)
            if (UiRoot* ui = get_tree()->get_app_object<UiRoot>(UiRoot::app_name)) ui->set_design_size({1080, 1920});
        auto* layer = make_child<CanvasLayer>("Pages", 1);
        if (page_ == "title" || page_ == "quit") {
            auto* title = layer->make_child<TitleScreen>();
            title->set_day(3);
            if (page_ == "quit") title->ask_quit();
        } else if (page_ == "day_over") {
            DaySummary s;
            s.xp_gained = 12;
            s.coins_earned = 3;
            s.coins = 9;
            s.stars = 2;
            s.stat_points = 1;
            s.finds_lost = 2;
            s.sticks_lost = 1;
            s.score = 340;
            s.burns = 5;
            layer->make_child<DayOverPanel>()->present("burns", s);
        } else if (page_ == "daily") {
            auto* daily = layer->make_child<DailyPanel>();
            DailyResult fresh;
            if (run) {
                fresh.key = run->today_key();
                fresh.counted = true;
                fresh.record = run->daily_result(fresh.key);
            }
            daily->present(run, fresh);
        } else {
            auto* pause = layer->make_child<PausePanel>();
            pause->open("day");
            if (page_ == "pause_home") pause->get_home_button()->tapped.emit();
        }
    }

private:
    std::string page_;
    bool tall_design_ = false;
};

}  // namespace

std::unique_ptr<Node> make_page_preview(const std::vector<std::string>& args) {
    std::string page = "title";
    bool tall_design = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--page-preview" && i + 1 < args.size()) page = args[i + 1];
        tall_design = tall_design || args[i] == "--tall-design";
    }
    static const char* known[] = {"title", "quit", "day_over", "daily", "pause", "pause_home"};
    bool ok = false;
    for (const char* k : known) ok = ok || page == k;
    if (!ok) {
        log_warning(str_printf("PagePreview: unknown page %s, showing the title", page.c_str()));
        page = "title";
    }
    auto root = std::make_unique<Node>("PagePreviewRoot");
    root->add_child(StreetPreview::from_args(args));
    root->add_child(std::make_unique<PagePreview>(page, tall_design));
    return root;
}
