/*
 * Blends a fixed bias, device tilt, keys and the mouse into one turn wish per frame, then chases
 * it with a spring, or lets the head coast while aiming. Engine signals merely store the mouse
 * state, which step() reads later along with keys and sensors. tilt_turn() is the one wish with
 * memory: it filters gravity, picks the screen quarter and feeds the calibration timer, so
 * calibration advances only when it is called with a strong enough reading. reset() or calibrate()
 * has to run once before tilt counts, because the timer starts out idle.
 */
#include "game/run/head_turn.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/input/input.h"
#include "engine/platform/app.h"
#include "engine/platform/engine_services.h"
#include "engine/platform/features.h"

namespace {
constexpr double PI = 3.14159265358979323846;
constexpr double TO_DEG = 180.0 / PI;

double smoothstep01(double x) {
    const double t = std::clamp(x, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double sign_of(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }

double in_plane(const glm::dvec3& g) { return std::hypot(g.x, g.y); }
}  // namespace

HeadTurn::HeadTurn() : Node("HeadTurn") {
    is_computer = !(Features::has("mobile") || Features::has("web_android") || Features::has("web_ios"));
}

HeadTurn::~HeadTurn() = default;

void HeadTurn::on_enter_tree() {
    if (Input* input = engine_services().input; input && input_connection_ == 0)
        input_connection_ = input->event_received.connect(this, [this](const InputEvent& e) {
            const Input* in = engine_services().input;
            const bool held = in ? in->get_mouse_button_mask() != 0 : e.button_mask != 0;
            if (e.type == InputEventType::MouseMotion)
                on_mouse_motion(e.position, held);
            else if (e.type == InputEventType::MouseButton)
                on_mouse_button(held);
        });
    if (App* app = engine_services().app) {
        app->mouse_entered.connect(this, [this] { on_mouse_inside(true); });
        app->mouse_exited.connect(this, [this] { on_mouse_inside(false); });
    }
}

void HeadTurn::on_exit_tree() {
    if (Input* input = engine_services().input; input && input_connection_ != 0)
        input->event_received.disconnect(input_connection_);
    input_connection_ = 0;
    if (App* app = engine_services().app) {
        app->mouse_entered.disconnect_all(this);
        app->mouse_exited.disconnect_all(this);
    }
}

void HeadTurn::set_limit_deg(double deg) {
    limit_deg_ = std::clamp(std::isfinite(deg) ? deg : LIMIT_DEG, 0.0, LIMIT_MAX_DEG);
}

void HeadTurn::on_mouse_motion(glm::vec2 position, bool button_held) {
    mouse_seen_ = true;
    mouse_inside_ = true;
    mouse_pos_ = position;
    mouse_held_ = button_held;
}

void HeadTurn::on_mouse_button(bool any_held) { mouse_held_ = any_held; }

void HeadTurn::on_mouse_inside(bool inside) { mouse_inside_ = inside; }

// ---- The step ------------------------------------------------------------------------------

void HeadTurn::step(double delta, bool free, bool aiming) {
    if (!(delta > 0.0)) return;
    // bias works even with enabled off; the tilt filter and calibration then stand still.
    double turn = std::clamp(bias, -1.0, 1.0);
    if (enabled) {
        turn += tilt_turn(delta);
        turn += key_turn();
        turn += mouse_turn();
    }
    turn = std::clamp(turn, -1.0, 1.0);

    // freedom_ falls from 1 to 0 in 0.2 s (rate 5) and climbs back in 0.625 s (rate 1.6);
    // smoothstep01 softens both ends.
    if (free)
        freedom_ = std::min(1.0, freedom_ + RETURN_RATE * delta);
    else
        freedom_ = std::max(0.0, freedom_ - YIELD_RATE * delta);
    // The minus maps a right turn to negative yaw: turn 0.5 with limit 30 and full freedom gives
    // -15.
    const double target = -turn * limit_deg_ * smoothstep01(freedom_);

    if (aiming) {
        // The head coasts to a stop and ignores the target.
        const double keep = std::exp(-AIM_DAMP * delta);
        // Exact integral of a velocity decaying at AIM_DAMP, so the distance coasted does not
        // depend on the frame rate: 60 deg/s ends 2 degrees further on.
        yaw_deg += velocity_ * (1.0 - keep) / AIM_DAMP;
        velocity_ *= keep;
    } else {
        // Closed-form critically damped spring, stable at long frames where an Euler step could
        // overshoot. From rest 10 degrees off, 0.125 s gives k = 10 and leaves 20 * e^-1, about
        // 7.4 degrees.
        const double offset = yaw_deg - target;
        const double e = std::exp(-OMEGA * delta);
        const double k = (velocity_ + OMEGA * offset) * delta;
        yaw_deg = target + (offset + k) * e;
        velocity_ = (velocity_ - OMEGA * k) * e;
    }
    yaw_deg = std::clamp(yaw_deg, -LIMIT_MAX_DEG, LIMIT_MAX_DEG);
    roll_deg = yaw_deg / LIMIT_DEG * ROLL_AT_LIMIT;
}

// Keeps quarter_, neutral_ and the mouse state; with first_calibration_ set, the coming
// calibration replaces neutral_ at once instead of gliding.
void HeadTurn::reset() {
    yaw_deg = roll_deg = velocity_ = 0.0;
    freedom_ = 1.0;
    gravity_ = glm::dvec3(0.0);
    has_gravity_ = false;
    calibrated_ = false;
    first_calibration_ = true;
    off_time_ = 0.0;
    calibrate();
}

// Leaves calibrated_ alone, so an already calibrated tilt keeps steering on the old neutral while
// new samples gather.
void HeadTurn::calibrate() {
    tries_ = 0;
    start_calibration_();
}

void HeadTurn::start_calibration_() {
    calib_timer_ = CALIB_SEC;
    samples_.clear();
}

// ---- Tilt ------------------------------------------------------------------------------------

glm::dvec3 HeadTurn::rotate_to_quarter(const glm::dvec3& g, int q) {
    switch (((q % 4) + 4) % 4) {
        case 1: return {-g.y, g.x, g.z};
        case 2: return {-g.x, -g.y, g.z};
        case 3: return {g.y, -g.x, g.z};
        default: return g;
    }
}

int HeadTurn::find_quarter(const glm::dvec3& g) {
    if (in_plane(g) < IN_PLANE_MIN) return -1;
    int best = 0;
    // Down is negative y, so the lowest rotated y wins: g = (9.8, 0, 0) gives 0, 9.8, 0, -9.8 and
    // picks quarter 3.
    double best_y = rotate_to_quarter(g, 0).y;
    for (int q = 1; q < 4; ++q) {
        const double y = rotate_to_quarter(g, q).y;
        if (y < best_y) {  // on equal y the lower quarter stays
            best_y = y;
            best = q;
        }
    }
    return best;
}

double HeadTurn::tilt_turn(double delta) {
    glm::dvec3 reading(0.0);
    double tau = GRAVITY_TAU;
    if (gravity_override) {
        reading = glm::dvec3(*gravity_override);
    } else if (const Input* input = engine_services().input) {
        reading = glm::dvec3(input->get_gravity());
        if (glm::length(reading) < SENSOR_MIN) {
            reading = glm::dvec3(input->get_accelerometer());
            tau = ACCEL_TAU;
        }
    }
    if (!(glm::length(reading) >= SENSOR_MIN)) return 0.0;  // no sensor, as on computers

    if (!has_gravity_) {
        // The first reading is taken whole; filtering up from zero could leave the vector too
        // short to choose a quarter.
        gravity_ = reading;
        has_gravity_ = true;
    } else {
        gravity_ += (reading - gravity_) * (1.0 - std::exp(-delta / tau));
    }

    // The quarter follows the device freely only until the first sample; after that a change needs
    // the timed test below, which restarts calibration, so samples from two quarters never mix.
    if (!calibrated_ && samples_.empty()) {
        const int q = find_quarter(gravity_);
        if (q >= 0) quarter_ = q;
    } else if (in_plane(gravity_) >= IN_PLANE_MIN) {
        const glm::dvec3 r = rotate_to_quarter(gravity_, quarter_);
        // Angle between screen-down and in-plane gravity. The nearest quarter changes at 45
        // degrees, yet more than 65 must hold for a full second, which stops flicker near the
        // diagonal.
        const double cosine = -r.y / in_plane(r);
        const double off_deg = std::acos(std::clamp(cosine, -1.0, 1.0)) * TO_DEG;
        off_time_ = off_deg > REORIENT_DEG ? off_time_ + delta : 0.0;
        if (off_time_ >= REORIENT_SEC) {
            off_time_ = 0.0;
            const int q = find_quarter(gravity_);
            if (q >= 0 && q != quarter_) {
                quarter_ = q;
                // Tilt reads as 0 until the new calibration ends, and with calibrated_ off that
                // one is accepted whatever its spread.
                calibrated_ = false;
                calibrate();
            }
        }
    }

    const glm::dvec3 r = rotate_to_quarter(gravity_, quarter_);
    const double roll = std::asin(std::clamp(r.x / glm::length(r), -1.0, 1.0)) * TO_DEG;

    if (calib_timer_ >= 0.0) {
        // Sampling before the countdown guarantees one sample even when a single frame outlasts
        // CALIB_SEC.
        samples_.push_back(roll);
        calib_timer_ -= delta;
        if (calib_timer_ < 0.0) finish_calibration_();
    }
    if (!calibrated_) return 0.0;

    neutral_ += (neutral_target_ - neutral_) * (1.0 - std::exp(-NEUTRAL_RATE * delta));
    const double tilt = roll - neutral_;
    // The dead zone is subtracted, so turning starts from 0 without a jump: at sensitivity 1 a
    // tilt of 11.5 gives (11.5 - 3) / 17 = 0.5.
    if (std::abs(tilt) <= DEAD_DEG) return 0.0;
    const double full = FULL_TILT_DEG[std::clamp(sensitivity, 0, 2)];
    return sign_of(tilt) * std::clamp((std::abs(tilt) - DEAD_DEG) / full, 0.0, 1.0);
}

void HeadTurn::finish_calibration_() {
    calib_timer_ = -1.0;
    if (samples_.empty()) return;
    const auto [lo, hi] = std::minmax_element(samples_.begin(), samples_.end());
    const double spread = *hi - *lo;
    double sum = 0.0;
    for (double s : samples_) sum += s;
    const double mean = sum / static_cast<double>(samples_.size());
    samples_.clear();
    if (calibrated_ && spread > CALIB_SPREAD_DEG) {
        // The phone moved: try again a few times, keeping the neutral meanwhile.
        tries_ += 1;
        if (tries_ < CALIB_TRIES) start_calibration_();
        return;
    }
    neutral_target_ = std::clamp(mean, -NEUTRAL_MAX_DEG, NEUTRAL_MAX_DEG);
    if (first_calibration_) neutral_ = neutral_target_;
    first_calibration_ = false;
    calibrated_ = true;
}

// ---- Keys and the mouse ------------------------------------------------------------------------

double HeadTurn::key_turn() const {
    const Input* input = engine_services().input;
    if (!input) return 0.0;
    const bool left = input->is_key_pressed(Key::Left) || input->is_key_pressed(static_cast<Key>('A'));
    const bool right = input->is_key_pressed(Key::Right) || input->is_key_pressed(static_cast<Key>('D'));
    return (right ? KEY_SHARE : 0.0) - (left ? KEY_SHARE : 0.0);
}

double HeadTurn::edge_turn(double x) {
    // At x = 0.05 the ramp is halfway, giving -0.35; x beyond the window edge saturates at -0.7.
    if (x < MOUSE_EDGE) return -smoothstep01((MOUSE_EDGE - x) / MOUSE_EDGE) * MOUSE_SHARE;
    if (x > 1.0 - MOUSE_EDGE) return smoothstep01((x - (1.0 - MOUSE_EDGE)) / MOUSE_EDGE) * MOUSE_SHARE;
    return 0.0;
}

double HeadTurn::mouse_turn() const {
    if (mouse_override >= 0.0) return edge_turn(mouse_override);
    // mouse_seen_ matters because the initial position (0, 0) would otherwise read as the far left
    // edge.
    if (!is_computer || !mouse_seen_ || !mouse_inside_ || mouse_held_ || !is_inside_tree()) return 0.0;
    const App* app = engine_services().app;
    if (!app || !app->is_window_focused()) return 0.0;
    if (over_ui && over_ui(mouse_pos_)) return 0.0;
    const glm::ivec2 size = app->get_window_size();
    if (size.x <= 0) return 0.0;
    return edge_turn(static_cast<double>(mouse_pos_.x) / size.x);
}
