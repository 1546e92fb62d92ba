// village_map.h: the street graph of the village that a village story day walks.
// Nodes are map points in metres (x east, y south); streets run straight and axis-aligned
// between two nodes; places stand along streets; home lies on the home street. Map x is
// world x and map y is world z, on the ground.
// One shared instance is read from data/village_1985.json on first use and never changed
// afterwards; load_map builds further, independent maps. Queries on unknown ids return
// neutral values and report nothing. Main thread only.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/dict.h"
#include "engine/math/transform_3d.h"

using MapPoint = glm::dvec2;

// A grid direction: one of NORTH (0,-1), EAST (1,0), SOUTH (0,1), WEST (-1,0); (0,0) for none.
struct GridDir {
    int x = 0;
    int y = 0;
    bool operator==(const GridDir&) const = default;
    GridDir opposite() const { return {-x, -y}; }
    bool is_grid() const { return (x == 0) != (y == 0) && x >= -1 && x <= 1 && y >= -1 && y <= 1; }
};

// The arms of a junction: (grid direction key, street id) in the order of the village data;
// a later street leaving in a direction already held replaces the earlier one in its place.
struct MapArms {
    std::vector<std::pair<std::string, std::string>> entries;
    // The street leaving toward the direction key; empty when none.
    std::string get(std::string_view key) const;
    bool has(std::string_view key) const;
    void set(const std::string& key, const std::string& street);
    size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }
};

struct VillageStreet {
    std::string id;  // empty for the record of a street the map lacks
    std::string from;
    std::string to;
    std::optional<std::string> name;  // absent in the file: name_of gives the id
    std::string theme = "dacha";
    std::string way = "houses";
    std::vector<std::string> meet;
    std::map<int, std::string> landmarks;  // chunk number -> landmark name
    double length = 0.0;
    GridDir dir;
    OrderedDict record;  // the file's object with the fields above set; other keys unread
};

struct VillagePlace {
    std::string id;
    std::string street;
    double at = 0.0;
    std::string icon;
    MapPoint pos{0.0, 0.0};
    std::string name;
    OrderedDict record;
};

struct StreetChunk {
    std::string id;  // "e:<street>:<k>"
    int k = 0;
    MapPoint origin{0.0, 0.0};
    Transform3D xform;
};

struct MapBounds {
    MapPoint position{0.0, 0.0};
    MapPoint size{0.0, 0.0};
};

class VillageMap {
public:
    static constexpr const char* DATA_PATH = "data/village_1985.json";
    static constexpr double CHUNK_M = 16.0;
    static constexpr double JUNCTION_HALF = 8.0;
    static constexpr GridDir NORTH{0, -1};
    static constexpr GridDir EAST{1, 0};
    static constexpr GridDir SOUTH{0, 1};
    static constexpr GridDir WEST{-1, 0};
    static constexpr GridDir DIRS[4] = {NORTH, EAST, SOUTH, WEST};

    // Loading. A missing file or one that is not a JSON object gives an empty map.
    static VillageMap load_map(std::string_view path = DATA_PATH);
    static VillageMap from_text(std::string_view text, std::string_view path);
    static VillageMap from_json(const OrderedDict& json);
    // The one shared map, read on the first call; a failed first read stays empty.
    static const VillageMap& shared();

    bool is_empty() const { return street_ids.empty(); }
    // Whether a village day can be walked on this map: empty text when it can, else why not
    // (no street, a street off the grid, no home street). Map pages draw the map regardless.
    const std::string& walk_problem() const { return walk_problem_; }

    // Queries; none changes the map.
    VillageStreet street(std::string_view id) const;
    const VillageStreet* find_street(std::string_view id) const;
    MapPoint node_pos(std::string_view id) const;
    bool has_node(std::string_view id) const { return nodes.count(std::string(id)) > 0; }
    std::vector<std::string> streets_at(std::string_view node) const;
    double length_of(std::string_view id) const;
    std::string other_end(std::string_view id, std::string_view node) const;
    GridDir dir_from(std::string_view id, std::string_view node) const;
    MapPoint point_on(std::string_view id, double at) const;
    std::string street_toward(std::string_view node, GridDir dir) const;
    int chunk_count(std::string_view id) const;
    std::string name_of(std::string_view id) const;
    std::string theme_of(std::string_view id) const;
    std::string way_of(std::string_view id) const;
    std::vector<std::string> meets_on(std::string_view id) const;
    std::vector<std::string> streets_with(std::string_view encounter) const;
    std::vector<VillagePlace> places_on(std::string_view id) const;
    MapPoint home_pos() const { return point_on(home_street, home_at); }
    bool all_connected() const;
    std::vector<StreetChunk> street_chunks(std::string_view id) const;
    Transform3D junction_xform(std::string_view node) const;
    MapArms arms_of(std::string_view node) const;  // dir key -> street id, in file order
    MapBounds bounds() const;

    // Directions and frames.
    static int turn_of(GridDir from_dir, GridDir to_dir);  // 0 straight, 1 right, -1 left, 2 back
    static double yaw_of(GridDir dir);
    static Transform3D chunk_xform(MapPoint origin, GridDir dir);
    static std::string dir_key(GridDir dir);
    static GridDir dir_from_key(std::string_view key);

    std::string title;
    std::vector<std::string> node_ids;  // file order
    std::map<std::string, MapPoint> nodes;
    std::map<std::string, std::string> node_names;
    std::map<std::string, VillageStreet> streets;
    std::vector<std::string> street_ids;
    std::map<std::string, VillagePlace> places;
    std::vector<std::string> place_ids;
    std::string home_street;
    double home_at = 0.0;

private:
    std::map<std::string, std::vector<std::string>> at_node_;
    std::string walk_problem_ = "no streets";
};
