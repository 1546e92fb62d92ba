// settings_page.h: SettingsPage, the full-screen settings page: three tabs of rows
// ("Игра", "Звук", "Экран") of switches, sliders and one choice, the anonymous statistics
// switch, and the About and licence pages inside it. The title screen and the pause page
// each make one, named "Settings".
// Contract: main thread only; runs while the game is paused. `run` and `voice` may be set by
// the creator before the page enters the tree, else the app-wide `Run` and `Voice` are
// looked up then; either may be missing. Every change is stored through the run state
// (RunState::set_setting cleans, saves and announces it), applied at once through
// GameSettings and told to the host with `changed`; without a run state the page shows the
// defaults and applies changes unstored. The statistics row is no run-state setting: it
// follows Telemetry::shared() and writes Telemetry::set_shared, and its note names a switch
// that keeps statistics off in this run anyway. The orientation row exists always but shows
// only in the phone app. Sizes are view units.
// Files: settings_page.cpp (the rows, tabs, storing and refreshing) and settings_about.cpp
// (the About and licence pages). The slider is setting_bar.h; the scrolling box scroll_box.h;
// the credits and notices licence_texts.h.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/dict.h"
#include "engine/core/signal.h"
#include "engine/ui/control.h"

class BoxContainer;
class GridContainer;
class Label;
class PanelContainer;
class RunState;
class ScrollBox;
class SettingBar;
class TapButton;
class VBoxContainer;
class VoiceDirector;
class HBoxContainer;

class SettingsPage : public Control {
public:
    // The on/off mark of a switch row: a pill with a knob that slides while shown.
    class SwitchMark : public Control {
    public:
        static constexpr float SLIDE_SEC = 0.16f;
        SwitchMark();
        const char* get_class_name() const override { return "SwitchMark"; }
        // Jumps on the first call and while hidden or outside the tree, else slides.
        void set_on(bool on);
        bool is_on() const { return on_; }
        float get_knob() const { return knob_; }  // 0 off .. 1 on; -1 before the first set_on

    protected:
        void on_draw(Canvas& canvas) override;

    private:
        void set_knob_(float t);
        bool on_ = false;
        float knob_ = -1.0f;
    };

    enum class RowKind { Switch, Slider, Choice };
    struct RowSpec {
        int tab = 0;
        const char* key = "";
        RowKind kind = RowKind::Switch;
        const char* title = "";
        const char* explain = "";
        const char* on_word = "";   // switches
        const char* off_word = "";
        const char* say_on = "";    // the row's one-line summary
        const char* say_off = "";
    };
    struct ChoiceOption {
        const char* word;
        int value;
    };

    static constexpr const char* STUDIO = "Mirrowen";
    static constexpr const char* ABOUT_TEXT =
        "Игра в разработке — мы читаем всё, что вы пишете. Пишите на странице игры: что смешно, что сломалось, чего "
        "не хватает.";
    static constexpr const char* LIBS_CREDIT =
        "Игра работает на свободных библиотеках и свободном шрифте, спасибо их авторам. Полные тексты лицензий — за "
        "кнопкой «Тексты лицензий».";
    static constexpr const char* OWN_CREDIT =
        "Всё остальное — улица, дома, люди, трава, модели, картинки, звуки и голоса — сделано собственными "
        "инструментами игры.";
    static constexpr double BAR_STEP = 0.1;
    static constexpr float ROW_H = 150.0f;
    static constexpr float LICENCE_PX = 30.0f;
    static constexpr float LICENCE_SHORT_PX = 26.0f;
    static constexpr float TWO_COLUMNS_W = 1100.0f;  // the least width of the rows for two columns

    static const std::vector<std::string>& TAB_NAMES();
    // Every row in table order.
    static const std::vector<RowSpec>& ROWS();
    static const RowSpec* row_spec(std::string_view key);
    static const std::vector<ChoiceOption>& CHOICES();  // the `orient` options
    // The game's title, the title screen's own entry (TitleScreen::TITLE).
    static const Dict& TITLE();
    // What the statistics row adds when a switch keeps statistics off in this run ("" when none).
    static std::string share_note(std::string_view off_reason);

    SettingsPage();
    const char* get_class_name() const override { return "SettingsPage"; }

