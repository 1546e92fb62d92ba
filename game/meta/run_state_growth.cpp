// Finds, buffs, the belly ache, experience and levels, stats and their texts, and skills
// of RunState.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"
#include "game/meta/run_state.h"

namespace {

constexpr std::string_view stick_find_prefix = "stick:";

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int round_half_away(double x) { return static_cast<int>(std::round(x)); }

}  // namespace

// Applies a find at once and returns false, with nothing changed, for an unknown kind. Sticks go
// to give_stick and return early, so they reach neither day_finds nor find_taken here.
bool RunState::apply_find(std::string_view kind) {
    if (kind.substr(0, stick_find_prefix.size()) == stick_find_prefix) {
        give_stick(kind.substr(stick_find_prefix.size()), "found");
        return true;
    }
    if (kind == "tar") {
        start_buff_("tar", TAR_SEC);
    } else if (kind == "soda") {
        start_buff_("soda", SODA_SEC);
    } else if (kind == "kvass") {
        heal(2);
    } else if (kind == "apple") {
        // Heals every burn held at this moment, then sets the belly time anew rather than adding
        // to it.
        heal(burns);
        belly_left_ = APPLE_BELLY_SEC;
    } else if (kind == "plantain" || kind == "water") {
        heal(1);
    } else {
        return false;
    }
    const std::string name(kind);
    // Goods from buy() pass through here too, so in a normal day they are listed among the finds,
    // which end_day empties when the day fails.
    if (mode == MODE_DAY) day_finds.push_back(name);
    find_taken.emit(name);
    return true;
}

void RunState::start_buff_(const std::string& kind, double seconds) {
    buffs[kind] = Buff{seconds, seconds};  // a second one restarts, it does not add
    buff_changed.emit();
    stick_changed.emit();
}

// -1 means not for sale; buy() refuses any negative price.
int RunState::price_of(std::string_view kind) {
    if (kind == "soda") return SODA_COST;
    if (kind == "kvass") return KVASS_COST;
    if (kind == "water") return WATER_COST;
    return -1;
}

bool RunState::buy(std::string_view kind) {
    const int price = price_of(kind);
    if (price < 0 || !spend_coins(price)) return false;
    // The result can be ignored: each kind that price_of() prices is one apply_find() handles.
    apply_find(kind);
    return true;
}

// Being in the map is what counts, not the time left.
bool RunState::has_buff(std::string_view kind) const { return buffs.find(std::string(kind)) != buffs.end(); }

double RunState::buff_left(std::string_view kind) const {
    const auto it = buffs.find(std::string(kind));
    return it == buffs.end() ? 0.0 : it->second.left;
}

double RunState::buff_ratio(std::string_view kind) const {
    const auto it = buffs.find(std::string(kind));
    if (it == buffs.end()) return 0.0;
    // The floor of 0.001 prevents a division by zero for a buff with no length.
    return std::clamp(it->second.left / std::max(0.001, it->second.total), 0.0, 1.0);
}

double RunState::walk_mult() const { return has_buff("soda") ? SODA_WALK_MULT : 1.0; }

// Returns the number of levels gained, which may be several. If the next two levels cost 100 and
// 120, 250 XP from zero buys both and leaves 30. Zero or less changes nothing and raises no
// signal.
int RunState::add_xp(int n) {
    if (n <= 0) return 0;
    // Added in long long and then capped, since the int sum could overflow.
    xp = static_cast<int>(std::min<long long>(INT_MAX, 1LL * xp + n));
    if (mode == MODE_DAY && day_running) day_xp = static_cast<int>(std::min<long long>(INT_MAX, 1LL * day_xp + n));
    int gained = 0;
    bool pick_granted = false;
    while (xp >= xp_to_next()) {
        // Paid before level rises, so the price taken is the one just tested.
        xp -= xp_to_next();
        level += 1;
        stat_points += 1;
        // Skills taken plus picks waiting may not exceed what skills_earned() allows, so no pick
        // is granted beyond the number of skills there are.
        if (level % SKILL_EVERY == 0 && static_cast<int>(skills.size()) + skill_picks < skills_earned(level)) {
            skill_picks += 1;
            pick_granted = true;
        }
        gained += 1;
        // Raised inside the loop, so a listener sees the new level while XP for further levels may
        // still be waiting in xp.
        level_up.emit(level);
    }
    xp_changed.emit();
    if (pick_granted) skills_changed.emit();
    return gained;
}

