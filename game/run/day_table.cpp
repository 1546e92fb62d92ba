// The day table half of StretchBuilder: reading the table and merging configurations.
#include <algorithm>

#include "engine/core/log.h"
#include "game/run/daily_seed.h"
#include "game/run/stretch_builder.h"

namespace {

// A missing key and a value of another type both give null, so callers treat a malformed section
// as absent. The pointer leads into the table and lasts only as long as it does.
const OrderedDict* object_at(const OrderedDict& table, const char* key) {
    const OrderedDict* v = dict::find(table, key);
    return v && v->is_object() ? v : nullptr;
}

void add_absent(DayConfig& cfg, const char* key, OrderedDict value) {
    if (!cfg.has(key)) cfg.set(key, std::move(value));
}

}  // namespace

// Bad text is logged and becomes an empty object, so callers get something they can look up in and
// fall through to the defaults.
OrderedDict StretchBuilder::parse_table(std::string_view text, const std::string& path) {
    std::optional<OrderedDict> parsed = dict::try_parse_ordered(text);
    if (!parsed || !parsed->is_object()) {
        log_error(str_printf("StretchBuilder: %s is not a JSON object", path.c_str()));
        return OrderedDict::object();
    }
    return std::move(*parsed);
}

OrderedDict StretchBuilder::load_table(std::string_view path) { return load_table(Resources::get(), path); }

OrderedDict StretchBuilder::load_table(Resources& resources, std::string_view path) {
    const std::string name(path);
    std::optional<std::string> text;
    // An absent file and a failed read end the same way: a warning and an empty table.
    if (resources.exists(path)) text = resources.read_text(path);
    if (!text) {
        log_warning(str_printf("StretchBuilder: no day table at %s", name.c_str()));
        return OrderedDict::object();
    }
    return parse_table(*text, name);
}

int StretchBuilder::day_count(const OrderedDict& table) {
    const OrderedDict* days = dict::find(table, "days");
    return days && days->is_array() ? static_cast<int>(days->size()) : 0;
}

// Later layers win: the built-in common values, the table's common section, then the day's entry.
// The defaults at the end fill only the keys that none of them set.
DayConfig StretchBuilder::day_config(const OrderedDict& table, int day) {
    DayConfig cfg(day_table::fallback_common());
    if (const OrderedDict* common = object_at(table, "common")) cfg.merge(*common);
    const int count = day_count(table);
    if (count > 0) {
        // Days outside the table use its nearest end: with 5 entries, day 9 reads the fifth and
        // day 0 the first. The config's own day value, set below, stays unclamped.
        const OrderedDict& entry = (*dict::find(table, "days"))[static_cast<size_t>(std::clamp(day - 1, 0, count - 1))];
        if (entry.is_object())
            cfg.merge(entry);
        else
            log_warning(str_printf("StretchBuilder: day entry %d is not an object", std::clamp(day, 1, count)));
    }
    cfg.set("day", day);
    const OrderedDict* paths = object_at(table, "paths");
    // Replaces whatever the merges brought, so a paths key inside a day entry or the common
    // section has no effect.
    cfg.set("paths", paths ? *paths : OrderedDict::object());
    add_absent(cfg, "stretches", 4);
    add_absent(cfg, "targets_per_min", 20);
    add_absent(cfg, "mix", OrderedDict{{"grass_tuft", 4}, {"nettle", 5}});
    add_absent(cfg, "hazard_kinds", OrderedDict{{"stone", 1}});
    add_absent(cfg, "themes", OrderedDict::array({"dacha"}));
    return cfg;
}

DayConfig StretchBuilder::mode_config(const OrderedDict& table, const std::string& mode) {
    DayConfig cfg(day_table::fallback_common());
    if (const OrderedDict* common = object_at(table, "common")) cfg.merge(*common);
    if (const OrderedDict* modes = object_at(table, "modes"))
        if (const OrderedDict* entry = object_at(*modes, mode.c_str())) cfg.merge(*entry);
    // From here the values are set after the merges on purpose: neither the common section nor the
    // mode's entry can bring back forks, encounters, a boss, the tutorial or pickups. stretches,
    // targets_per_min, mix and themes are only defaults, which the table may override.
    cfg.set("mode", mode);
    cfg.set("day", 0);
    cfg.set("paths", OrderedDict::object());
    cfg.set("fork_paths", OrderedDict::array());
    cfg.set("encounters", OrderedDict::array());
    cfg.set("once", OrderedDict::object());
    cfg.set("fixed_encounters", OrderedDict::object());
    cfg.set("boss", false);
    cfg.set("tutorial", false);
    cfg.set("no_pickups", true);
    add_absent(cfg, "stretches", 1);
    add_absent(cfg, "targets_per_min", 40);
    add_absent(cfg, "mix", OrderedDict{{"grass_tuft", 4}, {"nettle", 5}});
    add_absent(cfg, "themes", OrderedDict::array({"river"}));
    // Zen forces its hazard settings to none even if the table lists some; other modes get stones
    // only when no kinds are given.
    if (mode == "zen") {
        cfg.set("hazards", 0);
        cfg.set("gnome_chance", 0.0);
        cfg.set("hazard_kinds", OrderedDict::object());
        cfg.set("no_burns", true);
    } else {
        add_absent(cfg, "hazard_kinds", OrderedDict{{"stone", 1}});
    }
    return cfg;
}

DayConfig StretchBuilder::daily_config(const OrderedDict& table, std::string_view date_key) {
    DayConfig cfg = mode_config(table, "daily");
    const OrderedDict& themes = cfg.get_array("themes");
    if (!themes.empty()) {
        const int64_t seed = daily_seed(date_key);
        // The date's seed picks one theme: seed 17 with 5 themes gives index 2. The entry is
        // copied first because themes refers into cfg, and the next line replaces that array.
        const OrderedDict kept = themes[static_cast<size_t>(seed % static_cast<int64_t>(themes.size()))];
        cfg.set("themes", OrderedDict::array({kept}));
    }
    cfg.set("stretches", 1);
    return cfg;
}

std::string StretchBuilder::theme_for(const DayConfig& cfg, int index) {
    const OrderedDict* themes = dict::find(cfg.data(), "themes");
    if (!themes) return "dacha";
    const OrderedDict& list = cfg.get_array("themes");
    if (list.empty()) return "dacha";
    const int64_t count = static_cast<int64_t>(list.size());
    const int64_t n = std::max<int64_t>(1, cfg.get_int("stretches", 1));
    // Spreads the themes evenly over the stretches: 3 themes over 4 stretches give positions 0, 0,
    // 1, 2, and 5 themes over 2 stretches give 0 and 2. An index outside the day is clamped to the
    // first or last theme, and n is at least 1, so the division cannot be by zero.
    const int64_t pos = std::clamp<int64_t>(static_cast<int64_t>(index) * count / n, 0, count - 1);
    const OrderedDict& entry = list[static_cast<size_t>(pos)];
    return entry.is_string() ? entry.get<std::string>() : std::string("dacha");
}
