/*
 * Wraps nlohmann-json parsing and dumping so that bad JSON gives an empty optional and bad UTF-8
 * gives replacement characters. Both key orders share one pair of templates, where the logging
 * parser only adds a warning on top of the quiet one. Conversion between the orders dumps
 * compactly and parses again.
 */
#include "engine/core/dict.h"

#include "engine/core/log.h"

namespace {

template <typename J>
std::optional<J> parse_quiet(std::string_view text) {
    // With exceptions off, a syntax error comes back as a discarded value; the text null is valid
    // JSON and gives a filled optional holding null.
    J j = J::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

template <typename J>
std::optional<J> parse_loud(std::string_view text, std::string_view who, std::string_view what) {
    std::optional<J> j = parse_quiet<J>(text);
    if (!j) {
        log_warning(str_printf("%.*s: %.*s is not valid JSON", static_cast<int>(who.size()), who.data(),
                               static_cast<int>(what.size()), what.data()));
    }
    return j;
}

}  // namespace

namespace dict {

std::optional<Dict> parse(std::string_view text, std::string_view who, std::string_view what) {
    return parse_loud<Dict>(text, who, what);
}

std::optional<OrderedDict> parse_ordered(std::string_view text, std::string_view who, std::string_view what) {
    return parse_loud<OrderedDict>(text, who, what);
}

std::optional<Dict> try_parse(std::string_view text) { return parse_quiet<Dict>(text); }
std::optional<OrderedDict> try_parse_ordered(std::string_view text) { return parse_quiet<OrderedDict>(text); }

std::string dump(const Dict& d) { return d.dump(2, ' ', false, Dict::error_handler_t::replace); }
std::string dump(const OrderedDict& d) { return d.dump(2, ' ', false, OrderedDict::error_handler_t::replace); }
std::string dump_compact(const Dict& d) { return d.dump(-1, ' ', false, Dict::error_handler_t::replace); }
std::string dump_compact(const OrderedDict& d) {
    return d.dump(-1, ' ', false, OrderedDict::error_handler_t::replace);
}

// Both conversions go through the compact text, which both orders read without loss.
Dict to_sorted(const OrderedDict& d) { return parse_quiet<Dict>(dump_compact(d)).value_or(Dict()); }
// File order can't come back from a Dict: keys read as b, a are sorted to a, b and stay so here.
OrderedDict to_ordered(const Dict& d) { return parse_quiet<OrderedDict>(dump_compact(d)).value_or(OrderedDict()); }

}  // namespace dict
