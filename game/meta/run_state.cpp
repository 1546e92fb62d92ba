// The day, scoring, combo, rage, burns, coins and stretches of RunState.
#include "game/meta/run_state.h"

#include <algorithm>
#include <climits>

#include "engine/platform/engine_services.h"
#include "engine/testing/state_dump.h"

RunState::RunState() {
    set_name("Run");
    // Every known stat gets a 0 and every setting its default, so the keys are there from the
    // start.
    for (std::string_view id : STAT_IDS) stats[std::string(id)] = 0;
    for (const auto& [key, value] : setting_defaults()) settings[key] = value;
}

void RunState::on_enter_tree() {
    if (StateDump* dump = engine_services().dump)
        dump_section_ = dump->add_section("run", [this](Dict& out) { out = debug_snapshot(); });
}

void RunState::on_exit_tree() {
    if (StateDump* dump = engine_services().dump) dump->remove_section(dump_section_);
    dump_section_ = 0;
}

// Sets up a day in a fixed order: the mode first, because reset_run_() reads it, then the reset,
// then the goods carried into the day. The signals go out last, when listeners can read a complete
// state.
void RunState::start_day(int index) {
    mode = MODE_DAY;
    daily_key.clear();
    daily_counted = false;
    reset_run_(index);
    // restore_day refills it when this day is a resumed one.
    day_resume = Dict::object();
    // Moves the bought plasters into the day; it must follow reset_run_(), which zeroes
    // plasters_today_. With 3 in stock the day gets 3, moved_plasters_ notes 3 and the stock drops
    // to 0.
    plasters_today_ = plasters;
    moved_plasters_ = plasters;
    moved_spare_ = spare_bought;
    plasters = 0;
    // Replaces the default stick that reset_run_() has just equipped.
    equip_stick(stick_stats(carried()));
    if (spare_bought) {
        spare_bought = false;
        StickStats spare = stick_stats(DEFAULT_STICK);
        // At least 1, so a stick without durability does not join the spares already broken.
        spare.hp = std::max(1, spare.durability);
        spare_sticks.push_back(std::move(spare));
    }
    announce_();
}

void RunState::reset_run_(int index) {
    day_index = index;
    stretch_index = 0;
    score = 0;
    combo = 0;
    best_combo = 0;
    clean_cuts = 0;
    cuts = 0;
    burns = 0;
    day_stings = 0;
    max_burns = max_burns_for_stats();  // after the mode is set: a daily run counts no stats
    spare_sticks.clear();
    buffs.clear();
    rage = 0.0;
    rage_active = false;
    sticks_broken = 0;
    sticks_found = 0;
    absorb_ = 0;
    spin_left = 0.0;
    tape_used = false;
    tape_power = false;
    day_running = true;
    zen_banked_ = 0;
    day_sticks.clear();
    day_finds.clear();
    stretch_stars.clear();
    day_xp = 0;
    day_coins = 0;
    kept_today.clear();
    day_level0_ = level;
    stretch_score0_ = 0;
    stretch_burns0_ = 0;
    stretch_cuts0_ = 0;
    stretch_clean0_ = 0;
    stretch_best_ = 0;
    // Negative means no ache is on its way; tick() counts down only values above 0.
    belly_left_ = -1.0;
    plasters_today_ = 0;
    equip_stick(stick_stats(DEFAULT_STICK));
}

void RunState::announce_() {
    score_changed.emit();
    combo_changed.emit(combo, combo_mult());
    burns_changed.emit(burns);
    buff_changed.emit();
    coins_changed.emit();
    skills_changed.emit();
    xp_changed.emit();
}

void RunState::begin_stretch(int index) {
    stretch_index = index;
    // Totals at the start of the stretch; score_stretch() subtracts them, so the running counters
    // need no reset between stretches.
    stretch_score0_ = score;
    stretch_burns0_ = burns;
    stretch_cuts0_ = cuts;
    stretch_clean0_ = clean_cuts;
    // A combo carried in counts for the new stretch: arriving with 12 and losing it at once still
    // leaves a best of 12.
    stretch_best_ = combo;
    // Remembered before it is cleared, so stick_changed goes out only when the power really ended.
    const bool had_power = tape_power;
    tape_used = false;
    tape_power = false;
    skills_changed.emit();
    if (had_power) stick_changed.emit();
}

int RunState::add_cut(const HitResult& result) {
    if (!result.scores()) return 0;
    const bool clean = result.outcome == HitOutcome::Clean;
    cuts += 1;
    combo += 1;
    best_combo = std::max(best_combo, combo);
    stretch_best_ = std::max(stretch_best_, combo);
    // Taken after the combo has grown, so the cut that reaches a step is already paid at the
    // higher rate.
    const int mult = mult_for(combo);
    // A hit never takes points away, whatever the record says.
    int gained = std::max(0, result.points) * mult;
    if (clean) {
        clean_cuts += 1;
        gained *= CLEAN_FACTOR;
        feed_rage_();
    }
    combo_changed.emit(combo, mult);
    add_score(gained);
    // Cuts made after the day is lost still score but bring no experience.
    if (mode == MODE_DAY && day_running) add_xp(clean ? XP_CLEAN : XP_CUT);
    return gained;
}

