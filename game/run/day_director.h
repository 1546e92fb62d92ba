// day_director.h: DayDirector, the played day. Runs one story day, one zen walk or one daily
// run at a time, from its start to the walk home or the loss, and owns everything that exists
// only during such a run: the day world with the walker, the container of spawned things and
// the strike chain (tracker, strike player, slicer).
// Contract: main thread only. The main screen creates one director for the program's life,
// sets manual_clock and calls step() once a frame; without manual_clock the director steps
// itself from its own per-frame update. Every hit of the slicer arrives inside step() (the
// strike player plays strikes there). Collaborators that may be missing (the run state, the
// day world, the voice, the effects, the pages) are tested before each use and skipped
// quietly when absent.
// Units: metres along the day's walk (d; the walker's z is -d), seconds, degrees in data.
// The class is split by concern: day_director.cpp (set-up, starts, stop, resume, queries),
// day_director_walk.cpp (the step and the walk), day_director_stretches.cpp (plans, spawning,
// growing, freeing, scoring), day_director_hits.cpp (swings and hits with their feedback,
// voice requests, the stick hand-over, cues and the clean-up), day_director_forks.cpp
// (forks with their signposts and the blink, the tutorial's lessons and glints),
// day_director_encounters.cpp (meetings through the encounter page and the EncounterStage
// child, their answers, the street events' services, the bet) and day_director_boss.cpp
// (the hogweed boss fight).
// day_director_village.cpp holds village days: the route, junction choices, corners, the
// rebasing through a turn and the village encounter pick; the turns themselves are DayTurns
// and the head is HeadTurn, both children. The day's skills (DaySkills) and the street events
// (StreetEvents) are children of their own too. Without the day world's
// prefab (as in unit tests) a bare 3D root holds the walker and the world's services are
// skipped.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/dict.h"
#include "engine/core/handle.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/signal.h"
#include "engine/math/aabb.h"
#include "engine/math/transform_3d.h"
#include "game/run/day_config.h"
#include "game/run/stretch_plan.h"
#include "game/shared/hit_result.h"

struct BuildOptions;
class ColorRect;
class DayRoute;
class DaySkills;
class DayTurns;
class DayWorld;
class EncounterPanel;
class EncounterPage;
class EncounterPanelPage;
class EncounterStage;
class FxBank;
class HeadTurn;
class HogweedBoss;
class Hud;
class JuiceFx;
class Node3D;
class Npc;
class Pickup;
class RunState;
class Slicer;
class Street;
class StreetEvents;
class StrikePlayer;
class VillageMap;
class StickRig;
class SwipeHint;
class SwipeLine;
class SwipeTracker;
class VoiceDirector;
class WalkRig;
class WeedStalk;

// What the director sends with stretch_report after a scored stretch of a story day.
struct StretchReport {
    struct Stick {
        std::string id;    // empty without a stick
        std::string name;  // the stick's name_ru, "Палка" when missing
        int hp = 0;
        int durability = 1;  // at least 1
        bool stub = false;
    };
    int index = 0;
    int stars = 1;
    int cut = 0;
    int clean = 0;
    int best_combo = 0;
    int coins = 0;  // change since the last report; purchases can make it negative
    int pocket = 0;
    Stick stick;
    int points = 0;
    int par = 0;
    int burned = 0;
    std::vector<std::string> why;
};

// The director's part of the mid-day resume point (stored under "director" of the DayResume).
// Read defensively: a missing key takes its default, a wrong-typed one too (with a warning).
struct DirectorState {
    int64_t seed = 0;
    int stretch = 0;
    std::vector<std::pair<int, std::string>> choices;  // village junctions: index, chosen street
    std::string path;
    int path_left = 0;
    std::map<std::string, int> met;  // encounter id -> stretch index it was planned at
    int last_encounter = -100;
    // Extras absent from older resume points; without them a resumed day replans its
    // boundary encounter, reseeds its generator and plans its stretch from the road's
    // middle as those did.
    std::optional<std::string> planned;  // the encounter planned for the saved stretch's end
    std::optional<uint64_t> rng_state;   // the director's generator after that planning
    std::optional<int> encounter_turn;   // the place in the day's regular encounter list
    std::optional<double> lane_x;        // the lane tail the saved stretch's plan began from

