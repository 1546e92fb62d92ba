// swipe_line.h: SwipeLine, the trail of the swipe now being drawn: a soft wide line, a core
// line and a dot at the finger, fading out FADE_SEC after the finger lifts.
// Owned and driven by the day director (one line named "SwipeLine" on its layer "AimLayer"):
// begin on the swipe tracker's swipe_started, add with every step's end point, release on
// swipe_ended, clear when the day stops or the walker turns at a junction.
// Points come in window pixels (as the swipe tracker gives them) and are kept in view units.
// The fade runs on the scaled frame time, so it lingers in slow motion. It covers the whole
// screen and never takes pointer events. It redraws only when a point comes or goes and
// while it fades. Main thread only.
#pragma once
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/control.h"

class SwipeLine : public Control {
public:
    static constexpr double FADE_SEC = 0.2;
    static constexpr float WIDTH = 12.0f;

    SwipeLine();
    const char* get_class_name() const override { return "SwipeLine"; }

    // A warm white; a setting of the widget.
    glm::vec4 color{1.0f, 0.97f, 0.82f, 0.8f};

    // A fresh live trail at the point (any old trail is dropped), fully opaque.
    void begin(glm::vec2 screen_pos);
    // Appends a point while the trail is live; ignored otherwise.
    void add(glm::vec2 screen_pos);
    // Stops taking points and starts the fade.
    void release();
    // Drops the trail at once (not live, no points, faded).
    void clear();

    int get_point_count() const { return static_cast<int>(points_.size()); }
    const std::vector<glm::vec2>& get_points() const { return points_; }
    bool is_live() const { return live_; }
    double get_fade() const { return fade_; }

protected:
    void on_process(double delta) override;
    void on_draw(Canvas& canvas) override;

private:
    glm::vec2 to_local_(glm::vec2 screen_pos) const;

    std::vector<glm::vec2> points_;
    bool live_ = false;
    double fade_ = 0.0;  // 1 to 0, the opacity factor
};
