/*
 * Builds the pause page once, hidden, and then switches it between a menu and a leave-home
 * warning. Opening stores the play mode, which decides the text of the warning. Leaving the page
 * goes through hiding first and a signal second, so listeners find it already closed and a
 * repeated tap is dropped by the visibility check. The settings page is a child laid over the menu
 * and gets the first claim on a back step.
 */
#include "game/ui/pause_panel.h"

#include "engine/core/log.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "game/meta/run_state.h"
#include "game/ui/page_holder.h"
#include "game/ui/settings_page.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"

PausePanel::PausePanel() : Control("PausePanel") {
    set_process_mode(ProcessMode::Always);
    set_mouse_filter(MouseFilter::Ignore);
}

// Picks the text by mode first and by run state second, and copes with a missing run. Any mode
// other than zen and daily is treated as a story day.
std::string PausePanel::loss_text() const {
    if (mode_ == RunState::MODE_ZEN) return "Всё, что ты срезал на пустыре, уже посчитано. Можно идти спокойно.";
    if (mode_ == RunState::MODE_DAILY) {
        if (run && run->daily_counted)
            return str_printf(
                "Попытка засчитается такой, какая она сейчас: %d очков. Сегодня в зачёт её уже не переиграть.",
                run->score);
        return "Это тренировка, она ни на что не влияет.";
    }
    // The stretch is shown one higher than resume_stretch() returns: 2 reads as stretch 3. Without
    // a run or a resumable day the harsher text below is used, with day 1 standing in for a
    // missing run.
    if (run && run->can_resume())
        return str_printf(
            "День %d подождёт: на титуле будет «Продолжить день», с начала участка %d. Что набрано на этом участке, "
            "пропадёт, всё до него сохранено.",
            run->day_index, run->resume_stretch() + 1);
    return str_printf(
        "День %d не засчитается: очки за него в рекорды не пойдут, и завтра снова будет этот же день. Опыт, копейки "
        "и звёзды за пройденные участки останутся.",
        run ? run->day_index : 1);
}

// Both flags count: after going home the page is hidden while the warning keeps its own visible
// flag until the next open().
bool PausePanel::is_asking() const { return is_visible() && warning_ && warning_->is_visible(); }
std::string PausePanel::get_head_text() const { return head_ ? head_->get_text() : std::string(); }
std::string PausePanel::get_warning_text() const { return warning_text_ ? warning_text_->get_text() : std::string(); }

void PausePanel::on_enter_tree() {
    if (built_) return;
    build_();
}

void PausePanel::build_() {
    built_ = true;
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // Pointers set by the owner win; the lookup through the tree fills in only what was left null.
    if (!run) run = UiKit::find_run(this);
    if (!voice) voice = UiKit::find_voice(this);

    UiKit::backdrop(this, {0.08f, 0.07f, 0.1f, 0.9f});
    VBoxContainer* col = UiKit::column(this, 56, 26);
    UiKit::holder_of(col)->max_width = 1100.0f;
    col->add_child(UiKit::spacer());
    head_ = col->add_child(UiKit::outlined("Пауза", UiKit::HEAD_PX + 12, UiKit::PAPER));
    head_->set_horizontal_alignment(HAlign::Center);

    auto box = [col](const char* name) {
        auto* b = col->make_child<VBoxContainer>();
        b->set_name(name);
        b->add_theme_constant_override("separation", 26);
        b->set_mouse_filter(MouseFilter::Ignore);
        return b;
    };
    menu_ = box("Menu");
    play_on_ = menu_->add_child(UiKit::button("Играть дальше", UiKit::ACCENT, 60, 170));
    play_on_->tapped.connect(this, [this] { resume(); });
    settings_button_ = menu_->add_child(UiKit::button("Настройки", UiKit::PAPER, 52, 140));
    // settings_ is still null when this handler is connected, and is read at the time of the tap.
    settings_button_->tapped.connect(this, [this] {
        if (settings_) settings_->open(0);
    });
    home_ = menu_->add_child(UiKit::button("Домой", UiKit::PAPER_DARK, 52, 140));
    home_->tapped.connect(this, [this] { show_warning_(true); });

    warning_ = box("Warning");
    auto* card = warning_->make_child<PanelContainer>();
    card->add_theme_stylebox_override("panel", UiKit::box(UiKit::PAPER, 30, 6, 34));
    card->set_mouse_filter(MouseFilter::Ignore);
    warning_text_ = card->add_child(UiKit::label("", 48));
    stay_ = warning_->add_child(UiKit::button("Нет, играть дальше", UiKit::ACCENT, 56, 160));
    stay_->tapped.connect(this, [this] { resume(); });
    go_home_ = warning_->add_child(UiKit::button("Да, домой", UiKit::PAPER_DARK, 52, 140));
    go_home_->tapped.connect(this, [this] {
        // hide() below makes a second tap stop here, so home_pressed goes out once per opening.
        if (!is_visible()) return;
        hide();
        home_pressed.emit();
    });
    col->add_child(UiKit::spacer());

    auto settings = std::make_unique<SettingsPage>();
    // Both pointers are handed over before add_child(), so they are in place when the settings
    // page enters the tree. Being added last also puts it above the menu.
    settings->run = run;
    settings->voice = voice;
    settings_ = add_child(std::move(settings));
    settings_->hide();

    show_warning_(false);
    hide();
}

// The one place that swaps menu and warning, so the two are never shown together. It uses widgets
// from build_() unchecked and must not run before it.
void PausePanel::show_warning_(bool on) {
    menu_->set_visible(!on);
    warning_->set_visible(on);
    head_->set_text(on ? "Уйти домой?" : "Пауза");
    // Worked out anew at each switch, since the score and the resume point change during play.
    warning_text_->set_text(loss_text());
    go_home_->reset_debounce();
    stay_->reset_debounce();
    if (on) UiKit::pop(warning_, 1.06f, 0.25f);
}

void PausePanel::open(const std::string& play_mode) {
    // Lets open() work even if the page hasn't entered the tree yet.
    if (!built_) build_();
    // The mode must be stored before show_warning_(), which calls loss_text() and reads it.
    mode_ = play_mode;
    show_warning_(false);
    for (TapButton* b : {play_on_, settings_button_, home_, stay_, go_home_}) b->reset_debounce();
    show();
    UiKit::fade_in(this, 0.15f);
}

void PausePanel::resume() {
    if (!is_visible()) return;
    hide();
    // Closed before the signal, so the next opening doesn't start with the settings on top.
    if (settings_) settings_->close();
    resumed.emit();
}

void PausePanel::back() {
    if (!is_visible()) return;
    // Goes from the topmost layer down: settings, then warning, then the page itself. Each call
    // takes a single step.
    if (settings_ && settings_->is_visible()) settings_->back();
    else if (is_asking()) show_warning_(false);
    else resume();
}
