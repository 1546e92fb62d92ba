// day_skills.h: DaySkills, the player's two active skills in a day: the spin (the stick sweeps
// the half circle ahead within 0.44 s and cuts, strikes and takes everything in reach) and the
// tape (once a stretch, mends the stick in hand and makes it stronger until the stretch ends).
// The stare has no action here: the street events use it.
// Contract: the director's child "DaySkills", made after the strike chain and set up once;
// the director calls step() right after StrikePlayer::advance, so every spin hit lands inside
// the director's step. Spin hits are not scored here: each goes out as the slicer's own
// stalk_hit / hazard_hit / pickup_hit, so the strike effects, the director and the sound layer
// treat it like a swipe's hit (weed results carry spin true and never the outcome clean).
// Whether a skill is owned, the spin's cool-down and the tape's effect belong to the run state.
// Targets are held by handle: one freed, felled or taken before its moment is skipped.
// Space and F reach us through UiRoot::unhandled_input (a key a page used never arrives); only
// a fresh press counts. Units: seconds, metres, radians (degrees where a name says so).
// Main thread only.
#pragma once
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/handle.h"
#include "engine/core/node.h"
#include "engine/core/signal.h"

class ChargeRing;
class DayDirector;
class Hud;
class Node3D;
struct InputEvent;

class DaySkills : public Node {
public:
    static constexpr double SPIN_LEAD = 0.16;       // the wind-up before the sweep
    static constexpr double SPIN_PASS = 0.24;       // the sweep across the half circle
    static constexpr double SPIN_END = 0.44;        // the spin's whole length
    static constexpr double SPIN_SIDE_DEG = 62.0;
    static constexpr double SPIN_DIP_DEG = 5.0;
    static constexpr double SPIN_SPEED = 3.5;       // force on a weed before the stick's factors
    static constexpr double SPIN_BOSS_SPEED = 2.5;
    static constexpr double MOW_HEIGHT = 0.14;      // highest cutting point (the boss: BOSS_MOW_HEIGHT)
    static constexpr double BOSS_MOW_HEIGHT = 0.5;
    static constexpr double SPIN_SHAKE = 14.0;      // px
    static constexpr glm::vec3 POPUP_SKILL{0.55f, 0.8f, 1.0f};
    static constexpr double WAIT_LINE_SEC = 6.0;
    static constexpr double BEHIND_OK = 0.05;       // a target this far behind the walker still counts
    static constexpr double MOW_SHARE = 0.6;        // of the reach: the grass circle's radius
    static constexpr float MOW_RADIUS = 0.7f;

    DaySkills() : Node("DaySkills") {}
    const char* get_class_name() const override { return "DaySkills"; }

    // Keeps the director, makes "SkillLayer" with the "ChargeRing" and connects the strike
    // player's spin signals and the director's stick_result.
    void setup(DayDirector* director);
    void step(double delta);
    // No spin, no targets, the ring stopped (the director clears the day).
    void clear();

    bool is_spinning() const { return clock_ >= 0.0; }
    // side +1 (left to right), -1, or 0 for the next side; false when nothing started.
    bool try_spin(double side);
    bool try_tape();
    // At every swipe start: a touch on a HUD button never charges a spin.
    void on_touch(glm::vec2 screen_pos);

    ChargeRing* get_ring() const { return ring_; }
    double spin_clock() const { return clock_; }
    int spin_side() const { return side_; }
    int spin_cuts() const { return cuts_; }
    int target_count() const { return static_cast<int>(targets_.size()); }

    Signal<double> spin_started;  // side
    Signal<int> spin_finished;    // cuts
    Signal<> spin_charged;
    Signal<> spin_refused;
    Signal<int> taped;            // durability given

protected:
    void on_enter_tree() override;
    void on_exit_tree() override;

private:
    enum class TargetType { Weed, Hazard, Pickup };
    struct Target {
        Handle<Node3D> node;
        TargetType type = TargetType::Weed;
        double bearing = 0.0;
        double at = 0.0;
    };
    void link_hud_();
    bool spin_room_() const;
    void refuse_();
    void gather_();
    void advance_spin_(double delta);
    void hit_(const Target& t);
    void mow_();
    void end_spin_();
    std::vector<glm::vec3> swing_line_() const;
    void say_free_(const char* event);
    void on_input_(const InputEvent& e);
    void on_stick_result_(const std::string& outcome);
    // The walker's ground point, forward and right flattened onto the ground.
    void walker_frame_(glm::vec3& at, glm::vec3& forward, glm::vec3& right) const;

    DayDirector* director_ = nullptr;  // our parent, which outlives us
    ChargeRing* ring_ = nullptr;
    Handle<Hud> linked_hud_;
    ConnectionId spin_conn_ = 0;
    ConnectionId tape_conn_ = 0;
    Handle<Node> ui_;
    ConnectionId ui_conn_ = 0;
    bool space_down_ = false;
    bool f_down_ = false;

    double clock_ = -1.0;
    int side_ = 1;
    int next_side_ = 1;
    std::vector<Target> targets_;
    int cuts_ = 0;
    double swept_ = -1.5707963267948966;
    double wait_left_ = 0.0;
    bool taped_before_ = false;
};
