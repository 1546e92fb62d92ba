// daily_panel.h: DailyPanel, the front door and result page of the daily challenge: the date,
// a result card for today with the player's place among his stored days, the countdown to
// the next daily, the personal table of the last 14 days (DailyBoard::rows), and the start
// and back buttons. Made in code by the main screen, named "DailyPanel".
// Contract: owns no game state; everything shown comes from `run` and DailyBoard. The main
// screen sets `run` (else the app-wide `Run`) and calls present(run, result) with the fresh
// DailyResult of a run that just ended (empty: none); it hears start_pressed and
// back_pressed, emitted only while the page shows. Every 0.5 s of scaled frame time while
// shown it renews the countdown, and refills for the new date once the UTC date changes.
// Without a run state it neither refills nor ticks. Keeps running while the game is paused.
// The class name "DailyPanel" is part of the interface (the statistics find the page by it).
// Main thread only.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/ui/control.h"
#include "game/meta/daily_board.h"
#include "game/meta/run_state.h"

class BoxContainer;
class Label;
class TapButton;
class VBoxContainer;

class DailyPanel : public Control {
public:
    static constexpr std::array<const char*, 5> COLUMNS{"День", "Очки", "Чистых", "Ожогов", "Палка"};
    static constexpr std::array<float, 5> COLUMN_RATIO{2.6f, 1.1f, 1.45f, 1.45f, 1.6f};
    static constexpr float ROW_H = 48.0f;
    static constexpr float ROW_PX = 38.0f;
    static constexpr float CELL_GAP = 40.0f;     // least room between two cells' texts
    static constexpr float CELL_MIN_PX = 26.0f;  // a cell's text shrinks to fit down to this
    static constexpr glm::vec4 TODAY_BG{1.0f, 0.86f, 0.45f, 1.0f};
    static constexpr double TICK_SEC = 0.5;

    DailyPanel();
    const char* get_class_name() const override { return "DailyPanel"; }

    RunState* run = nullptr;

    // Adopts `run_state` when given, keeps `result` as the fresh result, refills and shows.
    void present(RunState* run_state, const DailyResult& result = {});

    Signal<> start_pressed;
    Signal<> back_pressed;

    // --- read-only, for tests and the driver ---
    TapButton* get_start_button() const { return start_; }
    TapButton* get_back_button() const { return back_; }
    std::string get_result_text() const;
    std::string get_detail_text() const;
    std::string get_countdown_text() const;
    std::string get_date_text() const;
    const std::vector<DailyBoardRow>& get_rows() const { return rows_; }
    // Board row `index` (0: today) as its cells' texts joined by " | "; "" when there is none.
    std::string row_text(int index) const;
    // The text colour of board row `index` (INK played, MUTED not, dark green the best day).
    glm::vec4 row_color(int index) const;
    static glm::vec4 best_color();

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;

private:
    void build_();
    void refill_();
    void fill_card_(const std::string& today);
    void add_row_(const DailyBoardRow& row);
    void renew_countdown_();
    void fit_cells_();  // shrinks a cell's text that would be clipped by its share
    std::string place_line_(const std::string& today) const;

    bool built_ = false;
    DailyResult fresh_;
    std::string shown_key_;
    double tick_left_ = TICK_SEC;
    std::vector<DailyBoardRow> rows_;
    std::vector<Control*> row_nodes_;
    Control* head_ = nullptr;
    float fitted_w_ = -1.0f;  // the table width the cells were last fitted to

    Label* date_ = nullptr;
    Label* result_ = nullptr;
    Label* detail_ = nullptr;
    Label* countdown_ = nullptr;
    VBoxContainer* table_ = nullptr;
    TapButton* start_ = nullptr;
    TapButton* back_ = nullptr;
};
