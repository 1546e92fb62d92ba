// encounter_stage.h: EncounterStage, the meeting around an encounter dialogue: it puts the
// neighbour at the roadside ahead of the stop, lets them call out when the hero comes within
// 10 m, walks the hero up with the stick lowered and his view on their face, tells the page
// when he has arrived, and after the answer lets the neighbour wave and say goodbye (or stay
// for the bet, the garden raid or the quiet walk). It drives the page (which does not step
// itself in a day) and keeps a per-frame update of its own, since only the director stands
// still during a pause. A child "EncounterStage" of the day director, made when the director
// is given its encounter page. Units: metres along the day (d; z = −d), seconds.
// Main thread only.
#pragma once
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "game/world/npc.h"

class DayDirector;
class EncounterPage;

class EncounterStage : public Node {
public:
    static constexpr double STOP_BEFORE = 2.2;
    static constexpr double STOP_BEFORE_KIOSK = 2.5;
    static constexpr double NPC_X = 1.3;
    static constexpr double NPC_X_KIOSK = 1.55;
    static constexpr double WALKER_X = 0.0;
    static constexpr double HAIL_AT = 10.0;
    static constexpr double LOOK_WEIGHT = 0.8;
    static constexpr double LOOK_WEIGHT_KIOSK = 0.94;
    static constexpr double LOOK_BELOW_FACE = 0.3;
    static constexpr double FREE_BEHIND = 14.0;
    static constexpr double BYE_WAIT = 4.0;
    static constexpr double BYE_AFTER = 0.5;  // the goodbye waits this long after the release
    static constexpr double ARRIVE_WITHIN = 0.03;
    static constexpr double MIN_SPEED = 0.15;
    static constexpr double KIOSK_TURN = 0.35;  // the kiosk turns only this share toward the stop

    // Per kind: the set pieces (owner, watchman) take their own values.
    static double stop_before(const std::string& kind);
    static double look_weight(const std::string& kind);
    static double npc_x(const std::string& kind);
    static bool is_set(const std::string& kind);
    static bool is_hold_outcome(const std::string& outcome);  // start_bet, raid_garden, go_quiet

    EncounterStage() : Node("EncounterStage") { set_process(true); }
    const char* get_class_name() const override { return "EncounterStage"; }

    void setup(DayDirector* director);
    void bind_panel(EncounterPage* page);
    // Places the neighbour of encounter `id` so that the hero stops at day distance `stop_at`.
    Npc* place(const std::string& id, double stop_at);
    // Starts staging `id`; the day distance where the hero will stop.
    double begin(const std::string& id);
    // One step of the walk-up (director's mode ENCOUNTER); the hero's walking speed.
    double step(double delta);
    void release(const std::string& outcome);
    void clear();
    void finish_held();
    Npc* held() const { return held_.get(); }

    Npc* get_npc() const { return npc_.get(); }
    const std::string& npc_id() const { return npc_id_; }
    double npc_d() const { return npc_d_; }
    double stop_d() const { return stop_d_; }
    bool hailed() const { return hailed_; }
    bool arrived() const { return arrived_; }
    bool active() const { return active_; }
    EncounterPage* page() const;
    double bye_left() const { return bye_left_; }

    Signal<std::string, Npc*> placed;

    void tick(double delta);  // the per-frame update

protected:
    void on_process(double delta) override { tick(delta); }

private:
    void stow_(bool on);
    void drop_npc_();
    std::string kind_of_(const std::string& id) const;
    void forget_from_page_(Npc* npc);

    DayDirector* director_ = nullptr;  // our parent, which outlives us
    Handle<EncounterPage> page_;
    Handle<Npc> npc_;
    std::string npc_id_;
    double npc_d_ = 0.0;
    double stop_d_ = 0.0;
    bool hailed_ = false;
    bool arrived_ = false;
    bool active_ = false;
    std::vector<Handle<Npc>> gone_;
    double from_d_ = 0.0;
    std::string bye_id_;
    double bye_left_ = -1.0;
    Handle<Npc> held_;
    std::string held_id_;
};
