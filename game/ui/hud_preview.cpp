/*
 * Plays a fixed sequence of game events over a director day preview, so the HUD reacts as it would
 * in play. When ready, the node creates the preview as its child and sets the HUD's mode. After
 * that each frame advances a clock and carries out the steps that have come due, through the
 * shared run state, the director or the HUD.
 */
#include "game/ui/hud_preview.h"

#include <memory>

#include "engine/core/scene_tree.h"
#include "game/meta/run_state.h"
#include "game/run/day_director.h"
#include "game/run/director_day_preview.h"
#include "game/ui/hud.h"

HudPreview::HudPreview(std::string mode) : Node("HudPreview"), mode_(std::move(mode)) { set_process(true); }

void HudPreview::on_ready() {
    day_ = add_child(std::make_unique<DirectorDayPreview>(1));
    if (Hud* hud = day_->get_hud()) hud->set_mode(mode_, mode_ == "daily");
}

void HudPreview::on_process(double delta) {
    clock_ += delta;
    RunState* run = get_tree()->get_app_object<RunState>("Run");
    DayDirector* director = day_ ? day_->get_director() : nullptr;
    // The clock has already advanced, so steps missed while waiting run together later.
    if (!run || !director) return;
    // Each step once, at its time.
    static constexpr double AT[] = {0.6, 0.9, 1.2, 1.3, 3.2};
    // A loop, not a single test: a frame that jumps from 0.5 to 1.25 s runs the first three steps
    // in order.
    while (step_ < 5 && clock_ >= AT[step_]) {
        switch (step_) {
            case 0:
                for (int i = 0; i < 12; ++i) {
                    HitResult hit;
                    hit.outcome = i < 7 ? HitOutcome::Clean : HitOutcome::Cut;
                    hit.points = 5;
                    hit.kind = "nettle";
                    run->add_cut(hit);
                }
                break;
            case 1:
                run->apply_find("soda");
                run->apply_find("tar");
                break;
            case 2:
                run->give_stick("wooden_sword", "found");
                break;
            case 3:
                director->say("find_stick", true);
                break;
            case 4:
                if (Hud* hud = day_->get_hud()) hud->flash_burn();
                run->add_burn();
                break;
        }
        ++step_;
    }
}
