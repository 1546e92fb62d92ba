/*
 * Builds one page that shows the interface kit's widgets with fixed sample values.
 * make_widget_gallery fills a backdrop on layer 1 with two blocks: texts, buttons and tabs in one,
 * star rows and the icon grid in the other. The stage node it returns adds the charge rings and
 * the swipe trail on a second layer in on_ready; on_process places them once a UiRoot is found,
 * because their positions depend on the view size. The caller owns the stage, which holds the rest
 * as children.
 */
#include "game/ui/widget_gallery.h"

#include <cmath>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "game/ui/charge_ring.h"
#include "game/ui/find_art.h"
#include "game/ui/star_row.h"
#include "game/ui/swipe_line.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"

namespace {

// The find icons in a grid, each over its name.
class FindShelf : public Control {
public:
    // Height of one grid row. The disc around an icon spans 2 to 90 and the name box 94 to 130, so
    // both fit in 136; a change here means checking the offsets in on_draw.
    static constexpr float ROW_H = 136.0f;
    FindShelf() : Control("FindShelf") {
        set_mouse_filter(MouseFilter::Ignore);
        set_custom_minimum_size({0, 2 * ROW_H});
    }

protected:
    void on_draw(Canvas& c) override {
        static const char* kinds[] = {"tar", "soda", "kvass", "apple", "plantain", "water", "coin", "stick:none"};
        Font* font = get_theme_font();
        const float cell = get_size().x / 4.0f;
        for (int i = 0; i < 8; ++i) {
            // The column is i % 4 and the row i / 4. With a width of 400 a cell is 100 wide, so
            // index 5 is centred at x 150 and y 136 + 46 = 182.
            const glm::vec2 centre(cell * (static_cast<float>(i % 4) + 0.5f), ROW_H * static_cast<float>(i / 4) + 46.0f);
            c.draw_circle(centre, 44, {1, 1, 1, 0.5f});
            FindArt::draw(c, kinds[i], centre, 40);
            auto name = FindArt::NAMES.find(kinds[i]);
            if (font)
                c.draw_string_in_rect(font, {{centre.x - cell * 0.5f, centre.y + 48}, {cell, 36}},
                                      name != FindArt::NAMES.end() ? name->second : "?", 24, HAlign::Center,
                                      UiKit::INK);
        }
    }
};

// Puts the rings and the trail where the page can show them once the view is known.
class GalleryStage : public Node {
public:
    GalleryStage() : Node("WidgetGallery") {}

protected:
    void on_ready() override {
        // Layer 2 lies over the page's layer 1. The marks are only created here; on_process starts
        // them.
        auto* top = make_child<CanvasLayer>("Marks", 2);
        charging_ = top->make_child<ChargeRing>();
        ready_ = top->make_child<ChargeRing>();
        trail_ = top->make_child<SwipeLine>();
        set_process(true);
    }
    void on_process(double) override {
        // Placement happens once: a later change of view size does not move the marks.
        if (placed_) return;
        const UiRoot* ui = get_tree()->get_app_object<UiRoot>(UiRoot::app_name);
        if (!ui) return;
        placed_ = true;
        const glm::vec2 view = ui->get_view_size();
        auto win = [ui](glm::vec2 v) { return ui->view_to_window(v); };
        charging_->begin(win({view.x * 0.16f, view.y * 0.8f}));
        charging_->ratio = 0.62f;
        ready_->begin(win({view.x * 0.76f, view.y * 0.8f}));
        ready_->charged();
        // A swipe sweeping down across the middle.
        const glm::vec2 from(view.x * 0.3f, view.y * 0.62f);
        trail_->begin(win(from));
        for (int i = 1; i <= 16; ++i) {
            const float t = static_cast<float>(i) / 16.0f;
            // t runs from 1/16 to 1. The sine first lifts the trail a little, to about 0.59 of the
            // view height at t = 0.25, then lets it fall to about 0.835 at t = 1, where x has
            // reached 0.7 of the width.
            trail_->add(win(from + glm::vec2(view.x * 0.4f * t, view.y * (0.22f * t - 0.12f * std::sin(t * 3.1f)))));
        }
    }

private:
    // Owned by the Marks layer; null until on_ready has run.
    ChargeRing* charging_ = nullptr;
    ChargeRing* ready_ = nullptr;
    SwipeLine* trail_ = nullptr;
    bool placed_ = false;
};

}  // namespace

std::unique_ptr<Node> make_widget_gallery() {
    auto stage = std::make_unique<GalleryStage>();
    auto* layer = stage->make_child<CanvasLayer>("Page", 1);
    auto* page = layer->make_child<Control>("Backdrop");
    page->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    page->set_mouse_filter(MouseFilter::Ignore);
    UiKit::backdrop(page, UiKit::PAPER_DARK);

    VBoxContainer* col = UiKit::column(page);
    // Stacked on a portrait view, side by side on a wide one.
    const auto [left, right] = UiKit::split(col, 48, 1.5f);
    left->add_child(UiKit::outlined("Набор", UiKit::HEAD_PX));
    left->add_child(UiKit::label("Крапива по пояс, лопух с тарелку."));
    const std::pair<const char*, glm::vec4> paints[] = {{"Пошли!", UiKit::ACCENT}, {"Спать", UiKit::GREEN},
                                                        {"Уйти", UiKit::PAPER},    {"Домой", UiKit::PAPER_DARK},
                                                        {"Нельзя", UiKit::ACCENT}};
    HBoxContainer* buttons = nullptr;
    for (size_t i = 0; i < std::size(paints); ++i) {
        // A new row starts at 0 and 3, so the five buttons stand as three and two.
        if (i % 3 == 0) {
            buttons = left->make_child<HBoxContainer>();
            buttons->add_theme_constant_override("separation", 18);
        }
        TapButton* b = buttons->add_child(UiKit::button(paints[i].first, paints[i].second, 44, 100));
        b->set_h_size_flags(size_flags::expand_fill);
        b->set_disabled(i == std::size(paints) - 1);
    }
    auto* tabs = left->add_child(UiKit::tabs({"Палки", "Лавка", "Навыки"}, [](int) {}));
    UiKit::pick_tab(tabs, 1);

    // Each pair feeds both the label and set_stars: a full row, a partial one, an empty one and a
    // longer one.
    const int rows[][2] = {{3, 3}, {2, 3}, {0, 3}, {4, 5}};
    for (const auto& r : rows) {
        auto* line = right->make_child<HBoxContainer>();
        line->add_child(UiKit::label(std::to_string(r[0]) + " из " + std::to_string(r[1]), UiKit::SMALL_PX, UiKit::MUTED))
            ->set_custom_minimum_size({140, 0});
        auto* stars = line->make_child<StarRow>();
        stars->set_custom_minimum_size({0, 64});
        stars->set_stars(r[0], r[1]);
    }
    right->make_child<FindShelf>();
    return stage;
}
