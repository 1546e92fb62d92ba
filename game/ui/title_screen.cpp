/*
 * Builds the main menu once, when the page first enters the tree, and afterwards only rewrites its
 * texts, visibility, enabled states and tile heights. Building finds the run state and the voice,
 * applies the settings, makes the widgets, and ends in refresh_, which writes to those widgets and
 * so must come last. Menu choices leave as signals; opening the settings and declining to quit are
 * handled here. A new day or a changed setting refreshes the whole page, while a timer refreshes
 * just the two mode tiles, whose texts can hold a countdown.
 */
#include "game/ui/title_screen.h"

#include <array>
#include <span>

#include "engine/core/log.h"
#include "engine/platform/features.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "game/analytics/telemetry.h"
#include "game/meta/daily_board.h"
#include "game/meta/run_state.h"
#include "game/ui/game_settings.h"
#include "game/ui/hero_face.h"
#include "game/ui/page_holder.h"
#include "game/ui/settings_page.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"

namespace {

// Colour without opacity: each use adds its own alpha.
constexpr glm::vec3 TINT{0.05f, 0.03f, 0.08f};
constexpr glm::vec4 TITLE_YELLOW{1.0f, 0.86f, 0.2f, 1.0f};
constexpr glm::vec4 SHED_BROWN{0.62f, 0.44f, 0.28f, 1.0f};
constexpr glm::vec4 ZEN_GREEN{0.74f, 0.86f, 0.6f, 1.0f};
constexpr glm::vec4 DAILY_YELLOW{0.98f, 0.82f, 0.42f, 1.0f};

// The tint's vertical shade: opacity by height share, darkest at the bottom where the buttons sit.
class TitleShade : public Control {
public:
    TitleShade() : Control("Shade") { set_mouse_filter(MouseFilter::Ignore); }

protected:
    void on_draw(Canvas& c) override {
        // Pairs of height share and opacity. On a control 1000 units high the bands are 0 to 260,
        // 260 to 500 and 500 to 1000, with opacity going from 0.5 to 0.06, then 0.1, then 0.62.
        // Neighbouring bands share a stop, so no step shows where they meet. Shares must rise from
        // 0 to 1 to cover the full height.
        static constexpr std::array<std::array<float, 2>, 4> stops{{{0.0f, 0.5f}, {0.26f, 0.06f}, {0.5f, 0.1f}, {1.0f, 0.62f}}};
        const glm::vec2 size = get_size();
        for (size_t i = 0; i + 1 < stops.size(); ++i) {
            const float y0 = stops[i][0] * size.y, y1 = stops[i + 1][0] * size.y;
            const glm::vec4 a(TINT, stops[i][1]), b(TINT, stops[i + 1][1]);
            const std::array<glm::vec2, 4> quad{glm::vec2(0, y0), glm::vec2(size.x, y0), glm::vec2(size.x, y1),
                                                glm::vec2(0, y1)};
            // In the order of the corners above: two for the top edge, two for the bottom, so the
            // blend runs vertically.
            const std::array<glm::vec4, 4> colors{a, a, b, b};
            c.draw_colored_polygon(quad, colors);
        }
    }
};

// Returns its argument, so a label can be centred in the same expression that adds it.
Label* centred(Label* l) {
    l->set_horizontal_alignment(HAlign::Center);
    return l;
}

HBoxContainer* row_of(VBoxContainer* parent, float gap) {
    auto* row = parent->make_child<HBoxContainer>();
    row->add_theme_constant_override("separation", gap);
    row->set_mouse_filter(MouseFilter::Ignore);
    return row;
}

}  // namespace

const Dict& TitleScreen::TITLE() {
    // Made on the first call, so it does not depend on the initialisation order of statics in
    // other source files.
    static const Dict entry = {{"text", "Бурьянобой"}, {"bleep", "Бурьяногон"}};
    return entry;
}

TitleScreen::TitleScreen() : Control("TitleScreen") {
    set_process_mode(ProcessMode::Always);
    set_mouse_filter(MouseFilter::Ignore);
}

