// settings_page.cpp: SettingsPage's row tables, building, tabs, storing and refreshing, and
// its switch mark. The About and licence pages are in settings_about.cpp.
#include "game/ui/settings_page.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "game/analytics/telemetry.h"
#include "game/meta/run_state.h"
#include "game/ui/game_settings.h"
#include "game/ui/page_holder.h"
#include "game/ui/scroll_box.h"
#include "game/ui/setting_bar.h"
#include "game/ui/tap_button.h"
#include "game/ui/title_screen.h"
#include "game/ui/ui_kit.h"

namespace {

using Kind = SettingsPage::RowKind;

// Scales red, green and blue by k and keeps alpha, so a k below 1 darkens: a channel of 0.8 with k
// 0.75 becomes 0.6.
glm::vec4 darker(glm::vec4 c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Blends linearly, alpha included: w 0 gives a, w 1 gives b. Nothing limits w here, so callers
// must pass 0 to 1, as on_draw does after clamping the knob.
glm::vec4 mix(glm::vec4 a, glm::vec4 b, float w) { return a + (b - a) * w; }

// Settings may hold booleans or numbers. Any non-zero number counts as on, and every other type,
// null included, counts as off.
bool is_on(const Dict& v) {
    if (v.is_boolean()) return v.get<bool>();
    return v.is_number() && v.get<double>() != 0.0;
}

// A switch row: one tap button whose caption (the summary) is drawn clear and clipped, with
// the labels and the mark laid over it; it grows to fit them.
class SwitchRow : public TapButton {
public:
    // Points at a child of this row and is set by build_switch_ once that child exists. Until then
    // the row reports the plain ROW_H.
    Control* inner = nullptr;
    glm::vec2 get_minimum_size() const override {
        // The 28 is the sum of the 14-unit top and bottom offsets that build_switch_ gives the
        // inner box, so change them together. Content 140 high asks for a row of 168; content 100
        // high asks for 128 and gets ROW_H, 150.
        const float content = inner ? inner->get_combined_minimum_size().y + 28.0f : 0.0f;
        // Reporting zero width keeps the long hidden caption from widening the grid column; the
        // row gets its width from its expand flag.
        return {0.0f, std::max(SettingsPage::ROW_H, content)};
    }
};

// Returns an owning pointer, so the caller must hand it to add_child and go on with the raw
// pointer that returns.
std::unique_ptr<PanelContainer> card(glm::vec4 bg) {
    auto c = std::make_unique<PanelContainer>();
    c->add_theme_stylebox_override("panel", UiKit::box(bg, 28.0f, 6.0f, 26.0f));
    c->set_mouse_filter(MouseFilter::Ignore);
    return c;
}

// The new column belongs to the parent, and the returned pointer is only for filling it.
VBoxContainer* stack(Control* parent, float gap) {
    auto* v = parent->make_child<VBoxContainer>();
    v->add_theme_constant_override("separation", gap);
    v->set_mouse_filter(MouseFilter::Ignore);
    return v;
}

}  // namespace

// ---- Tables -------------------------------------------------------------------------------

const std::vector<std::string>& SettingsPage::TAB_NAMES() {
    // The number of names sets how many grids build_ makes and where show_tab clamps. The last
    // name also marks the tab that offers the About button.
    static const std::vector<std::string> names = {"Игра", "Звук", "Экран"};
    return names;
}

const std::vector<SettingsPage::RowSpec>& SettingsPage::ROWS() {
    // Within a tab, rows appear in this order. The first value picks the grid and must be a valid
    // index into TAB_NAMES, since build_ doesn't check it. The key links the row to its stored
    // setting, its widget map and its node name. The on and off texts follow the stored value, not
    // the lit state, so "bleep" set to on reads "Запикана". Sliders and the choice row leave those
    // texts at their empty defaults.
    static const std::vector<RowSpec> rows = {
        {0, "shake", Kind::Switch, "Тряска экрана", "Экран вздрагивает от сильных ударов и от камней.", "Есть", "Нет",
         "Тряска экрана: есть", "Тряска экрана: нет"},
        {0, "vibration", Kind::Switch, "Вибрация", "Телефон дрожит в руке на сильных ударах.", "Есть", "Нет",
         "Вибрация: есть", "Вибрация: нет"},
        {0, "no_burns", Kind::Switch, "Без ожогов", "Крапива не жжётся. Для детей и для спокойной игры.", "Да", "Нет",
         "Без ожогов: да", "Без ожогов: нет"},
        {0, "lefty", Kind::Switch, "Левша", "Палка в левой руке, и её значки тоже слева.", "Да", "Нет", "Левша: да",
         "Левша: нет"},
        {0, "lean", Kind::Switch, "Поворот головы наклоном",
         "Наклони телефон, и Серёга посмотрит в ту сторону. На компьютере — A и D или мышь у края.", "Включён",
         "Выключен", "Поворот головы наклоном: включён", "Поворот головы наклоном: выключен"},
        {0, "bleep", Kind::Switch, "Ругань", "Можно заменить мат мягкими словами.", "Запикана", "Как есть",
         "Ругань: запикана", "Ругань: как есть"},
        {1, "sound", Kind::Switch, "Весь звук", "Голоса, звуки и радио разом.", "Есть", "Нет", "Звук: есть",
         "Звук: нет"},
        {1, "vol_sfx", Kind::Slider, "Звуки", "Удары, шаги, двор."},
        {1, "vol_voice", Kind::Slider, "Голоса", "Серёга и все, кого он встретит."},
        {1, "vol_radio", Kind::Slider, "Радио", "Радиоточки и телевизоры на улице."},
        {2, "orient", Kind::Choice, "Экран", "Горизонтально палец реже задевает край."},
        {2, "grass", Kind::Slider, "Трава", "Реже трава — легче слабому телефону."},
        {2, "quality", Kind::Switch, "Картинка", "Попроще — быстрее на слабом телефоне.", "Красивая", "Попроще",
         "Картинка: красивая", "Картинка: попроще"},
        {2, "debug", Kind::Switch, "Счётчики", "Кадры в секунду, сорняки и отрисовки в углу экрана.", "Включены",
         "Выключены", "Счётчики: включены", "Счётчики: выключены"},
        {2, "share", Kind::Switch, "Анонимная статистика",
         "Без имени и без адреса: только как идёт игра. Так мы видим, что чинить.", "Отправляется", "Выключена",
         "Анонимная статистика: отправляется", "Анонимная статистика: выключена"},
    };
    return rows;
}

const SettingsPage::RowSpec* SettingsPage::row_spec(std::string_view key) {
    // A linear search through the static table, so the returned pointer stays valid for the rest
    // of the program.
    for (const RowSpec& r : ROWS())
        if (key == r.key) return &r;
    // An unknown key gives null, which refresh_ takes as a row to skip.
    return nullptr;
}

const std::vector<SettingsPage::ChoiceOption>& SettingsPage::CHOICES() {
    // Option order matters: build_choice_ makes the buttons in this order, and refresh_ pairs
    // button i with entry i.
    static const std::vector<ChoiceOption> options = {{"Горизонтально", RunState::ORIENT_WIDE},
                                                      {"Вертикально", RunState::ORIENT_TALL}};
    return options;
}

const Dict& SettingsPage::TITLE() { return TitleScreen::TITLE(); }

std::string SettingsPage::share_note(std::string_view reason) {
    // Known reasons become a phrase that fits the sentence built below. An unknown reason that
    // isn't empty is shown word for word, so a new one still appears before it has its own text.
    std::string why;
    if (reason == Telemetry::REASON_SCRIPT) why = "игру запустил скрипт";
    else if (reason == Telemetry::REASON_ENV) why = "её выключает переменная QZT_TELEMETRY_OFF";
    else if (reason == Telemetry::REASON_WEBDRIVER) why = "браузером управляет программа";
    else if (reason == Telemetry::REASON_DEBUG) why = "это отладочная сборка";
    else if (reason == Telemetry::REASON_HEADLESS) why = "игра идёт без экрана";
    else if (!reason.empty()) why = std::string(reason);
    // No reason means no note; refresh_ hides the label when it gets the empty string.
    if (why.empty()) return "";
    return "Сейчас ничего не отправляется: " + why + ". Выбор сохранится на потом.";
}

// ---- Switch mark --------------------------------------------------------------------------

SettingsPage::SwitchMark::SwitchMark() : Control("SwitchMark") {
    set_custom_minimum_size({128.0f, 64.0f});
    set_mouse_filter(MouseFilter::Ignore);
}

void SettingsPage::SwitchMark::set_on(bool on) {
    // A negative knob means that no state has been set yet. The mark then has no position to slide
    // from and must jump.
    const bool first = knob_ < 0.0f;
    const float to = on ? 1.0f : 0.0f;
    // Both the state and the knob's resting place must match. In the middle of a slide the knob is
    // still between 0 and 1, so a call with the same state doesn't stop here.
    if (!first && on == on_ && knob_ == to) return;  // a refresh that changes nothing
    on_ = on;
    // A hidden mark jumps too, so a tab opened later shows the settled state instead of a slide
    // nobody saw begin.
    if (first || !is_inside_tree() || !is_visible_in_tree()) {
        set_knob_(to);
        return;
    }
    Tween* t = create_tween();
    // Without a tween the knob still has to reach its end, otherwise the drawing would contradict
    // on_.
    if (!t) {
        set_knob_(to);
        return;
    }
    // The getter reports the live knob position and the setter goes through set_knob_, so each
    // step of the slide also asks for a redraw.
    t->tween_property(
         this, [this] { return knob_; }, [this](float v) { set_knob_(v); }, to, SLIDE_SEC)
        ->set_trans(Trans::Sine)
        ->set_ease(Ease::InOut);
}

// After construction, knob_ is written only here, which ties every move to a redraw.
void SettingsPage::SwitchMark::set_knob_(float t) {
    knob_ = t;
    queue_redraw();
}

void SettingsPage::SwitchMark::on_draw(Canvas& c) {
    const glm::vec2 size = get_size();
    // The radius is half the height, but at most a quarter of the width, so the two end circles
    // never pass each other. At 128 by 64 this gives r 32 and end centres at x 32 and 96.
    const float r = std::min(size.y, size.x * 0.5f) * 0.5f;
    const float mid = size.y * 0.5f;
    const float x0 = r, x1 = size.x - r;
    // Also turns the initial -1 into 0, so a mark drawn before its first set_on looks switched
    // off.
    const float t = std::clamp(knob_, 0.0f, 1.0f);
    // A pill is two end circles joined by a rectangle. Calling it twice with different radii makes
    // an outline and then its filling.
    auto pill = [&](float rad, glm::vec4 col) {
        c.draw_circle({x0, mid}, rad, col);
        c.draw_circle({x1, mid}, rad, col);
        c.draw_rect({{x0, mid - rad}, {x1 - x0, 2.0f * rad}}, col);
    };
    pill(r, UiKit::INK);
    // The radius is 5 smaller than the ink pill below it, which leaves a 5-unit outline. The
    // filling goes from grey to green along with the knob.
    pill(r - 5.0f, mix(glm::vec4(0.62f, 0.62f, 0.6f, 1.0f), UiKit::GREEN, t));
    // The knob's centre runs between the two end centres: with x0 32 and x1 96, a half-finished
    // slide puts it at 64.
    const float kx = x0 + (x1 - x0) * t;
    c.draw_circle({kx, mid}, r - 9.0f, UiKit::INK);
    // The white disc is 6 units smaller than the ink disc beneath, so the knob keeps an ink rim.
    c.draw_circle({kx, mid}, r - 15.0f, UiKit::WHITE);
}

// ---- The page -----------------------------------------------------------------------------

SettingsPage::SettingsPage() : Control("Settings") {
    // The page also opens from the pause page, so its frame work must go on while the game is
    // paused.
    set_process_mode(ProcessMode::Always);
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Ignore);
}

