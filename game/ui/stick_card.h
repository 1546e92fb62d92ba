// stick_card.h: StickCard, a card for one stick: its drawn picture (StickIcon::paint), the
// name, its figures ("Сила 1,0 · дальность 1,8 · прочность 1" and a line on the swing it
// needs), its blurb and an optional short note in green at the right of the name. The
// evening shows the stick to keep with it, the shed its sticks and the shop offer; the
// chosen card (CHOSEN) is gold-rimmed.
// Contract: a TapButton with its own styles by state, holding labels and a picture that let
// the pointer through; it takes the free width, clips its content and is at least 150 high,
// growing to fit its wrapped text (refitted on every show_stick and resize). Main thread only.
#pragma once
#include <string>

#include "game/shared/stick_stats.h"
#include "game/ui/tap_button.h"

class Control;
class Font;
class Label;

class StickCard : public TapButton {
public:
    enum class State { PLAIN, CHOSEN, DIM };

    static constexpr float MIN_H = 150.0f;
    static constexpr float PICTURE_W = 140.0f;
    static constexpr float PAD_X = 24.0f;  // the content's inset at the sides
    static constexpr float PAD_Y = 14.0f;  // and at top and bottom
    static constexpr float NAME_PX = 46.0f;
    static constexpr float NOTE_PX = 40.0f;
    static constexpr float NUMBERS_PX = 40.0f;
    static constexpr float BLURB_PX = 40.0f;
    static constexpr glm::vec4 CHOSEN_FILL{1.0f, 0.95f, 0.72f, 1.0f};

    StickCard();
    const char* get_class_name() const override { return "StickCard"; }

    std::string stick_id = "hazel_switch";
    StickStats stats;

    void show_stick(const std::string& id, const StickStats& new_stats, State new_state = State::PLAIN,
                    const std::string& note = "");
    State get_state() const { return state_; }

    // "Сила %s · дальность %s · прочность %d", a line break, then swing_text(wind_up_m).
    static std::string numbers_text(const StickStats& s);
    static std::string swing_text(double wind_up_m);
    // The figures as shown in `width`: their first line, when too wide, broken between the
    // figures with the dot dropped at each break ("Сила 1,0 · дальность 1,8\nпрочность 3").
    static std::string fit_figures(const Font* font, float px, const std::string& text, float width);

    const std::string& name_text() const;
    const std::string& note_text() const;
    const std::string& numbers_shown() const;  // the figures as fitted to the card's width
    const std::string& blurb_text() const;
    bool is_note_shown() const;
    // The note label's rectangle relative to the card (after layout), for where it stands.
    CanvasRect note_rect() const;
    CanvasRect name_rect() const;

    // The least height the text needs at the present width.
    float needed_height() const;

protected:
    void on_resized() override;

private:
    void restyle();
    void refit();
    float words_width() const;

    State state_ = State::PLAIN;
    Label* name_ = nullptr;
    Label* note_ = nullptr;
    Label* numbers_ = nullptr;
    std::string numbers_full_;
    Label* blurb_ = nullptr;
    Control* picture_ = nullptr;
};
