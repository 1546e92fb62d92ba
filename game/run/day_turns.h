// day_turns.h: DayTurns, the day director's child that carries the geometry of a village day.
// While a route is set it turns the walker at each turning junction (a short eased animation)
// and, at the junction point, rebases the world into the walk space of the new leg, so the
// walker always walks toward -z with z = -d; it caps the speed at turning corners and locks the
// head turn near junctions; it lays the side streets' grass from the day world's pool and hands
// the walked grass over at the turn; it decides which street chunks and junction squares the
// street shows and answers what chunk stands at any 16 m cell of the walk; and on story days it
// records the streets and places passed as seen.
// Contract: main thread only; no update of its own: the director calls step() once a frame
// after the walker moved. The route belongs to the director and outlives begin()..end().
// Without a route every query gives its neutral value and step() does nothing. A missing day
// world, street, grass field or run state is skipped quietly.
// Units: metres of the day's walk (d), radians for yaw and angles, degrees for the roll.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/node.h"
#include "engine/math/transform_3d.h"
#include "game/run/day_route.h"
#include "game/world/village_chunks.h"

class DayDirector;
class GrassField;

class DayTurns : public Node {
public:
    static constexpr double TURN_SEC = 0.42;
    static constexpr double TURN_SPEED = 0.8;
    static constexpr double SLOW_FROM = 2.2;
    static constexpr double LEAN_LOCK = 4.5;
    static constexpr double TURN_ROLL = 3.0;
    static constexpr double FIELD_AHEAD = 26.0;
    static constexpr double FIELD_AFTER = 6.0;
    static constexpr double SQUARE = 3.6;
    static constexpr double BEHIND_COVER = 0.4;
    static constexpr double KEEP_AFTER = 4.0;
    static constexpr double KEEP_JUNCTION = 24.0;
    static constexpr double VIEW_STEP = 2.0;
    static constexpr double FIELD_FOCUS = 8.5;
    static constexpr double SIDE_SHARE = 0.5;
    static constexpr double LEAVE_SHARE = 0.7;
    static constexpr double CAP_AT = 0.42;
    static constexpr double FILL_SEC = 0.6;
    // The chunk view's fixed reaches.
    static constexpr double SPAN_BEHIND = 16.0;
    static constexpr double SQUARE_AHEAD = 104.0;
    static constexpr double ARMS_AHEAD = 96.0;
    // How far past the view the street's meshes are built ahead of need, one a frame.
    static constexpr double SOON_AHEAD = 32.0;
    // The grass fields keep out of the river water within this of the current leg.
    static constexpr double WATER_NEAR = 32.0;

    // A turn in progress.
    struct Turn {
        int j = 0;
        double angle = 0.0;  // total change of the walker's yaw
        double t = 0.0;
        bool rebased = false;
        bool capped = false;
    };

    DayTurns();
    ~DayTurns() override;
    const char* get_class_name() const override { return "DayTurns"; }

    void setup(DayDirector* director);
    void begin(DayRoute* route);
    void end();
    void clear();
    bool active() const { return route_ != nullptr; }
    void step(double delta);
    double limit_speed(double speed) const;
    bool lean_locked() const;
    void mark_dirty() { dirty_ = true; }

    Transform3D frame() const;
    Transform3D place_xform(double d) const;
    int next_junction() const;
    std::string street_now() const;
    // The walker's heading on the map (VillageMap::yaw_of of the leg plus the walker's yaw).
    double view_heading() const;
    // The walker's point on the map.
    MapPoint map_point() const;
    // The current leg's frame to the day world (street, fields, sky), and the river water near
    // the leg to every grass field.
    void apply_frame(bool snap = false);
    // Records the current leg's street and places as seen, once per leg (story days).
    void discover();
    // The water rectangles (Street::village_water) within WATER_NEAR of the map segment a-b,
    // nearest first: a field's strip reaches at most a field's length past a leg's ends and
    // beside it, and a field keeps out of only GrassField::MAX_WATER of them.
    static std::vector<glm::vec4> water_near(const std::vector<glm::vec4>& water, MapPoint a, MapPoint b);
    // What stands at cell `index` of the walk; the street's chunk provider.
    RouteChunkInfo route_chunk(int64_t index) const;
    // The pieces the street should show now, in collection order, each id once; with `ahead`
    // metres, what it would show that much further on (the reaches grown by it), and the whole
    // street a settled junction ahead turns into.
    std::vector<ChunkPlacement> chunk_list(double ahead = 0.0) const;
    // The keys the street builds ahead of need, nearest first: chunk_list(SOON_AHEAD) past what
    // is shown.
    std::vector<std::string> soon_keys() const;

    const DayRoute* get_route() const { return route_; }
    const std::optional<Turn>& get_turn() const { return turn_; }
    // Junction index -> street id -> the side field laid for it.
    std::vector<std::string> strip_streets(int j) const;
    GrassField* strip_field(int j, const std::string& street) const;
    GrassField* leaving_field() const;

    int leg = 0;
    int last_turn = 0;
    int turns_made = 0;
    double last_turn_ms = 0.0;

private:
    bool settled_(int j) const;
    void start_turn_(int j, bool rebased);
    void cross_(int j);
    void rebase_(const Transform3D& m, int j);
    void animate_(double delta);
    void lay_strips_(int j);
    void fill_strips_(int j);
    void retire_fields_(double d);
    void hand_water_();
    void show_chunks_();
    void add_arms_(std::vector<ChunkPlacement>& out, int j, double dist, int straight_cap) const;
    void add_square_(std::vector<ChunkPlacement>& out, const std::string& node) const;
    void add_chunk_(std::vector<ChunkPlacement>& out, const std::string& street, int k) const;
    std::string chunk_key_(const std::string& street, int k) const;
    double distance_() const;

    DayDirector* director_ = nullptr;
    DayRoute* route_ = nullptr;
    std::optional<Turn> turn_;
    std::map<int, std::map<std::string, Handle<GrassField>>> strips_;
    std::set<int> laid_;  // junctions whose side grass was laid (once each)
    struct Retire {
        double d = 0.0;
        Handle<GrassField> field;
    };
    std::vector<Retire> retire_;
    Handle<GrassField> leaving_;
    int64_t view_cell_ = -1000000;
    bool dirty_ = true;
    int seen_leg_ = -1;
    std::vector<glm::vec4> water_;  // the map's river water (Street::village_water)
};