    Dict to_dict() const;
    // The record from stored data; `has_seed` tells whether a usable seed was there.
    static DirectorState from_dict(const Dict& d, bool* has_seed = nullptr);
};

// A fork (or, on village days, a junction) waiting ahead: the two ways its bushes offer.
// Made by DayDirector::offer_fork_, emptied once a way is chosen.
struct ForkOffer {
    double d = 0.0;     // day distance of the two bushes
    std::string left;   // a path id of the day's `paths` (a street id at a village junction)
    std::string right;
    bool chosen = false;
    std::optional<bool> called;  // the fork line was said (absent until then)
    std::optional<int> j;        // village days only: the route junction's index
    bool is_empty() const { return left.empty() && right.empty(); }
};

class DayDirector : public Node {
public:
    enum class Mode { Idle, Walk, Fork, Encounter, Bet, Boss, Done, Lost, Garden };
    static const char* mode_name(Mode m);  // "IDLE", "WALK", ...

    // Scenes and the walk.
    static constexpr const char* WORLD_SCENE = "scenes/world/day_world";
    static constexpr const char* RIG_SCENE = "scenes/world/walk_rig";
    static constexpr double SLOW_NEAR = 0.45;
    static constexpr double SLOW_FAR = 1.6;
    static constexpr double SLOW_FAR_SCRIPTED = 1.25;
    // On a view taller than wide the hands fill the screen's lower half: a scripted hold stops
    // this much further, for a stick of the default reach, so the weed stands clear above them.
    static constexpr double SLOW_FAR_SCRIPTED_TALL = 1.5;
    static constexpr double SLOW_HALF_WIDTH = 0.75;
    static constexpr int DENSE_COUNT = 3;
    static constexpr double FORK_STOP = 1.3;
    static constexpr double HEAD_FORK_CALM = 5.0;
    static constexpr double GROW_WITHIN = 18.0;
    static constexpr double GROW_SEC = 0.3;
    static constexpr double GROW_FROM = 0.05;
    static constexpr double IDLE_SEC = 11.0;
    static constexpr double BOSS_AHEAD = 4.0;
    static constexpr double BOSS_FALL_HOLD = 1.6;  // the hold after the boss falls, s
    static constexpr double BOSS_SEEN_AT = 14.0;   // the sighting line this close, m
    static constexpr double BOSS_WIN_SIZE = 0.8;   // the win words' size
    static constexpr double HOME_SPEED = 0.7;
    // A plant the eye walks into fades over EYE_FADE_M before its box and is not drawn while
    // the eye is within EYE_CLEAR_M of it (the near plane would cut its leaves open).
    static constexpr double EYE_CLEAR_M = 0.12;
    static constexpr double EYE_FADE_M = 0.3;
    static constexpr double STICK_SLOW_SPEED = 0.35;
    static constexpr double STICK_SLOW_SEC = 3.0;
    static constexpr double STICK_SLOW_FAR = 2.6;
    static constexpr double STICK_STOP_AT = 1.3;
    static constexpr int STICK_HINT_UNTIL = 2;
    static constexpr int LANE_KEEP_POINTS = 64;
    static constexpr double MEET_AHEAD = 2.3;       // a neighbour stops the hero this far past a stretch end
    static constexpr double CLEAR_PAST_STOP = 5.5;  // an encounter clears weeds this far past its stop
    // A cue passed during a meeting waits for its end; one left further behind by then is dropped.
    static constexpr double CUE_LATE_M = 6.0;
    static constexpr double GEESE_AHEAD = 5.0;      // the geese's pond stands this far past a stretch end
    // The bet at the fence.
    static constexpr int BET_WAVES = 3;
    struct BetSpot {
        double x, depth;
        const char* kind;
    };
    static constexpr BetSpot BET_WAVE[] = {{-0.3, 0.0, "nettle"}, {0.02, 0.12, "thistle"}, {0.32, 0.03, "nettle"},
                                           {-0.16, 0.42, "nettle"}, {0.2, 0.46, "thistle"}};
    static constexpr BetSpot BET_STONES[] = {{-0.12, -0.2, "stone"}, {0.36, 0.3, "stone"}, {-0.4, 0.28, "stone"}};
    static constexpr glm::vec3 BET_PAINT{0.55f, 0.75f, 0.45f};
    // Hits.
    static constexpr double WHIFF_GAP = 4.0;
    static constexpr double GUN_WORD_CHANCE = 0.35;
    static constexpr double BOSS_POPUP_SIZE = 0.5;
    static constexpr glm::vec3 POPUP_CLEAN{1.0f, 0.92f, 0.3f};
    static constexpr glm::vec3 POPUP_MOW{0.6f, 1.0f, 0.4f};
    static constexpr glm::vec3 POPUP_BAD{1.0f, 0.35f, 0.3f};
    static constexpr glm::vec3 POPUP_FIND{0.7f, 0.9f, 1.0f};
    static constexpr glm::vec3 POPUP_CRACK{1.0f, 0.86f, 0.7f};
    // Weight of a cut weed: the stick's jolt and the vibration's length (1.0 when unlisted).
    static double heft(const std::string& kind);
    // The word popped when a find is taken ("Находка" when unlisted).
    static std::string find_name(const std::string& kind);
    // Forks and signposts.
    static constexpr double FORK_CALL = 7.0;
    static constexpr double TUTORIAL_FORK_WAIT = 40.0;
    static constexpr double BUSH_X = 0.42;
    static constexpr double BUSH_BEFORE = 1.0;
    static constexpr double SIGN_W = 0.74;
    static constexpr double SIGN_BACK = 1.1;
    static constexpr double SIGN_LINE_M = 0.104;
    static constexpr double SIGN_TOP = 1.04;
    // At 0.06 two long boards 0.74 wide met at the lane's middle; at 0.02 they keep 6 cm apart.
    static constexpr double SIGN_IN = 0.02;
    // On a wide view a top at SIGN_TOP stood under the HUD's buff row (the seconds under the
    // chips reach the horizon there): the signpost stands this much lower.
    static constexpr double SIGN_WIDE_DROP = 0.08;
    static double sign_top(bool portrait) { return portrait ? SIGN_TOP : SIGN_TOP - SIGN_WIDE_DROP; }
    static constexpr double SIGN_SPACING = -10.0;
    // At 0.78 two boards filled a portrait view past its left edge and under the stick in
    // hand; at 0.7, the right one moved a further SIGN_PORTRAIT_STICK left, both show whole.
    static constexpr double SIGN_PORTRAIT_SCALE = 0.7;
    static constexpr double SIGN_PORTRAIT_LEFT = 0.06;
    static constexpr double SIGN_PORTRAIT_STICK = 0.13;  // m, the right board clear of the stick in hand
    static constexpr double BLINK_IN = 0.2;     // to black, when the theme switches
    static constexpr double BLINK_HOLD = 0.25;  // black until
    static constexpr double BLINK_END = 0.55;
    // Village days.
    static constexpr double CHIMNEY_SEEN_M = 130.0;
    static constexpr double CHIMNEY_NEAR_M = 20.0;
    static constexpr double CHIMNEY_CONE = 0.8;
    static constexpr double CORNER_GEESE_M = 40.0;  // no geese this close before a corner
    // Tutorial lessons.
    static constexpr double LESSON_AGAIN_SEC = 7.0;
    static constexpr int BURN_SPRINGS = 4;
    static constexpr double BURN_RESPRING_SEC = 2.5;
    static constexpr double GLINT_PERIOD = 1.1;
    // Par worth of a planned weed; any other kind is worth 5.
    static int weed_points(const std::string& kind);
    static bool is_big_weed(const std::string& kind);  // burdock, reed, thistle
    static bool is_lens_kind(const std::string& kind);  // burdock, reed
    // The finds that heal burns and the ones that give a buff.
    static bool is_heal_find(const std::string& kind);
    static bool is_boost_find(const std::string& kind);

