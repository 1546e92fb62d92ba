/*
 * Holds the fixed set of sticks in a table made on first use and answers lookups by id from it.
 * Results are handed out as copies, so a caller may change them without touching the table. An
 * unknown id is no error: the stats fall back to the default stick and the name to a general word.
 */
#include "game/items/sticks.h"

#include <algorithm>
#include <cmath>

namespace {

// The order here is the order ids returns. Ids must differ, because a lookup stops at the first
// match.
std::vector<StickStats> make_table() {
    std::vector<StickStats> table;

    StickStats s;
    s.id = "hazel_switch";
    s.name_ru = "Ореховый прут";
    s.color = {0.62f, 0.45f, 0.25f};
    s.power = 1.0;
    s.reach = 1.8;
    s.near = 0.6;
    s.durability = 2;
    s.flex = 1.2;
    s.soft_bonus = 1.3;
    s.soft_kinds = std::vector<std::string>{"grass_tuft", "nettle"};
    s.blurb = "Лёгкий. Траву и крапиву рубит на треть сильнее, а от лопуха отскакивает, если бить не сверху.";
    s.where = "Всегда есть в сарае.";
    s.icon = "switch";
    table.push_back(s);

    // Starts again from the defaults. Without this the sword, which sets no soft bonus or soft
    // kinds, would keep those of the hazel switch.
    s = StickStats{};
    s.id = "wooden_sword";
    s.name_ru = "Деревянный меч";
    s.color = {0.86f, 0.7f, 0.42f};
    s.power = 1.3;
    s.reach = 1.9;
    s.near = 0.6;
    s.durability = 3;
    s.flex = 0.5;
    s.angle_bonus_deg = 5.0;
    s.wind_up_m = 0.15;
    s.blurb = "Ровный. Чистый срез наискось выходит легче.";
    s.where = "Лежит на стройке.";
    s.icon = "sword";
    table.push_back(s);

    s = StickStats{};
    s.id = "ski_pole";
    s.name_ru = "Лыжная палка";
    s.color = {0.74f, 0.78f, 0.84f};
    s.power = 1.6;
    s.reach = 2.1;
    s.near = 0.6;
    s.durability = 4;
    s.flex = 0.2;
    s.soft_bonus = 1.5;
    s.soft_kinds = std::vector<std::string>{"burdock", "thistle"};
    s.wind_up_m = 0.6;
    s.blurb = "Тяжёлая: махать надо длинно и быстро. Зато лопух и чертополох — с одного удара.";
    s.where = "Можно выиграть у дяди Толи в споре или выменять у Витьки.";
    s.icon = "pole";
    table.push_back(s);

    s = StickStats{};
    s.id = "stick_gun";
    s.name_ru = "Палка-ружьё";
    s.color = {0.42f, 0.28f, 0.17f};
    s.power = 1.2;
    s.reach = 1.8;
    s.near = 0.6;
    s.durability = 3;
    s.flex = 0.6;
    s.wind_up_m = 0.25;
    s.blurb = "С прикладом. С ней Серёга говорит «пиу-пиу».";
    s.where = "Редкая находка в кустах.";
    s.icon = "gun";
    table.push_back(s);

    return table;
}

const std::vector<StickStats>& table() {
    // Made once and never changed afterwards, so the pointers find returns stay valid.
    static const std::vector<StickStats> t = make_table();
    return t;
}

const StickStats* find(std::string_view id) {
    for (const StickStats& s : table())
        if (s.id == id) return &s;
    return nullptr;
}

}  // namespace

std::vector<std::string> Sticks::ids() {
    std::vector<std::string> out;
    for (const StickStats& s : table()) out.push_back(s.id);
    return out;
}

bool Sticks::has(std::string_view id) { return find(id) != nullptr; }

StickStats Sticks::get_stats(std::string_view id) {
    const StickStats* s = find(id);
    // The fallback is dereferenced unchecked, so the stick named by DEFAULT_ID must stay in the
    // table.
    return s ? *s : *find(DEFAULT_ID);
}

std::string Sticks::name_of(std::string_view id) {
    const StickStats* s = find(id);
    return s ? s->name_ru : std::string("Палка");
}

int Sticks::pierce_for(double share) {
    // NaN would pass through the clamp, and converting it to int is undefined. Infinity also
    // counts as 0 here, not as a full share.
    if (!std::isfinite(share)) share = 0.0;
    const double clamped = std::clamp(share, 0.0, 1.0);
    // A share of 0 gives PIERCE_BASE alone; halves round away from zero.
    return PIERCE_BASE + static_cast<int>(std::round(PIERCE_FULL_EXTRA * clamped));
}

StickStats Sticks::stub_of(const StickStats& stats) {
    // Everything not changed below, such as near, durability and the soft kinds, carries over.
    // is_stub is not looked at, so a stub passed in is shortened again.
    StickStats stub = stats;
    stub.reach = stats.reach * STUB_REACH;
    stub.power = stats.power * STUB_POWER;
    stub.wind_up_m = 0.0;
    stub.is_stub = true;
    return stub;
}

const StickCatalogue& Sticks::catalogue() {
    // Static, so the returned reference stays valid and is the same object on each call.
    static const StickCatalogue c{&Sticks::ids, &Sticks::get_stats, &Sticks::pierce_for, &Sticks::stub_of};
    return c;
}