void RunState::add_score(int amount) {
    // Added in a wider type, since a score near INT_MAX would overflow an int; the sum then stops
    // at INT_MAX, and a negative amount stops at 0.
    const long long next = static_cast<long long>(score) + amount;
    score = static_cast<int>(std::clamp<long long>(next, 0, INT_MAX));
    score_changed.emit();
}

int RunState::mult_for(int combo_count) {
    int mult = 1;
    // Each step reached adds one: if the steps were 5 and 10, a combo of 4 would give 1, 7 give 2
    // and 10 give 3.
    for (int step : COMBO_STEPS)
        if (combo_count >= step) mult += 1;
    return mult;
}

void RunState::break_combo() {
    if (combo == 0) return;
    combo = 0;
    combo_changed.emit(0, 1);
}

// Returns true when the burns stand at the limit after this one. Zen ignores the burn altogether;
// a plaster takes it without raising the count, yet the combo breaks all the same.
bool RunState::add_burn() {
    if (mode == MODE_ZEN) return false;
    if (mode == MODE_DAY && plasters_today_ > 0) {
        plasters_today_ -= 1;
        break_combo();
        plaster_used.emit(plasters_today_);
        return false;
    }
    burns += 1;
    // heal() lowers burns but not this, so it keeps the number of stings that got through.
    day_stings += 1;
    break_combo();
    burns_changed.emit(burns);
    if (burns >= max_burns) {
        lose_day("burns");
        return true;
    }
    return false;
}

void RunState::heal(int n) {
    const int before = burns;
    // A negative n heals nothing, and healing stops at 0; no signal goes out when the count stays
    // the same.
    burns = std::max(0, burns - std::max(0, n));
    if (burns != before) burns_changed.emit(burns);
}

void RunState::lose_day(const std::string& reason) {
    if (!day_running) return;
    // Cleared before the signals, so their listeners already see the day as over, and a second
    // loss returns above without another day_lost.
    day_running = false;
    stop_rage();
    day_lost.emit(reason);
}

void RunState::add_coins(int n) {
    const long long next = static_cast<long long>(coins) + n;
    coins = static_cast<int>(std::clamp<long long>(next, 0, INT_MAX));
    // Counts income only: spending or a negative n does not lower what the day earned.
    if (n > 0 && mode == MODE_DAY) day_coins = static_cast<int>(std::min<long long>(INT_MAX, 1LL * day_coins + n));
    coins_changed.emit();
}

bool RunState::spend_coins(int n) {
    // A negative price is refused, as subtracting it would add coins.
    if (n < 0 || coins < n) return false;
    coins -= n;
    coins_changed.emit();
    return true;
}

int RunState::score_stretch(int par) {
    if (mode != MODE_DAY) return 0;
    const int points = score - stretch_score0_;
    // A net figure: a burn healed within the stretch cancels out, and healing older ones makes it
    // negative, which stars_for() treats like 0.
    const int burned = burns - stretch_burns0_;
    const int stars = stars_for(points, par, burned);
    const int pay = STRETCH_COINS + stars;
    StretchRecord rec;
    rec.points = points;
    rec.par = par;
    rec.burned = burned;
    rec.cuts = cuts - stretch_cuts0_;
    rec.clean = clean_cuts - stretch_clean0_;
    rec.best_combo = stretch_best_;
    rec.coins = pay;
    rec.stick = stick_state();
    // Stored before stretch_scored is sent, so listeners can read it. save() comes last and thus
    // after the coins and the experience have been added.
    last_stretch = rec;
    stretch_stars.push_back(stars);
    add_coins(pay);
    add_xp(XP_STAR * stars);
    stretch_scored.emit(stretch_index, stars, pay);
    save();
    return stars;
}

int RunState::stars_for(int points, int par, int burned) {
    int stars = 1;
    // A par of 0 or less counts as 1, so a stretch without points never gets this star. The result
    // is always 1 to 3.
    if (points >= std::max(1, par)) stars += 1;
    if (burned <= 0) stars += 1;
    return stars;
}

int RunState::day_stars() const {
    int sum = 0;
    for (int s : stretch_stars) sum += s;
    return sum;
}

int RunState::grade_for(int stars, int most) {
    if (most <= 0) return 0;
    const double share = static_cast<double>(stars) / most;
    // The small tolerance lets a share pass that floating-point division left a hair under the
    // mark. Marks are tried from the highest down, and the 0 returned above for nothing to grade
    // has an empty word in grade_word().
    if (share >= GRADE_FIVE - 0.0001) return 5;
    if (share >= GRADE_FOUR - 0.0001) return 4;
    if (share >= GRADE_THREE - 0.0001) return 3;
    return 2;
}