// Deeds count only in a running normal day; add_xp itself has no such limit.
void RunState::add_deed(int amount) {
    if (mode == MODE_DAY && day_running) add_xp(amount);
}

// The price grows by one LEVEL_STEP per level. The upper clamp keeps the product within int.
int RunState::level_cost(int at_level) { return LEVEL_STEP * std::clamp(at_level, 1, INT_MAX / LEVEL_STEP); }

double RunState::level_progress() const {
    return std::clamp(static_cast<double>(xp) / std::max(1, xp_to_next()), 0.0, 1.0);
}

bool RunState::is_stat_id_(std::string_view id) {
    return std::find(STAT_IDS.begin(), STAT_IDS.end(), id) != STAT_IDS.end();
}

bool RunState::is_skill_id_(std::string_view id) {
    return std::find(SKILL_IDS.begin(), SKILL_IDS.end(), id) != SKILL_IDS.end();
}

// The clamp on reading means callers get 0 to STAT_MAX whatever the map holds.
int RunState::stat(std::string_view id) const {
    const auto it = stats.find(std::string(id));
    return it == stats.end() ? 0 : std::clamp(it->second, 0, STAT_MAX);
}

// A daily run reads 0 for every stat, so points spent in the profile give no advantage there.
int RunState::play_stat(std::string_view id) const { return mode == MODE_DAILY ? 0 : stat(id); }

double RunState::stat_share(int points) { return STAT_CURVE[std::clamp(points, 0, STAT_MAX)]; }

bool RunState::can_spend(std::string_view id) const { return stat_points > 0 && is_stat_id_(id) && stat(id) < STAT_MAX; }

// can_spend() also checks the id, so no unknown key enters stats. burns_changed is raised although
// burns stays the same, because the limit beside it may have moved.
bool RunState::spend_point(std::string_view id) {
    if (!can_spend(id)) return false;
    stats[std::string(id)] = stat(id) + 1;
    stat_points -= 1;
    max_burns = max_burns_for_stats();
    xp_changed.emit();
    stick_changed.emit();
    burns_changed.emit(burns);
    return true;
}

int RunState::max_burns_for_stats() const {
    return BASE_MAX_BURNS + round_half_away(STAT_FULL_BURNS * stat_share(play_stat("terpila")));
}

// Works from the points passed in, not from the stat held, so it can also show a value not yet
// bought.
std::string RunState::stat_number_text(std::string_view id, int points) {
    const double share = stat_share(points);
    if (id == "rezkost" || id == "dur") {
        // Two decimals of the double itself: 1 + 0.3 × 0.95 lies just below 1,285 and shows 1,28.
        std::string figure = str_printf("×%.2f", 1.0 + STAT_FULL_MULT * share);
        // A decimal comma for the Russian text: ×1.25 becomes ×1,25.
        std::replace(figure.begin(), figure.end(), '.', ',');
        return figure;
    }
    if (id == "glazomer") return str_printf("%d°", round_half_away(BASE_ANGLE_DEG + STAT_FULL_ANGLE_DEG * share));
    if (id == "terpila")
        return str_printf("%d ожогов", BASE_MAX_BURNS + round_half_away(STAT_FULL_BURNS * share));
    return "";
}

std::string RunState::stat_effect_text(std::string_view id, int points) const {
    const double share = stat_share(points);
    if (id == "rezkost") return str_printf("Взмах засчитывается сильнее: %s.", stat_number_text(id, points).c_str());
    if (id == "dur")
        return str_printf("Удар сильнее: %s. Один взмах проходит %s.", stat_number_text(id, points).c_str(),
                          stems_text(pierce_at(points)).c_str());
    if (id == "glazomer") {
        // At 0 points the stat forgives the base angle itself: "20° instead of 20°" read as a bug.
        const int deg = round_half_away(BASE_ANGLE_DEG + STAT_FULL_ANGLE_DEG * share);
        const int base = round_half_away(BASE_ANGLE_DEG);
        return deg == base ? str_printf("Чистый срез прощает %d°.", deg)
                           : str_printf("Чистый срез прощает %d° вместо %d°.", deg, base);
    }
    if (id == "terpila")
        return str_printf("Ожогов до конца дня: %d. Палка цела дольше на %d%%.",
                          BASE_MAX_BURNS + round_half_away(STAT_FULL_BURNS * share),
                          round_half_away(STAT_FULL_ABSORB * share / 10.0));
    return "";
}

