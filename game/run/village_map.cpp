/*
 * Turns the village JSON into a graph and answers questions about it by string id. Loading fills
 * nodes, then streets, then places, because each step looks up what the one before stored. The
 * maps hold the records, while the parallel id lists keep file order for loops whose result
 * depends on it. An index from node to street ids drives the junction, direction and connectivity
 * queries. Positions come from a street's start node plus its whole-number direction times a
 * distance, and chunk frames are built from those points. Records that can't be used are left out,
 * while problems that only prevent walking are kept as a text.
 */
#include "game/run/village_map.h"

#include <cmath>
#include <set>

#include "engine/core/log.h"
#include "engine/resources/resources.h"

namespace {

// Differences under half a metre count as none: 0.4 gives 0 and -0.6 gives -1. A street from (0,
// 0) to (40, 0.3) therefore still runs due east.
int sign_of_rounded(double v) {
    const double r = std::round(v);
    return r > 0.0 ? 1 : r < 0.0 ? -1 : 0;
}

std::string text_of(const OrderedDict& j, const char* key) { return dict::get_string(j, key, ""); }

// Ids end up inside chunk keys ("jn:%s", "lm:%s"), where a colon would split them.
bool holds_colon(std::string_view s) { return s.find(':') != std::string_view::npos; }

}  // namespace

VillageMap VillageMap::load_map(std::string_view path) {
    Resources& res = Resources::get();
    // A missing file and a failed read both end as nullopt and share the warning below.
    const std::optional<std::string> text = res.exists(path) ? res.read_text(path) : std::nullopt;
    if (!text) {
        log_warning(str_printf("VillageMap: no map at %.*s", static_cast<int>(path.size()), path.data()));
        return VillageMap{};
    }
    return from_text(*text, path);
}

// The path is used only in the error message; nothing is read from it here.
VillageMap VillageMap::from_text(std::string_view text, std::string_view path) {
    const std::optional<OrderedDict> json = dict::try_parse_ordered(text);
    if (!json || !json->is_object()) {
        log_error(str_printf("VillageMap: %.*s is not a JSON object", static_cast<int>(path.size()), path.data()));
        return VillageMap{};
    }
    return from_json(*json);
}

