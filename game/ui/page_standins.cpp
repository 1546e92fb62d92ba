// page_standins.cpp: the stand-ins of page_standins.h.
#include "game/ui/page_standins.h"

#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"

SettingsStandin::SettingsStandin() : Control("Settings") {}

void SettingsStandin::open(int) {
    show();
    UiKit::fade_in(this);
}

void SettingsStandin::on_enter_tree() {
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

void apply_all_standin(RunState*, VoiceDirector*) {}

bool share_standin() { return true; }
