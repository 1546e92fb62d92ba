// Zen tallies, date keys and daily runs of RunState.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "engine/core/clock.h"
#include "game/meta/daily_board.h"
#include "game/meta/run_state.h"
#include "game/run/daily_seed.h"

// The keys written here are the ones from_dict looks up, so a field added to the record has to be
// added in both places or it is lost on reload.
Dict DailyRecord::to_dict() const {
    return Dict{{"score", score},       {"cuts", cuts},   {"clean_cuts", clean_cuts}, {"burns", burns},
                {"best_combo", best_combo}, {"stick", stick}, {"ok", ok}};
}

DailyRecord DailyRecord::from_dict(const Dict& d) {
    // The upper limit keeps the narrowing cast lossless, however large the stored number is.
    auto count = [&](std::string_view key) { return static_cast<int>(dict::get_int_clamped(d, key, 0, 0, INT32_MAX)); };
    // A stored switch that is not a boolean is read by its truth.
    auto truth = [&](std::string_view key) {
        // Only booleans and numbers can give true: 2 or 0.5 reads as true, while 0, null, text
        // such as "true" and a missing key read as false.
        const Dict* v = dict::find(d, key);
        if (!v) return false;
        if (v->is_boolean()) return v->get<bool>();
        if (v->is_number()) return v->get<double>() != 0.0;
        return false;
    };
    DailyRecord r;
    r.score = count("score");
    r.cuts = count("cuts");
    r.clean_cuts = count("clean_cuts");
    r.burns = count("burns");
    r.best_combo = count("best_combo");
    r.stick = truth("stick");
    r.ok = truth("ok");
    return r;
}

// ---- Zen ----------------------------------------------------------------------------

void RunState::start_zen() {
    mode = MODE_ZEN;
    daily_key.clear();
    daily_counted = false;
    reset_run_(0);
    announce_();
}

ZenTally RunState::bank_zen() {
    if (mode != MODE_ZEN) return {};
    // zen_banked_ marks the cuts already in the total, so banking repeatedly during one walk
    // counts each cut once: with 12 banked and 20 made, 8 are fresh.
    const int fresh = std::max(0, cuts - zen_banked_);
    zen_banked_ = cuts;
    // The sum is taken in 64 bits and held at INT32_MAX, because a plain int addition could
    // overflow.
    zen_cuts_total = static_cast<int>(std::min<long long>(INT32_MAX, 1LL * zen_cuts_total + fresh));
    // Must be compared before the next line raises the record, or a rise would go unnoticed and
    // might not be saved.
    const bool streak_rose = best_combo > zen_best_streak;
    zen_best_streak = std::max(zen_best_streak, best_combo);
    if (fresh > 0 || streak_rose) save();
    return ZenTally{cuts, best_combo, zen_cuts_total, zen_best_streak};
}

ZenTally RunState::end_zen() {
    // Banking has to come before the mode changes below, since bank_zen does nothing outside zen
    // and the last cuts would be lost.
    const ZenTally tally = bank_zen();
    // Outside zen the bank is empty, but the run still ends.
    day_running = false;
    buffs.clear();
    mode = MODE_DAY;
    return tally;
}

// ---- Dates ----------------------------------------------------------------------------

long long RunState::now_unix() const {
    if (now_override >= 0) return now_override;
    const double t = clocks::unix_time();
    // Clocks before 1970 count as 1970-01-01.
    return std::isfinite(t) && t > 0.0 ? static_cast<long long>(std::floor(t)) : 0;
}

std::string RunState::day_key(long long unix_seconds) { return clocks::date_key(std::max(0LL, unix_seconds)); }

// Counts days from 1970-01-01, which is day 0. The third part takes all the text left, so an extra
// dash makes the number parse fail. Zero padding is not required.
int RunState::day_number(std::string_view key) {
    int parts[3] = {0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t dash = i < 2 ? key.find('-', start) : key.size();
        if (dash == std::string_view::npos) return -1;
        const std::string_view part = key.substr(start, dash - start);
        // Nine digits at most always fit an int.
        if (part.empty() || part.size() > 9) return -1;
        const auto [end, err] = std::from_chars(part.data(), part.data() + part.size(), parts[i]);
        // The whole part must be digits that parse: "12x" stops early and is refused.
        if (err != std::errc() || end != part.data() + part.size()) return -1;
        start = dash + 1;
    }
    const int year = parts[0], month = parts[1], day = parts[2];
    if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1) return -1;
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > lengths[month - 1] + (month == 2 && leap ? 1 : 0)) return -1;
    // All terms are non-negative from 1970 on, so whole division never meets a negative.
    const long long y = month <= 2 ? year - 1 : year;
    // Years are counted from March, which puts the leap day at the end of the year, and are
    // grouped in eras of 400 years, or 146097 days. For 2000-03-01, era is 5 and yoe, doy and doe
    // are 0, giving 730485 - 719468 = 11017.
    const long long era = y / 400;
    const long long yoe = y - era * 400;
    // The fraction gives the days before the month, counted from March: 0 for March, 31 for April,
    // 61 for May and 306 for January.
    const long long doy = (153LL * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<int>(era * 146097 + doe - 719468);
}