    // One spawned (or, for a cue, passed-over) planned item.
    struct LiveThing {
        Handle<Node3D> node;  // none for a cue; reads as none once freed
        StretchItem item;
        double d = 0.0;
        bool burned = false;  // the weed burned the walker, or the cue fired
        std::optional<AABB> look_box;  // a plant's look in its visual's frame, once measured
    };

    DayDirector();
    ~DayDirector() override;
    const char* get_class_name() const override { return "DayDirector"; }

    // ---- Signals ----------------------------------------------------------------------
    Signal<> day_finished;
    // Heard in connection order: the radios, the sound layer and the encounter staging (when
    // they exist), the director's own encounter planning, then the main screen (which saves
    // the resume point with the boundary's meeting planned) and the statistics.
    Signal<int> stretch_started;
    Signal<std::string> said;
    Signal<std::string> stick_result;
    Signal<std::string, std::string> fork_offered;
    Signal<int, std::string> fork_taken;
    Signal<std::string> encounter_shown;
    Signal<std::string, std::string> encounter_done;
    Signal<bool> bet_finished;
    Signal<> boss_started;
    Signal<WeedStalk*> burned;
    Signal<StretchReport> stretch_report;
    Signal<std::string> skill_used;
    Signal<std::string> run_left;

    // ---- Public fields ----------------------------------------------------------------
    bool manual_clock = false;
    int64_t seed_override = -1;
    OrderedDict config_override = OrderedDict::object();
    bool lean_enabled = true;
    double lean_bias = 0.0;
    // The visible area's size for wide_view(); the render window's when not both positive.
    glm::vec2 view_size{0.0f};