void SettingsPage::on_enter_tree() {
    // The lookups come before building because show_tab below already reads values through run. A
    // pointer set by the creator is kept, and one still missing is looked for again on the next
    // entry.
    if (!run) run = UiKit::find_run(this);
    if (!voice) voice = UiKit::find_voice(this);
    // Entering the tree again must not build a second set of widgets. It also leaves the current
    // tab and the page's visibility as they were.
    if (built_) return;
    built_ = true;
    build_();
    // Fills every row with its current value before the page is hidden; from here on, open()
    // brings it up.
    show_tab(0);
    hide();
}

void SettingsPage::build_() {
    glm::vec4 shade = UiKit::NIGHT;
    shade.a = 0.96f;
    UiKit::backdrop(this, shade);
    VBoxContainer* col = UiKit::column(this);
    col_ = col;
    head_ = col->add_child(UiKit::outlined("Настройки", UiKit::HEAD_PX));
    head_->set_horizontal_alignment(HAlign::Center);

    // The foot stays the page's row of two buttons under the views, also on a wide page, where
    // it fits under the two-column grids.
    body_ = col->make_child<BoxContainer>(true);
    body_->set_name("Body");
    body_->set_v_size_flags(size_flags::expand_fill);
    body_->add_theme_constant_override("separation", 28.0f);
    body_->set_mouse_filter(MouseFilter::Ignore);
    views_ = body_->make_child<VBoxContainer>();
    views_->set_name("Views");
    views_->set_h_size_flags(size_flags::expand_fill);
    views_->set_v_size_flags(size_flags::expand_fill);
    views_->set_mouse_filter(MouseFilter::Ignore);

    settings_view_ = views_->make_child<VBoxContainer>();
    settings_view_->set_name("SettingsView");
    settings_view_->set_v_size_flags(size_flags::expand_fill);
    settings_view_->add_theme_constant_override("separation", 20.0f);
    settings_view_->set_mouse_filter(MouseFilter::Ignore);
    tabs_ = settings_view_->add_child(UiKit::tabs(TAB_NAMES(), [this](int i) { show_tab(i); }));
    rows_scroll_ = settings_view_->make_child<ScrollBox>();
    rows_scroll_->set_v_size_flags(size_flags::expand_fill);
    rows_scroll_->resized.connect(this, [this] { set_grid_columns_(); });
    VBoxContainer* grids = stack(rows_scroll_, 0.0f);
    // All tabs are built at once, one grid each, inside the same scroll box. The loop index is the
    // tab number that the row specs use, so the grids must exist before the rows below are placed.
    for (size_t t = 0; t < TAB_NAMES().size(); ++t) {
        auto* grid = grids->make_child<GridContainer>();
        grid->set_name("Tab" + std::to_string(t));
        grid->add_theme_constant_override("h_separation", 20.0f);
        grid->add_theme_constant_override("v_separation", 16.0f);
        grid->set_mouse_filter(MouseFilter::Ignore);
        grids_.push_back(grid);
    }
    for (const RowSpec& spec : ROWS()) {
        GridContainer* grid = grids_[static_cast<size_t>(spec.tab)];
        if (spec.kind == RowKind::Switch) build_switch_(grid, spec);
        else if (spec.kind == RowKind::Slider) build_slider_(grid, spec);
        else build_choice_(grid, spec);
    }

    build_about_(views_);

    auto* foot = col->make_child<BoxContainer>(false);
    foot_ = foot;
    foot->set_name("Foot");
    foot->add_theme_constant_override("separation", 20.0f);
    foot->set_mouse_filter(MouseFilter::Ignore);
    // Added before the page's own two buttons, so the About buttons come first in the foot.
    build_about_buttons_(foot);
    about_button_ = foot->add_child(UiKit::button("Об игре", UiKit::PAPER, UiKit::BUTTON_PX, 120.0f));
    about_button_->set_h_size_flags(size_flags::expand_fill);
    about_button_->set_stretch_ratio(1.0f);
    about_button_->tapped.connect(this, [this] { open_about(); });
    back_button_ = foot->add_child(UiKit::button("Назад", UiKit::ACCENT, UiKit::BUTTON_PX, 120.0f));
    back_button_->set_h_size_flags(size_flags::expand_fill);
    // When About and Back share the row, the extra width splits 1 to 1.6, so Back gets about 62
    // percent of it.
    back_button_->set_stretch_ratio(1.6f);
    back_button_->tapped.connect(this, [this] { back(); });

    // Without a holder no wide signal is connected, and the column count follows the scroll box's
    // resized signal alone.
    if (PageHolder* holder = UiKit::holder_of(col))
        holder->wide_changed.connect(this, [this](bool) {
            set_grid_columns_();
            fit_short_();
        });
    // Sets the starting column count without waiting for either signal.
    set_grid_columns_();
    show_about_(false);
}

