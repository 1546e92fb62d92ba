#include "tools/check_data/data_checks.h"

#include <cmath>
#include <set>

#include "engine/core/log.h"
#include "game/run/day_route.h"
#include "game/run/stretch_builder.h"

namespace {

const std::set<std::string> street_themes = {"dacha", "garages", "construction", "river"};
const std::set<std::string> landmark_names = {"home", "dk", "crossing", "boiler"};
constexpr const char* map_file = "data/village_1985.json";
constexpr const char* days_file = "data/days_1985.json";

bool is_whole_chunking(double length) {
    const double k = (length - 16.0) / 16.0;
    return k >= -1e-6 && std::abs(k - std::round(k)) < 1e-6;
}

// The merged configuration of story day index + 1, as the director reads it.
OrderedDict day_entry(const OrderedDict& days, size_t index) {
    return StretchBuilder::day_config(days, static_cast<int>(index) + 1).data();
}

std::vector<std::string> strings_of(const OrderedDict& j) {
    std::vector<std::string> out;
    if (j.is_array())
        for (const OrderedDict& v : j)
            if (v.is_string()) out.push_back(v.get<std::string>());
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
    return out;
}

}  // namespace

std::vector<std::string> check_village(const VillageMap& m) {
    std::vector<std::string> out;
    const auto problem = [&](const std::string& what) { out.push_back(std::string(map_file) + ": " + what); };
    if (m.is_empty()) {
        problem("no streets");
        return out;
    }
    if (!m.walk_problem().empty()) problem(m.walk_problem());
    if (!m.all_connected()) problem("not every node can be reached from the first");

    std::set<std::string> themes, landmarks;
    for (const std::string& id : m.street_ids) {
        const VillageStreet& s = m.streets.at(id);
        if (id.find(':') != std::string::npos) problem("street id " + id + " holds ':'");
        if (!s.dir.is_grid()) problem("street " + id + " is not axis-aligned");
        if (!is_whole_chunking(s.length))
            problem(str_printf("street %s is %.1f m, not 16 + 16k", id.c_str(), s.length));
        else if (id != m.home_street && s.length != 48.0 && s.length != 96.0)
            problem(str_printf("street %s is %.0f m; streets after home are 48 or 96 m", id.c_str(), s.length));
        if (!street_themes.count(s.theme)) problem("street " + id + " has the unknown theme " + s.theme);
        themes.insert(s.theme);
        for (const auto& [k, name] : s.landmarks) {
            if (!landmark_names.count(name)) problem("street " + id + " has the unknown landmark " + name);
            if (k < 0 || k >= m.chunk_count(id)) problem(str_printf("street %s has a landmark on chunk %d of %d", id.c_str(), k, m.chunk_count(id)));
            landmarks.insert(name);
        }
        for (const std::string& e : s.meet)
            if (e.find(':') != std::string::npos) problem("street " + id + " meets " + e + ", which holds ':'");
    }
    for (const std::string& t : street_themes)
        if (!themes.count(t)) problem("no street of the theme " + t);
    for (const std::string& l : landmark_names)
        if (!landmarks.count(l)) problem("no street has the landmark " + l);

    const VillageStreet* home = m.find_street(m.home_street);
    if (home) {
        for (const std::string& end : {home->from, home->to}) {
            const double along = end == home->from ? m.home_at : home->length - m.home_at;
            const bool leads_on = m.streets_at(end).size() > 1;
            if (leads_on && std::abs(along - DayRoute::FIRST_LEG) > 1e-6)
                problem(str_printf("home lies %.1f m from the end %s, not 72", along, end.c_str()));
        }
        // The tutorial walk: "ул. Ленина" turning off the home street's north end.
        const std::string north = home->dir == VillageMap::NORTH ? home->to : home->from;
        const GridDir arrive = m.dir_from(home->id, north).opposite();
        bool side = false;
        for (const std::string& s : m.streets_at(north)) {
            const int t = VillageMap::turn_of(arrive, m.dir_from(s, north));
            if ((t == 1 || t == -1) && m.name_of(s) == "ул. Ленина") side = true;
        }
        if (!side) problem("no side street «ул. Ленина» turns off the home street's north end");
    }
    if (!m.find_street(DayRoute::BOSS_STREET)) {
        problem(std::string("no boss street ") + DayRoute::BOSS_STREET);
    } else {
        bool boiler = false;
        for (const VillagePlace& p : m.places_on(DayRoute::BOSS_STREET)) boiler = boiler || p.id == "boiler";
        if (!boiler) problem("the boss street has no place boiler");
    }
    for (const std::string& id : m.place_ids)
        if (id.find(':') != std::string::npos) problem("place id " + id + " holds ':'");
    for (const std::string& id : m.node_ids)
        if (m.streets_at(id).empty()) problem("node " + id + " has no street");
    return out;
}