// Picks the Russian plural: 1 and 21 take "стебель", 2 and 24 "стебля", 5 and 20 "стеблей". The
// test on the last two digits sends 11 to 14, and 111 too, to "стеблей".
std::string RunState::stems_text(int n) {
    const int m10 = std::abs(n % 10);
    const int m100 = std::abs(n % 100);
    const char* word = "стеблей";
    if (m10 == 1 && m100 != 11)
        word = "стебель";
    else if (m10 >= 2 && m10 <= 4 && !(m100 >= 12 && m100 <= 14))
        word = "стебля";
    return str_printf("%d %s", n, word);
}

// Whole steps only: if SKILL_EVERY were 3, level 7 would have earned 2.
int RunState::skills_earned(int at_level) {
    return std::min(static_cast<int>(SKILL_IDS.size()), std::max(0, at_level) / SKILL_EVERY);
}

bool RunState::has_skill(std::string_view id) const {
    return std::find(skills.begin(), skills.end(), id) != skills.end();
}

bool RunState::skill_active(std::string_view id) const {
    if (!has_skill(id)) return false;
    // Zen allows the spin alone and from any day; the daily run allows no skill; elsewhere skills
    // wait for SKILL_FROM_DAY.
    if (mode == MODE_ZEN) return id == "spin";
    if (mode == MODE_DAILY) return false;
    return day_index >= SKILL_FROM_DAY;
}

// Refusing unknown and owned ids keeps skills free of repeats, which the count in add_xp relies
// on.
bool RunState::can_pick_skill(std::string_view id) const { return skill_picks > 0 && is_skill_id_(id) && !has_skill(id); }

bool RunState::pick_skill(std::string_view id) {
    if (!can_pick_skill(id)) return false;
    skills.emplace_back(id);
    skill_picks -= 1;
    skills_changed.emit();
    return true;
}

// 0 means every skill is already earned. With a step of 5, level 12 has earned 2 and the next
// comes at 15.
int RunState::next_skill_level() const {
    const int earned = skills_earned(level);
    return earned >= static_cast<int>(SKILL_IDS.size()) ? 0 : (earned + 1) * SKILL_EVERY;
}

bool RunState::spin_ready() const { return skill_active("spin") && day_running && spin_left <= 0.0 && has_stick(); }

// 0 right after a spin, 1 when it is ready again.
double RunState::spin_ratio() const { return 1.0 - std::clamp(spin_left / SPIN_COOLDOWN_SEC, 0.0, 1.0); }

bool RunState::use_spin() {
    if (!spin_ready()) return false;
    // Set before the signals, so a listener that asks spin_ready() already gets false.
    spin_left = SPIN_COOLDOWN_SEC;
    skills_changed.emit();
    skill_used.emit("spin");
    return true;
}

// An undamaged stick is refused, so the tape is not wasted on it.
bool RunState::can_tape() const {
    return skill_active("tape") && day_running && !tape_used && has_stick() && stick_hp < stick_durability();
}

// Rounded up and at least 1, but never more than the damage. With a durability of 10 and a share
// of 0.35 it is 4, yet only 2 for a stick at 8.
int RunState::tape_heal() const {
    const int durability = stick_durability();
    const int heal = std::max(1, static_cast<int>(std::ceil(durability * TAPE_HEAL_SHARE)));
    return std::clamp(heal, 0, std::max(0, durability - stick_hp));
}

// Returns the hp restored. can_tape() demands a damaged stick, so a successful use gives at least
// 1 and 0 always means refused.
int RunState::use_tape() {
    if (!can_tape()) return 0;
    const int heal = tape_heal();
    stick_hp += heal;
    stick.taped = true;  // on the held stick itself
    tape_used = true;
    tape_power = true;
    stick_changed.emit();
    skills_changed.emit();
    skill_used.emit("tape");
    return heal;
}

// Only passes the signal on; no use is counted and no cooldown starts here.
bool RunState::use_stare() {
    if (!skill_active("stare")) return false;
    skill_used.emit("stare");
    return true;
}
