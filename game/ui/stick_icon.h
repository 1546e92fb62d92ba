// stick_icon.h: StickIcon, the HUD's stick plate (named `Stick` there): a small card that
// shows the stick in hand at a glance: its kind and colour, one crack per lost hit point,
// tape, a stub broken off at half length, a dashed outline when there is none, the rage
// glow, the spare count ("+2"), a pulse when the stick is on its last legs, and a shake
// (jolt) when a strike bounces or the stick is hurt. Its class-level paint draws a stick of
// any kind along a segment, whole or broken; the stick card draws its picture with it.
// Contract: the HUD copies the run state in with show_run (every refresh, on stick_changed,
// when the rage starts and ends) and connects the strike player's strike_bounced to jolt.
// The plate draws on a 184 × 200 design box scaled uniformly into its rectangle; it lets
// the pointer through (the HUD lays a tap button over it) and runs its per-frame update
// (scaled frame time) only while something moves: the glow, the last-legs pulse or a jolt.
// Main thread only.
#pragma once
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/control.h"

class Canvas;
class RunState;

class StickIcon : public Control {
public:
    static constexpr glm::vec2 DESIGN{184.0f, 200.0f};
    static constexpr glm::vec2 GRIP{36.0f, 168.0f};
    static constexpr glm::vec2 TIP{148.0f, 32.0f};
    static constexpr double JOLT_SEC = 0.3;
    static constexpr glm::vec4 WOOD{0.62f, 0.45f, 0.25f, 1.0f};
    static constexpr glm::vec4 GLOW{1.0f, 0.3f, 0.1f, 1.0f};
    static constexpr glm::vec4 TAPE{0.16f, 0.38f, 0.86f, 1.0f};
    static constexpr glm::vec4 CREAM{1.0f, 0.97f, 0.88f, 0.9f};
    static constexpr glm::vec4 ALARM{1.0f, 0.55f, 0.5f, 0.95f};
    static constexpr float LENGTH = 175.0f;  // the stick length paint's widths are given for

    StickIcon();
    const char* get_class_name() const override { return "StickIcon"; }

    glm::vec4 stick_color = WOOD;
    std::string icon = "switch";  // switch, sword, pole or gun; anything else draws as switch
    int durability = 2;
    int hp = 2;
    bool stub = false;
    bool present = true;
    int spares = 0;
    bool glow = false;
    bool taped = false;

    // Copies the stick in hand from the run state, starts or stops the update, redraws.
    void show_run(const RunState& run);
    // A 0.3 s sideways shake.
    void jolt();
    // Crack marks: 0 with no stick or a stub, else durability − hp clamped to 0..durability.
    int cracks() const;
    // Present and either a stub, or durability above 1 with at most 1 hit point left.
    bool is_last_legs() const;
    double get_jolt() const { return jolt_; }
    // The plate's fill now (cream, pulsing toward pale red on last legs).
    glm::vec4 plate_color() const;

    // A stick of `kind` from the grip end `a` to the tip end `b`; broken ends halfway in
    // splinters. Widths are for a 175-unit stick and scale with the length; a segment of
    // length 1 or less draws nothing.
    static void paint(Canvas& canvas, std::string_view kind, glm::vec4 color, glm::vec2 a, glm::vec2 b,
                      bool broken = false);

protected:
    void on_process(double delta) override;
    void on_draw(Canvas& canvas) override;

private:
    bool is_moving() const;
    void update_process();

    double clock_ = 0.0;
    double jolt_ = 0.0;
};