    Handle<RunState> run;  // the app-wide `Run`, looked up at set-up (may be none)
    Handle<VoiceDirector> voice;  // the app-wide `Voice`, looked up at set-up (may be none)
    Handle<FxBank> fx;     // the app-wide `Fx`, likewise
    Handle<JuiceFx> juice;  // the app-wide `Juice`, likewise
    Handle<Hud> hud;               // the in-day overlay, handed over by the main screen (may be none)
    Handle<SwipeHint> hint;        // the main screen's swipe hint (may be none)
    Handle<ColorRect> blink_rect;  // the main screen's full-screen blink (may be none)
    Handle<EncounterPanel> encounter_panel;  // the encounter page, from bind_encounter_panel (may be none)
    Node3D* world = nullptr;  // the day world from its prefab, or a bare 3D root; ours for life
    WalkRig* rig = nullptr;
    SwipeTracker* tracker = nullptr;
    StrikePlayer* strike = nullptr;
    Slicer* slicer = nullptr;
    SwipeLine* aim_line = nullptr;  // the swipe's trail, on the layer "AimLayer"
    DayTurns* turns = nullptr;
    HeadTurn* head = nullptr;
    // The map village days walk; none: VillageMap::shared(). Tests set their own.
    const VillageMap* village_map = nullptr;

    std::string last_turn;
    struct MetEntry {
        std::string who;
        double d = 0.0;
    };
    std::vector<MetEntry> met_log;
    OrderedDict table = OrderedDict::object();
    DayConfig cfg;
    int day = 1;
    std::string play_mode{"day"};
    std::string daily_key;
    double zen_clock = 0.0;
    Mode mode = Mode::Idle;
    double distance = 0.0;
    int stretch = 0;
    double tolerance_bonus = 0.0;
    std::string path_id;
    int64_t day_seed = 0;
    int peak_weeds = 0;
    int peak_things = 0;

    // ---- Starting and stopping ------------------------------------------------------
    void start_day(int index);
    void start_zen();
    void start_daily(const std::string& key = {});
    // Continues a story day from a stored DayResume ({day, stretch, director, run}).
    void resume_day(const Dict& resume);
    void stop();
    DirectorState resume_state() const;
    // Picture quality 0 (lighter) or 1: the grass density of the day world's fields.
    void set_quality(int level);
    // The main screen hands over the encounter page once at start-up, before it connects its
    // own listeners; the director keeps it (and hides it when a day is lost), wraps it in an
    // EncounterPanelPage and binds that as the encounter page (none for a missing panel).
    void bind_encounter_panel(EncounterPanel* panel);