std::vector<std::string> check_days_against_village(const OrderedDict& days, const VillageMap& m) {
    std::vector<std::string> out;
    const auto problem = [&](const std::string& what) { out.push_back(std::string(days_file) + ": " + what); };
    if (!days.is_object()) {
        problem("missing or not a JSON object");
        return out;
    }
    const OrderedDict paths = dict::get_object(days, "paths");
    std::set<std::string> ways;
    for (const std::string& id : m.street_ids) ways.insert(m.streets.at(id).way);
    for (const std::string& w : ways)
        if (!paths.contains(w)) problem("no path for the map's way " + w);

    std::set<std::string> met;
    for (const std::string& id : m.street_ids)
        for (const std::string& e : m.streets.at(id).meet) met.insert(e);
    std::set<std::string> themes;
    for (const std::string& id : m.street_ids) themes.insert(m.streets.at(id).theme);

    const size_t day_count = static_cast<size_t>(StretchBuilder::day_count(days));
    for (size_t i = 0; i < day_count; ++i) {
        const OrderedDict cfg = day_entry(days, i);
        const int day = static_cast<int>(i) + 1;
        if (!dict::get_bool(cfg, "village", false)) continue;
        const auto ids_in = [&](const char* key) { return strings_of(dict::find(cfg, key) ? *dict::find(cfg, key) : OrderedDict()); };
        for (const char* key : {"encounters", "once", "intro", "repeat"})
            for (const std::string& e : ids_in(key))
                if (!met.count(e)) problem(str_printf("day %d: encounter %s is met on no street", day, e.c_str()));
        const OrderedDict fixed = dict::get_object(cfg, "fixed_encounters");
        for (auto it = fixed.begin(); it != fixed.end(); ++it)
            if (it.value().is_string() && !met.count(it.value().get<std::string>()))
                problem(str_printf("day %d: encounter %s is met on no street", day, it.value().get<std::string>().c_str()));
        for (const std::string& t : ids_in("route_wants"))
            if (!themes.count(t)) problem(str_printf("day %d: wished theme %s is on no street", day, t.c_str()));
        const double length = static_cast<double>(dict::get_int(cfg, "stretches", 4)) * dict::get_real(cfg, "stretch_m", 48.0);
        if (dict::get_bool(cfg, "tutorial", false)) {
            LogCapture log;
            const DayRoute r = DayRoute::make(m, day, length, 1985, {.tutorial = true});
            if (log.count_containing("DayRoute:") > 0 || r.junctions.empty() ||
                std::abs(r.junctions.back().d - (length - DayRoute::LAST_TAIL)) > 0.5)
                problem(str_printf("day %d: the tutorial walk does not cover the day's %.0f m", day, length));
        }
    }
    return out;
}

std::vector<std::string> check_encounters(const OrderedDict& days, const OrderedDict& encounters) {
    std::vector<std::string> out;
    if (!encounters.is_object() || !days.is_object()) return out;
    const OrderedDict known = dict::get_object(encounters, "encounters");
    const size_t day_count = static_cast<size_t>(StretchBuilder::day_count(days));
    std::set<std::string> named;
    for (size_t i = 0; i < day_count; ++i) {
        const OrderedDict cfg = day_entry(days, i);
        for (const char* key : {"encounters", "once", "intro", "repeat"})
            if (const OrderedDict* v = dict::find(cfg, key))
                for (const std::string& e : strings_of(*v)) named.insert(e);
    }
    for (const std::string& e : named)
        if (!known.contains(e)) out.push_back("data/encounters_1985.json: no encounter " + e + " named by the day table");
    return out;
}

std::vector<std::string> check_all(const DataSet& data) {
    std::vector<std::string> out = check_village(data.village);
    const std::vector<std::string> days = check_days_against_village(data.days, data.village);
    out.insert(out.end(), days.begin(), days.end());
    const std::vector<std::string> enc = check_encounters(data.days, data.encounters);
    out.insert(out.end(), enc.begin(), enc.end());
    return out;
}
