// The profile file of RunState: writing, reading with clamps, migration of older formats,
// the village map memory and the settings.
#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/log.h"
#include "engine/platform/user_files.h"
#include "game/meta/run_state.h"

namespace {

bool contains(const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

int to_int(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

int read_int(const Dict& d, std::string_view key, int def, int lo = INT_MIN, int hi = INT_MAX) {
    return to_int(dict::get_int_clamped(d, key, def, lo, hi));
}

// A list's text entries, empty and repeated ones dropped.
std::vector<std::string> unique_texts(const Dict& list) {
    std::vector<std::string> out;
    if (!list.is_array()) return out;
    for (const Dict& v : list) {
        if (!v.is_string()) continue;
        std::string s = v.get<std::string>();
        if (!s.empty() && !contains(out, s)) out.push_back(std::move(s));
    }
    return out;
}

// The map memory's list: every entry as text (an empty one too), repeats dropped.
std::vector<std::string> map_texts(const Dict& list) {
    std::vector<std::string> out;
    if (!list.is_array()) return out;
    for (const Dict& v : list) {
        // Other values are kept as their JSON text, so a number 5 becomes "5".
        std::string s = v.is_string() ? v.get<std::string>() : v.dump();
        if (!contains(out, s)) out.push_back(std::move(s));
    }
    return out;
}

// Level costs: the present curve and the one saves before format 9 were levelled on.
long long old_step_cost(long long from_level) {
    // The first level has a price of its own; after it the price rises by OLD_LEVEL_STEP per
    // level, less 50. With a step of 100, leaving level 3 would cost 250.
    return from_level <= 1 ? RunState::OLD_LEVEL_FIRST_COST : RunState::OLD_LEVEL_STEP * from_level - 50;
}

// Turns the old level and its leftover XP into one total on the old curve, then spends that total
// on the present curve. With a LEVEL_STEP of 100, a total of 650 pays 100, 200 and 300, which
// gives level 4 with 50 left.
void relevel(Dict& d) {
    const long long old_level = std::clamp<long long>(dict::get_int(d, "level", 1), 1, RunState::MAX_LEVEL);
    long long total = std::max<long long>(0, dict::get_int(d, "xp", 0));
    // Capped far below the long long limit, so adding the old level costs next cannot overflow.
    total = std::min<long long>(total, 1LL << 50);
    for (long long l = 1; l < old_level; ++l) total += old_step_cost(l);
    long long level = 1;
    while (total >= static_cast<long long>(RunState::LEVEL_STEP) * level) {
        total -= static_cast<long long>(RunState::LEVEL_STEP) * level;
        level += 1;
    }
    if (level >= old_level) {
        const long long points = std::max<long long>(0, dict::get_int(d, "stat_points", 0));
        const long long picks = std::max<long long>(0, dict::get_int(d, "skill_picks", 0));
        const int capped = static_cast<int>(std::min<long long>(level, INT_MAX));
        d["level"] = capped;
        d["xp"] = std::min<long long>(total, INT_MAX);
        // One point for each level won by the change: from 5 to 8 adds 3 to those still unspent.
        d["stat_points"] = std::min<long long>(INT_MAX, points + (level - old_level));
        // Only the difference is added, because picks for the old level were granted already. With
        // a skill every 4 levels, going from 5 to 8 adds 2 - 1 = 1.
        d["skill_picks"] = picks + RunState::skills_earned(capped) -
                           RunState::skills_earned(static_cast<int>(old_level));
    } else {
        // The present curve would give a lower level, so the player keeps the old one. XP is held
        // just under the price of the next level, so no level-up is due right after loading.
        d["xp"] = std::clamp<long long>(dict::get_int(d, "xp", 0), 0, RunState::LEVEL_STEP * old_level - 1);
    }
}

}  // namespace

// The one list of settings: saving, loading, migration and checks all walk it. The type of each
// default matters as well, since clean_setting() converts by it: writing 1 instead of 1.0 for a
// volume would turn it into an integer that can only be 0 or 1.
const std::vector<std::pair<std::string, Dict>>& RunState::setting_defaults() {
    static const std::vector<std::pair<std::string, Dict>> table{
        {"bleep", false},   {"quality", 1},    {"lean", true},       {"debug", false},     {"sound", true},
        {"shake", true},    {"vibration", true}, {"no_burns", false}, {"grass", 1.0},      {"lefty", false},
        {"vol_sfx", 1.0},   {"vol_voice", 1.0}, {"vol_radio", 1.0},  {"orient", ORIENT_WIDE},
    };
    return table;
}

// Needs files to be set: save() returns before this when it is not, and load_profile() binds it
// first.
UserFiles& RunState::files_() const { return *files; }

// ---- Writing and reading ------------------------------------------------------------

bool RunState::save() {
    // Not bound to a folder yet: a run state that never loaded a profile keeps it in memory.
    if (!files) return false;
    // The stored profile could not be read and is still in place: it is never written over.
    if (saves_blocked_) return false;
    // save_path serves the log messages; the write itself goes by PROFILE_NAME inside the folder.
    UserFiles& folder = files_();
    save_path = folder.path_of(PROFILE_NAME);
    const std::string text = dict::dump(profile_to_dict()) + "\n";
    // The folder writes name.tmp, syncs it and renames it over the profile; on any failure
    // the temporary file is dropped and the old profile stays as it was.
    if (!folder.write(PROFILE_NAME, text)) {
        if (folder.last_write_failure() == UserFiles::WriteStep::Rename)
            log_warning(str_printf("RunState: cannot move %s.tmp into place", save_path.c_str()));
        else
            log_warning(str_printf("RunState: cannot write %s.tmp", save_path.c_str()));
        return false;
    }
    return true;
}

// Returns true only when a stored profile was read and taken over. Each other way out resets to a
// fresh profile and returns false, and saves_blocked_ then decides whether that fresh one may be
// written.
bool RunState::load_profile() {
    if (!files) files = &UserFiles::get();
    UserFiles& folder = files_();
    save_path = folder.path_of(PROFILE_NAME);
    // Cleared on each attempt, so loading again after a failure can allow saving once more.
    saves_blocked_ = false;
    const std::string bad_name = std::string(PROFILE_NAME) + ".bad";
    if (!folder.is_loaded()) {
        // The browser's storage is still being read in: a profile may be there, unseen.
        log_warning("RunState: the user folder is not loaded yet; progress will not be saved");
        // Until a later load_profile() clears this, save() writes nothing, so an unseen profile
        // cannot be replaced by the fresh one.
        saves_blocked_ = true;
        reset_profile();
        return false;
    }
    const std::string tmp_name = std::string(PROFILE_NAME) + ".tmp";
    // The temporary file is considered only when the profile itself is gone. If both exist the
    // profile wins, since the temporary one may be half written.
    std::string read_name(PROFILE_NAME);
    if (!folder.exists(PROFILE_NAME) && folder.exists(tmp_name)) {
        // The game stopped between writing and putting the file in place.
        read_name = tmp_name;
    }
    std::optional<std::string> text = folder.read(read_name);
    // No text although the file exists means a failed read. No text and no file is the plain first
    // start, handled further down.
    if (!text && folder.exists(read_name)) {
        // There but unreadable (permissions, an I/O error): the player's progress may be in
        // it, so a fresh profile must never be saved over it.
        const std::string read_path = folder.path_of(read_name);
        // Once the unreadable file is moved aside the name is free and saving may go on; only if
        // the move fails must saving be blocked.
        if (folder.rename(read_name, bad_name)) {
            log_warning(str_printf("RunState: cannot read %s, kept it as %s and starting fresh", read_path.c_str(),
                                   bad_name.c_str()));
        } else {
            log_warning(str_printf("RunState: cannot read %s; progress will not be saved", read_path.c_str()));
            saves_blocked_ = true;
        }
        reset_profile();
        return false;
    }
    // Nothing is stored yet, so there is nothing to protect and saves stay allowed.
    if (!text) {
        reset_profile();
        return false;
    }
    // Text that does not parse and valid JSON that is no object, such as a list, are treated
    // alike.
    std::optional<Dict> raw = dict::try_parse(*text);
    if (!raw || !raw->is_object()) {
        log_warning(str_printf("RunState: %s is not a profile, starting fresh", save_path.c_str()));
        // Kept aside before the fresh profile's first save replaces it, so progress can be recovered.
        if (!folder.write(bad_name, *text))
            log_warning(str_printf("RunState: cannot keep %s as %s", save_path.c_str(), bad_name.c_str()));
        reset_profile();
        return false;
    }
    // A leftover temporary file is moved into place only now that it has parsed as an object, so a
    // broken one never becomes the profile.
    if (read_name == tmp_name && !folder.rename(tmp_name, PROFILE_NAME)) {
        // Left as the only copy, the next save's temp file would start by emptying it.
        log_warning(str_printf("RunState: cannot move %s.tmp into place; progress will not be saved",
                               save_path.c_str()));
        saves_blocked_ = true;
    }
    // Reached even if the move above failed: the player goes on with the loaded progress, only
    // without saving.
    profile_from_dict(*raw);
    return true;
}

// The counterpart of profile_from_dict(): a key added here comes back only if it is read there,
// and older profiles may need a step in migrate() for it.
Dict RunState::profile_to_dict() const {
    Dict d = Dict::object();
    d["format"] = FORMAT;
    d["level"] = level;
    d["xp"] = xp;
    d["stat_points"] = stat_points;
    Dict stat_dict = Dict::object();
    // Goes through stat(), so each known stat is written, within its range, even if the map has no
    // entry for it.
    for (std::string_view id : STAT_IDS) stat_dict[std::string(id)] = stat(id);
    d["stats"] = stat_dict;
    d["skills"] = skills;
    d["skill_picks"] = skill_picks;
    d["shed"] = shed;
    d["carry"] = carry;
    d["coins"] = coins;
    d["sticks_ever"] = sticks_ever;
    d["days_done"] = days_done;
    d["best_scores"] = best_scores;
    d["best_stars"] = best_stars;
    Dict all = Dict::object();
    // Walks the table rather than settings, so a setting never touched is written with its default
    // and a key outside the table is not written.
    for (const auto& [key, def] : setting_defaults()) {
        const Dict* stored = dict::find(settings, key);
        all[key] = stored ? *stored : def;
    }
    d["settings"] = all;
    d["zen"] = Dict{{"cuts", zen_cuts_total}, {"best_streak", zen_best_streak}};
    Dict daily_dict = Dict::object();
    for (const auto& [key, rec] : daily) daily_dict[key] = rec.to_dict();
    d["daily"] = daily_dict;
    d["map"] = Dict{{"streets", map_streets}, {"places", map_places}};
    Dict met = Dict::object();
    for (const auto& [id, n] : meetings) met[id] = n;
    d["met"] = met;
    d["plasters"] = plasters;
    // Stored as a number; reading takes anything above 0 as bought.
    d["spare"] = spare_bought ? 1 : 0;
    d["resume"] = day_resume.is_object() ? day_resume : Dict::object();
    return d;
}

// Brings a profile of any older format up to FORMAT. The steps run in rising order and none ends
// the chain, so a profile of format 3 passes through every step from "from < 4" on. A profile
// without a format counts as format 1.
Dict RunState::migrate(const Dict& raw) {
    Dict d = raw.is_object() ? raw : Dict::object();
    const int64_t from = dict::get_int(d, "format", 1);
    // Replaces a value of the wrong type as well as a missing one, so later steps can index into
    // it.
    auto ensure_object = [&](const char* key) {
        if (!d.contains(key) || !d[key].is_object()) d[key] = Dict::object();
    };
    auto stored_level = [&] { return std::clamp<int64_t>(dict::get_int(d, "level", 1), 1, MAX_LEVEL); };
    if (from < 2) {
        // The stats were once called skills.
        if (d.contains("skills") && !d.contains("stats")) d["stats"] = d["skills"];
        // Erased after the copy because the next step reuses this name for the list of learned
        // skills.
        d.erase("skills");
        if (!d.contains("shed")) d["shed"] = Dict::array();
        if (!d.contains("best_scores")) d["best_scores"] = Dict::object();
        if (!d.contains("settings")) d["settings"] = Dict::object();
    }
    if (from < 3) {
        d["skills"] = Dict::array();
        // No skill could have been picked yet, so all picks due at the stored level are granted at
        // once. relevel() below later adds only what the new level brings on top.
        d["skill_picks"] = skills_earned(static_cast<int>(stored_level()));
    }
    if (from < 4) {
        if (!d.contains("zen") || !d["zen"].is_object()) d["zen"] = Dict{{"cuts", 0}, {"best_streak", 0}};
        ensure_object("daily");
    }
    if (from < 5) {
        if (!d.contains("shed") || !d["shed"].is_array()) d["shed"] = Dict::array();
        Dict& shed_list = d["shed"];
        bool has_default = false;
        for (const Dict& v : shed_list)
            if (v.is_string() && v.get<std::string>() == DEFAULT_STICK) has_default = true;
        // The default stick goes to the front, where profile_from_dict() puts it too.
        if (!has_default) shed_list.insert(shed_list.begin(), std::string(DEFAULT_STICK));
        d["carry"] = std::string(DEFAULT_STICK);
        if (!d.contains("coins")) d["coins"] = START_COINS;
        // The default stick does not count: a shed of 4 gives 3.
        d["sticks_ever"] = std::max<int64_t>(0, static_cast<int64_t>(shed_list.size()) - 1);
        ensure_object("best_stars");
    }
    if (from < 6) {
        if (!d.contains("map") || !d["map"].is_object())
            d["map"] = Dict{{"streets", Dict::array({"tihiy"})}, {"places", Dict::array({"home"})}};
    }
    if (from < 7) {
        ensure_object("settings");
        // Fills gaps only; values the player has set stay.
        for (const auto& [key, def] : setting_defaults())
            if (!d["settings"].contains(key)) d["settings"][key] = def;
    }
    if (from < 8) d["plasters"] = 0;
    if (from < 9) {
        // Needs the level and XP still on the old curve, so it must run just once per profile; the
        // format written at the end sees to that.
        relevel(d);
        d["spare"] = 0;
    }
    if (from < 10) d["resume"] = Dict::object();
    d["format"] = FORMAT;
    return d;
}

// Replaces the present profile: lists and maps are emptied before filling, and numbers fall back
// to defaults, so nothing of a previous profile mixes in. reset_profile() depends on this.
void RunState::profile_from_dict(const Dict& raw) {
    const Dict d = migrate(raw);
    level = read_int(d, "level", 1, 1, MAX_LEVEL);
    xp = read_int(d, "xp", 0, 0);
    stat_points = read_int(d, "stat_points", 0, 0);
    const Dict stat_dict = dict::get_object(d, "stats");
    for (std::string_view id : STAT_IDS) stats[std::string(id)] = read_int(stat_dict, id, 0, 0, STAT_MAX);

    skills.clear();
    const std::vector<std::string> stored_skills = unique_texts(dict::get_array(d, "skills"));
    // Skill ids the game does not know are dropped, so they take up no pick.
    for (const std::string& id : stored_skills)
        if (is_skill_id_(id)) skills.push_back(id);
    // Read after skills because its upper limit is the number of skills not yet owned: with 5 in
    // all and 3 learned, at most 2 picks.
    skill_picks = read_int(d, "skill_picks", 0, 0, static_cast<int>(SKILL_IDS.size() - skills.size()));

    // The shed always begins with the default stick, whatever was stored; the loop then skips its
    // stored copy.
    shed.assign(1, std::string(DEFAULT_STICK));
    const std::vector<std::string> stored_shed = unique_texts(dict::get_array(d, "shed"));
    for (const std::string& id : stored_shed)
        if (!contains(shed, id)) shed.push_back(id);
    carry = dict::get_string(d, "carry", DEFAULT_STICK);
    // A carried stick must be in the shed, otherwise the default one is carried.
    if (!contains(shed, carry)) carry = std::string(DEFAULT_STICK);
    coins = read_int(d, "coins", START_COINS, 0);
    sticks_ever = read_int(d, "sticks_ever", 0, 0);
    days_done = read_int(d, "days_done", 0, 0);

    best_scores.clear();
    best_stars.clear();
    const Dict scores = dict::get_object(d, "best_scores");
    // The value is wrapped under "v" because read_int() takes a dictionary and a key.
    for (auto it = scores.begin(); it != scores.end(); ++it) best_scores[it.key()] = read_int(Dict{{"v", *it}}, "v", 0);
    const Dict star_dict = dict::get_object(d, "best_stars");
    for (auto it = star_dict.begin(); it != star_dict.end(); ++it)
        best_stars[it.key()] = read_int(Dict{{"v", *it}}, "v", 0, 0);

    settings = Dict::object();
    const Dict stored = dict::get_object(d, "settings");
    // Goes by the table again: unknown stored keys vanish, known ones are cleaned, missing ones
    // take the default.
    for (const auto& [key, def] : setting_defaults()) {
        const Dict* v = dict::find(stored, key);
        settings[key] = v ? clean_setting(key, *v) : def;
    }

    const Dict zen = dict::get_object(d, "zen");
    zen_cuts_total = read_int(zen, "cuts", 0, 0);
    zen_best_streak = read_int(zen, "best_streak", 0, 0);

    daily.clear();
    const Dict daily_dict = dict::get_object(d, "daily");
    // Records whose key day_number() answers with -1, or whose value is no object, are left out.
    for (auto it = daily_dict.begin(); it != daily_dict.end(); ++it)
        if (it->is_object() && day_number(it.key()) != -1) daily[it.key()] = DailyRecord::from_dict(*it);

    const Dict map = dict::get_object(d, "map");
    map_streets = map_texts(dict::get_array(map, "streets"));
    map_places = map_texts(dict::get_array(map, "places"));

    meetings.clear();
    const Dict met = dict::get_object(d, "met");
    for (auto it = met.begin(); it != met.end(); ++it)
        if (!it.key().empty()) meetings[it.key()] = read_int(Dict{{"v", *it}}, "v", 0, 0);

    plasters = read_int(d, "plasters", 0, 0, MAX_PLASTERS);
    spare_bought = dict::get_real(d, "spare", 0.0) > 0.0;

    const Dict resume = dict::get_object(d, "resume");
    // A resume point counts only with a day of at least 1 and both of its objects; anything less
    // is dropped whole rather than resumed in part. Each key is looked up before [] is used, since
    // resume is const and [] cannot add a missing one.
    const bool whole = dict::get_int(resume, "day", 0) >= 1 && dict::find(resume, "run") &&
                       resume["run"].is_object() && dict::find(resume, "director") && resume["director"].is_object();
    day_resume = whole ? resume : Dict::object();

    // Not stored but derived, so it has to follow the reading of the stats.
    max_burns = max_burns_for_stats();
    // Signals come last, so listeners do not see a half-loaded profile.
    xp_changed.emit();
    skills_changed.emit();
    coins_changed.emit();
}

// Giving the present format skips the migration steps; an empty dictionary would count as format 1
// and run them all. What is left are the defaults: level 1, START_COINS and the default stick.
void RunState::reset_profile() { profile_from_dict(Dict{{"format", FORMAT}}); }

// Changes memory only; the street reaches the file with the next save().
void RunState::see_street(std::string_view id) {
    if (!id.empty() && !contains(map_streets, id)) map_streets.emplace_back(id);
}

void RunState::see_place(std::string_view id) {
    if (!id.empty() && !contains(map_places, id)) map_places.emplace_back(id);
}

// ---- Settings -------------------------------------------------------------------------

bool RunState::is_setting(std::string_view key) {
    for (const auto& [k, def] : setting_defaults())
        if (k == key) return true;
    return false;
}

// Converts any value to the type of the setting's default and into its range. A key outside the
// table gives an empty Dict.
Dict RunState::clean_setting(std::string_view key, const Dict& value) {
    const Dict* def = nullptr;
    for (const auto& [k, d] : setting_defaults())
        if (k == key) def = &d;
    if (!def) return Dict();
    // The type is tested first, so get<double>() runs on numbers only. NaN and infinity fail here,
    // and a numeric setting then takes its default.
    const bool finite_number = value.is_number() && std::isfinite(value.get<double>());
    // Other types are judged by whether they hold something: 0, an empty text and an empty list
    // are off. Any other text is on, even "false".
    if (def->is_boolean()) {
        if (value.is_boolean()) return value;
        if (value.is_number()) return value.get<double>() != 0.0;
        if (value.is_string()) return !value.get<std::string>().empty();
        if (value.is_array() || value.is_object()) return !value.empty();
        return false;
    }
    if (def->is_number_integer()) {
        int64_t v = def->get<int64_t>();
        if (value.is_boolean()) v = value.get<bool>() ? 1 : 0;
        else if (finite_number) v = dict::get_int(Dict{{"v", value}}, "v", v);
        // Integer settings know only 0 and 1: a stored 3 becomes 1.
        return std::clamp<int64_t>(v, 0, 1);
    }
    double v = def->get<double>();
    if (value.is_boolean()) v = value.get<bool>() ? 1.0 : 0.0;
    else if (finite_number) v = value.get<double>();
    // The grass never goes below half: 0.2 becomes 0.5 there, while a volume of 0.2 stays.
    return std::clamp(v, key == "grass" ? 0.5 : 0.0, 1.0);
}

Dict RunState::setting(std::string_view key) const {
    if (!is_setting(key)) {
        log_warning(str_printf("RunState: no setting %s", std::string(key).c_str()));
        return Dict();
    }
    // Before a profile is loaded settings may lack the key, and the table's default answers
    // instead.
    if (const Dict* v = dict::find(settings, key)) return *v;
    for (const auto& [k, def] : setting_defaults())
        if (k == key) return def;
    return Dict();
}

bool RunState::setting_on(std::string_view key) const {
    // An unknown key gives an empty value, neither boolean nor number, so it reads as off.
    const Dict v = setting(key);
    return v.is_boolean() ? v.get<bool>() : v.is_number() && v.get<double>() != 0.0;
}

double RunState::setting_real(std::string_view key) const {
    const Dict v = setting(key);
    // A switch reads as 1.0 or 0.0, so callers can use it as a factor.
    return v.is_number() ? v.get<double>() : v.is_boolean() && v.get<bool>() ? 1.0 : 0.0;
}

void RunState::set_setting(std::string_view key, const Dict& value) {
    if (!is_setting(key)) {
        log_warning(str_printf("RunState: no setting %s", std::string(key).c_str()));
        return;
    }
    const Dict cleaned = clean_setting(key, value);
    const std::string k(key);
    if (const Dict* stored = dict::find(settings, k)) {
        // The kinds are compared as well because 1 and 1.0 can be equal as numbers; without this a
        // value stored as the wrong kind would never be replaced.
        const bool same_kind = stored->is_boolean() == cleaned.is_boolean() &&
                               stored->is_number_integer() == cleaned.is_number_integer() &&
                               stored->is_number_float() == cleaned.is_number_float();
        // An unchanged value costs no file write and raises no signal.
        if (same_kind && *stored == cleaned) return;
    }
    settings[k] = cleaned;
    // The result is not checked: if the write fails, the setting still holds for this session and
    // listeners are still told.
    save();
    setting_changed.emit(k, cleaned);
}