void SettingsPage::build_switch_(GridContainer* grid, const RowSpec& spec) {
    auto made = std::make_unique<SwitchRow>();
    // The raw pointer is taken before the move below empties made.
    SwitchRow* row = made.get();
    grid->add_child(std::move(made));
    row->set_name(std::string("Row_") + spec.key);
    // Only a starting caption; refresh_ replaces it with the summary that matches the value.
    row->set_text(spec.say_on);
    row->set_autowrap(true);
    row->add_theme_font_size_override("font_size", UiKit::SMALL_PX);
    UiKit::paint_button(*row, UiKit::PAPER, 24.0f);
    // The caption stays as the button's text but must not show under the labels. Every button
    // state needs its own override, or the text would appear on hover, press or focus.
    for (const char* name : {"font_color", "font_hover_color", "font_pressed_color", "font_focus_color",
                             "font_disabled_color"})
        row->add_theme_color_override(name, {0.0f, 0.0f, 0.0f, 0.0f});
    row->set_clip_contents(true);
    row->set_h_size_flags(size_flags::expand_fill);
    row->set_default_cursor_shape(CursorShape::PointingHand);

    auto* inner = row->make_child<HBoxContainer>();
    inner->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    inner->set_offset(Side::Left, 28.0f);
    inner->set_offset(Side::Right, -24.0f);
    // The top and bottom offsets are the 28 units that SwitchRow::get_minimum_size adds to the
    // content height.
    inner->set_offset(Side::Top, 14.0f);
    inner->set_offset(Side::Bottom, -14.0f);
    inner->add_theme_constant_override("separation", 16.0f);
    inner->set_mouse_filter(MouseFilter::Ignore);
    row->inner = inner;

    VBoxContainer* left = stack(inner, 4.0f);
    left->set_h_size_flags(size_flags::expand_fill);
    left->set_v_size_flags(size_flags::shrink_center);
    left->add_child(UiKit::label(spec.title, UiKit::BODY_PX, UiKit::INK));
    left->add_child(UiKit::label(spec.explain, UiKit::SMALL_PX, UiKit::MUTED));
    SwitchParts parts;
    parts.row = row;
    // Only the statistics row gets a note label. For all other switches the pointer stays null,
    // and refresh_ tests it for that reason.
    if (std::string_view(spec.key) == "share") {
        parts.note = left->add_child(UiKit::label("", UiKit::SMALL_PX, darker(UiKit::ACCENT, 0.75f)));
        parts.note->set_name("Note");
        parts.note->hide();
    }
    VBoxContainer* right = stack(inner, 6.0f);
    right->set_v_size_flags(size_flags::shrink_center);
    parts.word = right->add_child(UiKit::label("", UiKit::SMALL_PX, UiKit::MUTED));
    // Keeps the state word on one line, so the right column is as wide as the word and the left
    // one takes the rest.
    parts.word->set_autowrap(false);
    parts.word->set_horizontal_alignment(HAlign::Right);
    parts.mark = right->make_child<SwitchMark>();
    parts.mark->set_h_size_flags(size_flags::shrink_end);  // the marks line up at the right edge

    const std::string key = spec.key;
    row->tapped.connect(this, [this, key] { toggle_(key); });
    // The map keeps plain pointers to widgets owned by the tree. refresh_ and the queries reach
    // the row through this entry.
    switches_[key] = parts;
}