// ---- Settings --------------------------------------------------------------------------------

Dict TitleScreen::setting_(std::string_view key) const {
    // A run state's answer is final; the defaults are searched only when there is none. An unknown
    // key then gives an empty Dict, so the getters below test the type before they read.
    if (run) return run->setting(key);
    for (const auto& [name, value] : RunState::setting_defaults())
        if (name == key) return value;
    return Dict();
}

// A value of another type, such as the number 1, reads as false: the type test stops the
// expression before get.
bool TitleScreen::bleep() const { return setting_("bleep").is_boolean() && setting_("bleep").get<bool>(); }
bool TitleScreen::sound() const { return setting_("sound").is_boolean() && setting_("sound").get<bool>(); }
bool TitleScreen::lean() const { return setting_("lean").is_boolean() && setting_("lean").get<bool>(); }
bool TitleScreen::debug() const { return setting_("debug").is_boolean() && setting_("debug").get<bool>(); }
int TitleScreen::quality() const {
    const Dict q = setting_("quality");
    return q.is_number() ? q.get<int>() : 1;
}
// This switch is kept by Telemetry, not among the settings, and its changes go out through
// share_changed alone.
bool TitleScreen::share() const { return Telemetry::shared(); }

// ---- Operations ------------------------------------------------------------------------------

void TitleScreen::set_day(int day) {
    day_ = day;
    // refresh_ writes to widgets without null checks, so before the build the day is only stored;
    // build_ picks it up in its closing refresh.
    if (built_) refresh_();
}

void TitleScreen::open_settings() {
    if (settings_) settings_->open(0);
}

void TitleScreen::ask_quit() {
    // A browser page cannot quit its tab: the question is never asked there.
    if (!quit_ || Features::has("web")) return;
    quit_->show();
    // Both buttons remember their last accepted tap. Without the reset, a question reopened within
    // 250 ms of "stay" would ignore the first answer.
    quit_stay_->reset_debounce();
    quit_yes_->reset_debounce();
    UiKit::fade_in(quit_, 0.15f);
}

void TitleScreen::close_quit() {
    if (quit_) quit_->hide();
}

// False before the build too, when there is no quit layer yet.
bool TitleScreen::is_asking_quit() const { return quit_ && quit_->is_visible(); }

std::string TitleScreen::get_title_text() const { return title_ ? title_->get_text() : std::string(); }
std::string TitleScreen::get_zen_subtitle() const { return zen_sub_ ? zen_sub_->get_text() : std::string(); }
std::string TitleScreen::get_daily_subtitle() const { return daily_sub_ ? daily_sub_->get_text() : std::string(); }

// ---- Building --------------------------------------------------------------------------------

void TitleScreen::on_enter_tree() {
    // A page taken out of the tree and put back keeps its children; a second build would double
    // them.
    if (built_) return;
    build_();
}

void TitleScreen::build_() {
    built_ = true;
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // Pointers set by the creator before the page enters the tree win; the lookup fills only
    // missing ones. The run may still be null afterwards, so later code keeps checking it.
    if (!run) run = UiKit::find_run(this);
    if (!voice) voice = UiKit::find_voice(this);
    GameSettings::apply_all(run, voice);
    build_content_();

    auto settings = std::make_unique<SettingsPage>();
    // Handed over before add_child, so the settings page already has both when it enters the tree.
    settings->run = run;
    settings->voice = voice;
    // Ownership moves to the tree here; settings_ only borrows the page, as the other widget
    // members do theirs.
    settings_ = add_child(std::move(settings));
    settings_->hide();
    settings_->changed.connect(this, [this](const std::string& key, const Dict& value) { on_setting_changed_(key, value); });
    settings_->share_changed.connect(this, [this](bool on) { share_changed.emit(on); });

    build_quit_();
    refresh_();
    set_process(true);
}