VillageMap VillageMap::from_json(const OrderedDict& json) {
    VillageMap map;
    map.title = dict::get_string(json, "name", "");

    const OrderedDict nodes = dict::get_object(json, "nodes");
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        const std::string id = it.key();
        // Streets that end at a node left out here are dropped later too, as streets with an
        // unknown end.
        if (holds_colon(id)) {
            log_warning(str_printf("VillageMap: node id %s holds ':', left out", id.c_str()));
            continue;
        }
        const OrderedDict& node = it.value();
        map.node_ids.push_back(id);
        map.nodes[id] = {dict::get_real(node, "x", 0.0), dict::get_real(node, "y", 0.0)};
        map.node_names[id] = dict::get_string(node, "name", "");
        // Indexing creates an empty list, so a node without streets has an entry as well.
        map.at_node_[id];
    }

    std::vector<std::string> off_grid;
    for (const OrderedDict& s : dict::get_array(json, "streets")) {
        if (!s.is_object()) continue;
        VillageStreet st;
        // The whole object is copied first, so keys this loader does not read survive in the
        // record.
        st.record = s;
        st.id = text_of(s, "id");
        st.from = text_of(s, "from");
        st.to = text_of(s, "to");
        if (st.id.empty() || !map.has_node(st.from) || !map.has_node(st.to)) {
            log_warning(str_printf("VillageMap: street %s has an unknown end", st.id.c_str()));
            continue;
        }
        // A missing or non-text name leaves the optional unset, which is what makes name_of fall
        // back to the id.
        if (const OrderedDict* name = dict::find(s, "name"); name && name->is_string()) st.name = name->get<std::string>();
        st.theme = dict::get_string(s, "theme", "dacha");
        st.way = dict::get_string(s, "way", "houses");
        const MapPoint a = map.nodes[st.from], b = map.nodes[st.to];
        st.length = glm::length(b - a);
        // From (30, 0) to (30, 48) this gives (0, 1), south. A street whose two ends are the same
        // node gets (0, 0), which is not a grid direction.
        st.dir = {sign_of_rounded(b.x - a.x), sign_of_rounded(b.y - a.y)};
        for (const OrderedDict& m : dict::get_array(s, "meet"))
            if (m.is_string()) st.meet.push_back(m.get<std::string>());
        if (const OrderedDict* marks = dict::find(s, "landmarks"); marks && marks->is_object()) {
            for (auto it = marks->begin(); it != marks->end(); ++it) {
                if (!it.value().is_string()) continue;
                const std::string name = it.value().get<std::string>();
                char* end = nullptr;
                const long k = std::strtol(it.key().c_str(), &end, 10);
                // The whole key has to be a number: "12" passes, while "" and "3a" are skipped
                // without a warning.
                if (end == it.key().c_str() || *end != '\0') continue;
                if (holds_colon(name)) {
                    log_warning(str_printf("VillageMap: landmark %s holds ':', left out", name.c_str()));
                    continue;
                }
                st.landmarks[static_cast<int>(k)] = name;
            }
        }
        // An off-grid street stays in the map so that it can still be drawn; it only makes the map
        // unwalkable.
        if (!st.dir.is_grid()) off_grid.push_back(st.id);
        // Write the read fields back so the record answers like the typed one.
        st.record["id"] = st.id;
        st.record["theme"] = st.theme;
        st.record["way"] = st.way;
        st.record["length"] = st.length;
        st.record["dir"] = OrderedDict::array({st.dir.x, st.dir.y});
        map.at_node_[st.from].push_back(st.id);
        // A street that returns to its own node is listed there once, not twice.
        if (st.to != st.from) map.at_node_[st.to].push_back(st.id);
        map.street_ids.push_back(st.id);
        // This has to come last, since st is emptied by the move. The key is still intact when it
        // is read, because std::move is only a cast and the assignment happens after the lookup.
        map.streets[st.id] = std::move(st);
    }

    const OrderedDict home = dict::get_object(json, "home");
    map.home_street = dict::get_string(home, "street", "");
    map.home_at = dict::get_real(home, "at", 0.0);

    for (const OrderedDict& p : dict::get_array(json, "places")) {
        if (!p.is_object()) continue;
        VillagePlace place;
        place.record = p;
        place.id = text_of(p, "id");
        place.street = text_of(p, "street");
        // Places on unknown streets are dropped silently. Streets must already be loaded here,
        // both for this check and for point_on below.
        if (!map.streets.count(place.street)) continue;
        place.at = dict::get_real(p, "at", 0.0);
        place.icon = dict::get_string(p, "icon", "");
        place.name = dict::get_string(p, "name", "");
        place.pos = map.point_on(place.street, place.at);
        place.record["pos"] = OrderedDict::array({place.pos.x, place.pos.y});
        map.place_ids.push_back(place.id);
        map.places[place.id] = std::move(place);
    }

    // Only the first reason that applies is kept, and for off-grid streets only the first one in
    // file order is named.
    if (map.street_ids.empty()) {
        map.walk_problem_ = "no streets";
    } else if (!off_grid.empty()) {
        map.walk_problem_ = "street " + off_grid.front() + " is not axis-aligned";
        log_warning("VillageMap: " + map.walk_problem_ + ", village days walk straight streets");
    } else if (!map.streets.count(map.home_street)) {
        map.walk_problem_ = "no home street";
        log_warning("VillageMap: the home street '" + map.home_street +
                    "' is not on the map, village days walk straight streets");
    } else {
        // Needed because the member starts out as "no streets".
        map.walk_problem_.clear();
    }
    return map;
}

const VillageMap& VillageMap::shared() {
    // The static is built on the first call, and later calls return the same object without
    // touching the file.
    static const VillageMap map = load_map(DATA_PATH);
    return map;
}

// The pointer leads into the map's own storage, so it must not outlive this VillageMap; street()
// gives an independent copy instead.
const VillageStreet* VillageMap::find_street(std::string_view id) const {
    // The map's default ordering can't search by string_view, hence the temporary string.
    auto it = streets.find(std::string(id));
    return it == streets.end() ? nullptr : &it->second;
}

VillageStreet VillageMap::street(std::string_view id) const {
    const VillageStreet* s = find_street(id);
    return s ? *s : VillageStreet{};
}