void SettingsPage::build_slider_(GridContainer* grid, const RowSpec& spec) {
    PanelContainer* box = grid->add_child(card(UiKit::PAPER));
    box->set_name(std::string("Row_") + spec.key);
    box->set_h_size_flags(size_flags::expand_fill);
    VBoxContainer* v = stack(box, 6.0f);
    auto* top = v->make_child<HBoxContainer>();
    top->set_mouse_filter(MouseFilter::Ignore);
    top->add_child(UiKit::label(spec.title, UiKit::BODY_PX, UiKit::INK))->set_h_size_flags(size_flags::expand_fill);
    BarParts parts;
    parts.readout = top->add_child(UiKit::label("100%", UiKit::BODY_PX, UiKit::INK));
    parts.readout->set_autowrap(false);
    v->add_child(UiKit::label(spec.explain, UiKit::SMALL_PX, UiKit::MUTED));
    auto* line = v->make_child<HBoxContainer>();
    line->add_theme_constant_override("separation", 14.0f);
    line->set_mouse_filter(MouseFilter::Ignore);
    parts.minus = line->add_child(UiKit::button("−", UiKit::PAPER_DARK, 60.0f, 104.0f));
    parts.minus->set_custom_minimum_size({112.0f, 104.0f});
    parts.bar = line->make_child<SettingBar>();
    parts.bar->set_h_size_flags(size_flags::expand_fill);
    // Grass stops at half, while the volume sliders go down to zero.
    parts.bar->low = std::string_view(spec.key) == "grass" ? 0.5 : 0.0;
    parts.plus = line->add_child(UiKit::button("+", UiKit::PAPER_DARK, 60.0f, 104.0f));
    parts.plus->set_custom_minimum_size({112.0f, 104.0f});

    const std::string key = spec.key;
    Label* readout = parts.readout;
    // The bar has two signals: this one only updates the percentage, while value_changed stores
    // the setting.
    parts.bar->shown.connect(this, [readout](double v) {
        // Rounding matters because 0.29 times 100 comes out just below 29 in a double, and a plain
        // cast would show 28%.
        readout->set_text(std::to_string(static_cast<int>(std::lround(v * 100.0))) + "%");
    });
    SettingBar* bar = parts.bar;
    parts.bar->value_changed.connect(this, [this, key](double v) { store_(key, v); });
    // The buttons move the bar instead of writing the setting, so a step takes the bar's own path.
    // One tap asks for BAR_STEP, ten percentage points.
    parts.minus->tapped.connect(this, [bar] { bar->nudge(-BAR_STEP); });
    parts.plus->tapped.connect(this, [bar] { bar->nudge(BAR_STEP); });
    bars_[key] = parts;
}

