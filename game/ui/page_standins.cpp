// page_standins.cpp: the stand-ins of page_standins.h.
#include "game/ui/page_standins.h"

#include <algorithm>

#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"

FaceStandin::FaceStandin() : Control("Face") {
    set_mouse_filter(MouseFilter::Ignore);
    set_clip_contents(true);
}

// Draws in the largest centred square and scales everything from its side: a 200 by 120 control
// gives side 120 at (40, 0). An empty control draws nothing.
void FaceStandin::on_draw(Canvas& c) {
    const glm::vec2 size = get_size();
    const float side = std::min(size.x, size.y);
    if (side <= 0.0f) return;
    const glm::vec2 at = (size - glm::vec2(side)) * 0.5f;
    c.draw_rect({at, {side, side}}, {0.56f, 0.8f, 0.95f, 1.0f});
    c.draw_circle(at + glm::vec2(side * 0.5f), side * 0.36f, {0.96f, 0.78f, 0.62f, 1.0f});
    if (zelenka) {
        // Up to three burns show 3 dabs, four show 5, five show 7, and six or more stay at 9.
        const int dabs = std::clamp(2 * burns_ - 3, 3, 9);
        for (int i = 0; i < dabs; ++i)
            c.draw_circle(at + side * glm::vec2(0.3f + 0.05f * static_cast<float>(i), 0.6f - 0.03f * static_cast<float>(i % 3)),
                          side * 0.04f, {0.1f, 0.62f, 0.32f, 0.78f});
    }
    // The frame goes last so that it covers the edge of the sky square; its width never drops
    // under 3 units.
    c.draw_rect({at, {side, side}}, UiKit::INK, false, std::max(3.0f, 0.032f * side));
}

SettingsStandin::SettingsStandin() : Control("Settings") {}

// The tab number is ignored, as there is a single page.
void SettingsStandin::open(int) {
    show();
    UiKit::fade_in(this);
}

void SettingsStandin::on_enter_tree() {
    // Entering the tree again must not add a second head and button.
    if (built_) return;
    built_ = true;
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    UiKit::backdrop(this, {0.12f, 0.1f, 0.16f, 0.97f});
    VBoxContainer* col = UiKit::column(this, 56, 26);
    col->add_child(UiKit::spacer());
    auto* head = col->add_child(UiKit::outlined("Настройки", UiKit::HEAD_PX, UiKit::PAPER));
    head->set_horizontal_alignment(HAlign::Center);
    TapButton* back_button = col->add_child(UiKit::button("Назад", UiKit::PAPER, 52, 140));
    back_button->tapped.connect(this, [this] { back(); });
    col->add_child(UiKit::spacer());
}

// Does nothing with either argument.
void apply_all_standin(RunState*, VoiceDirector*) {}

bool share_standin() { return true; }