MapPoint VillageMap::node_pos(std::string_view id) const {
    auto it = nodes.find(std::string(id));
    return it == nodes.end() ? MapPoint{0.0, 0.0} : it->second;
}

std::vector<std::string> VillageMap::streets_at(std::string_view node) const {
    auto it = at_node_.find(std::string(node));
    return it == at_node_.end() ? std::vector<std::string>{} : it->second;
}

double VillageMap::length_of(std::string_view id) const {
    const VillageStreet* s = find_street(id);
    return s ? s->length : 0.0;
}

std::string VillageMap::other_end(std::string_view id, std::string_view node) const {
    const VillageStreet* s = find_street(id);
    if (!s) return {};
    // A node that is not the start is taken to be the far end without a check, so pass only nodes
    // the street touches.
    return node == s->from ? s->to : s->from;
}

GridDir VillageMap::dir_from(std::string_view id, std::string_view node) const {
    const VillageStreet* s = find_street(id);
    if (!s) return {};
    // The stored direction runs from the start node, so leaving from the other end means walking
    // it reversed.
    return node == s->from ? s->dir : s->dir.opposite();
}

MapPoint VillageMap::point_on(std::string_view id, double at) const {
    const VillageStreet* s = find_street(id);
    if (!s) return {0.0, 0.0};
    // The distance is not clamped to the street's length. With a start at (10, 20) and direction
    // south, at = 5 gives (10, 25).
    return node_pos(s->from) + MapPoint(s->dir.x, s->dir.y) * at;
}

// If two streets leave the same way, the first in file order is returned, whereas arms_of keeps
// the last.
std::string VillageMap::street_toward(std::string_view node, GridDir dir) const {
    for (const std::string& id : streets_at(node))
        if (dir_from(id, node) == dir) return id;
    return {};
}

int VillageMap::chunk_count(std::string_view id) const {
    const VillageStreet* s = find_street(id);
    if (!s) return 0;
    // Each end gives up 8 m to its junction and the rest is rounded to whole chunks: 100 m gives
    // 84 / 16 = 5.25, so 5. A street of 16 m or less gives none.
    const double n = std::round((s->length - 2.0 * JUNCTION_HALF) / CHUNK_M);
    return n > 0.0 ? static_cast<int>(n) : 0;
}

std::string VillageMap::name_of(std::string_view id) const {
    const VillageStreet* s = find_street(id);
    // An unknown id is handed back as its own name.
    return s && s->name ? *s->name : std::string(id);
}

std::string VillageMap::theme_of(std::string_view id) const {
    const VillageStreet* s = find_street(id);
    return s ? s->theme : "dacha";
}

std::string VillageMap::way_of(std::string_view id) const {
    const VillageStreet* s = find_street(id);
    return s ? s->way : "houses";
}

std::vector<std::string> VillageMap::meets_on(std::string_view id) const {
    const VillageStreet* s = find_street(id);
    return s ? s->meet : std::vector<std::string>{};
}

std::vector<std::string> VillageMap::streets_with(std::string_view encounter) const {
    std::vector<std::string> out;
    // Ids come out in file order. The break keeps a street from appearing twice when its list
    // repeats the encounter; at() can't throw because ids and records are stored together.
    for (const std::string& id : street_ids)
        for (const std::string& m : streets.at(id).meet)
            if (m == encounter) {
                out.push_back(id);
                break;
            }
    return out;
}

std::vector<VillagePlace> VillageMap::places_on(std::string_view id) const {
    std::vector<VillagePlace> out;
    for (const std::string& pid : place_ids)
        if (places.at(pid).street == id) out.push_back(places.at(pid));
    return out;
}

// Walks the graph from the first node with an explicit stack. An empty map counts as not
// connected.
bool VillageMap::all_connected() const {
    if (node_ids.empty()) return false;
    std::set<std::string> seen{node_ids.front()};
    std::vector<std::string> stack{node_ids.front()};
    while (!stack.empty()) {
        const std::string n = stack.back();
        stack.pop_back();
        for (const std::string& s : streets_at(n)) {
            const std::string far = other_end(s, n);
            // A node is pushed only when first seen, so cycles and parallel streets can't keep the
            // loop running.
            if (seen.insert(far).second) stack.push_back(far);
        }
    }
    // Loading accepts only streets with known ends, so seen holds nothing but listed nodes and
    // comparing the counts is enough.
    return seen.size() == node_ids.size();
}