    RunState* run = nullptr;
    VoiceDirector* voice = nullptr;
    int tab = 0;

    Signal<std::string, Dict> changed;  // key, the value as stored and applied
    Signal<bool> share_changed;

    // Shows the page on the tab with the About page closed, fading in.
    void open(int at_tab = 0);
    void close();
    // Licence page open: back to About; About open: back to the settings; else close().
    void back();
    void show_tab(int index);
    void open_about();
    void open_licence();
    // The licence notice shown (clamped; wraps around).
    void show_notice(int index);

    // --- queries ---
    TapButton* get_row(std::string_view key) const;  // a switch row
    SettingBar* get_bar(std::string_view key) const;
    Label* get_readout(std::string_view key) const;
    TapButton* get_bar_button(std::string_view key, int dir) const;  // -1 "−", +1 "+"
    TapButton* get_option(std::string_view key, int index) const;
    Control* get_choice_row(std::string_view key) const;
    Label* get_state_word(std::string_view key) const;
    SwitchMark* get_mark(std::string_view key) const;
    Label* get_note(std::string_view key) const;  // the statistics row's switch note
    TapButton* get_back_button() const { return back_button_; }
    TapButton* get_about_button() const { return about_button_; }
    TapButton* get_licence_button() const { return licence_button_; }
    TapButton* get_notice_button(int dir) const { return dir < 0 ? prev_notice_ : next_notice_; }
    Label* get_head() const { return head_; }
    bool is_open() const { return is_visible(); }
    bool is_about_open() const;
    bool is_licence_open() const;
    int get_notice() const { return notice_; }
    int get_notice_count() const;
    // Every label of the About view, joined by line breaks.
    std::string get_about_text() const;
    Label* get_licence_label() const { return licence_text_; }

    // The value a key shows now (share: Telemetry::shared()).
    Dict current(std::string_view key) const;

protected:
    void on_enter_tree() override;
    void on_process(double delta) override;

private:
    struct SwitchParts {
        TapButton* row = nullptr;
        Label* word = nullptr;
        SwitchMark* mark = nullptr;
        Label* note = nullptr;
    };
    struct BarParts {
        SettingBar* bar = nullptr;
        Label* readout = nullptr;
        TapButton* minus = nullptr;
        TapButton* plus = nullptr;
    };
    struct ChoiceParts {
        Control* card = nullptr;
        std::vector<TapButton*> options;
    };

    void build_();
    void build_switch_(GridContainer* grid, const RowSpec& spec);
    void build_slider_(GridContainer* grid, const RowSpec& spec);
    void build_choice_(GridContainer* grid, const RowSpec& spec);
    void build_about_(VBoxContainer* col);
    void build_about_buttons_(BoxContainer* foot);
    void refresh_();
    void toggle_(const std::string& key);
    void store_(const std::string& key, const Dict& value);
    void set_grid_columns_();
    void show_about_(bool on);
    void show_licence_(bool on);
    void fit_short_();
    bool is_short_() const;

    void refit_soon_();

    bool built_ = false;
    int refit_frames_ = 0;
    Label* head_ = nullptr;
    VBoxContainer* col_ = nullptr;
    BoxContainer* body_ = nullptr;
    VBoxContainer* views_ = nullptr;
    BoxContainer* foot_ = nullptr;
    VBoxContainer* settings_view_ = nullptr;
    HBoxContainer* tabs_ = nullptr;
    ScrollBox* rows_scroll_ = nullptr;
    std::vector<GridContainer*> grids_;
    VBoxContainer* about_view_ = nullptr;
    Control* about_main_ = nullptr;
    Control* licence_part_ = nullptr;
    Label* title_label_ = nullptr;
    Label* licence_text_ = nullptr;
    Label* notice_name_ = nullptr;
    ScrollBox* licence_scroll_ = nullptr;
    TapButton* licence_button_ = nullptr;
    TapButton* prev_notice_ = nullptr;
    TapButton* next_notice_ = nullptr;
    TapButton* about_button_ = nullptr;
    TapButton* back_button_ = nullptr;
    int notice_ = 0;
    std::map<std::string, SwitchParts, std::less<>> switches_;
    std::map<std::string, BarParts, std::less<>> bars_;
    std::map<std::string, ChoiceParts, std::less<>> choices_;
};
