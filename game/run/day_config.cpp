/*
 * Gives typed, defaulted access to the day's configuration records, and holds the built-in values
 * and sizes used when the table has none. Each reader looks its key up in the stored object,
 * checks the type and returns either the value or the caller's default, with warn_type keeping
 * repeated warnings down. The object and array readers return references, into the record or to a
 * shared empty value, and get_names and weight_table are built on them. Writes go through set,
 * which also lets a key warn again.
 */
#include "game/run/day_config.h"

#include <cmath>

#include "engine/core/log.h"

namespace {

// Static because get_object returns a reference, which must outlive the call.
const OrderedDict& empty_object() {
    static const OrderedDict empty = OrderedDict::object();
    return empty;
}

const OrderedDict& empty_array() {
    static const OrderedDict empty = OrderedDict::array();
    return empty;
}

}  // namespace

// Anything but an object is replaced by an empty one, so lookups and writes by key can rely on
// data_ being an object.
ConfigRecord::ConfigRecord(const char* who, OrderedDict data) : who_(who), data_(std::move(data)) {
    if (!data_.is_object()) data_ = OrderedDict::object();
}

// insert reports whether the key is new, so a reader called every frame logs once. warned_ is
// mutable because the readers are const.
void ConfigRecord::warn_type(std::string_view key, const char* what) const {
    std::string k(key);
    if (!warned_.insert(k).second) return;
    log_warning(str_printf("%s: key '%s' is not %s, using the default", who_, k.c_str(), what));
}

double ConfigRecord::get_real(std::string_view key, double def) const {
    const OrderedDict* v = dict::find(data_, key);
    if (!v) return def;
    if (!v->is_number()) {
        warn_type(key, "a number");
        return def;
    }
    const double x = v->get<double>();
    // An infinite or NaN number takes the default without a warning, as its type is right.
    return std::isfinite(x) ? x : def;
}

int64_t ConfigRecord::get_int(std::string_view key, int64_t def) const {
    const OrderedDict* v = dict::find(data_, key);
    if (!v) return def;
    if (!v->is_number()) {
        warn_type(key, "a number");
        return def;
    }
    return dict::get_int(data_, key, def);
}

bool ConfigRecord::get_bool(std::string_view key, bool def) const {
    const OrderedDict* v = dict::find(data_, key);
    if (!v) return def;
    if (!v->is_boolean()) {
        warn_type(key, "true or false");
        return def;
    }
    return v->get<bool>();
}

std::string ConfigRecord::get_string(std::string_view key, std::string_view def) const {
    const OrderedDict* v = dict::find(data_, key);
    if (!v) return std::string(def);
    if (!v->is_string()) {
        warn_type(key, "a text");
        return std::string(def);
    }
    return v->get<std::string>();
}

// The reference points into the record: do not hold it across a set, merge or erase of that key.
const OrderedDict& ConfigRecord::get_object(std::string_view key) const {
    const OrderedDict* v = dict::find(data_, key);
    if (!v) return empty_object();
    if (!v->is_object()) {
        warn_type(key, "an object");
        return empty_object();
    }
    return *v;
}

const OrderedDict& ConfigRecord::get_array(std::string_view key) const {
    const OrderedDict* v = dict::find(data_, key);
    if (!v) return empty_array();
    if (!v->is_array()) {
        warn_type(key, "an array");
        return empty_array();
    }
    return *v;
}

// Order and duplicates are kept; entries that are not text are skipped without a warning.
std::vector<std::string> ConfigRecord::get_names(std::string_view key) const {
    std::vector<std::string> names;
    for (const OrderedDict& entry : get_array(key))
        if (entry.is_string()) names.push_back(entry.get<std::string>());
    return names;
}

void ConfigRecord::set(std::string_view key, OrderedDict value) {
    data_[std::string(key)] = std::move(value);
    // A replaced value is judged afresh, so a wrong type in it is reported again.
    warned_.erase(std::string(key));
}

void ConfigRecord::erase(std::string_view key) { data_.erase(std::string(key)); }

// The merge is one level deep: laying {"finds": {"tar": 1}} over the built-in values leaves tar as
// the only find. Anything but an object is ignored.
void ConfigRecord::merge(const OrderedDict& obj) {
    if (!obj.is_object()) return;
    for (auto it = obj.begin(); it != obj.end(); ++it) set(it.key(), it.value());
}

// Rows that count as 0 stay in the table, so its order and length match the file. One call warns
// at most once, naming the first bad weight; {"a": 2, "b": "x", "c": "y"} gives 2, 0, 0 and a
// warning for b. Infinite weights become 0 quietly, and negative ones pass unchanged.
WeightTable weight_table(const ConfigRecord& record, std::string_view key) {
    WeightTable table;
    const OrderedDict& obj = record.get_object(key);
    bool warned = false;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        double w = 0.0;
        if (it.value().is_number()) {
            w = it.value().get<double>();
            if (!std::isfinite(w)) w = 0.0;
        } else if (!warned) {
            warned = true;
            log_warning(str_printf("DayConfig: weight '%s' of '%s' is not a number, counted as 0", it.key().c_str(),
                                   std::string(key).c_str()));
        }
        table.emplace_back(it.key(), w);
    }
    return table;
}

namespace day_table {

OrderedDict fallback_common() {
    OrderedDict c = OrderedDict::object();
    // DayDirector::stretch_m has the same 48 as its own default; change both together.
    c["stretch_m"] = 48.0;
    c["stretch_sec"] = 65.0;
    c["walk_speed"] = 1.0;
    c["slow_speed"] = 0.25;
    c["slow_max_sec"] = 4.0;
    c["burn_radius"] = 0.6;
    c["spawn_ahead_m"] = 24.0;
    c["free_behind_m"] = 5.0;
    c["fork_every"] = 3;
    c["fork_wait_sec"] = 6.0;
    c["path_stretches"] = 2;
    c["encounter_gap"] = 2;
    c["finds"] = OrderedDict{{"apple", 2}, {"plantain", 3}, {"tar", 2}};
    c["encounter_chance"] = 0.85;
    c["stick_every"] = 4;
    c["find_every"] = 3;
    c["gnome_chance"] = 0.06;
    c["bet_sec"] = 30.0;
    c["bet_reward_stick"] = "ski_pole";
    c["bet_reward_coins"] = 25;
    c["bonus_clean_deg"] = 5.0;
    c["flowers_penalty"] = 50;
    c["gnome_penalty"] = 100;
    c["lean_m"] = 0.6;
    c["boss_turn_speed"] = 0.14;
    c["found_sticks"] = OrderedDict{{"hazel_switch", 12}, {"stick_gun", 1}};
    return c;
}

Dims weed_dims(std::string_view kind) {
    for (const Dims& d : WEED_DIMS)
        if (kind == d.kind) return d;
    // Index 1 is the nettle's row, so reordering WEED_DIMS would change the size given to unknown
    // kinds.
    return WEED_DIMS[1];
}

Dims hazard_dims(std::string_view kind) {
    for (const Dims& d : HAZARD_DIMS)
        if (kind == d.kind) return d;
    // Index 0 is the stone's row; keep it first in HAZARD_DIMS.
    return HAZARD_DIMS[0];
}

bool allows_rebar(std::string_view theme) {
    for (const char* t : REBAR_THEMES)
        if (theme == t) return true;
    return false;
}

}  // namespace day_table
