/*
 * Flattens a stick record into text keys, leaving out whatever the record does not carry.
 */
#include "game/shared/stick_stats.h"

Dict StickStats::to_dict() const {
    Dict d = Dict::object();
    // The id alone decides: a record with power 2.0 but no id still gives {}.
    if (is_empty()) return d;
    d["id"] = id;
    d["name_ru"] = name_ru;
    d["color"] = Dict::array({color.r, color.g, color.b});
    d["power"] = power;
    d["reach"] = reach;
    d["near"] = near;
    d["durability"] = durability;
    d["flex"] = flex;
    // Optionals are tested for presence, not value, so an hp of 0 or a cut_all of false is still
    // written.
    if (soft_bonus) d["soft_bonus"] = *soft_bonus;
    if (soft_kinds) d["soft_kinds"] = *soft_kinds;
    if (angle_bonus_deg) d["angle_bonus_deg"] = *angle_bonus_deg;
    if (wind_up_m) d["wind_up_m"] = *wind_up_m;
    if (!blurb.empty()) d["blurb"] = blurb;
    if (!where.empty()) d["where"] = where;
    if (!icon.empty()) d["icon"] = icon;
    d["is_stub"] = is_stub;
    d["taped"] = taped;
    if (hp) d["hp"] = *hp;
    if (speed_mult) d["speed_mult"] = *speed_mult;
    if (cut_all) d["cut_all"] = *cut_all;
    if (no_rebound) d["no_rebound"] = *no_rebound;
    if (angle_tolerance_deg) d["angle_tolerance_deg"] = *angle_tolerance_deg;
    if (pierce) d["pierce"] = *pierce;
    if (tolerance_deg) d["tolerance_deg"] = *tolerance_deg;
    return d;
}
