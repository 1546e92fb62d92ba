/*
 * Compares the game's data documents with one another and gathers every mismatch as a line of text
 * that starts with the file at fault; an empty list means they agree. Each check takes parsed
 * documents and asks about files, sound lengths and glyphs only through the callables it is
 * handed. An empty callable for files or lengths leaves out that part of a check, while a font
 * without one is itself a problem. Limits, prices and names are taken from the game's own classes
 * where it has them, and the remaining lists are the tables below. check_all runs the checks one
 * after another and joins their lists; no state passes between them.
 */
#include "tools/check_data/data_checks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "game/run/day_route.h"
#include "game/run/day_turns.h"
#include "game/meta/run_state.h"
#include "game/run/stretch_builder.h"
#include "game/ui/encounter_panel.h"
#include "game/world/grass_field.h"
#include "game/world/npc_builder.h"
#include "game/world/street.h"

namespace {

// Used in both directions: a street with a theme outside this set is a problem, and so is a theme
// here that no street has. voice_events_asked also makes corner events from it, so a new theme
// needs both a street and voice lines.
const std::set<std::string> street_themes = {"dacha", "garages", "construction", "river"};
// As with the themes, an unknown landmark on a street and a landmark here that no street has are
// both reported.
const std::set<std::string> landmark_names = {"home", "dk", "crossing", "boiler"};
constexpr const char* map_file = "data/village_1985.json";
constexpr const char* days_file = "data/days_1985.json";
constexpr const char* sfx_file = "data/sfx.json";
constexpr const char* lines_file = "data/lines_1985.json";
constexpr const char* encounters_file = "data/encounters_1985.json";
constexpr const char* stars_file = "tools/film/stars.json";
constexpr const char* evenings_file = "data/evenings_1985.json";
// The folder under audio/vo/ and audio/vo_beep/ in which the recordings are looked for.
constexpr const char* voice_era = "1985";

// The buses a sound may name; a sound that names none counts as being on "Sfx".
const std::set<std::string> bus_names = {"Master", "Voice", "Sfx", "Ambience", "Music", "Radio", "Far"};
// The loops of the sound scenes and district beds: a one-shot there would fall silent.
const std::set<std::string> scene_loops = {"music_title", "amb_street", "amb_meadow", "amb_kitchen", "music_evening"};

// U+0410 to U+044F run from А to я without a gap, but Ё (U+0401) and ё (U+0451) lie outside that
// run and need their own tests.
bool is_cyrillic(char32_t c) { return (c >= 0x410 && c <= 0x44F) || c == 0x401 || c == 0x451; }

// Maximal runs of Cyrillic letters, lower-cased: the words the film censoring looks up.
std::vector<std::string> cyrillic_words(std::string_view text) {
    // "Ну, ёлка!" gives "ну" and "ёлка". Anything that is not a Cyrillic letter ends a word, so
    // "кто-то" gives "кто" and "то".
    std::vector<std::string> out;
    std::string word;
    size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = utf8::next(text, pos);
        if (is_cyrillic(c)) {
            utf8::append(word, utf8::to_lower(c));
        } else if (!word.empty()) {
            // The test for an empty word keeps a run of several separators, such as a comma and a
            // space, from adding empty words.
            out.push_back(word);
            word.clear();
        }
    }
    // A text that ends in a letter has no separator after its last word, so that word is added
    // here.
    if (!word.empty()) out.push_back(word);
    return out;
}