void TitleScreen::build_content_() {
    auto* tint = make_child<ColorRect>(glm::vec4(TINT, 0.16f));
    tint->set_name("Tint");
    tint->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    tint->set_mouse_filter(MouseFilter::Ignore);
    make_child<TitleShade>()->set_anchors_and_offsets_preset(LayoutPreset::FullRect);

    // The column is split in two: title, subtitle and face go to the first side, the buttons and
    // the age note to the second.
    VBoxContainer* col = UiKit::column(this, 56, 24);
    UiKit::holder_of(col)->max_width = 2000.0f;
    col->add_child(UiKit::spacer(30, false));
    const auto [first, second] = UiKit::split(col, 60);
    col->add_child(UiKit::spacer(30, false));

    // Each side centres its content in the height it gets (spacers would cost two gaps each).
    first->set_alignment(BoxAlignment::Center);
    second->set_alignment(BoxAlignment::Center);
    // Left empty because the wording depends on the bleep setting; refresh_ fills it in.
    title_ = centred(first->add_child(UiKit::outlined("", UiKit::TITLE_PX, TITLE_YELLOW)));
    title_->set_name("Title");
    title_->set_autowrap(true);
    auto* sub = centred(first->add_child(UiKit::outlined("Лето 1985 года. Палка, крапива и Серёга.", UiKit::BODY_PX)));
    sub->set_autowrap(true);
    auto face = std::make_unique<HeroFace>();
    face->set_custom_minimum_size({460, 460});
    face->set_h_size_flags(size_flags::shrink_center);
    face->set_v_size_flags(size_flags::expand_fill);
    face->set_base("grin");
    face_ = first->add_child(std::move(face));

    // refresh_ supplies the text and hides the button when there is no run to resume.
    resume_ = second->add_child(UiKit::button("", UiKit::GREEN, 60, 170));
    resume_->set_name("Resume");
    resume_->tapped.connect(this, [this] { resume_pressed.emit(); });

    HBoxContainer* play_row = row_of(second, 20);
    play_ = play_row->add_child(UiKit::button("Играть", UiKit::ACCENT, 76, 210));
    play_->set_name("Play");
    play_->set_h_size_flags(size_flags::expand_fill);
    play_->set_stretch_ratio(1.7f);
    play_->tapped.connect(this, [this] { start_pressed.emit(); });
    shed_ = play_row->add_child(UiKit::button("Сарай и карманы", SHED_BROWN, 46, 210));
    shed_->set_name("Shed");
    shed_->set_h_size_flags(size_flags::expand_fill);
    shed_->tapped.connect(this, [this] { shed_pressed.emit(); });

    HBoxContainer* mode_row = row_of(second, 20);
    zen_ = mode_row->add_child(make_mode_button_("Дзен на пустыре", ZEN_GREEN, &zen_sub_, &zen_box_));
    zen_->set_name("Zen");
    zen_->tapped.connect(this, [this] { zen_pressed.emit(); });
    daily_ = mode_row->add_child(make_mode_button_("Участок дня", DAILY_YELLOW, &daily_sub_, &daily_box_));
    daily_->set_name("Daily");
    daily_->tapped.connect(this, [this] { daily_pressed.emit(); });

    settings_button_ = second->add_child(UiKit::button("Настройки", UiKit::PAPER, 50, 140));
    settings_button_->set_name("SettingsButton");
    settings_button_->tapped.connect(this, [this] { open_settings(); });
    auto* note = centred(second->add_child(
        UiKit::outlined("18+. В игре ругаются. Мат можно запикать в настройках.", UiKit::SMALL_PX)));
    note->set_autowrap(true);
}

