// dict.h: text-keyed records on nlohmann-json, for files, the wire and open-shaped records.
// `Dict` keeps keys sorted (the profile is dumped sorted); `OrderedDict` keeps file order
// (weighted tables, the village's order, the statistics' wire format).
// Every reader takes a key with a default and the right type and never throws: a missing key,
// a wrong type, a non-object record or a non-finite number all give the default.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

using Dict = nlohmann::json;
using OrderedDict = nlohmann::ordered_json;

namespace dict {

// Parses JSON text without exceptions. On failure logs "<who>: <what> is not valid JSON"
// and returns nullopt; `what` names the file or source for the warning.
std::optional<Dict> parse(std::string_view text, std::string_view who, std::string_view what);
std::optional<OrderedDict> parse_ordered(std::string_view text, std::string_view who, std::string_view what);
// Parses quietly: for callers that choose their own warning.
std::optional<Dict> try_parse(std::string_view text);
std::optional<OrderedDict> try_parse_ordered(std::string_view text);

// Two-space indented text; keys sorted for Dict, file order for OrderedDict. Invalid UTF-8
// in strings is replaced, never thrown about.
std::string dump(const Dict& d);
std::string dump(const OrderedDict& d);
std::string dump_compact(const Dict& d);
std::string dump_compact(const OrderedDict& d);

template <typename J>
const J* find(const J& d, std::string_view key) {
    if (!d.is_object()) return nullptr;
    auto it = d.find(std::string(key));
    return it == d.end() ? nullptr : &*it;
}

// A number as a real; integers are accepted. Non-finite values give the default.
template <typename J>
double get_real(const J& d, std::string_view key, double def) {
    const J* v = find(d, key);
    if (!v || !v->is_number()) return def;
    const double x = v->template get<double>();
    return std::isfinite(x) ? x : def;
}

// A number as an integer; reals are truncated toward zero and clamped to the int64 range.
template <typename J>
int64_t get_int(const J& d, std::string_view key, int64_t def) {
    const J* v = find(d, key);
    if (!v || !v->is_number()) return def;
    if (v->is_number_integer()) {
        if (v->is_number_unsigned()) {
            const uint64_t u = v->template get<uint64_t>();
            return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                                   : static_cast<int64_t>(u);
        }
        return v->template get<int64_t>();
    }
    const double x = v->template get<double>();
    if (!std::isfinite(x)) return def;
    if (x >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (x <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(x);
}

// get_int clamped to [lo, hi]: stored data is read defensively.
template <typename J>
int64_t get_int_clamped(const J& d, std::string_view key, int64_t def, int64_t lo, int64_t hi) {
    const int64_t v = get_int(d, key, def);
    return v < lo ? lo : v > hi ? hi : v;
}

template <typename J>
double get_real_clamped(const J& d, std::string_view key, double def, double lo, double hi) {
    const double v = get_real(d, key, def);
    return v < lo ? lo : v > hi ? hi : v;
}

template <typename J>
bool get_bool(const J& d, std::string_view key, bool def) {
    const J* v = find(d, key);
    return v && v->is_boolean() ? v->template get<bool>() : def;
}

template <typename J>
std::string get_string(const J& d, std::string_view key, std::string_view def = {}) {
    const J* v = find(d, key);
    return v && v->is_string() ? v->template get<std::string>() : std::string(def);
}

// The value under key if it is an object (or array); else an empty one of that kind.
template <typename J>
J get_object(const J& d, std::string_view key) {
    const J* v = find(d, key);
    return v && v->is_object() ? *v : J::object();
}

template <typename J>
J get_array(const J& d, std::string_view key) {
    const J* v = find(d, key);
    return v && v->is_array() ? *v : J::array();
}

// Converts between the two key orders (sorted output from a file-ordered record and back).
Dict to_sorted(const OrderedDict& d);
OrderedDict to_ordered(const Dict& d);

}  // namespace dict