void SettingsPage::build_choice_(GridContainer* grid, const RowSpec& spec) {
    PanelContainer* box = grid->add_child(card(UiKit::PAPER));
    box->set_name(std::string("Row_") + spec.key);
    box->set_h_size_flags(size_flags::expand_fill);
    VBoxContainer* v = stack(box, 6.0f);
    v->add_child(UiKit::label(spec.title, UiKit::BODY_PX, UiKit::INK));
    v->add_child(UiKit::label(spec.explain, UiKit::SMALL_PX, UiKit::MUTED));
    auto* line = v->make_child<HBoxContainer>();
    line->add_theme_constant_override("separation", 14.0f);
    line->set_mouse_filter(MouseFilter::Ignore);
    ChoiceParts parts;
    parts.card = box;
    const std::string key = spec.key;
    for (const ChoiceOption& o : CHOICES()) {
        TapButton* b = line->add_child(UiKit::button(o.word, UiKit::PAPER_DARK, UiKit::SMALL_PX, 110.0f));
        b->set_h_size_flags(size_flags::expand_fill);
        const int value = o.value;
        // store_ runs host code through its changed signal, which may remove this button. The
        // handle is asked again afterwards, and the pop is skipped if the button is gone.
        Handle<TapButton> hb(b);
        b->tapped.connect(this, [this, key, value, hb] {
            store_(key, value);
            if (TapButton* t = hb.get()) UiKit::pop(t, 1.08f, 0.22f);
        });
        // Options are kept in CHOICES order, which refresh_ and get_option rely on.
        parts.options.push_back(b);
    }
    // Only the phone app can turn its screen.
    box->set_visible(UiKit::is_handheld());
    // Registered even where the card is hidden, so queries and refreshes work the same on every
    // platform.
    choices_[key] = parts;
}

