// head_turn.h: HeadTurn, the day director's child that lets the player look left and right
// while walking: by tilting the phone like a steering wheel, by the A/D or arrow keys, or by
// resting the mouse near the left or right edge of the window. The combined wish becomes a
// head yaw and a small roll (degrees) moved by a critically damped spring; the director copies
// both to the walker every frame.
// Tilt: the gravity sensor (the accelerometer when it gives nothing), smoothed, rotated into the
// screen's quarter, read as a roll about a neutral found by short calibrations.
// Contract: main thread only. step() once a frame from the director; it does nothing for a
// non-positive delta. Turn values run from -1 (full left) to +1 (full right); a negative yaw
// looks to the right. Without the engine's input or app (tests) the keys, sensors and mouse
// read as idle; the overrides stand in for them.
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/node.h"

class HeadTurn : public Node {
public:
    static constexpr double LIMIT_DEG = 30.0;
    static constexpr double LIMIT_MAX_DEG = 45.0;
    static constexpr double DEAD_DEG = 3.0;
    static constexpr double FULL_TILT_DEG[3] = {24.0, 17.0, 12.0};
    static constexpr double OMEGA = 8.0;
    static constexpr double ROLL_AT_LIMIT = 2.5;
    static constexpr double GRAVITY_TAU = 0.06;
    static constexpr double ACCEL_TAU = 0.16;
    static constexpr double SENSOR_MIN = 3.0;
    static constexpr double IN_PLANE_MIN = 3.0;
    static constexpr double CALIB_SEC = 0.5;
    static constexpr int CALIB_TRIES = 6;
    static constexpr double CALIB_SPREAD_DEG = 5.0;
    static constexpr double NEUTRAL_MAX_DEG = 25.0;
    static constexpr double NEUTRAL_RATE = 4.0;
    static constexpr double REORIENT_DEG = 65.0;
    static constexpr double REORIENT_SEC = 1.0;
    static constexpr double YIELD_RATE = 5.0;
    static constexpr double RETURN_RATE = 1.6;
    static constexpr double AIM_DAMP = 30.0;
    static constexpr double KEY_SHARE = 1.0;
    static constexpr double MOUSE_EDGE = 0.1;
    static constexpr double MOUSE_SHARE = 0.7;

    HeadTurn();
    ~HeadTurn() override;
    const char* get_class_name() const override { return "HeadTurn"; }

    // Settings.
    bool enabled = true;
    int sensitivity = 1;  // index into FULL_TILT_DEG, clamped on use
    double bias = 0.0;    // clamped to -1..1 on use
    void set_limit_deg(double deg);
    double get_limit_deg() const { return limit_deg_; }
    // Whether a screen point lies on a HUD button; none: never.
    std::function<bool(glm::vec2)> over_ui;
    std::optional<glm::vec3> gravity_override;
    double mouse_override = -1.0;
    // Whether the device counts as a computer (mouse edges work); set at creation from the
    // feature tags.
    bool is_computer = true;

    // Outputs, degrees.
    double yaw_deg = 0.0;
    double roll_deg = 0.0;

    void step(double delta, bool free = true, bool aiming = false);
    void reset();
    void calibrate();
    double neutral_deg() const { return neutral_; }
    bool is_calibrated() const { return calibrated_; }
    int screen_quarter() const { return quarter_; }
    double velocity() const { return velocity_; }

    // The pieces of a step, public for their tests.
    double tilt_turn(double delta);
    double key_turn() const;
    double mouse_turn() const;
    static double edge_turn(double x_share);
    // A reading rotated into the axes of screen quarter q (0..3).
    static glm::dvec3 rotate_to_quarter(const glm::dvec3& g, int q);
    // The quarter whose rotation of g points most nearly down the screen; -1 when g's
    // in-plane part is too short.
    static int find_quarter(const glm::dvec3& g);

    // Pointer notices (also fed by the engine's input and app signals).
    void on_mouse_motion(glm::vec2 position, bool button_held);
    void on_mouse_button(bool any_held);
    void on_mouse_inside(bool inside);

protected:
    void on_enter_tree() override;
    void on_exit_tree() override;

private:
    void finish_calibration_();
    void start_calibration_();

    double limit_deg_ = LIMIT_DEG;
    double velocity_ = 0.0;
    double freedom_ = 1.0;
    glm::dvec3 gravity_{0.0};
    bool has_gravity_ = false;
    int quarter_ = 0;
    double off_time_ = 0.0;
    double neutral_ = 0.0;
    double neutral_target_ = 0.0;
    bool calibrated_ = false;
    bool first_calibration_ = true;
    double calib_timer_ = -1.0;
    std::vector<double> samples_;
    int tries_ = 0;
    // The mouse.
    bool mouse_seen_ = false;
    bool mouse_inside_ = false;
    glm::vec2 mouse_pos_{0.0f};
    bool mouse_held_ = false;
    uint64_t input_connection_ = 0;
};
