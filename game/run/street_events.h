// street_events.h: StreetEvents, the three scripted street events of a story day: the geese
// chase (the encounter "geese", with no dialogue: the pond and two geese stand in the street and
// chase the hero past it), the garden raid past the chained dog (after the answer raid_garden to
// "garden") and the watchman's quiet walk (after go_quiet to "watchman"). What they share: the
// banner, the neighbour's parting shout, the stare tried at each event's start, the results
// (`won`, `lost` for the raid and the walk; `clean`, `stung` for the geese) and `finished`.
// Contract: the director's child "StreetEvents", made with the encounter stage when the
// encounter page is bound; the director steps it every frame after the mode's own step and
// calls step_raid in its mode GARDEN. Neighbours and weeds held across an event are handles:
// one freed elsewhere reads as none (the garden's owner, dog and nettles belong to the
// staging's neighbour; the pond and the geese are ours). Missing collaborators (run state,
// effects, sounds, HUD, page) are skipped.
// The raid counts its nettles per touch, not per strike: a slow swipe is committed as several
// strikes (every StrikePlayer::MAX_AIM_SEC), so the director passes each strike's touch number
// at its start and tells us when the last strike of a touch has ended.
// Split over street_events.cpp (the common machinery and the geese) and
// street_events_garden.cpp (the garden raid with its dog, and the quiet walk).
// Units: metres along the day (d; z = -d), seconds, radians, dB. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/handle.h"
#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/scene/node_3d.h"
#include "game/run/stretch_plan.h"
#include "game/strike/weed_stalk.h"
#include "game/world/npc.h"

class DayDirector;
class EncounterStage;
class Hazard;
class Label;

class StreetEvents : public Node {
public:
    static constexpr const char* GARDEN = "garden";
    static constexpr const char* WATCHMAN = "watchman";
    static constexpr const char* GEESE = "geese";
    enum class Raid { None, StepIn, On, Over };

    // The geese.
    static constexpr double POND_X = 1.8;
    static constexpr double GEESE_SEEN = 9.0;
    static constexpr double GEESE_HISS = 6.0;
    static constexpr double GEESE_GO = 2.4;
    static constexpr double GEESE_CLEAR_FROM = 26.0;  // the pond's strip is kept clear from this close
    static constexpr double GEESE_FREE_PAST = 16.0;   // freed this far past the chase's length
    static inline const glm::vec3 GOOSE_SPOTS[2] = {{-0.55f, 0.0f, 0.55f}, {-0.3f, 0.0f, -0.8f}};
    static constexpr double BANNER_Y = 0.3;
    static constexpr double NPC_LINE_WAIT = 8.0;
    static constexpr glm::vec3 BANNER_COLOR{1.0f, 0.92f, 0.3f};
    static constexpr float BANNER_SIZE = 64.0f;
    // The garden raid (owner's frame; x mirrored by the owner's side).
    static constexpr double NETTLE_GAP = 0.26;
    static constexpr double NETTLE_FRONT = 0.4;
    static constexpr double NETTLE_SCALE = 0.85;
    static constexpr double RAID_FROM = 1.25;
    static constexpr double DOG_REACH = -0.22;
    static constexpr int DOG_LEAPS = 5;
    static constexpr double DOG_LEAP_SEC = 0.28;
    static constexpr double DOG_OUT = 0.16;
    static constexpr double DOG_CHARGE_SEC = 0.22;
    // The quiet walk.
    static constexpr double QUIET_END = 11.0;

    StreetEvents() : Node("StreetEvents") {}
    ~StreetEvents() override;
    const char* get_class_name() const override { return "StreetEvents"; }

    void setup(DayDirector* director, EncounterStage* stage);
    // Every frame after the mode's own step: banner, parting shout, dog, quiet walk, geese.
    void step(double delta);
    void clear();
    // After an answer; true only when the garden raid began (the director enters GARDEN).
    bool start(const std::string& id, const std::string& outcome);
    // An encounter without a dialogue ("geese"): placed by place_geese instead of a neighbour.
    static bool is_untalked(const std::string& id);
    void place_geese(double at_d, double side = 1.0);

