// swipe_hint.h: SwipeHint, the tutorial's animated finger stroke with words over it: a
// slanting stroke across the grass ("Проведи по траве") or an upward stroke over a 3D thing,
// a stick to pick up ("Махни снизу вверх по палке, чтобы подобрать.").
// Made by the main screen in its interface layer above the HUD and handed to the day director
// as its `hint`; the director only calls start, point_at and stop. It covers the whole screen,
// lets every touch through, and updates only while showing. The target is held by handle: a
// freed target stops the hint on the next frame.
// Units: view units (px) of the interface layer; the grass stroke is laid out as shares of a
// 9:16 phone screen seen with a 70 degree field of view and placed so that it lands on the
// same spot of the 3D view on any screen shape. Main thread only.
#pragma once
#include <array>

#include <glm/vec2.hpp>

#include "engine/core/handle.h"
#include "engine/scene/node_3d.h"
#include "engine/ui/control.h"

class Label;

class SwipeHint : public Control {
public:
    static constexpr glm::vec2 FROM{0.3f, 0.69f};
    static constexpr glm::vec2 TO{0.7f, 0.85f};
    static constexpr double PHONE_ASPECT = 9.0 / 16.0;
    // On a view taller than wide the walk holds further from the tuft (clear of the hands):
    // the grass stroke is lifted by this share of the phone's height to stay on it.
    static constexpr float TALL_LIFT = 0.065f;
    static constexpr double PHONE_FOV = 70.0;
    static constexpr double PERIOD = 1.3;
    static constexpr float UP_HALF = 170.0f;
    static constexpr float UP_SLANT = 50.0f;
    static constexpr const char* STICK_WORDS = "Махни снизу вверх по палке, чтобы подобрать.";
    static constexpr const char* TUFT_WORDS = "Проведи по траве";

    SwipeHint();
    const char* get_class_name() const override { return "SwipeHint"; }

    // The grass stroke with TUFT_WORDS, from the start of its cycle.
    void start();
    // The upward stroke over a 3D thing with STICK_WORDS.
    void point_at(Node3D* thing);
    void stop();
    bool is_showing() const { return showing_; }
    bool is_pointing() const { return showing_ && target_.get() != nullptr; }
    Node3D* get_target() const { return target_.get(); }

    // A point given as shares of the phone screen, on this screen.
    glm::vec2 place(glm::vec2 phone_point) const;
    // The stroke's start and end on this screen.
    std::array<glm::vec2, 2> swipe_ends() const;
    // Where the finger is now, and the stroke's opacity (1 to 0 as a cycle ends).
    glm::vec2 finger_point() const;
    double get_fade() const;
    double get_time() const { return time_; }
    Label* get_words() const { return words_; }

protected:
    void on_process(double delta) override;
    void on_draw(Canvas& canvas) override;

private:
    void show_(const char* words);
    void place_words_();

    double time_ = 0.0;
    bool showing_ = false;
    bool had_target_ = false;
    Handle<Node3D> target_;
    Label* words_ = nullptr;
};
