// The stick in hand of RunState: the catalogue link and its fallback, equipping, damage,
// spares, the day's sticks and the shed, and the effective stick.
#include <algorithm>
#include <cmath>

#include "game/meta/run_state.h"

namespace {

// Sets only the fields that every built-in stick shares; the soft and angle bonuses are added by
// the table builder through t.back().
StickStats fallback_record(const char* id, const char* name, glm::vec3 color, double power, double reach,
                           int durability, double flex) {
    StickStats s;
    s.id = id;
    s.name_ru = name;
    s.color = color;
    s.power = power;
    s.reach = reach;
    s.near = 0.6;
    s.durability = durability;
    s.flex = flex;
    return s;
}

bool contains(const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

// Built once on first use, so the reference stays valid for the whole program. The order matters:
// stick_stats answers an unknown id with the first row.
const std::vector<StickStats>& RunState::fallback_sticks() {
    static const std::vector<StickStats> table = [] {
        std::vector<StickStats> t;
        t.push_back(fallback_record("hazel_switch", "Ореховый прут", {0.62f, 0.45f, 0.25f}, 1.0, 1.8, 2, 1.2));
        t.back().soft_bonus = 1.3;
        t.push_back(fallback_record("wooden_sword", "Деревянный меч", {0.86f, 0.7f, 0.42f}, 1.3, 1.9, 3, 0.5));
        t.back().angle_bonus_deg = 5.0;
        t.push_back(fallback_record("ski_pole", "Лыжная палка", {0.74f, 0.78f, 0.84f}, 1.6, 2.1, 4, 0.2));
        t.push_back(fallback_record("stick_gun", "Палка-ружьё", {0.42f, 0.28f, 0.17f}, 1.2, 1.8, 3, 0.6));
        return t;
    }();
    return table;
}

// Asks the script first, and an empty answer from it falls through to the built-in table. An
// unknown id gives the hazel switch, so the returned id can differ from the one asked for; callers
// record the id of the result, not their argument.
StickStats RunState::stick_stats(std::string_view id) const {
    if (sticks_script) {
        StickStats s = sticks_script->get_stats(id);
        if (!s.is_empty()) return s;
    }
    const auto& table = fallback_sticks();
    for (const StickStats& s : table)
        if (s.id == id) return s;
    return table.front();  // hazel_switch
}

std::vector<std::string> RunState::stick_ids() const {
    if (sticks_script) return sticks_script->ids();
    std::vector<std::string> out;
    for (const StickStats& s : fallback_sticks()) out.push_back(s.id);
    return out;
}

// The stub test comes before the hit-point test, so a worn stub still reads as "stub" and not
// "cracked".
std::string RunState::stick_state() const {
    if (!has_stick()) return "none";
    if (stick.is_stub) return "stub";
    if (stick_hp < stick_durability()) return "cracked";
    return "whole";
}

int RunState::stick_durability() const { return std::max(1, stick.durability); }

// The record's hp only carries wear into the hand: unset means full, and a set value is clamped to
// 1..durability. With durability 2, an hp of 5 becomes 2 and an hp of 0 becomes 1. An empty record
// empties the hand.
void RunState::equip_stick(StickStats record) {
    if (record.is_empty()) {
        stick = StickStats{};
        stick_hp = 0;
    } else {
        const int durability = std::max(1, record.durability);
        stick_hp = record.hp ? std::clamp(*record.hp, 1, durability) : durability;
        // From here stick_hp is the one live count, so the copy inside the record is dropped.
        record.hp.reset();
        stick = std::move(record);
    }
    stick_changed.emit();
}

// The script's stub wins unless it is empty. is_stub must be set on the result, because
// damage_stick uses it to tell the first break from the last.
StickStats RunState::stub_for_(const StickStats& stats) const {
    if (sticks_script) {
        StickStats stub = sticks_script->stub_of(stats);
        if (!stub.is_empty()) return stub;
    }
    // The run state's own rule keeps the wind-up.
    StickStats stub = stats;
    stub.reach = stats.reach * Sticks::STUB_REACH;
    stub.power = stats.power * Sticks::STUB_POWER;
    stub.is_stub = true;
    return stub;
}

// Returns what became of the hand: "ok", "stub", "spare" or "gone". Damage beyond the remaining
// hit points is lost and does not carry over to the stub or the spare.
std::string RunState::damage_stick(int amount) {
    if (!has_stick()) return "gone";
    if (amount <= 0 || mode == MODE_ZEN) return "ok";

    // Absorption adds up in thousandths of a hit point across hits. At 250 per hit, three hits of
    // 1 do full damage and bring absorb_ to 750; the fourth reaches 1000, saves its point and
    // leaves 0.
    absorb_ += static_cast<long long>(amount) * absorb_per_hit();
    const int saved = static_cast<int>(std::min<long long>(amount, absorb_ / 1000));
    absorb_ -= static_cast<long long>(saved) * 1000;
    const int damage = amount - saved;
    if (damage <= 0) return "ok";

    stick_hp -= damage;
    if (stick_hp > 0) {
        stick_changed.emit();
        return "ok";
    }
    // A whole stick always becomes a stub first, spares or not.
    if (!stick.is_stub) {
        sticks_broken += 1;
        // Written straight to the hand, since equip_stick would start the stub at its durability
        // instead of STUB_HP.
        stick = stub_for_(stick);
        stick.hp.reset();
        stick_hp = STUB_HP;
        stick_changed.emit();
        return "stub";
    }
    if (!spare_sticks.empty()) {
        // Taken off the list before equipping, so listeners of stick_changed already see the
        // shorter list. The spare comes back with the wear it was put away with.
        StickStats spare = std::move(spare_sticks.front());
        spare_sticks.erase(spare_sticks.begin());
        equip_stick(std::move(spare));
        return "spare";
    }
    stick = StickStats{};
    stick_hp = 0;
    stick_changed.emit();
    return "gone";
}

// Keeps each id once, in the order first held, and only in day mode; keepable_sticks chooses from
// this list.
void RunState::note_day_stick_(const std::string& id) {
    if (mode == MODE_DAY && !contains(day_sticks, id)) day_sticks.push_back(id);
}

// A whole stick in hand moves to the front of the spares with its wear, while a stub is thrown
// away. Beyond MAX_SPARES the spares at the back are dropped.
void RunState::give_stick(std::string_view id, std::string_view how) {
    StickStats fresh = stick_stats(id);
    sticks_found += 1;
    if (how == "found" && mode == MODE_DAY) sticks_ever += 1;
    note_day_stick_(fresh.id);
    if (has_stick() && !stick.is_stub) {
        StickStats held = stick;
        held.hp = stick_hp;
        spare_sticks.insert(spare_sticks.begin(), std::move(held));
        while (static_cast<int>(spare_sticks.size()) > MAX_SPARES) spare_sticks.pop_back();
    }
    // Copied before the move, because the signal still needs the id once the record is gone.
    // stick_found goes out after the new stick is in hand.
    const std::string fresh_id = fresh.id;
    fresh.hp.reset();
    equip_stick(std::move(fresh));
    stick_found.emit(fresh_id, std::string(how));
}

// Unlike give_stick, the old stick is not kept as a spare and no find counter moves.
void RunState::swap_stick(std::string_view id) {
    StickStats fresh = stick_stats(id);
    note_day_stick_(fresh.id);
    const std::string fresh_id = fresh.id;
    fresh.hp.reset();
    equip_stick(std::move(fresh));
    stick_found.emit(fresh_id, "swap");
}

// Takes from the front and returns the held stick to the back, so repeated calls go round: hand A
// with spares B, C becomes hand B with spares C, A. A stub is dropped instead of returned.
bool RunState::next_spare() {
    if (spare_sticks.empty() || !day_running) return false;
    StickStats taken = std::move(spare_sticks.front());
    spare_sticks.erase(spare_sticks.begin());
    if (has_stick() && !stick.is_stub) {
        StickStats held = stick;
        held.hp = stick_hp;
        spare_sticks.push_back(std::move(held));
    }
    equip_stick(std::move(taken));
    return true;
}

// Today's kept stick stays on offer although it is already in the shed, so the choice can be
// confirmed or changed.
std::vector<std::string> RunState::keepable_sticks() const {
    std::vector<std::string> out;
    for (const std::string& id : day_sticks)
        if (!contains(shed, id) || id == kept_today) out.push_back(id);
    return out;
}

// One stick is kept per day: a new choice takes the earlier one out of the shed again, and carry
// falls back to the default if it named that stick.
bool RunState::keep_stick(std::string_view id) {
    if (!contains(keepable_sticks(), id)) return false;
    if (id == kept_today) return true;
    // The default stick never leaves the shed.
    if (!kept_today.empty() && kept_today != DEFAULT_STICK) {
        shed.erase(std::remove(shed.begin(), shed.end(), kept_today), shed.end());
        if (carry == kept_today) carry = std::string(DEFAULT_STICK);
    }
    kept_today = std::string(id);
    if (!contains(shed, id)) shed.push_back(kept_today);
    return true;
}

// carry may name a stick that is not in the shed, so it is checked at each reading.
std::string RunState::carried() const { return contains(shed, carry) ? carry : std::string(DEFAULT_STICK); }

bool RunState::choose_carry(std::string_view id) {
    if (!contains(shed, id)) return false;
    carry = std::string(id);
    return true;
}

// Works on a copy: skills and buffs are applied anew at each call, and the stored stick keeps its
// plain values, so nothing multiplies twice.
StickStats RunState::effective_stick() const {
    if (!has_stick()) return StickStats{};
    StickStats e = stick;
    e.power = stick.power * strength_mult();
    e.speed_mult = speed_mult();
    e.cut_all = rage_active;
    e.no_rebound = has_buff("soda");
    // The stick's own bonus is added after the tar multiplier, so tar does not enlarge it.
    e.angle_tolerance_deg = angle_tolerance_deg() + stick.angle_bonus_deg.value_or(0.0);
    e.pierce = pierce();
    return e;
}

int RunState::pierce() const { return pierce_at(play_stat("dur")); }

int RunState::pierce_at(int points) const {
    return sticks_script ? sticks_script->pierce_for(stat_share(points)) : 1;
}

double RunState::speed_mult() const { return 1.0 + STAT_FULL_MULT * stat_share(play_stat("rezkost")); }

double RunState::power_mult() const { return 1.0 + STAT_FULL_MULT * stat_share(play_stat("dur")); }

// The cap covers the stat and tape together; the stick's own power is multiplied in later and is
// not capped here.
double RunState::strength_mult() const {
    return std::min(MAX_POWER_SHIFT, power_mult() * (tape_power ? TAPE_POWER_MULT : 1.0));
}

double RunState::angle_tolerance_deg() const {
    const double base = BASE_ANGLE_DEG + STAT_FULL_ANGLE_DEG * stat_share(play_stat("glazomer"));
    return has_buff("tar") ? base * TAR_ANGLE_MULT : base;
}

// In thousandths of a hit point, the unit damage_stick adds up; 1000 would absorb a hit of 1
// completely.
int RunState::absorb_per_hit() const {
    return static_cast<int>(std::round(STAT_FULL_ABSORB * stat_share(play_stat("terpila"))));
}