void SettingsPage::set_grid_columns_() {
    // Two columns once a wide page leaves the rows room for two readable ones.
    const bool room = rows_scroll_ && rows_scroll_->get_size().x >= TWO_COLUMNS_W;
    // Both conditions must hold: a wide page whose rows are 1099 units across still gets one
    // column, and so does a page whose scroll box doesn't exist yet.
    const int columns = UiKit::is_wide_page(rows_scroll_) && room ? 2 : 1;
    // This runs on every resize, so grids that already have the right count are left alone and
    // cause no new layout.
    for (GridContainer* g : grids_)
        if (g->get_columns() != columns) g->set_columns(columns);
}

// ---- Showing ------------------------------------------------------------------------------

void SettingsPage::on_process(double) {
    if (refit_frames_ <= 0) return;
    // The holder fitted itself while the wrapped texts were still unmeasured; once a layout
    // pass has measured them, fit it again so the foot stays on screen.
    --refit_frames_;
    // The countdown starts at 2, so the holder is fitted on two successive frames and then left
    // alone.
    if (PageHolder* holder = UiKit::holder_of(head_)) holder->fit();
}

void SettingsPage::refit_soon_() {
    // Sets the count instead of adding to it, so open(), which asks directly and again through
    // show_tab, still ends with two refits.
    refit_frames_ = 2;
    set_process(true);
}