// Widened before multiplying, as an int product would overflow from day 24856, in 2038.
std::string RunState::key_of_day(int number) { return day_key(static_cast<long long>(std::max(0, number)) * DAY_SEC); }

long long RunState::daily_seed(std::string_view key) {
    // The stretch builder seeds the daily run with the same function.
    return ::daily_seed(key);
}

int RunState::seconds_to_next_daily() const {
    const long long now = std::max(0LL, now_unix());
    // Ranges from 1 to 86400: exactly at midnight UTC it gives a full day, never 0.
    return static_cast<int>(DAY_SEC - now % DAY_SEC);
}

// ---- Daily runs ---------------------------------------------------------------------

bool RunState::daily_played(std::string_view key) const { return daily.count(std::string(key)) > 0; }

DailyRecord RunState::daily_result(std::string_view key) const {
    const auto it = daily.find(std::string(key));
    return it == daily.end() ? DailyRecord{} : it->second;
}

void RunState::start_daily(std::string_view key) {
    mode = MODE_DAILY;
    daily_key = std::string(key);
    // Decided at the start: a day that already has a stored result can be played again, but that
    // run is not stored.
    daily_counted = !daily_played(key);
    reset_run_(0);
    announce_();
}

void RunState::trim_daily_(int last) {
    for (auto it = daily.begin(); it != daily.end();) {
        const int n = day_number(it->first);
        // With last at 100, days up to 86 go and 87 to 100 stay, which is 14 days.
        if (n == -1 || n <= last - DAILY_KEEP_DAYS)
            it = daily.erase(it);
        else
            ++it;
    }
}

DailyResult RunState::end_daily(bool ok) {
    day_running = false;
    clear_day_effects_();
    DailyResult result;
    result.record.score = score;
    result.record.cuts = cuts;
    result.record.clean_cuts = clean_cuts;
    result.record.burns = burns;
    result.record.best_combo = best_combo;
    // A stub in hand counts as having no stick.
    result.record.stick = has_stick() && !is_stub();
    result.record.ok = ok;
    const bool was_daily = mode == MODE_DAILY;
    const std::string key = was_daily ? daily_key : std::string();
    // Keys that are no date are never stored (the profile reader would drop them).
    result.counted = was_daily && daily_counted && !key.empty() && day_number(key) != -1 && !daily_played(key);
    if (result.counted) {
        daily[key] = result.record;
        // The window ends at the later of the two days, so a run begun before midnight and ended
        // after it is trimmed by the new day.
        trim_daily_(std::max(day_number(key), day_number(today_key())));
        save();
        DailyBoard::publish_result(key, result.record);
    }
    daily_counted = false;
    mode = MODE_DAY;
    result.key = key;
    // Looked up after storing, so a counted run is ranked among the others. For a repeated day
    // this is the place of the stored attempt, not of the run just ended.
    result.place = daily_place(key);
    result.days = static_cast<int>(daily.size());
    return result;
}

int RunState::daily_place(std::string_view key) const {
    const auto it = daily.find(std::string(key));
    if (it == daily.end()) return 0;
    // Equal scores share a place: 50, 40, 40 and 30 rank 1, 2, 2 and 4.
    int place = 1;
    for (const auto& [k, rec] : daily)
        if (rec.score > it->second.score) place += 1;
    return place;
}

std::string RunState::daily_best_key() const {
    // The map is in text order, which is date order: the first of the highest wins.
    std::string best;
    // Starts below zero so that a stored score of 0 can still win; with nothing stored the key
    // stays empty.
    int top = -1;
    for (const auto& [k, rec] : daily) {
        if (rec.score > top) {
            top = rec.score;
            best = k;
        }
    }
    return best;
}
