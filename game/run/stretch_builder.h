// stretch_builder.h: the day table and the stretch planner, all class-level (never instanced).
// Reads the day table and merges the DayConfig of a story day, the zen walk or a daily run;
// plans one stretch (or one half of a village stretch cut by a junction) from the config, the
// way walked, the stretch's theme and a seed; checks planned targets against the swipe solver;
// calms the lane on wide screens. A plan depends only on the arguments: the same seed, day and
// stretch give the same plan on every target (only the project's Random and stable hash, and
// steady trigonometry, are used).
// Units: metres, seconds, degrees in the data.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/dict.h"
#include "engine/resources/resources.h"
#include "game/run/day_config.h"
#include "game/run/stretch_plan.h"
#include "game/run/swipe_solver.h"

// Options of one build; every field is optional.
struct BuildOptions {
    int part = 0;                   // 0 a whole stretch; 1 the part before a village junction; 2 after it
    std::optional<double> from_d;   // the span covered: d0 ...
    std::optional<double> to_d;     // ... to d0 + stretch_m by default
    double corner = -1.0;           // day distance of the junction the parts meet at; -1 none
    std::string theme;              // empty: theme_for(cfg, index)
    PathConfig path;                // the way the walker is on
    double lane_x = 0.0;            // the walker's x where the plan begins
    bool force_stick = false;       // plan a found stick whatever the chance
    bool fork = false;              // the stretch ends at a fork: the lane returns to the middle
};

class StretchBuilder {
public:
    // Planner constants.
    static constexpr double MAX_X = 1.6;
    static constexpr double LANE_LEAD = 1.9;
    static constexpr double LANE_TRAIL = 0.6;
    static constexpr double CLUSTER_HALF_WIDTH = 0.36;
    static constexpr double CLUSTER_GAP = 1.8;
    static constexpr double LANE_LIMIT = 1.15;
    static constexpr double HEAD_ROOM = 6.0;
    static constexpr double TAIL_ROOM = 4.0;
    // Swipe-check constants.
    static constexpr double DEFAULT_REACH = 1.8;
    static constexpr double DEFAULT_NEAR = 0.6;
    static constexpr double TRY_DISTS[] = {1.3, 1.1, 1.5, 0.95, 1.65, 0.8};
    static constexpr double STRIKE_DIST = 1.3;
    static constexpr double BLOCK_RANGE = 1.2;
    static constexpr double SOLVER_MARGIN = 0.02;
    static constexpr double WIDE_LANE_KEEP = 0.4;
    static constexpr ScreenSize CALM_WIDE[] = {{1920.0, 1080.0}, {2400.0, 1080.0}};
    static constexpr ScreenSize CALM_TALL{1080.0, 1920.0};
    static constexpr double CALM_BEFORE = 4.0;
    static constexpr double CALM_AFTER = 1.0;
    // Tutorial constants.
    static constexpr double TUT_TUFT_AT = 1.45;
    static constexpr double HOLD_SEC = 1e9;

    // --- The day table ---
    // Reads the table at a resource path, from the process-wide resources or the given ones.
    // Missing: warning and an empty table; not a JSON object: error and an empty table.
    static OrderedDict load_table(std::string_view path = day_table::DATA_PATH);
    static OrderedDict load_table(Resources& resources, std::string_view path = day_table::DATA_PATH);
    // The same from text already read; `path` only names it in messages.
    static OrderedDict parse_table(std::string_view text, const std::string& path);
    static int day_count(const OrderedDict& table);
    static DayConfig day_config(const OrderedDict& table, int day);
    static DayConfig mode_config(const OrderedDict& table, const std::string& mode);
    static DayConfig daily_config(const OrderedDict& table, std::string_view date_key);
    static std::string theme_for(const DayConfig& cfg, int index);

    // --- Stretch plans ---
    static StretchPlan build(const DayConfig& cfg, int index, double d0, int64_t seed_value,
                             const BuildOptions& opts = {});
    // The walker's x at day distance d: a smoothstep blend between the lane points around d.
    static double lane_x_at(const Lane& lane, double d);
    // Problems of a plan, one text each; empty when it is sound.
    static std::vector<std::string> verify(const StretchPlan& plan);
    // The daily run's one stretch, from the table and the date alone.
    static StretchPlan daily_plan(const OrderedDict& table, std::string_view date_key);

    // --- The swipe check ---
    static Capsule thing_of(const StretchItem& item);
    // The hazards of `items` (the item itself aside) within BLOCK_RANGE of it both along and
    // across the road, as capsules: the only things that can block its swipe.
    static std::vector<Capsule> blockers_of(const StretchItem& item, const std::vector<StretchItem>& items);
    // A swipe that cuts the item from the lane with the nearby hazards of `items` as blockers.
    static std::optional<FoundSwipe> clear_swipe(const StretchItem& item, const Lane& lane,
                                                 const std::vector<StretchItem>& items, double reach = DEFAULT_REACH,
                                                 double near = DEFAULT_NEAR,
                                                 ScreenSize size = SwipeSolver::NOMINAL_SIZE,
                                                 double fov_deg = SwipeSolver::FOV_DEG, double yaw = 0.0);
    // The lane with its sideways sway damped by keep, raised where a target would be lost.
    static Lane calm_lane(const Lane& lane, const std::vector<StretchItem>& items, double keep = WIDE_LANE_KEEP,
                          double turn_deg = 30.0);
    static bool calm_reaches(const StretchItem& item, const Lane& lane, const Lane& calm,
                             const std::vector<StretchItem>& items, double turn_deg = 30.0);

    // --- The tutorial script ---
    // Adds the script of stretch `index` (0 or 1) and returns the day distance where it ends;
    // 0 and nothing added for any other stretch.
    static double tutorial(StretchPlan& plan, int index);
    // Adds a scripted item (variant 0, never dropped as unreachable) and returns it for extras.
    static StretchItem& scripted(StretchPlan& plan, const std::string& type, const std::string& kind, double x,
                                 double d, int cluster);
};