void SettingsPage::open(int at_tab) {
    refit_soon_();
    // The page is shown before the values are refreshed, so a switch changed while it was closed
    // slides to its new state as the page appears.
    show();
    // Must come before show_tab, which checks whether the About view is visible when it decides on
    // the About button.
    show_about_(false);
    show_tab(at_tab);
    UiKit::fade_in(this);
}

// Nothing needs saving here, because every change was stored and applied when it was made.
void SettingsPage::close() { hide(); }

void SettingsPage::back() {
    if (is_licence_open()) show_licence_(false);
    else if (is_about_open()) show_about_(false);
    else close();
}

void SettingsPage::show_tab(int index) {
    // An index out of range lands on the nearest tab: with three tabs, -1 becomes 0 and 9 becomes
    // 2.
    tab = std::clamp(index, 0, static_cast<int>(TAB_NAMES().size()) - 1);
    refit_soon_();
    UiKit::pick_tab(tabs_, tab);
    for (size_t i = 0; i < grids_.size(); ++i) grids_[i]->set_visible(static_cast<int>(i) == tab);
    // All tabs share one scroll box, so without this a new tab would open at the old one's scroll
    // position.
    if (rows_scroll_) rows_scroll_->set_scroll(0.0f);
    const bool about = about_view_ && about_view_->is_visible();
    // The About button belongs to the last tab only and stays hidden while the About view is open.
    if (about_button_) about_button_->set_visible(tab == static_cast<int>(TAB_NAMES().size()) - 1 && !about);
    // Comes after the grids change visibility, since the marks decide by it whether to slide or
    // jump.
    refresh_();
}

// ---- Values -------------------------------------------------------------------------------

Dict SettingsPage::current(std::string_view key) const {
    // Checked before run, because statistics isn't one of the run state's settings.
    if (key == "share") return Telemetry::shared();
    if (run) return run->setting(key);
    for (const auto& [k, def] : RunState::setting_defaults())
        if (k == key) return def;
    // An unknown key without a run state gives null. Callers read that as off for a switch, full
    // for a slider and horizontal for the choice.
    return Dict();
}

// Rewrites every row of every tab from current(), so the widgets hold no value of their own that
// could drift from the stored one.
void SettingsPage::refresh_() {
    const std::string note = share_note(Telemetry::process_off_reason());
    for (auto& [key, parts] : switches_) {
        const RowSpec* spec = row_spec(key);
        if (!spec) continue;
        const bool on = is_on(current(key));
        // The bleep row lights up when swearing is heard as it is.
        const bool lit = key == "bleep" ? !on : on;
        // Words follow the stored value, while colour and mark follow lit. With "bleep" on, the
        // word reads "Запикана" in the muted colour and the mark shows off.
        parts.word->set_text(on ? spec->on_word : spec->off_word);
        parts.word->add_theme_color_override("font_color", lit ? darker(UiKit::GREEN, 0.8f) : UiKit::MUTED);
        parts.mark->set_on(lit);
        parts.row->set_text(on ? spec->say_on : spec->say_off);
        parts.row->reset_debounce();
        if (parts.note) {
            parts.note->set_text(note);
            parts.note->set_visible(!note.empty());
        }
    }
    for (auto& [key, parts] : bars_) {
        const Dict v = current(key);
        // A value that isn't a number shows as 100%. A value_changed raised from here would lead
        // back into store_ and this method.
        parts.bar->set_value(v.is_number() ? v.get<double>() : 1.0);
    }
    for (auto& [key, parts] : choices_) {
        const Dict v = current(key);
        const int chosen = v.is_number() ? static_cast<int>(v.get<double>()) : RunState::ORIENT_WIDE;
        // The two lists are paired by index, so the loop stops at the shorter one.
        for (size_t i = 0; i < parts.options.size() && i < CHOICES().size(); ++i) {
            const bool is = CHOICES()[i].value == chosen;
            UiKit::paint_button(*parts.options[i], is ? UiKit::ACCENT : UiKit::PAPER_DARK, 24.0f);
            // Built from the plain word each time, so repeated refreshes never pile up check
            // marks.
            parts.options[i]->set_text(std::string(is ? "✓ " : "") + CHOICES()[i].word);
            parts.options[i]->reset_debounce();
        }
    }
}

