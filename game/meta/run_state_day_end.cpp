// The day end, the shed's shop and the mid-day resume point of RunState.
#include <algorithm>
#include <climits>

#include "game/meta/run_state.h"

namespace {

bool contains(const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Saturates instead of wrapping: a stored 3000000000 becomes 2147483647, not a negative number.
int to_int(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

int read_at_least_0(const Dict& d, std::string_view key) {
    return to_int(dict::get_int_clamped(d, key, 0, 0, INT_MAX));
}

// Entries that are not text are skipped. Repeats stay, because a day's list may rightly hold the
// same find twice.
std::vector<std::string> text_list(const Dict& d, std::string_view key) {
    std::vector<std::string> out;
    const Dict list = dict::get_array(d, key);
    for (const Dict& v : list)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

}  // namespace

// Used when a day is left rather than ended; unlike end_day it does not touch plasters_today_. The
// signal goes out last, so listeners find the buffs already empty.
void RunState::clear_day_effects_() {
    stop_rage();
    buffs.clear();
    belly_left_ = -1.0;
    buff_changed.emit();
}

// Settles the outcome first (XP, kept stick, losses, records), then saves, then copies the
// counters into the summary. The resume point is dropped before that save, so the profile does not
// offer a finished day again.
DaySummary RunState::end_day(bool ok) {
    // Must come before day_running falls: add_xp counts into day_xp only while the flag is up, and
    // the summary reports day_xp.
    if (ok && day_running) add_xp(XP_DAY_DONE);
    day_running = false;
    // The other modes leave the resume point alone, so a zen or daily run does not cost the player
    // a day that waits to be continued.
    if (mode == MODE_DAY) day_resume = Dict::object();
    stop_rage();
    buffs.clear();
    belly_left_ = -1.0;
    plasters_today_ = 0;
    buff_changed.emit();

    DaySummary sum;
    if (ok) {
        // If no stick was chosen, the last entry of keepable_sticks() is kept.
        if (kept_today.empty()) {
            const std::vector<std::string> keepable = keepable_sticks();
            if (!keepable.empty()) keep_stick(keepable.back());
        }
    } else if (mode == MODE_DAY) {
        // Counted before the list is emptied, otherwise the summary would report 0 lost finds.
        sum.finds_lost = static_cast<int>(day_finds.size());
        day_finds.clear();
        // A stick kept during a day that then fails leaves the shed again. The default stick is
        // exempt, and carry falls back to it so that carry does not name a stick the shed no
        // longer holds.
        if (!kept_today.empty() && kept_today != DEFAULT_STICK) {
            shed.erase(std::remove(shed.begin(), shed.end(), kept_today), shed.end());
            if (carry == kept_today) carry = std::string(DEFAULT_STICK);
        }
        kept_today.clear();
    }
    const int stars = day_stars();
    // Three stars per stretch: 4 stretches make 12 the most.
    const int most = 3 * static_cast<int>(stretch_stars.size());
    if (ok) {
        days_done += 1;
        const std::string key = std::to_string(day_index);
        const auto best = best_scores.find(key);
        // A day without a record counts as 0, so a first score of 0 sets no record while a score
        // of 1 does.
        if (score > (best == best_scores.end() ? 0 : best->second)) {
            best_scores[key] = score;
            sum.record = true;
        }
        // operator[] creates a missing entry as 0, so a finished day gets its star entry even with
        // no stars.
        int& best_star = best_stars[key];
        best_star = std::max(best_star, stars);
    }
    save();

    sum.ok = ok;
    sum.day_index = day_index;
    sum.score = score;
    sum.cuts = cuts;
    sum.clean_cuts = clean_cuts;
    sum.best_combo = best_combo;
    sum.burns = day_stings;  // burns taken, also those an apple or plantain healed since
    sum.max_burns = max_burns;
    sum.sticks_broken = sticks_broken;
    sum.sticks_found = sticks_found;
    sum.coins = coins;
    sum.coins_earned = day_coins;
    sum.xp_gained = day_xp;
    // day_level0_ is the level the day is measured from: 5 there and 7 now gives 2 levels gained.
    sum.levels_gained = level - day_level0_;
    sum.level = level;
    sum.stat_points = stat_points;
    sum.skill_picks = skill_picks;
    sum.stars = stars;
    sum.stars_max = most;
    sum.stretch_stars = stretch_stars;
    sum.grade = ok ? grade_for(stars, most) : 0;
    sum.finds = day_finds;
    sum.day_sticks = day_sticks;
    sum.kept = ok ? kept_today : std::string();
    sum.sticks_lost = ok ? 0 : static_cast<int>(day_sticks.size());
    return sum;
}

// ---- The shop ---------------------------------------------------------------------

std::string RunState::stick_offer() const {
    std::vector<std::string> candidates;
    for (const std::string& id : stick_ids())
        if (id != DEFAULT_STICK && !contains(shed, id) && !contains(candidates, id)) candidates.push_back(id);
    if (candidates.empty()) return {};
    // Sorting makes the pick independent of the order in which stick_ids() lists them.
    std::sort(candidates.begin(), candidates.end());
    const long long n = static_cast<long long>(candidates.size());
    // With 4 days done, level 3 and 5 candidates: 28 + 9 = 37, and 37 % 5 = 2 picks the third. The
    // second modulo keeps the index in range for a negative sum too.
    const long long at = ((static_cast<long long>(days_done) * 7 + static_cast<long long>(level) * 3) % n + n) % n;
    return candidates[static_cast<size_t>(at)];
}

bool RunState::buy_stick(std::string_view id) {
    // The empty test matters: with nothing left to offer, stick_offer() is empty as well, and an
    // empty id would match it and cost coins.
    if (id.empty() || id != stick_offer()) return false;
    if (!spend_coins(STICK_PRICE)) return false;
    shed.emplace_back(id);
    save();
    return true;
}

bool RunState::can_buy_plaster() const { return plasters < MAX_PLASTERS && coins >= PLASTER_PRICE; }

bool RunState::buy_plaster() {
    // The limit is tested before spend_coins, so a full stock costs nothing.
    if (plasters >= MAX_PLASTERS || !spend_coins(PLASTER_PRICE)) return false;
    plasters += 1;
    save();
    return true;
}

bool RunState::can_buy_spare() const { return !spare_bought && coins >= SPARE_PRICE; }

bool RunState::buy_spare() {
    if (spare_bought || !spend_coins(SPARE_PRICE)) return false;
    spare_bought = true;
    save();
    return true;
}

// ---- The resume point -------------------------------------------------------------

bool RunState::can_resume() const { return day_resume.is_object() && !day_resume.empty(); }

int RunState::resume_day_index() const {
    return can_resume() ? to_int(dict::get_int(day_resume, "day", 0)) : 0;
}

int RunState::resume_stretch() const {
    return can_resume() ? to_int(dict::get_int(day_resume, "stretch", 0)) : 0;
}

// Only the id, the hp and two flags are stored; stick_from_entry_ looks the other stats up again
// by id.
Dict RunState::stick_entry_(const StickStats& s, int hp) const {
    return Dict{{"id", s.id.empty() ? std::string(DEFAULT_STICK) : s.id},
                {"hp", hp},
                {"stub", s.is_stub},
                {"taped", s.taped}};
}

StickStats RunState::stick_from_entry_(const Dict& entry) const {
    std::string id = dict::get_string(entry, "id");
    if (id.empty()) id = std::string(DEFAULT_STICK);
    StickStats s = stick_stats(id);
    // stub_for_ replaces the whole stick, so the tape and the hp are set after it.
    if (dict::get_bool(entry, "stub", false)) s = stub_for_(s);
    if (dict::get_bool(entry, "taped", false)) s.taped = true;
    // At least 1, so a resumed stick is never already broken.
    s.hp = std::max(1, to_int(dict::get_int(entry, "hp", 1)));
    return s;
}

Dict RunState::day_snapshot() const {
    Dict spares = Dict::array();
    // A spare without hp of its own is stored at its full durability.
    for (const StickStats& s : spare_sticks) spares.push_back(stick_entry_(s, s.hp ? *s.hp : std::max(1, s.durability)));
    // A running rage is stored as 0 and restored as not active, so it cannot be run a second time
    // by resuming. The combo and the buffs are not stored at all.
    return Dict{{"score", score},
                {"best_combo", best_combo},
                {"clean_cuts", clean_cuts},
                {"cuts", cuts},
                {"burns", burns},
                {"stings", day_stings},
                {"broken", sticks_broken},
                {"found", sticks_found},
                {"xp", day_xp},
                {"coins", day_coins},
                {"level0", day_level0_},
                {"plasters", plasters_today_},
                {"rage", rage_active ? 0.0 : rage},
                {"kept", kept_today},
                {"stars", stretch_stars},
                {"sticks", day_sticks},
                {"finds", day_finds},
                {"stick", has_stick() ? stick_entry_(stick, stick_hp) : Dict::object()},
                {"spares", spares}};
}

void RunState::save_day_progress(const Dict& director_state) {
    // Before the first stretch there is nothing to come back to, and an earlier resume point stays
    // as it is.
    if (mode != MODE_DAY || !day_running || stretch_index < 1) return;
    // Both "director" and "run" are written as objects because profile_from_dict discards a resume
    // point that lacks either.
    day_resume = Dict{{"day", day_index},
                      {"stretch", stretch_index},
                      {"director", director_state.is_object() ? director_state : Dict::object()},
                      {"run", day_snapshot()}};
    save();
}

// Keeps day_resume, so the day can be continued from its last save_day_progress; end_day is what
// closes it for good.
void RunState::leave_day() {
    day_running = false;
    clear_day_effects_();
    save();
}

void RunState::forget_day() {
    if (!can_resume()) return;
    day_resume = Dict::object();
    save();
}

// Overwrites the run state that start_day has just set up, reading each number with clamps because
// it comes from the profile file. Signals wait until the end, when everything fits together.
void RunState::restore_day(const Dict& resume) {
    const Dict run = dict::get_object(resume, "run");
    score = read_at_least_0(run, "score");
    best_combo = read_at_least_0(run, "best_combo");
    clean_cuts = read_at_least_0(run, "clean_cuts");
    cuts = read_at_least_0(run, "cuts");
    combo = 0;
    // Stays one below max_burns, so the day does not resume already lost: with a limit of 5, a
    // stored 9 becomes 4.
    burns = to_int(dict::get_int_clamped(run, "burns", 0, 0, std::max(0, max_burns - 1)));
    // Burns taken cannot be fewer than burns still held: 3 burns with 1 stored sting gives 3.
    day_stings = std::max(burns, to_int(dict::get_int_clamped(run, "stings", burns, 0, 1000000)));
    sticks_broken = read_at_least_0(run, "broken");
    sticks_found = read_at_least_0(run, "found");
    day_xp = read_at_least_0(run, "xp");
    day_coins = read_at_least_0(run, "coins");
    // Held to the present level at most, so end_day cannot report a negative number of levels
    // gained.
    day_level0_ = to_int(dict::get_int_clamped(run, "level0", level, 1, std::max(1, level)));
    // start_day took the shop's stock for this day; the resumed day brings its own, so the
    // stock goes back and waits for the next new day.
    plasters = std::min(MAX_PLASTERS, plasters + moved_plasters_);
    spare_bought = spare_bought || moved_spare_;
    // Cleared once handed back, so a second call cannot return the same stock twice.
    moved_plasters_ = 0;
    moved_spare_ = false;
    plasters_today_ = to_int(dict::get_int_clamped(run, "plasters", 0, 0, MAX_PLASTERS));
    rage = dict::get_real_clamped(run, "rage", 0.0, 0.0, 0.99);
    rage_active = false;
    kept_today = dict::get_string(run, "kept");
    if (!contains(shed, kept_today)) kept_today.clear();
    stretch_stars.clear();
    const Dict stars = dict::get_array(run, "stars");
    for (const Dict& v : stars) {
        // Every entry counts, clamped: a bad one reads 0 stars rather than shifting the rest.
        const Dict one{{"v", v}};
        // The clamped reader works by key, hence the one-key wrapper around each bare value.
        stretch_stars.push_back(to_int(dict::get_int_clamped(one, "v", 0, 0, 3)));
    }
    day_sticks = text_list(run, "sticks");
    day_finds = text_list(run, "finds");
    const Dict held = dict::get_object(run, "stick");
    equip_stick(held.empty() ? stick_stats(DEFAULT_STICK) : stick_from_entry_(held));
    spare_sticks.clear();
    const Dict spares = dict::get_array(run, "spares");
    for (const Dict& entry : spares) {
        if (!entry.is_object()) continue;
        if (static_cast<int>(spare_sticks.size()) >= MAX_SPARES) break;
        spare_sticks.push_back(stick_from_entry_(entry));
    }
    stretch_index = to_int(dict::get_int_clamped(resume, "stretch", 0, 0, INT_MAX));
    // The point stays in place after use, so leaving before the next save_day_progress still
    // leaves a day to resume.
    day_resume = resume.is_object() ? resume : Dict::object();
    announce_();
    stick_changed.emit();
}
