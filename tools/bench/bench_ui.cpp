// The interface layer on a page of 200 controls (labels with Russian text, buttons, panels in
// boxes): the CPU time of one frame's layout and drawing, and the batches (draw calls) the
// frame needs. "steady" redraws nothing that did not change; "all_dirty" redraws every control.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"

namespace {

// Times UiRoot::build_draw_list() on a grid of 50 cards. frame() makes a fresh Page for each call,
// builds the list once untimed and then again in the loop, with or without marking the controls
// for redraw first. The font comes from the res directory beside the executable, so the working
// directory does not matter.
std::string res_root() {
    std::error_code ec;
    return (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "res").string();
}

struct Page {
    SceneTree tree;
    UiRoot* ui = nullptr;
    // Plain pointers to nodes of the tree above, for use only while the Page lives.
    std::vector<Control*> controls;

    Page() {
        // A Page is made for every call of frame(); the check keeps the font from being loaded
        // again each time.
        if (!Theme::get_default().default_font) Theme::set_default_font(Font::load(res_root() + "/fonts/game.ttf"));
        ui = tree.add_app_object(std::make_unique<UiRoot>());
        ui->set_window_size({1080, 1920});
        auto* grid = tree.get_root()->make_child<GridContainer>();
        grid->set_columns(4);
        grid->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 20);
        for (int i = 0; i < 50; ++i) {
            auto* panel = grid->make_child<PanelContainer>();
            panel->set_h_size_flags(size_flags::expand_fill);
            auto* box = panel->make_child<VBoxContainer>();
            auto* title = box->make_child<Label>("Карточка " + std::to_string(i));
            title->add_theme_constant_override("outline_size", 8);
            auto* text = box->make_child<Label>("Квас из бочки: два ожога прошли.");
            text->set_autowrap(true);
            text->set_max_lines_visible(2);
            text->add_theme_font_size_override("font_size", 30);
            auto* button = box->make_child<Button>("Да");
            // Four entries a card make the 200 controls. The box and the grid are left out, so
            // they are neither marked for redraw nor counted.
            controls.insert(controls.end(), {panel, title, text, button});
        }
    }
};

void frame(benchmark::State& state, bool dirty) {
    Page page;
    size_t batches = 0;
    // The first build has the whole page to lay out and draw; done here, it stays out of the
    // steady timing.
    page.ui->build_draw_list();
    for (auto _ : state) {
        // Marking the controls falls inside the timed loop, so the dirty figure includes it.
        if (dirty)
            for (Control* c : page.controls) c->queue_redraw();
        const CanvasDrawList& list = page.ui->build_draw_list();
        batches = list.batches().size();
        benchmark::DoNotOptimize(list.indices().data());
    }
    state.counters["controls"] = static_cast<double>(page.controls.size());
    state.counters["batches"] = static_cast<double>(batches);
}

void BM_ui_page_steady(benchmark::State& state) { frame(state, false); }
void BM_ui_page_all_dirty(benchmark::State& state) { frame(state, true); }

}  // namespace

BENCHMARK(BM_ui_page_steady);
BENCHMARK(BM_ui_page_all_dirty);
