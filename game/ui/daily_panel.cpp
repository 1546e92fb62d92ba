/*
 * Builds the daily page once and then only rewrites its texts and table rows from the run state
 * and DailyBoard. build_ runs on entering the tree or from the first present, whichever comes
 * first, and makes the nodes that refill_ writes to. on_process then keeps the shown page current:
 * it refits cell texts when the table width changes, renews the countdown on each tick, and
 * refills when the day key changes. Each table row is nested as panel, line, cell and label, and
 * both the fitting and the read-only getters find texts through that nesting.
 */
#include "game/ui/daily_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/style_box.h"
#include "game/ui/page_holder.h"
#include "game/ui/tap_button.h"
#include "game/ui/ui_kit.h"

namespace {

constexpr glm::vec4 DATE_GREY{0.88f, 0.86f, 0.82f, 1.0f};
constexpr glm::vec4 NOTE_GREY{0.84f, 0.82f, 0.78f, 1.0f};
constexpr const char* DASH = "—";

std::string numbers_line(const DailyRecord& r) {
    return str_printf("Чистых срезов: %d. Ожогов: %d. Палка %s.", r.clean_cuts, r.burns, r.stick ? "цела" : "сломана");
}

// The order of the cells must match COLUMNS. A day without a played record gets three dashes, and
// its last cell tells today, still open, from a past day that was missed.
std::array<std::string, 5> cells_of(const DailyBoardRow& row) {
    const std::string day = row.today ? std::string("Сегодня") : row.label;
    if (!row.played) return {day, DASH, DASH, DASH, row.today ? "впереди" : "не играл"};
    const DailyRecord& r = row.record;
    return {row.best ? day + ", лучший" : day, std::to_string(r.score), std::to_string(r.clean_cuts),
            std::to_string(r.burns), r.stick ? "цела" : "сломана"};
}

// One table row: five clipped cells on the row's strip (TODAY_BG for today, nothing else).
std::unique_ptr<PanelContainer> table_row(const std::array<std::string, 5>& cells, glm::vec4 color, bool today) {
    auto row = std::make_unique<PanelContainer>();
    auto strip = today ? UiKit::box(DailyPanel::TODAY_BG, 12, 0, 0) : std::make_shared<StyleBoxFlat>();
    if (!today) strip->bg_color = glm::vec4(0.0f);
    strip->set_content_margin_all(0);
    // Set on both kinds of strip, so today's coloured row and the plain rows keep their columns in
    // line.
    strip->set_content_margin(Side::Left, 14);
    strip->set_content_margin(Side::Right, 14);
    row->add_theme_stylebox_override("panel", strip);
    row->set_mouse_filter(MouseFilter::Ignore);
    auto* line = row->make_child<HBoxContainer>();
    line->add_theme_constant_override("separation", 0);
    line->set_mouse_filter(MouseFilter::Ignore);
    for (size_t i = 0; i < cells.size(); ++i) {
        auto* cell = line->make_child<Control>("Cell");
        cell->set_clip_contents(true);
        cell->set_mouse_filter(MouseFilter::Ignore);
        // With no minimum width a long text can't widen its cell, so the ratios alone share out
        // the row and the columns of separate rows agree.
        cell->set_custom_minimum_size({0, DailyPanel::ROW_H});
        cell->set_h_size_flags(size_flags::expand_fill);
        cell->set_stretch_ratio(DailyPanel::COLUMN_RATIO[i]);
        auto* text = cell->add_child(UiKit::label(cells[i], DailyPanel::ROW_PX, color));
        text->set_autowrap(false);
        text->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        text->set_vertical_alignment(VAlign::Center);
        text->set_horizontal_alignment(i == 0 ? HAlign::Left : HAlign::Center);
    }
    return row;
}

// Follows the child order made by table_row: the line is the row's first child, the cells are the
// line's children by column, and the label is the cell's first child. Adding another node ahead of
// any of these would make the lookup return null or the wrong node.
Label* cell_label(const Control* row, int column) {
    if (!row) return nullptr;
    const Node* line = row->get_child(0);
    const Node* cell = line ? line->get_child(column) : nullptr;
    return cell ? dynamic_cast<Label*>(cell->get_child(0)) : nullptr;
}

}  // namespace

