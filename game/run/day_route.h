// day_route.h: the walk of a village day over the village map: legs (one street each) and
// the junctions between them, planned from the day's seed, number and length.
// Leg 0 runs 72 m from home to the first junction; the walk ends 24 m into its last street.
// At every second junction the walker may choose an alternative street whose complete walk
// has already been found; choosing it re-lays the rest of the route. Every draw is seeded by
// the day seed, the day number and the choices made so far, so a day replays from its seed.
// The route keeps a pointer to its map, which must outlive it (the shared map lives for the
// run). Distances are metres of the day's walk; map points are metres on the map.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/stable_hash.h"
#include "game/run/village_map.h"

struct RouteLeg {
    std::string street;
    std::string from;  // empty for leg 0, which starts at home
    std::string to;
    GridDir dir;
    double d0 = 0.0;
    double d1 = 0.0;
    MapPoint origin{0.0, 0.0};  // the map point at d0
};

struct RouteJunction {
    std::string node;
    double d = 0.0;
    std::string in;
    std::string out;
    int turn = 0;                      // -1 left, 0 straight, 1 right, 2 back
    std::vector<std::string> options;  // two streets, left-most first, or empty
    int taken = 0;                     // 0 open, -1 options[0] chosen, 1 otherwise
    std::vector<std::string> alt_walk;
    bool due = false;
    bool ready = true;
};

struct RouteRules {
    bool boss = false;
    bool tutorial = false;
    std::vector<std::string> want;  // street themes the day wishes to pass
};

class DayRoute {
public:
    static constexpr double FIRST_LEG = 72.0;
    static constexpr double LAST_TAIL = 24.0;
    static constexpr size_t MAX_SOLUTIONS = 24;
    static constexpr const char* BOSS_STREET = "k_kotelnoy";

    static DayRoute make(const VillageMap& village, int day_index, double total_m, int64_t seed,
                         const RouteRules& rules = {});

    bool is_empty() const { return legs.empty(); }
    // Looks once for junction i's alternative; out-of-range i does nothing.
    void prepare(int i);
    void prepare_all();
    std::vector<std::string> options_at(int i);
    // Records the choice at junction i; true when the rest of the route changed.
    bool choose(int i, const std::string& out);
    int choice_count() const;

    int leg_index_at(double d) const;
    RouteLeg leg_at(double d) const;
    std::string street_at(double d) const;
    std::string way_at(double d) const;
    int junction_index_after(double d) const;
    int junction_index_at(double d) const;
    MapPoint map_point(double d, double x = 0.0) const;
    GridDir map_dir(double d) const;
    std::vector<std::string> street_list() const;
    std::vector<MapPoint> polyline(double d_from, double d_to) const;

    // Walk space of a leg: the map point at the leg's start lands at (0, 0, -d0) and the leg
    // runs toward -z.
    static Transform3D frame_of(MapPoint origin, GridDir dir, double d0);
    Transform3D frame(int i) const;
    Transform3D rebase_xform(int from, int to) const;
    Transform3D place_xform(double d, int current) const;

    const VillageMap* map = nullptr;
    int day = 1;
    double length = 0.0;
    int64_t seed_value = 0;
    bool boss = false;
    bool tutorial = false;
    std::vector<std::string> want_themes;
    std::vector<RouteLeg> legs;
    std::vector<RouteJunction> junctions;
    std::vector<std::string> choices_made;

private:
    using Walk = std::vector<std::string>;
    struct Search;

    Random rng_for(std::initializer_list<HashItem> tag) const;
    std::optional<Walk> search(const std::string& node, const std::string& came, double left, Walk used,
                               Random& rng) const;
    void dfs(Search& s, const std::string& node, const std::string& came, double left) const;
    double score(const Walk& walk, const std::string& node, const Walk& used) const;
    double wish_rank(const std::string& street, const std::string& node) const;
    Walk any_walk(const std::string& node, const std::string& came, double need) const;
    Walk tutorial_walk(const std::string& north, Random& rng) const;
    std::optional<Walk> completion(int i, const std::string& out);
    void lay(const Walk& walk);
    void decide_choices(int f);
    bool is_dead_end(const std::string& street, const std::string& far) const;

    std::string first_node_;
};