std::vector<StreetChunk> VillageMap::street_chunks(std::string_view id) const {
    std::vector<StreetChunk> out;
    const VillageStreet* s = find_street(id);
    if (!s) return out;
    const MapPoint start = node_pos(s->from);
    const int n = chunk_count(id);
    for (int k = 0; k < n; ++k) {
        StreetChunk c;
        c.id = str_printf("e:%s:%d", s->id.c_str(), k);
        c.k = k;
        // The first chunk starts where the junction's half ends. On a 64 m street running east
        // from x = 0 the three origins are x = 8, 24 and 40, and the last chunk ends at 56, where
        // the next junction begins.
        c.origin = start + MapPoint(s->dir.x, s->dir.y) * (JUNCTION_HALF + CHUNK_M * k);
        c.xform = chunk_xform(c.origin, s->dir);
        out.push_back(std::move(c));
    }
    return out;
}

Transform3D VillageMap::junction_xform(std::string_view node) const {
    // The origin lies 8 m south of the node and faces north, so a 16 m chunk laid from it has the
    // node at its middle.
    return chunk_xform(node_pos(node) + MapPoint(0.0, JUNCTION_HALF), NORTH);
}

std::string MapArms::get(std::string_view key) const {
    for (const auto& [k, street] : entries)
        if (k == key) return street;
    return {};
}

bool MapArms::has(std::string_view key) const {
    for (const auto& entry : entries)
        if (entry.first == key) return true;
    return false;
}

// Replacing in place keeps each key unique and the order of first appearance unchanged.
void MapArms::set(const std::string& key, const std::string& street) {
    for (auto& entry : entries)
        if (entry.first == key) {
            entry.second = street;
            return;
        }
    entries.emplace_back(key, street);
}

MapArms VillageMap::arms_of(std::string_view node) const {
    MapArms out;
    for (const std::string& id : streets_at(node)) out.set(dir_key(dir_from(id, node)), id);
    return out;
}

MapBounds VillageMap::bounds() const {
    if (node_ids.empty()) return {};
    // Starting from a real node keeps the map origin out of the box. Nodes (10, 20) and (50, 5)
    // give position (10, 5) and size (40, 15).
    MapPoint lo = nodes.at(node_ids.front()), hi = lo;
    for (const std::string& id : node_ids) {
        lo = glm::min(lo, nodes.at(id));
        hi = glm::max(hi, nodes.at(id));
    }
    return {lo, hi - lo};
}

int VillageMap::turn_of(GridDir from_dir, GridDir to_dir) {
    if (to_dir == from_dir) return 0;
    if (to_dir == from_dir.opposite()) return 2;
    // With y growing south, (-y, x) is a quarter turn to the right: north (0, -1) becomes (1, 0),
    // east.
    if (to_dir == GridDir{-from_dir.y, from_dir.x}) return 1;
    // Between two grid directions only a left turn remains here.
    return -1;
}

// North is 0, west π/2, south π and east -π/2, in radians.
double VillageMap::yaw_of(GridDir dir) {
    // Negated as whole numbers: a negated real zero would turn south into atan2(-0, -1) = -π.
    return std::atan2(static_cast<double>(-dir.x), static_cast<double>(-dir.y));
}

Transform3D VillageMap::chunk_xform(MapPoint origin, GridDir dir) {
    // Map coordinates stay double until this point and are narrowed to float only for the
    // transform.
    return Transform3D(Basis(glm::vec3(0.0f, 1.0f, 0.0f), static_cast<float>(yaw_of(dir))),
                       glm::vec3(static_cast<float>(origin.x), 0.0f, static_cast<float>(origin.y)));
}

std::string VillageMap::dir_key(GridDir dir) {
    if (dir == NORTH) return "n";
    if (dir == EAST) return "e";
    if (dir == SOUTH) return "s";
    // West doubles as the fallback, so (0, 0) and diagonals give "w" too; check is_grid first
    // where that matters.
    return "w";
}

GridDir VillageMap::dir_from_key(std::string_view key) {
    if (key == "n") return NORTH;
    if (key == "e") return EAST;
    if (key == "s") return SOUTH;
    // Unknown keys, including an empty one, also come back as west.
    return WEST;
}