DailyPanel::DailyPanel() : Control("DailyPanel") {
    set_process_mode(ProcessMode::Always);
    set_mouse_filter(MouseFilter::Ignore);
}

glm::vec4 DailyPanel::best_color() {
    glm::vec4 c = UiKit::GREEN * 0.75f;
    // The scaling above also dims alpha to three quarters, so it is put back to opaque.
    c.a = 1.0f;
    return c;
}

std::string DailyPanel::get_result_text() const { return result_ ? result_->get_text() : std::string(); }
std::string DailyPanel::get_detail_text() const { return detail_ ? detail_->get_text() : std::string(); }
std::string DailyPanel::get_countdown_text() const { return countdown_ ? countdown_->get_text() : std::string(); }
std::string DailyPanel::get_date_text() const { return date_ ? date_->get_text() : std::string(); }

std::string DailyPanel::row_text(int index) const {
    if (index < 0 || index >= static_cast<int>(row_nodes_.size())) return "";
    std::string out;
    for (int c = 0; c < static_cast<int>(COLUMNS.size()); ++c) {
        const Label* l = cell_label(row_nodes_[static_cast<size_t>(index)], c);
        out += (c ? " | " : "") + (l ? l->get_text() : std::string());
    }
    return out;
}

glm::vec4 DailyPanel::row_color(int index) const {
    if (index < 0 || index >= static_cast<int>(row_nodes_.size())) return glm::vec4(0.0f);
    // The first cell stands for the whole row, because table_row gives one colour to all five
    // labels.
    const Label* l = cell_label(row_nodes_[static_cast<size_t>(index)], 0);
    return l ? l->get_theme_color("font_color") : glm::vec4(0.0f);
}

// ---- Building --------------------------------------------------------------------------------

void DailyPanel::on_enter_tree() {
    // Entering the tree again, or entering it after present has already built the page, must not
    // add a second set of nodes or hide the page again.
    if (built_) return;
    build_();
}

void DailyPanel::build_() {
    built_ = true;
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // A run state set by the owner wins; the lookup only fills the gap.
    if (!run) run = UiKit::find_run(this);
    UiKit::backdrop(this, {0.12f, 0.1f, 0.16f, 0.96f});
    VBoxContainer* col = UiKit::column(this, 44, 16);
    col->add_child(UiKit::label("Участок дня", UiKit::HEAD_PX, UiKit::ON_DARK))->set_horizontal_alignment(HAlign::Center);
    date_ = col->add_child(UiKit::label("", UiKit::MIN_PX, DATE_GREY));
    date_->set_horizontal_alignment(HAlign::Center);
    const auto [first, second] = UiKit::split(col, 36);

    auto* result_card = first->make_child<PanelContainer>();
    result_card->add_theme_stylebox_override("panel", UiKit::box(UiKit::PAPER, 30, 6, 26));
    result_card->set_mouse_filter(MouseFilter::Ignore);
    auto* card_box = result_card->make_child<VBoxContainer>();
    card_box->add_theme_constant_override("separation", 10);
    card_box->set_mouse_filter(MouseFilter::Ignore);
    result_ = card_box->add_child(UiKit::label("", 54));
    detail_ = card_box->add_child(UiKit::label("", UiKit::MIN_PX, UiKit::MUTED));
    countdown_ = first->add_child(UiKit::label("", 44, UiKit::ON_DARK));
    countdown_->set_horizontal_alignment(HAlign::Center);

    auto* table_card = second->make_child<PanelContainer>();
    table_card->add_theme_stylebox_override("panel", UiKit::box(UiKit::PAPER, 28, 6, 26));
    table_card->set_mouse_filter(MouseFilter::Ignore);
    auto* table_box = table_card->make_child<VBoxContainer>();
    table_box->add_theme_constant_override("separation", 0);
    table_box->set_mouse_filter(MouseFilter::Ignore);
    std::array<std::string, 5> heads;
    for (size_t i = 0; i < COLUMNS.size(); ++i) heads[i] = COLUMNS[i];
    head_ = table_box->add_child(table_row(heads, UiKit::MUTED, false));
    head_->set_name("Head");
    table_ = table_box->make_child<VBoxContainer>();
    table_->set_name("Rows");
    table_->add_theme_constant_override("separation", 0);
    table_->set_mouse_filter(MouseFilter::Ignore);
    second->add_child(UiKit::label("Таблица личная: здесь только твои дни.", UiKit::MIN_PX, NOTE_GREY))
        ->set_horizontal_alignment(HAlign::Center);

    Control* above = col->add_child(UiKit::spacer());
    auto* buttons = col->make_child<HBoxContainer>();
    buttons->add_theme_constant_override("separation", 20);
    buttons->set_mouse_filter(MouseFilter::Ignore);
    back_ = buttons->add_child(UiKit::button("На главную", UiKit::PAPER, 48, 150));
    back_->set_name("Back");
    back_->set_h_size_flags(size_flags::expand_fill);
    back_->tapped.connect(this, [this] {
        if (is_visible()) back_pressed.emit();
    });
    start_ = buttons->add_child(UiKit::button("", UiKit::ACCENT, 50, 150));
    start_->set_name("Start");
    start_->set_h_size_flags(size_flags::expand_fill);
    start_->set_stretch_ratio(1.6f);
    start_->tapped.connect(this, [this] {
        if (is_visible()) start_pressed.emit();
    });
    Control* below = col->add_child(UiKit::spacer(20, false));
    UiKit::move_when_wide({above, buttons, below}, UiKit::holder_of(col), first, col);

    // Does nothing when no run state was found; the labels then stay blank until present brings
    // one.
    refill_();
    set_process(true);
    // The page waits hidden until present. Since building ends with a hide, present has to build
    // before it shows.
    hide();
}

