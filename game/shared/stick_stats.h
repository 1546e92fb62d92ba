// stick_stats.h: the record of one stick, shared by the run state, the swing test, the stick
// rig, the pickups and the pages. A plain value; whoever holds one owns it.
// Units: metres (reach, near, wind_up_m), degrees (angle keys), colour channels 0..1.
// Keys that only some records carry are std::optional (absent = the reader's default);
// an empty `id` is "no stick".
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/dict.h"

struct StickStats {
    // Catalogue keys.
    std::string id;
    std::string name_ru;
    glm::vec3 color{0.62f, 0.45f, 0.25f};
    double power = 1.0;       // force factor of a swing
    double reach = 1.8;       // far end of the swing wedge from the eye
    double near = 0.6;        // near end of the swing wedge
    int durability = 1;       // hit points of the whole stick (readers take at least 1)
    double flex = 1.0;        // 1.0 or more makes the stick light for the cutting rules
    std::optional<double> soft_bonus;                   // absent: 1.0
    std::optional<std::vector<std::string>> soft_kinds; // absent: Sticks::SOFT_KINDS
    std::optional<double> angle_bonus_deg;              // absent: 0
    std::optional<double> wind_up_m;                    // absent: full force at once
    std::string blurb;
    std::string where;
    std::string icon;         // empty reads as "switch"

    // Added by the run state.
    bool is_stub = false;
    bool taped = false;
    std::optional<int> hp;    // only on spares and on a record about to be equipped

    // Added by the effective stick (power is scaled in place).
    std::optional<double> speed_mult;
    std::optional<bool> cut_all;
    std::optional<bool> no_rebound;
    std::optional<double> angle_tolerance_deg;
    std::optional<int> pierce;
    // Added by the day director before the swing test and the rig see it.
    std::optional<double> tolerance_deg;

    bool is_empty() const { return id.empty(); }
    // The record as text keys (absent keys left out; an empty record gives {}), for dumps.
    Dict to_dict() const;
};