    // ---- The walk's hooks ----
    bool fleeing = false;  // the geese chase the hero
    double walk_mult() const;
    // A burn during the chase: true when it would be the day's last (the director fines instead).
    bool on_sting();
    const std::vector<Handle<WeedStalk>>& get_nettles() const { return nettles_; }
    // A strike of touch number `touch` starts playing.
    void on_swipe_started(uint64_t touch = 0);
    void on_cut(WeedStalk* stalk);
    // The last strike of the touch ended.
    void on_swipe_ended();
    // A hazard struck with the stick, before the director's own handling.
    void on_noise(Hazard* hazard);
    // The walker's speed in m/s while the director is in GARDEN.
    double step_raid(double delta);

    // The quiet walk's stones, rebar and nettles from a stop point.
    static std::vector<StretchItem> quiet_items(double from);

    // ---- Queries ----
    Npc* get_dog() const { return dog_.get(); }
    std::vector<Npc*> get_geese() const;
    Npc* get_pond() const { return pond_.get(); }
    Npc* get_owner() const { return owner_.get(); }
    std::string banner_text() const;
    double chase_end() const { return chase_end_; }
    bool geese_seen() const { return seen_; }
    bool geese_done() const { return done_; }
    double dog_progress() const { return u_; }
    double dog_charge() const { return v_; }
    int dog_leaps() const { return leaps_; }
    glm::vec3 stand_point() const { return stand_; }
    double quiet_end() const { return quiet_end_; }

    Raid raid = Raid::None;
    double raid_left = 0.0;
    double raid_total = 0.0;
    bool dog_cowed = false;
    bool quiet = false;

    Signal<std::string, std::string> finished;  // id, result
    Signal<std::string, bool> stared;           // id, worked

private:
    // -- common (street_events.cpp)
    void show_banner_(const std::string& text, double sec);
    void npc_says_(const std::string& id, const std::string& key);
    void step_shout_(double delta);
    bool stare_(const std::string& id, const std::string& line, double side, bool worked);
    void sound_(const std::string& sound, double db = 0.0, double pitch = 1.0);
    void popup_(const std::string& text, const glm::vec3& at, const glm::vec3& color);
    void free_geese_();
    void step_geese_(double delta);
    void start_chase_();
    void run_geese_(double delta);
    void end_chase_();
    glm::vec3 ahead_of_walker_(double ahead, double up) const;
    // -- the garden and the quiet walk (street_events_garden.cpp)
    void on_placed_(const std::string& id, Npc* npc);
    void setup_garden_(Npc* owner);
    void start_raid_();
    void end_raid_(bool won, bool late);
    void leap_(int n);
    void step_dog_(double delta);
    void place_chain_();
    void start_quiet_();
    void step_quiet_();

    DayDirector* director_ = nullptr;  // our parent, which outlives us
    EncounterStage* stage_ = nullptr;  // a sibling made just before us, likewise
    Label* banner_ = nullptr;
    double banner_left_ = 0.0;
    struct Shout {
        std::string id;
        std::string key;
        double left = 0.0;
        Handle<Npc> npc;
    };
    bool shout_pending_ = false;
    Shout shout_;

    // Geese.
    Handle<Npc> pond_;
    std::vector<Handle<Npc>> geese_;
    double pond_d_ = 0.0;
    double pond_side_ = 1.0;
    bool seen_ = false;
    bool done_ = false;
    double chase_end_ = 0.0;
    bool clean_ = true;
    double honk_ = 0.0;
    double sweep_ = 0.0;
    double clock_ = 0.0;
    double cry_timer_ = 0.0;

    // Garden.
    Handle<Npc> owner_;
    Handle<Npc> dog_;
    Handle<Node3D> chain_;
    std::vector<Handle<WeedStalk>> nettles_;
    double side_ = 1.0;
    uint64_t touch_ = 0;
    bool touch_seen_ = false;
    int swipe_nettles_ = 0;
    glm::vec3 stand_{0.0f};
    int leaps_ = 0;
    double leap_t_ = -1.0;
    double u_ = 0.0, v_ = 0.0;
    double leap_from_ = 0.0, leap_to_ = 0.0;
    glm::vec3 home_{0.0f}, end_{0.0f}, out_{0.0f};
    bool charging_ = false;
    double bark_ = 0.0;
    double wrap_ = -1.0;
    double fence_z_ = 0.0;        // the owner's fence line (walk-frame z), kept for the wrap-up
    glm::vec3 look_at_{0.0f};     // where the hero looks during the raid (global)

    // Quiet walk.
    double quiet_end_ = 0.0;
};