// ---- Refill ----------------------------------------------------------------------------------

void DailyPanel::present(RunState* run_state, const DailyResult& result) {
    if (run_state) run = run_state;
    if (!built_) build_();
    // Stored before the refill, because fill_card_ chooses its wording by it. An empty result also
    // clears the one left from an earlier showing.
    fresh_ = result;
    refill_();
    start_->reset_debounce();
    back_->reset_debounce();
    // refill_ has just set the countdown, so the next renewal is a full tick away.
    tick_left_ = TICK_SEC;
    show();
    UiKit::fade_in(this, 0.25f);
}

void DailyPanel::refill_() {
    if (!run || !built_) return;
    const std::string today = run->today_key();
    // Kept so that on_process can notice when the day on the page is no longer today.
    shown_key_ = today;
    date_->set_text(str_printf("%s. Один и тот же для всех, кто играет сегодня.", DailyBoard::label_of(today).c_str()));
    fill_card_(today);
    start_->set_text(run->daily_played(today) ? "Пройти ещё раз (не в зачёт)" : "Начать. Попытка в зачёт");

    UiKit::clear(table_);
    // row_nodes_ holds plain pointers to the rows in the table, so it is emptied together with the
    // table; otherwise fit_cells_ and the getters would reach for the old rows.
    row_nodes_.clear();
    rows_ = DailyBoard::rows(run, today);
    for (const DailyBoardRow& row : rows_) add_row_(row);
    // No real width equals -1, so the new rows get fitted on the next processed frame with a
    // laid-out table, even if its width hasn't changed.
    fitted_w_ = -1.0f;
    renew_countdown_();
}

// Picks one of three cards: a fresh run that didn't count, a counted result for today, or the
// invitation to a first try. For example, a repeat scoring 120 after a counted 300 shows 120 as
// the result and 300 as the score that stands.
void DailyPanel::fill_card_(const std::string& today) {
    const bool has_counted = run->daily_played(today);
    const DailyRecord counted = run->daily_result(today);
    // A result whose key belongs to another day is passed over just like an empty one, so it is
    // never shown as today's.
    const bool fresh_today = !fresh_.key.empty() && fresh_.key == today;
    // Tested first because a repeat run usually comes with a counted record too, and the next
    // branch would then hide the score just made.
    if (fresh_today && !fresh_.counted) {
        result_->set_text(str_printf("Не в зачёт: %d.", fresh_.record.score));
        detail_->set_text(str_printf("%s\nВ зачёте за сегодня остаётся %d.", numbers_line(fresh_.record).c_str(),
                                     has_counted ? counted.score : 0));
    } else if (has_counted) {
        // The figures come from the stored record; the fresh result only decides whether the
        // headline speaks of a run just ended, finished or not, or of one made earlier today.
        if (fresh_today)
            result_->set_text(str_printf(counted.ok ? "Участок пройден: %d." : "Не дошёл до конца: %d.", counted.score));
        else
            result_->set_text(str_printf("Сегодня в зачёте: %d.", counted.score));
        detail_->set_text(numbers_line(counted) + "\n" + place_line_(today));
    } else {
        result_->set_text("Сегодня ты его ещё не проходил.");
        detail_->set_text(
            "В зачёт идёт одна попытка. Палка у всех одна, ореховый прут, а прокачка и приёмы здесь не действуют: всё "
            "решает рука.");
    }
}