    // ---- Encounters and the bet ------------------------------------------------------
    // Keeps the encounter page; the first call also makes the encounter stage, then the street
    // events (their `finished` heard here), and connects the director's own encounter
    // planning after the stage's stretch_started listener.
    void bind_encounter_page(EncounterPage* page);
    EncounterPage* encounter_page() const;
    EncounterStage* get_stage() const { return stage_; }
    void present_encounter(const std::string& id);
    // The cost of the first answer of encounter `id` with that outcome; 0 when none.
    int encounter_cost(const std::string& id, const std::string& outcome) const;
    // Services for the street events.
    void clear_strip(double from_d, double to_d, double beyond_x = 0.0);
    void add_items(const std::vector<StretchItem>& items);
    void hold_lane(double until_d, double x);
    void fine(int points, const glm::vec3& at);
    void event_over(double fence_z);
    // The stick the bet would win now; empty when coins would be paid instead.
    std::string bet_reward() const;
    double bet_seconds_left() const { return bet_left_; }
    int bet_wave() const { return bet_wave_; }
    const std::vector<Handle<WeedStalk>>& bet_weeds() const { return bet_weeds_; }
    // The row of the bet's first weeds: the stick's reach − 0.75, within 0.55 .. 1.05 m.
    double bet_row() const;
    bool encounter_at_boundary() const { return encounter_at_boundary_; }

    // ---- The frame ------------------------------------------------------------------
    void step(double delta);
    bool head_free() const;

    // ---- Village days (day_director_village.cpp) ------------------------------------
    // The route of a village day; none on straight days, zen walks and daily runs.
    DayRoute* get_route() const { return route_.get(); }
    // Carries a thing laid out at day distance d into the current walk frame.
    Transform3D place_xform(double d) const;
    // A village signpost: "Налево:\n<street>\n<promise>".
    std::string sign_text(int j, const std::string& id) const;
    // Called by DayTurns.
    void on_turn_started();
    void on_turn_finished();
    void on_junction_passed(int j);
    void rebase_things(const Transform3D& m);
    // The pending second part of a stretch cut by a junction whose choice is open.
    struct PartB {
        int index = 0;
        double d0 = 0.0;
        int j = 0;
    };
    const std::optional<PartB>& pending_part_b() const { return part_b_; }

    // ---- Queries --------------------------------------------------------------------
    bool is_playing() const;
    bool is_zen() const { return play_mode == "zen"; }
    bool is_daily() const { return play_mode == "daily"; }
    int live_weeds() const;
    int live_things() const;
    int stretch_count() const;
    int stretch_par() const;
    // The par of a plan: 0.6 of its weeds' worth, rounded, at least 10.
    static int par_of(const StretchPlan& plan);
    bool wide_view() const;
    // The day's skills (made with the strike chain) and the street events (none before the
    // encounter page is bound).
    DaySkills* get_skills() const { return skills_; }
    StreetEvents* get_events() const { return events_; }
    bool is_spinning() const;
    // A swipe is held, a strike plays or a spin runs (what the head turn calls aiming).
    bool is_aiming() const;
    glm::vec3 boss_centre() const { return boss_centre_; }
    // The boss once spawned (none before, after the day's clear, or once freed elsewhere).
    HogweedBoss* get_boss() const;
    // Boss parts that still exist and are not harmless.
    int boss_parts_left() const;
    // The hero's circle round the boss: the stick's reach − 0.2, within 0.95 .. 1.6 m.
    double boss_radius() const;
    // The point of that circle at an angle; angle 0 faces the approach.
    glm::vec3 boss_circle_point(double angle) const;
    bool boss_circling() const { return boss_circling_; }
    double boss_angle() const { return boss_angle_; }
    double stretch_end() const { return stretch_end_; }
    double stretch_m() const;
    const std::vector<std::unique_ptr<LiveThing>>& live() const { return live_; }
    const std::deque<StretchItem>& planned_items() const { return queue_; }
    const Lane& lane() const { return lane_; }
    const StretchPlan& current_plan() const { return plan_; }
    // The encounter planned for the end of the current stretch (empty when none).
    const std::string& planned_encounter() const { return encounter_next_; }
    const std::map<std::string, int>& met_today() const { return met_today_; }
    int path_left() const { return path_left_; }
    double progress_shown() const { return progress_shown_; }
    double grass_density() const { return grass_density_; }
    // The live record of a spawned object, or null.
    LiveThing* find_live(const Node* node) const;
    Node3D* get_things() const { return things_; }
    // The day world when the prefab gave one (null with a bare stand-in world).
    DayWorld* day_world() const;

