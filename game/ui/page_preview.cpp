/*
 * Opens one menu page over the street scene, fed with made-up progress. The factory at the end
 * picks the page name out of the arguments and returns a root holding the street and a small node
 * that carries the name. That node acts once it is ready in a tree: it finds or creates the shared
 * run state, writes the sample into it, then builds the chosen page on a canvas layer. State comes
 * before pages, since a page such as the pause panel looks the run up while it enters the tree.
 */
#include "game/ui/page_preview.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/canvas_layer.h"
#include "game/meta/run_state.h"
#include "game/ui/daily_panel.h"
#include "game/ui/day_over_panel.h"
#include "game/ui/pause_panel.h"
#include "game/ui/shed_panel.h"
#include "game/ui/tap_button.h"
#include "game/ui/title_screen.h"
#include "game/ui/ui_kit.h"
#include "game/world/street_preview.h"

namespace {

// 2026-07-05 21:59:30 UTC: the daily countdown reads 02:00:30.
constexpr long long SAMPLE_NOW = 1783288770;

void fill_sample(RunState& run) {
    // Set before today_key() is asked below, so the sample records hang off the fixed moment and
    // not the real clock.
    run.now_override = SAMPLE_NOW;
    run.days_done = 2;
    run.zen_cuts_total = 57;
    run.day_index = 3;
    run.score = 230;
    run.day_resume = Dict{{"day", 3}, {"stretch", 2}};
    const int today = RunState::day_number(run.today_key());
    const int scores[] = {412, 0, 380, 505, 0, 266};
    for (int back = 0; back < 6; ++back) {
        // A zero stands for a day without a run: yesterday (back 1) and back 4 get no record at
        // all, which leaves gaps in the history.
        if (scores[back] == 0) continue;
        DailyRecord r;
        r.score = scores[back];
        // Integer division, so today's 412 points give 29 clean cuts. The record two days back is
        // the one with stick and ok both false.
        r.clean_cuts = scores[back] / 14;
        r.burns = back % 3;
        r.stick = back != 2;
        r.ok = back != 2;
        run.daily[RunState::key_of_day(today - back)] = r;
    }
}

// A shed worth looking at: three sticks, a skill with a pick waiting, stats, plasters and
// best days past day 9.
void fill_shed_sample(RunState& run) {
    run.level = 7;
    run.xp = 230;
    run.stat_points = 1;
    run.stats = {{"rezkost", 3}, {"dur", 1}, {"glazomer", 0}, {"terpila", 2}};
    run.skills = {"spin"};
    run.skill_picks = 1;
    run.coins = 57;
    run.plasters = 1;
    const std::vector<std::string> ids = run.stick_ids();
    // The default stick takes the first slot, and the loop below skips it so that it can't appear
    // twice. The shed stops at three sticks, or earlier when stick_ids() offers fewer.
    run.shed = {std::string(RunState::DEFAULT_STICK)};
    for (const std::string& id : ids)
        if (id != RunState::DEFAULT_STICK && run.shed.size() < 3) run.shed.push_back(id);
    // Carries the first stick that isn't the default; with a lone default stick the carry stays as
    // it was.
    if (run.shed.size() > 1) run.carry = run.shed[1];
    // The keys are day numbers as text. Compared as text "10" comes before "9", so this pair shows
    // up a page that orders its days that way.
    run.best_scores = {{"1", 212}, {"2", 344}, {"9", 401}, {"10", 521}};
    run.best_stars = {{"1", 4}, {"2", 0}, {"9", 7}, {"10", 9}};
}

class PagePreview : public Node {
public:
    explicit PagePreview(std::string page) : Node("PagePreview"), page_(std::move(page)) {}

protected:
    void on_ready() override {
        // The main screen makes `Run` in the game; a preview run may have none yet.
        RunState* run = get_tree()->get_app_object<RunState>("Run");
        if (!run) run = get_tree()->add_app_object(std::make_unique<RunState>());
        if (run) fill_sample(*run);
        auto* layer = make_child<CanvasLayer>("Pages", 1);
        if (page_ == "title" || page_ == "quit") {
            auto* title = layer->make_child<TitleScreen>();
            title->set_day(3);
            if (page_ == "quit") title->ask_quit();
        } else if (page_ == "day_over") {
            // These figures stand alone and aren't taken from the run: the score here is 340,
            // while the sample run holds 230.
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
            // The record stored for today (412 points) doubles as the attempt just finished, so
            // the panel's fresh result agrees with its history.
            if (run) {
                fresh.key = run->today_key();
                fresh.counted = true;
                fresh.record = run->daily_result(fresh.key);
            }
            daily->present(run, fresh);
        } else if (page_.rfind("shed_", 0) == 0) {
            if (run) fill_shed_sample(*run);
            auto* shed = layer->make_child<ShedPanel>();
            if (page_ == "shed_morning") {
                shed->open_morning(run);
            } else {
                shed->open_view(run);
                shed->show_tab(page_ == "shed_sticks" ? ShedPanel::TAB_STICKS
                                                      : page_ == "shed_shop" ? ShedPanel::TAB_SHOP : ShedPanel::TAB_HERO);
            }
        } else {
            // The last branch serves "pause" and "pause_home", and would also catch a name that
            // was added to the known list but given no branch here.
            auto* pause = layer->make_child<PausePanel>();
            pause->open("day");
            // Emits the home button's own signal, so the warning opens through the same handler as
            // a real tap.
            if (page_ == "pause_home") pause->get_home_button()->tapped.emit();
        }
    }

private:
    std::string page_;
};

}  // namespace

std::unique_ptr<Node> make_page_preview(const std::vector<std::string>& args) {
    std::string page = "title";
    // Stopping one short keeps args[i + 1] in range: a flag at the very end has no name after it
    // and leaves the title without a warning. When the flag is repeated, the later name wins.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--page-preview") page = args[i + 1];
    // Must stay in step with the branches of PagePreview::on_ready(), which does no checking of
    // its own.
    static const char* known[] = {"title", "quit",       "day_over",   "daily",     "pause",
                                  "pause_home", "shed_hero", "shed_sticks", "shed_shop", "shed_morning"};
    bool ok = false;
    for (const char* k : known) ok = ok || page == k;
    if (!ok) {
        log_warning(str_printf("PagePreview: unknown page %s, showing the title", page.c_str()));
        page = "title";
    }
    auto root = std::make_unique<Node>("PagePreviewRoot");
    root->add_child(StreetPreview::from_args(args));
    root->add_child(std::make_unique<PagePreview>(page));
    return root;
}
