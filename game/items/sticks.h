// sticks.h: the stick catalogue: every stick's numbers and texts, in table order.
// Class-level only, never instanced. Every getter hands out a copy, so a caller can change
// its record freely. An id the table does not hold reads as the default stick, quietly:
// unknown ids are ordinary profile data (a shed may keep sticks of a later version).
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/shared/stick_stats.h"

// The functions a run state links to. A run state without a link (nullptr) uses its own
// fallback copy of the numbers.
struct StickCatalogue {
    std::vector<std::string> (*ids)();
    StickStats (*get_stats)(std::string_view id);
    int (*pierce_for)(double share);
    StickStats (*stub_of)(const StickStats& stats);
};

class Sticks {
public:
    Sticks() = delete;

    static constexpr std::string_view DEFAULT_ID = "hazel_switch";
    static constexpr double STUB_REACH = 0.6;   // factor on a stub's reach
    static constexpr double STUB_POWER = 0.5;   // factor on a stub's power
    static constexpr std::array<std::string_view, 2> SOFT_KINDS{"grass_tuft", "nettle"};
    static constexpr int PIERCE_BASE = 1;        // stems one swing passes with no stat
    static constexpr int PIERCE_FULL_EXTRA = 3;  // more stems at a full stat

    static std::vector<std::string> ids();
    static bool has(std::string_view id);
    // A copy of the entry; the default stick's for an id the table does not hold.
    static StickStats get_stats(std::string_view id);
    // The shown name, "Палка" for an id the table does not hold.
    static std::string name_of(std::string_view id);
    // Stems one swing passes at a stat share: 1 + 3 x share (clamped to 0..1), rounded.
    static int pierce_for(double share);
    // A copy broken down to a stub: shorter, weaker, no wind-up; durability and texts kept.
    static StickStats stub_of(const StickStats& stats);

    // The catalogue as a run state links to it.
    static const StickCatalogue& catalogue();
};
