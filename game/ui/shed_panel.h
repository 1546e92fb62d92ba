// shed_panel.h: ShedPanel, the full-screen page of the hero's shed and pockets. Between days
// (VIEW) it shows three tabs: the hero (level, experience bar, stats, skills, purse, best
// days), the sticks in the shed (a tap chooses the stick he takes along next day) and the
// shop (the neighbour's stick of the day, plasters and a spare switch for the next day).
// Before a story day (MORNING) it shows the sticks alone and "Идём". Made in code by the
// main screen, named "ShedPanel".
// Contract: owns no game state. Everything shown is read from `run`, and every choice and
// purchase is a call on it (which saves the profile). `run` is set by the maker before the
// page enters the tree, else the app-wide `Run` is taken then; without one the page shows
// its head, tabs and sticks head only and every tap on a card or a buy button does nothing.
// Hidden until open_view or open_morning; every opening starts on the hero tab and refreshes
// from the run state. start_pressed and closed are emitted only by a visible page, after it
// has hidden itself; map_pressed leaves it open. Keeps running while the game is paused.
// Main thread only; sizes in view units.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/ui/control.h"

class GridContainer;
class Label;
class RunState;
class StickCard;
class TapButton;
class VBoxContainer;

class ShedPanel : public Control {
public:
    enum class Kind { VIEW, MORNING };
    static constexpr int TAB_HERO = 0;
    static constexpr int TAB_STICKS = 1;
    static constexpr int TAB_SHOP = 2;
    static constexpr std::array<const char*, 3> TAB_NAMES{"Серёга", "Палки", "Купить"};

    static constexpr glm::vec4 BACKDROP{0.2f, 0.15f, 0.12f, 1.0f};
    static constexpr glm::vec4 MAP_BROWN{0.62f, 0.44f, 0.28f, 1.0f};
    static constexpr glm::vec4 BAR_BACK{0.24f, 0.22f, 0.3f, 1.0f};
    static constexpr float BAR_H = 38.0f;
    static constexpr float BAR_INSET = 5.0f;
    static constexpr double FADE_SEC = 0.2;

    ShedPanel();
    const char* get_class_name() const override { return "ShedPanel"; }

    RunState* run = nullptr;

    // Opens on the hero tab in VIEW; a given run state replaces `run`.
    void open_view(RunState* with_run = nullptr);
    // Opens in MORNING (the sticks alone and "Идём"); a given run state replaces `run`.
    void open_morning(RunState* with_run = nullptr);
    // Shows tab `index` (clamped to 0..2); in MORNING the sticks show whatever the index.
    void show_tab(int index);
    // As "Назад": a visible page hides itself and emits closed.
    void back();

    Signal<> start_pressed;  // "Идём" in MORNING; the page is hidden already
    Signal<> map_pressed;    // "Карта посёлка" in VIEW; the page stays open
    Signal<> closed;         // "Назад" or back()

    Kind get_kind() const { return kind_; }
    int get_tab() const { return tab_; }

    // --- read-only, for tests and the driver ---
    TapButton* get_back_button() const { return back_; }
    TapButton* get_start_button() const { return start_; }
    TapButton* get_map_button() const { return map_; }
    TapButton* get_buy_stick_button() const { return buy_stick_; }
    TapButton* get_plaster_button() const { return buy_plaster_; }
    TapButton* get_spare_button() const { return buy_spare_; }
    Control* get_tab_row() const { return tab_row_; }
    // The page of tab `index` (0..2), or nullptr.
    Control* get_tab_page(int index) const;
    StickCard* get_card(const std::string& id) const;
    const std::vector<StickCard*>& get_cards() const { return cards_; }
    StickCard* get_offer_card() const { return offer_card_; }
    std::string head_text() const;
    std::string sticks_head_text() const;
    std::string level_text() const;
    std::string level_note_text() const;
    // The stat lines, joined by "\n".
    std::string stats_text() const;
    std::string skills_text() const;
    std::string purse_text() const;
    // The heading "Лучшие дни" and the lines under it, joined by "\n".
    std::string best_days_text() const;
    std::string offer_text() const;
    std::string plaster_text() const;
    std::string spare_text() const;
    std::string shop_purse_text() const;

    // The texts as refresh writes them, for a run state (tests check the wording apart).
    static std::string skills_line(const RunState& r);
    // The lines under "Лучшие дни", in day order.
    static std::string best_days_lines(const RunState& r);

protected:
    void on_enter_tree() override;

private:
    void build_();
    void build_hero_(VBoxContainer* page);
    void build_sticks_(VBoxContainer* page);
    void build_shop_(VBoxContainer* page);
    void open_(Kind kind, RunState* with_run);
    void refresh_();
    void refresh_hero_();
    void refresh_cards_();
    void refresh_shop_();
    void set_card_columns_();
    void tap_card_(const std::string& id);
    void buy_(int what);

    bool built_ = false;
    Kind kind_ = Kind::VIEW;
    int tab_ = TAB_HERO;

    Label* head_ = nullptr;
    Control* tab_row_ = nullptr;
    std::array<Control*, 3> pages_{};
    Label* level_ = nullptr;
    Control* bar_ = nullptr;
    Label* level_note_ = nullptr;
    VBoxContainer* stats_ = nullptr;
    Label* skills_ = nullptr;
    Label* purse_ = nullptr;
    Label* best_head_ = nullptr;
    Label* best_days_ = nullptr;
    Label* sticks_head_ = nullptr;
    GridContainer* grid_ = nullptr;
    std::vector<StickCard*> cards_;
    Label* offer_head_ = nullptr;
    StickCard* offer_card_ = nullptr;
    TapButton* buy_stick_ = nullptr;
    Label* plaster_ = nullptr;
    TapButton* buy_plaster_ = nullptr;
    Label* spare_ = nullptr;
    TapButton* buy_spare_ = nullptr;
    Label* shop_purse_ = nullptr;
    TapButton* back_ = nullptr;
    TapButton* map_ = nullptr;
    TapButton* start_ = nullptr;
};