std::unique_ptr<TapButton> TitleScreen::make_mode_button_(const char* head, glm::vec4 color, Label** sub,
                                                          Control** box) {
    // The button's own text stays empty, since its two lines are labels in a child column. The
    // heading is fixed; the lower label and the column go back through `sub` and `box`, so that
    // later refreshes can rewrite the one and dim and measure the other. The returned pointer owns
    // the button until the caller adds it to a row.
    std::unique_ptr<TapButton> b = UiKit::button("", color, 46, MODE_H);
    b->set_h_size_flags(size_flags::expand_fill);
    b->set_clip_contents(true);
    auto* content = b->make_child<VBoxContainer>();
    content->set_name("Box");
    content->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    content->set_offset(Side::Left, 14);
    content->set_offset(Side::Right, -14);
    // refresh_modes_ counts this pad twice in a tile's height, so the top and bottom offsets must
    // stay equal to MODE_PAD.
    content->set_offset(Side::Top, MODE_PAD);
    content->set_offset(Side::Bottom, -MODE_PAD);
    content->set_alignment(BoxAlignment::Center);
    // Read back by name when the tile is measured, so a new gap needs no change there.
    content->add_theme_constant_override("separation", 2);
    // The column covers the tile, so it must let presses through to the button under it.
    content->set_mouse_filter(MouseFilter::Ignore);
    centred(content->add_child(UiKit::label(head, 46)));
    glm::vec4 faded = UiKit::INK;
    faded.a = 0.78f;
    *sub = centred(content->add_child(UiKit::label("", UiKit::MIN_PX, faded)));
    *box = content;
    return b;
}

void TitleScreen::build_quit_() {
    auto* quit = make_child<Control>("Quit");
    quit->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // While the question is up, this layer keeps presses from reaching the menu behind it.
    quit->set_mouse_filter(MouseFilter::Stop);
    UiKit::backdrop(quit, {0.05f, 0.04f, 0.08f, 0.94f});
    VBoxContainer* col = UiKit::column(quit, 56, 30);
    UiKit::holder_of(col)->max_width = 1100.0f;
    col->add_child(UiKit::spacer());
    auto* question = centred(col->add_child(UiKit::outlined("Выйти из игры?", UiKit::HEAD_PX + 8, UiKit::PAPER)));
    question->set_autowrap(true);
    quit_stay_ = col->add_child(UiKit::button("Нет, остаться", UiKit::ACCENT, 60, 170));
    quit_stay_->tapped.connect(this, [this] { close_quit(); });
    quit_yes_ = col->add_child(UiKit::button("Да, выйти", UiKit::PAPER_DARK, 52, 140));
    quit_yes_->tapped.connect(this, [this] {
        // Closed before the signal goes out, so listeners already find is_asking_quit() false.
        close_quit();
        quit_confirmed.emit();
    });
    col->add_child(UiKit::spacer());
    quit->hide();
    quit_ = quit;
}

// ---- Refresh ---------------------------------------------------------------------------------

void TitleScreen::refresh_() {
    refresh_modes_();
    title_->set_text(UiKit::pick(TITLE(), bleep()));
    // First choice of Play's label; the last line of this method may replace it. With day 3
    // offered and day 3 resumable, Play ends as "Заново", since it would start that day over. With
    // day 4 offered and day 3 resumable, it keeps "Играть" and day 4.
    play_->set_text(day_ <= 0 ? std::string("Играть") : str_printf("Играть\nДень %d", day_));
    const bool resumable = run && run->can_resume();
    resume_->set_visible(resumable);
    // Past this point `run` is known to be set, which the calls below rely on.
    if (!resumable) return;
    // The stretch is counted from 0 and shown from 1: stretch 0 reads "участок 1".
    resume_->set_text(str_printf("Продолжить день %d, участок %d", run->resume_day_index(), run->resume_stretch() + 1));
    resume_->reset_debounce();
    if (day_ == run->resume_day_index()) play_->set_text(str_printf("Заново\nДень %d", day_));
}

