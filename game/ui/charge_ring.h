// charge_ring.h: ChargeRing, the ring that grows under the finger while the spin skill
// charges, then swells into a pulsing gold ring with arrows to both sides (swipe either way).
// Owned and driven by the day's skills (one ring "ChargeRing" on their layer "SkillLayer"):
// begin at the touch point, `ratio` written every day step while charging, charged when the
// charge completes, stop on cancel, on a spin swipe and when the skills are cleared.
// Points come in window pixels (as the strike player gives them) and are kept in view
// units. It covers the screen, never takes pointer events, and updates (on the scaled frame
// time) only while it shows. Main thread only.
#pragma once
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/control.h"

class ChargeRing : public Control {
public:
    static constexpr float RADIUS = 96.0f;
    static constexpr float WIDTH = 14.0f;
    static constexpr glm::vec4 READY_COLOR{1.0f, 0.86f, 0.2f, 1.0f};
    static constexpr glm::vec4 FILL_COLOR{1.0f, 1.0f, 1.0f, 0.9f};
    static constexpr glm::vec4 TRACK_COLOR{0.07f, 0.07f, 0.1f, 0.4f};
    static constexpr double POP_SEC = 0.22;

    ChargeRing();
    const char* get_class_name() const override { return "ChargeRing"; }

    glm::vec2 at{0.0f};   // where the finger went down, view units
    float ratio = 0.0f;   // the charged share 0..1; the owner writes it
    bool ready_now = false;  // the ready look is on; the owner reads it

    // Shows the charging ring at the point: ratio 0, not ready, no swell.
    void begin(glm::vec2 screen_pos);
    // The ready look where begin put it: ratio 1, swelling for POP_SEC.
    void charged();
    // Hidden and idle.
    void stop();
    bool is_showing() const { return is_visible(); }

    // What the ready look draws now: the ring's radius and colour.
    float ready_radius() const;
    glm::vec4 ready_color() const;

protected:
    void on_process(double delta) override;
    void on_draw(Canvas& canvas) override;

private:
    double pop_left_ = 0.0;
    double clock_ = 0.0;
};