std::string RunState::grade_word(int grade) {
    switch (grade) {
        case 5: return "отлично";
        case 4: return "хорошо";
        case 3: return "удовлетворительно";
        case 2: return "плохо";
        default: return "";
    }
}

double RunState::rage_real_left() const {
    // While active, rage is the share still left, so 0.5 means half of RAGE_REAL_SEC; while
    // inactive it is the charge being built up, hence 0.
    return rage_active ? std::max(0.0, rage) * RAGE_REAL_SEC : 0.0;
}

void RunState::feed_rage_() {
    if (rage_active || mode == MODE_ZEN) return;
    rage = std::min(1.0, rage + 1.0 / RAGE_CLEAN_CUTS);
    // Repeated fractions may not add up to 1: ten times 0.1 ends just below it, and without the
    // tolerance one more clean cut would be needed.
    if (rage >= 1.0 - 0.0001) {
        rage = 1.0;
        rage_active = true;
        rage_started.emit();
        stick_changed.emit();
    }
}

void RunState::stop_rage() {
    if (!rage_active) {
        // Without an active rage the charge gathered so far is kept; only an active one is spent
        // down to 0.
        rage = std::clamp(rage, 0.0, 1.0);
        return;
    }
    rage_active = false;
    rage = 0.0;
    rage_ended.emit();
    stick_changed.emit();
}

void RunState::tick(double delta) {
    if (!(delta > 0.0)) return;  // also refuses NaN

    bool removed = false;
    for (auto& [kind, buff] : buffs) buff.left -= delta;
    for (auto it = buffs.begin(); it != buffs.end();) {
        if (it->second.left <= 0.0) {
            // erase() hands back the next valid iterator; advancing the erased one would be
            // undefined. The signals wait until the loop is over, so no listener can change the
            // map while it is being walked.
            it = buffs.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed) {
        buff_changed.emit();
        stick_changed.emit();
    }

    if (rage_active) {
        rage -= delta / RAGE_SEC;
        if (rage <= 0.0) stop_rage();
    }

    if (spin_left > 0.0) {
        spin_left = std::max(0.0, spin_left - delta);
        // Sent once, since at 0 the outer test fails on the following ticks.
        if (spin_left <= 0.0) skills_changed.emit();
    }

    if (belly_left_ > 0.0) {
        belly_left_ -= delta;
        if (belly_left_ <= 0.0) {
            // Set before the signal, so a new countdown started by a listener is not overwritten.
            belly_left_ = -1.0;
            belly_ache.emit();
        }
    }
}

Dict RunState::debug_snapshot() const {
    Dict d = Dict::object();
    d["mode"] = mode;
    d["day_index"] = day_index;
    d["stretch_index"] = stretch_index;
    d["day_running"] = day_running;
    d["score"] = score;
    d["combo"] = combo;
    d["combo_mult"] = combo_mult();
    d["best_combo"] = best_combo;
    d["cuts"] = cuts;
    d["clean_cuts"] = clean_cuts;
    d["burns"] = burns;
    d["max_burns"] = max_burns;
    d["rage"] = rage;
    d["rage_active"] = rage_active;
    d["stretch_stars"] = stretch_stars;
    d["day_xp"] = day_xp;
    d["day_coins"] = day_coins;
    if (last_stretch) {
        const StretchRecord& r = *last_stretch;
        d["last_stretch"] = Dict{{"points", r.points}, {"par", r.par},       {"burned", r.burned},
                                 {"cuts", r.cuts},     {"clean", r.clean},   {"best_combo", r.best_combo},
                                 {"coins", r.coins},   {"stick", r.stick}};
    } else {
        // The key is present even before any stretch has been scored.
        d["last_stretch"] = Dict::object();
    }
    d["stick"] = stick.to_dict();
    d["stick_state"] = stick_state();
    d["stick_hp"] = stick_hp;
    Dict spares = Dict::array();
    for (const StickStats& s : spare_sticks) spares.push_back(s.to_dict());
    d["spare_sticks"] = spares;
    d["sticks_broken"] = sticks_broken;
    d["sticks_found"] = sticks_found;
    d["day_sticks"] = day_sticks;
    d["kept_today"] = kept_today;
    Dict buff_dict = Dict::object();
    for (const auto& [kind, buff] : buffs) buff_dict[kind] = Dict{{"left", buff.left}, {"total", buff.total}};
    d["buffs"] = buff_dict;
    d["day_finds"] = day_finds;
    d["spin_left"] = spin_left;
    d["tape_used"] = tape_used;
    d["tape_power"] = tape_power;
    d["daily_key"] = daily_key;
    d["daily_counted"] = daily_counted;
    d["plasters_today"] = plasters_today_;
    d["belly_left"] = belly_left_;

    // The lasting half exactly as it would be saved.
    d["profile"] = profile_to_dict();
    d["using_fallback_sticks"] = using_fallback_sticks();
    return d;
}