void TitleScreen::refresh_modes_() {
    // Texts come first, because the heights below are measured from them.
    set_mode_texts_();
    // A tile grows to its lines (the daily's score and timer wrap to four on a phone held
    // upright) with a pad at the top and bottom, so no line sits on the tile's rim.
    for (Control* box : {zen_box_, daily_box_}) {
        // make_mode_button_ puts the box directly inside its button, so the parent is the tile to
        // resize.
        auto* tile = dynamic_cast<TapButton*>(box->get_parent());
        if (!tile) continue;
        // Measured at the box's width: a label's cached least size may predate its width.
        const float width = box->get_size().x;
        // Nothing can be wrapped at no width. The tile keeps its present height until a later
        // refresh finds the box laid out.
        if (width <= 0.0f) continue;
        float need = 2.0f * MODE_PAD;
        int lines = 0;
        for (int i = 0; i < box->get_child_count(); ++i)
            if (const auto* l = dynamic_cast<const Label*>(box->get_child(i)); l && l->is_visible()) {
                need += l->get_text_height_at(width);
                ++lines;
            }
        // Gaps number one less than lines, and the max keeps an empty box from counting minus one.
        // Lines of 60 and 120 units with a gap of 2 need 28 + 180 + 2 = 210, so the tile grows
        // past MODE_H; lines of 60 and 40 need 130, and it stays at 196.
        need += box->get_theme_constant("separation") * static_cast<float>(std::max(0, lines - 1));
        tile->set_custom_minimum_size({0.0f, std::max(MODE_H, std::ceil(need))});
    }
}

void TitleScreen::set_mode_texts_() {
    // Without a run state both modes count as locked.
    const bool open = run && run->modes_open();
    zen_->set_disabled(!open);
    daily_->set_disabled(!open);
    for (Control* box : {zen_box_, daily_box_}) {
        glm::vec4 m = box->get_modulate();
        // Only the alpha changes, so any colour in the box's modulation is kept.
        m.a = open ? 1.0f : 0.55f;
        box->set_modulate(m);
    }
    if (!open) {
        zen_sub_->set_text(LOCKED_HINT);
        daily_sub_->set_text(LOCKED_HINT);
        return;
    }
    // `open` can be true only with a run state, so `run` needs no further check from here on.
    zen_sub_->set_text(run->zen_cuts_total > 0 ? str_printf("Срезано: %d", run->zen_cuts_total)
                                               : std::string("Трава, ветер и тишина."));
    // One key serves both lookups, so the played check and the score concern the same day even if
    // midnight passes between them.
    const std::string today = run->today_key();
    if (!run->daily_played(today)) {
        daily_sub_->set_text("Одна попытка в зачёт.");
        return;
    }
    // The temporary string behind c_str() lives until the end of this statement, long enough for
    // the formatting.
    daily_sub_->set_text(str_printf("Сегодня: %d\nНовый через %s", run->daily_result(today).score,
                                    DailyBoard::clock(run->seconds_to_next_daily()).c_str()));
}

void TitleScreen::on_process(double delta) {
    // The countdown stands still while the page is hidden and goes on from where it stopped.
    if (!run || !is_visible_in_tree()) return;
    mode_left_ -= delta;
    if (mode_left_ > 0.0) return;
    // Set afresh rather than added to, so a 2 s frame causes one refresh, not four.
    mode_left_ = MODE_REFRESH_SEC;
    refresh_modes_();
}

void TitleScreen::on_setting_changed_(const std::string& key, const Dict& value) {
    // The page is redone before any signal, so listeners find the title already in its new
    // wording. refresh_ reads the setting from `run`, not from `value`. The general signal
    // follows, then the one for this key, if it has one.
    refresh_();
    setting_changed.emit(key, value);
    // Booleans pass as they are, numbers count as on unless zero, and other types are off. Quality
    // alone keeps its number: 2 goes out as 2, while a plain true goes out as 1.
    const bool on = value.is_boolean() ? value.get<bool>() : (value.is_number() && value.get<double>() != 0.0);
    if (key == "bleep") bleep_changed.emit(on);
    else if (key == "sound") sound_changed.emit(on);
    else if (key == "quality") quality_changed.emit(value.is_number() ? value.get<int>() : (on ? 1 : 0));
    else if (key == "lean") lean_changed.emit(on);
    else if (key == "debug") debug_changed.emit(on);
}