    // ---- Operations for the other parts of the day ------------------------------------
    // Asks the voice for an event; false when no line started (always in zen but "zen").
    bool say(const std::string& event, bool force = false);
    // A find's kind swapped by the hero's need (story days only).
    std::string find_for_need(const std::string& kind, double d) const;
    // Spawns one planned item now; the object made, or null (cues and unknown kinds).
    Node3D* spawn_item(const StretchItem& item);
    void grow(Node3D* node);
    // Drops one live record: its object leaves the index and is freed at the end of the frame.
    void drop_entry(LiveThing& entry);
    // The HUD's stick button: the next spare into the hand; false when none could be.
    bool swap_to_spare();
    // The skills zero the strike's cut count at a spin's start and end.
    void reset_swipe_cuts() { swipe_cuts_ = 0; }
    // The vibration setting and the device's ability (found out once per run).
    bool can_vibrate();
    // The fork or junction waiting ahead; an empty record when none.
    ForkOffer get_fork() const { return fork_ ? *fork_ : ForkOffer{}; }
    // Builds a fork bush with its signpost (a label with a line break gets the tall board).
    std::unique_ptr<WeedStalk> make_bush(int side, const std::string& label) const;
    // The text height of a long signpost board, metres.
    static double sign_height(const std::string& label);
    // The tutorial's kids mode: the setting `no_burns` is on.
    bool kids_mode() const;
    // Lesson and hint state, for tests and the state dump.
    const std::string& lesson_now() const { return lesson_now_; }
    int burn_springs() const { return burn_springs_; }
    WeedStalk* burn_lesson() const;
    int glint_count() const { return static_cast<int>(glints_.size()); }
    double blink_time() const { return blink_; }

protected:
    void on_enter_tree() override;
    void on_exit_tree() override;
    void on_process(double delta) override;

private:
    // -- village days (day_director_village.cpp)
    bool village_day_() const;
    const VillageMap& village_() const;
    void start_village_();
    void resume_village_(const DirectorState& state, double d0);
    StretchPlan village_plan_(int index, double d0, const BuildOptions& base);
    void way_opts_(BuildOptions& opts, double d);
    StretchPlan part_b_plan_(const PartB& note);
    void build_part_b_();
    void begin_village_stretch_(int index);
    void offer_junction_(int j);
    void choose_junction_(int side);
    bool is_new_street_(const std::string& id) const;
    void look_for_chimney_(double delta);
    std::string village_encounter_();
    void calm_for_boss_(StretchPlan& plan, int index) const;

    // -- set-up and starts (day_director.cpp)
    void build_children_();
    void common_start_(DayConfig config, int64_t seed);
    void resume_at_(const DirectorState& state, int index);
    void prewarm_();
    int64_t draw_seed_() const;
    void on_setting_changed_(const std::string& key, const Dict& value);
    void apply_quality_();

    // -- the step and the walk (day_director_walk.cpp)
    struct Threat {
        int cluster = 0;
        double speed = 0.25;
        double max_sec = 4.0;
        std::string lesson;
    };
    void walk_step_(double delta);
    std::optional<Threat> threat_() const;
    double slow_for_stick_(double speed, double delta);
    double stick_stop_at_() const;  // STICK_STOP_AT, nearer with a reach short of the default
    void check_burns_();
    void apply_head_(double delta);
    void zen_step_(double delta);
    double zen_light_() const;
    void show_progress_();
    double walker_x_() const;
    void advance_walker_(double delta);
    void clear_eye_();

    // -- plans, spawning, scoring (day_director_stretches.cpp)
    bool fork_due_(int index) const;
    StretchPlan build_plan_(int index, double d0);
    void build_next_();
    void take_plan_(const StretchPlan& plan);
    void walk_lane_(const Lane& lane, const std::vector<StretchItem>& items);
    double lane_tail_() const;
    void begin_stretch_(int index);
    void on_stretch_end_();
    void score_stretch_();
    void finish_day_();
    void on_day_lost_(const std::string& reason);
    void spawn_ahead_();
    std::unique_ptr<Npc> make_onlooker_(const StretchItem& item);
    void step_growing_(double delta);
    void free_behind_();
    StretchReport make_report_(int stars);
    void take_report_baselines_();
    bool has_boss_() const;
    // Encounter planning for straight days (the dialogue and staging are not here yet).
    void plan_encounter_(int index);
    void plan_encounter_at_fork_(int side, const std::string& path);
    std::string pick_encounter_();
    bool once_due_(const std::string& id) const;
    void place_encounter_(const std::string& id);