void SettingsPage::toggle_(const std::string& key) {
    // Statistics skips store_ altogether: no run state, no GameSettings, and the host hears
    // share_changed instead of changed.
    if (key == "share") {
        const bool on = !Telemetry::shared();
        Telemetry::set_shared(on);
        refresh_();
        share_changed.emit(on);
        return;
    }
    const Dict now = current(key);
    // Keeps the setting's type: an integer 0 becomes 1 and 1 becomes 0, while a boolean is
    // negated. The subtraction assumes integer switches hold only 0 or 1.
    if (now.is_number_integer()) store_(key, 1 - now.get<int64_t>());
    else store_(key, !is_on(now));
}

void SettingsPage::store_(const std::string& key, const Dict& value) {
    Dict stored = value;
    if (run) {
        run->set_setting(key, value);
        // Reads the value back because the run state may clean it. What gets applied and announced
        // is the stored value, not the requested one.
        stored = run->setting(key);
    }
    GameSettings::apply(key, stored, voice);
    refresh_();
    auto it = switches_.find(key);
    // Slider and choice keys aren't in this map, so only switches pop their mark here.
    if (it != switches_.end()) UiKit::pop(it->second.mark, 1.18f, 0.25f);
    // Sent last, so listeners find the setting stored, applied and already shown on the page.
    changed.emit(key, stored);
}

// ---- Queries ------------------------------------------------------------------------------

TapButton* SettingsPage::get_row(std::string_view key) const {
    // Only switch keys are found here; "vol_sfx", for example, gives null. The map's transparent
    // comparison lets a string_view be looked up without building a string.
    auto it = switches_.find(key);
    return it == switches_.end() ? nullptr : it->second.row;
}

SettingBar* SettingsPage::get_bar(std::string_view key) const {
    auto it = bars_.find(key);
    return it == bars_.end() ? nullptr : it->second.bar;
}

Label* SettingsPage::get_readout(std::string_view key) const {
    auto it = bars_.find(key);
    return it == bars_.end() ? nullptr : it->second.readout;
}

TapButton* SettingsPage::get_bar_button(std::string_view key, int dir) const {
    auto it = bars_.find(key);
    if (it == bars_.end()) return nullptr;
    // Only the sign counts: any negative direction gives the minus button, and zero or more gives
    // plus.
    return dir < 0 ? it->second.minus : it->second.plus;
}

TapButton* SettingsPage::get_option(std::string_view key, int index) const {
    auto it = choices_.find(key);
    // The index is checked before the cast to size_t, where a negative one would turn into a huge
    // number.
    if (it == choices_.end() || index < 0 || index >= static_cast<int>(it->second.options.size())) return nullptr;
    return it->second.options[static_cast<size_t>(index)];
}

Control* SettingsPage::get_choice_row(std::string_view key) const {
    auto it = choices_.find(key);
    return it == choices_.end() ? nullptr : it->second.card;
}

Label* SettingsPage::get_state_word(std::string_view key) const {
    auto it = switches_.find(key);
    return it == switches_.end() ? nullptr : it->second.word;
}

SettingsPage::SwitchMark* SettingsPage::get_mark(std::string_view key) const {
    auto it = switches_.find(key);
    return it == switches_.end() ? nullptr : it->second.mark;
}

Label* SettingsPage::get_note(std::string_view key) const {
    auto it = switches_.find(key);
    // Null for an unknown key and also for every switch except "share". A note that is found may
    // be hidden with empty text.
    return it == switches_.end() ? nullptr : it->second.note;
}
