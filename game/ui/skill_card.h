// skill_card.h: SkillCard, a card of the evening's skill row: the skill's icon disc, its
// title and a lower text, in one of four states. LOCKED (not available now) and OWNED (the
// hero has it, with a green tick) refuse taps and play no sound; OFFERED (may be picked,
// a pulsing rim) and ARMED (tapped once: "Нажми ещё раз — и он твой.") take them. The
// summary page sets every card's state when it refreshes its row and resets its debounce.
// Contract: a TapButton that clears its text and styles and draws everything itself, at
// least HEIGHT high (taller when a narrow card's wrapped texts need it), taking the free
// width and clipping to its rectangle; the per-frame
// update (the pulse, scaled frame time) runs only while OFFERED or ARMED. Main thread only.
#pragma once
#include <string>

#include "game/ui/tap_button.h"

class SkillCard : public TapButton {
public:
    enum class State { LOCKED, OFFERED, ARMED, OWNED };

    static constexpr float HEIGHT = 300.0f;
    static constexpr float NAME_PX = 40.0f;
    static constexpr float ABOUT_PX = 34.0f;
    // The blurb is never cut: it carries the skill's rule («Раз в 30 с.»), which the player
    // reads while choosing; a narrow card grows to hold it.
    static constexpr int ABOUT_LINES = 0;
    static constexpr float DISC_R = 44.0f;
    static constexpr float PLATE_R = 39.0f;
    static constexpr glm::vec4 ARMED_FILL{1.0f, 0.95f, 0.7f, 1.0f};
    static inline const std::string ARMED_TEXT = "Нажми ещё раз — и он твой.";

    SkillCard();
    explicit SkillCard(std::string skill_id);
    const char* get_class_name() const override { return "SkillCard"; }

    std::string skill = "spin";

    void show_state(State new_state);
    State get_state() const { return state_; }

    // What the card shows now.
    const std::string& title_text() const;
    const std::string& lower_text() const;
    glm::vec4 fill_color() const;
    glm::vec4 rim_color() const;
    float rim_width() const;
    float icon_opacity() const;
    // The height its disc and wrapped texts take at the present width (at least HEIGHT).
    float needed_height() const;

protected:
    void on_process(double delta) override;
    void on_draw(Canvas& canvas) override;
    void on_resized() override;

private:
    void refit();

    State state_ = State::LOCKED;
    double clock_ = 0.0;
};