    // -- encounters, their outcomes and the bet (day_director_encounters.cpp)
    void on_encounter_chosen_(const std::string& id, const std::string& outcome);
    void on_event_finished_(const std::string& id, const std::string& result);
    void after_encounter_();
    void cut_lane_at_walker_();
    void buy_stick_(const std::string& id);
    void swap_stick_();
    void start_bet_();
    void step_bet_(double delta);
    void build_bet_fence_();
    void spawn_bet_wave_();
    void clear_bet_wave_();
    void clear_bet_();
    void end_bet_(bool won);

    // -- the boss fight (day_director_boss.cpp)
    std::unique_ptr<HogweedBoss> make_boss_();
    void start_boss_();
    void step_boss_(double delta);
    void place_on_circle_(double delta);
    void boss_sighting_();
    void boss_won_();
    void clear_boss_();

    // -- voice, stick, cues, clean-up and hooks (day_director_hits.cpp)
    void sync_stick_();
    void fire_cues_();
    void clear_all_();
    void remove_now_(Node* node);
    void on_aim_started_(glm::vec2 pos);
    void on_aim_step_(glm::vec2 p1, glm::vec2 p2, double speed);
    void on_aim_cancelled_();
    void on_swipe_started_(glm::vec2 pos);
    void on_swing_started_(const std::vector<glm::vec3>& points, double lead, double pass_time);
    void on_swipe_ended_();
    void on_stalk_hit_(WeedStalk* stalk, const HitResult& result);
    void on_hazard_hit_(Node3D* node, int layer);
    void on_pickup_hit_(Pickup* pickup);
    void on_air_cut_(glm::vec3 a, glm::vec3 b, double speed);
    void on_level_up_(int level);
    void whiff_();
    void popup_(const std::string& text, const glm::vec3& at, const glm::vec3& color);
    void burst_(const std::string& kind, const glm::vec3& at, const glm::vec3& dir);
    void shake_(double px);
    void vibrate_(int msec);
    void hint_stop_();
    void hint_start_();
    void hint_point_at_(Node3D* thing);
    // The stick rig's moves; each skipped while the rig is missing.
    StickRig* hands_() const;
    void rig_impact_(double strength);
    void rig_kick_(double strength);
    void rig_break_();
    void rig_rest_();
    glm::vec3 rig_tip_() const;
    void forget_live_(LiveThing* entry);

    // -- forks, the blink, lessons and glints (day_director_forks.cpp)
    bool fork_waits_() const { return fork_ && !fork_->chosen; }
    void offer_fork_(double at_d);
    void step_fork_(double delta);
    void choose_fork_(int side);
    void fork_line_();
    void step_blink_(double delta);
    void step_lesson_(const std::string& lesson, double delta);
    void step_tutorial_(double delta);
    void spring_nettle_();
    void add_glint_(Node3D* over);
    void step_glints_(double delta);
    bool tutorial_() const;
    bool view_is_portrait_() const;  // the visible area is taller than wide
    double scripted_stop_at_() const;  // how far ahead of a scripted weed the walk is held
    // The day world's services; each does nothing until the day world offers it.
    Street* street_() const;
    void world_set_progress_(double t);
    void world_set_theme_(const std::string& theme, bool immediate);
    void world_center_(const glm::vec3& at);
    void world_set_grass_density_(double value);

    // Children.
    Node3D* things_ = nullptr;
    DaySkills* skills_ = nullptr;
    StreetEvents* events_ = nullptr;
    Node* aim_layer_ = nullptr;

    // The run.
    Random rng_;
    std::optional<Dict> resume_;  // the DayResume under way during resume_day
    DirectorState resume_dir_;    // its director record, read once
    bool resume_has_seed_ = false;
    double base_density_ = 1.0;
    double grass_density_ = 1.0;
    int quality_ = 1;