// Ids become parts of resource paths, so only ASCII letters, digits and the underscore pass:
// "walk_12" does, "walk-12" and "walk.12" do not. An empty id fails too, as it would name no file.
bool is_file_name(const std::string& id) {
    if (id.empty()) return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// A river chunk lays its water and far bank 3.3 to 90 m to the left of its street, and a junction's
// river crossing does the same 8 m past each end node: another street there is drowned, or has
// the far bank's cottages and tree clumps standing over it.
constexpr double WATER_FROM = 3.3;
constexpr double WATER_TO = 90.0;

// Gives the first street, in the order of street_ids, that reaches into the river street's water
// or far bank, or an empty string when none does. Both streets are measured in the river street's
// own frame: metres along it from its first node, and metres to its left.
std::string drowned_by(const VillageMap& m, const VillageStreet& river) {
    const MapPoint from = m.node_pos(river.from);
    const MapPoint along(river.dir.x, river.dir.y);
    // With a direction of (1, 0) this is (0, -1), so left is towards the smaller y.
    const MapPoint water(river.dir.y, -river.dir.x);  // the left of the street's direction
    for (const std::string& id : m.street_ids) {
        if (id == river.id) continue;
        const VillageStreet& s = m.streets.at(id);
        const MapPoint a = m.node_pos(s.from) - from, b = m.node_pos(s.to) - from;
        // Minimum and maximum are taken because the other street may run either way. t0 to t1 is
        // its extent along the river street, s0 to s1 its extent towards the water.
        const double t0 = std::min(glm::dot(a, along), glm::dot(b, along));
        const double t1 = std::max(glm::dot(a, along), glm::dot(b, along));
        const double s0 = std::min(glm::dot(a, water), glm::dot(b, water));
        const double s1 = std::max(glm::dot(a, water), glm::dot(b, water));
        // The two boxes must overlap in both directions. For a river street of 96 m the stretch is
        // -8 to 104 m. A street going 48 m left from its first node has s from 0 to 48 and is
        // caught; one going right has s from -48 to 0 and passes, as does a parallel street 96 m
        // to the left, beyond the 90 m.
        if (t1 > -8.0 && t0 < river.length + 8.0 && s1 > WATER_FROM && s0 < WATER_TO) return id;
    }
    return {};
}

// True for 16 m and each further 16 m: 48 gives k = 2 and passes, 40 gives 1.5 and fails, 0 gives
// -1 and fails. The small tolerance absorbs rounding in the stored length.
bool is_whole_chunking(double length) {
    const double k = (length - 16.0) / 16.0;
    return k >= -1e-6 && std::abs(k - std::round(k)) < 1e-6;
}

// The merged configuration of story day index + 1, as the director reads it.
OrderedDict day_entry(const OrderedDict& days, size_t index) {
    // Returned by value, because the configuration it is taken from is a temporary that ends with
    // this line.
    return StretchBuilder::day_config(days, static_cast<int>(index) + 1).data();
}

// Lets a list of names be written as an array or as an object whose keys are the names:
// ["grandpa"] and {"grandpa": 2} both give "grandpa". Array items that are not strings are dropped
// without a word, and any other kind of value gives an empty list.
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

// Checks the map by itself, street by street first, then what the whole map must offer: every
// theme and landmark, the home street's measures, the tutorial's side street and the boss street.
// Problems are collected and the check goes on, so one run shows them all.
std::vector<std::string> check_village(const VillageMap& m) {
    std::vector<std::string> out;
    const auto problem = [&](const std::string& what) { out.push_back(std::string(map_file) + ": " + what); };
    // With no streets, each test below would only report the same lack again, so the check stops
    // here.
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
        // The chunk rule comes first and the narrower rule only after it, so a street gets one
        // message about its length. 50 m fails the first; 64 m is whole chunks but fails the
        // second, unless it is the home street, whose length is tied to the place of home further
        // down.
        if (!is_whole_chunking(s.length))
            problem(str_printf("street %s is %.1f m, not 16 + 16k", id.c_str(), s.length));
        else if (id != m.home_street && s.length != 48.0 && s.length != 96.0)
            problem(str_printf("street %s is %.0f m; streets after home are 48 or 96 m", id.c_str(), s.length));
        if (!street_themes.count(s.theme)) problem("street " + id + " has the unknown theme " + s.theme);
        themes.insert(s.theme);
        for (const auto& [k, name] : s.landmarks) {
            if (!landmark_names.count(name)) problem("street " + id + " has the unknown landmark " + name);
            // Chunks count from 0, so on a street of 5 chunks a landmark on chunk 4 passes and one
            // on chunk 5 does not.
            if (k < 0 || k >= m.chunk_count(id)) problem(str_printf("street %s has a landmark on chunk %d of %d", id.c_str(), k, m.chunk_count(id)));
            // Noted even when its chunk is out of range, so that the same slip is not reported
            // again as a landmark missing from the map.
            landmarks.insert(name);
        }
        for (const std::string& e : s.meet)
            if (e.find(':') != std::string::npos) problem("street " + id + " meets " + e + ", which holds ':'");
        // drowned_by takes the street's direction as a unit axis, so a slanting street, already
        // reported above, is not measured.
        if (s.theme == "river" && s.dir.is_grid()) {
            const std::string under = drowned_by(m, s);
            if (!under.empty()) problem("river street " + id + " lays its water and far bank over street " + under);
        }
    }
    // The grass keeps out of only so many pieces of water near the street walked.
    Street street;
    // The street gets the map only for as long as it takes to list the water. The list is a copy
    // held here, so it can still be used once the map is taken away again.
    street.set_village(&m);
    const std::vector<glm::vec4> water = street.village_water();
    street.set_village(nullptr);
    for (const std::string& id : m.street_ids) {
        const VillageStreet& s = m.streets.at(id);
        // Counts the water close to this street by the day's own selection, between the street's
        // two end nodes.
        const size_t near = DayTurns::water_near(water, m.node_pos(s.from), m.node_pos(s.to)).size();
        // The limit itself is allowed: a street with exactly MAX_WATER pieces passes.
        if (near > static_cast<size_t>(GrassField::MAX_WATER))
            problem(str_printf("street %s has %d pieces of river water near it; its grass keeps out of %d", id.c_str(),
                               static_cast<int>(near), GrassField::MAX_WATER));
    }
    // The reverse of the tests in the loop above: there each name on a street had to be known,
    // here each known name must be on some street.
    for (const std::string& t : street_themes)
        if (!themes.count(t)) problem("no street of the theme " + t);
    for (const std::string& l : landmark_names)
        if (!landmarks.count(l)) problem("no street has the landmark " + l);

    // Null when the map has no street of that id; the tests of home's place and of the side street
    // are then left out.
    const VillageStreet* home = m.find_street(m.home_street);
    if (home) {
        for (const std::string& end : {home->from, home->to}) {
            // home_at is measured from the street's `from` node, so from the other end the
            // distance is what remains. On a street of 144 m with home at 72 both ends are 72 m
            // away; on one of 136 m the `to` end would be only 64 m away and is reported if
            // streets lead on from it.
            const double along = end == home->from ? m.home_at : home->length - m.home_at;
            // The home street itself is one of the streets at its end, so only a second one means
            // the walk can go on there. A dead end may lie at any distance.
            const bool leads_on = m.streets_at(end).size() > 1;
            if (leads_on && std::abs(along - DayRoute::FIRST_LEG) > 1e-6)
                problem(str_printf("home lies %.1f m from the end %s, not 72", along, end.c_str()));
        }
        // The tutorial walk: "ул. Ленина" turning off the home street's north end.
        const std::string north = home->dir == VillageMap::NORTH ? home->to : home->from;
        // dir_from gives the way out of the node along the home street; its opposite is the
        // heading of someone who comes up that street and arrives at the north end.
        const GridDir arrive = m.dir_from(home->id, north).opposite();
        bool side = false;
        for (const std::string& s : m.streets_at(north)) {
            // Only a turn of 1 or -1 counts, to one side or the other. A street of the right name
            // that goes straight on does not serve the tutorial.
            const int t = VillageMap::turn_of(arrive, m.dir_from(s, north));
            if ((t == 1 || t == -1) && m.name_of(s) == "ул. Ленина") side = true;
        }
        if (!side) problem("no side street «ул. Ленина» turns off the home street's north end");
    }
    if (!m.find_street(DayRoute::BOSS_STREET)) {
        problem(std::string("no boss street ") + DayRoute::BOSS_STREET);
    } else {
        // The place is looked for only when the street exists, so a missing boss street gives one
        // message and not two.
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

// Checks that the names the day table uses can be found on the map: a path for each way, a street
// for each encounter and theme. For a tutorial day it also makes the route and sees whether it
// fills the day's length.
std::vector<std::string> check_days_against_village(const OrderedDict& days, const VillageMap& m) {
    std::vector<std::string> out;
    const auto problem = [&](const std::string& what) { out.push_back(std::string(days_file) + ": " + what); };
    if (!days.is_object()) {
        problem("missing or not a JSON object");
        return out;
    }
    const OrderedDict paths = dict::get_object(days, "paths");
    std::set<std::string> ways;
    // A set, so that a way shared by many streets is looked up, and reported, only once.
    for (const std::string& id : m.street_ids) ways.insert(m.streets.at(id).way);
    for (const std::string& w : ways)
        if (!paths.contains(w)) problem("no path for the map's way " + w);

    // All encounters that some street can offer. An encounter named by a day but absent here could
    // not come up on any street.
    std::set<std::string> met;
    for (const std::string& id : m.street_ids)
        for (const std::string& e : m.streets.at(id).meet) met.insert(e);
    std::set<std::string> themes;
    for (const std::string& id : m.street_ids) themes.insert(m.streets.at(id).theme);

    const size_t day_count = static_cast<size_t>(StretchBuilder::day_count(days));
    for (size_t i = 0; i < day_count; ++i) {
        // The merged entry is checked and not the raw record, so a name is reported for each day
        // whose merged entry holds it.
        const OrderedDict cfg = day_entry(days, i);
        const int day = static_cast<int>(i) + 1;
        // Days that do not set "village" do not walk this map, so the map has nothing to say about
        // their names.
        if (!dict::get_bool(cfg, "village", false)) continue;
        // A missing key is turned into an empty value, for which strings_of gives no names; a day
        // may leave out any of these lists.
        const auto ids_in = [&](const char* key) { return strings_of(dict::find(cfg, key) ? *dict::find(cfg, key) : OrderedDict()); };
        for (const char* key : {"encounters", "once", "intro", "repeat"})
            for (const std::string& e : ids_in(key))
                if (!met.count(e)) problem(str_printf("day %d: encounter %s is met on no street", day, e.c_str()));
        // Here the values name the encounters, not the keys, so strings_of, which takes an
        // object's keys, cannot be used.
        const OrderedDict fixed = dict::get_object(cfg, "fixed_encounters");
        for (auto it = fixed.begin(); it != fixed.end(); ++it)
            if (it.value().is_string() && !met.count(it.value().get<std::string>()))
                problem(str_printf("day %d: encounter %s is met on no street", day, it.value().get<std::string>().c_str()));
        for (const std::string& t : ids_in("route_wants"))
            if (!themes.count(t)) problem(str_printf("day %d: wished theme %s is on no street", day, t.c_str()));
        // The day's walk in metres; with neither key given it is 4 stretches of 48 m, 192 m.
        const double length = static_cast<double>(dict::get_int(cfg, "stretches", 4)) * dict::get_real(cfg, "stretch_m", 48.0);
        if (dict::get_bool(cfg, "tutorial", false)) {
            // Must exist before the route is made, so that it catches what DayRoute::make logs. A
            // message with "DayRoute:" in it counts as a failed route even when a route comes
            // back.
            LogCapture log;
            const DayRoute r = DayRoute::make(m, day, length, 1985, {.tutorial = true});
            // The test for no junctions has to stand before back(), which needs at least one. The
            // last junction should lie LAST_TAIL before the day's end, give or take half a metre:
            // for a day of 192 m, at 192 - LAST_TAIL.
            if (log.count_containing("DayRoute:") > 0 || r.junctions.empty() ||
                std::abs(r.junctions.back().d - (length - DayRoute::LAST_TAIL)) > 0.5)
                problem(str_printf("day %d: the tutorial walk does not cover the day's %.0f m", day, length));
        }
    }
    return out;
}

// Checks each encounter record by itself, its ids against all other voice lines, and then that
// each encounter the day table names has a record.
std::vector<std::string> check_encounters(const OrderedDict& days, const OrderedDict& encounters,
                                          const OrderedDict& lines, const ResourceTest& exists) {
    std::vector<std::string> out;
    // A null document passes without a message, unlike the day table, where anything but an object
    // is reported.
    if (encounters.is_null()) return out;
    const auto problem = [&](const std::string& what) { out.push_back(std::string(encounters_file) + ": " + what); };
    const OrderedDict* list = dict::find(encounters, "encounters");
    if (!list || !list->is_array()) {
        problem("not an object with an array \"encounters\"");
        return out;
    }
    // Every full line id of the voice lines file, so that no two lines share a recording.
    std::map<std::string, std::string> ids;  // id -> where
    // Encounter lines are recorded in the same folder as the lines of the lines file, so the two
    // share one set of ids. emplace keeps the first holder, whose name the message about a repeat
    // then gives.
    if (lines.is_object())
        for (auto it = lines.begin(); it != lines.end(); ++it)
            if (it.value().is_array())
                for (const OrderedDict& line : it.value())
                    if (line.is_object() && !dict::get_string(line, "id").empty())
                        ids.emplace(dict::get_string(line, "id"), std::string(lines_file));
    // A record may be a person or an animal, so the critters are added to the neighbour kinds.
    std::set<std::string> kinds(NpcBuilder::KINDS().begin(), NpcBuilder::KINDS().end());
    kinds.insert(NpcBuilder::CRITTERS().begin(), NpcBuilder::CRITTERS().end());
    const std::vector<std::string>& outcomes = EncounterPanel::OUTCOMES();
    // An empty array counts as no lines, the same as a missing key.
    const auto has_lines = [](const OrderedDict& rec, const char* key) {
        const OrderedDict* v = dict::find(rec, key);
        return v && v->is_array() && !v->empty();
    };
    std::set<std::string> known;
    for (const OrderedDict& rec : *list) {
        const std::string id = rec.is_object() ? dict::get_string(rec, "id") : "";
        if (id.empty()) {
            problem("a record without an id");
            continue;
        }
        // A second record with the same id is reported and still checked in full, so its line ids
        // will be reported as repeats too.
        if (!known.insert(id).second) problem("encounter " + id + " is given twice");
        const std::string npc = dict::get_string(rec, "npc");
        if (!kinds.count(npc)) problem("encounter " + id + ": the neighbour kind " + npc + " is no Npc kind");
        // Run for each spoken line of the record and for each answer: the id must be a file name,
        // must be new among all ids seen so far, and must have its recording.
        const auto line_id = [&](const std::string& lid, const std::string& where) {
            if (!is_file_name(lid)) problem("encounter " + id + ": the line id " + lid + " is no file name");
            // When the id is already there nothing is stored, and `it` points at the earlier
            // holder.
            auto [it, fresh] = ids.emplace(lid, "encounter " + id);
            if (!fresh) problem("encounter " + id + ": the line " + lid + " of " + where + " repeats an id of " + it->second);
            // Without a file test only the data are compared, so the check can run with no
            // resources at hand.
            if (!exists) return;
            const std::string base = std::string("audio/vo/") + voice_era + "/" + lid;
            if (!exists(base + ".ogg")) problem("line " + lid + " has no recording " + base + ".ogg");
        };
        std::set<std::string> stored;  // the ids that `use` may name
        if (const OrderedDict* own = dict::find(rec, "lines"); own && own->is_array())
            for (const OrderedDict& l : *own)
                if (l.is_object()) stored.insert(dict::get_string(l, "id"));
        // Every line anywhere in the record: full ones are voiced, references must resolve.
        std::vector<std::pair<std::string, const OrderedDict*>> stack;
        // The answers are left out because their line ids are built from the answer's id further
        // down.
        for (auto it = rec.begin(); it != rec.end(); ++it)
            if (it.key() != "choices") stack.push_back({it.key(), &it.value()});
        // A walk with its own stack, since lines may be nested to any depth. Each item carries the
        // record's top-level key, so a message says "greets" or "talks" however deep the line
        // lies. Items come off the end, so of two equal ids in one record the later one is stored
        // first and the earlier one is reported.
        while (!stack.empty()) {
            // This must be a copy: pop_back destroys the stack's item on the next line. The
            // pointers in it stay good because the record is not changed during the walk.
            auto [key, node] = stack.back();
            stack.pop_back();
            if (node->is_array()) {
                for (const OrderedDict& v : *node) stack.push_back({key, &v});
                continue;
            }
            if (!node->is_object()) continue;
            // A reference has to be recognised before the test for a full line. It speaks a line
            // stored in this record's own "lines", so it needs no recording of its own and its id
            // must not be entered a second time.
            if (const OrderedDict* use = dict::find(*node, "use"); use && use->is_string()) {
                if (!stored.count(use->get<std::string>()))
                    problem("encounter " + id + ": " + key + " uses " + use->get<std::string>() + ", which its lines lack");
                continue;
            }
            // An object with both an id and a text is a full line and is not searched further. One
            // that lacks either is taken as a mere container.
            const OrderedDict* lid = dict::find(*node, "id");
            const OrderedDict* text = dict::find(*node, "text");
            if (lid && lid->is_string() && text && text->is_string()) {
                line_id(lid->get<std::string>(), key);
                continue;
            }
            // Goes into a container with the same top-level key, not with the container's own.
            for (auto it = node->begin(); it != node->end(); ++it) stack.push_back({key, &it.value()});
        }
        const OrderedDict choices = dict::get_array(rec, "choices");
        // The geese's lines have been checked by now; what is skipped is the need for answers,
        // talks, greetings and farewells.
        if (id == "geese") continue;  // met in the street, never talked to
        // Some answer must cost exactly 0, or a player without money could not answer at all. A
        // record without answers fails this as well.
        bool free = false;
        for (const OrderedDict& c : choices) {
            const std::string cid = dict::get_string(c, "id");
            const std::string outcome = dict::get_string(c, "outcome", "leave");
            const int64_t cost = dict::get_int(c, "cost", 0);
            // Answers are voiced too: answer "soda" of encounter "grandpa" needs
            // audio/vo/1985/grandpa_c_soda.ogg.
            line_id(id + "_c_" + cid, "its answers");
            if (std::find(outcomes.begin(), outcomes.end(), outcome) == outcomes.end())
                problem("encounter " + id + ": answer " + cid + " has the unknown outcome " + outcome);
            if (cost < 0) problem("encounter " + id + ": answer " + cid + " costs less than nothing");
            free = free || cost == 0;
            // The outcome carries the drink's name after its first four letters: "buy_kvass" asks
            // for the price of "kvass". The stick is bought by the same kind of outcome but is no
            // drink, so it is left out.
            if (outcome.rfind("buy_", 0) == 0 && outcome != "buy_stick") {
                // The price is stated twice, in the encounter's data and in the game's code, and
                // the two must agree or the answer would show one sum while the drink costs
                // another.
                const int price = RunState::price_of(outcome.substr(4));
                if (price != cost)
                    problem(str_printf("encounter %s: answer %s costs %d, but the drink costs %d", id.c_str(), cid.c_str(),
                                       static_cast<int>(cost), price));
            }
        }
        if (!free) problem("encounter " + id + " has no answer that costs nothing");
        if (!has_lines(rec, "talks") && !has_lines(rec, "lines")) problem("encounter " + id + " has no talk");
        for (const char* key : {"greets", "hails", "byes"})
            if (!has_lines(rec, key)) problem("encounter " + id + " has no " + key);
        // These two lead to an event in the street that can be won or lost, so they need a line
        // for either end.
        if (id == "garden" || id == "watchman")
            for (const char* key : {"wins", "fails"})
                if (!has_lines(rec, key)) problem("encounter " + id + " has no " + key + " for its street event");
    }
    if (!days.is_object()) return out;
    const size_t day_count = static_cast<size_t>(StretchBuilder::day_count(days));
    // Names are gathered over all days before they are compared, so that an encounter used on many
    // days is reported once.
    std::set<std::string> named;
    for (size_t i = 0; i < day_count; ++i) {
        const OrderedDict cfg = day_entry(days, i);
        for (const char* key : {"encounters", "once", "intro", "repeat"})
            if (const OrderedDict* v = dict::find(cfg, key))
                for (const std::string& e : strings_of(*v)) named.insert(e);
        if (const OrderedDict* fixed = dict::find(cfg, "fixed_encounters"); fixed && fixed->is_object())
            for (auto it = fixed->begin(); it != fixed->end(); ++it)
                if (it.value().is_string()) named.insert(it.value().get<std::string>());
    }
    // This goes one way only: a record that no day names is not a problem.
    for (const std::string& e : named)
        if (!known.count(e)) problem("no encounter " + e + " named by the day table");
    return out;
}

// Kept by hand: a sound the game newly plays has to be added here, or its absence from the
// manifest goes unseen. The list is built at the first call and then shared by reference.
const std::vector<std::string>& game_sounds() {
    static const std::vector<std::string> names = {
        "ui_tap", "coin", "page", "level_up", "step",
        "cut_grass", "cut_stem", "cut_thick", "sap_slap", "clean_ring", "fall_rustle", "fluff", "stem_creak", "thud", "bounce",
        "stone", "rebar", "flowers", "gnome", "combo_1", "combo_2", "combo_3",
        "whoosh_light", "whoosh_medium", "whoosh_heavy", "whoosh_spin", "tape_rip", "stare",
        "stick_snap", "stick_crack", "burn", "pickup", "day_won", "day_lost", "spin_ready", "rage",
        "bird", "grasshopper", "dog_bark", "train", "garage_clank", "site_thud", "river_plop",
        "chain", "gunshot", "goose_honk", "goose_hiss", "music_boss",
        "music_title", "amb_street", "amb_meadow", "amb_kitchen", "music_evening"};
    return names;
}

// The voice events for which check_lines demands at least one line. Part is a fixed list; the rest
// is put together from plant kinds, pickups and street themes in the form the game asks for them.
std::vector<std::string> voice_events_asked(const VillageMap& village) {
    std::vector<std::string> events = {
        // the day director
        "idle", "burn", "zen", "day_end_ok", "day_end_fail", "daily_end_fail",
        "tut_tuft", "tut_slow", "tut_burn", "tut_stone", "tut_flowers", "tut_stick", "fork", "signs", "boss_seen",
        "first_swipe", "mow", "fluff", "clean_cut", "combo_10", "combo_25", "combo_50", "weak_hit", "gnome_hit",
        "flowers_hit", "stone_hit", "stick_broken", "find_stick", "rage", "level_up", "new_street", "see_chimney",
        "encounter_grandpa", "pickup_soda", "pickup_kvass", "kiosk", "swap_good", "swap_bad", "bet_start", "bet_won",
        "bet_lost",
        // the day's skills and the street events
        "spin_use", "tape_use", "spin_wait", "tape_fail", "stare_dog", "stare_fail", "stare_geese", "garden_won",
        "garden_lost", "quiet_won", "quiet_lost", "geese_seen", "geese_run", "geese_clean", "geese_stung",
        // the main screen, the evening and the day-over page
        "daily_end_ok", "evening", "map_open", "skill_get_spin", "skill_get_tape", "skill_get_stare", "dayover_family",
        // the day's sound layer
        "walk", "see_big", "day_start", "daily_start", "miss", "gun_piu", "cut", "hit", "gnome_whisper", "spare_out",
        "stick_crack", "belly_ache", "rage_end"};
    // Five kinds here and six below: hogweed has a kill_ event but no see_ event in this list.
    for (const char* kind : {"nettle", "burdock", "thistle", "dandelion", "reed"}) events.push_back(std::string("see_") + kind);
    for (const char* kind : {"nettle", "burdock", "thistle", "dandelion", "reed", "hogweed"})
        events.push_back(std::string("kill_") + kind);
    for (const char* kind : {"tar", "soda", "kvass", "apple", "plantain"}) events.push_back(std::string("pickup_") + kind);
    // Starts from the known themes, so their corner lines are asked for even when the map lacks
    // such a street, and adds whatever else the map holds. Four themes make eight events, from
    // corner_left_construction to corner_right_river.
    std::set<std::string> themes(street_themes);
    for (const std::string& id : village.street_ids) themes.insert(village.streets.at(id).theme);
    for (const std::string& theme : themes)
        for (const char* side : {"left", "right"}) events.push_back(std::string("corner_") + side + "_" + theme);
    // Some names come up twice: pickup_soda and pickup_kvass stand in the fixed list and are made
    // again from the pickup kinds. Without this step a missing one would be reported twice. The
    // first place in the list is kept, so messages follow the order above.
    std::set<std::string> seen;
    std::vector<std::string> out;
    for (const std::string& e : events)
        if (seen.insert(e).second) out.push_back(e);
    return out;
}

std::vector<std::string> check_sounds(const OrderedDict& sfx, const ResourceTest& exists) {
    std::vector<std::string> out;
    const auto problem = [&](const std::string& what) { out.push_back(std::string(sfx_file) + ": " + what); };
    if (!sfx.is_object() || !dict::find(sfx, "sounds") || !dict::find(sfx, "sounds")->is_object()) {
        problem("missing, or \"sounds\" is not an object");
        return out;
    }
    const OrderedDict& sounds = *dict::find(sfx, "sounds");
    // First the sounds the game needs, then in the loop below every sound the manifest has,
    // whether the game needs it or not.
    for (const std::string& name : game_sounds())
        if (!sounds.contains(name)) problem("no sound " + name + ", which the game plays");
    for (auto it = sounds.begin(); it != sounds.end(); ++it) {
        const std::string& name = it.key();
        if (!it.value().is_object()) {
            problem("sound " + name + " is not an object");
            continue;
        }
        const std::string bus = dict::get_string(it.value(), "bus", "Sfx");
        if (!bus_names.count(bus)) problem("sound " + name + " plays on the unknown bus " + bus);
        if (scene_loops.count(name) && !dict::get_bool(it.value(), "loop", false)) problem("sound " + name + " is not a loop");
        if (!exists) continue;
        // Variants are numbered from 1: a sound "step" with "n" of 3 needs step_1.ogg, step_2.ogg
        // and step_3.ogg. A missing, zero or negative "n" still asks for the first.
        const int64_t n = std::max<int64_t>(1, dict::get_int(it.value(), "n", 1));
        for (int64_t k = 1; k <= n; ++k) {
            const std::string path = str_printf("audio/sfx/%s_%d.ogg", name.c_str(), static_cast<int>(k));
            if (!exists(path)) problem("sound " + name + " has no file " + path);
        }
    }
    return out;
}

// Checks the general voice lines: each event the game asks for has some, each line is well formed
// with an id of its own, swearing has its softened text, and the recordings that follow from all
// this are there.
std::vector<std::string> check_lines(const OrderedDict& lines, const OrderedDict& stars, const VillageMap& village,
                                     const ResourceTest& exists) {
    std::vector<std::string> out;
    const auto problem = [&](const std::string& what) { out.push_back(std::string(lines_file) + ": " + what); };
    // The words of the stars file. When that document is null the set stays empty, so no line
    // counts as swearing and the tests that depend on it do nothing.
    std::set<std::string> swear;
    if (stars.is_object()) {
        for (auto it = stars.begin(); it != stars.end(); ++it) {
            if (!it.value().is_string() || it.value().get<std::string>().empty())
                out.push_back(std::string(stars_file) + ": " + it.key() + " has no starred form");
            // The words of a text are lower-cased before they are looked up, so a key with a
            // capital letter would match nothing.
            if (utf8::to_lower(it.key()) != it.key())
                out.push_back(std::string(stars_file) + ": " + it.key() + " is not in lower case");
            swear.insert(it.key());
        }
    } else if (!stars.is_null()) {
        out.push_back(std::string(stars_file) + ": not a JSON object");
    }
    if (!lines.is_object()) {
        problem("missing or not a JSON object");
        return out;
    }
    for (const std::string& e : voice_events_asked(village)) {
        const OrderedDict* pool = dict::find(lines, e);
        if (!pool || !pool->is_array() || pool->empty()) problem("no lines for the event " + e + ", which the game asks for");
    }
    std::map<std::string, std::string> ids;  // id -> event
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        const std::string& event = it.key();
        if (!it.value().is_array()) {
            problem("event " + event + " is not an array of lines");
            continue;
        }
        // Counts from 1 and is raised before any test, so the number in a message is the line's
        // true place in its array even after faulty ones.
        int index = 0;
        for (const OrderedDict& line : it.value()) {
            ++index;
            // A line that is no object gets empty strings here and is reported by the same test as
            // one without an id or a text.
            const std::string id = line.is_object() ? dict::get_string(line, "id") : "";
            const std::string text = line.is_object() ? dict::get_string(line, "text") : "";
            if (id.empty() || text.empty()) {
                problem(str_printf("event %s: line %d has no id or no text", event.c_str(), index));
                continue;
            }
            if (!is_file_name(id)) problem("line " + id + ": the id is no file name (letters, digits, _)");
            // The speech bubble finds a portrait who_<speaker>.jpg only for an identifier.
            const std::string speaker = dict::get_string(line, "speaker", "hero");
            if (!speaker.empty() && (!is_file_name(speaker) || (speaker[0] >= '0' && speaker[0] <= '9')))
                problem("line " + id + ": the speaker " + speaker + " is no identifier");
            // emplace leaves the first entry alone when the id is taken, so ids[id] in the message
            // names the event that had it first.
            if (!ids.emplace(id, event).second) problem("line " + id + " of " + event + " repeats an id of " + ids[id]);
            const OrderedDict* bleep = dict::find(line, "bleep");
            // An empty bleep text counts as none, so it does not satisfy a line that swears.
            const bool has_bleep = bleep && bleep->is_string() && !bleep->get<std::string>().empty();
            bool swears = false;
            // Whole words are compared, so each form of a word needs its own key in the stars
            // file.
            for (const std::string& w : cyrillic_words(text)) swears = swears || swear.count(w) > 0;
            if (swears && !has_bleep) problem("line " + id + " swears and has no bleep text");
            if (has_bleep)
                for (const std::string& w : cyrillic_words(bleep->get<std::string>()))
                    if (swear.count(w)) problem("line " + id + ": the bleep text still holds " + w);
            if (!exists) continue;
            // Up to three recordings belong to a line "x": x.ogg for every line, x_b.ogg when it
            // has a bleep text, and x.ogg under vo_beep when its own text swears. A line with a
            // bleep text but no listed word needs only the first two.
            const std::string base = std::string("audio/vo/") + voice_era + "/" + id;
            if (!exists(base + ".ogg")) problem("line " + id + " has no recording " + base + ".ogg");
            if (has_bleep && !exists(base + "_b.ogg")) problem("line " + id + " has no bleeped recording " + base + "_b.ogg");
            const std::string starred = std::string("audio/vo_beep/") + voice_era + "/" + id + ".ogg";
            if (swears && !exists(starred)) problem("line " + id + " has no starred recording " + starred);
        }
    }
    return out;
}

// Checks that each station's clips have a length in `sec`, then measures the sound files against
// those lengths.
std::vector<std::string> check_radio(const OrderedDict& radio, const SoundLength& length_of) {
    std::vector<std::string> out;
    if (radio.is_null()) return out;
    auto problem = [&](const std::string& text) { out.push_back("radio_1985.json: " + text); };
    if (!radio.is_object()) {
        problem("is not an object");
        return out;
    }
    const OrderedDict* sec = dict::find(radio, "sec");
    const OrderedDict* stations = dict::find(radio, "stations");
    if (!sec || !sec->is_object()) problem("has no `sec` object");
    if (!stations || !stations->is_object()) problem("has no `stations` object");
    // Both parts are tested before leaving, so a file that lacks both gets both messages;
    // everything after this line uses the two pointers.
    if (!sec || !sec->is_object() || !stations || !stations->is_object()) return out;
    // A clip that is missing from `sec` or has something other than a number gives 0, so the one
    // test for a positive length covers every case.
    auto length_in_data = [&](const std::string& id) {
        const OrderedDict* v = dict::find(*sec, id);
        return v && v->is_number() ? v->get<double>() : 0.0;
    };
    for (auto it = stations->begin(); it != stations->end(); ++it) {
        if (!it.value().is_array()) {
            problem("station " + it.key() + " is not a list");
            continue;
        }
        for (const OrderedDict& clip : it.value()) {
            if (!clip.is_string())
                problem("station " + it.key() + " lists a clip that is not a text");
            else if (length_in_data(clip.get<std::string>()) <= 0.0)
                problem("clip " + clip.get<std::string>() + " of station " + it.key() + " has no positive length in sec");
        }
    }
    // These two tunes are asked for by name because the transistor needs them even when its list
    // of clips does not hold them.
    if (stations->contains("transistor"))
        for (const char* tune : {"tune_1", "tune_2"})
            if (length_in_data(tune) <= 0.0) problem(std::string("no positive length for ") + tune + ", the transistor's tune");
    if (!length_of) return out;
    // Goes through `sec` and not through the stations, so the sound of a clip that no station
    // lists, such as a tune, is measured too.
    for (auto it = sec->begin(); it != sec->end(); ++it) {
        const double want = length_in_data(it.key());
        if (want <= 0.0) {
            problem("clip " + it.key() + " has no positive length");
            continue;
        }
        const std::string path = "audio/radio/" + it.key() + ".ogg";
        // A negative length stands for a file that is missing or cannot be read, so it must be
        // told apart before the difference is taken.
        const double got = length_of(path);
        if (got < 0.0)
            problem("no sound file " + path);
        else if (std::abs(got - want) > RADIO_SEC_TOLERANCE)
            problem(str_printf("clip %s lasts %.2f s, not its sec %.2f", it.key().c_str(), got, want));
    }
    return out;
}

// Checks the evening pages: five evenings for each, their texts, voices and remarks, and the
// pictures behind them.
std::vector<std::string> check_evenings(const OrderedDict& evenings, const OrderedDict& lines,
                                        const ResourceTest& exists) {
    std::vector<std::string> out;
    const auto problem = [&](const std::string& what) { out.push_back(std::string(evenings_file) + ": " + what); };
    if (evenings.is_null()) return out;
    if (!evenings.is_object()) {
        problem("not a JSON object");
        return out;
    }
    // Evening narrations are recorded in the same folder as the lines of the lines file, so those
    // ids count as taken from the start.
    std::set<std::string> ids;
    if (lines.is_object())
        for (auto it = lines.begin(); it != lines.end(); ++it)
            if (it.value().is_array())
                for (const OrderedDict& line : it.value())
                    if (line.is_object()) ids.insert(dict::get_string(line, "id"));
    const std::string base = std::string("audio/vo/") + voice_era + "/";
    for (const char* kind : {"table", "kitchen", "bed"}) {
        // The number has to be exactly five. A page with another number gets this one message, and
        // its evenings and pictures are not looked at.
        const OrderedDict* list = dict::find(evenings, kind);
        if (!list || !list->is_array() || list->size() != 5) {
            problem(std::string("the page ") + kind + " has not five evenings");
            continue;
        }
        for (const OrderedDict& e : *list) {
            const std::string id = e.is_object() ? dict::get_string(e, "id") : "";
            if (id.empty() || dict::get_string(e, "text").empty()) {
                problem(std::string("an evening of ") + kind + " has no id or no text");
                continue;
            }
            if (!is_file_name(id)) problem("evening " + id + ": the id is no file name (letters, digits, _)");
            if (!ids.insert(id).second) problem("evening " + id + " repeats an id");
            const std::string bg = dict::get_string(e, "bg");
            const OrderedDict* voice = dict::find(e, "bg_voice");
            // A remark is spoken only when it has both a text and a bg_voice; a text alone is a
            // remark without sound, for which no _bg recording is asked.
            const bool spoken = !bg.empty() && voice;
            if (spoken && (!voice->is_string() || !is_file_name(voice->get<std::string>())))
                problem("evening " + id + ": bg_voice is no speaker");
            if (!bg.empty() && dict::get_string(e, "bg_speaker").empty()) problem("evening " + id + " has a remark and nobody saying it");
            // The call home to supper waits behind the table page's lines; only a spoken remark,
            // started after the narration, clears it before the supper is under way.
            if (std::string_view(kind) == "table" && !spoken)
                problem("evening " + id + ": a supper without a spoken remark hears the call home after it");
            if (!exists) continue;
            if (!exists(base + id + ".ogg")) problem("evening " + id + " has no recording " + base + id + ".ogg");
            if (spoken && !exists(base + id + "_bg.ogg"))
                problem("evening " + id + " has no recording of its remark " + base + id + "_bg.ogg");
        }
        if (!exists) continue;
        // n = 0 stands for the picture without a number: the page "bed" needs bed.jpg and then
        // bed_1.jpg to bed_5.jpg, six in all.
        for (int n = 0; n <= 5; ++n) {
            const std::string pic = std::string("art/evening/") + kind + (n ? "_" + std::to_string(n) : "") + ".jpg";
            if (!exists(pic)) problem("no picture " + pic);
        }
    }
    return out;
}

namespace {

// Calls fn for each text at any depth. An object's values are visited but not its keys, and
// numbers, booleans and nulls are passed over.
void each_string(const OrderedDict& node, const std::function<void(const std::string&)>& fn) {
    if (node.is_string()) fn(node.get<std::string>());
    else if (node.is_array() || node.is_object())
        for (const OrderedDict& child : node) each_string(child, fn);
}

}  // namespace

std::vector<std::string> check_glyphs(const std::vector<TextFile>& texts, const std::vector<FontGlyphs>& fonts) {
    std::vector<std::string> out;
    for (const FontGlyphs& font : fonts) {
        // A font that could not be loaded comes with an empty `has`, which must not be called; one
        // message stands for all the characters it lacks.
        if (!font.has) {
            out.push_back(font.path + ": the font is missing or not a font");
            continue;
        }
        // Begun anew for each font, so that a character missing from both is reported for both.
        // Within a font it is reported once, with the first text that needs it; later texts with
        // the same character are not named.
        std::set<char32_t> reported;
        for (const TextFile& file : texts) {
            each_string(file.json, [&](const std::string& text) {
                for (char32_t cp : utf8::decode(text)) {
                    // Line breaks, tabs and other control characters below U+0020 are not drawn,
                    // so they need no glyph.
                    if (cp < 0x20 || reported.count(cp) || font.has(cp)) continue;
                    reported.insert(cp);
                    out.push_back(str_printf("%s: no glyph for U+%04X, which %s needs in \"%s\"", font.path.c_str(),
                                             static_cast<unsigned>(cp), file.path.c_str(), text.c_str()));
                }
            });
        }
    }
    return out;
}

// Takes paths relative to the resource root with '/' between the folders, on any platform; a path
// with backslashes would slip past these tests.
std::vector<std::string> check_shipped_files(const std::vector<std::string>& files) {
    std::vector<std::string> out;
    for (const std::string& path : files) {
        const size_t slash = path.find_last_of('/');
        const std::string_view name = slash == std::string::npos ? std::string_view(path)
                                                                 : std::string_view(path).substr(slash + 1);
        // Matches a folder called exactly "test", at the root or deeper: "art/test/a.png" is
        // caught, "data/contest/a.json" is not, because no slash stands before its "test/".
        const bool in_test = path.rfind("test/", 0) == 0 || path.find("/test/") != std::string::npos;
        // Files under tools/ do not belong in the resources, except tools/film/, where the stars
        // file that check_lines reads is kept.
        const bool tool = path.rfind("tools/", 0) == 0 && path.rfind("tools/film/", 0) != 0;
        if (in_test || tool || name.rfind("selftest_", 0) == 0)
            out.push_back(path + ": a test's file in the game's resources (it belongs under tests/res or the "
                                 "build's test_res)");
    }
    return out;
}

// Every check runs whatever the ones before it found, so one run lists all problems. The order
// here is the order in which they are printed.
std::vector<std::string> check_all(const DataSet& data) {
    std::vector<std::string> out = check_village(data.village);
    const std::vector<std::string> days = check_days_against_village(data.days, data.village);
    out.insert(out.end(), days.begin(), days.end());
    const std::vector<std::string> enc = check_encounters(data.days, data.encounters, data.lines, data.exists);
    out.insert(out.end(), enc.begin(), enc.end());
    const std::vector<std::string> sounds = check_sounds(data.sfx, data.exists);
    out.insert(out.end(), sounds.begin(), sounds.end());
    const std::vector<std::string> lines = check_lines(data.lines, data.stars, data.village, data.exists);
    out.insert(out.end(), lines.begin(), lines.end());
    const std::vector<std::string> evenings = check_evenings(data.evenings, data.lines, data.exists);
    out.insert(out.end(), evenings.begin(), evenings.end());
    const std::vector<std::string> radio = check_radio(data.radio, data.length_of);
    out.insert(out.end(), radio.begin(), radio.end());
    const std::vector<std::string> glyphs = check_glyphs(data.texts, data.fonts);
    out.insert(out.end(), glyphs.begin(), glyphs.end());
    const std::vector<std::string> shipped = check_shipped_files(data.files);
    out.insert(out.end(), shipped.begin(), shipped.end());
    return out;
}
