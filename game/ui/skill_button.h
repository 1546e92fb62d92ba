// skill_button.h: SkillButton, the HUD's round skill button (one for `spin`, one for
// `tape`): the skill's icon on its plate, a dark pie over the part not yet recharged with
// a white ring over the rest and the whole seconds left, and a pulsing gold rim once ready.
// It pops when it turns ready and shakes (nudge) when a spin is refused.
// Contract: a TapButton (pages listen to `tapped`) that clears its text and styles and
// draws everything itself. The HUD calls show_state every frame while the spin recharges;
// the button redraws only on a visible change (0.004 of the share, or a new whole second)
// and, through its per-frame update (scaled frame time), while it nudges, pops or pulses
// ready. Sizes in view units. Main thread only.
#pragma once
#include <string>

#include "game/ui/tap_button.h"

class SkillButton : public TapButton {
public:
    static constexpr float SIDE = 124.0f;
    static constexpr double NUDGE_SEC = 0.35;
    static constexpr double POP_SEC = 0.3;
    static constexpr float SHARE_STEP = 0.004f;

    SkillButton();
    const char* get_class_name() const override { return "SkillButton"; }

    std::string skill = "spin";
    float ratio = 1.0f;         // recharged share 0..1; ready at 1
    double seconds_left = 0.0;  // until ready

    // Share clamped to 0..1, seconds at least 0; pops when it turns ready.
    void show_state(float new_ratio, double left = 0.0);
    bool is_ready() const { return ratio >= 1.0f; }
    void nudge();
    void pop();

    // The number drawn over the pie: the whole seconds left rounded up, empty when ready or 0.
    std::string digit_text() const;
    double get_nudge() const { return nudge_; }
    double get_pop() const { return pop_; }
    // Times the button was drawn (for the redraw checks).
    int get_draw_count() const { return draws_; }

protected:
    void on_process(double delta) override;
    void on_draw(Canvas& canvas) override;

private:
    int whole_seconds() const;

    double nudge_ = 0.0;
    double pop_ = 0.0;
    double clock_ = 0.0;
    float shown_share_ = -1.0f;
    int shown_seconds_ = -1;
    int draws_ = 0;
};