    // Walk state.
    std::map<int, double> slow_budgets_;
    std::map<ObjectId, double> stick_budgets_;
    Handle<Pickup> pointed_stick_;
    std::string stick_lesson_;
    double swing_air_ = 0.0;
    double idle_time_ = 0.0;
    double zen_timer_ = 0.0;
    double progress_shown_ = -1.0;
    double clock_ = 0.0;
    int report_best_combo_ = 0;
    bool first_swipe_ = false;
    int forgive_burns_ = 0;
    bool burn_lesson_taught_ = false;

    // The strike now playing.
    int swipe_cuts_ = 0;
    int swipe_clean_ = 0;
    bool swipe_touched_ = false;
    glm::vec3 swipe_point_{0.0f};
    // Kept for the run.
    double whiff_at_ = -100.0;
    int vibrate_ok_ = -1;  // -1 not yet known, 0 no, 1 yes
    Random fun_rng_;       // the gun's words only: never the day's generator

    // Tutorial lessons and glints.
    std::string lesson_now_;
    double lesson_wait_ = 0.0;
    Handle<WeedStalk> burn_lesson_;
    bool burn_lesson_out_ = false;  // a lesson nettle was sprung and is not yet cut or taught
    int burn_springs_ = 0;
    double burn_again_ = -1.0;
    struct Glint {
        Handle<Node3D> node;
        Handle<Node3D> over;
        double t = 0.0;
    };
    std::vector<Glint> glints_;

    // Plans and things.
    std::deque<StretchItem> queue_;
    std::vector<std::unique_ptr<LiveThing>> live_;
    std::unordered_map<ObjectId, LiveThing*> by_node_;
    std::vector<Handle<Node3D>> growing_;
    Lane lane_;
    std::optional<double> planned_tail_;
    std::optional<LanePoint> calmed_tail_;
    StretchPlan plan_;
    StretchPlan next_plan_;
    bool next_built_ = false;
    // The lane x each plan was built from (kept for the resume point), and a resume's own.
    double built_lane_x_ = 0.0;
    double plan_lane_x_ = 0.0;
    double next_lane_x_ = 0.0;
    std::optional<double> resume_lane_x_;
    double stretch_end_ = 0.0;
    PathConfig path_;
    bool has_path_ = false;
    int path_left_ = 0;
    std::optional<ForkOffer> fork_;
    double fork_timer_ = 0.0;
    double blink_ = -1.0;  // time into the blink; -1 when off
    std::string blink_theme_;
    bool path_first_ = false;  // the first meeting after a fork may be the path's own
    glm::vec3 boss_centre_{0.0f};
    bool boss_spawned_ = false;
    Handle<HogweedBoss> boss_;
    std::vector<Handle<WeedStalk>> boss_parts_;
    double boss_angle_ = 0.0;
    bool boss_circling_ = false;
    bool boss_seen_ = false;
    double boss_won_left_ = -1.0;  // the hold after the win; -1 while not won
    bool boss_missing_warned_ = false;

    // Report baselines.
    int base_cuts_ = 0;
    int base_clean_ = 0;
    int base_coins_ = 0;

    // Encounters and the bet.
    Handle<EncounterPage> page_;
    EncounterStage* stage_ = nullptr;
    EncounterPanelPage* panel_page_ = nullptr;  // our child, from the first bind_encounter_panel
    bool encounter_at_boundary_ = false;
    Mode return_mode_ = Mode::Walk;
    double bet_left_ = 0.0;
    int bet_wave_ = 0;
    glm::vec3 bet_origin_{0.0f};
    std::vector<Handle<WeedStalk>> bet_weeds_;
    std::vector<Handle<Node3D>> bet_nodes_;

    // Encounter memory.
    std::map<std::string, int> met_today_;
    int last_encounter_ = -100;
    int encounter_turn_ = 0;
    std::string encounter_next_;
    std::optional<std::pair<int, std::string>> resumed_plan_;  // stretch, id from a resume point

    // Village days.
    std::unique_ptr<DayRoute> route_;
    std::optional<PartB> part_b_;
    std::set<std::string> street_gifts_;
    std::set<std::string> new_said_;
    int corner_j_ = -1;
    bool chimney_said_ = false;
    double chimney_in_ = 0.0;

    int dump_section_ = 0;
};
