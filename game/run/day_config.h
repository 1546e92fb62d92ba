// day_config.h: the configuration records of a played day and the planner's measures.
// A DayConfig is the flat record merged for one story day, the zen walk or one daily run from
// the day table (data/days_1985.json); a PathConfig is one way of the table's `paths`.
// Both are read-only to their readers: every reader takes a key by name with a default at the
// point of use. A missing key gives the default quietly; a key of the wrong type gives the
// default and one warning per record and key ("DayConfig: key 'mix' is not an object").
// Objects keep their file order (weighted tables are walked in it).
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/dict.h"

// A text-keyed record with typed, defaulted readers.
class ConfigRecord {
public:
    explicit ConfigRecord(const char* who, OrderedDict data = OrderedDict::object());

    const OrderedDict& data() const { return data_; }
    bool has(std::string_view key) const { return dict::find(data_, key) != nullptr; }

    double get_real(std::string_view key, double def) const;
    int64_t get_int(std::string_view key, int64_t def) const;
    bool get_bool(std::string_view key, bool def) const;
    std::string get_string(std::string_view key, std::string_view def = {}) const;
    // The nested object or array, or an empty one when missing (or wrong-typed, with a warning).
    const OrderedDict& get_object(std::string_view key) const;
    const OrderedDict& get_array(std::string_view key) const;
    // Text entries of an array key; entries that are not text are skipped.
    std::vector<std::string> get_names(std::string_view key) const;

    // Writing is for the merge and for tests; readers never write.
    void set(std::string_view key, OrderedDict value);
    void erase(std::string_view key);
    // Lays every key of obj over this record, each replacing the old value whole.
    void merge(const OrderedDict& obj);

protected:
    void warn_type(std::string_view key, const char* what) const;

private:
    const char* who_;
    OrderedDict data_;
    mutable std::set<std::string> warned_;
};

class DayConfig : public ConfigRecord {
public:
    DayConfig() : ConfigRecord("DayConfig") {}
    explicit DayConfig(OrderedDict data) : ConfigRecord("DayConfig", std::move(data)) {}
};

class PathConfig : public ConfigRecord {
public:
    PathConfig() : ConfigRecord("PathConfig") {}
    explicit PathConfig(OrderedDict data) : ConfigRecord("PathConfig", std::move(data)) {}
};

// A weighted table (kind -> weight) in file order, as the planner picks from it.
using WeightTable = std::vector<std::pair<std::string, double>>;
// The object under key as a weight table; weights that are not numbers count as 0, with a warning.
WeightTable weight_table(const ConfigRecord& record, std::string_view key);

namespace day_table {

inline constexpr const char* DATA_PATH = "data/days_1985.json";

// The built-in values under every configuration (a fresh copy each call).
OrderedDict fallback_common();

// A planned thing's size for the swipe check: a capsule standing from the ground to `top`.
struct Dims {
    const char* kind;
    double top;     // m
    double radius;  // m
};
inline constexpr Dims WEED_DIMS[] = {
    {"grass_tuft", 0.35, 0.12}, {"nettle", 1.4, 0.05}, {"dandelion", 0.6, 0.05},
    {"burdock", 0.9, 0.09},     {"thistle", 1.1, 0.06}, {"reed", 1.5, 0.05},
};
inline constexpr Dims HAZARD_DIMS[] = {
    {"stone", 0.03, 0.14}, {"rebar", 0.9, 0.15}, {"flowers", 0.36, 0.2}, {"gnome", 0.28, 0.14}};
// A kind missing from its table takes the nettle's (weeds) or the stone's (hazards) size.
Dims weed_dims(std::string_view kind);
Dims hazard_dims(std::string_view kind);

// Rebar is planned only on stretches of these themes.
inline constexpr const char* REBAR_THEMES[] = {"garages", "construction"};
bool allows_rebar(std::string_view theme);

}  // namespace day_table