std::string DailyPanel::place_line_(const std::string& today) const {
    // Counts the days stored in the run state, not the rows on the page. With 5 days stored and
    // today second, the line reads as place 2 of 5.
    const int days = static_cast<int>(run->daily.size());
    if (days <= 1) return "Это твой первый день в таблице.";
    const int place = run->daily_place(today);
    if (place == 1) return str_printf("Это лучший из твоих %d дней.", days);
    return str_printf("Среди твоих дней это место %d из %d.", place, days);
}

void DailyPanel::add_row_(const DailyBoardRow& row) {
    // Being unplayed is checked before being best, so a day without a record is always muted.
    const glm::vec4 color = !row.played ? UiKit::MUTED : (row.best ? best_color() : UiKit::INK);
    // Appended in the order of rows_, which keeps one index valid for both the board row and its
    // node.
    row_nodes_.push_back(table_->add_child(table_row(cells_of(row), color, row.today)));
}

void DailyPanel::renew_countdown_() {
    countdown_->set_text(
        str_printf("Новый участок через %s.", DailyBoard::clock(run->seconds_to_next_daily()).c_str()));
}

void DailyPanel::fit_cells_() {
    // Noted before the fitting, so on_process doesn't repeat the work until the width changes or a
    // refill resets it.
    fitted_w_ = table_->get_size().x;
    std::vector<Control*> rows = row_nodes_;
    // The heading shares the columns and is fitted with the rows, though it isn't in row_nodes_
    // and so has no index in row_text.
    rows.push_back(head_);
    for (Control* row : rows)
        for (int c = 0; c < static_cast<int>(COLUMNS.size()); ++c) {
            Label* text = cell_label(row, c);
            const auto* cell = text ? dynamic_cast<const Control*>(text->get_parent()) : nullptr;
            if (!cell) continue;
            // Back to full size before measuring: need must be the width at ROW_PX, and a text
            // shrunk earlier can grow again in a wider table.
            text->add_theme_font_size_override("font_size", ROW_PX);
            const float room = cell->get_size().x - CELL_GAP;
            const float need = text->get_minimum_size().x;
            // A cell with room for 160 and a text needing 200 gets 38 * 160 / 200 = 30.4, floored
            // to 30. A text needing 320 would come to 19 and stops at 26, where the cell clips
            // what still sticks out. A cell with no room keeps the full size.
            if (room > 0.0f && need > room)
                text->add_theme_font_size_override("font_size", std::max(CELL_MIN_PX, std::floor(ROW_PX * room / need)));
        }
}

void DailyPanel::on_process(double delta) {
    if (!run || !is_visible_in_tree()) return;
    // Stands ahead of the tick check so that a new width is handled on the same frame rather than
    // up to half a second later. A width of zero means the table has no layout to fit to yet.
    if (table_ && table_->get_size().x > 0.0f && table_->get_size().x != fitted_w_) fit_cells_();
    tick_left_ -= delta;
    if (tick_left_ > 0.0) return;
    // The overshoot is dropped, which does no harm: the countdown is read anew from the run state
    // and doesn't add up ticks.
    tick_left_ = TICK_SEC;
    if (run->today_key() != shown_key_) {
        // The fresh result belongs to the day that has just ended, so it goes before the card is
        // filled for the new one. refill_ renews the countdown itself.
        fresh_ = DailyResult{};
        refill_();
    } else {
        renew_countdown_();
    }
}
